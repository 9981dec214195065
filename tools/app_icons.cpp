// Build step: writes the program's icon "MAINICON" as PNGs with alpha at the desktop's icon sizes, in the hicolor theme's layout.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "system/machine/TrayScaling.h"
#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/ShellPicture.h"
#include "system/win16/UserIcons.h"

namespace {

// The sizes menus, panels and software centres ask the hicolor theme for.
constexpr int Sizes[] = {16, 22, 24, 32, 48, 64, 128};

bool write_png(const machine::TrayPicture& picture, const std::string& path, std::string& why) {
    std::vector<png_byte> rgba;
    for (std::uint32_t p : picture.argb) {
        rgba.push_back(png_byte(p >> 16));
        rgba.push_back(png_byte(p >> 8));
        rgba.push_back(png_byte(p));
        rgba.push_back(png_byte(p >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(picture.width);
    image.height = png_uint_32(picture.height);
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
    HICON main_icon = LoadIcon(HINSTANCE{}, "MAINICON");
    win16::IconImage image = win16::icon_image(main_icon);
    if (image.width <= 0 || image.width != image.height) {
        std::fprintf(stderr, "%s: the program has no square MAINICON\n", argv[0]);
        return 1;
    }
    // Scaled as the tray's pictures are: smooth when smaller, sharp whole factors when larger.
    const machine::TrayPicture icon = win16::tray_picture_of(main_icon);
    for (int size : Sizes) {
        std::filesystem::path folder = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string path = (folder / "brindlow.png").string(), why;
        if (ec || !write_png(machine::scale_tray_picture(icon, size, size), path, why)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], path.c_str(), ec ? ec.message().c_str() : why.c_str());
            return 1;
        }
    }
    return 0;
}
