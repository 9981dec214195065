// The display driver: top-level windows as the desktop shows them, their pixels, the beep and the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Surface.h"

namespace machine {

// The core's name for a top-level window: its 16-bit handle, so logs read like the program's own.
using WindowId = std::uint32_t;

enum class Visibility { hidden, shown, minimized };

// What the desktop should draw around the window; the core's windows have no frame of their own,
// so a top-level window's surface is exactly its client area.
enum class Border { none, single, sizeable, dialog, tool };

// The driver's record of a top-level window. The core keeps the copy it last handed over and
// calls window_changed only when something differs.
struct WindowState {
    Rect bounds;  // screen coordinates of the surface
    std::string title;
    Visibility visibility = Visibility::hidden;
    bool active = false;
    bool on_top = false;
    bool in_task_bar = false;
    WindowId owner = 0;                 // the top-level owner, 0 for none
    bool owner_is_application = false;  // owned by the application window that stands for the program
    // The window the desktop shows it over and keeps it with: its owner, or the program's main
    // window for one the application window owns; 0 for none (the main window itself).
    WindowId transient_for = 0;
    bool modal = false;  // a modal loop waits on it: the rest of the program takes no input
    Border border = Border::none;
    bool system_menu = false;
    bool minimize_box = false;
    bool maximize_box = false;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

struct MessageBoxInfo {
    WindowId box = 0;    // the box's own top-level window
    WindowId owner = 0;  // 0 when the program gave no owner
    std::string text;
    std::string caption;
    unsigned style = 0;  // the MB_ flags as the program passed them
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Input reaches the core through win16::deliver_mouse / deliver_key (system/win16/UserDriver.h).
enum class MouseButton { none, left, right, middle };
enum class MouseAction { move, press, release };

// A point in screen coordinates.
struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

class Display {
public:
    virtual ~Display() = default;

    virtual void window_created(WindowId id, const WindowState& state) { (void)id, (void)state; }
    virtual void window_changed(WindowId id, const WindowState& before, const WindowState& now) {
        (void)id, (void)before, (void)now;
    }
    virtual void window_destroyed(WindowId id) { (void)id; }

    // rect (surface coordinates) changed since the last call for this window.
    virtual void present(WindowId id, const Surface& surface, Rect rect) { (void)id, (void)surface, (void)rect; }

    // type is MessageBeep's argument (an MB_ICON value, 0 or 0xFFFF).
    virtual void beep(unsigned type) { (void)type; }

    virtual ScreenSize screen_size() { return {1024, 768}; }
    // Where the pointer is, for input that comes without a position; none when the display cannot say.
    virtual std::optional<ScreenPoint> pointer_position() { return std::nullopt; }
    virtual int pixels_per_inch() { return 96; }

    // A message box is up and waiting. Returning an ID (IDOK, IDNO, …) answers it at once;
    // nothing lets input decide.
    virtual std::optional<int> message_box_opened(const MessageBoxInfo& info) {
        (void)info;
        return std::nullopt;
    }
    virtual void message_box_closed(WindowId box, int result) { (void)box, (void)result; }
};

}  // namespace machine
