// How a failing test names a mouse button it was given as a parameter.
#pragma once

#include <ostream>

#include "system/machine/Display.h"

namespace machine {

inline void PrintTo(MouseButton button, std::ostream* os) {
    switch (button) {
    case MouseButton::none: *os << "no button"; return;
    case MouseButton::left: *os << "left"; return;
    case MouseButton::right: *os << "right"; return;
    case MouseButton::middle: *os << "middle"; return;
    }
    *os << "button " << int(button);
}

}  // namespace machine
