// Fuzzes the .bmp reader: every input is read, and one that reads is made a bitmap (and palette) and freed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/GdiDib.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserIcons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static headless::HeadlessMachine machine;
    win16::dib::Bytes file(data, size);
    win16::dib::Result r = win16::dib::read_bmp(file);
    if (r.ok()) {
        const win16::dib::Image& img = r.image;
        if (img.width <= 0 || img.height <= 0 || img.pixels.size() != std::size_t(img.width) * std::size_t(img.height))
            __builtin_trap();
    }
    int objects = win16::gdi_object_count();
    HPALETTE palette{};
    std::string error;
    HBITMAP bitmap = win16::bitmap_from_bmp(file, &palette, &error);
    // The reader and the bitmap maker must agree on what is readable.
    if ((bitmap != HBITMAP{}) != r.ok()) __builtin_trap();
    if (bitmap != HBITMAP{}) DeleteObject(bitmap);
    if (palette != HPALETTE{}) DeleteObject(palette);
    if (win16::gdi_object_count() != objects) __builtin_trap();
    return 0;
}
