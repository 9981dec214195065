// What the menus' two files share: the items' command numbers and the list of live pop-up menus.
#pragma once

#include "system/win16/WinTypes.h"

class TPopupMenu;

namespace classlib {

// A number no live item has; given back when the item goes.
UINT take_command();
void give_back_command(UINT command);

// The pop-up menus alive, in the order they were made, for the shell's question which menu
// stands for a tray icon.
void menu_made(TPopupMenu* menu);
void menu_gone(TPopupMenu* menu);

}  // namespace classlib
