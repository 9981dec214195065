// Injected input goes through the same entry points a desktop driver uses.
#include "system/drivers/headless/HeadlessInput.h"

#include "system/win16/User.h"
#include "system/win16/UserDriver.h"

namespace headless {

using machine::MouseAction;

// Turns scripted gestures into calls on the core's delivery functions, the larger ones being built
// from the single moves, presses and key strokes. No state is kept here, so a lone press or
// key_down needs its own matching release.
void mouse_move(int x, int y) { win16::deliver_mouse(x, y, MouseAction::move); }

void mouse_press(int x, int y, machine::MouseButton button) {
    win16::deliver_mouse(x, y, MouseAction::press, button);
}

void mouse_release(int x, int y, machine::MouseButton button) {
    win16::deliver_mouse(x, y, MouseAction::release, button);
}

void click(int x, int y, machine::MouseButton button) {
    mouse_move(x, y);
    mouse_press(x, y, button);
    mouse_release(x, y, button);
}

// Nothing marks the second press as a double click; it just follows the first at the same point,
// with no clock advance here in between.
void double_click(int x, int y, machine::MouseButton button) {
    click(x, y, button);
    mouse_press(x, y, button);
    mouse_release(x, y, button);
}

void desktop_moves(HWND window, int x, int y) { win16::deliver_window_moved(Word(window), x, y); }

void key_down(int vk) { win16::deliver_key(vk, true); }

void key_up(int vk) { win16::deliver_key(vk, false); }

void key_press(int vk, Modifiers mods) {
    if (mods.shift) key_down(VK_SHIFT);
    if (mods.ctrl) key_down(VK_CONTROL);
    if (mods.alt) key_down(VK_MENU);
    key_down(vk);
    key_up(vk);
    // Released in reverse: shift and alt with vk go down shift, alt, vk and come up vk, alt,
    // shift.
    if (mods.alt) key_up(VK_MENU);
    if (mods.ctrl) key_up(VK_CONTROL);
    if (mods.shift) key_up(VK_SHIFT);
}

POINT screen_point(HWND window, int client_x, int client_y) {
    POINT p{Integer(client_x), Integer(client_y)};
    ClientToScreen(window, &p);
    return p;
}

}  // namespace headless
