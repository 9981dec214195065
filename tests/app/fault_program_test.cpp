// The program when the system refuses it memory, a timer, a window, a surface or a font: each refusal ends in its own outcome, never a crash or a leak.
#include <string>

#include "system/win16/KernelGlobalMemory.h"
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

// silently: exit 0 at once; with_box: the box, then exit 1 at once; goes_on: the program runs on
// to the end of the script (after the box, if one comes).
enum class Ends { silently, with_box, goes_on };
// What the user does when the creation fails, once the program runs.
enum class When { start, info_shown, about_chosen, interval_applied };

struct FaultCase {
    const char* name;
    void (*arm)();  // the next creation of its kind fails
    When when;
    Ends ends;
    const char* box;  // the text of the one box that comes, if any
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ProgramTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    std::vector<std::string> boxes() {
        std::vector<std::string> texts;
        for (const auto& e : display().events())
            if (e.kind == headless::DisplayEvent::Kind::box_opened) texts.push_back(e.box.text);
        return texts;
    }
};

TEST_P(Faults, EndInTheirOutcomeAndLeaveNothingBehind) {
    const FaultCase& c = GetParam();
    display().queue_answer(IDOK);
    if (c.ends != Ends::goes_on) expect_early_end();
    if (c.when == When::start) c.arm();
    wait(1500);
    switch (c.when) {
        case When::start: break;
        case When::info_shown:
            then([&] { c.arm(); });
            then([&] { tray_click(); });
            break;
        case When::about_chosen:
            // Armed once the menu is up, so that it is the About box's window that fails.
            then([&] { tray_click(machine::MouseButton::right); });
            then([&] { c.arm(); });
            then([] { headless::key_press('A'); });
            break;
        case When::interval_applied:
            menu('P');
            then([] { retype("500"); });
            then([&] { c.arm(); });
            then([&] { click_control(BtnBottomDlg->Button1); });
            then([&] { EXPECT_EQ(Form1->Timer1->Interval(), 500); });
            break;
    }
    wait(1500);
    if (c.ends == Ends::goes_on && c.when != When::start)
        then([&] { EXPECT_EQ(tray(), (TrayView{"ICON_2", tip_of("1.0 MB (3 %)")})) << "the cycle stopped"; });
    const int code = run();
    const std::vector<std::string> expected_boxes = c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{};
    EXPECT_EQ(boxes(), expected_boxes);
    EXPECT_EQ(code, c.ends == Ends::with_box ? 1 : 0);
    EXPECT_EQ(ended_early(), c.ends != Ends::goes_on);
    EXPECT_EQ(Form1, nullptr);
    EXPECT_TRUE(area().tray_shown().empty());
    EXPECT_EQ(counts(), (Counts{0, 0, 0, 0, win16::icon_count(), 0, 0})) << "left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Faults,
    ::testing::Values(
        // The bridge's table is the program's first global block: the declaration fails and
        // the tray icon ends the program as on a system without the shell.
        FaultCase{"BridgeTableAtStart", [] { win16::fail_next_global_allocations(1); }, When::start, Ends::silently,
                  nullptr},
        // The main window's check cannot start: the box says so, and the program waits
        // minimized in the task bar, with no icon, to be closed from there.
        FaultCase{"CheckTimerAtStart", [] { win16::fail_next_timers(1); }, When::start, Ends::goes_on,
                  "Not enough timers available"},
        // The interval is stored and the check stays stopped; the icon keeps its last state.
        FaultCase{"CheckTimerOnANewInterval", [] { win16::fail_next_timers(1); }, When::interval_applied,
                  Ends::goes_on, "Not enough timers available"},
        FaultCase{"ApplicationWindowAtStart", [] { win16::fail_next_windows(1); }, When::start, Ends::with_box,
                  "Error creating window"},
        FaultCase{"FirstSurfaceAtStart", [] { win16::fail_next_surfaces(1); }, When::start, Ends::with_box,
                  "Error creating window"},
        // Text without a font of its own is drawn with the stock one.
        FaultCase{"InformationWindowFonts", [] { win16::fail_next_fonts(50); }, When::info_shown, Ends::goes_on,
                  nullptr},
        FaultCase{"AboutBoxSurface", [] { win16::fail_next_surfaces(1); }, When::about_chosen, Ends::goes_on,
                  "Error creating window"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace program_test
