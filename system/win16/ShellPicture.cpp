// The shell's picture copies over USER's icons.
#include "system/win16/ShellPicture.h"

#include "system/win16/UserIcons.h"

namespace win16 {

HICON copy_tray_picture(HICON icon) { return is_icon(icon) ? CopyIcon(HINSTANCE{}, icon) : HICON{}; }

void release_tray_picture(HICON copy) { DestroyIcon(copy); }

machine::TrayPicture tray_picture_of(HICON copy) {
    IconImage image = icon_image(copy);
    machine::TrayPicture picture{image.width, image.height, {}, {}};
    picture.pixels.reserve(image.argb.size());
    picture.transparent.reserve(image.argb.size());
    for (std::uint32_t p : image.argb) {
        picture.pixels.push_back(p & 0x00FFFFFF);
        picture.transparent.push_back((p >> 24) == 0 ? 1 : 0);
    }
    return picture;
}

}  // namespace win16
