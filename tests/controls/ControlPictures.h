// Pictures of the controls drawn from their written rules, and a comparison that shows where a surface differs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "system/machine/Surface.h"

namespace control_pictures {

using machine::Pixel;

constexpr Pixel rgb(int r, int g, int b) { return Pixel(r) << 16 | Pixel(g) << 8 | Pixel(b); }

constexpr Pixel gray = rgb(128, 128, 128);
constexpr Pixel white = rgb(255, 255, 255);
constexpr Pixel navy = rgb(0, 0, 128);
// What tests pre-fill surfaces with, so that every pixel a control leaves alone stands out.
constexpr Pixel sentinel = rgb(0xCC, 0xCC, 0xCC);

class Picture {
public:
    Picture(int width, int height, Pixel fill)
        : width_(width), height_(height), pixels_(std::size_t(width) * std::size_t(height), fill) {}

    int width() const { return width_; }
    int height() const { return height_; }
    Pixel at(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    void set(int x, int y, Pixel c) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)] = c;
    }
    // Right and bottom exclusive, clipped to the picture.
    void fill(int left, int top, int right, int bottom, Pixel c) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) set(x, y, c);
    }
    friend bool operator==(const Picture&, const Picture&) = default;

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

// The width × height area of a surface whose top-left corner is (left, top); pixels off the
// surface read as the sentinel.
inline Picture grab(const machine::Surface& surface, int left, int top, int width, int height) {
    Picture p(width, height, sentinel);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = left + x, sy = top + y;
            if (sx >= 0 && sy >= 0 && sx < surface.width() && sy < surface.height()) p.set(x, y, surface.at(sx, sy));
        }
    return p;
}

namespace detail {

// One character per colour, in order of first appearance in either picture, so a row of a
// failing comparison can be read at a glance.
class Legend {
public:
    char of(Pixel c) {
        for (std::size_t i = 0; i < colours_.size(); ++i)
            if (colours_[i] == c) return symbol(i);
        colours_.push_back(c);
        return symbol(colours_.size() - 1);
    }
    std::string text() const {
        std::string s;
        char buf[32];
        for (std::size_t i = 0; i < colours_.size(); ++i) {
            std::snprintf(buf, sizeof buf, "  %c=%06X", symbol(i), unsigned(colours_[i]));
            s += buf;
        }
        return s;
    }

private:
    static char symbol(std::size_t i) {
        static const char symbols[] = ".#ow+x*=-@%&$ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        return i < sizeof symbols - 1 ? symbols[i] : '?';
    }
    std::vector<Pixel> colours_;
};

inline std::string row_text(const Picture& p, int y, Legend& legend) {
    std::string s;
    for (int x = 0; x < p.width(); ++x) s += legend.of(p.at(x, y));
    return s;
}

}  // namespace detail

// Equal pictures, or the first differing pixel with the rows around it drawn as characters.
inline ::testing::AssertionResult same_picture(const Picture& expected, const Picture& actual) {
    if (expected.width() != actual.width() || expected.height() != actual.height())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << ", expected "
                                             << expected.width() << "x" << expected.height();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.at(x, y) == actual.at(x, y)) continue;
            char buf[96];
            std::snprintf(buf, sizeof buf, "first difference at (%d, %d): got %06X, expected %06X\n", x, y,
                          unsigned(actual.at(x, y)), unsigned(expected.at(x, y)));
            detail::Legend legend;
            std::string rows;
            for (int r = std::max(0, y - 1); r <= std::min(expected.height() - 1, y + 1); ++r) {
                const std::string label = "row " + std::to_string(r);
                rows += label + " got      " + detail::row_text(actual, r, legend) + "\n";
                rows += label + " expected " + detail::row_text(expected, r, legend) + "\n";
            }
            return ::testing::AssertionFailure() << buf << rows << "colours:" << legend.text();
        }
    return ::testing::AssertionSuccess();
}

// The meter as its rules draw it: the four edges as two-pixel lines in drawing order, everything
// inside the outermost ring filled with the background, then `lit` segments placed from the near
// end, those crossing the 4-pixel margin left out.
struct MeterLook {
    int width = 100;
    int height = 18;
    int style = 1;  // 0 none, 1 lowered, anything else raised
    Pixel background = 0;
    Pixel segment = navy;
    int segment_width = 8;
    int gap = 2;
    int lit = 0;
};

// The device's two-pixel line along one axis: a 2 x 2 square whose top-left pixel is each point of
// the thin line, the end point excluded.
inline void wide_line(Picture& p, int x0, int y0, int x1, int y1, Pixel c) {
    const int sx = x1 > x0 ? 1 : x1 < x0 ? -1 : 0, sy = y1 > y0 ? 1 : y1 < y0 ? -1 : 0;
    for (int x = x0, y = y0; x != x1 || y != y1; x += sx, y += sy) p.fill(x, y, x + 2, y + 2, c);
}

inline void draw_meter_segments(Picture& p, const MeterLook& m) {
    const int step = m.segment_width + m.gap;
    for (int i = 1; i <= m.lit; ++i) {
        if (m.width > m.height) {
            const int x1 = 4 + (i - 1) * step, x2 = x1 + m.segment_width;
            if (x2 <= m.width - 4) p.fill(x1, 4, x2, m.height - 4, m.segment);
        } else {
            const int y1 = m.height - 4 - m.segment_width - (i - 1) * step;
            if (y1 >= 4) p.fill(4, y1, m.width - 4, y1 + m.segment_width, m.segment);
        }
    }
}

inline Picture draw_meter(const MeterLook& m) {
    Picture p(m.width, m.height, m.background);
    if (m.style != 0) {
        const Pixel first = m.style == 1 ? gray : white;
        const Pixel second = m.style == 1 ? white : gray;
        wide_line(p, 0, m.height, 0, 0, first);
        wide_line(p, 0, 0, m.width - 1, 0, first);
        wide_line(p, m.width - 1, 0, m.width - 1, m.height - 1, second);
        wide_line(p, m.width - 1, m.height - 1, 0, m.height - 1, second);
        p.fill(1, 1, m.width - 1, m.height - 1, m.background);
    }
    draw_meter_segments(p, m);
    return p;
}

}  // namespace control_pictures
