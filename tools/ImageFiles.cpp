// Writes pictures as the 16-colour icon and bitmap files that the resource compiler took in.
#include "tools/ImageFiles.h"

#include <stdexcept>

namespace tools {

const std::array<Rgb, 16> standard_palette{{
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0},
    {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
}};

namespace {

constexpr std::uint32_t info_header_size = 40;
constexpr std::uint32_t palette_size = 16 * 4;

void put16(Bytes& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}

void put32(Bytes& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Rows of both the colour bits and the mask are padded to whole 32-bit words.
std::uint32_t nibble_row_bytes(int width) { return std::uint32_t((width * 4 + 31) / 32 * 4); }
std::uint32_t mask_row_bytes(int width) { return std::uint32_t((width + 31) / 32 * 4); }

// The colour-table length is written as 0, which means "all 16" at 4 bits per pixel; that is
// what the paint programs of the time wrote and what every reader accepts.
void put_info_header(Bytes& out, int width, int stored_height, std::uint32_t image_bytes) {
  put32(out, info_header_size);
  put32(out, std::uint32_t(width));
  put32(out, std::uint32_t(stored_height));
  put16(out, 1);  // planes
  put16(out, 4);  // bits per pixel
  put32(out, 0);  // no compression
  put32(out, image_bytes);
  put32(out, 0);  // horizontal resolution: unspecified
  put32(out, 0);  // vertical resolution: unspecified
  put32(out, 0);  // colours used
  put32(out, 0);  // colours important
  for (const Rgb& c : standard_palette) {
    out.push_back(c.blue);
    out.push_back(c.green);
    out.push_back(c.red);
    out.push_back(0);
  }
}

// Transparent pixels carry index 0 in the colour bits so that the AND/XOR pair leaves the screen as it was.
void put_colour_bits(Bytes& out, const Picture& picture) {
  const std::uint32_t row_bytes = nibble_row_bytes(picture.width);
  for (int y = picture.height - 1; y >= 0; --y) {
    Bytes row(row_bytes, 0);
    for (int x = 0; x < picture.width; ++x) {
      const Colour c = picture.at(x, y);
      const std::uint8_t index = c == Colour::Clear ? 0 : std::uint8_t(c);
      row[std::size_t(x) / 2] |= std::uint8_t(x % 2 == 0 ? index << 4 : index);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

void put_mask_bits(Bytes& out, const Picture& picture) {
  const std::uint32_t row_bytes = mask_row_bytes(picture.width);
  for (int y = picture.height - 1; y >= 0; --y) {
    Bytes row(row_bytes, 0);
    for (int x = 0; x < picture.width; ++x) {
      if (picture.at(x, y) == Colour::Clear) row[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

}  // namespace

Bytes encode_icon(const Picture& picture) {
  if (picture.width < 1 || picture.height < 1 || picture.width > 255 || picture.height > 255)
    throw std::invalid_argument("icon size out of range");
  const std::uint32_t colour_bytes = nibble_row_bytes(picture.width) * std::uint32_t(picture.height);
  const std::uint32_t mask_bytes = mask_row_bytes(picture.width) * std::uint32_t(picture.height);
  const std::uint32_t image_offset = 6 + 16;
  const std::uint32_t image_size = info_header_size + palette_size + colour_bytes + mask_bytes;

  Bytes out;
  put16(out, 0);  // reserved
  put16(out, 1);  // an icon, not a cursor
  put16(out, 1);  // one image
  out.push_back(std::uint8_t(picture.width));
  out.push_back(std::uint8_t(picture.height));
  out.push_back(16);  // colours
  out.push_back(0);   // reserved
  put16(out, 1);      // planes
  put16(out, 4);      // bits per pixel
  put32(out, image_size);
  put32(out, image_offset);
  // The stored height counts the colour bits and the mask together.
  put_info_header(out, picture.width, picture.height * 2, colour_bytes + mask_bytes);
  put_colour_bits(out, picture);
  put_mask_bits(out, picture);
  return out;
}

Bytes encode_bitmap(const Picture& picture) {
  for (Colour c : picture.pixels) {
    if (c == Colour::Clear) throw std::invalid_argument("a bitmap has no transparent pixels");
  }
  constexpr std::uint32_t file_header_size = 14;
  const std::uint32_t colour_bytes = nibble_row_bytes(picture.width) * std::uint32_t(picture.height);
  const std::uint32_t bits_offset = file_header_size + info_header_size + palette_size;

  Bytes out;
  out.push_back('B');
  out.push_back('M');
  put32(out, bits_offset + colour_bytes);
  put16(out, 0);
  put16(out, 0);
  put32(out, bits_offset);
  put_info_header(out, picture.width, picture.height, colour_bytes);
  put_colour_bits(out, picture);
  return out;
}

}  // namespace tools
