// The properties dialog and the About box as the tray menu opens them: the interval that OK applies, the field's bounds, refused timers, nested and repeated commands.
#include "system/classlib/Menus.h"
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

// Drives the tray menu's two dialogs in simulated time and checks what they leave in the check
// timer, the tray and the display. The calls in a test body only queue steps; nothing happens
// until run() plays them in order and returns the exit code. Steps that capture by reference are
// sound because run() is called while the test's locals still live. Tests first wait until the
// check at 1000 ms has put the icon in the tray, since the menu hangs on it. Typed text reaches
// the timer only through OK, so tests compare field, interval and tray calls separately.
class Dialogs : public ProgramTest {
protected:
    void open_properties() { menu('P'); }
    // The button comes as a pointer to member, so BtnBottomDlg is read when the step runs and not
    // when it is queued, before the program has created its forms.
    void press(TButton* TBtnBottomDlg::*button) {
        then([this, button] { click_control(BtnBottomDlg->*button); });
    }
    void ok() { press(&TBtnBottomDlg::Button1); }
    void cancel() { press(&TBtnBottomDlg::Button2); }
    // The dialog gives the focus back to the control that had it when it was last closed, so
    // the field is clicked into first.
    void type(std::string text) {
        then([this] { click_control(BtnBottomDlg->SpinEdit1); });
        // The text is captured by value because this function returns long before the step runs.
        then([text] { retype(text); });
    }
    // Applies an interval through the dialog.
    void apply(std::string text) {
        // The dialog must be closed when this step comes; OK closes it again, so a test can apply
        // several intervals in a row.
        open_properties();
        type(std::move(text));
        ok();
    }
    // Each check makes one tray call, the first at 1000 ms, so the number of calls stands for the
    // number of checks. A call that removes the icon would count as well, so this holds only while
    // the icon stays.
    std::size_t ticks_seen() { return area().tray_calls().size(); }
    // Counts over the whole event log, so clearing the events also starts this count again.
    int boxes_opened() {
        int n = 0;
        for (const auto& e : display().events()) n += e.kind == headless::DisplayEvent::Kind::box_opened;
        return n;
    }
};

TEST_F(Dialogs, PropertiesOpenModallyWithTheIntervalInTheField) {
    wait(1000);
    open_properties();
    then([&] {
        EXPECT_TRUE(BtnBottomDlg->Modal());
        EXPECT_TRUE(shown(BtnBottomDlg->Handle()));
        EXPECT_EQ(BtnBottomDlg->Caption().str(), "Properties of Brindlow");
        EXPECT_EQ(BtnBottomDlg->SpinEdit1->Text().str(), "1000");
        EXPECT_EQ(BtnBottomDlg->Label1->Caption().str(), "check swap file size every");
        EXPECT_EQ(BtnBottomDlg->LAbel2->Caption().str(), "ms");
        EXPECT_EQ(BtnBottomDlg->Button1->Caption().str(), "&OK");
        EXPECT_EQ(BtnBottomDlg->Button2->Caption().str(), "&Cancel");
        EXPECT_TRUE(BtnBottomDlg->SpinEdit1->Focused());
    });
    cancel();
    // Closing only hides the form: the object stays, which is why it can still be asked here and
    // why its field keeps its text between openings.
    then([&] { EXPECT_FALSE(BtnBottomDlg->Visible()); });
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, CancelKeepsTheIntervalAndTheFieldKeepsWhatWasTyped) {
    wait(1000);
    open_properties();
    type("2500");
    cancel();
    then([&] { EXPECT_EQ(Form1->Timer1->Interval(), 1000); });
    open_properties();
    // The field is not filled from the timer again at opening: it shows the cancelled 2500 while
    // the interval is still 1000.
    then([&] { EXPECT_EQ(BtnBottomDlg->SpinEdit1->Text().str(), "2500"); });
    cancel();
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, OkWithoutAChangeLeavesTheRunningPeriodAlone) {
    wait(1300);
    open_properties();
    ok();
    // Opening the dialog and pressing OK take no simulated time, so the wait below ends at exactly
    // 2000 ms.
    then([&] { EXPECT_EQ(now(), 1300u); });
    wait(700);
    // The checks fall at 1000 and 2000 ms. Had OK restarted the timer at 1300, the second would
    // come at 2300 and only one would be counted here.
    then([&] { EXPECT_EQ(ticks_seen(), 2u) << "no tick at 2000 ms"; });
    EXPECT_EQ(run(), 0);
}

// The text left in the field and the interval applied are separate expectations, because text that
// holds no number stays as typed while the interval becomes 0.
struct IntervalCase {
    const char* name;
    std::string typed;
    const char* field_after_ok;
    Cardinal interval;
};
// GoogleTest finds this by argument-dependent lookup and names the case in its messages instead of
// dumping the bytes of the struct.
void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }

