// brindlow on an X desktop with trayer as the tray host, at its default height and at 34 pixels, on screens of 16 and 30 bits and a DirectColor one, with the tray in the bottom-right corner, traced with BRINDLOW_DEBUG=tray,x11, and at the usual resolutions without the font engine.
#ifdef BRINDLOW_HAVE_X11

#include "system/machine/fonts/MadeGlyphs.h"
#include "tests/desktop/HostSession.h"

namespace {

using namespace desktop;

std::size_t occurrences(const std::string& text, const std::string& line) {
    std::size_t n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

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

class Traced : public HostSession {};

// BRINDLOW_DEBUG=tray,x11: the driver says which visual it draws with, the host it found, the
// docking, and each picture it sends (one with the first check, one each time the share moves
// the picture on).
TEST_P(Traced, TheDockingAndEachPictureSentAreTraced) {
    start_host(GetParam());
    ASSERT_TRUE(host_up());
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_program({}, {{"BRINDLOW_DEBUG", "tray,x11"}});
    xcb_window_t icon = wait_docked(10000);
    ASSERT_NE(icon, 0u) << program_.err();
    expect_icon_picture(icon, Quarter.image, GetParam().depth);
    const std::string sent = "brindlow: tray: picture sent: window 0x";
    auto count = [&](const std::string& text) { return occurrences(text, sent); };
    // Whatever the ticks sent so far; each picture after is one that differs.
    std::size_t before = count(program_.err());
    for (const Share& s : {Half, ThreeQuarters}) {
        ASSERT_TRUE(disk_->set_swap_size(s.swap_bytes));
        expect_icon_picture(icon, s.image, GetParam().depth);
        ASSERT_TRUE(poll_until([&] { return count(program_.err()) > before; }, 5000))
            << "no picture traced for ICON_" << s.image << " in\n" << program_.err();
        before = count(program_.err());
    }
    const std::string err = program_.err();
    std::size_t at = 0;
    for (const char* step : {"brindlow: x11: windows use visual 0x", "brindlow: tray: host found: window 0x",
                             "brindlow: tray: docked: window 0x", "brindlow: tray: picture sent: window 0x"}) {
        std::size_t found = err.find(step, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << step << "\" after byte " << at << " in\n" << err;
        at = found + 1;
    }
}

// BRINDLOW_DEBUG=memory: the code that the start ran through is handed back once the program has
// settled, and so is the code that a window's showing ran through, once the window is gone again.
TEST_P(Traced, CodeIsHandedBackAfterTheStartAndAgainAfterAWindowWentAway) {
    start_host(GetParam());
    ASSERT_TRUE(host_up());
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_program({}, {{"BRINDLOW_DEBUG", "memory"}});
    xcb_window_t icon = wait_docked(10000);
    ASSERT_NE(icon, 0u) << program_.err();
    auto handed_back = [&] { return occurrences(program_.err(), "brindlow: memory: the program's code handed back: "); };
    ASSERT_TRUE(poll_until([&] { return handed_back() == 1; }, 10000)) << program_.err();

    auto g = look_->geometry(icon);
    ASSERT_TRUE(g);
    xdotool("mousemove " + std::to_string(g->root_x + g->width / 2) + " " + std::to_string(g->root_y + g->height / 2) +
            " click 3");
    ASSERT_TRUE(poll_until([&] { return find_top(window_type("POPUP_MENU")) != 0; }, 3000)) << "no menu";
    xdotool("key a");  // "&About..."
    xcb_window_t about = 0;
    ASSERT_TRUE(poll_until([&] {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && look_->viewable(w) && look_->text(w, "WM_NAME") == "About Brindlow") return (about = w) != 0;
        return false;
    }, 3000)) << "the About box did not open";
    // Past the settling time after the menu went: whatever that handed back is counted before the box goes.
    usleep(3000 * 1000);
    std::size_t before = handed_back();
    auto box = look_->geometry(about);
    ASSERT_TRUE(box);
    // &OK: 95 x 39 at 194, 125 of the box at the designed resolution.
    xdotool("mousemove " + std::to_string(box->root_x + 194 + 47) + " " + std::to_string(box->root_y + 125 + 19) +
            " click 1");
    ASSERT_TRUE(poll_until([&] { return !look_->viewable(about); }, 3000)) << "&OK did not close the box";
    EXPECT_TRUE(poll_until([&] { return handed_back() > before; }, 10000)) << program_.err();
}

INSTANTIATE_TEST_SUITE_P(desktop, Traced,
                         ::testing::Values(HostSpec{"trayer", "trayer",
                                                    {"--edge", "bottom", "--align", "left", "--widthtype", "request"}}),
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

// The fonts the forms take at the usual resolutions are among the glyphs made at build time: the
// start-up, the information window, the properties dialog and the About box load no font engine.
class EngineFree : public ProgramDesktop, public ::testing::WithParamInterface<int> {
protected:
    // BRINDLOW_DEBUG=fonts says each face the engine opens; the library itself may be gone again
    // by the time the maps are read, since an idle program unloads it.
    void expect_no_engine(const char* when) {
        std::string err = program_.err();
        EXPECT_EQ(err.find("rendered by the engine"), std::string::npos) << when << ":\n" << err;
        EXPECT_EQ(read_text("/proc/" + std::to_string(program_.pid()) + "/maps").find("libfreetype"), std::string::npos)
            << when;
    }
    // The menu at the icon, never the second click of a double click, which would end the program.
    Menu menu(xcb_window_t icon) {
        auto since = std::chrono::steady_clock::now() - last_click_;
        if (since < std::chrono::milliseconds(700))
            usleep(useconds_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::milliseconds(700) - since).count()));
        Menu m = open_menu(icon);
        last_click_ = std::chrono::steady_clock::now();
        return m;
    }
    // A window of the program's with that title, once black text is drawn in it.
    bool drawn_with_text(const std::string& title) {
        for (xcb_window_t w : all_windows()) {
            if (!is_ours(w) || !look_->viewable(w) || look_->text(w, "WM_NAME") != title) continue;
            auto g = look_->geometry(w);
            if (!g) return false;
            std::vector<std::uint32_t> px = look_->pixels(w, g->width, g->height, g->depth);
            return std::count(px.begin(), px.end(), look_->in_format(0xFF000000, g->depth)) > 0;
        }
        return false;
    }
    std::chrono::steady_clock::time_point last_click_{};
};

TEST_P(EngineFree, TheFormsAtTheUsualResolutionsLoadNoFontEngine) {
    if (!have_tool("trayer")) GTEST_SKIP() << "trayer is not installed";
    // Where the loader's search or FreeType's hinting is the environment's own, the engine renders.
    if (const char* name = machine::fonts::engine_set_by_environment()) GTEST_SKIP() << name << " is set";
    if (GetParam() == 96) {
        // Xvfb's own: no resources, so no Xft.dpi.
        xcb_delete_property(look_->c(), look_->root(), XCB_ATOM_RESOURCE_MANAGER);
        xcb_flush(look_->c());
    } else {
        set_root_string("RESOURCE_MANAGER", XCB_ATOM_STRING, "Xft.dpi:\t" + std::to_string(GetParam()) + "\n");
    }
    start_host(HostSpec{"trayer", "trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "request"}});
    ASSERT_TRUE(host_up());
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_program({}, {{"BRINDLOW_DEBUG", "fonts"}});
    xcb_window_t icon = wait_docked(10000);
    ASSERT_NE(icon, 0u) << program_.err();
    expect_icon_picture(icon, Quarter.image, 24);
    expect_no_engine("at start-up");
    // The dialogs from the menu, the information window last: it may cover the icon.
    for (const auto& [key, title] : {std::pair{"p", "Properties of Brindlow"}, std::pair{"a", "About Brindlow"}}) {
        ASSERT_NE(menu(icon).window, 0u) << "no menu";
        xdotool(std::string("key ") + key);
        ASSERT_TRUE(poll_until([&] { return drawn_with_text(title); }, 10000)) << title << " was not drawn";
    }
    Menu m = menu(icon);
    ASSERT_NE(m.window, 0u) << "no menu";
    click_menu_row(m, false);  // "&show info..."
    ASSERT_TRUE(poll_until([&] { return drawn_with_text("Brindlow"); }, 10000)) << "no information window";
    expect_no_engine("with every window shown");
    program_.signal(SIGTERM);
    EXPECT_TRUE(exited_with(program_.ended(5000), 0));
}

INSTANTIATE_TEST_SUITE_P(desktop, EngineFree, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "ppi"; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopTrayer, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
