// The pictures the desktop tests expect: a tray image read straight from its .ico file, and that picture in a tray host's box.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TrayPictureRule.h"

namespace desktop {

// 0xAARRGGBB, alpha 0 where the icon's mask leaves the picture transparent.
struct IconPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};

// The first image of an .ico file (palette images of 1, 4 or 8 bits, or 24 and 32 bits), read from
// the file itself, so that a fault in the program's own icon reader cannot hide in the expectation.
inline IconPicture read_icon_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) { return at + 2 <= f.size() ? unsigned(f[at] | f[at + 1] << 8) : 0u; };
    auto u32 = [&](std::size_t at) { return at + 4 <= f.size() ? std::uint32_t(u16(at) | u16(at + 2) << 16) : 0u; };
    IconPicture out;
    if (f.size() < 22 || u16(2) != 1 || u16(4) < 1) return out;
    std::size_t bmp = u32(18);
    int w = int(u32(bmp + 4)), h = int(u32(bmp + 8)) / 2;  // the height counts both masks
    unsigned bits = u16(bmp + 14);
    if (w <= 0 || h <= 0 || w > 256 || h > 256) return out;
    unsigned colours = bits <= 8 ? (u32(bmp + 32) ? u32(bmp + 32) : 1u << bits) : 0u;
    std::size_t palette = bmp + u32(bmp);
    std::size_t xor_at = palette + 4 * colours;
    std::size_t xor_stride = (std::size_t(w) * bits + 31) / 32 * 4;
    std::size_t and_at = xor_at + xor_stride * std::size_t(h);
    std::size_t and_stride = (std::size_t(w) + 31) / 32 * 4;
    if (and_at + and_stride * std::size_t(h) > f.size()) return out;
    out.width = w, out.height = h;
    out.argb.assign(std::size_t(w) * std::size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        std::size_t row = std::size_t(h - 1 - y);  // rows are stored bottom-up
        for (int x = 0; x < w; ++x) {
            bool clear = (f[and_at + row * and_stride + std::size_t(x) / 8] >> (7 - x % 8)) & 1;
            if (clear) continue;
            std::size_t p = xor_at + row * xor_stride;
            std::uint32_t rgb = 0;
            if (bits <= 8) {
                std::size_t bit = std::size_t(x) * bits;
                unsigned index = (f[p + bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                std::size_t q = palette + 4 * index;
                rgb = std::uint32_t(f[q + 2]) << 16 | std::uint32_t(f[q + 1]) << 8 | f[q];
            } else {
                std::size_t q = p + std::size_t(x) * (bits / 8);
                rgb = std::uint32_t(f[q + 2]) << 16 | std::uint32_t(f[q + 1]) << 8 | f[q];
            }
            out.argb[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 0xFF000000u | rgb;
        }
    }
    return out;
}

inline IconPicture tray_image(int number) {
    return read_icon_file(std::string(BRINDLOW_SOURCE_DIR "/resources/ICON_") + std::to_string(number) + ".ico");
}

// The picture in a w x h box by the tray's rule (straight ARGB, alpha 0 wherever nothing of the
// picture is drawn).
inline std::vector<std::uint32_t> in_box(const IconPicture& p, int w, int h) {
    return expected_tray_pixels(p.argb, p.width, p.height, w, h);
}

}  // namespace desktop
