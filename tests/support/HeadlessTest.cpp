// The recording window class shared by the tests.
#include "tests/support/HeadlessTest.h"

#include <algorithm>

namespace support {

// Windows of the two registered classes share one procedure, which logs a message, offers it to
// the window's own handler and otherwise passes it to DefWindowProc. The procedure gets no object,
// so it finds the recorder through this static pointer: the newest one built receives the
// messages.
RecordingWindows* RecordingWindows::current_ = nullptr;

RecordingWindows::RecordingWindows() {
    current_ = this;
    WNDCLASS wc;
    wc.lpfnWndProc = &RecordingWindows::proc;
    wc.lpszClassName = "Recording";
    RegisterClass(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "RecordingDbl";
    RegisterClass(&wc);
}

RecordingWindows::~RecordingWindows() {
    // A newer recorder may have taken over, and its pointer must survive this one's end.
    if (current_ == this) current_ = nullptr;
}

LRESULT RecordingWindows::proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    RecordingWindows* self = current_;
    if (!self) return DefWindowProc(h, m, w, l);
    // Logging comes before the handler, so messages sent from inside it appear after their cause.
    self->log.push_back({h, m, w, l});
    auto it = self->handlers_.find(Word(h));
    if (it != self->handlers_.end()) {
        Handler handler = it->second;  // a copy: the handler may replace itself
        // An empty result means the handler merely looked on, and default handling follows.
        if (auto r = handler(h, m, w, l)) return *r;
    }
    return DefWindowProc(h, m, w, l);
}

HWND RecordingWindows::top(int x, int y, int w, int h, DWORD style, HWND owner, DWORD ex_style, LPCSTR cls) {
    return CreateWindowEx(ex_style, cls, "", style, x, y, w, h, owner, HMENU{}, HINSTANCE{}, nullptr);
}

HWND RecordingWindows::child(HWND parent, int x, int y, int w, int h, DWORD style, LPCSTR cls) {
    return CreateWindow(cls, "", style | WS_CHILD, x, y, w, h, parent, HMENU{}, HINSTANCE{}, nullptr);
}

std::vector<Received> RecordingWindows::of(UINT message, HWND window) const {
    // A zero window matches every window.
    std::vector<Received> out;
    for (const Received& r : log)
        if (r.message == message && (window == HWND{} || r.hwnd == window)) out.push_back(r);
    return out;
}

std::vector<UINT> RecordingWindows::sequence(HWND window, const std::vector<UINT>& interesting) const {
    std::vector<UINT> out;
    for (const Received& r : log)
        if (r.hwnd == window && std::find(interesting.begin(), interesting.end(), r.message) != interesting.end())
            out.push_back(r.message);
    return out;
}

}  // namespace support
