// make-images OUTDIR: draws the tray pies, the application icon and the About strip into OUTDIR.
#include "tools/ImageFiles.h"
#include "tools/PieDrawing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tools {
namespace {

// One twentieth more red per tray image: "ICON_n" shows (n - 1) x 5 %.
constexpr int tray_image_count = 21;

Picture draw_main_icon() {
  TiltedPie pie;
  pie.centre_x = 16;
  pie.centre_y = 12.5;
  pie.radius_x = 15;
  pie.radius_y = 9.5;
  pie.depth = 6;
  // A third from just past twelve to past four o'clock: mostly at the back, with enough of it
  // on the front half that its dark red side shows.
  pie.slice_start = 1.0 / 40;
  pie.slice_length = 1.0 / 3;
  return draw_tilted_pie(pie);
}

// Frames 1 to 7 add an eighth of red each, frame 8 is all red, and frames 9 to 15 bring the
// green back the same way, so the loop through frame 0 never jumps.
Picture draw_about_frame(int frame) {
  TiltedPie pie;
  pie.centre_x = 16;
  pie.centre_y = 13.5;
  pie.radius_x = 14;
  pie.radius_y = 9;
  pie.depth = 4;
  pie.background = Colour::LightGrey;
  const bool red_base = frame > 8;
  pie.top = red_base ? Colour::Red : Colour::Green;
  pie.side = red_base ? Colour::DarkRed : Colour::DarkGreen;
  pie.slice_top = red_base ? Colour::Green : Colour::Red;
  pie.slice_side = red_base ? Colour::DarkGreen : Colour::DarkRed;
  pie.slice_length = (red_base ? frame - 8 : frame) / 8.0;
  return draw_tilted_pie(pie);
}

Picture draw_about_strip() {
  constexpr int frames = 16;
  constexpr int frame_size = 32;
  Picture strip(frames * frame_size, frame_size, Colour::LightGrey);
  for (int k = 0; k < frames; ++k) {
    const Picture frame = draw_about_frame(k);
    for (int y = 0; y < frame_size; ++y) {
      for (int x = 0; x < frame_size; ++x) strip.at(k * frame_size + x, y) = frame.at(x, y);
    }
  }
  return strip;
}

std::vector<std::pair<std::string, Bytes>> all_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  for (int n = 1; n <= tray_image_count; ++n) {
    files.emplace_back("ICON_" + std::to_string(n) + ".ico", encode_icon(draw_flat_pie(n - 1)));
  }
  files.emplace_back("MAINICON.ico", encode_icon(draw_main_icon()));
  files.emplace_back("AboutStrip.bmp", encode_bitmap(draw_about_strip()));
  return files;
}

bool write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return bool(out);
}

}  // namespace
}  // namespace tools

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-images OUTDIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "make-images: cannot create %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }
  for (const auto& [name, bytes] : tools::all_files()) {
    if (!tools::write_file(dir / name, bytes)) {
      std::fprintf(stderr, "make-images: cannot write %s\n", (dir / name).c_str());
      return 1;
    }
  }
  return 0;
}
