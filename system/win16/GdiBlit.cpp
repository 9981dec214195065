// BitBlt and StretchBlt: ternary raster operations between DCs, nearest-neighbour scaling, mono/colour conversion.
#include "system/win16/GdiState.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace win16::gdi;

// One axis of a blit: dest pixel i (0 <= i < |dest|) takes source pixel map(i), whole pixels
// dropped or repeated; a sign change between the two extents mirrors.
struct Axis {
    int dest_start = 0, dest_len = 0;
    int src_start = 0, src_len = 0;
    bool mirror = false;
    Axis(int d, int dl, int s, int sl) {
        dest_start = dl < 0 ? d + dl : d;
        dest_len = std::abs(dl);
        src_start = sl < 0 ? s + sl : s;
        src_len = std::abs(sl);
        mirror = (dl < 0) != (sl < 0);
    }
    int map(int i) const {
        int j = int((long long)i * src_len / dest_len);
        return src_start + (mirror ? src_len - 1 - j : j);
    }
};

// A plain copy between two colour devices of different pixels, at one size or stretched without
// mirroring (the animation's every frame): row by row, with no copy of the source and no raster
// operation. False when it is not that case, and nothing was done.
bool plain_copy(Dc& d, Dc& s, const Axis& ax, const Axis& ay) {
    Target st(s);
    if (!st.valid()) return true;
    Target t(d);
    if (!t.valid()) return true;
    if (st.mono() || t.mono() || st.data() == t.data() || ax.mirror || ay.mirror) return false;
    const machine::Rect area = t.clipped(t.to_device({ax.dest_start, ay.dest_start, ax.dest_start + ax.dest_len,
                                                      ay.dest_start + ay.dest_len}));
    if (area.empty()) return true;
    // The source column of each destination column, worked out once for all rows.
    std::vector<int> columns(std::size_t(area.right - area.left));
    for (int px = area.left; px < area.right; ++px)
        columns[std::size_t(px - area.left)] = ax.map(px - t.origin_x() - ax.dest_start) + st.origin_x();
    // Where the source device ends, the destination stays; without mirroring the columns inside
    // it are one run.
    int left = area.left, right = area.right;
    while (left < right && columns[std::size_t(left - area.left)] < 0) ++left;
    while (right > left && columns[std::size_t(right - 1 - area.left)] >= st.width()) --right;
    for (int py = area.top; py < area.bottom && left < right; ++py) {
        const int sy = ay.map(py - t.origin_y() - ay.dest_start) + st.origin_y();
        if (sy < 0 || sy >= st.height()) continue;
        const Pixel* from = st.data() + std::size_t(sy) * std::size_t(st.width());
        t.put_row(py, left, right, [&](int px) { return from[columns[std::size_t(px - area.left)]]; });
    }
    return true;
}

BOOL blit(HDC hdest, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
    Dc* d = dc(hdest);
    if (!d) return FALSE;
    bool needs_source = rop_uses_source(rop);
    Dc* s = needs_source ? dc(hsrc) : nullptr;
    if (needs_source && !s) return FALSE;
    if (w == 0 || h == 0 || (needs_source && (sw == 0 || sh == 0))) return TRUE;
    Object* brush = object(d->state.brush, Kind::brush);
    bool needs_pattern = rop_uses_pattern(rop);
    if (needs_pattern && (!brush || brush->brush.style == BS_NULL)) return TRUE;

    Axis ax(x, w, sx, needs_source ? sw : w), ay(y, h, sy, needs_source ? sh : h);
    if (rop == SRCCOPY && plain_copy(*d, *s, ax, ay)) return TRUE;

    // The source rows are read before anything is written, so a blit within one DC is safe.
    std::vector<Pixel> src_pixels;
    std::vector<bool> src_present;
    if (needs_source) {
        Target st(*s);
        if (!st.valid()) return TRUE;
        Pixel bk = device_color(*s, s->state.bk_color);
        Pixel text = device_color(*d, d->state.text_color);
        Pixel dest_bk = device_color(*d, d->state.bk_color);
        Target probe(*d);
        bool dest_mono = probe.mono();
        src_pixels.assign(std::size_t(ax.src_len) * std::size_t(ay.src_len), 0);
        src_present.assign(src_pixels.size(), false);
        for (int j = 0; j < ay.src_len; ++j) {
            int py = ay.src_start + j + st.origin_y();
            if (py < 0 || py >= st.height()) continue;
            for (int i = 0; i < ax.src_len; ++i) {
                int px = ax.src_start + i + st.origin_x();
                if (px < 0 || px >= st.width()) continue;
                Pixel p = st.get(px, py);
                if (st.mono() && !dest_mono) p = p ? dest_bk : text;
                else if (!st.mono() && dest_mono) p = p == bk ? 0xFFFFFF : 0;
                std::size_t k = std::size_t(j) * std::size_t(ax.src_len) + std::size_t(i);
                src_pixels[k] = p;
                src_present[k] = true;
            }
        }
    }

    Target t(*d);
    if (!t.valid()) return TRUE;
    Pixel pat = brush && brush->brush.style != BS_NULL ? device_color(*d, brush->brush.color) : 0;
    if (t.mono()) pat = to_mono(pat);
    machine::Rect area = t.clipped(t.to_device({ax.dest_start, ay.dest_start, ax.dest_start + ax.dest_len,
                                                ay.dest_start + ay.dest_len}));
    for (int py = area.top; py < area.bottom; ++py) {
        int j = py - t.origin_y() - ay.dest_start;
        int sj = ay.map(j) - ay.src_start;
        for (int px = area.left; px < area.right; ++px) {
            Pixel sp = 0;
            if (needs_source) {
                int i = px - t.origin_x() - ax.dest_start;
                std::size_t k = std::size_t(sj) * std::size_t(ax.src_len) + std::size_t(ax.map(i) - ax.src_start);
                if (!src_present[k]) continue;  // outside the source device: the destination stays
                sp = src_pixels[k];
            }
            t.put(px, py, rop3_apply(rop, pat, sp, t.get(px, py)));
        }
    }
    return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop) {
    return blit(dest, x, y, width, height, src, src_x, src_y, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
    return blit(dest, x, y, width, height, src, src_x, src_y, src_width, src_height, rop);
}
