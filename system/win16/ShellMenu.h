// How the shell learns which menu stands for a tray icon, for a desktop that shows the menu itself.
#pragma once

#include "system/win16/WinTypes.h"

namespace win16 {

// The menu, and the window its commands (WM_COMMAND) go to.
struct TrayMenuLink {
    HMENU menu{};
    HWND commands{};
};
// The class library names it, since it alone knows the components behind the windows: the icon's
// window belongs to a component, and the component's owner holds the pop-up menu the program
// opens from the icon. Set when the library makes a pop-up menu; a reset forgets it.
using TrayMenuFinder = TrayMenuLink (*)(HWND icon_window);
void set_tray_menu_finder(TrayMenuFinder finder);

}  // namespace win16
