// Build step: writes the program's icon "MAINICON" as a PNG with alpha at a given size, for the desktop's menus.
#include <png.h>

#include <cstdio>
#include <vector>

#include <cstdlib>

#include "system/machine/TrayScaling.h"
#include "system/machine/headless/HeadlessMachine.h"
#include "system/win16/ShellPicture.h"
#include "system/win16/UserIcons.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[2]) < 1 || std::atoi(argv[2]) > 512) {
        std::fprintf(stderr, "usage: %s OUTPUT.png SIZE (1 to 512)\n", argv[0]);
        return 2;
    }
    headless::HeadlessMachine machine;
    HICON main_icon = LoadIcon(HINSTANCE{}, "MAINICON");
    if (win16::icon_image(main_icon).width <= 0) {
        std::fprintf(stderr, "%s: the program has no MAINICON\n", argv[0]);
        return 1;
    }
    // Scaled as the tray's pictures are: smooth when smaller, sharp whole factors when larger.
    const int side = std::atoi(argv[2]);
    machine::TrayPicture icon = machine::scale_tray_picture(win16::tray_picture_of(main_icon), side, side);
    std::vector<png_byte> rgba;
    for (std::uint32_t p : icon.argb) {
        rgba.push_back(png_byte(p >> 16));
        rgba.push_back(png_byte(p >> 8));
        rgba.push_back(png_byte(p));
        rgba.push_back(png_byte(p >> 24));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(icon.width);
    image.height = png_uint_32(icon.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[1], image.message);
        return 1;
    }
    return 0;
}
