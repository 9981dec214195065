// Mouse and keyboard: the driver's events, hit testing, capture, double clicks and key state.
#include <algorithm>
#include <cstdlib>

#include "system/machine/Machine.h"
#include "system/win16/UserActivation.h"
#include "system/win16/UserDriver.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Queues the display's mouse and key events and turns them into window messages. deliver_mouse and
// deliver_key stamp an event and append it; find_input takes events off the front, routes them one
// at a time and holds the result in cooked until a caller removes it. Capture, hit testing, focus
// and click activation are therefore decided at routing, not on arrival. Two key tables follow
// from this: async_key_state changes on delivery, key_state when the event is routed. All of this
// state lives in user().
bool contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// A disabled child takes no input: what falls on it goes to the window it lies on, as Windows'
// own hit test gives it (WindowFromPoint skips disabled windows).
Window* deepest(Window* w, POINT local) {
    // The first child that contains the point wins, so list order counts as front to back. Child
    // rectangles are relative to the parent: a point at (50, 40) in a child placed at (30, 10)
    // goes down as (20, 30).
    for (HWND c : w->children) {
        Window* cw = &window_of(c);
        if (!cw->visible_flag() || !contains(cw->rect, local)) continue;
        if (!cw->enabled_flag()) return w;
        return deepest(cw, POINT{Integer(local.x - cw->rect.left), Integer(local.y - cw->rect.top)});
    }
    return w;
}

bool can_be_seen_at(const Window* t, POINT pt) { return t->visible_flag() && !t->iconic && contains(t->rect, pt); }

// Null for a disabled window ends the search: hit_test does not go on to the windows beneath it.
Window* within(Window* t, POINT pt) {
    if (!t->enabled_flag()) return nullptr;
    return deepest(t, POINT{Integer(pt.x - t->rect.left), Integer(pt.y - t->rect.top)});
}

// The window under a screen point, null when none is or the topmost one there is disabled.
Window* hit_test(POINT pt) {
    for (HWND h : user().top_levels) {
        Window* t = &window_of(h);
        if (can_be_seen_at(t, pt)) return within(t, pt);
    }
    return nullptr;
}

// Where a window manager stacks the windows, the display's word on which one the pointer was in
// is what the user saw; the core's order decides only where the display cannot say, or names a
// window that is not (or no longer) there to be seen.
Window* hit_test(POINT pt, HWND seen_in) {
    Window* t = find_window(seen_in);
    if (t && !t->is_child() && can_be_seen_at(t, pt)) return within(t, pt);
    return hit_test(pt);
}

int vk_of(machine::MouseButton b) {
    switch (b) {
    case machine::MouseButton::left: return VK_LBUTTON;
    case machine::MouseButton::right: return VK_RBUTTON;
    case machine::MouseButton::middle: return VK_MBUTTON;
    default: return 0;
    }
}

// Callers count on the order of the message numbers: down + 1 is the button's up message and down
// + 2 its double click.
UINT down_message(machine::MouseButton b) {
    switch (b) {
    case machine::MouseButton::right: return WM_RBUTTONDOWN;
    case machine::MouseButton::middle: return WM_MBUTTONDOWN;
    default: return WM_LBUTTONDOWN;
    }
}

// Bit 0x80 is "held", bit 0x01 flips on each fresh press. From 0, a press gives 0x81, auto-repeat
// leaves 0x81, release gives 0x01, the next press 0x80. The flip must be tested before the held
// bit is set. Key 0, which vk_of gives for no button, is ignored.
void set_key(BYTE* state, int vk, bool down) {
    if (vk <= 0 || vk > 255) return;
    if (down && !(state[vk] & 0x80)) state[vk] ^= 0x01;
    state[vk] = BYTE(down ? (state[vk] | 0x80) : (state[vk] & ~0x80));
}

WPARAM mouse_keys() {
    const BYTE* k = user().key_state;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
    if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
    if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
    return f;
}

