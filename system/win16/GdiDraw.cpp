// Lines, rectangles and pixels with the device's rules: end points and right/bottom edges excluded.
#include "system/win16/GdiState.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace win16::gdi {
namespace {

// On and off runs of the styled one-pixel pens, in pixels along the line.
struct DashPattern {
    int runs[6];
    int count;
};

const DashPattern* dash_pattern(int style) {
    static constexpr DashPattern dash{{18, 6}, 2};
    static constexpr DashPattern dot{{3, 3}, 2};
    static constexpr DashPattern dash_dot{{9, 6, 3, 6}, 4};
    static constexpr DashPattern dash_dot_dot{{9, 3, 3, 3, 3, 3}, 6};
    switch (style) {
    case PS_DASH: return &dash;
    case PS_DOT: return &dot;
    case PS_DASHDOT: return &dash_dot;
    case PS_DASHDOTDOT: return &dash_dot_dot;
    }
    return nullptr;
}

// Calls step(x, y) for each point from (x0, y0) towards (x1, y1), the end point excluded. The
// major axis advances every step; the minor one when the error passes half a pixel.
template <class Step>
void bresenham(int x0, int y0, int x1, int y1, Step step) {
    int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    int x = x0, y = y0;
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i < dx; ++i) {
            step(x, y);
            if (err > 0 || (err == 0 && sx < 0)) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i < dy; ++i) {
            step(x, y);
            if (err > 0 || (err == 0 && sy < 0)) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
}

// A pen of width w >= 2 lays a w x w square on each point of the thin line, its top-left corner
// (w - 1) / 2 pixels up and to the left of the point: centred for odd widths, the extra pixel of an
// even width to the right and below. A frame of two-pixel lines drawn round a control's edge thus
// leaves its outermost ring inside the control. Each pixel is painted once however many squares
// cover it, so R2_XORPEN stays sound where squares overlap.
class WidePath {
public:
    explicit WidePath(int width) : w_(width) {}
    void add(int x, int y) { points_.push_back({Integer(x), Integer(y)}); }
    void paint(Target& t, Pixel color, int rop2) {
        if (points_.empty()) return;
        int lo = (w_ - 1) / 2;
        int minx = points_[0].x, maxx = minx, miny = points_[0].y, maxy = miny;
        for (const POINT& p : points_) {
            minx = std::min<int>(minx, p.x), maxx = std::max<int>(maxx, p.x);
            miny = std::min<int>(miny, p.y), maxy = std::max<int>(maxy, p.y);
        }
        int left = minx - lo, top = miny - lo;
        long long bw = maxx - minx + w_, bh = maxy - miny + w_;
        if (bw * bh > (1 << 22)) {
            // A long slanted line: squares one by one (an XOR pen may flip shared pixels twice).
            for (const POINT& p : points_)
                for (int y = 0; y < w_; ++y)
                    for (int x = 0; x < w_; ++x) t.plot_rop2(p.x - lo + x, p.y - lo + y, color, rop2);
            return;
        }
        std::vector<bool> covered(std::size_t(bw) * std::size_t(bh), false);
        for (const POINT& p : points_)
            for (int y = 0; y < w_; ++y)
                for (int x = 0; x < w_; ++x)
                    covered[std::size_t(p.y - lo - top + y) * std::size_t(bw) + std::size_t(p.x - lo - left + x)] = true;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                if (covered[std::size_t(y) * std::size_t(bw) + std::size_t(x)]) t.plot_rop2(left + x, top + y, color, rop2);
    }

private:
    int w_;
    std::vector<POINT> points_;
};

// Draws the segments of a path with the selected pen, each end point excluded; a closed path thus
// paints every corner once. A dash pattern runs on across the segments of one call.
void draw_path(Dc& d, Target& t, const POINT* pts, int count) {
    Object* pen = object(d.state.pen, Kind::pen);
    if (!pen || pen->pen.style == PS_NULL || count < 2) return;
    Pixel color = device_color(d, pen->pen.color);
    int rop2 = d.state.rop2;
    int width = pen->pen.width;
    if (width >= 2) {
        WidePath path(width);
        for (int i = 0; i + 1 < count; ++i)
            bresenham(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, [&](int x, int y) { path.add(x, y); });
        path.paint(t, color, rop2);
        return;
    }
    const DashPattern* dash = dash_pattern(pen->pen.style);
    Pixel bk = device_color(d, d.state.bk_color);
    bool opaque = d.state.bk_mode == OPAQUE;
    int run = 0, left_in_run = dash ? dash->runs[0] : 0;
    for (int i = 0; i + 1 < count; ++i) {
        bresenham(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, [&](int x, int y) {
            if (!dash) {
                t.plot_rop2(x, y, color, rop2);
                return;
            }
            if (run % 2 == 0)
                t.plot_rop2(x, y, color, rop2);
            else if (opaque)
                t.plot_rop2(x, y, bk, rop2);
            if (--left_in_run == 0) {
                run = (run + 1) % dash->count;
                left_in_run = dash->runs[run];
            }
        });
    }
}

machine::Rect normalized(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    return {left, top, right, bottom};
}

}  // namespace

void draw_line(Dc& d, Target& t, int x0, int y0, int x1, int y1) {
    POINT pts[2] = {{Integer(x0), Integer(y0)}, {Integer(x1), Integer(y1)}};
    draw_path(d, t, pts, 2);
}

}  // namespace win16::gdi

using namespace win16::gdi;

DWORD MoveTo(HDC hdc, int x, int y) {
    Dc* d = dc(hdc);
    if (!d) return 0;
    POINT previous = d->state.position;
    d->state.position = {Integer(x), Integer(y)};
    return DWORD(MAKELONG(Word(previous.x), Word(previous.y)));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    Dc* d = dc(hdc);
    if (!d) return FALSE;
    if (previous) *previous = d->state.position;
    d->state.position = {Integer(x), Integer(y)};
    return TRUE;
}

