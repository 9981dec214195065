// Shared test fixtures: a fresh headless machine per test, and windows that record their messages.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/User.h"

class HeadlessTest : public ::testing::Test {
protected:
    headless::HeadlessMachine machine;
};

namespace support {

struct Received {
    HWND hwnd{};
    UINT message = 0;
    WPARAM wparam = 0;
    LPARAM lparam = 0;
};

// Registers "Recording" and "RecordingDbl" (CS_DBLCLKS); their windows log every message they
// get and answer through DefWindowProc unless a handler of their own answers first.
class RecordingWindows {
public:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    RecordingWindows();
    ~RecordingWindows();

    HWND top(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, HWND owner = HWND{},
             DWORD ex_style = 0, LPCSTR cls = "Recording");
    HWND child(HWND parent, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE,
               LPCSTR cls = "Recording");
    void on(HWND window, Handler handler) { handlers_[Word(window)] = std::move(handler); }

    std::vector<Received> log;
    // The messages of one kind, in order; with a window, only that window's.
    std::vector<Received> of(UINT message, HWND window = HWND{}) const;
    // The names of the messages a window got, in order, limited to those in `interesting`.
    std::vector<UINT> sequence(HWND window, const std::vector<UINT>& interesting) const;

private:
    static LRESULT proc(HWND, UINT, WPARAM, LPARAM);
    static RecordingWindows* current_;
    std::map<Word, Handler> handlers_;
};

}  // namespace support
