// Shell_NotifyIcon declared and called through the bridge, seen and worked by the headless notification area.
#include "system/drivers/headless/HeadlessTray.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <vector>

#include "system/drivers/headless/HeadlessMachine.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/Shell.h"
#include "system/win16/User.h"
#include "tray/Call32.h"

namespace {

// Sends a hand-built icon record through Call32Declare and Call32Invoke and checks what the
// headless notification area recorded, showed and posted back. SetUp fills the record and declares
// the function, send passes the record on, and key names the same icon to the tray by window
// handle and id 0. The window both owns the icon and receives its callback messages, so the click
// tests read their results from its queue.
class HeadlessTrayTest : public ::testing::Test {
protected:
    headless::HeadlessMachine machine;
    HWND w{};
    std::array<Byte, 89> record{};
    // Built over record before SetUp fills it; the bytes written later must still reach the shell,
    // as the first test compares.
    win16::FarAlias far{record.data(), 89};
    LongInt notify_id = -1;

    void SetUp() override {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "TrayHost";
        RegisterClass(&wc);
        w = CreateWindow("TrayHost", "", WS_POPUP, 0, 0, 1, 1, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
        // Fields sit at fixed offsets: size at 0, window at 4, flags at 12, callback message at
        // 16, tip from 24. The id at 8 and the icon at 20 stay 0.
        put(0, 89);
        put(4, static_cast<Word>(w));
        put(12, NIF_MESSAGE | NIF_TIP);
        put(16, WM_USER + 100);
        record[24] = 'h';
        record[25] = 'i';
        notify_id = Call32Declare("Shell_NotifyIcon", "shell32", "ip");
    }
    // Stores the low byte first, so WM_USER + 100, which is 0x464, becomes 64 04 00 00.
    void put(std::size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i) record[at + std::size_t(i)] = Byte(v >> (8 * i));
    }
    machine::TrayIconId key() const { return {static_cast<Word>(w), 0}; }
    LongInt send(DWORD message) { return Call32Invoke(LongInt(message), far.ptr(), notify_id); }
};

TEST_F(HeadlessTrayTest, TheProgramsRecordReachesTheShellThroughTheBridge) {
    ASSERT_EQ(notify_id, 0);
    EXPECT_EQ(send(NIM_ADD), 1);
    // A second add for the same window and id is refused, yet it still counts as a call, hence two
    // entries below.
    EXPECT_EQ(send(NIM_ADD), 0);
    const auto& calls = machine.tray().tray_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].record, std::vector<std::uint8_t>(record.begin(), record.end()));
    EXPECT_EQ(headless::describe(calls[1]), "Shell_NotifyIcon NIM_ADD 89 bytes -> FALSE");
    ASSERT_NE(machine.tray().tray_icon(key()), nullptr);
    EXPECT_EQ(machine.tray().tray_icon(key())->tip, "hi");
    char expected[40];
    std::snprintf(expected, sizeof expected, "tray add 0x%04X:0 \"hi\"", unsigned(static_cast<Word>(w)));
    EXPECT_EQ(headless::describe(machine.tray().tray_events().at(0)), expected);
    EXPECT_EQ(send(NIM_DELETE), 1);
    EXPECT_TRUE(machine.tray().tray_shown().empty());
}

TEST_F(HeadlessTrayTest, AClickMovesTheCursorAndPostsPressAndRelease) {
    send(NIM_ADD);
    machine.tray().tray_click(key(), 1000, 750, machine::MouseButton::right);
    std::vector<LPARAM> got;
    MSG m;
    while (PeekMessage(&m, w, WM_USER + 100, WM_USER + 100, PM_REMOVE)) got.push_back(m.lParam);
    EXPECT_EQ(got, (std::vector<LPARAM>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p, (POINT{1000, 750}));
}

TEST_F(HeadlessTrayTest, ADoubleClickIsTheShellsFourMessages) {
    send(NIM_ADD);
    machine.tray().tray_double_click(key(), 5, 5);
    std::vector<LPARAM> got;
    MSG m;
    while (PeekMessage(&m, w, WM_USER + 100, WM_USER + 100, PM_REMOVE)) got.push_back(m.lParam);
    EXPECT_EQ(got, (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
}

TEST_F(HeadlessTrayTest, ANewTrayHostIsGivenEveryIconAgain) {
    send(NIM_ADD);
    machine.tray().replace_tray_host();
    machine.pump();  // the loop's next turn
    ASSERT_EQ(machine.tray().tray_shown().size(), 1u);
    EXPECT_EQ(machine.tray().tray_shown()[0].second.tip, "hi");
    // The last event must be an add, which shows the icon was handed over again and not merely
    // left in the list.
    EXPECT_EQ(machine.tray().tray_events().back().kind, headless::TrayEvent::Kind::added);
}

}  // namespace
