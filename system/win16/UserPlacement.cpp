// Where windows are and whether they show: rectangles, z-order, ShowWindow, and the display's records.
#include <algorithm>

#include "system/machine/Machine.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Changes to a window's place, order and visibility meet here and are then passed on to what
// depends on them. SetWindowPos and ShowWindow edit the Window record, sync_pixels makes or drops
// a top-level window's surface to match, retarget_dcs points open DCs at the result, and
// sync_display sends the display a fresh snapshot if it differs from the last one told. Pixels
// take a separate path through present_surfaces. Messages sent along the way run window procedures
// that may destroy the window, so a Window pointer from before a send has to be looked up again by
// handle.
machine::Display* display() {
    return machine::installed() ? machine::current().display : nullptr;
}

// The tests run from most to least specific. WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so
// a captioned window fails the WS_DLGFRAME equality and goes on to be sizeable or single; only a
// dialog frame without WS_BORDER, or the extended style, gives dialog.
machine::Border border_of(const Window* w) {
    if (w->ex_style & WS_EX_TOOLWINDOW) return machine::Border::tool;
    if ((w->ex_style & WS_EX_DLGMODALFRAME) || (w->style & (WS_DLGFRAME | WS_BORDER)) == WS_DLGFRAME)
        return machine::Border::dialog;
    if (w->style & WS_THICKFRAME) return machine::Border::sizeable;
    if (w->style & WS_BORDER) return machine::Border::single;
    return machine::Border::none;
}

// Moves w within its siblings or the top-level list, where index 0 is the top. The window must
// already be in that list, since the position found for it is erased without a check.
void place_in_order(Window* w, HWND after) {
    if (after == HWND_TOPMOST && !w->is_child()) {
        w->ex_style |= WS_EX_TOPMOST;
        raise_window(w);
        return;
    }
    if (after == HWND_NOTOPMOST && !w->is_child()) {
        w->ex_style &= ~WS_EX_TOPMOST;
        raise_window(w);
        return;
    }
    if (after == HWND_TOP) {
        raise_window(w);
        return;
    }
    auto& list = w->is_child() ? window_of(w->parent).children : user().top_levels;
    if (after == HWND_BOTTOM) w->ex_style &= ~WS_EX_TOPMOST;  // the bottom is never topmost
    list.erase(std::find(list.begin(), list.end(), w->handle));
    std::size_t at = list.size();
    // The new index is counted after w has been taken out. With A, B, C left and after = B, B is
    // at 1, so w goes in at 2, between B and C. An unknown handle gives 0, the front; HWND_BOTTOM
    // keeps the end.
    if (after != HWND_BOTTOM) {
        auto it = std::find(list.begin(), list.end(), after);
        at = it == list.end() ? 0 : std::size_t(it - list.begin()) + 1;
    }
    if (!w->is_child()) {
        // Keeps topmost windows ahead of all others. With two of them leading, an ordinary window
        // asked for index 0 is pushed down to 2, and a topmost one asked for index 5 is pulled up
        // to 2. A window kept with a topmost one counts as topmost here, even after HWND_BOTTOM
        // has cleared its own style bit.
        std::size_t band = 0;
        while (band < list.size() && in_top_band(&window_of(list[band]))) ++band;
        at = in_top_band(w) ? std::min(at, band) : std::max(at, band);
    }
    list.insert(list.begin() + std::ptrdiff_t(at), w->handle);
}

// A top-level window's pixels are held only while it can be seen: hidden or minimized, it draws
// nothing (as Windows sends no WM_PAINT to an invisible window, nothing was kept for it either),
// and shown again its surface is made anew and painted whole.
void sync_pixels(Window* w) {
    if (w->is_child() || !w->surface) return;
    bool seen = w->visible_flag() && !w->iconic;
    // Nothing to do when the surface is already held, or already released, as wanted; this spares
    // a repaint on each redundant call.
    if (seen == !w->surface->released()) return;
    if (seen) {
        w->surface->resize(w->width(), w->height(), 0xFFFFFF);
    } else {
        w->surface->release();
        w->update = {};
        w->erase = false;
    }
    retarget_dcs();
    // invalidate ignores windows that are not visible or whose surface is released, so this must
    // follow the resize, and callers must have set the style and iconic flags beforehand.
    if (seen) invalidate(w, RECT{0, 0, Integer(w->width()), Integer(w->height())}, true);
}

