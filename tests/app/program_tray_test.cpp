// The tray icon's mouse: the information window with fresh figures, the menu at the cursor, the ways to end, and hiding the window again.
#include "system/classlib/Menus.h"
#include "tests/app/program_fixture.h"
#include "tests/support/MousePrinters.h"

namespace program_test {
namespace {

using Tray = ProgramTest;

// The calls queue steps that run() carries out later, so the checks in a lambda see the program as
// it stands at that point of the run, not while the script is being put together.
TEST_F(Tray, LeftClickShowsTheWindowOnTopWithFreshFigures) {
    wait(1000);
    // The scale asks for the free space when it is shown; the share is the last tick's.
    then([&] { disk().set_free_space('C', 63 * MiB); });
    click_icon();
    then([&] {
        EXPECT_TRUE(shown(Form1->Handle()));
        const machine::WindowState* s = window_of(Form1->Handle());
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->on_top);
        EXPECT_FALSE(s->in_task_bar);
        // The last tick saw 1 MiB of swap file beside 32 MiB free: 1 / 33 is 3 %. Had the share
        // been worked out again from the 63 MiB set just now, 1 / 64 would round to 2.
        EXPECT_EQ(Form1->Win95Gauge1->Percent(), 3);
        EXPECT_EQ(Form1->Label1->Caption().str(), "1.0 MB (3 %)");
        EXPECT_EQ(Form1->Label5->Caption().str(), "32.0");
        // The scale's end is swap file plus free space, 1 + 63 = 64, and its middle is half of
        // that.
        EXPECT_EQ(Form1->Label6->Caption().str(), "64.0");
        // Centred on the meter's middle (x = 140) and on its right end (x = 255).
        const auto& g = *Form1->Win95Gauge1;
        EXPECT_EQ(Form1->Label1->Left(), g.Width() / 2 + g.Left() - Form1->Label1->Width() / 2);
        EXPECT_EQ(Form1->Label5->Left(), g.Width() / 2 + g.Left() - Form1->Label5->Width() / 2);
        EXPECT_EQ(Form1->Label6->Left(), g.Left() + g.Width() - Form1->Label6->Width() / 2);
        EXPECT_EQ(Form1->Label4->Caption().str(), "0.0");
        EXPECT_EQ(windows_on_screen(), 1);
    });
    // While it is shown, every tick refreshes it.
    then([&] { disk().add_file("C:\\WINDOWS\\win386.swp", 9 * MiB); });
    wait(1000);
    then([&] {
        // 12.5 %: the text rounds the half up, the meter to the even 12.
        EXPECT_EQ(Form1->Label1->Caption().str(), "9.0 MB (13 %)");
        EXPECT_EQ(Form1->Win95Gauge1->Percent(), 12);
        // 9 MiB used and 63 MiB free make 72. The tick now works with the new free space too,
        // which gives the share 9 / 72 = 12.5 %.
        EXPECT_EQ(Form1->Label6->Caption().str(), "72.0");
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(Tray, ShowInfoFromTheMenuShowsTheWindowToo) {
    wait(1000);
    menu('S');
    then([&] {
        EXPECT_TRUE(shown(Form1->Handle()));
        EXPECT_EQ(Form1->Label1->Caption().str(), "1.0 MB (3 %)");
    });
    EXPECT_EQ(run(), 0);
}

TEST_F(Tray, RightClickOpensTheMenuAtTheCursorAndTicksGoOn) {
    wait(1000);
    click_icon(machine::MouseButton::right, 300, 200);
    then([&] {
        HWND menu = TPopupMenu::OpenMenuWindow();
        ASSERT_NE(menu, HWND{});
        RECT r;
        GetWindowRect(menu, &r);
        EXPECT_EQ(r.left, 300);
        EXPECT_EQ(r.top, 200);
        ASSERT_EQ(Form1->PopupMenu1->Items()->Count(), 6);
        std::vector<std::string> captions;
        for (int i = 0; i < 6; ++i) captions.push_back(Form1->PopupMenu1->Items()->Items(i)->Caption().str());
        EXPECT_EQ(captions, (std::vector<std::string>{"&show info...", "&properties...", "-", "&About...", "-", "E&xit"}));
    });
    then([&] { disk().add_file("C:\\WINDOWS\\win386.swp", 2 * MiB); });
    wait(1000);
    then([&] {
        // The menu has to outlive the tick, and the tip has to change under it: 2 MiB beside 32
        // MiB free is 5.9 %, shown as 6.
        EXPECT_NE(TPopupMenu::OpenMenuWindow(), HWND{});
        EXPECT_EQ(tray().tip, tip_of("2.0 MB (6 %)"));
    });
    then([] { headless::key_press(VK_ESCAPE); });
    then([&] {
        EXPECT_EQ(TPopupMenu::OpenMenuWindow(), HWND{});
        EXPECT_FALSE(IsWindowVisible(Form1->Handle()));
    });
    EXPECT_EQ(run(), 0);
}

// The second wait is there to be cut off: the clock still reads 1000 when run() returns, so the
// program ended on the click itself and not at a later tick.
TEST_F(Tray, MiddleClickEndsAtOnce) {
    wait(1000);
    click_icon(machine::MouseButton::middle);
    wait(1000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    EXPECT_EQ(now(), 1000u);
    EXPECT_TRUE(area().tray_shown().empty());
}

TEST_F(Tray, ExitFromTheMenuEnds) {
    wait(1000);
    menu('X');
    wait(1000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    EXPECT_TRUE(area().tray_shown().empty());
}

class DoubleClick : public ProgramTest, public ::testing::WithParamInterface<machine::MouseButton> {};

TEST_P(DoubleClick, EndsTheProgramWithTheIconGone) {
    wait(1000);
    double_click_icon(GetParam());
    wait(1000);
    expect_early_end();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(ended_early());
    EXPECT_EQ(now(), 1000u);
    EXPECT_TRUE(area().tray_shown().empty());
    // Calling back() on an empty record is undefined, hence the ASSERT.
    ASSERT_FALSE(area().tray_calls().empty());
    EXPECT_EQ(area().tray_calls().back().message, 2u);
}

INSTANTIATE_TEST_SUITE_P(EachButton, DoubleClick,
                         ::testing::Values(machine::MouseButton::left, machine::MouseButton::right,
                                           machine::MouseButton::middle),
                         [](const auto& info) {
                             // Test names within the suite must differ. A further button added to
                             // the values above would fall into the default and bear the name
                             // Middle a second time.
                             switch (info.param) {
                                 case machine::MouseButton::left: return std::string("Left");
                                 case machine::MouseButton::right: return std::string("Right");
                                 default: return std::string("Middle");
                             }
                         });

// The first click of a left double click shows the window just before the end.
TEST_F(Tray, LeftDoubleClickShowsTheWindowBeforeItEnds) {
    wait(1000);
    click_icon();
    then([&] { EXPECT_TRUE(shown(Form1->Handle())); });
    then([&] { area().tray_click(tray_key(), 900, 740); });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(area().tray_shown().empty());
}

// hide takes the base fixture because Hide is declared only further down; a case that needs Hide
// itself casts back to it.
struct HideCase {
    const char* name;
    std::function<void(ProgramTest&)> hide;
};
void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class Hide : public ProgramTest, public ::testing::WithParamInterface<HideCase> {
public:
    // Public, since a lambda in the table below calls it from outside the class. The cast there
    // holds because the TEST_P body passes its own *this, which is a Hide.
    void press_hide() { click_control(Form1->BitBtn1); }
};

TEST_P(Hide, HidesTheWindowAndTheIconGoesOn) {
    wait(1000);
    click_icon();
    // Without this check a window that never appeared would pass as hidden.
    then([&] { ASSERT_TRUE(shown(Form1->Handle())); });
    then([&] { GetParam().hide(*this); });
    then([&] {
        EXPECT_FALSE(IsWindowVisible(Form1->Handle()));
        EXPECT_EQ(windows_on_screen(), 0);
    });
    then([&] { disk().add_file("C:\\WINDOWS\\win386.swp", 7 * MiB); });
    wait(1000);
    then([&] {
        // 7 / (7 + 32) is 17.9 %, shown as 18: the tick goes on writing the tip while the window
        // is hidden.
        EXPECT_EQ(tray().tip, tip_of("7.0 MB (18 %)"));
        // Not refreshed while hidden.
        EXPECT_EQ(Form1->Label1->Caption().str(), "1.0 MB (3 %)");
    });
    wait(600);
    // 600 ms have gone by since the tick, less than the wait that brings another, so the new
    // caption comes from showing the window.
    click_icon();
    then([&] { EXPECT_EQ(Form1->Label1->Caption().str(), "7.0 MB (18 %)"); });
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Hide,
    ::testing::Values(HideCase{"HideButton", [](ProgramTest& t) { static_cast<Hide&>(t).press_hide(); }},
                      HideCase{"EnterKey", [](ProgramTest&) { headless::key_press(VK_RETURN); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace program_test
