// Input a test or a scenario injects: the mouse at screen positions and keys, as a user would give them.
#pragma once

#include "system/machine/Display.h"
#include "system/win16/WinTypes.h"

namespace headless {

struct Modifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

void mouse_move(int x, int y);
void mouse_press(int x, int y, machine::MouseButton button = machine::MouseButton::left);
void mouse_release(int x, int y, machine::MouseButton button = machine::MouseButton::left);
// Moves there, presses and releases, all at the clock's present moment.
void click(int x, int y, machine::MouseButton button = machine::MouseButton::left);
void double_click(int x, int y, machine::MouseButton button = machine::MouseButton::left);

void key_down(int vk);
void key_up(int vk);
// The modifiers go down first and come up last, around one press of vk.
void key_press(int vk, Modifiers mods = {});

// The desktop puts a top-level window at a screen position (a window manager placing it, the user
// dragging its title bar); the program hears of it as from any desktop.
void desktop_moves(HWND window, int x, int y);

// The screen position of a point in a window's client area.
POINT screen_point(HWND window, int client_x, int client_y);

}  // namespace headless
