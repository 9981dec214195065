// Frame strips built in the tests, each frame one solid colour, so the frame on show can be read off the surface.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/AnimImag.h"
#include "tests/controls/ControlHost.h"

namespace strips {

using control_pictures::Pixel;
using control_pictures::rgb;

// Distinct, and none of them the sentinel.
inline Pixel frame_colour(int k) { return rgb(20 + 13 * (k % 16), 200 - 11 * (k % 16), 40 + 50 * (k / 16)); }
// The column right of the last whole frame, which must never be shown.
constexpr Pixel leftover = rgb(255, 0, 0);

inline std::unique_ptr<TBitmap> bitmap(int width, int height, const std::function<Pixel(int, int)>& colour) {
    std::vector<Pixel> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = colour(x, y);
    auto b = std::make_unique<TBitmap>();
    b->SetHandle(win16::create_bitmap(width, height, pixels.data()));
    return b;
}

// `frames` frames of width / frames columns side by side; columns beyond the last whole frame
// are `leftover`.
inline std::unique_ptr<TBitmap> strip(int width, int height, int frames) {
    const int fw = width / frames;
    return bitmap(width, height, [=](int x, int) { return x < fw * frames ? frame_colour(x / fw) : leftover; });
}

class AnimTest : public control_host::HostTest {
protected:
    TAnimImage* place(int left, int top, int width, int height) {
        auto* a = new TAnimImage(host.get());
        a->SetParent(host.get());
        a->SetBounds(left, top, width, height);
        machine.pump();
        return a;
    }
    // A control showing a strip of `frames` frames of fw x fh.
    TAnimImage* animation(int frames, int fw = 8, int fh = 6) {
        TAnimImage* a = place(10, 10, fw, fh);
        a->SetImageCount(Integer(frames));
        a->SetPicture(strip(fw * frames, fh, frames).get());
        machine.pump();
        return a;
    }
    // The frame whose colour fills the control's top-left pixel, -1 for none.
    int frame_on_show(const TAnimImage& a, int x = 0, int y = 0) {
        const Pixel p = at(a, x, y);
        for (int k = 0; k < 64; ++k)
            if (frame_colour(k) == p) return k;
        return -1;
    }
};

}  // namespace strips
