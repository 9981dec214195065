// The program's start: minimized behind its start-up panel, the first tick's hiding and icon, the picture a tick behind the tip, and the starts that end at once.
#include "system/win16/KernelModule.h"
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

using Startup = ProgramTest;

TEST_F(Startup, ShowsOnlyAMinimizedWindowCoveredByTheStartUpPanelAndNoIcon) {
    // Runs at 0 ms, before the timer has ticked: the panel is still up and the shell has not been
    // called.
    then([&] {
        ASSERT_NE(Form1, nullptr);
        EXPECT_EQ(Application->Title().str(), "Brindlow");
        EXPECT_EQ(Application->MainForm(), Form1);
        const machine::WindowState* form = window_of(Form1->Handle());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->title, "Brindlow");
        EXPECT_EQ(form->visibility, machine::Visibility::minimized);
        EXPECT_TRUE(form->on_top);
        // A minimized window still counts here, since only hidden ones are left out.
        EXPECT_EQ(task_bar_entries(), 1);
        // Restored now, the window would show nothing but the panel.
        EXPECT_TRUE(Form1->Panel2->Visible());
        EXPECT_EQ(Form1->Panel2->Align(), alClient);
        TRect all = Form1->ClientRect();
        TRect panel = Form1->Panel2->BoundsRect();
        EXPECT_TRUE(EqualRect(&panel, &all)) << panel.left << "," << panel.top << " " << panel.right << "x"
                                              << panel.bottom;
        EXPECT_EQ(Form1->Panel2->Caption().str(), "initializing Brindlow ...");
        // Stricter than finding no icon: not even a failed or withdrawn call has reached the
        // shell.
        EXPECT_TRUE(area().tray_calls().empty());
        EXPECT_TRUE(Form1->Timer1->Enabled());
        EXPECT_EQ(Form1->Timer1->Interval(), 1000);
        EXPECT_FALSE(BtnBottomDlg->Visible());
        EXPECT_FALSE(AboutBox->Visible());
    });
    // One millisecond short of the 1000 ms interval, so the first tick is still to come.
    wait(999);
    then([&] { EXPECT_TRUE(area().tray_shown().empty()) << "at " << now(); });
    EXPECT_EQ(run(), 0);
}

TEST_F(Startup, FirstTickHidesEveryWindowAndTheTaskBarEntryAndAddsTheIcon) {
    wait(1000);
    then([&] {
        EXPECT_EQ(now(), 1000u);
        // The share is swap file against swap file plus free space: 1 / (1 + 31) is 3.1 %, shown
        // as 3.
        EXPECT_EQ(tray(), (TrayView{"ICON_2", tip_of("1.0 MB (3 %)")}));
        ASSERT_EQ(area().tray_calls().size(), 1u);
        EXPECT_EQ(area().tray_calls()[0].message, 0u);  // one add, nothing before it
        EXPECT_EQ(windows_on_screen(), 0);
        EXPECT_EQ(task_bar_entries(), 0);
        EXPECT_FALSE(IsWindowVisible(Form1->Handle()));
        EXPECT_FALSE(Form1->Panel2->Visible());
        EXPECT_FALSE(Form1->FirstTick);
    });
    EXPECT_EQ(run(), 0);
    // Ending takes the icon away.
    EXPECT_TRUE(area().tray_shown().empty());
}

TEST_F(Startup, TrayPictureFollowsTheTipOneTickLate) {
    wait(1000);
    // Both disk changes run at the same virtual moment, between two ticks, so no check sees one
    // without the other.
    then([&] { disk().add_file("C:\\WINDOWS\\win386.swp", 3 * MiB); });
    then([&] { disk().set_free_space('C', 29 * MiB); });
    wait(1000);
    // The tip has the new figures, 3 / (3 + 29) or 9 %, while the picture is still that of 3 %.
    // The next tick brings the picture for 9 %.
    then([&] { EXPECT_EQ(tray(), (TrayView{"ICON_2", tip_of("3.0 MB (9 %)")})); });
    wait(1000);
    then([&] { EXPECT_EQ(tray(), (TrayView{"ICON_4", tip_of("3.0 MB (9 %)")})); });
    // With nothing free the share is 3 / (3 + 0), so 100 %. Again the tip changes on the first
    // tick and the picture on the second.
    then([&] { disk().set_free_space('C', 0); });
    wait(1000);
    then([&] { EXPECT_EQ(tray(), (TrayView{"ICON_4", tip_of("3.0 MB (100 %)")})); });
    wait(1000);
    then([&] { EXPECT_EQ(tray(), (TrayView{"ICON_18", tip_of("3.0 MB (100 %)")})); });
    EXPECT_EQ(run(), 0);
}

// A named change to the disk that the fixture's constructor has set up, made before the program
// starts.
struct EndCase {
    const char* name;
    std::function<void(headless::MemoryDisk&)> prepare;
};
// Lets the test framework print a case by its name; it is found because it shares the type's
// namespace.
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class NothingLocated : public ProgramTest, public ::testing::WithParamInterface<EndCase> {};

// The main window closes from FormCreate: code 0 at once, no box, no icon, no check ever made.
TEST_P(NothingLocated, EndsWithoutAMessage) {
    GetParam().prepare(disk());
    // This step is meant never to be reached. Left in the script, it is what makes ended_early()
    // true, and expect_early_end() keeps run() from reporting it as a failure.
    wait(5000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    // Still 0 ms, so the program ended without waiting for a tick.
    EXPECT_EQ(now(), 0u);
    EXPECT_TRUE(area().tray_calls().empty());
    for (const headless::DisplayEvent& e : display().events())
        EXPECT_NE(e.kind, headless::DisplayEvent::Kind::box_opened) << headless::describe(e);
    EXPECT_EQ(win16::window_count(), 0);
    EXPECT_EQ(win16::timer_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NothingLocated,
    ::testing::Values(EndCase{"NoWindowsDirectory", [](headless::MemoryDisk& d) { d.set_windows_directory(""); }},
                      EndCase{"EmptyPagingDrive",
                              [](headless::MemoryDisk& d) {
                                  // Takes away the swap file of the fixture and leaves a
                                  // PagingDrive entry that names no drive.
                                  d.remove("C:\\WINDOWS\\win386.swp");
                                  d.add_text_file("C:\\WINDOWS\\SYSTEM.INI", "[386enh]\r\nPagingDrive=\r\n");
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, WithoutGenericThunksEndsWithCode0BeforeAnyWindowShows) {
    // Must come before run(), as the program ends during its start when it finds no thunks.
    win16::configure_thunks(win16::ThunkSet::none());
    wait(5000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    EXPECT_EQ(now(), 0u);
    EXPECT_TRUE(area().tray_calls().empty());
    for (const headless::DisplayEvent& e : display().events()) {
        EXPECT_NE(e.kind, headless::DisplayEvent::Kind::box_opened) << headless::describe(e);
        // Windows may be created on the way, but each state reported for one must be hidden.
        // Checking the events catches a window that showed briefly and was gone by the end.
        if (e.kind == headless::DisplayEvent::Kind::changed || e.kind == headless::DisplayEvent::Kind::created) {
            EXPECT_EQ(e.state.visibility, machine::Visibility::hidden) << headless::describe(e);
        }
    }
    // No form is left behind once run() has returned.
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(win16::window_count(), 0);
}

}  // namespace
}  // namespace program_test
