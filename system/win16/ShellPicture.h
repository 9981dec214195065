// The shell's own copies of the pictures it is given, and their pixels for the display.
#pragma once

#include "system/machine/Tray.h"
#include "system/win16/WinTypes.h"

namespace win16 {

HICON copy_tray_picture(HICON icon);  // null when icon names no icon
void release_tray_picture(HICON copy);
machine::TrayPicture tray_picture_of(HICON copy);

}  // namespace win16
