// The wire format of a TrueColor or DirectColor visual's pixels, and the conversion of 0x00RRGGBB (or ARGB) rows into it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x11 {

// What a visual and the server's pixmap format for its depth say about one pixel: where each
// channel's bits lie in the pixel value, how many bytes carry it, in which byte order, and how
// rows are padded. The server reads put_image data in exactly this form.
class PixelFormat {
public:
    struct Layout {
        std::uint32_t red_mask = 0, green_mask = 0, blue_mask = 0;
        int depth = 0;           // significant bits of a pixel
        int bits_per_pixel = 0;  // the server's pixmap format for that depth
        int scanline_pad = 32;   // bits each row is padded to
        bool msb_first = false;  // the server's image byte order
    };

    // None when the layout cannot show the program's colours: masks that overlap, are not one
    // run of bits, leave a channel fewer than 5 bits or lie outside the depth; or a pixel size
    // other than 16, 24 or 32 bits. A depth-32 layout carries alpha in the bits no colour has.
    static std::optional<PixelFormat> make(const Layout& layout);

    const Layout& layout() const { return layout_; }
    int bytes_per_pixel() const { return layout_.bits_per_pixel / 8; }
    bool has_alpha() const { return alpha_.bits > 0; }
    // Bytes of one padded row of width pixels.
    std::size_t row_bytes(int width) const;

    // One pixel value from 0xAARRGGBB; alpha is kept only where the format has it. Channels
    // narrower than 8 bits keep their top bits; wider ones repeat theirs downwards, so white
    // stays full white.
    std::uint32_t pixel_of(std::uint32_t argb) const;

    // The colour of one pixel value as 0x00RRGGBB, each channel scaled to 8 bits: a full channel
    // reads back full, an empty one 0.
    std::uint32_t rgb_of(std::uint32_t pixel) const;

    // width pixels from each of rows rows (stride pixels apart) into dst, row_bytes(width) bytes
    // a row, padding zeroed.
    void convert(const std::uint32_t* src, int width, int rows, int stride, std::uint8_t* dst) const;
    std::vector<std::uint8_t> convert(const std::uint32_t* src, int width, int rows, int stride) const;
    // The other way: rows as the server sends an image in this format (row_bytes(width) a row)
    // into 0x00RRGGBB, width pixels a row. Nothing when length holds fewer than rows rows.
    std::optional<std::vector<std::uint32_t>> read(const std::uint8_t* data, std::size_t length, int width,
                                                   int rows) const;

    // "depth 16, 16 bits per pixel, red f800 green 7e0 blue 1f, LSB first", for traces.
    std::string describe() const;

private:
    struct Channel {
        int shift = 0, bits = 0;
        std::uint32_t place(std::uint32_t value8) const;
        std::uint32_t take(std::uint32_t pixel) const;
    };
    explicit PixelFormat(const Layout& layout) : layout_(layout) {}

    Layout layout_;
    Channel red_, green_, blue_, alpha_;
};

}  // namespace x11
