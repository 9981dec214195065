// The X server's and the window manager's events on the program's top-level windows, turned into what the core is told: exposures, moves, mapping, the window manager's state and its close.
#include <algorithm>
#include <cstdlib>

#include "system/drivers/x11/Connection.h"
#include "system/drivers/x11/Icccm.h"
#include "system/drivers/x11/TopWindows.h"
#include "system/machine/Trace.h"
#include "system/win16/User.h"
#include "system/win16/UserDriver.h"

namespace x11 {
namespace {

// The core's coordinates.
constexpr int CoreMin = -32768, CoreMax = 32767;

// How long a window manager's "normal" for a window mapped iconic must hold to mean it shows it.
constexpr machine::Millis ShownAnywayAfter = 250;

}  // namespace

void TopWindows::moved(machine::WindowId id, TopWindow& w, int x, int y) {
    machine::Rect& b = w.state.bounds;
    int width = b.right - b.left, height = b.bottom - b.top;
    machine::Rect real{x, y, x + width, y + height};
    // The core's coordinates are 16 bits: both edges stay within them, or they wrap.
    x = std::clamp(x, CoreMin, std::max(CoreMin, CoreMax - width));
    y = std::clamp(y, CoreMin, std::max(CoreMin, CoreMax - height));
    if (x != b.left || y != b.top) {
        b = {x, y, x + width, y + height};
        win16::deliver_window_moved(id, x, y);
    }
    // Where it really is, so that a position the core could not take is put right at the next change.
    w.sent.bounds = real;
}

void TopWindows::pointer_in(xcb_window_t xid, int root_x, int root_y, int x, int y) {
    machine::WindowId id = 0;
    TopWindow* w = by_xid(xid, &id);
    // Nobody moves a pop-up but us, and one we moved may still send an event from where it was.
    if (!w || w->popup || !w->viewable) return;
    const machine::Rect& b = w->state.bounds;
    if (root_x - x != b.left || root_y - y != b.top) {
        BRINDLOW_TRACE(x11, "window 0x%x: the pointer's event puts it at %d,%d before the window manager said so",
                       unsigned(xid), root_x - x, root_y - y);
        moved(id, *w, root_x - x, root_y - y);
    }
}

void TopWindows::lost_x_window(machine::WindowId id, TopWindow& w) {
    // Another client destroyed it: the core's window lives on, so a new one takes its place.
    w.xid = 0;
    w.map_requested = w.viewable = w.iconic_on_host = w.grabbed = false;
    w.sent = {};
    sync(id, w);
}

bool TopWindows::handle(const xcb_generic_event_t* ev) {
    machine::WindowId id = 0;
    // The server's own structure events never have the bit; any client can send one that has.
    bool synthetic = (ev->response_type & 0x80) != 0;
    auto ignored = [&](const char* what, xcb_window_t xid) {
        BRINDLOW_TRACE(x11, "synthetic %s on 0x%x ignored", what, unsigned(xid));
        return true;
    };
    switch (ev->response_type & 0x7F) {
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w) return false;
        // The server exposes what it lost; a client's Expose asks for work and nothing else.
        if (synthetic) return ignored("Expose", e->window);
        redraw(id, *w, {e->x, e->y, e->x + e->width, e->y + e->height});
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w || e->event != e->window) return w != nullptr;
        if (w->popup) return true;  // nobody moves an override-redirect window but us
        // A synthetic one is the window manager's word that the frame moved (ICCCM), or anybody's
        // forgery; a real one under a reparenting window manager is relative to the frame. Either
        // way it only says that the window may have moved: where to is asked of the server.
        if (synthetic)
            BRINDLOW_TRACE(x11, "synthetic ConfigureNotify on 0x%x (%d,%d %ux%u): its geometry ignored",
                           unsigned(e->window), e->x, e->y, unsigned(e->width), unsigned(e->height));
        auto* t = xcb_translate_coordinates_reply(x_.c(), xcb_translate_coordinates(x_.c(), w->xid, x_.root(), 0, 0),
                                                  nullptr);
        if (!t) return true;
        moved(id, *w, t->dst_x, t->dst_y);
        std::free(t);
        return true;
    }
    case XCB_DESTROY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_destroy_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w) return false;
        if (synthetic) return ignored("DestroyNotify", e->window);
        lost_x_window(id, *w);
        return true;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window);
        if (!w) return false;
        if (synthetic) return ignored("MapNotify", e->window);
        w->viewable = true;
        if (w->state.active && !w->popup && !wm_)
            xcb_set_input_focus(x_.c(), XCB_INPUT_FOCUS_PARENT, w->xid, XCB_CURRENT_TIME);
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window);
        if (!w) return false;
        if (synthetic) return ignored("UnmapNotify", e->window);
        w->viewable = false;
        w->grabbed = false;
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w) return false;
        if (e->atom != x_.atom(Atom::WM_STATE) || !w->map_requested) return true;
        std::vector<std::uint32_t> st = x_.get_cardinals(w->xid, x_.atom(Atom::WM_STATE), x_.atom(Atom::WM_STATE));
        if (st.empty()) return true;
        if (w->iconic_asked) {
            // A window mapped iconic that the window manager takes as normal is on the screen, which
            // a minimized window must not be. KWin says normal for a moment before it iconifies a
            // new window, so the word is trusted once it has held for a little while (tick()).
            if (st[0] == NormalState && w->state.visibility == machine::Visibility::minimized) {
                if (!w->shown_anyway_due) w->shown_anyway_due = now_() + ShownAnywayAfter;
                return true;
            }
            if (st[0] == IconicState) {
                w->iconic_asked = false;
                w->shown_anyway_due.reset();
            }
        }
        if (w->state_unconfirmed && (st[0] == NormalState || st[0] == IconicState)) confirm_net_state(*w);
        bool iconic = st[0] == IconicState;
        if (iconic == w->iconic_on_host) return true;
        w->iconic_on_host = iconic;
        // The user did it through the window manager; the core decides what it means.
        if (iconic && w->state.visibility == machine::Visibility::shown)
            win16::deliver_window_command(id, SC_MINIMIZE);
        else if (!iconic && st[0] == NormalState && w->state.visibility == machine::Visibility::minimized)
            win16::deliver_window_command(id, SC_RESTORE);
        return true;
    }
    case XCB_CLIENT_MESSAGE: {
        auto* e = reinterpret_cast<const xcb_client_message_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w) return false;
        // Every client message is sent by some client; the close request is the one that asks
        // nothing of the window's state. A state change is the window manager's to make, and
        // comes back as properties of the server's.
        if (e->type == x_.atom(Atom::WM_PROTOCOLS) && e->format == 32 &&
            e->data.data32[0] == x_.atom(Atom::WM_DELETE_WINDOW))
            win16::deliver_window_command(id, SC_CLOSE);
        else
            BRINDLOW_TRACE(x11, "client message of type %u on 0x%x ignored", unsigned(e->type), unsigned(e->window));
        return true;
    }
    default: return false;
    }
}

}  // namespace x11
