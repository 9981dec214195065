// Long runs that leave every count and the memory where they were, the check the one thing that wakes a hidden program, and runs ended from inside a tick.
#include <fstream>
#include <string>

#include "system/runtime/ExitProc.h"
#include "system/win16/KernelModule.h"
#include "system/win16/Shell.h"
#include "system/win16/Win32Modules.h"
#include "tests/app/program_fixture.h"
#include "tray/Call32.h"

namespace program_test {
namespace {

// The process's resident memory in KiB, from the kernel's own account of it.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

class Soak : public ProgramTest {
protected:
    // A share of p % of the space the swap file could take: p MiB of file, 100 - p MiB free.
    void share(int p) {
        then([this, p] {
            disk().add_file("C:\\WINDOWS\\win386.swp", p * MiB);
            disk().set_free_space('C', (100 - p) * MiB);
        });
    }
    void sweep() {
        for (int p = 0; p <= 100; p += 5) share(p), wait(10);
        for (int p = 95; p >= 0; p -= 5) share(p), wait(10);
    }
    // One round of everything a user does, about 2000 checks: the share swept from 0 to 100 % and
    // back with the window shown and again with it hidden, the menu and both dialogs opened and
    // closed, the window shown again and hidden with the keyboard. Tray clicks stay apart so that
    // the shell makes no double click of them.
    void round() {
        click_icon();
        wait(100);
        sweep();
        then([&] { click_control(Form1->BitBtn1); });
        wait(100);
        sweep();
        menu('P');
        wait(100);
        then([&] { click_control(BtnBottomDlg->Button2); });
        wait(100);
        menu('A');
        wait(300);
        then([&] { click_control(AboutBox->Button1); });
        wait(200);
        click_icon();
        wait(100);
        then([] { headless::key_press(VK_RETURN); });
        wait(600);
        share(3);
        wait(100);
    }
    // The records the headless machine keeps for tests would otherwise grow with every check.
    void count_ticks() {
        then([&] {
            ticks += area().tray_calls().size();
            area().clear_tray_records();
            display().clear_events();
            disk().clear_searched_paths();
        });
    }
    std::size_t ticks = 0;
};

TEST_F(Soak, MillionChecksLeaveEveryCountAndTheMemoryWhereTheyWere) {
    wait(1000);
    // A check every millisecond, so that the checks outnumber everything else.
    menu('P');
    then([] { retype("1"); });
    then([&] { click_control(BtnBottomDlg->Button1); });
    round();
    count_ticks();
    round();
    count_ticks();
    Counts before{};
    long memory_before = 0;
    then([&] {
        ASSERT_EQ(Form1->Timer1->Interval(), 1);
        before = counts();
        memory_before = resident_kib();
        ticks = 0;
    });
    for (int i = 0; i < 500; ++i) {
        round();
        count_ticks();
    }
    then([&] {
        EXPECT_EQ(counts(), before);
        EXPECT_GE(ticks, 1000000u);
        const long grown = resident_kib() - memory_before;
        EXPECT_LT(grown, 1024) << "resident memory grew by " << grown << " KiB over " << ticks << " checks";
        EXPECT_FALSE(IsWindowVisible(Form1->Handle()));
        EXPECT_EQ(tray(), (TrayView{"ICON_2", tip_of("3.0 MB (3 %)")}));
    });
    // Back to the disk the run started with, and its figures.
    then([this] {
        disk().add_file("C:\\WINDOWS\\win386.swp", MiB);
        disk().set_free_space('C', 31 * MiB);
    });
    wait(100);
    then([&] { EXPECT_EQ(tray(), (TrayView{"ICON_2", tip_of("1.0 MB (3 %)")})); });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(ended_early());
}

// The virtual clock, counting the times the program's loop sleeps until a timer falls due.
class WakeCountingClock : public machine::Clock {
public:
    explicit WakeCountingClock(headless::VirtualClock& inner) : inner_(inner) {}
    machine::Millis now() override { return inner_.now(); }
    void wait_until(std::optional<machine::Millis> deadline) override {
        const machine::Millis before = inner_.now();
        inner_.wait_until(deadline);
        if (deadline && inner_.now() != before && inner_.now() == *deadline) ++wakeups;
    }
    int wakeups = 0;

private:
    headless::VirtualClock& inner_;
};

// With the About box and the window hidden, the check is the one thing that wakes the program,
// before and after the About box has been shown, and while the properties dialog runs its loop;
// the About box keeps its timer meanwhile. Ten minutes each, so that the stretched tick of the
// held timer would have come nine times over.
TEST_F(Soak, HiddenAboutBoxWakesTheProgramOncePerCheck) {
    WakeCountingClock clock(machine.clock());
    machine::Machine counted{&disk(), &clock, &display(), &area()};
    machine::install(&counted);
    auto wakeups_per_check = [&](machine::Millis span) {
        then([&] {
            clock.wakeups = 0;
            area().clear_tray_records();
        });
        wait(span);
        then([&, span] {
            EXPECT_EQ(area().tray_calls().size(), span / 1000) << "checks";
            EXPECT_EQ(clock.wakeups, int(span / 1000)) << "wake-ups";
        });
    };
    wait(1500);
    wakeups_per_check(600000);
    menu('A');
    wait(1000);
    then([&] { click_control(AboutBox->Button1); });
    wait(1000);
    then([] { EXPECT_EQ(win16::timer_count(), 2) << "the About box's picture gave up its timer"; });
    wakeups_per_check(600000);
    then([] { EXPECT_EQ(win16::timer_count(), 2); });
    // The same in the properties dialog's own loop.
    menu('P');
    wait(100);
    wakeups_per_check(600000);
    then([&] { click_control(BtnBottomDlg->Button2); });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(ended_early());
    // The fixture takes the core down after this body is gone, on the plain clock.
    static machine::Machine plain;
    plain = machine::Machine{&disk(), &machine.clock(), &display()};
    machine::install(&plain);
}

// A Halt while the icon is shown ends the program with its code: the icon goes while the bridge
// can still reach the shell, and no prompt comes from a bridge that is gone.
TEST_F(Soak, AHaltDuringATickEndsWithItsCodeAndTheIconGone) {
    static int calls;
    calls = 0;
    win16::register_module32("shell32", {win16::export32("Shell_NotifyIcon", [](DWORD message, DWORD record) -> DWORD {
                                 DWORD answer = win16::shell_notify_icon(message, record);
                                 if (++calls == 3) Halt(3);
                                 return answer;
                             })});
    wait(5000);
    then([&] { ADD_FAILURE() << "still running at " << now() << " ms"; });
    expect_early_end();
    EXPECT_EQ(run(), 3);
    EXPECT_TRUE(ended_early());
    EXPECT_EQ(now(), 3000u);
    EXPECT_TRUE(area().tray_shown().empty());
    EXPECT_TRUE(display().open_boxes().empty());
    for (const auto& e : display().events())
        EXPECT_NE(e.kind, headless::DisplayEvent::Kind::box_opened) << headless::describe(e);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(win16::window_count(), 0);
    EXPECT_EQ(win16::timer_count(), 0);
}

// The bridge's prompt, from a call it cannot make while the program runs: "No" ends the program
// with code 1, and the prompt comes once.
TEST_F(Soak, RefusingTheBridgesPromptEndsWithCode1) {
    static int calls;
    calls = 0;
    win16::register_module32("shell32", {win16::export32("Shell_NotifyIcon", [](DWORD message, DWORD record) -> DWORD {
                                 if (++calls == 2) Call32Invoke(LongInt(99));  // declared by nobody
                                 return win16::shell_notify_icon(message, record);
                             })});
    display().queue_answer(IDNO);
    wait(5000);
    then([&] { ADD_FAILURE() << "still running at " << now() << " ms"; });
    expect_early_end();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(now(), 2000u);
    int prompts = 0;
    for (const auto& e : display().events()) {
        if (e.kind != headless::DisplayEvent::Kind::box_opened) continue;
        ++prompts;
        EXPECT_EQ(e.box.caption, "Call32");
        EXPECT_EQ(e.box.text, "Error calling 32 bit function, continue?");
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(area().tray_shown().empty());
    EXPECT_EQ(win16::window_count(), 0);
}

}  // namespace
}  // namespace program_test