class OkApplies : public Dialogs, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(OkApplies, TheFieldHeldWithinItsBounds) {
    const IntervalCase& c = GetParam();
    wait(1000);
    apply(c.typed);
    then([&] {
        EXPECT_EQ(Form1->Timer1->Interval(), c.interval);
        EXPECT_EQ(BtnBottomDlg->SpinEdit1->Text().str(), c.field_after_ok);
    });
    EXPECT_EQ(run(), 0);
}

// Numbers outside 0 to 10000 are pulled to the nearer bound in both places: 12345 gives 10000 and
// -5 gives 0. An empty field or a lone sign counts as 0 without being rewritten.
INSTANTIATE_TEST_SUITE_P(Table, OkApplies,
                         ::testing::Values(IntervalCase{"Typed2000", "2000", "2000", 2000},
                                           IntervalCase{"Exactly10000", "10000", "10000", 10000},
                                           IntervalCase{"Above10000", "12345", "10000", 10000},
                                           IntervalCase{"Negative", "-5", "0", 0},
                                           IntervalCase{"Empty", "", "", 0},
                                           IntervalCase{"LoneSign", "+", "+", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Alt+O presses OK without taking the focus from the field, so the field keeps its text; the
// interval still stays within the field's bounds.
TEST_F(Dialogs, OkByItsMnemonicAppliesNoMoreThan10000) {
    wait(1000);
    open_properties();
    type("65535");
    then([] { headless::key_press('O', headless::Modifiers{false, false, true}); });
    then([&] {
        EXPECT_FALSE(BtnBottomDlg->Visible());
        // Only the interval is checked: the field may still read 65535, so the limit has to hold
        // when OK reads the value, not just when the field loses the focus.
        EXPECT_EQ(Form1->Timer1->Interval(), 10000);
    });
    EXPECT_EQ(run(), 0);
}

// The start text is typed, the key is pressed the given number of times, and the field must then
// show the last member.
struct SpinCase {
    const char* name;
    std::string start;
    int key;
    int presses;
    const char* shows;
};
void PrintTo(const SpinCase& c, std::ostream* os) { *os << c.name; }

class Spin : public Dialogs, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(Spin, StepsBy500WithinTheBounds) {
    const SpinCase& c = GetParam();
    wait(1000);
    open_properties();
    type(c.start);
    then([&] {
        // The presses follow each other within one step, so no simulated time passes between them.
        for (int i = 0; i < c.presses; ++i) headless::key_press(c.key);
    });
    then([&] { EXPECT_EQ(BtnBottomDlg->SpinEdit1->Text().str(), c.shows); });
    cancel();
    EXPECT_EQ(run(), 0);
}

// A step that would cross a bound stops on it: 9800 + 500 gives 10000, not 10300, and three steps
// down from 1000 give 500, 0 and 0.
INSTANTIATE_TEST_SUITE_P(Table, Spin,
                         ::testing::Values(SpinCase{"UpFrom1000", "1000", VK_UP, 2, "2000"},
                                           SpinCase{"UpFrom10000", "10000", VK_UP, 1, "10000"},
                                           SpinCase{"UpFrom9800", "9800", VK_UP, 1, "10000"},
                                           SpinCase{"DownFrom0", "0", VK_DOWN, 1, "0"},
                                           SpinCase{"DownFrom1000", "1000", VK_DOWN, 3, "0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Dialogs, EnterInTheFieldIsRefusedWithABeep) {
    wait(1000);
    open_properties();
    // Enter does not act as the OK button while the field has the focus, so the dialog must still
    // be open in the next step.
    then([&] { headless::key_press(VK_RETURN); });
    then([&] {
        EXPECT_TRUE(BtnBottomDlg->Visible());
        EXPECT_FALSE(display().beeps().empty());
    });
    cancel();
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, IntervalZeroStopsTheChecksAndAnotherResumesThem) {
    wait(1000);
    // An empty field applies interval 0, which stops the timer.
    apply("");
    then([&] { EXPECT_EQ(ticks_seen(), 1u); });
    // The swap file grows while no check runs, so the old tip proves that nothing looked at the
    // disk during the 20 seconds.
    then([&] { disk().add_file("C:\\WINDOWS\\win386.swp", 7 * MiB); });
    wait(20000);
    then([&] {
        EXPECT_EQ(ticks_seen(), 1u);
        EXPECT_EQ(tray().tip, tip_of("1.0 MB (3 %)"));
    });
    apply("500");
    wait(500);
    then([&] { EXPECT_EQ(tray().tip, tip_of("7.0 MB (18 %)")); });
    wait(1000);
    // One check before the stop and three after it, at 500, 1000 and 1500 ms from the new
    // interval, make four.
    then([&] { EXPECT_EQ(ticks_seen(), 4u); });
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, ARefusedTimerShowsTheErrorBoxStoresTheIntervalAndADifferentOneRetries) {
    wait(1000);
    // Armed only after the first check, so that the timer refused is the one for the new interval
    // and not the one at start-up. The answer is queued beforehand because the box opens while OK
    // is being handled.
    then([&] {
        display().queue_answer(IDOK);
        win16::fail_next_timers(1);
    });
    apply("2000");
    then([&] {
        // A failed ASSERT leaves only this step; the steps queued after it still run.
        ASSERT_EQ(boxes_opened(), 1);
        for (const auto& e : display().events())
            if (e.kind == headless::DisplayEvent::Kind::box_opened) {
                EXPECT_EQ(e.box.text, "Not enough timers available");
                EXPECT_EQ(e.box.caption, "Brindlow");
            }
        EXPECT_EQ(Form1->Timer1->Interval(), 2000);
        EXPECT_FALSE(Form1->Timer1->Running());
        EXPECT_FALSE(BtnBottomDlg->Visible());
    });
    wait(10000);
    // The count stays at the one check from before the refusal, though five periods of the stored
    // 2000 ms have passed.
    then([&] { EXPECT_EQ(ticks_seen(), 1u); });
    apply("3000");
    wait(3000);
    then([&] {
        EXPECT_TRUE(Form1->Timer1->Running());
        // The retried timer starts when 3000 is applied, so exactly one more check falls within
        // the 3000 ms wait.
        EXPECT_EQ(ticks_seen(), 2u);
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, TicksGoOnWhileTheDialogIsOpen) {
    wait(1000);
    open_properties();
    then([&] { disk().add_file("C:\\WINDOWS\\win386.swp", 7 * MiB); });
    wait(2000);
    then([&] {
        EXPECT_TRUE(BtnBottomDlg->Visible());
        // Modality blocks input to other windows but not the timer: the checks during these 2000
        // ms pick up the larger file and change both icon and tip.
        EXPECT_EQ(tray(), (TrayView{"ICON_5", tip_of("7.0 MB (18 %)")}));
    });
    cancel();
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, ExitWhileADialogIsOpenCancelsItAndEnds) {
    wait(1000);
    open_properties();
    type("3000");
    menu('X');
    wait(1000);
    // Has to be called before run(), as it announces that the program will end before the queued
    // steps are used up.
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    EXPECT_TRUE(area().tray_shown().empty());
}

TEST_F(Dialogs, DoubleClickWhileADialogIsOpenEndsWithTheIconGone) {
    wait(1000);
    open_properties();
    double_click_icon();
    wait(1000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    EXPECT_TRUE(area().tray_shown().empty());
    EXPECT_EQ(area().tray_calls().back().message, 2u);
}

TEST_F(Dialogs, AboutOpensOverThePropertiesAndGivesThemBack) {
    wait(1000);
    open_properties();
    menu('A');
    then([&] {
        EXPECT_TRUE(AboutBox->Modal());
        EXPECT_TRUE(AboutBox->Active());
        EXPECT_TRUE(shown(BtnBottomDlg->Handle()));
        // The properties dialog stays visible beneath but is disabled, so only the About box takes
        // input; closing that box must enable and activate it again.
        EXPECT_FALSE(IsWindowEnabled(BtnBottomDlg->Handle()));
    });
    then([&] { click_control(AboutBox->Button1); });
    then([&] {
        EXPECT_FALSE(AboutBox->Visible());
        EXPECT_TRUE(BtnBottomDlg->Active());
        EXPECT_TRUE(IsWindowEnabled(BtnBottomDlg->Handle()));
    });
    cancel();
    EXPECT_EQ(run(), 0);
}

// The command of a dialog that is open already brings forward the dialog that takes the input.
TEST_F(Dialogs, TheCommandOfTheOpenDialogBringsItForward) {
    wait(1000);
    open_properties();
    open_properties();
    then([&] {
        EXPECT_EQ(boxes_opened(), 0);
        EXPECT_TRUE(BtnBottomDlg->Active());
    });
    // About opens over the properties, then both commands are repeated while both dialogs are
    // open. Neither may open a dialog a second time or raise an error box.
    menu('A');
    menu('P');
    menu('A');
    then([&] {
        EXPECT_EQ(boxes_opened(), 0);
        EXPECT_TRUE(AboutBox->Active());
        HWND top[16];
        int n = win16::top_level_windows(top, 16);
        // The count returned may exceed the array, so it is capped at the 16 entries that were
        // filled.
        std::vector<HWND> order(top, top + std::min(n, 16));
        auto about = std::find(order.begin(), order.end(), AboutBox->Handle());
        auto properties = std::find(order.begin(), order.end(), BtnBottomDlg->Handle());
        // The list runs from the top window down, so the smaller index is the one in front.
        EXPECT_LT(about - order.begin(), properties - order.begin());
    });
    then([&] { click_control(AboutBox->Button1); });
    then([&] { EXPECT_TRUE(BtnBottomDlg->Active()); });
    ok();
    then([&] { EXPECT_FALSE(BtnBottomDlg->Visible()); });
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, AboutBoxShowsItsTextsAndTurningPicture) {
    wait(1250);
    menu('A');
    then([&] {
        EXPECT_EQ(AboutBox->Caption().str(), "About Brindlow");
        EXPECT_EQ(AboutBox->ProductName->Caption().str(), "Brindlow");
        EXPECT_EQ(AboutBox->Version->Caption().str(), "V 1.0  (10/29/1996)");
        EXPECT_TRUE(AboutBox->AnimImage1->Continuous());
        EXPECT_EQ(AboutBox->AnimImage1->Interval(), 100);
        EXPECT_EQ(AboutBox->AnimImage1->ImageCount(), 16);
        // It has turned since start-up, hidden: twelve frames in 1250 ms.
        EXPECT_EQ(AboutBox->AnimImage1->CurrentFrame(), 12);
        EXPECT_TRUE(AboutBox->Button1->Focused());
    });
    then([&] { click_control(AboutBox->Button1); });
    EXPECT_EQ(run(), 0);
}

// Each frame is drawn over the one before and only what changed is presented: after several
// frames the box shows what a whole redraw of it shows, and no frame presented more than the
// picture's size.
TEST_F(Dialogs, AboutPictureAfterFramesIsWhatAWholeRedrawShows) {
    wait(1000);
    menu('A');
    // Drops the presentation of the whole box at its opening, which is larger than the picture and
    // would break the size check below.
    then([&] { display().clear_events(); });
    wait(750);
    std::vector<machine::Pixel> after_frames;
    then([&] {
        const HWND box = AboutBox->Handle();
        TAnimImage* picture = AboutBox->AnimImage1;
        int frames = 0;
        for (const headless::DisplayEvent& e : display().events()) {
            if (e.kind != headless::DisplayEvent::Kind::presented || e.window != machine::WindowId(Word(box))) continue;
            ++frames;
            EXPECT_LE(e.rect.right - e.rect.left, picture->Width());
            EXPECT_LE(e.rect.bottom - e.rect.top, picture->Height());
        }
        // At 100 ms a frame, 750 ms bring about seven; five leaves some room.
        EXPECT_GE(frames, 5);
        // The pixels are copied before the redraw. UpdateWindow paints before it returns, and no
        // simulated time passes within a step, so no new frame can come between the two pictures
        // compared.
        after_frames = win16::surface_of(box)->pixels();
        InvalidateRect(box, nullptr, TRUE);
        UpdateWindow(box);
        EXPECT_EQ(win16::surface_of(box)->pixels(), after_frames);
    });
    then([&] { click_control(AboutBox->Button1); });
    EXPECT_EQ(run(), 0);
}

TEST_F(Dialogs, AboutPictureStopsAndGoesOnFromItsFrameAcrossShowings) {
    wait(1000);
    menu('A');
    wait(450);
    // Filled by a later step and read by the ones after it, so it must outlive run().
    int stopped_on = -1;
    then([&] { click_control(AboutBox->AnimImage1); });
    then([&] {
        EXPECT_FALSE(AboutBox->AnimImage1->Continuous());
        stopped_on = AboutBox->AnimImage1->CurrentFrame();
    });
    wait(1000);
    then([&] { EXPECT_EQ(AboutBox->AnimImage1->CurrentFrame(), stopped_on); });
    then([&] { click_control(AboutBox->Button1); });
    wait(1000);
    menu('A');
    then([&] {
        EXPECT_FALSE(AboutBox->AnimImage1->Continuous());
        EXPECT_EQ(AboutBox->AnimImage1->CurrentFrame(), stopped_on);
    });
    then([&] { click_control(AboutBox->AnimImage1); });
    wait(100);
    then([&] {
        EXPECT_TRUE(AboutBox->AnimImage1->Continuous());
        // The picture goes on from where it stopped, one frame per 100 ms, and wraps after the
        // last of its 16 frames: 14 leads to 15, and 15 to 0.
        EXPECT_EQ(AboutBox->AnimImage1->CurrentFrame(), (stopped_on + 1) % 16);
    });
    then([&] { click_control(AboutBox->Button1); });
    EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace program_test
