// Finding the program's forms and controls from the window table, as the scenario names them.
#pragma once

#include <string_view>
#include <vector>

#include "system/classlib/Controls.h"
#include "system/win16/WinTypes.h"

namespace sim {

// The class-library control behind a window, null for a window the library did not make.
TWinControl* library_control(HWND window);
// The top-level windows the class library made, from the top of the order down.
std::vector<TWinControl*> library_forms();
// The top-level window of the form with that Name (case-insensitive), null for none.
HWND find_form(std::string_view name);
// The component of that Name owned by the control, or a child control of it, null for none.
TControl* find_control(TWinControl* form, std::string_view name);
// A child window of window whose text is text (message-box buttons: "&OK"), null for none.
HWND find_child_by_text(HWND window, std::string_view text);

}  // namespace sim
