// The menu table behind the menu calls, as the shell reads it for a desktop that shows a menu itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/win16/WinTypes.h"

namespace win16 {

struct MenuEntry {
    UINT id = 0;
    UINT state = 0;    // as GetMenuState gives it: MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_DEFAULT
    std::string text;  // with its & marks, as the program gave it
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// Changes whenever the menu's items change, and differs between any two menus of a run: a reader
// that kept the serial and the items it read need not read again while the serial is the same.
// 0 for no menu.
std::uint32_t menu_serial(HMENU menu);
std::vector<MenuEntry> menu_entries(HMENU menu);
int menu_count();  // menus made and not destroyed, for checks that nothing is left behind

}  // namespace win16
