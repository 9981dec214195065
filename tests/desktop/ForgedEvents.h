// Events forged as any other X client can: a connection of its own sends structure, expose and client-message events to another program's windows with SendEvent.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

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
