// Readers of Windows .bmp and .ico files into plain pixel images, checking every field of untrusted input.
#pragma once

#include "system/machine/Surface.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace win16::dib {

using Bytes = std::span<const std::uint8_t>;

constexpr int max_side = 4096;

// Pixels top-down, 0x00RRGGBB. An icon's mask has one byte per pixel: 1 where the AND mask keeps
// the screen (transparent, or inverted where the colour is not black).
struct Image {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 0;              // as stored in the file
    std::vector<machine::Pixel> palette;  // the file's colour table (empty above 8 bits)
    std::vector<machine::Pixel> pixels;
    std::vector<std::uint8_t> mask;       // icons only
    machine::Pixel at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    bool transparent(int x, int y) const { return mask[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0; }
};

// Either an image or the reason there is none.
struct Result {
    Image image;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};

// BITMAPFILEHEADER + BITMAPINFOHEADER (or a later header of the same family), 1, 4, 8, 24 or 32
// bits per pixel, uncompressed, bottom-up or top-down.
Result read_bmp(Bytes file);

// An icon file (ICONDIR). Of its images the one nearest 32 x 32 is taken, at 16 colours when there
// is one, else at the greatest depth; each image is an uncompressed DIB with XOR and AND masks.
Result read_ico(Bytes file);

// One icon image as stored in an icon file or an icon resource: BITMAPINFOHEADER with doubled
// height, colour table, XOR bits, AND bits.
Result read_icon_image(Bytes dib);

}  // namespace win16::dib
