// Events forged as any other X client can: a connection of its own sends structure, expose, client-message and key events to another program's windows with SendEvent.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace desktop {

// The server delivers each event to whoever selected its mask on the window (the window's owner
// for a client message, which goes with no mask), with the synthetic bit set, exactly as a
// hostile or confused program's would arrive.
class Forger {
public:
    explicit Forger(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    ~Forger() { xcb_disconnect(c_); }
    Forger(const Forger&) = delete;
    Forger& operator=(const Forger&) = delete;

    bool ok() const { return xcb_connection_has_error(c_) == 0; }

    void configure_notify(xcb_window_t w, int x, int y, int width, int height) {
        xcb_configure_notify_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = e.window = w;
        e.x = std::int16_t(x), e.y = std::int16_t(y);
        e.width = std::uint16_t(width), e.height = std::uint16_t(height);
        send(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, &e);
    }
    void destroy_notify(xcb_window_t w) { structure<xcb_destroy_notify_event_t>(XCB_DESTROY_NOTIFY, w); }
    void unmap_notify(xcb_window_t w) { structure<xcb_unmap_notify_event_t>(XCB_UNMAP_NOTIFY, w); }
    void map_notify(xcb_window_t w) { structure<xcb_map_notify_event_t>(XCB_MAP_NOTIFY, w); }
    void expose(xcb_window_t w, int x, int y, int width, int height) {
        xcb_expose_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_EXPOSE;
        e.window = w;
        e.x = std::uint16_t(x), e.y = std::uint16_t(y);
        e.width = std::uint16_t(width), e.height = std::uint16_t(height);
        send(w, XCB_EVENT_MASK_EXPOSURE, &e);
    }
    // A format-32 client message of the named type.
    void client_message(xcb_window_t w, const std::string& type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom(type);
        for (int i = 0; i < 5; ++i) e.data.data32[i] = data[std::size_t(i)];
        send(w, 0, &e);
    }

    // A key pressed and let go as another client would send it, with modifier keys held around it
    // (Alt_L for "alt+"): xdotool's --window sends real input, through XTest, to the window that
    // has the focus. Names are X keysym names: x, Return, Escape, space, alt+o.
    void key(xcb_window_t w, const std::string& combination) {
        std::vector<std::uint32_t> held;
        std::string rest = combination;
        if (rest.rfind("alt+", 0) == 0) held.push_back(0xffe9), rest = rest.substr(4);  // Alt_L
        std::uint32_t sym = rest == "Return" ? 0xff0d : rest == "Escape" ? 0xff1b : rest == "space" ? 0x20
                                                                                                    : std::uint32_t(rest[0]);
        for (std::uint32_t m : held) key_event(w, m, true);
        key_event(w, sym, true);
        key_event(w, sym, false);
        for (auto m = held.rbegin(); m != held.rend(); ++m) key_event(w, *m, false);
    }
    // What a key combination sends: a press and a release of each key in it.
    static int key_events(const std::string& combination) { return combination.rfind("alt+", 0) == 0 ? 4 : 2; }

    xcb_atom_t atom(const std::string& name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, std::uint16_t(name.size()), name.c_str()), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }
    // Waits until the server has handled all sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    // Not forged at all: what any client may also do to another's window.
    void destroy_window(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        sync();
    }

private:
    // The first key code that gives keysym, as the server's keyboard map has it.
    xcb_keycode_t keycode_of(std::uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        std::uint8_t first = setup->min_keycode, count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
        auto* r = xcb_get_keyboard_mapping_reply(c_, xcb_get_keyboard_mapping(c_, first, count), nullptr);
        xcb_keycode_t found = 0;
        if (r) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
            int n = xcb_get_keyboard_mapping_keysyms_length(r);
            for (int i = 0; i < n && r->keysyms_per_keycode; ++i)
                if (syms[i] == keysym) {
                    found = xcb_keycode_t(first + i / r->keysyms_per_keycode);
                    break;
                }
            std::free(r);
        }
        return found;
    }
    void key_event(xcb_window_t w, std::uint32_t keysym, bool press) {
        xcb_key_press_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        e.detail = keycode_of(keysym);
        e.root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        e.event = w;
        e.same_screen = 1;
        send(w, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, &e);
    }

    // An event about w itself, to those who watch w's structure.
    template <typename Event>
    void structure(std::uint8_t type, xcb_window_t w) {
        Event e;
        std::memset(&e, 0, sizeof e);
        e.response_type = type;
        e.event = e.window = w;
        send(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY, &e);
    }
    template <typename Event>
    void send(xcb_window_t to, std::uint32_t mask, const Event* e) {
        // The request carries 32 bytes whatever the event's own size.
        static_assert(sizeof(Event) <= 32);
        char wire[32] = {};
        std::memcpy(wire, e, sizeof(Event));
        xcb_send_event(c_, 0, to, mask, wire);
        sync();
    }

    xcb_connection_t* c_;
};

}  // namespace desktop
