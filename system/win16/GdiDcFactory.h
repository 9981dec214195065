// The seam between USER and GDI: USER knows where a window lies on its top-level surface, GDI
// makes and draws through the device context for it.
#pragma once

#include "system/machine/Surface.h"
#include "system/win16/WinTypes.h"

namespace win16 {

// Where a window's DC draws: its top-level surface, the window's client origin in surface
// coordinates, and the clip (surface coordinates, right and bottom exclusive) outside which
// nothing is touched.
struct DcTarget {
    machine::Surface* surface = nullptr;
    POINT origin;
    RECT clip;
};

// Implemented by GDI, called by USER's GetDC / BeginPaint / ReleaseDC / EndPaint.
HDC create_window_dc(HWND window, const DcTarget& target);
void retarget_window_dc(HDC dc, const DcTarget& target);  // the window moved or its surface changed
void delete_window_dc(HDC dc);

// Implemented by USER, used by GDI when a window DC draws: the current target of a window
// (null surface when the window has none, for example while hidden without a surface).
DcTarget window_dc_target(HWND window, bool client_only = true);

}  // namespace win16
