// Top-level windows on the X server: what is wanted of each is worked out from the core's state, and only differences are sent.
#include "system/machine/x11/TopWindows.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "system/machine/fonts/Fonts.h"
#include "system/machine/x11/Connection.h"
#include "system/win16/Icons.h"
#include "system/win16/User.h"
#include "system/win16/UserDriver.h"

namespace x11 {
namespace {

// ICCCM and Motif numbers.
constexpr std::uint32_t WithdrawnState = 0, NormalState = 1, IconicState = 3;
// Bits in the first word of WM_HINTS; each tells the window manager which later words of the
// property to believe.
constexpr std::uint32_t InputHint = 1, StateHint = 2;
constexpr std::uint32_t USPosition = 1, USSize = 2, PMinSize = 16, PMaxSize = 32, PWinGravity = 512;
constexpr std::uint32_t StaticGravity = 10;
// Bits in the first word of the Motif hints: the functions word and the decorations word are both
// filled in.
constexpr std::uint32_t MwmFunctions = 1, MwmDecorations = 2;
constexpr std::uint32_t FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32;
constexpr std::uint32_t DecorBorder = 2, DecorResize = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
                        DecorMaximize = 64;
// The source word of a _NET_WM_STATE request: an ordinary application asks, not a pager.
constexpr std::uint32_t NetWmStateRemove = 0, NetWmStateAdd = 1, SourceApplication = 1;

// A true answer makes the window override-redirect, so the window manager neither frames nor
// places it. The answer is taken in created() and kept, since create_x_window() gives it to the
// server only once.
bool is_popup(const machine::WindowState& s) {
    // The core's menus and tips are frameless pop-ups; a frameless form is one to the desktop as well.
    return s.border == machine::Border::none || (s.border == machine::Border::single && !s.system_menu);
}

// The result has five words whatever the state, and push_hints() relies on that: an empty
// sent.motif means nothing was sent yet. A sizeable window with system menu and both boxes gives
// functions 4+32+8+16 = 60 and decorations 2+8+4+16+32+64 = 126.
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

// An inverted rectangle counts as empty too, not only one of zero width or height.
bool rect_empty(const machine::Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

std::string utf8_of(const std::string& cp1252) { return machine::fonts::utf8_of_cp1252(cp1252); }

// The STRING type of WM_NAME is Latin-1, which has control codes at 0x80..0x9F where Windows-1252
// has printable characters. Those become '?', while a byte such as 0xE9 means the same in both and
// stays. The length does not change.
std::string latin1_of(const std::string& cp1252) {
    std::string out = cp1252;
    // The casts matter where char is signed: 0x85 would be negative there and fail the first
    // comparison.
    for (char& ch : out)
        if ((unsigned char)ch >= 0x80 && (unsigned char)ch < 0xA0) ch = '?';
    return out;
}

TopWindows::TopWindows(Connection& x) : x_(x) {
    gc_ = xcb_generate_id(x_.c());
    xcb_create_gc(x_.c(), gc_, x_.root(), 0, nullptr);
    // Asked once here. The answer decides whether states and icons are requested from a window
    // manager or handled by this class directly.
    wm_ = x_.window_manager_present();
}

// The connection is still used here, so it must outlive this object. Entries with xid 0 never
// reached the server and have nothing to destroy.
TopWindows::~TopWindows() {
    for (auto& [id, w] : windows_)
        if (w.xid) xcb_destroy_window(x_.c(), w.xid);
    xcb_free_gc(x_.c(), gc_);
}

const TopWindow* TopWindows::find(machine::WindowId id) const {
    auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
}

// Entries whose X window is not made yet all carry xid 0, so 0 must match none of them. *id is
// written only on a match.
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

// An id already known keeps its entry, and with it its X window; only the state and the pop-up
// choice are replaced.
void TopWindows::created(machine::WindowId id, const machine::WindowState& state) {
    TopWindow& w = windows_[id];
    w.state = state;
    w.popup = is_popup(state);
    sync(id, w);
}

// A window not heard of before is treated as just created.
void TopWindows::changed(machine::WindowId id, const machine::WindowState& now) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return created(id, now);
    it->second.state = now;
    // Another window's task-bar entry may hang on this one (the application window's), so all are
    // looked at; those with nothing new send nothing.
    for (auto& [i, w] : windows_) sync(i, w);
}

// The grab is given up before its window goes, so pointer and keyboard are not left to a window
// being destroyed. An unknown id is ignored.
void TopWindows::destroyed(machine::WindowId id) {
    auto it = windows_.find(id);
    if (it == windows_.end()) return;
    if (it->second.grabbed) ungrab(it->second);
    if (it->second.xid) xcb_destroy_window(x_.c(), it->second.xid);
    windows_.erase(it);
}

// The X window is made only when the window first has a size and is not hidden; from then on it
// stays until destroyed(), even while hidden. Hints go out before the mapping, because a window
// manager reads them when it is asked to map the window.
void TopWindows::sync(machine::WindowId id, TopWindow& w) {
    // A window of no size (the application window that stands for the program) has nothing to
    // show; its task-bar entry goes to the windows it owns.
    bool can_show = !rect_empty(w.state.bounds);
    if (!w.xid) {
        if (!can_show || w.state.visibility == machine::Visibility::hidden) return;
        create_x_window(id, w);
    }
    push_hints(w, wanted_hints(w));
    sync_mapping(w);
}

// The caller has checked that the bounds are not empty; X refuses a window of zero width or
// height.
void TopWindows::create_x_window(machine::WindowId id, TopWindow& w) {
    xcb_connection_t* c = x_.c();
    w.xid = xcb_generate_id(c);
    const machine::Rect& b = w.state.bounds;
    std::uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    // The values must follow the order of their mask bits, lowest first: back pixmap, border
    // pixel, override-redirect, event mask. With no back pixmap the server paints nothing on
    // exposure, so the window does not flash before its pixels arrive.
    std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, w.popup ? 1u : 0u,
                              XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                  XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_BUTTON_PRESS |
                                  XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                  XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                  XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w.xid, x_.root(), std::int16_t(b.left), std::int16_t(b.top),
                      std::uint16_t(b.right - b.left), std::uint16_t(b.bottom - b.top), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, x_.screen()->root_visual, mask, values);
    // The geometry is already told, so the first push_hints() sends the size hints without a
    // needless configure request.
    w.sent.bounds = b;
    // WM_CLASS holds two zero-terminated strings, instance and class. sizeof counts the closing
    // zero as well: 8 + 1 + 8 + 1 = 18 bytes.
    static const char wm_class[] = "brindlow\0Brindlow";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wm_class,
                        wm_class);
    // Announcing this protocol makes a close arrive as a client message, which handle() passes on
    // as SC_CLOSE. Without it a window manager may cut the whole connection.
    x_.set_atoms(w.xid, x_.atom(Atom::WM_PROTOCOLS), {x_.atom(Atom::WM_DELETE_WINDOW)});
    x_.set_cardinals(w.xid, x_.atom(Atom::_NET_WM_PID), XCB_ATOM_CARDINAL, {std::uint32_t(getpid())});
    // The icon is fetched once and shared by later windows. When no icon comes back, icon_ stays
    // empty and the next window tries again.
    if (icon_.empty()) {
        // Taken when the core is running; the pixels outlive any reset of its handles.
        win16::IconImage icon = win16::icon_image(LoadIcon(HINSTANCE{}, "MAINICON"));
        if (icon.width > 0) {
            // _NET_WM_ICON wants the width and height ahead of the pixels, so a 16 by 16 icon
            // takes 2 + 256 = 258 words.
            icon_ = {std::uint32_t(icon.width), std::uint32_t(icon.height)};
            icon_.insert(icon_.end(), icon.argb.begin(), icon.argb.end());
        }
    }
    if (!icon_.empty()) x_.set_cardinals(w.xid, x_.atom(Atom::_NET_WM_ICON), XCB_ATOM_CARDINAL, icon_);
    (void)id;
}

