// The message queue: posting, sending, taking messages in the platform's order, and nested loops.
#include <algorithm>
#include <array>

#include "system/machine/Clock.h"
#include "system/machine/Machine.h"
#include "system/win16/Shell.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// A ring of host pointers: a token outlives its message unless more than the ring's size of
// pointer-carrying messages are nested inside it.
constexpr std::size_t pointer_slots = 1024;
std::array<const void*, pointer_slots> pointers{};
std::size_t next_pointer = 0;

// A range of 0 to 0 means no limit, not message 0 alone.
bool in_range(UINT m, UINT first, UINT last) {
    return (first == 0 && last == 0) || (m >= first && m <= last);
}

bool for_window(HWND h, HWND filter) {
    return filter == HWND{} || h == filter || IsChild(filter, h);
}

bool take(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    // Every turn of every loop passes here, after whatever the drivers handled in the wait: the
    // place where the shell shows its icons to a tray host that was replaced meanwhile.
    tray_catch_up();
    auto& s = user();
    // The order of the sources is the priority: posted messages, quit, input, painting, timers. A
    // later source is asked only when the earlier ones have nothing that passes the filter.
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (!for_window(it->hwnd, filter) || !in_range(it->message, first, last)) continue;
        *msg = *it;
        if (remove) s.posted.erase(it);
        return true;
    }
    // WM_QUIT waits until no posted message fits, and then ignores both window and range filter.
    // It is built from quit_code, so a look without removal leaves it pending.
    if (s.quit_code) {
        *msg = MSG{HWND{}, WM_QUIT, WPARAM(*s.quit_code), 0, now_ms(), s.cursor};
        if (remove) s.quit_code.reset();
        return true;
    }
    if (find_input(msg, filter, first, last, remove)) return true;
    // There is no remove flag to pass: a paint request stands until the window's update area is
    // dealt with, which DispatchMessage makes sure of.
    if (in_range(WM_PAINT, first, last) && find_paint(msg, filter)) return true;
    if (in_range(WM_TIMER, first, last) && find_timer(msg, filter, remove)) return true;
    return false;
}

bool take_and_note(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    if (!take(msg, filter, first, last, remove)) return false;
    // Only a message really taken changes what GetMessageTime and GetMessagePos report; a peek
    // that leaves it does not.
    if (remove) {
        user().message_time = msg->time;
        user().message_pos = msg->pt;
    }
    return true;
}

// One turn of the loop ends: what was drawn goes to the screen, then the clock waits.
void idle(HWND filter) {
    present_surfaces();
    // The earliest deadline among the timers the filter lets through bounds the wait; with no such
    // timer it stays empty.
    std::optional<machine::Millis> deadline;
    for (const Timer& t : user().timers)
        if (for_window(t.window, filter) && (!deadline || t.deadline < *deadline)) deadline = t.deadline;
    if (machine::installed() && machine::current().clock)
        machine::current().clock->wait_until(deadline);
}

}  // namespace

LPARAM pointer_param(const void* pointer) {
    if (!pointer) return 0;
    std::size_t slot = next_pointer;
    next_pointer = (next_pointer + 1) % pointer_slots;
    pointers[slot] = pointer;
    // The high word 0x4000 marks a token and the low word is the slot, so slot 5 gives 0x40000005.
    // Null becomes 0, which param_pointer turns back into null.
    return LPARAM(0x40000000 | slot);
}

void* param_pointer(LPARAM token) {
    DWORD v = DWORD(token);
    // Values without the mark or with a slot past the ring give null: 0x40000400 names slot 1024,
    // one too many.
    if ((v & 0xFFFF0000u) != 0x40000000u || (v & 0xFFFF) >= pointer_slots) return nullptr;
    return const_cast<void*>(pointers[v & 0xFFFF]);
}

