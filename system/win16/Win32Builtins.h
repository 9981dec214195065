// The exports of the built-in 32-bit modules, each made beside the 16-bit part it stands on.
#pragma once

#include <vector>

#include "system/win16/Win32Modules.h"

namespace win16 {

std::vector<Export32> user32_exports();   // Win32User.cpp
std::vector<Export32> shell32_exports();  // Shell32.cpp

}  // namespace win16