// Does nothing, and sends nothing, when the window's own WS_VISIBLE bit already matches.
// WM_SHOWWINDOW goes out while the bit still has its old value.
void set_visible(HWND h, bool visible, LPARAM reason) {
    Window* w = find_window(h);
    if (!w || w->visible_flag() == visible) return;
    send(h, WM_SHOWWINDOW, visible ? TRUE : FALSE, reason);
    if ((w = find_window(h)) == nullptr) return;
    if (!visible) invalidate_parent_area(w);
    if (visible) {
        w->style |= WS_VISIBLE;
    } else {
        w->style &= ~WS_VISIBLE;
    }
    sync_pixels(w);
    // sync_pixels leaves child windows alone, so this is what gets a newly shown child painted.
    if (visible) InvalidateRect(h, nullptr, TRUE);
    sync_display(top_level_of(w)->handle);
}

// Windows hides an owner's popups while it is minimized and brings back exactly those.
void show_owned(HWND owner, bool show) {
    // The handles are gathered first because set_visible sends messages, and a handler may change
    // the top-level list during the loop.
    std::vector<HWND> owned;
    for (HWND t : user().top_levels)
        if (window_of(t).owner == owner) owned.push_back(t);
    for (HWND o : owned) {
        Window* w = find_window(o);
        if (!w) continue;
        // Only popups visible at this moment are marked, so one the program had already hidden
        // stays hidden when the owner returns.
        if (!show && w->visible_flag()) {
            w->hidden_by_owner = true;
            set_visible(o, false, SW_PARENTCLOSING);
            if (user().active == o) activate_another(o);
        } else if (show && w->hidden_by_owner && !w->visible_flag()) {
            w->hidden_by_owner = false;
            set_visible(o, true, SW_PARENTOPENING);
        }
    }
}

// Minimizing leaves rect untouched, so WM_SIZE carries the normal width and height in both
// directions. The flag changes before sync_pixels, which reads it to decide whether pixels are
// held.
void set_iconic(HWND h, bool iconic) {
    Window* w = find_window(h);
    if (!w || w->iconic == iconic) return;
    w->iconic = iconic;
    if (iconic) {
        w->style |= WS_MINIMIZE;
    } else {
        w->style &= ~WS_MINIMIZE;
    }
    sync_pixels(w);
    send(h, WM_SIZE, iconic ? SIZE_MINIMIZED : SIZE_RESTORED,
         MAKELONG(Word(w->width()), Word(w->height())));
    if (!w->is_child()) show_owned(h, !iconic);
    if (find_window(h)) sync_display(h);
}

}  // namespace

