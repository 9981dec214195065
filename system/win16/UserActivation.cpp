// Enabled state, the active window and the keyboard focus.
#include "system/win16/UserActivation.h"

#include "system/win16/UserState.h"

namespace win16 {

// Moves activation and the keyboard focus between windows, both held as handles in the shared
// user() state. Messages are sent synchronously and their handlers may change that state or
// destroy windows, so handles are looked up again between steps. The old window is told first,
// then focus inside it is dropped, and only then is the new window recorded, raised and told. A
// null result means either that nothing was active or that h was refused.
HWND activate(HWND h, WPARAM how) {
    auto& s = user();
    HWND old = find_window(s.active) ? s.active : HWND{};
    Window* w = find_window(h);
    if (h != HWND{} && (!w || w->is_child())) return HWND{};
    if (old == h) return old;
    if (old != HWND{}) {
        send(old, WM_NCACTIVATE, FALSE);
        send(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(Word(h), IsIconic(old) ? 1 : 0));
    }
    if (s.focus != HWND{} && (s.focus == old || IsChild(old, s.focus))) {
        HWND f = s.focus;
        s.focus = HWND{};
        send(f, WM_KILLFOCUS);
    }
    if (h != HWND{} && !find_window(h)) h = HWND{};
    s.active = h;
    if (old != HWND{}) sync_display(old);
    if (h == HWND{}) return old;
    raise_window(&window_of(h));
    send(h, WM_NCACTIVATE, TRUE);
    send(h, WM_ACTIVATE, how, MAKELONG(Word(old), IsIconic(h) ? 1 : 0));
    sync_display(h);
    return old;
}

void activate_another(HWND leaving) {
    auto& s = user();
    // The owner test passes over windows owned by the one leaving; its own owner is tried first,
    // then the top-level list in order.
    auto eligible = [leaving](HWND h) {
        Window* w = find_window(h);
        return w && h != leaving && !w->destroying && w->visible_flag() && w->enabled_flag() &&
               !w->iconic && w->owner != leaving;
    };
    HWND next{};
    Window* l = find_window(leaving);
    if (l && eligible(l->owner)) {
        next = l->owner;
    } else {
        for (HWND h : s.top_levels)
            if (eligible(h)) {
                next = h;
                break;
            }
    }
    activate(next, WA_ACTIVE);
}

void drop_focus_within(HWND h) {
    auto& s = user();
    if (s.focus == h || IsChild(h, s.focus)) SetFocus(HWND{});
}

}  // namespace win16

using namespace win16;

// Returns whether the window was disabled before, not success: enabling a disabled window gives
// TRUE, and repeating the call gives FALSE.
BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = find_window(h);
    if (!w) return FALSE;
    bool was_disabled = !w->enabled_flag();
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        send(h, WM_ENABLE, TRUE);
    } else if (!enable && !was_disabled) {
        // Set before any message goes out, so handlers already find the window disabled.
        w->style |= WS_DISABLED;
        auto& s = user();
        drop_focus_within(h);
        if (s.capture == h || IsChild(h, s.capture)) ReleaseCapture();
        send(h, WM_ENABLE, FALSE);
    }
    return was_disabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND h) {
    Window* w = find_window(h);
    return w && w->enabled_flag() ? TRUE : FALSE;
}

HWND SetActiveWindow(HWND h) {
    Window* w = find_window(h);
    if (!w || w->is_child()) return HWND{};
    return activate(h, WA_ACTIVE);
}

HWND GetActiveWindow() { return find_window(user().active) ? user().active : HWND{}; }

HWND SetFocus(HWND h) {
    auto& s = user();
    HWND before = find_window(s.focus) ? s.focus : HWND{};
    if (h == HWND{}) {
        s.focus = HWND{};
        if (before != HWND{}) send(before, WM_KILLFOCUS);
        return before;
    }
    Window* w = find_window(h);
    if (!w) return HWND{};
    HWND top = top_level_of(w)->handle;
    if (s.active != top) activate(top, WA_ACTIVE);
    if (!find_window(h)) return before;
    // Read again because activation handlers may have moved the focus; the caller still gets the
    // window focused at entry.
    HWND old = find_window(s.focus) ? s.focus : HWND{};
    if (old == h) return before;
    if (old != HWND{}) send(old, WM_KILLFOCUS, Word(h));
    if (!find_window(h)) return before;
    s.focus = h;
    send(h, WM_SETFOCUS, Word(old));
    return before;
}

HWND GetFocus() { return find_window(user().focus) ? user().focus : HWND{}; }
