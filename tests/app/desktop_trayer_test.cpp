// brindlow on an X desktop with trayer as the tray host, at its default height and at 34 pixels, on screens of 16 and 30 bits and a DirectColor one, and with the tray in the bottom-right corner.
#ifdef BRINDLOW_HAVE_X11

#include "tests/app/desktop/HostSession.h"

namespace {

using namespace desktop;

TEST_P(HostSession, WholeSession) { whole_session(); }

INSTANTIATE_TEST_SUITE_P(
    desktop, HostSession,
    ::testing::Values(HostSpec{"trayer", "trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "request"}},
                      HostSpec{"trayer_34", "trayer",
                               {"--edge", "bottom", "--align", "left", "--widthtype", "request", "--height", "34"}},
                      // Screens of other depths: every pixel in 5-6-5, or in 10-10-10; and a
                      // DirectColor root, beside which the program takes a TrueColor visual.
                      HostSpec{"trayer_16bit", "trayer",
                               {"--edge", "bottom", "--align", "left", "--widthtype", "request"}, 16, "1024x768x16"},
                      HostSpec{"trayer_30bit", "trayer",
                               {"--edge", "bottom", "--align", "left", "--widthtype", "request"}, 30, "1024x768x30"},
                      HostSpec{"trayer_directcolor", "trayer",
                               {"--edge", "bottom", "--align", "left", "--widthtype", "request"}, 24,
                               "1024x768x24 -cc 5"}),
    [](const ::testing::TestParamInfo<HostSpec>& info) { return info.param.name; });

class Corner : public HostSession {};

// The tray in the screen's bottom-right corner: the menu must open up and to the left to stay on
// the screen, and its first row shows the window.
TEST_P(Corner, MenuAtTheScreensCornerStaysOnTheScreen) {
    start_host(GetParam());
    ASSERT_TRUE(host_up());
    start_program(Quarter);
    xcb_window_t icon = wait_docked(10000);
    ASSERT_NE(icon, 0u) << program_.err();
    auto g = look_->geometry(icon);
    ASSERT_GE(g->root_x + g->width, 1024 - 4) << "the tray is not in the corner";
    Menu m = open_menu(icon);
    ASSERT_NE(m.window, 0u);
    EXPECT_TRUE(on_screen(m.g)) << "menu at " << m.g.x << "," << m.g.y << " " << m.g.width << "x" << m.g.height;
    EXPECT_EQ(m.g.x + m.g.width, m.px) << "not flipped to the pointer's left";
    EXPECT_EQ(m.g.y + m.g.height, m.py) << "not flipped above the pointer";
    click_menu_row(m, false);
    expect_info_window(Quarter.lit);
    expect_tip(icon, Quarter.figures);
    xcb_window_t parent = look_->parent(icon);
    centre_click(icon, "click --repeat 2 --delay 80 1");
    expect_ended(icon, parent);
}

INSTANTIATE_TEST_SUITE_P(desktop, Corner,
                         ::testing::Values(HostSpec{"trayer_corner", "trayer",
                                                    {"--edge", "bottom", "--align", "right", "--widthtype", "request"}}),
                         [](const ::testing::TestParamInfo<HostSpec>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopTrayer, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
