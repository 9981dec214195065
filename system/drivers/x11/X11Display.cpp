// The X11 driver's event loop side: reading events when poll says so, turning them into the core's input, and the Display calls.
#include "system/drivers/x11/X11Display.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "system/machine/Machine.h"
#include "system/machine/Trace.h"
#include "system/drivers/x11/Connection.h"
#include "system/drivers/x11/Keyboard.h"
#include "system/drivers/x11/Tooltip.h"
#include "system/drivers/x11/TopWindows.h"
#include "system/drivers/x11/TrayArea.h"
#include "system/win16/User.h"
#include "system/win16/UserDriver.h"

namespace x11 {
namespace {

// While a pop-up wants the pointer that another client still holds, look again this soon.
constexpr machine::Millis GrabRetry = 50;

machine::Millis clock_now() {
    if (machine::installed() && machine::current().clock) return machine::current().clock->now();
    static const auto start = std::chrono::steady_clock::now();
    return machine::Millis(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

struct X11Display::Impl {
    std::unique_ptr<Connection> x;
    std::unique_ptr<Keyboard> keyboard;
    bool keyboard_asked = false;

    // Made at the first key that reaches a window of ours: an icon in the tray may go all day
    // without one, and the keymap is a few round trips and a few hundred kilobytes.
    Keyboard* keys() {
        if (!keyboard_asked) {
            keyboard_asked = true;
            keyboard = Keyboard::create(*x);
        }
        return keyboard.get();
    }
    std::unique_ptr<Tooltip> tooltip;
    std::unique_ptr<TopWindows> windows;
    std::unique_ptr<TrayArea> tray;
    int ppi = 96;
    bool lost = false;
    xcb_generic_event_t* held = nullptr;  // read while looking for queued events, handled next

    bool check_connection() {
        if (lost) return false;
        if (!x->broken()) return true;
        lost = true;
        std::fputs("brindlow: the connection to the X display was lost\n", stderr);
        std::fflush(stderr);
        BRINDLOW_TRACE(x11, "connection error %d: quit code 1 posted", xcb_connection_has_error(x->c()));
        // Not the user's choice: the program ends with 1, through its loop and exit procedures.
        PostQuitMessage(1);
        return false;
    }

    // Only the user's input reaches the windows (a menu, a dialog, the information window): a
    // click or a key another client sent could choose a command for the user.
    void input(const xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7F) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<const xcb_button_press_event_t*>(ev);
            if (!windows->owns(e->event) || forged_input(ev)) return;
            x->note_time(e->time);
            machine::MouseButton b = button_of(e->detail);
            if (b == machine::MouseButton::none) return;
            bool press = (ev->response_type & 0x7F) == XCB_BUTTON_PRESS;
            if (e->same_screen) windows->pointer_in(e->event, e->root_x, e->root_y, e->event_x, e->event_y);
            // The server delivered it to the window the user saw there, however the window
            // manager stacked ours: the core is told which, and routes by it.
            win16::deliver_mouse(e->root_x, e->root_y, press ? machine::MouseAction::press : machine::MouseAction::release, b,
                                 e->same_screen ? windows->seen_in(e->event, e->event_x, e->event_y) : 0);
            return;
        }
        case XCB_MOTION_NOTIFY:
        case XCB_ENTER_NOTIFY: {
            auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(ev);
            if (!windows->owns(e->event) || forged_input(ev)) return;
            if (e->same_screen) windows->pointer_in(e->event, e->root_x, e->root_y, e->event_x, e->event_y);
            win16::deliver_mouse(e->root_x, e->root_y, machine::MouseAction::move, machine::MouseButton::none,
                                 e->same_screen ? windows->seen_in(e->event, e->event_x, e->event_y) : 0);
            return;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            if (!windows->owns(e->event) || forged_input(ev)) return;
            x->note_time(e->time);
            if (Keyboard* k = keys()) k->deliver(e->detail, (ev->response_type & 0x7F) == XCB_KEY_PRESS);
            return;
        }
        case XCB_FOCUS_OUT: {
            auto* e = reinterpret_cast<const xcb_focus_out_event_t*>(ev);
            // A grab of our own moves the focus without the keys going anywhere else.
            if (keyboard && windows->owns(e->event) && e->mode == XCB_NOTIFY_MODE_NORMAL) keyboard->release_all();
            return;
        }
        default: return;
        }
    }