// Works out the full set of hints from the state and sends nothing; push_hints() compares the
// result with what was sent last.
SentHints TopWindows::wanted_hints(const TopWindow& w) const {
    const machine::WindowState& s = w.state;
    SentHints h;
    h.title = s.title;
    h.motif = motif_of(s);
    bool in_task_bar = s.in_task_bar;
    // A window owned by the application window takes that window's task-bar setting in place of
    // its own. If the application window is unknown, it is kept out of the task bar.
    if (s.owner_is_application) {
        const TopWindow* app = find(s.owner);
        in_task_bar = app && app->state.in_task_bar;
    }
    // The atoms are added in a fixed order, since push_hints() compares the lists element by
    // element.
    if (s.on_top) h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_ABOVE));
    if (!in_task_bar) {
        h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_SKIP_TASKBAR));
        h.net_state.push_back(x_.atom(Atom::_NET_WM_STATE_SKIP_PAGER));
    }
    h.type = w.popup                                  ? x_.atom(Atom::_NET_WM_WINDOW_TYPE_POPUP_MENU)
             : s.border == machine::Border::dialog ? x_.atom(Atom::_NET_WM_WINDOW_TYPE_DIALOG)
             : s.border == machine::Border::tool   ? x_.atom(Atom::_NET_WM_WINDOW_TYPE_UTILITY)
                                                   : x_.atom(Atom::_NET_WM_WINDOW_TYPE_NORMAL);
    // An owner without an X window yet gives 0, which is sent as no owner at all; a later sync
    // finds the id once it exists.
    if (s.owner && !s.owner_is_application)
        if (const TopWindow* o = find(s.owner)) h.transient_for = o->xid;
    h.bounds = s.bounds;
    return h;
}