machine::WindowState display_state(const Window* w) {
    auto& s = user();
    machine::WindowState st;
    st.bounds = {w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
    st.title = w->text;
    // Hidden wins over minimized: a window with both states is reported as hidden.
    st.visibility = !w->visible_flag() ? machine::Visibility::hidden
                    : w->iconic        ? machine::Visibility::minimized
                                       : machine::Visibility::shown;
    st.active = s.active == w->handle;
    st.on_top = (w->ex_style & WS_EX_TOPMOST) != 0;
    // The Windows 95 rule, with the class library's application window standing for the program.
    bool stands = w->handle == s.application || (w->ex_style & WS_EX_APPWINDOW) ||
                  (w->owner == HWND{} && !(w->ex_style & WS_EX_TOOLWINDOW));
    st.in_task_bar = w->visible_flag() && stands;
    st.owner = Word(w->owner);
    st.owner_is_application = w->owner != HWND{} && w->owner == s.application;
    st.transient_for = Word(kept_with(w));
    st.modal = w->modal;
    st.border = border_of(w);
    st.system_menu = (w->style & WS_SYSMENU) != 0;
    // WS_CAPTION is two bits, so it is compared whole; a plain border or dialog frame sets just
    // one of them and gets no boxes.
    st.minimize_box = (w->style & WS_CAPTION) == WS_CAPTION && (w->style & WS_MINIMIZEBOX);
    st.maximize_box = (w->style & WS_CAPTION) == WS_CAPTION && (w->style & WS_MAXIMIZEBOX);
    return st;
}

// Child windows have no record of their own, so callers pass the top-level window.
void sync_display(HWND h) {
    Window* w = find_window(h);
    if (!w || w->is_child()) return;
    machine::WindowState now = display_state(w);
    if (now == w->told) return;
    machine::WindowState before = w->told;
    // Stored before the display is called, so a nested sync for the same state finds no difference
    // and stops.
    w->told = now;
    if (machine::Display* d = display()) d->window_changed(Word(h), before, now);
}

void sync_all_displays() {
    std::vector<HWND> list = user().top_levels;
    for (HWND h : list) sync_display(h);
}

void present_surfaces() {
    machine::Display* d = display();
    if (!d) return;
    std::vector<HWND> list = user().top_levels;
    for (HWND h : list) {
        Window* w = find_window(h);
        // Windows that are not showing are passed over before take_dirty, so their dirty area is
        // not consumed without being presented.
        if (!w || !w->surface || !w->visible_flag() || w->iconic) continue;
        machine::Rect r = w->surface->take_dirty();
        if (!r.empty()) d->present(Word(h), *w->surface, r);
    }
}

// The surface still belongs to the window, so the pointer must not outlive it. A child gives null,
// as only top-level windows have surfaces.
machine::Surface* surface_of(HWND h) {
    Window* w = find_window(h);
    return w ? w->surface.get() : nullptr;
}

}  // namespace win16

using namespace win16;

// The rectangle starts at the client origin and has the client size, so it matches GetClientRect
// moved to screen coordinates. A dead handle gives an empty rectangle.
void GetWindowRect(HWND h, RECT* rect) {
    Window* w = find_window(h);
    if (!rect) return;
    if (!w) {
        *rect = {};
        return;
    }
    POINT o = screen_origin(w);
    *rect = {o.x, o.y, Integer(o.x + w->width()), Integer(o.y + w->height())};
}

void GetClientRect(HWND h, RECT* rect) {
    Window* w = find_window(h);
    if (!rect) return;
    *rect = w ? RECT{0, 0, Integer(w->width()), Integer(w->height())} : RECT{};
}

// With the client origin at (100, 50) on screen, the client point (5, 7) becomes (105, 57);
// ScreenToClient takes the same origin away again.
void ClientToScreen(HWND h, POINT* p) {
    Window* w = find_window(h);
    if (!w || !p) return;
    POINT o = screen_origin(w);
    p->x = Integer(p->x + o.x);
    p->y = Integer(p->y + o.y);
}

void ScreenToClient(HWND h, POINT* p) {
    Window* w = find_window(h);
    if (!w || !p) return;
    POINT o = screen_origin(w);
    p->x = Integer(p->x - o.x);
    p->y = Integer(p->y - o.y);
}

