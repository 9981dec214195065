// The default window procedure, the standard colours, the system metrics and the beep.
#include <algorithm>
#include <cstring>

#include "system/machine/Machine.h"
#include "system/win16/Gdi.h"
#include "system/win16/UserState.h"

namespace win16 {
namespace {

// Answers the messages that window procedures pass on, and serves colours, metrics and the beep
// from the shared user state and the machine's display. DefWindowProc looks the window up first,
// then either changes its record directly or calls window functions and sends further messages, so
// other window procedures can run inside it. The colours live in user().sys_colors, which
// SetSysColors changes and background erasing reads through GetSysColor. With no display
// installed, the screen counts as 640 by 480 and the beep does nothing.
machine::Display* display() {
    return machine::installed() ? machine::current().display : nullptr;
}

LRESULT erase_background(HWND h, HDC dc) {
    Window* w = find_window(h);
    if (!w || w->cls->background == HBRUSH{} || dc == HDC{}) return 0;
    RECT rc;
    GetClientRect(h, &rc);
    Word b = Word(w->cls->background);
    // hbrBackground may name a system colour (COLOR_x + 1) instead of a brush.
    if (b <= 25) {
        // A value of 6 becomes index 5, which is white in the initial scheme. This brush exists
        // for one fill and is deleted here, while the class brush below stays with its class.
        HBRUSH brush = CreateSolidBrush(GetSysColor(b - 1));
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    } else {
        FillRect(dc, &rc, w->cls->background);
    }
    return 1;
}

}  // namespace
}  // namespace win16

using namespace win16;

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = find_window(h);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(h);
        return 0;
    case WM_ERASEBKGND:
        return erase_background(h, HDC{wparam});
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_PRINT:
        return print_window(h, HDC{wparam}, lparam);
    case WM_SYSCOMMAND:
        switch (wparam & 0xFFF0) {
        // Closing goes through WM_CLOSE instead of straight to DestroyWindow, so the window's own
        // procedure can answer first and keep the window open.
        case SC_CLOSE: SendMessage(h, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); break;
        case SC_RESTORE: ShowWindow(h, SW_RESTORE); break;
        case SC_MAXIMIZE: ShowWindow(h, SW_SHOWMAXIMIZED); break;
        default: break;
        }
        return 0;
    case WM_SETTEXT: {
        auto* text = static_cast<const char*>(param_pointer(lparam));
        w->text = text ? text : "";
        if (!w->is_child()) sync_display(h);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = static_cast<char*>(param_pointer(lparam));
        if (!buffer || wparam == 0) return 0;
        // wparam counts the NUL: a size of 5 turns "Window" into "Wind" and returns 4. Zero is
        // refused above because the subtraction would wrap.
        std::size_t n = std::min<std::size_t>(w->text.size(), wparam - 1u);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return LRESULT(w->text.size());
    case WM_ACTIVATE:
        if (LOWORD(wparam) != WA_INACTIVE && HIWORD(DWORD(lparam)) == 0) SetFocus(h);
        return 0;
    case WM_MOUSEACTIVATE:
        if (w->is_child()) {
            // A nonzero answer from the parent wins. A parent that is itself a child and ends up
            // here asks its own parent in turn.
            if (LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wparam, lparam)) return r;
        }
        return MA_ACTIVATE;
    default:
        return 0;
    }
}

DWORD GetSysColor(int index) {
    if (index < 0 || index >= 25) return 0;
    return user().sys_colors[index];
}

void SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    for (int i = 0; i < count; ++i)
        if (indexes[i] >= 0 && indexes[i] < 25) user().sys_colors[indexes[i]] = colors[i];
    // The handlers may create, destroy or reorder windows, which would invalidate iterators into
    // the live list, so the loop walks a copy.
    std::vector<HWND> list = user().top_levels;
    for (HWND t : list) SendMessage(t, WM_SYSCOLORCHANGE, 0, 0);
}

int GetSystemMetrics(int index) {
    machine::ScreenSize screen = display() ? display()->screen_size() : machine::ScreenSize{640, 480};
    switch (index) {
    case SM_CXSCREEN: return screen.width;
    case SM_CYSCREEN: return screen.height;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CYCAPTION: return 19;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

void MessageBeep(UINT type) {
    if (machine::Display* d = display()) d->beep(type);
}
