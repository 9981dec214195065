// Painting: update rectangles, WM_PAINT and WM_ERASEBKGND, WM_PRINT's picture, and the DCs USER hands out for windows.
#include <algorithm>
#include <vector>

#include "system/win16/Gdi.h"
#include "system/win16/GdiDcFactory.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Keeps one bounding rectangle per window of what must be drawn again, and turns it into WM_PAINT
// messages and clipped DCs. The invalidate function grows that rectangle down through the
// children, find_paint reports the first window whose rectangle is not empty, and BeginPaint
// empties it and hands out a DC limited to it. Child windows draw on the surface of their
// top-level window, so a DC target carries an origin and a clip. Handed-out DCs are recorded in
// window_dcs so that retarget_dcs can aim them again when surfaces or positions change.
RECT offset(RECT r, int dx, int dy) {
    return {Integer(r.left + dx), Integer(r.top + dy), Integer(r.right + dx), Integer(r.bottom + dy)};
}

// The client area is the whole window rectangle moved to 0,0; no room is set aside for a frame.
RECT client_of(const Window* w) { return {0, 0, Integer(w->width()), Integer(w->height())}; }

DcTarget paint_target(HWND h, const RECT& paint) {
    DcTarget t = window_dc_target(h);
    // The paint rectangle is in client coordinates and the clip in surface ones. For a child whose
    // origin is 30,40, an area of 0,0,10,10 becomes 30,40,40,50.
    RECT in_surface = offset(paint, t.origin.x, t.origin.y);
    t.clip = intersect(t.clip, in_surface);
    return t;
}

// Records a DC so it can be aimed again and released. An empty paint means the DC covers the
// window's whole visible part; a null DC is not recorded.
HDC track(HDC dc, HWND h, std::optional<RECT> paint) {
    if (dc != HDC{}) user().window_dcs[Word(dc)] = UserState::TrackedDc{h, paint};
    return dc;
}

bool find_paint_in(Window* w, HWND filter, MSG* msg) {
    // A minimized window shows no client area: its paint waits until it is restored.
    if (!w->visible_flag() || (!w->is_child() && w->iconic)) return false;
    // The parent is tested before its children, so it paints first and they then draw over it. A
    // hidden window has already returned above, which leaves out its whole subtree.
    if (!rect_empty(w->update) && (filter == HWND{} || w->handle == filter || IsChild(filter, w->handle))) {
        *msg = MSG{w->handle, WM_PAINT, 0, 0, now_ms(), user().cursor};
        return true;
    }
    for (HWND c : w->children)
        if (find_paint_in(&window_of(c), filter, msg)) return true;
    return false;
}

}  // namespace

RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // An empty result is always the zero rectangle, so callers can compare it with ==. For
    // 0,0,10,10 and 20,0,30,10 the raw edges would be 20,0,10,10.
    return rect_empty(r) ? RECT{} : r;
}

bool rect_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT bounding(const RECT& a, const RECT& b) {
    // An empty rectangle must not take part: joined with 50,50,60,60, its zero corner would
    // stretch the result to 0,0,60,60.
    if (rect_empty(a)) return b;
    if (rect_empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Takes r in w's client coordinates. Once erase is asked for, it stays set until the area is
// painted or validated.
void invalidate(Window* w, const RECT& r, bool erase) {
    if (!is_visible(w)) return;
    // Pixels given back are painted whole when they are made again.
    Window* top = top_level_of(w);
    if (top->surface && top->surface->released()) return;
    RECT part = intersect(r, client_of(w));
    if (rect_empty(part)) return;
    // The union may cover more than was asked: 0,0,10,10 and 90,90,100,100 together become
    // 0,0,100,100.
    w->update = bounding(w->update, part);
    w->erase = w->erase || erase;
    // A window's DC is clipped to a rectangle and so cannot leave out its children: whatever the
    // parent paints there covers them, so every child under the area is painted again after it,
    // with or without WS_CLIPCHILDREN.
    for (HWND c : w->children) {
        Window* cw = &window_of(c);
        RECT over = intersect(part, cw->rect);
        // The overlap is moved into the child's own coordinates: 25,25,40,40 over a child at 20,20
        // becomes 5,5,20,20.
        if (!rect_empty(over)) invalidate(cw, offset(over, -cw->rect.left, -cw->rect.top), erase);
    }
}

void invalidate_parent_area(Window* w) {
    if (!w->is_child()) return;
    // Reads the rectangle as it stands now, so a caller that moves the window must call this
    // before storing the new position.
    if (Window* p = find_window(w->parent)) invalidate(p, w->rect, true);
}

bool find_paint(MSG* msg, HWND filter) {
    for (HWND h : user().top_levels)
        if (find_paint_in(&window_of(h), filter, msg)) return true;
    return false;
}

LRESULT print_window(HWND h, HDC dc, LPARAM flags) {
    Window* w = find_window(h);
    if (!w || dc == HDC{}) return 0;
    if ((flags & PRF_CHECKVISIBLE) && !is_visible(w)) return 0;
    if (flags & PRF_ERASEBKGND) send(h, WM_ERASEBKGND, Word(dc));
    if ((flags & PRF_CLIENT) && find_window(h)) send(h, WM_PRINTCLIENT, Word(dc), flags);
    if (!(flags & PRF_CHILDREN) || (w = find_window(h)) == nullptr) return 0;
    // In the order find_paint_in paints a window made anew, so that the picture is the one the
    // surface would show; each child within its own rectangle, as its window DC would clip it.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        Window* cw = find_window(c);
        if (!cw || !cw->visible_flag()) continue;
        int saved = SaveDC(dc);
        OffsetViewportOrg(dc, cw->rect.left, cw->rect.top);
        IntersectClipRect(dc, 0, 0, cw->width(), cw->height());
        send(c, WM_PRINT, Word(dc), flags);
        RestoreDC(dc, saved);
    }
    return 0;
}

void retarget_dcs() {
    for (auto& [dc, t] : user().window_dcs) {
        if (!find_window(t.window)) continue;
        // The DC handle stays the same and only its target changes. A BeginPaint DC keeps its
        // limit to the update rectangle it was made for.
        retarget_window_dc(HDC{dc}, t.paint ? paint_target(t.window, *t.paint) : window_dc_target(t.window));
    }
}

void release_window_dcs(HWND h) {
    auto& dcs = user().window_dcs;
    for (auto it = dcs.begin(); it != dcs.end();) {
        if (it->second.window == h) {
            delete_window_dc(HDC{it->first});
            // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
            it = dcs.erase(it);
        } else {
            ++it;
        }
    }
}

// Adds up positions from the top-level window down to h and cuts the clip at each step, so no
// window can draw outside an ancestor. A child at 10,10 inside one at 5,20 gets the origin 15,30.
DcTarget window_dc_target(HWND h, bool) {
    Window* w = find_window(h);
    if (!w) return {};
    std::vector<Window*> chain;  // from w up to, not including, its top-level window
    Window* top = w;
    while (top->is_child()) {
        chain.push_back(top);
        top = find_window(top->parent);
    }
    DcTarget t;
    t.surface = top->surface.get();
    t.clip = client_of(top);
    int x = 0, y = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Window* c = *it;
        x += c->rect.left;
        y += c->rect.top;
        // A hidden child must not draw over what its parent shows there.
        if (!c->visible_flag()) t.clip = {};
        t.clip = intersect(t.clip, RECT{Integer(x), Integer(y), Integer(x + c->width()), Integer(y + c->height())});
    }
    t.origin = {Integer(x), Integer(y)};
    return t;
}

}  // namespace win16

