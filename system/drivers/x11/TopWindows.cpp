// Top-level windows on the X server: what is wanted of each is worked out from the core's state, and only differences are sent.
#include "system/machine/CodePages.h"
#include "system/drivers/x11/TopWindows.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "system/machine/Trace.h"
#include "system/machine/TrayScaling.h"
#include "system/machine/fonts/Fonts.h"
#include "system/drivers/x11/Connection.h"
#include "system/drivers/x11/Icccm.h"
#include "system/win16/UserIcons.h"
#include "system/win16/User.h"

namespace x11 {
namespace {

bool is_popup(const machine::WindowState& s) {
    // The core's menus and tips are frameless pop-ups; a frameless form is one to the desktop as well.
    return s.border == machine::Border::none || (s.border == machine::Border::single && !s.system_menu);
}

std::vector<std::uint32_t> motif_of(const machine::WindowState& s) {
    std::uint32_t functions = FuncMove, decorations = 0;
    if (s.border != machine::Border::none) decorations = DecorBorder | DecorTitle;
    if (s.border == machine::Border::sizeable) decorations |= DecorResize;
    if (s.system_menu) {
        functions |= FuncClose;
        decorations |= DecorMenu;
    }
    if (s.minimize_box) {
        functions |= FuncMinimize;
        decorations |= DecorMinimize;
    }
    if (s.maximize_box && s.border == machine::Border::sizeable) {
        functions |= FuncMaximize;
        decorations |= DecorMaximize;
    }
    return {MwmFunctions | MwmDecorations, functions, decorations, 0, 0};
}

bool rect_empty(const machine::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Window managers that map a window asked for iconic as a normal, focused one: wlroots' (sway's
// XWayland, and the other wlroots compositors') and GNOME Shell's (43). Others that do are found
// out at the first such window.
bool shows_iconic_maps(const std::string& window_manager) {
    return window_manager == "wlroots wm" || window_manager == "GNOME Shell";
}

}  // namespace

std::vector<std::uint32_t> net_wm_icon(const machine::TrayPicture& picture) {
    static constexpr int sides[] = {16, 22, 24, 32, 48, 64, 128};
    std::vector<std::uint32_t> out;
    std::size_t words = 0;
    for (int side : sides) words += 2 + std::size_t(side) * std::size_t(side);
    out.reserve(words);
    for (int side : sides) {
        machine::TrayPicture p = machine::scale_tray_picture(picture, side, side);
        if (p.argb.empty()) continue;
        out.push_back(std::uint32_t(side));
        out.push_back(std::uint32_t(side));
        out.insert(out.end(), p.argb.begin(), p.argb.end());
    }
    return out;
}

std::string latin1_of(const std::string& cp1252) {
    std::string out = cp1252;
    for (char& ch : out)
        if ((unsigned char)ch >= 0x80 && (unsigned char)ch < 0xA0) ch = '?';
    return out;
}

TopWindows::TopWindows(Connection& x, Now now) : x_(x), now_(std::move(now)) {
    // The windows' depth may not be the root's: the context is made on a drawable of theirs.
    xcb_pixmap_t of_depth = xcb_generate_id(x_.c());
    xcb_create_pixmap(x_.c(), x_.window_attributes().depth, of_depth, x_.root(), 1, 1);
    gc_ = xcb_generate_id(x_.c());
    xcb_create_gc(x_.c(), gc_, of_depth, 0, nullptr);
    xcb_free_pixmap(x_.c(), of_depth);
    wm_ = x_.window_manager_present();
    if (wm_) {
        std::string name = x_.window_manager_name();
        iconifies_ = !shows_iconic_maps(name);
        BRINDLOW_TRACE(x11, "window manager \"%s\"%s", name.c_str(),
                       iconifies_ ? "" : ": minimized windows are kept off the screen");
    }
}

TopWindows::~TopWindows() {
    for (auto& [id, w] : windows_)
        if (w.xid) xcb_destroy_window(x_.c(), w.xid);
    xcb_free_gc(x_.c(), gc_);
}

const TopWindow* TopWindows::find(machine::WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

TopWindow* TopWindows::by_xid(xcb_window_t xid, machine::WindowId* id) {
    for (auto& [i, w] : windows_)
        if (w.xid == xid && xid != 0) {
            if (id) *id = i;
            return &w;
        }
    return nullptr;
}

bool TopWindows::owns(xcb_window_t xid) const {
    return std::any_of(windows_.begin(), windows_.end(), [&](const auto& p) { return p.second.xid == xid && xid; });
}

machine::WindowId TopWindows::seen_in(xcb_window_t xid, int x, int y) const {
    for (const auto& [id, w] : windows_) {
        if (w.xid != xid || xid == 0) continue;
        const machine::Rect& b = w.state.bounds;
        return w.viewable && x >= 0 && y >= 0 && x < b.right - b.left && y < b.bottom - b.top ? id : 0;
    }
    return 0;
}

void TopWindows::created(machine::WindowId id, const machine::WindowState& state) {
    TopWindow& w = windows_[id];
    w.state = state;
    w.popup = is_popup(state);
    sync(id, w);
}

void TopWindows::changed(machine::WindowId id, const machine::WindowState& now) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return created(id, now);
    it->second.state = now;
    // Another window's task-bar entry may hang on this one (the application window's), so all are
    // looked at; those with nothing new send nothing.
    for (auto& [i, w] : windows_) sync(i, w);
}

void TopWindows::destroyed(machine::WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    if (it->second.grabbed) ungrab(it->second);
    if (it->second.xid) xcb_destroy_window(x_.c(), it->second.xid);
    windows_.erase(it);
}

void TopWindows::sync(machine::WindowId id, TopWindow& w) {
    // A window of no size (the application window that stands for the program) has nothing to
    // show; its task-bar entry goes to the windows it owns.
    bool can_show = !rect_empty(w.state.bounds);
    if (!w.xid) {
        if (!can_show || w.state.visibility == machine::Visibility::hidden) return;
        create_x_window(id, w);
    }
    push_hints(w, wanted_hints(w));
    sync_mapping(id, w);
}

void TopWindows::create_x_window(machine::WindowId id, TopWindow& w) {
    xcb_connection_t* c = x_.c();
    w.xid = xcb_generate_id(c);
    const machine::Rect& b = w.state.bounds;
    Connection::WindowAttributes a = x_.window_attributes();
    std::uint32_t mask =
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, w.popup ? 1u : 0u,
                              XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                  XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_BUTTON_PRESS |
                                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                  XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                  XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE,
                              a.colormap};
    xcb_create_window(c, a.depth, w.xid, x_.root(), std::int16_t(b.left), std::int16_t(b.top),
                      std::uint16_t(b.right - b.left), std::uint16_t(b.bottom - b.top), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, a.visual, mask, values);
    w.sent.bounds = b;
    static const char wm_class[] = "brindlow\0Brindlow";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    x_.set_atoms(w.xid, x_.atom(Atom::WM_PROTOCOLS), {x_.atom(Atom::WM_DELETE_WINDOW)});
    x_.set_cardinals(w.xid, x_.atom(Atom::_NET_WM_PID), XCB_ATOM_CARDINAL, {std::uint32_t(getpid())});
    if (icon_.argb.empty()) {
        // Taken when the core is running; the pixels outlive any reset of its handles.
        win16::IconImage icon = win16::icon_image(LoadIcon(HINSTANCE{}, "MAINICON"));
        if (icon.width > 0) icon_ = {icon.width, icon.height, std::move(icon.argb)};
    }
    // The sizes together are some 100 KiB and the server keeps its own copy: they are made again
    // for the next window rather than held for the whole run.
    if (!icon_.argb.empty())
        x_.set_cardinals(w.xid, x_.atom(Atom::_NET_WM_ICON), XCB_ATOM_CARDINAL, net_wm_icon(icon_));
    (void)id;
}

SentHints TopWindows::wanted_hints(const TopWindow& w) const {
    const machine::WindowState& s = w.state;
    SentHints h;
    h.title = s.title;
    h.motif = motif_of(s);
    bool in_task_bar = s.in_task_bar;
    if (s.owner_is_application) {
        const TopWindow* app = find(s.owner);
        in_task_bar = app && app->state.in_task_bar;
    }
    if (s.on_top) h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_ABOVE));
    if (s.modal) h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_MODAL));
    if (!in_task_bar) {
        h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_SKIP_TASKBAR));
        h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_SKIP_PAGER));
    }
    if (s.transient_for)
        if (const TopWindow* o = find(s.transient_for)) h.transient_for = o->xid;
    // A window kept with another one is its dialog, whatever its frame. One with a dialog frame and
    // nobody to be kept with (the information window) is a window of its own: mutter lists a
    // dialog without a transient parent in its overview, dash and Alt+Tab, skip-taskbar or not,
    // and the frame is the Motif hints' to say anyway.
    h.type = w.popup                               ? x_.atom(Atom::_NET_WM_WINDOW_TYPE_POPUP_MENU)
             : s.border == machine::Border::tool   ? x_.atom(Atom::_NET_WM_WINDOW_TYPE_UTILITY)
             : h.transient_for                     ? x_.atom(Atom::_NET_WM_WINDOW_TYPE_DIALOG)
                                                   : x_.atom(Atom::_NET_WM_WINDOW_TYPE_NORMAL);
    h.bounds = s.bounds;
    return h;
}

