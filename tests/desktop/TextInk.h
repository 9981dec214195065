// Text compared as ink: the inked pixels of a window's inside against the same text set in the desktop's tip font, both cut to their ink.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "system/machine/fonts/Fonts.h"

namespace desktop {

// One bit per pixel, cut to the smallest box that holds all the ink.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> bits;
    bool operator==(const Ink&) const = default;

    // For a failure message: '#' for ink.
    std::string art() const {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) out += bits[std::size_t(y * width + x)] ? '#' : '.';
            out += '\n';
        }
        return out;
    }
};

inline Ink cut_to_ink(const std::vector<bool>& bits, int w, int h) {
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[std::size_t(y * w + x)]) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    Ink out;
    if (right < 0) return out;
    out.width = right - left + 1, out.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) out.bits.push_back(bits[std::size_t(y * w + x)]);
    return out;
}

// The text as the desktop's tips set it: 8-point sans at the screen's resolution, no smoothing.
inline Ink tip_text_ink(const std::string& text, int ppi) {
    auto font = machine::fonts::open({-int(std::lround(8.0 * ppi / 72.0)), 400, false, "MS Sans Serif"});
    const machine::fonts::Metrics& m = font->metrics();
    int w = font->text_width(text) + 2 * m.max_char_width, h = m.height * 2;
    std::vector<bool> bits(std::size_t(w) * std::size_t(h), false);
    int pen = m.max_char_width, baseline = m.ascent;
    for (unsigned char ch : text) {
        const machine::fonts::Glyph& g = font->glyph(ch);
        for (int gy = 0; gy < g.rows; ++gy)
            for (int gx = 0; gx < g.width; ++gx) {
                int x = pen + g.left + gx, y = baseline - g.top + gy;
                if (g.ink(gx, gy) && x >= 0 && y >= 0 && x < w && y < h) bits[std::size_t(y * w + x)] = true;
            }
        pen += g.advance;
    }
    return cut_to_ink(bits, w, h);
}

// The ink inside a framed window: everything within its one-pixel frame that is not the
// background, the colour most of the inside has.
inline Ink window_ink(const std::vector<std::uint32_t>& pixels, int w, int h) {
    std::map<std::uint32_t, int> count;
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) ++count[pixels[std::size_t(y * w + x)]];
    if (count.empty()) return {};
    std::uint32_t background =
        std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<bool> bits(std::size_t(w) * std::size_t(h), false);
    for (int y = 1; y + 1 < h; ++y)
        for (int x = 1; x + 1 < w; ++x) bits[std::size_t(y * w + x)] = pixels[std::size_t(y * w + x)] != background;
    return cut_to_ink(bits, w, h);
}

}  // namespace desktop