using namespace win16;

void InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    if (h == HWND{}) {
        std::vector<HWND> list = user().top_levels;
        // Children need no call of their own, as invalidate goes down to them.
        for (HWND t : list) InvalidateRect(t, nullptr, erase);
        return;
    }
    Window* w = find_window(h);
    if (!w) return;
    invalidate(w, rect ? *rect : client_of(w), erase != FALSE);
}

// The update area is a single rectangle, so only a rectangle that covers it all validates it.
void ValidateRect(HWND h, const RECT* rect) {
    Window* w = find_window(h);
    if (!w) return;
    if (!rect || intersect(*rect, w->update) == w->update) {
        w->update = {};
        w->erase = false;
    }
}

void UpdateWindow(HWND h) {
    Window* w = find_window(h);
    if (!w || !is_visible(w)) return;
    if (!rect_empty(w->update)) {
        MSG msg{h, WM_PAINT, 0, 0, now_ms(), user().cursor};
        // The paint goes straight to the window instead of through the queue. DispatchMessage also
        // clears the area if the procedure ignores it.
        DispatchMessage(&msg);
    }
    if ((w = find_window(h)) == nullptr) return;
    // The paint may have destroyed or reordered windows, so the window is looked up again and its
    // children are walked from a copy.
    std::vector<HWND> children = w->children;
    for (HWND c : children) UpdateWindow(c);
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
    Window* w = find_window(h);
    if (!w || !ps) return HDC{};
    RECT update = w->update;
    bool erase = w->erase;
    // Cleared before any message is sent, so whatever is invalidated while erasing or painting is
    // kept for the next WM_PAINT.
    w->update = {};
    w->erase = false;
    HDC dc = track(create_window_dc(h, paint_target(h, update)), h, update);
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    ps->rcPaint = update;
    // A zero answer means the background was not erased, and fErase then tells the program to do
    // it.
    if (erase) ps->fErase = send(h, WM_ERASEBKGND, Word(dc)) ? FALSE : TRUE;
    return dc;
}

void EndPaint(HWND h, const PAINTSTRUCT* ps) {
    if (ps) ReleaseDC(h, ps->hdc);
}

BOOL GetUpdateRect(HWND h, RECT* rect, BOOL erase) {
    Window* w = find_window(h);
    if (!w) return FALSE;
    RECT update = w->update;
    if (rect) *rect = update;
    if (erase && w->erase && !rect_empty(update)) {
        HDC dc = create_window_dc(h, paint_target(h, update));
        // Clearing the flag keeps BeginPaint from erasing again. The update rectangle itself
        // stays, so the window still gets its WM_PAINT.
        if (send(h, WM_ERASEBKGND, Word(dc)) && (w = find_window(h)) != nullptr) w->erase = false;
        delete_window_dc(dc);
    }
    return rect_empty(update) ? FALSE : TRUE;
}

HDC GetDC(HWND h) {
    // A null window gets a DC with an empty target, recorded under the null handle.
    if (h == HWND{}) return track(create_window_dc(HWND{}, DcTarget{}), HWND{}, std::nullopt);
    if (!find_window(h)) return HDC{};
    return track(create_window_dc(h, window_dc_target(h)), h, std::nullopt);
}

HDC GetWindowDC(HWND h) { return GetDC(h); }

// The DC alone identifies the record; the window is not looked at. A DC already released is no
// longer found and gives 0.
int ReleaseDC(HWND, HDC dc) {
    auto& dcs = user().window_dcs;
    auto it = dcs.find(Word(dc));
    if (it == dcs.end()) return 0;
    dcs.erase(it);
    delete_window_dc(dc);
    return 1;
}