void TopWindows::push_hints(TopWindow& w, const SentHints& want) {
    xcb_connection_t* c = x_.c();
    bool fresh = w.sent.motif.empty();  // nothing told yet but the geometry it was made with
    if (fresh || want.title != w.sent.title) {
        x_.set_string(w.xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, latin1_of(want.title));
        x_.set_string(w.xid, x_.atom(Atom::_NET_WM_NAME), x_.atom(Atom::UTF8_STRING), machine::utf8_of_cp1252(want.title));
    }
    if (fresh || want.motif != w.sent.motif)
        x_.set_cardinals(w.xid, x_.atom(Atom::_MOTIF_WM_HINTS), x_.atom(Atom::_MOTIF_WM_HINTS), want.motif);
    if (fresh || want.type != w.sent.type)
        x_.set_atoms(w.xid, x_.atom(Atom::_NET_WM_WINDOW_TYPE), {want.type});
    if (fresh || want.transient_for != w.sent.transient_for) {
        if (want.transient_for)
            x_.set_cardinals(w.xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {want.transient_for});
        else
            xcb_delete_property(c, w.xid, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    if (fresh || want.net_state != w.sent.net_state) set_net_state(w, want.net_state);
    const machine::Rect& b = want.bounds;
    if (fresh || b != w.sent.bounds) {
        std::uint32_t width = std::uint32_t(std::max(b.right - b.left, 1));
        std::uint32_t height = std::uint32_t(std::max(b.bottom - b.top, 1));
        // The core cannot be resized from outside, so the desktop gets one size to keep.
        std::vector<std::uint32_t> size_hints(18, 0);
        size_hints[0] = USPosition | USSize | PMinSize | PMaxSize | PWinGravity;
        size_hints[1] = std::uint32_t(b.left);
        size_hints[2] = std::uint32_t(b.top);
        size_hints[3] = width;
        size_hints[4] = height;
        size_hints[5] = size_hints[7] = width;
        size_hints[6] = size_hints[8] = height;
        size_hints[17] = StaticGravity;
        x_.set_cardinals(w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, size_hints);
        if (b != w.sent.bounds) {
            std::uint32_t values[] = {std::uint32_t(b.left), std::uint32_t(b.top), width, height};
            xcb_configure_window(c, w.xid,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
    }
    w.sent = want;
}

void TopWindows::set_net_state(TopWindow& w, const std::vector<xcb_atom_t>& want) {
    // A mapped window's state belongs to the window manager, which takes changes as requests;
    // without one (or before mapping) the property is the whole truth.
    if (wm_ && w.map_requested) {
        const std::vector<xcb_atom_t>& had = w.sent.net_state;
        for (xcb_atom_t a : had)
            if (std::find(want.begin(), want.end(), a) == want.end()) ask_net_state(w, a, false);
        for (xcb_atom_t a : want)
            if (std::find(had.begin(), had.end(), a) == had.end()) ask_net_state(w, a, true);
    } else {
        x_.set_atoms(w.xid, x_.atom(Atom::_NET_WM_STATE), want);
    }
}

void TopWindows::ask_net_state(const TopWindow& w, xcb_atom_t state, bool add) {
    BRINDLOW_TRACE(x11, "window 0x%x: asks the window manager to %s state atom %u", w.xid, add ? "add" : "remove",
                   state);
    x_.send_message(x_.root(), w.xid, x_.atom(Atom::_NET_WM_STATE),
                    XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                    add ? NetWmStateAdd : NetWmStateRemove, state, 0, SourceApplication);
}

// A window manager that was slow to take an earlier withdrawal deletes the state it then finds,
// which may already be the one written for the next map: once it manages the window again, what
// it holds is compared with what is wanted, and anything missing is asked for.
void TopWindows::confirm_net_state(TopWindow& w) {
    w.state_unconfirmed = false;
    std::vector<std::uint32_t> held = x_.get_cardinals(w.xid, x_.atom(Atom::_NET_WM_STATE), XCB_ATOM_ATOM);
    for (xcb_atom_t a : w.sent.net_state)
        if (std::find(held.begin(), held.end(), a) == held.end()) ask_net_state(w, a, true);
}

void TopWindows::sync_mapping(machine::WindowId id, TopWindow& w) {
    xcb_connection_t* c = x_.c();
    bool can_show = !rect_empty(w.state.bounds);
    machine::Visibility v = can_show ? w.state.visibility : machine::Visibility::hidden;
    auto wm_hints = [&](std::uint32_t state) {
        x_.set_cardinals(w.xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                         {InputHint | StateHint, 1, state, 0, 0, 0, 0, 0, 0});
    };
    // A window manager deletes _NET_WM_STATE from a window it lets go, so each map carries it anew.
    auto map = [&](std::uint32_t state) {
        wm_hints(state);
        x_.set_atoms(w.xid, x_.atom(Atom::_NET_WM_STATE), w.sent.net_state);
        BRINDLOW_TRACE(x11, "window 0x%x: mapped %s with %zu state atoms", w.xid,
                       state == IconicState ? "iconic" : "normal", w.sent.net_state.size());
        xcb_map_window(c, w.xid);
        w.map_requested = true;
        w.state_unconfirmed = wm_ && !w.popup;
        w.iconic_asked = state == IconicState;
    };
    switch (v) {
    case machine::Visibility::hidden:
        if (w.map_requested) withdraw(w);
        break;
    case machine::Visibility::shown:
        if (!w.map_requested || w.iconic_on_host) {
            if (!w.map_requested) map(NormalState);
            else xcb_map_window(c, w.xid);
            if (w.popup || w.state.on_top || (!wm_ && w.state.transient_for)) raise(id, w);
            w.map_requested = true;
            w.iconic_on_host = false;
            w.iconic_asked = false;
            w.shown_anyway_due.reset();
        }
        break;
    case machine::Visibility::minimized:
        if (!wm_ || !iconifies_) {
            // With nobody to keep an icon, or a window manager that would show it, a minimized
            // window is simply not on the screen.
            if (w.map_requested) withdraw(w);
        } else if (!w.map_requested) {
            map(IconicState);
            w.iconic_on_host = true;
        } else if (!w.iconic_on_host) {
            x_.send_message(x_.root(), w.xid, x_.atom(Atom::WM_CHANGE_STATE),
                            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, IconicState);
            w.iconic_on_host = true;
        }
        break;
    }
    (void)WithdrawnState;
}

void TopWindows::raise(machine::WindowId id, const TopWindow& w) {
    std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x_.c(), w.xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    if (wm_) return;  // a window manager keeps dialogs over the windows they belong to itself
    // Without one, the windows kept with it go back above it, in the core's order.
    HWND order[64];
    int n = std::min(win16::top_level_windows(order, 64), 64);
    for (int k = n - 1; k >= 0; --k) {
        const TopWindow* t = find(Word(order[k]));
        if (!t || t == &w || !t->xid || !t->map_requested || !kept_under(*t, id)) continue;
        xcb_configure_window(x_.c(), t->xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
}

bool TopWindows::kept_under(const TopWindow& w, machine::WindowId keeper) const {
    const TopWindow* t = &w;
    for (int depth = 0; t && depth < 64; ++depth) {
        if (t->state.transient_for == 0) return false;
        if (t->state.transient_for == keeper) return true;
        t = find(t->state.transient_for);
    }
    return false;
}

void TopWindows::withdraw(TopWindow& w) {
    xcb_connection_t* c = x_.c();
    if (w.grabbed) ungrab(w);
    xcb_unmap_window(c, w.xid);
    if (wm_ && !w.popup) {
        // ICCCM: a synthetic UnmapNotify tells the window manager even of an iconic window.
        xcb_unmap_notify_event_t ev{};
        ev.response_type = XCB_UNMAP_NOTIFY;
        ev.event = x_.root();
        ev.window = w.xid;
        xcb_send_event(c, 0, x_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
    }
    w.map_requested = false;
    w.iconic_on_host = false;
    w.iconic_asked = false;
    w.shown_anyway_due.reset();
}

std::optional<machine::Millis> TopWindows::deadline() const {
    std::optional<machine::Millis> soonest;
    for (const auto& [id, w] : windows_)
        if (w.shown_anyway_due && (!soonest || *w.shown_anyway_due < *soonest)) soonest = w.shown_anyway_due;
    return soonest;
}

void TopWindows::tick() {
    machine::Millis at = now_();
    for (auto& [id, w] : windows_) {
        if (!w.shown_anyway_due || *w.shown_anyway_due > at) continue;
        w.shown_anyway_due.reset();
        if (!w.iconic_asked || !w.map_requested || w.state.visibility != machine::Visibility::minimized) continue;
        std::vector<std::uint32_t> st = x_.get_cardinals(w.xid, x_.atom(Atom::WM_STATE), x_.atom(Atom::WM_STATE));
        if (st.empty() || st[0] != NormalState) continue;
        BRINDLOW_TRACE(x11, "window 0x%x: mapped iconic, shown as normal: withdrawn, and minimized windows kept off the screen",
                       w.xid);
        iconifies_ = false;
        withdraw(w);
    }
}

void TopWindows::present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect) {
    auto it = windows_.find(id);
    if (it == windows_.end() || !it->second.xid || !it->second.map_requested) return;
    rect.right = std::min(rect.right, surface.width());
    rect.bottom = std::min(rect.bottom, surface.height());
    const std::optional<VisualChoice>& visual = x_.window_visual();
    if (rect.empty() || !visual) return;
    x_.put_pixels(it->second.xid, gc_, *visual->format, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, surface.row(rect.top) + rect.left, surface.width());
}

void TopWindows::redraw(machine::WindowId id, const TopWindow& w, machine::Rect rect) {
    (void)w;
    if (const machine::Surface* s = win16::surface_of(HWND{Word(id)})) present(id, *s, rect);
}

void TopWindows::ungrab(TopWindow& w) {
    xcb_ungrab_pointer(x_.c(), XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x_.c(), XCB_CURRENT_TIME);
    w.grabbed = false;
}

bool TopWindows::mirror_capture() {
    HWND h = GetCapture();
    while (h != HWND{} && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
    machine::WindowId holder = h == HWND{} ? 0 : machine::WindowId(Word(h));
    bool pending = false;
    for (auto& [id, w] : windows_) {
        bool want = w.popup && w.viewable && holder != 0 && id == holder;
        if (want && !w.grabbed) {
            xcb_connection_t* c = x_.c();
            std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                   XCB_EVENT_MASK_POINTER_MOTION;
            auto* p = xcb_grab_pointer_reply(c,
                                             xcb_grab_pointer(c, 0, w.xid, events, XCB_GRAB_MODE_ASYNC,
                                                              XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                              XCB_CURRENT_TIME),
                                             nullptr);
            bool ok = p && p->status == XCB_GRAB_STATUS_SUCCESS;
            std::free(p);
            if (ok) {
                auto* k = xcb_grab_keyboard_reply(
                    c, xcb_grab_keyboard(c, 0, w.xid, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                    nullptr);
                std::free(k);
                w.grabbed = true;
            } else {
                pending = true;  // another client holds it for a moment (a button still down)
            }
        } else if (!want && w.grabbed) {
            ungrab(w);
        }
    }
    return pending;
}

}  // namespace x11
