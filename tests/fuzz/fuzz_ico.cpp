// Fuzzes the .ico readers: the input as an icon file and as one icon image; what reads is made an icon and freed.
#include <cstddef>
#include <cstdint>

#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/GdiDib.h"
#include "system/win16/UserIcons.h"

namespace {

void make_and_free(const win16::dib::Result& r) {
    if (!r.ok()) return;
    const win16::dib::Image& img = r.image;
    std::size_t area = std::size_t(img.width) * std::size_t(img.height);
    if (img.width <= 0 || img.height <= 0 || img.pixels.size() != area || img.mask.size() != area) __builtin_trap();
    int icons = win16::icon_count();
    HICON icon = win16::create_icon(img);
    if (icon == HICON{}) __builtin_trap();
    win16::IconImage picture = win16::icon_image(icon);
    if (picture.width != img.width || picture.argb.size() != area) __builtin_trap();
    DestroyIcon(icon);
    if (win16::icon_count() != icons) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static headless::HeadlessMachine machine;
    win16::dib::Bytes bytes(data, size);
    make_and_free(win16::dib::read_ico(bytes));
    make_and_free(win16::dib::read_icon_image(bytes));
    return 0;
}
