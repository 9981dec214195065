// A window that owns a tray icon through Shell_NotifyIcon and records the shell's callback messages.
#pragma once

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "system/win16/UserIcons.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/Shell.h"
#include "system/win16/User.h"

namespace desktop {

// Plays the program's side of a tray icon: a hidden, zero-sized window registers an icon with the
// shell, and the window procedure stores each callback with the cursor position at that moment.
// The procedure finds its object through one static pointer, so only one owner may live at a time.
// Tests pump the message queue before looking at the stored callbacks.
constexpr UINT TrayCallback = WM_USER + 100;

class TrayOwner {
public:
    TrayOwner() {
        current_ = this;
        WNDCLASS wc;
        wc.lpfnWndProc = &TrayOwner::proc;
        wc.lpszClassName = "TestTrayOwner";
        RegisterClass(&wc);
        window = CreateWindow("TestTrayOwner", "", WS_POPUP, 0, 0, 0, 0, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    }
    ~TrayOwner() {
        if (IsWindow(window)) DestroyWindow(window);
        current_ = nullptr;
    }

    // NIM_ADD or NIM_MODIFY with a resource picture and a tip.
    bool notify(DWORD message, const std::string& picture, const std::string& tip) {
        std::array<Byte, 89> record{};
        HICON icon = picture.empty() ? HICON{} : LoadIcon(HINSTANCE{}, picture.c_str());
        put(record, 0, 89);
        put(record, 4, static_cast<Word>(window));
        put(record, 8, 0);
        // The icon flag is set only when a picture was loaded, so an empty name sends the tip
        // without a picture.
        put(record, 12, NIF_MESSAGE | NIF_TIP | (icon != HICON{} ? NIF_ICON : 0));
        put(record, 16, TrayCallback);
        put(record, 20, static_cast<Word>(icon));
        // Cut at 63 bytes; the zeroed record supplies the terminator.
        std::memcpy(record.data() + 24, tip.data(), std::min<std::size_t>(tip.size(), 63));
        win16::FarAlias far(record.data(), 89);
        return win16::shell_notify_icon(message, win16::flat_of(far.ptr())) != 0;
    }
    bool remove() {
        std::array<Byte, 89> record{};
        put(record, 0, 89);
        put(record, 4, static_cast<Word>(window));
        win16::FarAlias far(record.data(), 89);
        return win16::shell_notify_icon(NIM_DELETE, win16::flat_of(far.ptr())) != 0;
    }

    // The 0 must match the icon number that notify() writes at offset 8.
    machine::TrayIconId id() const { return {machine::WindowId(static_cast<Word>(window)), 0}; }

    struct Callback {
        UINT mouse = 0;  // WM_LBUTTONDOWN, …
        POINT cursor{};  // GetCursorPos when it was handled
    };
    std::vector<Callback> callbacks;
    std::vector<UINT> mouse_messages() const {
        std::vector<UINT> out;
        for (const Callback& c : callbacks) out.push_back(c.mouse);
        return out;
    }

    HWND window{};

private:
    // Writes the lowest byte first, whatever the machine's own order: 0x1234 is stored as 34 12 00
    // 00.
    static void put(std::array<Byte, 89>& r, std::size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i) r[at + std::size_t(i)] = Byte(v >> (8 * i));
    }
    static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == TrayCallback && current_) {
            Callback c;
            // The shell passes the mouse message in the low word of lParam.
            c.mouse = UINT(l & 0xFFFF);
            GetCursorPos(&c.cursor);
            current_->callbacks.push_back(c);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    }
    static inline TrayOwner* current_ = nullptr;
};

}  // namespace desktop
