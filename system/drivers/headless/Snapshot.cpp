// Writing a surface as PNG through libpng.
#include "system/drivers/headless/Snapshot.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "system/win16/User.h"

namespace headless {

// Turns a surface into an RGB file, one row at a time through a single reused buffer, and lets a
// window's surface be written the same way. Each way out after the file is opened closes it and
// frees libpng's structures.
bool write_png(const machine::Surface& surface, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failed allocations, since info is also null when png is.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    std::vector<png_byte> row(std::size_t(surface.width()) * 3);
    // libpng reports a failure by jumping back here; nothing with a destructor is created
    // between this point and the calls that may fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(surface.width()), png_uint_32(surface.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.height(); ++y) {
        const machine::Pixel* src = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x123456 becomes the
            // bytes 12, 34, 56 in hex.
            row[std::size_t(x) * 3] = png_byte(src[x] >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes what stdio still buffers, so a full disk may show only here.
    return std::fclose(file) == 0;
}

bool snapshot(HWND window, const std::string& path) {
    const machine::Surface* s = win16::surface_of(window);
    return s && write_png(*s, path);
}

}  // namespace headless
