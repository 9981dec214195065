// Building a pixel format from a visual's masks and the server's pixmap format, and converting rows into it.
#include "system/drivers/x11/PixelFormat.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace x11 {
namespace {

// The lowest set bit and the run length of a mask that is one run of bits; none otherwise.
std::optional<std::pair<int, int>> run_of(std::uint32_t mask) {
    if (mask == 0) return std::nullopt;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // Rebuilds the mask from its lowest bit and bit count, which matches only when the bits are
    // contiguous: 0xF800 gives shift 11 and 5 bits, and 0x1F << 11 is the same mask, while 0x5
    // rebuilds as 0x3 and is refused. All 32 bits are a case apart because shifting a 32-bit value
    // by 32 is undefined.
    std::uint32_t run = bits == 32 ? ~0u : ((1u << bits) - 1) << shift;
    if (run != mask) return std::nullopt;
    return std::pair{shift, bits};
}

}  // namespace

// Expects v in 0..255, as nothing masks it. A narrow channel drops low bits; a wide one repeats
// the high bits below, so full stays full: in 10 bits 0xFF becomes 0x3FF and 0x80 becomes 0x202.
// Above 16 bits the right shift would go negative, which is why make refuses such channels.
std::uint32_t PixelFormat::Channel::place(std::uint32_t v) const {
    std::uint32_t out = bits <= 8 ? v >> (8 - bits) : (v << (bits - 8)) | (v >> (16 - bits));
    return out << shift;
}

// Scales to 0..255, rounding down: in 5 bits, 31 gives 255 and 16 gives 131. A channel of no bits
// would divide by zero, so this is for the colours, which make holds to at least 5 bits.
std::uint32_t PixelFormat::Channel::take(std::uint32_t pixel) const {
    std::uint32_t max = (1u << bits) - 1;
    return ((pixel >> shift) & max) * 255u / max;
}

std::optional<PixelFormat> PixelFormat::make(const Layout& l) {
    if (l.bits_per_pixel != 16 && l.bits_per_pixel != 24 && l.bits_per_pixel != 32) return std::nullopt;
    if (l.depth < 15 || l.depth > l.bits_per_pixel) return std::nullopt;
    if (l.scanline_pad != 8 && l.scanline_pad != 16 && l.scanline_pad != 32) return std::nullopt;
    std::uint32_t in_depth = l.depth == 32 ? ~0u : (1u << l.depth) - 1;
    std::uint32_t r = l.red_mask, g = l.green_mask, b = l.blue_mask;
    // The colours may not share bits or reach above the depth; otherwise the values OR-ed together
    // in pixel_of would corrupt each other.
    if ((r & g) || (r & b) || (g & b) || ((r | g | b) & ~in_depth)) return std::nullopt;
    PixelFormat f(l);
    Channel* channels[] = {&f.red_, &f.green_, &f.blue_};
    std::uint32_t masks[] = {r, g, b};
    for (int i = 0; i < 3; ++i) {
        auto run = run_of(masks[i]);
        if (!run || run->second < 5 || run->second > 16) return std::nullopt;
        channels[i]->shift = run->first;
        channels[i]->bits = run->second;
    }
    // An ARGB visual: what the colours leave of 32 bits is alpha.
    if (l.depth == 32)
        if (auto a = run_of(~(r | g | b)); a && a->second <= 16) f.alpha_ = {a->first, a->second};
    return f;
}

// Rounds the row up to whole scanline units: 5 pixels of 16 bits with a pad of 32 are 80 bits,
// rounded to 96, so 12 bytes. A negative width counts as zero.
std::size_t PixelFormat::row_bytes(int width) const {
    std::size_t pad = std::size_t(layout_.scanline_pad);
    std::size_t bits = std::size_t(width > 0 ? width : 0) * std::size_t(layout_.bits_per_pixel);
    return (bits + pad - 1) / pad * pad / 8;
}

// With 5-6-5 masks, red on top, 0xFFFF8000 becomes 0xF800 | 0x0400, that is 0xFC00.
std::uint32_t PixelFormat::pixel_of(std::uint32_t argb) const {
    std::uint32_t p = red_.place((argb >> 16) & 0xFF) | green_.place((argb >> 8) & 0xFF) | blue_.place(argb & 0xFF);
    // Without alpha bits the top byte of argb is dropped. For 8-bit colours in the low 24 bits at
    // depth 32, make leaves alpha 8 bits at shift 24.
    if (alpha_.bits) p |= alpha_.place(argb >> 24);
    return p;
}