// An empty result means the event is used up without a message: no window there, or the press was
// eaten on activation.
std::optional<MSG> route_mouse(const RawInput& ev) {
    auto& s = user();
    // Done before anything can drop the event, so key_state stays right, and so mouse_keys()
    // includes the button being pressed and leaves out the one being released.
    if (ev.action != machine::MouseAction::move) set_key(s.key_state, vk_of(ev.button), ev.action == machine::MouseAction::press);
    Window* w = find_window(s.capture);
    if (!w) w = hit_test(ev.pt, ev.seen_in);
    if (!w) return std::nullopt;
    HWND h = w->handle;
    UINT message = WM_MOUSEMOVE;
    if (ev.action == machine::MouseAction::release) {
        message = down_message(ev.button) + 1;
    } else if (ev.action == machine::MouseAction::press) {
        message = down_message(ev.button);
        Window* top = top_level_of(w);
        if (s.capture == HWND{} && top->handle != s.active) {
            LRESULT how = send(h, WM_MOUSEACTIVATE, Word(top->handle), MAKELONG(Word(HTCLIENT), Word(message)));
            if ((how == MA_ACTIVATE || how == MA_ACTIVATEANDEAT) && find_window(top->handle))
                activate(top->handle, WA_CLICKACTIVE);
            if (how == MA_ACTIVATEANDEAT || how == MA_NOACTIVATEANDEAT) {
                // An eaten press must not count as the first half of a double click.
                s.last_press.valid = false;
                return std::nullopt;
            }
            // The handler of WM_MOUSEACTIVATE or of the activation may have destroyed the window,
            // so it is looked up again before its class and origin are read.
            if ((w = find_window(h)) == nullptr) return std::nullopt;
        }
        auto& last = s.last_press;
        int half_x = GetSystemMetrics(SM_CXDOUBLECLK) / 2, half_y = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // The limits are inclusive. With a double-click width of 4, half_x is 2: after a press at
        // x = 100, one at 102 still pairs and one at 103 does not.
        bool twice = last.valid && last.window == h && last.button == ev.button &&
                     ev.time - last.time <= s.double_click_ms && std::abs(ev.pt.x - last.pt.x) <= half_x &&
                     std::abs(ev.pt.y - last.pt.y) <= half_y;
        // Without CS_DBLCLKS the second press stays a plain down message and becomes the new last
        // press.
        if (twice && (w->cls->style & CS_DBLCLKS)) {
            message += 2;
            last.valid = false;  // a third press starts over
        } else {
            last = {h, ev.button, ev.pt, ev.time, true};
        }
    }
    // Under capture the point may lie left of or above the window; -5 is then packed as 0xFFFB and
    // must be read back as signed.
    POINT o = screen_origin(w);
    LPARAM where = MAKELONG(Word(Integer(ev.pt.x - o.x)), Word(Integer(ev.pt.y - o.y)));
    return MSG{h, message, mouse_keys(), where, ev.time, ev.pt};
}

std::optional<MSG> route_key(const RawInput& ev) {
    auto& s = user();
    // Read before set_key overwrites it; it is what tells auto-repeat from a first press.
    bool was_down = (s.key_state[ev.vk & 0xFF] & 0x80) != 0;
    set_key(s.key_state, ev.vk, ev.down);
    HWND target = find_window(s.focus) ? s.focus : find_window(s.active) ? s.active : HWND{};
    if (target == HWND{}) return std::nullopt;
    // Taken after the update, so releasing Alt itself finds alt false; that is why VK_MENU is
    // tested by name below.
    bool alt = (s.key_state[VK_MENU] & 0x80) != 0;
    bool ctrl = (s.key_state[VK_CONTROL] & 0x80) != 0;
    // Without a focus window the active window gets system keys, as Windows does.
    bool sys = (alt && !ctrl) || ev.vk == VK_MENU || ev.vk == VK_F10 || find_window(s.focus) == nullptr;
    UINT message = ev.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, bit 29 Alt held, bit 30 was down before, bit 31 release. Without Alt, a
    // first press gives 0x00000001, a repeat 0x40000001, a release 0xC0000001.
    DWORD bits = 1;
    if (alt) bits |= 1u << 29;
    if (!ev.down || was_down) bits |= 1u << 30;
    if (!ev.down) bits |= 1u << 31;
    return MSG{target, message, WPARAM(ev.vk), LPARAM(bits), ev.time, s.cursor};
}

}  // namespace

// A message that fails the filter stays in cooked and keeps its place: later events are not routed
// until it is removed or forgotten. 0 for both first and last accepts every message.
bool find_input(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    auto& s = user();
    while (!s.cooked) {
        if (s.input.empty()) return false;
        RawInput ev = s.input.front();
        // Popped before routing, since route_mouse can send messages and a handler that asks for
        // input must not meet the same event again.
        s.input.pop_front();
        s.cooked = ev.key ? route_key(ev) : route_mouse(ev);
    }
    const MSG& m = *s.cooked;
    bool wanted = (filter == HWND{} || m.hwnd == filter || IsChild(filter, m.hwnd)) &&
                  ((first == 0 && last == 0) || (m.message >= first && m.message <= last));
    if (!wanted) return false;
    *msg = m;
    if (remove) s.cooked.reset();
    return true;
}

// Raw events still queued have no target yet, so only the routed message and the remembered press
// are dropped.
void forget_window_input(HWND h) {
    auto& s = user();
    if (s.cooked && s.cooked->hwnd == h) s.cooked.reset();
    if (s.last_press.window == h) s.last_press.valid = false;
}

