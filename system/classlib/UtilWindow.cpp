// The hidden utility windows: a private window class whose procedure hands messages to methods.
#include "system/classlib/UtilWindow.h"

#include "system/classlib/Classes.h"

#include <unordered_map>

#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

constexpr const char* class_name = "TPUtilWindow";

// Entries are keyed by the handle cut to a Word, the form in which the functions below look them
// up.
struct UtilWindows {
    bool registered = false;
    std::unordered_map<Word, TWndMethod> methods;
};

UtilWindows& state() {
    static UtilWindows s;
    return s;
}

// Throwing away the whole state also clears registered, so the next AllocateHWnd registers the
// class again.
win16::ResetHook reset_hook([] { state() = UtilWindows{}; });

LRESULT util_window_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto& methods = state().methods;
    auto it = methods.find(Word(window));
    // This covers messages sent while CreateWindowEx is still running, before AllocateHWnd has
    // stored the method, and those sent by DestroyWindow after DeallocateHWnd has erased it.
    if (it == methods.end()) return DefWindowProc(window, msg, wparam, lparam);
    // The copy keeps the call alive if the method deallocates this window or frees its owner.
    TWndMethod method = it->second;
    TMessage message{msg, wparam, lparam, 0};
    method(message);
    return message.Result;
}

}  // namespace
}  // namespace classlib

HWND AllocateHWnd(TWndMethod method) {
    auto& s = classlib::state();
    if (!s.registered) {
        WNDCLASS wc;
        wc.lpfnWndProc = classlib::util_window_proc;
        wc.lpszClassName = classlib::class_name;
        RegisterClass(&wc);
        s.registered = true;
    }
    HWND window = CreateWindowEx(WS_EX_TOOLWINDOW, classlib::class_name, "", WS_POPUP, 0, 0, 0, 0,
                                 HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    if (window == HWND{}) throw EOutOfResources("Error creating window");
    // Stored after the check, so a failed creation leaves no entry behind.
    s.methods[Word(window)] = method;
    return window;
}

void DeallocateHWnd(HWND window) {
    // The entry goes first: the messages of the destruction then get the default answer and don't
    // reach an object that may be in its own destructor, as a TTimer is.
    classlib::state().methods.erase(Word(window));
    DestroyWindow(window);
}

const void* utility_window_object(HWND window) {
    auto& methods = classlib::state().methods;
    auto it = methods.find(Word(window));
    return it == methods.end() ? nullptr : it->second.method().Data;
}
