// How brindlow ends when it is not asked through its menu: the signals of a session that logs out, of Ctrl+C and of kill end it as E&xit does, and a lost X display ends it with status 1.
#ifdef BRINDLOW_HAVE_X11

#include "tests/desktop/HostSession.h"

namespace {

using namespace desktop;

const HostSpec Trayer{"trayer", "trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "request"}};

class Ending : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!have_tool("trayer")) GTEST_SKIP() << "trayer is not installed";
        start_host(Trayer);
        ASSERT_TRUE(host_up()) << "trayer did not take the tray selection";
    }
};

class EndingSignal : public Ending, public ::testing::WithParamInterface<int> {};

// Each signal once killed the program where it stood: status "killed by signal", the icon taken
// from the tray by the host's clean-up rather than by the program.
TEST_P(EndingSignal, EndsTheWayExitDoesWithTheIconRemoved) {
    start_program(Quarter);
    xcb_window_t icon = wait_docked(10000);
    ASSERT_NE(icon, 0u) << "the icon never docked; stderr: " << program_.err();
    xcb_window_t parent = look_->parent(icon);
    program_.signal(GetParam());
    expect_ended(icon, parent);
    EXPECT_EQ(program_.err(), "") << "nothing is said of an ending that was asked for";
}

INSTANTIATE_TEST_SUITE_P(desktop, EndingSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// With a dialog up, a signal ends the dialog as if cancelled and then the program, as E&xit does.
TEST_F(Ending, ASignalWhileADialogIsOpenEndsTheProgram) {
    start_program(Quarter);
    xcb_window_t icon = wait_docked(10000);
    ASSERT_NE(icon, 0u) << program_.err();
    auto g = look_->geometry(icon);
    ASSERT_TRUE(g);
    xdotool("mousemove " + std::to_string(g->root_x + g->width / 2) + " " + std::to_string(g->root_y + g->height / 2) +
            " click 3");
    ASSERT_TRUE(poll_until([&] { return find_top(window_type("POPUP_MENU")) != 0; }, 3000)) << "no menu";
    xdotool("key p");
    ASSERT_TRUE(poll_until([&] {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && look_->viewable(w) && look_->text(w, "WM_NAME") == "Properties of Brindlow") return true;
        return false;
    }, 3000)) << "the properties dialog did not open";
    xcb_window_t parent = look_->parent(icon);
    program_.signal(SIGTERM);
    expect_ended(icon, parent);
}

// The display going away used to end the program with status 0, as if the user had chosen E&xit.
TEST_F(Ending, ALostDisplayIsSaidAndEndsWithStatusOne) {
    start_program(Quarter);
    ASSERT_NE(wait_docked(10000), 0u) << program_.err();
    auto lost_at = std::chrono::steady_clock::now();
    server_->kill_now();
    std::optional<int> st = program_.ended(5000);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lost_at);
    RecordProperty("ended_after_ms", int(took.count()));
    EXPECT_TRUE(exited_with(st, 1)) << describe_status(st) << "; stderr: " << program_.err();
    EXPECT_NE(program_.err().find("brindlow: the connection to the X display was lost\n"), std::string::npos)
        << program_.err();
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopEnding, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
