// Paletted pictures and their byte layout as Windows icon (.ico) and bitmap (.bmp) files.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// Indices into the standard 16-colour table, in its order; Clear marks a see-through icon pixel.
enum class Colour : std::uint8_t {
  Black, DarkRed, DarkGreen, DarkYellow, DarkBlue, DarkMagenta, DarkCyan, LightGrey,
  DarkGrey, Red, Green, Yellow, Blue, Magenta, Cyan, White,
  Clear = 0xFF
};

struct Rgb {
  std::uint8_t red, green, blue;
};

extern const std::array<Rgb, 16> standard_palette;

// Row 0 is the top row; the files store rows bottom-up, the encoders turn them over.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  Picture(int w, int h, Colour fill) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}
  Colour& at(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  Colour at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

using Bytes = std::vector<std::uint8_t>;

// One-image icon file at 4 bits per pixel with its AND mask; Clear pixels become mask bits.
// The picture must be at most 255 pixels each way.
Bytes encode_icon(const Picture& picture);

// Bitmap file at 4 bits per pixel; the picture must hold no Clear pixel.
Bytes encode_bitmap(const Picture& picture);

}  // namespace tools
