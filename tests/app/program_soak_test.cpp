// A long run that leaves every count where it was, and runs ended from inside a tick by a Halt or by refusing the bridge's prompt.
#include "system/runtime/ExitProc.h"
#include "system/win16/KernelModule.h"
#include "system/win16/Shell.h"
#include "system/win16/Win32Modules.h"
#include "tests/app/program_fixture.h"
#include "tray/Call32.h"

namespace program_test {
namespace {

class Soak : public ProgramTest {
protected:
    // One round of everything a user does: the window shown and hidden, both dialogs opened
    // and closed. Tray clicks stay apart so that the shell makes no double click of them.
    void round() {
        click_icon();
        wait(100);
        then([&] { click_control(Form1->BitBtn1); });
        wait(600);
        menu('P');
        then([&] { click_control(BtnBottomDlg->Button2); });
        wait(600);
        menu('A');
        wait(100);
        then([&] { click_control(AboutBox->Button1); });
        wait(600);
        click_icon();
        wait(100);
        then([] { headless::key_press(VK_RETURN); });
        wait(600);
    }
    void count_ticks() {
        then([&] {
            ticks += area().tray_calls().size();
            area().clear_tray_records();
            display().clear_events();
        });
    }
    std::size_t ticks = 0;
};

TEST_F(Soak, HundredThousandTicksLeaveEveryCountWhereItWas) {
    wait(1000);
    // A check every millisecond, so that the ticks outnumber everything else.
    menu('P');
    then([] { retype("1"); });
    then([&] { click_control(BtnBottomDlg->Button1); });
    round();
    Counts before{};
    then([&] {
        ASSERT_EQ(Form1->Timer1->Interval(), 1);
        before = counts();
    });
    count_ticks();
    for (int i = 0; i < 37; ++i) {
        round();
        count_ticks();
    }
    then([&] {
        EXPECT_EQ(counts(), before);
        EXPECT_GE(ticks, 100000u);
        EXPECT_FALSE(IsWindowVisible(Form1->Handle()));
        EXPECT_EQ(tray(), (TrayView{"ICON_2", tip_of("1.0 MB (3 %)")}));
    });
    EXPECT_EQ(run(), 0);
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
