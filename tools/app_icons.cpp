// Build step: writes the program's icon "MAINICON" as PNGs with alpha at the desktop's icon sizes, in the hicolor theme's layout.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "system/machine/headless/HeadlessMachine.h"
#include "system/win16/Icons.h"

namespace {

// The sizes menus, panels and software centres ask the hicolor theme for.
constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128};

// A square picture of 0xAARRGGBB pixels, rows top-down.
struct Picture {
    int size = 0;
    std::vector<std::uint32_t> argb;
};

// Smaller: each pixel is the average of the source area it covers, colour weighted by opacity so
// that the transparent surround does not darken the edges. Larger: each source pixel becomes a
// square of whole pixels, centred, with a transparent margin where the size is not a multiple.
Picture scaled(const win16::IconImage& icon, int size) {
    Picture out{size, std::vector<std::uint32_t>(std::size_t(size) * std::size_t(size), 0)};
    int n = icon.width;
    if (size >= n) {
        int factor = size / n, margin = (size - factor * n) / 2;
        for (int y = 0; y < n * factor; ++y)
            for (int x = 0; x < n * factor; ++x)
                out.argb[std::size_t(y + margin) * std::size_t(size) + std::size_t(x + margin)] = icon.at(x / factor, y / factor);
        return out;
    }
    for (int oy = 0; oy < size; ++oy)
        for (int ox = 0; ox < size; ++ox) {
            // The target pixel covers [ox*n, (ox+1)*n) in units of 1/size of a source pixel.
            double a = 0, r = 0, g = 0, b = 0;
            for (int sy = oy * n / size; sy * size < (oy + 1) * n; ++sy)
                for (int sx = ox * n / size; sx * size < (ox + 1) * n; ++sx) {
                    int wx = std::min((sx + 1) * size, (ox + 1) * n) - std::max(sx * size, ox * n);
                    int wy = std::min((sy + 1) * size, (oy + 1) * n) - std::max(sy * size, oy * n);
                    std::uint32_t p = icon.at(sx, sy);
                    double w = double(wx) * wy * double(p >> 24);
                    a += w;
                    r += w * double((p >> 16) & 0xFF);
                    g += w * double((p >> 8) & 0xFF);
                    b += w * double(p & 0xFF);
                }
            if (a == 0) continue;
            auto channel = [](double v) { return std::uint32_t(v + 0.5); };
            out.argb[std::size_t(oy) * std::size_t(size) + std::size_t(ox)] =
                channel(a / (double(n) * n)) << 24 | channel(r / a) << 16 | channel(g / a) << 8 | channel(b / a);
        }
    return out;
}

bool write_png(const Picture& picture, const std::string& path, std::string& why) {
    std::vector<png_byte> rgba;
    for (std::uint32_t p : picture.argb) {
        rgba.push_back(png_byte(p >> 16));
        rgba.push_back(png_byte(p >> 8));
        rgba.push_back(png_byte(p));
        rgba.push_back(png_byte(p >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.size);
    image.height = png_uint_32(picture.size);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) return true;
    why = image.message;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER (writes FOLDER/NxN/apps/brindlow.png)\n", argv[0]);
        return 2;
    }
    headless::HeadlessMachine machine;
    win16::IconImage icon = win16::icon_image(LoadIcon(HINSTANCE{}, "MAINICON"));
    if (icon.width <= 0 || icon.width != icon.height) {
        std::fprintf(stderr, "%s: the program has no square MAINICON\n", argv[0]);
        return 1;
    }
    for (int size : Sizes) {
        std::filesystem::path folder = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string path = (folder / "brindlow.png").string(), why;
        if (ec || !write_png(scaled(icon, size), path, why)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), ec ? ec.message().c_str() : why.c_str());
            return 1;
        }
    }
    return 0;
}