// Returns true when done says so and false on WM_QUIT. The two guards undo the changes on every
// way out; modal is declared last and so runs first, restoring the window's mark before the other
// windows are enabled again.
bool run_modal_loop(const std::function<bool()>& done, const ModalOptions& options) {
    struct Reenable {
        std::vector<HWND> windows;
        ~Reenable() {
            for (auto it = windows.rbegin(); it != windows.rend(); ++it)
                if (IsWindow(*it)) EnableWindow(*it, TRUE);
        }
    } disabled;
    // The window is marked for the loop's length, and left as the caller had it.
    struct Modal {
        // Holds the earlier mark, so a loop nested on a window that was already modal does not
        // clear it.
        HWND window;
        bool was;
        ~Modal() {
            if (window != HWND{} && IsWindow(window)) set_modal(window, was);
        }
    } modal{options.window, false};
    if (Window* w = find_window(options.window)) {
        modal.was = w->modal;
        set_modal(options.window, true);
    }
    auto disable = [&](HWND h) {
        // A window that is already disabled is not recorded. Otherwise an inner loop would, on
        // ending, enable windows that an outer one still wants disabled.
        if (h == HWND{} || h == options.window || !IsWindow(h) || !IsWindowEnabled(h)) return;
        EnableWindow(h, FALSE);
        disabled.windows.push_back(h);
    };
    if (options.disable == ModalOptions::Disable::owner) {
        disable(options.owner);
    } else if (options.disable == ModalOptions::Disable::all_visible) {
        // A copy, so that the walk holds even if top_levels changes while windows are being
        // disabled.
        std::vector<HWND> list = user().top_levels;
        for (HWND h : list)
            if (IsWindowVisible(h)) disable(h);
    }
    MSG msg;
    while (!done()) {
        if (!GetMessage(&msg, HWND{}, 0, 0)) {
            // The quit was consumed by GetMessage, so it is posted again for the loop outside this
            // one; nested loops unwind one after another.
            PostQuitMessage(int(Integer(msg.wParam)));
            return false;
        }
        if (options.filter && options.filter(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return true;
}

}  // namespace win16

using namespace win16;

BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    MSG local;
    if (!msg) msg = &local;
    while (!take_and_note(msg, window, first, last, true)) idle(window);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    MSG local;
    if (!msg) msg = &local;
    if (take_and_note(msg, window, first, last, (remove & PM_REMOVE) != 0)) return TRUE;
    // A program that polls with PeekMessage may never reach idle, so its drawing is brought to the
    // screen here.
    present_surfaces();
    return FALSE;
}

void WaitMessage() {
    // Looks without removing and calls take directly, so the message stays for the next GetMessage
    // and the noted time and position are untouched.
    MSG msg;
    while (!take(&msg, HWND{}, 0, 0, false)) idle(HWND{});
}

BOOL PostMessage(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
    // A null handle is accepted as a message for no window; a handle that names no window is
    // refused.
    if (h != HWND{} && !IsWindow(h)) return FALSE;
    auto& s = user();
    s.posted.push_back(MSG{h, message, wparam, lparam, now_ms(), s.cursor});
    return TRUE;
}

bool win16::message_waiting(HWND window, UINT message) {
    const auto& posted = user().posted;
    return std::any_of(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window && m.message == message; });
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
    return send(h, message, wparam, lparam);
}

// Kept apart from the posted messages, so a second call before the quit is taken just replaces the
// code.
void PostQuitMessage(int exit_code) { user().quit_code = exit_code; }

DWORD GetMessageTime() { return user().message_time; }

DWORD GetMessagePos() {
    POINT p = user().message_pos;
    return DWORD(MAKELONG(Word(p.x), Word(p.y)));
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER) {
        for (const Timer& t : user().timers) {
            if (t.window == msg->hwnd && t.id == msg->wParam && t.proc) {
                TIMERPROC proc = t.proc;
                // A timer with a procedure bypasses the window. The return right after the call
                // matters, as the procedure may set or kill timers and so upset the list being
                // walked.
                proc(msg->hwnd, WM_TIMER, t.id, now_ms());
                return 0;
            }
        }
    }
    Window* w = find_window(msg->hwnd);
    if (!w) return 0;
    if (msg->message != WM_PAINT) return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // Kept to compare after the call. The window is then looked up afresh, because its procedure
    // may have destroyed it.
    RECT before = w->update;
    LRESULT r = send(msg->hwnd, WM_PAINT, msg->wParam, msg->lParam);
    // A window procedure that neither painted nor passed WM_PAINT on would be asked again for ever.
    if ((w = find_window(msg->hwnd)) != nullptr && w->update == before) {
        w->update = {};
        w->erase = false;
    }
    return r;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    int vk = msg->wParam;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    int ch = 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) {
            // Ctrl with a letter gives the control codes 1 to 26: Ctrl+C is 3.
            ch = vk - 'A' + 1;
        } else {
            // Shift and Caps Lock cancel each other: upper case results when exactly one of them
            // is on.
            ch = (shift != caps) ? vk : vk - 'A' + 'a';
        }
    } else if (ctrl) {
        ch = vk == VK_RETURN ? '\n' : vk == VK_BACK ? 0x7F : vk == VK_ESCAPE ? 0x1B : 0;
    } else if (vk >= '0' && vk <= '9') {
        static constexpr char shifted[] = ")!@#$%^&*(";
        // Indexed by the digit, so the string begins with the sign above 0: Shift+2 picks '@'.
        ch = shift ? shifted[vk - '0'] : vk;
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) {
        ch = '0' + (vk - VK_NUMPAD0);
    } else {
        switch (vk) {
        case VK_SPACE: ch = ' '; break;
        case VK_RETURN: ch = '\r'; break;
        case VK_ESCAPE: ch = 0x1B; break;
        case VK_BACK: ch = 0x08; break;
        case VK_TAB: ch = 0x09; break;
        case VK_MULTIPLY: ch = '*'; break;
        case VK_ADD: ch = '+'; break;
        case VK_SUBTRACT: ch = '-'; break;
        case VK_DECIMAL: ch = '.'; break;
        case VK_DIVIDE: ch = '/'; break;
        case VK_OEM_PLUS: ch = shift ? '+' : '='; break;
        case VK_OEM_COMMA: ch = shift ? '<' : ','; break;
        case VK_OEM_MINUS: ch = shift ? '_' : '-'; break;
        case VK_OEM_PERIOD: ch = shift ? '>' : '.'; break;
        default: break;
        }
    }
    // 0 stands for a key without a character, and nothing is queued for it.
    if (ch == 0) return FALSE;
    // The character comes next, before anything else already queued.
    user().posted.push_front(MSG{msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                                 WPARAM(ch), msg->lParam, msg->time, msg->pt});
    return TRUE;
}