DWORD GetCurrentPosition(HDC hdc) {
    Dc* d = dc(hdc);
    if (!d) return 0;
    return DWORD(MAKELONG(Word(d->state.position.x), Word(d->state.position.y)));
}

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* d = dc(hdc);
    if (!d) return FALSE;
    {
        Target t(*d);
        if (t.valid()) draw_line(*d, t, d->state.position.x, d->state.position.y, x, y);
    }
    d->state.position = {Integer(x), Integer(y)};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
    Dc* d = dc(hdc);
    if (!d || !points || count < 2) return FALSE;
    Target t(*d);
    if (t.valid()) draw_path(*d, t, points, count);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc* d = dc(hdc);
    if (!d) return FALSE;
    Target t(*d);
    if (!t.valid()) return TRUE;
    machine::Rect r = normalized(left, top, right, bottom);
    if (r.empty()) return TRUE;
    Object* pen = object(d->state.pen, Kind::pen);
    Object* brush = object(d->state.brush, Kind::brush);
    bool has_pen = pen && pen->pen.style != PS_NULL;
    bool has_brush = brush && brush->brush.style != BS_NULL;
    int rop2 = d->state.rop2;
    if (!has_pen) {
        // Without an outline the device fills one pixel less to the right and below.
        if (has_brush)
            t.fill_rop2({r.left, r.top, r.right - 1, r.bottom - 1}, device_color(*d, brush->brush.color), rop2);
        return TRUE;
    }
    if (has_brush)
        t.fill_rop2({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, device_color(*d, brush->brush.color), rop2);
    int l = r.left, tp = r.top, rr = r.right - 1, bb = r.bottom - 1;
    int w = pen->pen.width;
    if (pen->pen.style == PS_INSIDEFRAME && w >= 2) {
        // The whole frame stays inside the rectangle.
        int lo = (w - 1) / 2;
        l += lo, tp += lo, rr -= w - 1 - lo, bb -= w - 1 - lo;
        if (rr < l) rr = l;
        if (bb < tp) bb = tp;
    }
    if (rr == l || bb == tp) {
        // One pixel thin: the closed path would be empty, the device still draws the line.
        POINT pts[2] = {{Integer(l), Integer(tp)}, {Integer(rr == l ? l : rr + 1), Integer(rr == l ? bb + 1 : tp)}};
        draw_path(*d, t, pts, 2);
        return TRUE;
    }
    POINT ring[5] = {{Integer(l), Integer(tp)}, {Integer(rr), Integer(tp)}, {Integer(rr), Integer(bb)},
                     {Integer(l), Integer(bb)}, {Integer(l), Integer(tp)}};
    draw_path(*d, t, ring, 5);
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    Dc* d = dc(hdc);
    Object* brush = object(Word(hbrush), Kind::brush);
    if (!d || !rect || !brush) return 0;
    if (brush->brush.style == BS_NULL) return 1;
    Target t(*d);
    if (t.valid())
        t.fill_rop2({rect->left, rect->top, rect->right, rect->bottom}, device_color(*d, brush->brush.color), R2_COPYPEN);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    Dc* d = dc(hdc);
    Object* brush = object(Word(hbrush), Kind::brush);
    if (!d || !rect || !brush) return 0;
    if (brush->brush.style == BS_NULL || rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    Target t(*d);
    if (!t.valid()) return 1;
    Pixel c = device_color(*d, brush->brush.color);
    int l = rect->left, tp = rect->top, r = rect->right, b = rect->bottom;
    t.fill_rop2({l, tp, r, tp + 1}, c, R2_COPYPEN);
    t.fill_rop2({l, b - 1, r, b}, c, R2_COPYPEN);
    t.fill_rop2({l, tp + 1, l + 1, b - 1}, c, R2_COPYPEN);
    t.fill_rop2({r - 1, tp + 1, r, b - 1}, c, R2_COPYPEN);
    return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
    Dc* d = dc(hdc);
    if (!d || !rect) return FALSE;
    Target t(*d);
    if (t.valid()) t.fill_rop2({rect->left, rect->top, rect->right, rect->bottom}, 0, R2_NOT);
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc* d = dc(hdc);
    if (!d) return CLR_INVALID;
    Target t(*d);
    int dx = x + t.origin_x(), dy = y + t.origin_y();
    if (!t.valid() || !t.inside(dx, dy)) return CLR_INVALID;
    t.put(dx, dy, device_color(*d, color));
    return win16::to_colorref(t.get(dx, dy));
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* d = dc(hdc);
    if (!d) return CLR_INVALID;
    Target t(*d);
    int dx = x + t.origin_x(), dy = y + t.origin_y();
    if (!t.valid() || !t.inside(dx, dy)) return CLR_INVALID;
    return win16::to_colorref(t.get(dx, dy));
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Dc* d = dc(hdc);
    if (!d) return FALSE;
    Target t(*d);
    if (!t.valid()) return TRUE;
    machine::Rect r = normalized(x, y, x + width, y + height);
    r = t.clipped(t.to_device(r));
    Object* brush = object(d->state.brush, Kind::brush);
    if (rop_uses_pattern(rop) && (!brush || brush->brush.style == BS_NULL)) return TRUE;
    Pixel pat = brush ? device_color(*d, brush->brush.color) : 0;
    if (t.mono()) pat = to_mono(pat);
    for (int py = r.top; py < r.bottom; ++py)
        for (int px = r.left; px < r.right; ++px) t.put(px, py, rop3_apply(rop, pat, 0, t.get(px, py)));
    return TRUE;
}
