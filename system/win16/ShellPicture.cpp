// The shell's picture copies over USER's icons.
#include "system/win16/ShellPicture.h"

#include "system/win16/Icons.h"

namespace win16 {

HICON copy_tray_picture(HICON icon) { return is_icon(icon) ? CopyIcon(HINSTANCE{}, icon) : HICON{}; }

void release_tray_picture(HICON copy) { DestroyIcon(copy); }

machine::TrayPicture tray_picture_of(HICON copy) {
    IconImage image = icon_image(copy);
    return machine::TrayPicture{image.width, image.height, std::move(image.argb)};
}

}  // namespace win16