// Needs an existing X window. Each property is sent when it differs from w.sent, or on the first
// call, when all are sent.
void TopWindows::push_hints(TopWindow& w, const SentHints& want) {
    xcb_connection_t* c = x_.c();
    bool fresh = w.sent.motif.empty();  // nothing told yet but the geometry it was made with
    if (fresh || want.title != w.sent.title) {
        x_.set_string(w.xid, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, latin1_of(want.title));
        x_.set_string(w.xid, x_.atom(Atom::_NET_WM_NAME), x_.atom(Atom::UTF8_STRING), utf8_of(want.title));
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
    // Must run while w.sent still holds the old list, because set_net_state() works out its
    // requests from it.
    if (fresh || want.net_state != w.sent.net_state) set_net_state(w, want.net_state);
    const machine::Rect& b = want.bounds;
    if (fresh || b != w.sent.bounds) {
        // At least 1, as X refuses zero. A window that shrinks to nothing after its creation still
        // passes here, and sync_mapping() then takes it off the screen.
        std::uint32_t width = std::uint32_t(std::max(b.right - b.left, 1));
        std::uint32_t height = std::uint32_t(std::max(b.bottom - b.top, 1));
        // The core cannot be resized from outside, so the desktop gets one size to keep.
        std::vector<std::uint32_t> size_hints(18, 0);
        // The flags say which of the 18 words count: position, size, minimum, maximum and gravity.
        // Equal minimum and maximum, words 5 to 8, fix the size. Static gravity makes the position
        // that of the window's own area, not of the frame around it.
        size_hints[0] = USPosition | USSize | PMinSize | PMaxSize | PWinGravity;
        size_hints[1] = std::uint32_t(b.left);
        size_hints[2] = std::uint32_t(b.top);
        size_hints[3] = width;
        size_hints[4] = height;
        size_hints[5] = size_hints[7] = width;
        size_hints[6] = size_hints[8] = height;
        size_hints[17] = StaticGravity;
        x_.set_cardinals(w.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, size_hints);
        // On the first call the bounds usually equal those the window was made with, and only the
        // hints are needed.
        if (b != w.sent.bounds) {
            std::uint32_t values[] = {std::uint32_t(b.left), std::uint32_t(b.top), width, height};
            xcb_configure_window(c, w.xid,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
    }
    // Last, since all comparisons above need the previous values.
    w.sent = want;
}

void TopWindows::set_net_state(TopWindow& w, const std::vector<xcb_atom_t>& want) {
    // A mapped window's state belongs to the window manager, which takes changes as requests;
    // without one (or before mapping) the property is the whole truth.
    if (wm_ && w.map_requested) {
        const std::vector<xcb_atom_t>& had = w.sent.net_state;
        // Requests go to the root window with the substructure masks, because that is where a
        // window manager listens. With {ABOVE} sent before and {SKIP_TASKBAR, SKIP_PAGER} wanted
        // now, one removal and two additions are sent.
        auto ask = [&](xcb_atom_t a, std::uint32_t action) {
            x_.send_message(x_.root(), w.xid, x_.atom(Atom::_NET_WM_STATE),
                            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, action, a, 0,
                            SourceApplication);
        };
        for (xcb_atom_t a : had)
            if (std::find(want.begin(), want.end(), a) == want.end()) ask(a, NetWmStateRemove);
        for (xcb_atom_t a : want)
            if (std::find(had.begin(), had.end(), a) == had.end()) ask(a, NetWmStateAdd);
    } else {
        x_.set_atoms(w.xid, x_.atom(Atom::_NET_WM_STATE), want);
    }
}

// Brings the server to the wanted visibility, using two flags: map_requested, that a map was asked
// for and not withdrawn, and iconic_on_host, that the window is an icon there. A call that finds
// both as wanted sends nothing.
void TopWindows::sync_mapping(TopWindow& w) {
    xcb_connection_t* c = x_.c();
    bool can_show = !rect_empty(w.state.bounds);
    machine::Visibility v = can_show ? w.state.visibility : machine::Visibility::hidden;
    // The input word of 1 asks the window manager to give the window the keyboard focus; the state
    // word is the one to start in when mapped.
    auto wm_hints = [&](std::uint32_t state) {
        x_.set_cardinals(w.xid, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                         {InputHint | StateHint, 1, state, 0, 0, 0, 0, 0, 0});
    };
    auto withdraw = [&] {
        if (w.grabbed) ungrab(w);
        xcb_unmap_window(c, w.xid);
        if (wm_ && !w.popup) {
            // ICCCM: a synthetic UnmapNotify tells the window manager even of an iconic window.
            xcb_unmap_notify_event_t ev{};
            ev.response_type = XCB_UNMAP_NOTIFY;
            ev.event = x_.root();
            ev.window = w.xid;
            xcb_send_event(c, 0, x_.root(),
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&ev));
        }
        // viewable is left alone here; it follows the server's own UnmapNotify in handle().
        w.map_requested = false;
        w.iconic_on_host = false;
    };
    switch (v) {
    case machine::Visibility::hidden:
        if (w.map_requested) withdraw();
        break;
    case machine::Visibility::shown:
        // A window that is an icon is restored by mapping it again, so map_requested alone is not
        // enough to skip this.
        if (!w.map_requested || w.iconic_on_host) {
            // The starting state is read only when a withdrawn window is mapped, so a return from
            // an icon does not need it.
            if (!w.map_requested) wm_hints(NormalState);
            xcb_map_window(c, w.xid);
            if (w.popup || w.state.on_top) {
                std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, w.xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            }
            w.map_requested = true;
            // Set before the window manager answers: when its WM_STATE change arrives, handle()
            // finds nothing new and sends the core no command.
            w.iconic_on_host = false;
        }
        break;
    case machine::Visibility::minimized:
        if (!wm_) {
            // With nobody to keep an icon, a minimized window is simply not on the screen.
            if (w.map_requested) withdraw();
        } else if (!w.map_requested) {
            // The hint must precede the map, so that the window opens as an icon without showing
            // first.
            wm_hints(IconicState);
            xcb_map_window(c, w.xid);
            w.map_requested = true;
            w.iconic_on_host = true;
        } else if (!w.iconic_on_host) {
            // A window already mapped is turned into an icon by request; the starting state in
            // WM_HINTS no longer has any effect.
            x_.send_message(x_.root(), w.xid, x_.atom(Atom::WM_CHANGE_STATE),
                            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, IconicState);
            w.iconic_on_host = true;
        }
        break;
    }
    (void)WithdrawnState;
}

// Pixels for a window not asked onto the screen are dropped; the Expose that follows its mapping
// fetches them through redraw(). Only right and bottom are cut to the surface, so left and top
// must already lie at 0 or beyond.
void TopWindows::present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect) {
    auto it = windows_.find(id);
    if (it == windows_.end() || !it->second.xid || !it->second.map_requested) return;
    rect.right = std::min(rect.right, surface.width());
    rect.bottom = std::min(rect.bottom, surface.height());
    if (rect.empty()) return;
    // The pointer is to the first pixel of the rectangle, while the last argument is the full
    // surface width, the step from one row to the next.
    x_.put_pixels(it->second.xid, gc_, x_.screen()->root_depth, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, surface.row(rect.top) + rect.left, surface.width());
}

// Reads the core's current surface, so an exposed part shows the latest drawing. Without a surface
// nothing is sent.
void TopWindows::redraw(machine::WindowId id, const TopWindow& w, machine::Rect rect) {
    (void)w;
    if (const machine::Surface* s = win16::surface_of(HWND{Word(id)})) present(id, *s, rect);
}

void TopWindows::ungrab(TopWindow& w) {
    xcb_ungrab_pointer(x_.c(), XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x_.c(), XCB_CURRENT_TIME);
    w.grabbed = false;
}

// Gives the pop-up that holds the core's mouse capture an X grab, so that clicks outside it reach
// it too, and releases grabs no longer wanted. True means the pointer grab was refused and the
// call should be repeated.
bool TopWindows::mirror_capture() {
    // The capture may be held by a child control, but only top-level windows have an X window, so
    // the parents are climbed to the first one that is not a child.
    HWND h = GetCapture();
    while (h != HWND{} && (GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
    machine::WindowId holder = h == HWND{} ? 0 : machine::WindowId(Word(h));
    bool pending = false;
    for (auto& [id, w] : windows_) {
        // X refuses a grab on a window that is not viewable, so a fresh pop-up waits for its
        // MapNotify.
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
            // xcb replies are allocated with malloc and belong to the caller; a null reply is fine
            // for free.
            std::free(p);
            if (ok) {
                // The keyboard's answer is not looked at: grabbed stands for the pointer grab, and
                // ungrab() releases both.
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

// True means the event was for one of these windows, even if nothing had to be done. The mask
// strips the top bit, which marks events sent by another client.
bool TopWindows::handle(const xcb_generic_event_t* ev) {
    machine::WindowId id = 0;
    switch (ev->response_type & 0x7F) {
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<const xcb_expose_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w) return false;
        // X gives a corner and a size, the core wants edges: x 10 with width 20 becomes left 10
        // and right 30.
        redraw(id, *w, {e->x, e->y, e->x + e->width, e->y + e->height});
        return true;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w || e->event != e->window) return w != nullptr;
        if (w->popup) return true;  // nobody moves an override-redirect window but us
        int x = e->x, y = e->y;
        // A synthetic event from a window manager already carries root coordinates, as ICCCM lays
        // down, and needs no question to the server.
        if (!(ev->response_type & 0x80)) {
            // A real event under a reparenting window manager is relative to its frame.
            auto* t = xcb_translate_coordinates_reply(
                x_.c(), xcb_translate_coordinates(x_.c(), w->xid, x_.root(), 0, 0), nullptr);
            // No reply, as when the window has gone meanwhile, leaves the known position in place.
            if (!t) return true;
            x = t->dst_x;
            y = t->dst_y;
            std::free(t);
        }
        machine::Rect& b = w->state.bounds;
        if (x != b.left || y != b.top) {
            int dx = x - b.left, dy = y - b.top;
            // Both edges shift alike, so the size stays. From {100, 100, 300, 200} a move to 130,
            // 90 gives dx 30 and dy -10, hence {130, 90, 330, 190}.
            b = {x, y, b.right + dx, b.bottom + dy};
            // Recorded as sent before the core is told; otherwise the next sync would send the
            // same position back to the window manager.
            w->sent.bounds = b;
            win16::deliver_window_moved(id, x, y);
        }
        return true;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window);
        if (!w) return false;
        w->viewable = true;
        // With no window manager nobody else hands out the focus, and X accepts it only for a
        // viewable window, hence here and not at the map request.
        if (w->state.active && !w->popup && !wm_)
            xcb_set_input_focus(x_.c(), XCB_INPUT_FOCUS_PARENT, w->xid, XCB_CURRENT_TIME);
        return true;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_unmap_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window);
        if (!w) return false;
        w->viewable = false;
        // The server ends a grab by itself when its window stops being viewable, so only the flag
        // is cleared. mirror_capture() can then grab anew.
        w->grabbed = false;
        return true;
    }
    case XCB_PROPERTY_NOTIFY: {
        auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        TopWindow* w = by_xid(e->window, &id);
        if (!w) return false;
        if (e->atom != x_.atom(Atom::WM_STATE) || !w->map_requested) return true;
        std::vector<std::uint32_t> st = x_.get_cardinals(w->xid, x_.atom(Atom::WM_STATE), x_.atom(Atom::WM_STATE));
        // No state to read, as when the property has been deleted, says nothing about being an
        // icon.
        if (st.empty()) return true;
        bool iconic = st[0] == IconicState;
        // The state is already the one noted, as after a request of our own, so the core is not
        // told again.
        if (iconic == w->iconic_on_host) return true;
        // Noted before the command goes out: when the core then reports the window minimized,
        // sync_mapping() finds it an icon already and asks for nothing.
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
        // Only the command is delivered; the X window stays until the core reports it destroyed.
        if (e->type == x_.atom(Atom::WM_PROTOCOLS) && e->format == 32 &&
            e->data.data32[0] == x_.atom(Atom::WM_DELETE_WINDOW))
            win16::deliver_window_command(id, SC_CLOSE);
        return true;
    }
    default: return false;
    }
}

}  // namespace x11
