// brindlow under trayer while another client forges events to its windows: the information window and the tray icon go on as if nothing had been sent.
#ifdef BRINDLOW_HAVE_X11

#include <functional>

#include "tests/desktop/ForgedEvents.h"
#include "tests/desktop/HostSession.h"

namespace {

using namespace desktop;

const HostSpec Trayer{"trayer", "trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "request"}};

class Forged : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!have_tool("trayer")) GTEST_SKIP() << "trayer is not installed";
        forger_ = std::make_unique<Forger>(server_->name());
        ASSERT_TRUE(forger_->ok());
        start_host(Trayer);
        ASSERT_TRUE(host_up());
        start_program(Quarter);
        icon_ = wait_docked(10000);
        ASSERT_NE(icon_, 0u) << "the icon never docked; stderr: " << program_.err();
    }

    void click_icon(const std::string& click) {
        auto g = look_->geometry(icon_);
        ASSERT_TRUE(g);
        xdotool("mousemove " + std::to_string(g->root_x + g->width / 2) + " " +
                std::to_string(g->root_y + g->height / 2) + " " + click);
    }
    // "&Hide", 115, 135, 70 x 31 in the window, pressed; the window goes.
    void hide_with_button(xcb_window_t w) {
        auto g = look_->geometry(w);
        ASSERT_TRUE(g);
        xdotool("mousemove " + std::to_string(g->root_x + 115 + 35) + " " + std::to_string(g->root_y + 135 + 15) +
                " click 1");
        EXPECT_TRUE(poll_until([&] { return info_window() == 0; }, 3000)) << "the window did not hide";
    }
    // Shown from the icon, with the meter right, at the place it had at first. A left click and
    // "&show info..." from the menu take turns: two presses of one button on the icon so soon
    // after each other would be a double click, which ends the program.
    xcb_window_t show_from_icon(std::optional<Look::Geometry> at_first, int lit = Quarter.lit) {
        last_left_ = !last_left_;
        if (last_left_) {
            click_icon("click 1");
        } else {
            Menu m = open_menu(icon_);
            EXPECT_NE(m.window, 0u) << "no menu from the icon";
            if (!m.window) return 0;
            click_menu_row(m, false);
        }
        xcb_window_t w = expect_info_window(lit);
        EXPECT_NE(w, 0u) << "stderr: " << program_.err();
        if (!w) return 0;
        auto g = look_->geometry(w);
        if (at_first) {
            EXPECT_EQ(g->root_x, at_first->root_x) << "the window moved";
            EXPECT_EQ(g->root_y, at_first->root_y) << "the window moved";
        }
        return w;
    }

    std::unique_ptr<Forger> forger_;
    xcb_window_t icon_ = 0;
    bool last_left_ = true;  // the window was last shown with a left click
};

struct Forgery {
    std::string name;
    std::function<void(Forger&, xcb_window_t)> send;
};

TEST_F(Forged, ForgedEventsNeitherMoveNorLoseTheInformationWindow) {
    click_icon("click 1");
    xcb_window_t w = expect_info_window(Quarter.lit);
    ASSERT_NE(w, 0u);
    Look::Geometry at_first = *look_->geometry(w);
    EXPECT_TRUE(at_first.root_x >= 0 && at_first.root_x + at_first.width <= 1024) << "off the screen at first";
    const Forgery forgeries[] = {
        // The core's coordinates are 16 bits: its right edge would wrap.
        {"a move to x 32700", [](Forger& f, xcb_window_t x) { f.configure_notify(x, 32700, 100, 288, 176); }},
        {"a move and a size of 65535 x 65535",
         [](Forger& f, xcb_window_t x) { f.configure_notify(x, -32768, -32768, 65535, 65535); }},
        {"an Expose of all of X's coordinates", [](Forger& f, xcb_window_t x) { f.expose(x, 65535, 65535, 65535, 65535); }},
        {"an UnmapNotify", [](Forger& f, xcb_window_t x) { f.unmap_notify(x); }},
        {"a MapNotify", [](Forger& f, xcb_window_t x) { f.map_notify(x); }},
        {"a DestroyNotify", [](Forger& f, xcb_window_t x) { f.destroy_notify(x); }},
        // Only a window manager changes a state, and then on the root's request, not on ours.
        {"a _NET_WM_STATE message taking away 'above'",
         [](Forger& f, xcb_window_t x) {
             f.client_message(x, "_NET_WM_STATE", {0, f.atom("_NET_WM_STATE_ABOVE"), 0, 1, 0});
         }},
        {"a WM_CHANGE_STATE message to iconify", [](Forger& f, xcb_window_t x) { f.client_message(x, "WM_CHANGE_STATE", {3, 0, 0, 0, 0}); }},
    };
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.name + " to the information window");
        forgery.send(*forger_, w);
        // The press on "&Hide" comes after the forgery in the program's queue.
        hide_with_button(w);
        ASSERT_TRUE(program_.running()) << program_.err();
        w = show_from_icon(at_first);
        ASSERT_NE(w, 0u);
    }
    {
        SCOPED_TRACE("another client destroys the window itself: the program puts up another");
        forger_->destroy_window(w);
        xcb_window_t again = 0;
        EXPECT_TRUE(poll_until([&] { return (again = info_window()) != 0 && again != w; }, 3000))
            << "no new information window";
        hide_with_button(again);
        w = show_from_icon(at_first);
        ASSERT_NE(w, 0u);
        expect_icon_picture(icon_, Quarter.image, 24);
    }
    {
        SCOPED_TRACE("WM_DELETE_WINDOW is a close request from anybody: the main window closes, and so the program");
        xcb_window_t parent = look_->parent(icon_);
        forger_->client_message(w, "WM_PROTOCOLS", {forger_->atom("WM_DELETE_WINDOW"), 0, 0, 0, 0});
        expect_ended(icon_, parent);
    }
}

// All of these are the tray icon's window: its size is the host's to give, and its window ours
// until the server says it is gone.
TEST_F(Forged, ForgedEventsNeitherStarveNorOrphanTheTrayIcon) {
    const Forgery forgeries[] = {
        {"a ConfigureNotify of 65535 x 65535", [](Forger& f, xcb_window_t x) { f.configure_notify(x, 0, 0, 65535, 65535); }},
        {"a ConfigureNotify of 8000 x 8000", [](Forger& f, xcb_window_t x) { f.configure_notify(x, 0, 0, 8000, 8000); }},
        {"a DestroyNotify", [](Forger& f, xcb_window_t x) { f.destroy_notify(x); }},
    };
    int at = 0;
    for (const Forgery& forgery : forgeries) {
        SCOPED_TRACE(forgery.name + " to the tray icon");
        forgery.send(*forger_, icon_);
        // A new share, so that the icon must draw again after the forgery.
        const Share& next = ++at % 2 ? ThreeQuarters : Quarter;
        ASSERT_TRUE(disk_->set_swap_size(next.swap_bytes));
        ASSERT_TRUE(program_.running()) << "the program died: " << program_.err();
        icon_ = wait_docked(5000);
        ASSERT_NE(icon_, 0u) << "the icon is no longer docked";
        expect_icon_picture(icon_, next.image, 24);
        xcb_window_t w = show_from_icon(std::nullopt, next.lit);
        ASSERT_NE(w, 0u) << "the icon does not answer a click";
        hide_with_button(w);
    }
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopForged, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