// The stride counts source pixels, not bytes, and dst must hold row_bytes(width) * rows bytes.
void PixelFormat::convert(const std::uint32_t* src, int width, int rows, int stride, std::uint8_t* dst) const {
    if (width <= 0 || rows <= 0) return;
    int bytes = bytes_per_pixel();
    std::size_t row = row_bytes(width);
    bool msb = layout_.msb_first;
    // The usual screen keeps the surface's own layout: each pixel is copied, alpha kept or not.
    bool same = bytes == 4 && !msb && red_.shift == 16 && red_.bits == 8 && green_.shift == 8 && green_.bits == 8 &&
                blue_.shift == 0 && blue_.bits == 8 && (!alpha_.bits || (alpha_.shift == 24 && alpha_.bits == 8)) &&
                std::endian::native == std::endian::little;
    // Without an alpha channel the copied pixel's top byte is cleared, so whatever the source
    // keeps there does not reach the output.
    std::uint32_t keep = alpha_.bits ? ~0u : 0x00FFFFFFu;
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* s = src + std::size_t(y) * std::size_t(stride);
        std::uint8_t* d = dst + row * std::size_t(y);
        std::uint8_t* end = d + row;
        if (same) {
            for (int x = 0; x < width; ++x, d += 4) {
                std::uint32_t p = s[x] & keep;
                // Copied as bytes because dst is a byte buffer with no promise of 4-byte
                // alignment.
                std::memcpy(d, &p, 4);
            }
            std::memset(d, 0, std::size_t(end - d));
            continue;
        }
        for (int x = 0; x < width; ++x, d += bytes) {
            std::uint32_t p = pixel_of(s[x]);
            // Writes byte by byte, so the host's own byte order does not matter: a 24-bit 0x123456
            // goes out as 12 34 56 with MSB first and as 56 34 12 otherwise.
            for (int k = 0; k < bytes; ++k) d[k] = std::uint8_t(p >> (8 * (msb ? bytes - 1 - k : k)));
        }
        // Zeroes the padding after the last pixel: 3 pixels of 16 bits padded to 32 fill 6 bytes
        // of 8, and the last 2 are cleared.
        std::memset(d, 0, std::size_t(end - d));
    }
}

std::vector<std::uint8_t> PixelFormat::convert(const std::uint32_t* src, int width, int rows, int stride) const {
    std::vector<std::uint8_t> out(row_bytes(width) * std::size_t(rows > 0 ? rows : 0));
    convert(src, width, rows, stride, out.data());
    return out;
}

std::uint32_t PixelFormat::rgb_of(std::uint32_t pixel) const {
    return red_.take(pixel) << 16 | green_.take(pixel) << 8 | blue_.take(pixel);
}

// The reverse of convert, except that alpha is lost: the result is 0x00RRGGBB, packed with no gap
// between rows.
std::optional<std::vector<std::uint32_t>> PixelFormat::read(const std::uint8_t* data, std::size_t length, int width,
                                                            int rows) const {
    width = width > 0 ? width : 0;
    rows = rows > 0 ? rows : 0;
    std::size_t row = row_bytes(width);
    // Checked before any byte is read; extra data is accepted and ignored. A zero or negative size
    // needs no data and gives an empty vector, not none.
    if (length < row * std::size_t(rows)) return std::nullopt;
    int bytes = bytes_per_pixel();
    bool msb = layout_.msb_first;
    std::vector<std::uint32_t> out(std::size_t(width) * std::size_t(rows));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* p = data + row * std::size_t(y);
        for (int x = 0; x < width; ++x, p += bytes) {
            std::uint32_t v = 0;
            for (int k = 0; k < bytes; ++k) v |= std::uint32_t(p[k]) << (8 * (msb ? bytes - 1 - k : k));
            out[std::size_t(y) * std::size_t(width) + std::size_t(x)] = rgb_of(v);
        }
    }
    return out;
}

std::string PixelFormat::describe() const {
    char text[160];
    // The masks are printed in hexadecimal, and snprintf cuts the text off at the buffer's size.
    std::snprintf(text, sizeof text, "depth %d, %d bits per pixel, red %x green %x blue %x%s, %s first", layout_.depth,
                  layout_.bits_per_pixel, unsigned(layout_.red_mask), unsigned(layout_.green_mask),
                  unsigned(layout_.blue_mask), has_alpha() ? " with alpha" : "", layout_.msb_first ? "MSB" : "LSB");
    return text;
}

}  // namespace x11
