// Activation inside USER: how a window became active matters to WM_ACTIVATE (a click or a call).
#pragma once

#include "system/win16/WinTypes.h"

namespace win16 {

// Makes h (a top-level window, or null for none) the active window and raises it; how is
// WA_ACTIVE or WA_CLICKACTIVE. Returns the window that was active.
HWND activate(HWND h, WPARAM how);

}  // namespace win16
