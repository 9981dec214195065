// A memory DC over a colour bitmap for pixel tests, and a picture comparison that shows where it differs.
#pragma once

#include "system/win16/Gdi.h"
#include "system/win16/Reset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace gdi_test {

using machine::Pixel;
using Picture = std::vector<Pixel>;

// A w x h bitmap filled with fill, selected into a fresh memory DC.
struct Canvas {
    int w, h;
    HDC dc{};
    HBITMAP bitmap{};
    HBITMAP old{};
    Canvas(int width, int height, Pixel fill) : w(width), h(height) {
        Picture p(std::size_t(w) * std::size_t(h), fill);
        bitmap = win16::create_bitmap(w, h, p.data());
        dc = CreateCompatibleDC(HDC{});
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Picture picture() const {
        win16::BitmapPixels px = win16::bitmap_pixels(bitmap);
        return Picture(px.pixels, px.pixels + std::size_t(w) * std::size_t(h));
    }
    Pixel at(int x, int y) const { return win16::bitmap_pixels(bitmap).at(x, y); }
};

// A picture from a rule: rule(x, y) gives the expected pixel.
inline Picture draw(int w, int h, const std::function<Pixel(int, int)>& rule) {
    Picture p(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[std::size_t(y) * std::size_t(w) + std::size_t(x)] = rule(x, y);
    return p;
}

// Equal pictures, or the first differences with their coordinates.
inline ::testing::AssertionResult same_picture(const Picture& got, const Picture& want, int w) {
    if (got.size() != want.size()) return ::testing::AssertionFailure() << "sizes differ";
    std::string out;
    int bad = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i] == want[i]) continue;
        if (++bad <= 8) {
            char line[96];
            std::snprintf(line, sizeof line, "\n  (%d, %d): got %06X, want %06X", int(i % std::size_t(w)),
                          int(i / std::size_t(w)), unsigned(got[i]), unsigned(want[i]));
            out += line;
        }
    }
    if (bad == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bad << " pixels differ:" << out;
}

struct Fresh : ::testing::Test {
    void SetUp() override { win16::reset_system(); }
};

}  // namespace gdi_test