// The empty handle for the order is ignored because of SWP_NOZORDER.
BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(h, HWND{}, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Works in a fixed order: geometry, z-order, show or hide, activation, then the display. Returns
// FALSE if the window is gone, including when one of its own handlers destroyed it on the way.
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = find_window(h);
    if (!w) return FALSE;
    RECT old = w->rect;
    int nx = (flags & SWP_NOMOVE) ? old.left : x;
    int ny = (flags & SWP_NOMOVE) ? old.top : y;
    // Negative sizes become 0, so right and bottom never start out left of or above the origin.
    int nw = (flags & SWP_NOSIZE) ? w->width() : std::max(cx, 0);
    int nh = (flags & SWP_NOSIZE) ? w->height() : std::max(cy, 0);
    bool moved = nx != old.left || ny != old.top;
    bool sized = nw != w->width() || nh != w->height();
    bool redraw = !(flags & SWP_NOREDRAW);
    if (moved || sized) {
        // Must run before rect changes, because it repaints the parent where the child lies now.
        if (redraw && w->is_child()) invalidate_parent_area(w);
        w->rect = {Integer(nx), Integer(ny), Integer(nx + nw), Integer(ny + nh)};
        // A released surface is left alone; sync_pixels gives it the current size when the window
        // is next seen.
        if (sized && w->surface && !w->surface->released()) w->surface->resize(nw, nh, 0xFFFFFF);
        // Child windows share their top-level surface: a move leaves the old pixels behind, so the
        // window is drawn again where it now is.
        if (redraw && (sized || w->is_child())) InvalidateRect(h, nullptr, TRUE);
        // Comes before WM_MOVE and WM_SIZE, so a handler drawing through a DC it already holds
        // uses the new origin and clip.
        retarget_dcs();
        if (moved) send(h, WM_MOVE, 0, MAKELONG(Word(nx), Word(ny)));
        if (sized && find_window(h))
            send(h, WM_SIZE, w->iconic ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELONG(Word(nw), Word(nh)));
        if ((w = find_window(h)) == nullptr) return FALSE;
    }
    if (!(flags & SWP_NOZORDER)) {
        place_in_order(w, after);
        // Siblings draw into one shared surface, so a child's new place in the order shows only
        // once it is painted again.
        if (w->is_child() && redraw) InvalidateRect(h, nullptr, TRUE);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(h, SW_HIDE);
    if ((w = find_window(h)) == nullptr) return FALSE;
    if (!(flags & SWP_NOACTIVATE) && !w->is_child() && w->visible_flag()) SetActiveWindow(h);
    // For a child, the record compared is that of its top-level window.
    if (find_window(h)) sync_display(top_level_of(find_window(h))->handle);
    return TRUE;
}

// The zero coordinates are ignored. SWP_NOACTIVATE is absent, so a visible top-level window is
// also activated.
BOOL BringWindowToTop(HWND h) {
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window's own WS_VISIBLE bit was set before the call, not whether the call
// succeeded.
BOOL ShowWindow(HWND h, int command) {
    Window* w = find_window(h);
    if (!w) return FALSE;
    BOOL was = w->visible_flag() ? TRUE : FALSE;
    bool top = !w->is_child();
    bool activate = false;
    switch (command) {
    case SW_HIDE:
        // Cleared even if the window is already hidden: after an explicit hide, restoring the
        // owner must not bring it back.
        w->hidden_by_owner = false;
        if (!was) return FALSE;
        set_visible(h, false, 0);
        if (top && user().active == h) activate_another(h);
        if (top) drop_focus_within(h);
        return was;
    // SW_SHOWMAXIMIZED is handled like a restore and leaves the rectangle as it is.
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNOACTIVATE:
        set_iconic(h, false);
        activate = command != SW_SHOWNOACTIVATE;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Done before set_visible, so a hidden window shown minimized never has a surface made for
        // it.
        set_iconic(h, true);
        activate = command == SW_SHOWMINIMIZED;
        break;
    case SW_SHOW:
        activate = true;
        break;
    case SW_SHOWNA:
        break;
    default:
        return was;
    }
    if ((w = find_window(h)) == nullptr) return was;
    w->hidden_by_owner = false;
    set_visible(h, true, 0);
    if (!find_window(h)) return was;
    // SW_MINIMIZE hands activation on if this window had it; SW_SHOWMINNOACTIVE leaves it where it
    // is.
    if (top && command == SW_MINIMIZE && user().active == h) activate_another(h);
    if (top && activate) SetActiveWindow(h);
    return was;
}

// Shares the marks set on minimizing, so showing brings back only popups hidden through
// show_owned, not those hidden by ShowWindow.
BOOL ShowOwnedPopups(HWND owner, BOOL show) {
    if (!find_window(owner)) return FALSE;
    show_owned(owner, show != FALSE);
    return TRUE;
}

BOOL IsWindowVisible(HWND h) {
    Window* w = find_window(h);
    return w && is_visible(w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND h) {
    Window* w = find_window(h);
    return w && w->iconic ? TRUE : FALSE;
}
