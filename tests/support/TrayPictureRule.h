// The tray picture as a host's box must show it, worked out from the scaling rule itself, for the desktop tests to compare windows with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace desktop {

// The rule for a tray picture in a host's box, straight ARGB.
inline std::vector<std::uint32_t> expected_tray_pixels(const std::vector<std::uint32_t>& argb, int pw, int ph, int w,
                                                       int h) {
    // The square picture in the largest square that fits, centred: as large or larger, each
    // pixel a k x k square for the largest whole k; smaller, each pixel the alpha-weighted mean
    // of what it covers, worked out on a grid fine enough for both sizes.
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h), 0);
    const int side = std::min(w, h), m = pw;
    if (pw != ph || side <= 0) return out;
    const int n = side >= m ? side / m * m : side;
    const int ox = (w - n) / 2, oy = (h - n) / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            std::uint32_t v = 0;
            if (n >= m) {
                v = argb[std::size_t(y / (n / m)) * std::size_t(m) + std::size_t(x / (n / m))];
            } else {
                double a = 0, r = 0, g = 0, b = 0;
                for (int sy = y * m; sy < (y + 1) * m; ++sy)
                    for (int sx = x * m; sx < (x + 1) * m; ++sx) {
                        std::uint32_t px = argb[std::size_t(sy / n) * std::size_t(m) + std::size_t(sx / n)];
                        double pa = px >> 24;
                        a += pa, r += pa * ((px >> 16) & 0xFF), g += pa * ((px >> 8) & 0xFF), b += pa * (px & 0xFF);
                    }
                long alpha = std::lround(a / (double(m) * m));
                if (alpha)
                    v = std::uint32_t(alpha) << 24 | std::uint32_t(std::lround(r / a)) << 16 |
                        std::uint32_t(std::lround(g / a)) << 8 | std::uint32_t(std::lround(b / a));
            }
            out[std::size_t(oy + y) * std::size_t(w) + std::size_t(ox + x)] = v;
        }
    return out;
}

// A straight ARGB pixel as a window shows it: premultiplied on a 32-bit visual, mixed with the
// background (0xRRGGBB) on any other.
inline std::uint32_t shown_over(std::uint32_t p, bool alpha_visual, std::uint32_t background) {
    std::uint32_t a = p >> 24;
    auto ch = [&](int s, std::uint32_t under) { return ((((p >> s) & 0xFF) * a + under * (255 - a)) + 127) / 255; };
    if (alpha_visual) return a << 24 | ch(16, 0) << 16 | ch(8, 0) << 8 | ch(0, 0);
    return 0xFF000000u | ch(16, (background >> 16) & 0xFF) << 16 | ch(8, (background >> 8) & 0xFF) << 8 |
           ch(0, background & 0xFF);
}

// A pixel read from an icon window against the picture's straight pixel want, where the window
// shows the given background in its clear parts: exact where the picture is opaque, clear or
// the background where it is clear, and within one step per channel on the smoothed edges.
inline bool tray_pixel_matches(std::uint32_t got, std::uint32_t want, bool alpha_visual, std::uint32_t background) {
    std::uint32_t a = want >> 24;
    if (a == 255) return got == (0xFF000000u | want);
    if (a == 0) return alpha_visual ? (got >> 24) == 0 : (got & 0xFFFFFF) == background;
    std::uint32_t shown = shown_over(want, alpha_visual, background);
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((got >> s) & 0xFF) - int((shown >> s) & 0xFF)) > 1) return false;
    return true;
}

// The colour of the first pixel the picture leaves fully clear, 0 when it leaves none.
inline std::uint32_t tray_background(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want) {
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
        if (!(want[i] >> 24)) return got[i] & 0xFFFFFF;
    return 0;
}

}  // namespace desktop
