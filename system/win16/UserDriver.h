// How a display driver hands the user's actions to USER: mouse and keys at screen positions,
// and the desktop's requests on a top-level window.
#pragma once

#include "system/machine/Display.h"
#include "system/win16/WinTypes.h"

namespace win16 {

// The event is stamped with the clock's time and queued; USER finds the window it goes to when
// the program takes it from the queue, so a capture set by the press decides where the release
// goes. Consecutive moves are merged, as the hardware queue does. seen_in names the top-level
// window the display saw the event in, where it can say (0 where it cannot): the desktop, not the
// core, decides what lies on top where its window manager stacks the windows.
void deliver_mouse(int screen_x, int screen_y, machine::MouseAction action,
                   machine::MouseButton button = machine::MouseButton::none, machine::WindowId seen_in = 0);
void deliver_key(int vk, bool down);

// The desktop asked for SC_CLOSE, SC_MINIMIZE or SC_RESTORE on a window (its frame's buttons,
// the task bar); posted as WM_SYSCOMMAND.
void deliver_window_command(machine::WindowId window, WPARAM command);
// The desktop moved a top-level window; USER takes the new position without telling the driver back.
void deliver_window_moved(machine::WindowId window, int screen_x, int screen_y);

}  // namespace win16
