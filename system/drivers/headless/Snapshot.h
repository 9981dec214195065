// Window pictures as PNG files, for tests and the scenario runner's snapshots.
#pragma once

#include <string>

#include "system/machine/Surface.h"
#include "system/win16/WinTypes.h"

namespace headless {

// 8-bit RGB, no alpha. False when the file cannot be written.
bool write_png(const machine::Surface& surface, const std::string& path);
// The surface of a top-level window; false for a child window or no window.
bool snapshot(HWND window, const std::string& path);

}  // namespace headless
