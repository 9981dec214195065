// Scaling the tray's pictures for hosts of any size.
#include "system/machine/TrayScaling.h"

#include <algorithm>
#include <cstddef>

namespace machine {
namespace {

// One side's overlap of destination cell d (of n) with source cell s (of m), both measured in
// units of 1 / (m * n) of the whole side: destination cells are m units long, source cells n.
std::int64_t overlap(int d, int n_dest_unit, int s, int n_src_unit) {
    std::int64_t d0 = std::int64_t(d) * n_dest_unit, d1 = d0 + n_dest_unit;
    std::int64_t s0 = std::int64_t(s) * n_src_unit, s1 = s0 + n_src_unit;
    return std::max<std::int64_t>(0, std::min(d1, s1) - std::max(d0, s0));
}

// The reduction of p to dw x dh, which are no larger than p's sides.
void reduce_into(const TrayPicture& p, int dw, int dh, TrayPicture& out, int ox, int oy) {
    const int sw = p.width, sh = p.height;
    for (int y = 0; y < dh; ++y) {
        // Source rows this destination row touches: [y*sh/dh, ((y+1)*sh - 1)/dh].
        int sy0 = int(std::int64_t(y) * sh / dh), sy1 = int((std::int64_t(y + 1) * sh - 1) / dh);
        for (int x = 0; x < dw; ++x) {
            int sx0 = int(std::int64_t(x) * sw / dw), sx1 = int((std::int64_t(x + 1) * sw - 1) / dw);
            std::uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int sy = sy0; sy <= sy1; ++sy) {
                std::int64_t wy = overlap(y, sh, sy, dh);
                for (int sx = sx0; sx <= sx1; ++sx) {
                    std::uint64_t w = std::uint64_t(wy * overlap(x, sw, sx, dw));
                    std::uint32_t px = p.argb[std::size_t(sy) * std::size_t(sw) + std::size_t(sx)];
                    std::uint64_t wa = w * (px >> 24);
                    a += wa;
                    r += wa * ((px >> 16) & 0xFF);
                    g += wa * ((px >> 8) & 0xFF);
                    b += wa * (px & 0xFF);
                }
            }
            if (a == 0) continue;
            const std::uint64_t total = std::uint64_t(sw) * std::uint64_t(sh);  // the weights of one cell
            std::uint32_t alpha = std::uint32_t((a + total / 2) / total);
            if (alpha == 0) continue;
            auto channel = [&](std::uint64_t sum) { return std::uint32_t((sum + a / 2) / a); };
            out.argb[std::size_t(oy + y) * std::size_t(out.width) + std::size_t(ox + x)] =
                alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
}

}  // namespace

TrayPicture scale_tray_picture(const TrayPicture& p, int width, int height) {
    if (width < 1 || height < 1 || width > MaxTrayPictureSide || height > MaxTrayPictureSide) return {};
    if (p.width < 1 || p.height < 1 || p.argb.size() != std::size_t(p.width) * std::size_t(p.height)) return {};
    TrayPicture out{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), 0)};
    // Whole factor that fits both ways: enlarge (or copy) sharply.
    int factor = std::min(width / p.width, height / p.height);
    if (factor >= 1) {
        int dw = p.width * factor, dh = p.height * factor;
        int ox = (width - dw) / 2, oy = (height - dh) / 2;
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x)
                out.argb[std::size_t(oy + y) * std::size_t(width) + std::size_t(ox + x)] =
                    p.argb[std::size_t(y / factor) * std::size_t(p.width) + std::size_t(x / factor)];
        return out;
    }
    // The largest box of the picture's shape, compared without division.
    int dw, dh;
    if (std::int64_t(width) * p.height <= std::int64_t(height) * p.width) {
        dw = width;
        dh = std::max(1, int(std::int64_t(width) * p.height / p.width));
    } else {
        dh = height;
        dw = std::max(1, int(std::int64_t(height) * p.width / p.height));
    }
    reduce_into(p, dw, dh, out, (width - dw) / 2, (height - dh) / 2);
    return out;
}

}  // namespace machine
