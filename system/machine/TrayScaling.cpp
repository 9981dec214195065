// Tray pictures at other sizes: nearest neighbour into the largest box of the picture's shape.
#include "system/machine/TrayScaling.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace machine {

// Starts with a fully transparent picture of the requested size and copies one source pixel into
// each place of a centred box; an unusable source or an empty size returns before any copying. The
// limiting side is found by cross-multiplying in 64 bits, without rounding: 32 x 16 into 24 x 24
// compares 384 with 768, so width limits and the box is 24 x 12, six rows down.
TrayPicture scale_tray_picture(const TrayPicture& p, int width, int height) {
    TrayPicture out{std::max(width, 0), std::max(height, 0), {}};
    out.argb.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    if (p.width <= 0 || p.height <= 0 || out.argb.empty() ||
        p.argb.size() < std::size_t(p.width) * std::size_t(p.height))
        return out;
    int dw, dh;
    if (std::int64_t(width) * p.height <= std::int64_t(height) * p.width) {
        dw = width;
        dh = std::max(1, int(std::int64_t(width) * p.height / p.width));
    } else {
        dh = height;
        dw = std::max(1, int(std::int64_t(height) * p.width / p.height));
    }
    int ox = (width - dw) / 2, oy = (height - dh) / 2;
    for (int y = 0; y < dh; ++y) {
        int sy = int(std::int64_t(y) * p.height / dh);
        for (int x = 0; x < dw; ++x) {
            int sx = int(std::int64_t(x) * p.width / dw);
            out.argb[std::size_t(oy + y) * std::size_t(width) + std::size_t(ox + x)] =
                p.argb[std::size_t(sy) * std::size_t(p.width) + std::size_t(sx)];
        }
    }
    return out;
}

}  // namespace machine
