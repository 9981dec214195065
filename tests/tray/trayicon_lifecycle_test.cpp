// The tray component's life: ending the program without the shell, the icon deleted before its window, nothing left behind.
#include <functional>
#include <string>
#include <vector>

#include "system/runtime/ExitProc.h"
#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/KernelModule.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/Shell.h"
#include "system/win16/User.h"
#include "system/win16/Win32Modules.h"
#include "tests/tray/trayicon_fixture.h"

namespace trayicon_test {
namespace {

using TrayIconLifecycle = TrayIconTest;

// Checks how a tray component starts and ends: construction without a usable shell must halt the
// program, and destruction must remove the icon first and leave nothing behind. The tests take
// counts of windows, selectors, icons and memory blocks before a component exists and compare them
// once it is gone. For the order of events, a replacement shell32 notes each message and whether
// the icon's window was alive at that moment. It has to be installed before the component is
// constructed, since the constructor depends on the shell function.
int window_count() { return win16::top_level_windows(nullptr, 0); }

// ---- no shell to talk to ------------------------------------------------------------------------

bool exit_proc_ran = false;
// Keeps the procedure that headed the exit chain before the test put its own in front.
TExitProc saved_exit_proc = nullptr;
void recording_exit_proc() {
    exit_proc_ran = true;
    // Putting the older procedure back lets the chain go on to it; otherwise the bridge's clean-up
    // would not be reached.
    ExitProc = saved_exit_proc;
}

struct TrayIconNoShellCase {
    const char* name;
    // Runs after Call32Init and before the constructor, so it changes what the started bridge
    // finds.
    std::function<void()> prepare;
    friend void PrintTo(const TrayIconNoShellCase& c, std::ostream* os) { *os << c.name; }
};

class TrayIconNoShell : public TrayIconTest, public ::testing::WithParamInterface<TrayIconNoShellCase> {};

TEST_P(TrayIconNoShell, ConstructingEndsTheProgramWithCode0BeforeAnyWindow) {
    GetParam().prepare();
    exit_proc_ran = false;
    saved_exit_proc = ExitProc;
    ExitProc = recording_exit_proc;
    // A prompt would take this answer and end the program with 1 instead.
    machine.display().queue_answer(IDNO);
    int windows = window_count();
    std::size_t selectors = win16::live_selector_count();
    // Lives outside the try block so that it can be inspected after the halt. The failed component
    // must not remain in its list.
    TComponent owner(nullptr);
    // Stays -1 if the constructor returns normally, which fails the comparison with 0.
    int code = -1;
    try {
        // No pointer is kept: the constructor is expected to throw, and C++ then releases the
        // storage itself.
        new TTrayIcon(&owner);
    } catch (const HaltRequested& halt) {
        code = halt.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(exit_proc_ran);
    EXPECT_EQ(window_count(), windows);
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_TRUE(machine.tray().tray_calls().empty());
    EXPECT_EQ(machine.display().answers_left(), 1u);
    // The bridge's exit procedure ran with the chain and gave its table back.
    EXPECT_LE(win16::live_selector_count(), selectors);
}

// The first two cases take the shell function away. The last leaves it in place: one failed
// declaration beforehand is enough to end the program.
INSTANTIATE_TEST_SUITE_P(
    Table, TrayIconNoShell,
    ::testing::Values(TrayIconNoShellCase{"SixteenBitOnlyWindows", [] { win16::configure_thunks(win16::ThunkSet::none()); }},
                      TrayIconNoShellCase{"ShellWithoutNotifyIcon", [] { win16::register_module32("shell32", {}); }},
                      TrayIconNoShellCase{"AnEarlierDeclarationFailed",
                                  [] { Call32Declare("NoSuchFunction", "shell32", "ip"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a shell of the test's own, that notes whether the icon's window still exists ---------------

struct Seen {
    DWORD message;
    bool window_alive;
};
// These two are shared by the replacement shell and the tests, which lets the lambda below work
// without captures.
std::vector<Seen> seen;
DWORD answer = 1;

void install_watching_shell() {
    seen.clear();
    // A former test may have left 0 here, so each installation starts from success again.
    answer = 1;
    auto notify = [](DWORD message, DWORD record) {
        Byte hwnd[4] = {};
        win16::flat_read(record + 4, hwnd, 4);
        // The handle is the low word of the field at offset 4, so bytes 34 12 give 0x1234. The
        // window is checked before the message is passed on.
        seen.push_back({message, IsWindow(HWND{Word(hwnd[0] | hwnd[1] << 8)}) != FALSE});
        // Passing the call on keeps the headless area's list of icons up to date. Its own result
        // is dropped, and the shell's reply is whatever answer holds.
        win16::shell_notify_icon(message, record);
        return answer;
    };
    win16::register_module32("shell32", {win16::export32("Shell_NotifyIcon", notify)});
}

TEST_F(TrayIconLifecycle, FreeingWhileShownDeletesTheIconBeforeItsWindowGoes) {
    install_watching_shell();
    auto* tray = new TTrayIcon(nullptr);
    tray->SetEnabled(true);
    HWND window = tray->WindowHandle();
    tray->Free();
    ASSERT_EQ(seen.size(), 2u);
    // The first entry is the add, the second the delete. Had the window been destroyed first,
    // window_alive would be false here.
    EXPECT_EQ(seen[1].message, 2u);
    EXPECT_TRUE(seen[1].window_alive);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(machine.tray().tray_shown().empty());
}

TEST_F(TrayIconLifecycle, FreeingWhileHiddenSendsNothing) {
    {
        TTrayIcon tray(nullptr);
        tray.SetTip("never shown");
    }
    // The tip only fills the record, and a component that was never shown has no icon to delete.
    EXPECT_TRUE(calls().empty());
}

// The owner frees its components, and with them the icon.
TEST_F(TrayIconLifecycle, TheOwnerFreesTheComponentAndTheIconGoes) {
    {
        TComponent owner(nullptr);
        auto* tray = new TTrayIcon(&owner);
        ASSERT_EQ(owner.ComponentCount(), 1);
        tray->SetEnabled(true);
    }
    EXPECT_EQ(messages(calls()), (std::vector<DWORD>{0, 2}));
    EXPECT_TRUE(machine.tray().tray_shown().empty());
}

TEST_F(TrayIconLifecycle, ARefusedAddStillCountsAsShown) {
    install_watching_shell();
    // Set after the installation, which resets it to 1, and before the add that is to be refused.
    answer = 0;
    TTrayIcon tray(nullptr);
    tray.SetEnabled(true);
    EXPECT_TRUE(tray.Enabled());
    tray.SetEnabled(true);
    tray.SetTip("changed");
    // The refused add is not tried again by the second SetEnabled(true), and the new tip goes out
    // as a change (1), not as another add (0).
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, 0u);
    EXPECT_EQ(seen[1].message, 1u);
}

TEST_F(TrayIconLifecycle, SelectorsWindowsIconsAndBlocksAreBackWhereTheyStarted) {
    int windows = window_count();
    int icons = win16::icon_count();
    std::size_t selectors = win16::live_selector_count();
    std::size_t blocks = win16::live_block_count();
    {
        TTrayIcon tray(nullptr);
        // Each component brings one hidden window of its own.
        EXPECT_EQ(window_count(), windows + 1);
        TIcon source;
        source.SetHandle(make_picture(0x81));
        tray.SetIcon(&source);
        tray.SetTip("counted");
        tray.SetEnabled(true);
        // Replaces the copy that SetIcon made. The icon count at the end matches only if both
        // pictures of the component and the source's are released.
        tray.Icon()->SetHandle(make_picture(0x18));
        tray.SetTip("again");
    }
    // The bridge keeps its table of declarations until its exit procedure, at program end.
    RunExitProcs();
    EXPECT_EQ(window_count(), windows);
    EXPECT_EQ(win16::icon_count(), icons);
    EXPECT_EQ(win16::live_selector_count(), selectors);
    EXPECT_EQ(win16::live_block_count(), blocks);
}

}  // namespace
}  // namespace trayicon_test