void deliver_mouse(int x, int y, machine::MouseAction action, machine::MouseButton button, machine::WindowId seen_in) {
    auto& s = user();
    s.cursor = {Integer(x), Integer(y)};
    if (action != machine::MouseAction::move) set_key(s.async_key_state, vk_of(button), action == machine::MouseAction::press);
    RawInput ev;
    ev.action = action;
    ev.button = button;
    ev.pt = s.cursor;
    ev.time = now_ms();
    // A larger id is no window handle; cut to 16 bits, 0x10005 would name window 5.
    ev.seen_in = seen_in <= 0xFFFF ? HWND{Word(seen_in)} : HWND{};
    // Only the newest entry is merged, so a press or key between two moves keeps its place and the
    // position before it.
    if (action == machine::MouseAction::move && !s.input.empty() && !s.input.back().key &&
        s.input.back().action == machine::MouseAction::move) {
        s.input.back() = ev;
        return;
    }
    s.input.push_back(ev);
}

void deliver_key(int vk, bool down) {
    auto& s = user();
    set_key(s.async_key_state, vk, down);
    RawInput ev;
    ev.key = true;
    ev.vk = vk & 0xFF;
    ev.down = down;
    ev.time = now_ms();
    ev.pt = s.cursor;
    s.input.push_back(ev);
}

void deliver_window_command(machine::WindowId window, WPARAM command) {
    PostMessage(HWND{Word(window)}, WM_SYSCOMMAND, command, 0);
}

void deliver_window_moved(machine::WindowId window, int x, int y) {
    Window* w = find_window(HWND{Word(window)});
    if (!w || w->is_child()) return;
    int dx = x - w->rect.left, dy = y - w->rect.top;
    if (dx == 0 && dy == 0) return;
    // Size is kept: (10, 10, 110, 60) moved to (30, 15) becomes (30, 15, 130, 65).
    w->rect = {Integer(x), Integer(y), Integer(w->rect.right + dx), Integer(w->rect.bottom + dy)};
    w->told.bounds = {w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
    send(w->handle, WM_MOVE, 0, MAKELONG(Word(x), Word(y)));
}

}  // namespace win16

using namespace win16;

HWND WindowFromPoint(POINT screen) {
    Window* w = hit_test(screen);
    return w ? w->handle : HWND{};
}

// Looks one level down only and, unlike deepest, counts hidden and disabled children too. A point
// outside the client area gives null, one on no child gives the parent.
HWND ChildWindowFromPoint(HWND parent, POINT client) {
    Window* p = find_window(parent);
    if (!p || !contains(RECT{0, 0, Integer(p->width()), Integer(p->height())}, client)) return HWND{};
    for (HWND c : p->children)
        if (contains(window_of(c).rect, client)) return c;
    return parent;
}

HWND SetCapture(HWND h) {
    auto& s = user();
    HWND old = find_window(s.capture) ? s.capture : HWND{};
    if (!find_window(h)) return old;
    // Stored before the old holder is told, so its handler already sees the new capture.
    s.capture = h;
    if (old != HWND{} && old != h) send(old, WM_CAPTURECHANGED, 0, LPARAM(Word(h)));
    return old;
}

void ReleaseCapture() {
    auto& s = user();
    HWND old = s.capture;
    // Cleared first, so a handler that calls ReleaseCapture again sends nothing more.
    s.capture = HWND{};
    if (find_window(old)) send(old, WM_CAPTURECHANGED, 0, 0);
}

HWND GetCapture() { return find_window(user().capture) ? user().capture : HWND{}; }

void GetCursorPos(POINT* p) {
    if (p) *p = user().cursor;
}

void SetCursorPos(int x, int y) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // width of 640 gives 0 to 639.
    x = std::clamp(x, 0, std::max(GetSystemMetrics(SM_CXSCREEN) - 1, 0));
    y = std::clamp(y, 0, std::max(GetSystemMetrics(SM_CYSCREEN) - 1, 0));
    deliver_mouse(x, y, machine::MouseAction::move);
}

// The state as of the last routed event, so it agrees with the message being handled even when
// later keys are already queued.
int GetKeyState(int vk) {
    BYTE b = user().key_state[vk & 0xFF];
    return Integer((b & 0x80 ? 0x8000 : 0) | (b & 0x01));
}

int GetAsyncKeyState(int vk) {
    BYTE b = user().async_key_state[vk & 0xFF];
    return Integer(b & 0x80 ? 0x8000 : 0);
}

UINT GetDoubleClickTime() { return user().double_click_ms; }

// 0 puts back the default of 500 ms.
void SetDoubleClickTime(UINT ms) { user().double_click_ms = ms ? ms : 500; }
