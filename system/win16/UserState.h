// USER's own state, shared by its files: the class and window tables, the queue, timers, input.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/machine/Clock.h"
#include "system/machine/Display.h"
#include "system/machine/Surface.h"
#include "system/win16/User.h"

namespace win16 {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance{};
    HICON icon{};
    HCURSOR cursor{};
    HBRUSH background{};
};

struct Window {
    HWND handle{};
    DWORD handle32 = 0;
    std::shared_ptr<const WindowClass> cls;
    WNDPROC proc = nullptr;
    void* object = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent{};  // child windows only
    HWND owner{};   // top-level windows only, always a top-level window
    WORD id = 0;
    HINSTANCE instance{};
    RECT rect;  // in the parent's client coordinates; a top-level window's in screen coordinates
    std::string text;
    std::vector<HWND> children;  // top of the order first
    std::vector<BYTE> extra;
    bool iconic = false;
    bool hidden_by_owner = false;  // hidden because its owner was minimized
    bool modal = false;            // a modal loop waits on it
    bool destroying = false;
    // Painting: a bounding rectangle in client coordinates.
    RECT update;
    bool erase = false;
    // Top-level windows only.
    std::unique_ptr<machine::Surface> surface;
    machine::WindowState told;  // what the display was last told

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool visible_flag() const { return (style & WS_VISIBLE) != 0; }
    bool enabled_flag() const { return (style & WS_DISABLED) == 0; }
    int width() const { return rect.right - rect.left; }
    int height() const { return rect.bottom - rect.top; }
};

// A cursor of CreateCursor's: its hot spot and its two masks as given.
struct CursorShape {
    int x_hot = 0, y_hot = 0, width = 0, height = 0;
    std::vector<std::uint8_t> and_mask, xor_mask;
};

struct Timer {
    HWND window{};
    UINT id = 0;
    UINT period = 0;
    machine::Millis deadline = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t order = 0;
};

// A mouse or key event as the driver gave it, before USER knows which window it is for.
struct RawInput {
    bool key = false;
    machine::MouseAction action = machine::MouseAction::move;
    machine::MouseButton button = machine::MouseButton::none;
    POINT pt;  // screen
    HWND seen_in{};  // the top-level window the display saw it in, where it could say
    int vk = 0;
    bool down = false;
    DWORD time = 0;
};

struct UserState {
    std::map<std::string, std::shared_ptr<const WindowClass>> classes;  // by upper-case name
    std::map<Word, std::unique_ptr<Window>> windows;
    std::vector<HWND> top_levels;  // top of the order first; topmost windows lead
    Word next_handle = 0x0020;
    Word next_high = 1;
    HWND active{}, focus{}, capture{}, application{}, main{};

    std::deque<MSG> posted;
    std::optional<int> quit_code;
    std::deque<RawInput> input;
    std::optional<MSG> cooked;  // the head of input, routed, waiting to be taken
    DWORD message_time = 0;
    POINT message_pos;

    std::map<Word, CursorShape> cursors;  // made by CreateCursor
    Word next_cursor = 0x0100;  // up to 0x7EFF; the system's shapes are their IDC_ numbers
    HCURSOR shown_cursor{IDC_ARROW};

    std::vector<Timer> timers;
    std::uint64_t timer_order = 0;
    UINT next_free_timer_id = 0x7000;
    int failing_timers = 0;
    int failing_windows = 0;
    int failing_surfaces = 0;

    POINT cursor;
    BYTE key_state[256] = {};        // as of the last key message taken: 0x80 down, 0x01 toggled
    BYTE async_key_state[256] = {};  // as of now
    UINT double_click_ms = 500;
    // The last press that may start a double click.
    struct LastPress {
        HWND window{};
        machine::MouseButton button = machine::MouseButton::none;
        POINT pt;
        DWORD time = 0;
        bool valid = false;
    } last_press;

    struct TrackedDc {
        HWND window{};
        std::optional<RECT> paint;  // BeginPaint's DC draws only inside the update rectangle
    };
    std::map<Word, TrackedDc> window_dcs;  // live DCs from GetDC / BeginPaint, by DC
    COLORREF sys_colors[25] = {};
};

// UserWindows.cpp: the tables, lookups and sending.
UserState& user();

Window* find_window(HWND h);
Window& window_of(HWND h);  // h must be live
Window* top_level_of(Window* w);
bool is_visible(const Window* w);  // IsWindowVisible
POINT screen_origin(const Window* w);  // the client origin in screen coordinates
LRESULT send(HWND h, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
DWORD now_ms();
void raise_window(Window* w);  // to the top of its band, with the windows kept with it above it
// The window the desktop shows a top-level window over and keeps it with: its owner, or the
// program's main window for the application window's other windows; none for the main window.
HWND kept_with(const Window* w);
// In the band of topmost windows: topmost itself, or kept with one that is.
bool in_top_band(const Window* w);

// UserPaint.cpp: rectangles.
RECT intersect(const RECT& a, const RECT& b);
bool rect_empty(const RECT& r);
RECT bounding(const RECT& a, const RECT& b);

// UserPlacement.cpp: the display's record of a top-level window, pushed when it differs from
// what was told.
machine::WindowState display_state(const Window* w);
void sync_display(HWND h);
void sync_all_displays();
void present_surfaces();

// UserPaint.cpp: painting, and the DCs that follow their window.
void retarget_dcs();
void release_window_dcs(HWND h);
void invalidate(Window* w, const RECT& r, bool erase);
void invalidate_parent_area(Window* w);  // where w lies on its parent, after it went or moved
bool find_paint(MSG* msg, HWND filter);
// DefWindowProc's WM_PRINT: the window and, with PRF_CHILDREN, its visible children painted into
// dc as they would show, on screen or not; nothing of the window's update area changes.
LRESULT print_window(HWND h, HDC dc, LPARAM flags);

// UserTimers.cpp.
bool find_timer(MSG* msg, HWND filter, bool remove);
void kill_window_timers(HWND h);
std::optional<machine::Millis> earliest_timer();

// UserInput.cpp.
bool find_input(MSG* msg, HWND filter, UINT first, UINT last, bool remove);
void forget_window_input(HWND h);

// UserActivation.cpp: activation after the active window went away or was hidden.
void activate_another(HWND leaving);
void drop_focus_within(HWND h);

}  // namespace win16