    void handle(const xcb_generic_event_t* ev) {
        // Errors are answers to requests on windows that vanished meanwhile (a host that died, an
        // icon it took with it): their destruction is heard of and mended on its own; the error
        // is only noted.
        if (ev->response_type == 0) {
            x->note_error(*reinterpret_cast<const xcb_generic_error_t*>(ev));
            return;
        }
        if (tooltip->handle(ev)) return;
        if (tray->handle(ev)) return;
        if (windows->handle(ev)) return;
        input(ev);
    }
};

std::unique_ptr<X11Display> X11Display::open(const char* name, std::string* why, bool* reached) {
    auto impl = std::make_unique<Impl>();
    impl->x = Connection::open(name, why);
    if (reached) *reached = impl->x != nullptr;
    if (!impl->x) return nullptr;
    Connection& x = *impl->x;
    if (!x.window_visual()) {
        // Drawing in a palette the program does not manage would show every colour wrong.
        if (why) {
            const char* shown = name ? name : std::getenv("DISPLAY");
            *why = std::string("the X display ") + (shown ? shown : "") + " has no TrueColor or DirectColor visual of 15 bits or more (its screen has depth " +
                   std::to_string(x.screen()->root_depth) + ")";
        }
        return nullptr;
    }
    impl->ppi = x.pixels_per_inch();
    impl->tooltip = std::make_unique<Tooltip>(x);
    impl->windows = std::make_unique<TopWindows>(x, clock_now);
    impl->tray = std::make_unique<TrayArea>(x, *impl->tooltip, clock_now);
    xcb_flush(x.c());
    return std::unique_ptr<X11Display>(new X11Display(std::move(impl)));
}

X11Display::X11Display(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Display::~X11Display() {
    std::free(impl_->held);
    impl_->tray.reset();
    impl_->windows.reset();
    impl_->tooltip.reset();
    impl_->keyboard.reset();
    if (!impl_->lost) xcb_flush(impl_->x->c());
}

bool X11Display::lost() const { return impl_->lost; }

std::uint64_t X11Display::x_errors() const { return impl_->x->errors(); }

void X11Display::window_created(machine::WindowId id, const machine::WindowState& state) {
    if (impl_->check_connection()) impl_->windows->created(id, state);
}

void X11Display::window_changed(machine::WindowId id, const machine::WindowState&, const machine::WindowState& now) {
    if (impl_->check_connection()) impl_->windows->changed(id, now);
}

void X11Display::window_destroyed(machine::WindowId id) {
    if (impl_->check_connection()) impl_->windows->destroyed(id);
}

void X11Display::present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect) {
    if (impl_->check_connection()) impl_->windows->present(id, surface, rect);
}

void X11Display::beep(unsigned) {
    if (impl_->check_connection()) xcb_bell(impl_->x->c(), 0);
}

machine::ScreenSize X11Display::screen_size() {
    const xcb_screen_t* s = impl_->x->screen();
    return {s->width_in_pixels, s->height_in_pixels};
}

int X11Display::pixels_per_inch() { return impl_->ppi; }

machine::Tray& X11Display::tray() { return *impl_->tray; }

std::optional<machine::ScreenPoint> X11Display::pointer_position() {
    if (!impl_->check_connection()) return std::nullopt;
    xcb_connection_t* c = impl_->x->c();
    auto* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, impl_->x->root()), nullptr);
    if (!r) return std::nullopt;
    // On another screen of the display the root coordinates are not ours.
    std::optional<machine::ScreenPoint> at;
    if (r->same_screen) at = machine::ScreenPoint{r->root_x, r->root_y};
    std::free(r);
    return at;
}

machine::WaitSource::Wait X11Display::prepare_wait() {
    Impl& m = *impl_;
    if (!m.check_connection()) return {};
    bool grab_pending = m.windows->mirror_capture();
    xcb_flush(m.x->c());
    Wait w;
    w.fd = m.x->fd();
    w.deadline = m.tray->deadline();
    if (auto due = m.windows->deadline(); due && (!w.deadline || *due < *w.deadline)) w.deadline = due;
    if (grab_pending) {
        machine::Millis retry = clock_now() + GrabRetry;
        if (!w.deadline || retry < *w.deadline) w.deadline = retry;
    }
    // Replies read meanwhile may have brought events along that poll() will not report.
    if (!m.held) m.held = xcb_poll_for_queued_event(m.x->c());
    w.ready = m.held != nullptr;
    if (!m.check_connection()) return {};
    return w;
}

void X11Display::dispatch(bool readable) {
    Impl& m = *impl_;
    if (!m.check_connection()) return;
    if (m.held) {
        xcb_generic_event_t* ev = m.held;
        m.held = nullptr;
        m.handle(ev);
        std::free(ev);
    }
    // A wake-up for a timer finds the socket empty: only what replies brought along is looked at,
    // which saves the read that would fail.
    auto next = [&] { return readable ? xcb_poll_for_event(m.x->c()) : xcb_poll_for_queued_event(m.x->c()); };
    while (xcb_generic_event_t* ev = next()) {
        m.handle(ev);
        std::free(ev);
    }
    if (!m.check_connection()) return;
    m.tray->tick();
    m.windows->tick();
    xcb_flush(m.x->c());
}

std::uint32_t X11Display::x_window_of(machine::WindowId id) const {
    const TopWindow* w = impl_->windows->find(id);
    return w ? w->xid : 0;
}

std::vector<std::uint32_t> X11Display::tray_windows() const {
    std::vector<std::uint32_t> out;
    for (const TrayIcon& i : impl_->tray->icons()) out.push_back(i.xid());
    return out;
}

std::uint32_t X11Display::tray_host() const { return impl_->tray->host(); }

std::uint32_t X11Display::tooltip_window() const {
    return impl_->tooltip->shown() ? impl_->tooltip->window() : 0;
}

}  // namespace x11
