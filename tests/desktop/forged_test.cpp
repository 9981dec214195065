// brindlow under trayer while another client forges events to its windows: the information window and the tray icon go on as if nothing had been sent.
#ifdef BRINDLOW_HAVE_X11

#include <functional>

#include "tests/desktop/ForgedEvents.h"
#include "tests/desktop/HostSession.h"

namespace {

using namespace desktop;

// More than the double-click time: clicks on the icon this far apart are two.
constexpr int DoubleClickMs = 600;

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
        ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
        // Traced, so that a test knows when the program has had what it was sent.
        start_program({}, {{"BRINDLOW_DEBUG", "x11"}});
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

    // Clicks another client sends (xdotool's click with --window sends them with SendEvent), once
    // the program has said it ignored as many events as were sent.
    void forge_click(xcb_window_t w, const std::string& click) {
        forged("click " + click, click.find("--repeat 2") != std::string::npos ? 4 : 2,
               [&] { xdotool("click --window " + std::to_string(w) + " " + click); });
    }
    void forge_key(xcb_window_t w, const std::string& key) {
        forged("key " + key, Forger::key_events(key), [&] { forger_->key(w, key); });
    }
    void forged(const std::string& what, int events, const std::function<void()>& send) {
        int before = ignored_input();
        send();
        EXPECT_TRUE(poll_until([&] { return ignored_input() >= before + events; }, 3000))
            << what << ": " << ignored_input() - before << " of " << events << " events said to be ignored; running: "
            << program_.running() << "; stderr:\n" << program_.err();
    }
    int ignored_input() {
        std::string err = program_.err();
        int n = 0;
        for (const char* what : {"x11: synthetic ButtonPress on ", "x11: synthetic ButtonRelease on ",
                                 "x11: synthetic KeyPress on ", "x11: synthetic KeyRelease on "})
            for (std::size_t at = 0; (at = err.find(what, at)) != std::string::npos; ++at) ++n;
        return n;
    }
    // The pointer, for real, at a fraction of the window: where xdotool's forged clicks then land.
    void point_into(xcb_window_t w, double fx, double fy) {
        auto g = look_->geometry(w);
        ASSERT_TRUE(g);
        xdotool("mousemove --sync " + std::to_string(g->root_x + int(g->width * fx)) + " " +
                std::to_string(g->root_y + int(g->height * fy)));
    }
    xcb_window_t ours_titled(const std::string& title) {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && look_->viewable(w) && look_->text(w, "WM_NAME") == title) return w;
        return 0;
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

// Clicks and keys that another client sends carry the send-event flag; they used to count as the
// user's, so that any client could end the program or choose for the user: a forged double or
// middle click on the icon, the key x or a click on the menu's E&xit, a key or a click on a dialog.
TEST_F(Forged, ForgedClicksAndKeysNeitherEndNorChooseAnything) {
    auto expect_running = [&] { ASSERT_TRUE(program_.running()) << "the program ended: " << program_.err(); };
    {
        SCOPED_TRACE("clicks on the icon");
        for (const char* click : {"--repeat 2 --delay 100 1", "2", "1", "3"}) {
            SCOPED_TRACE(click);
            forge_click(icon_, click);
            ASSERT_NO_FATAL_FAILURE(expect_running());
            EXPECT_EQ(info_window(), 0u) << "a forged click showed the window";
            EXPECT_EQ(find_top(window_type("POPUP_MENU")), 0u) << "a forged click opened the menu";
        }
    }
    {
        SCOPED_TRACE("the key x and a click on E&xit on the menu, which stays up");
        Menu m = open_menu(icon_);
        ASSERT_NE(m.window, 0u) << "no menu from a real click";
        forge_key(m.window, "x");
        ASSERT_NO_FATAL_FAILURE(expect_running());
        point_into(m.window, 0.5, 1.0 - 7.0 / m.g.height);
        forge_click(m.window, "1");
        ASSERT_NO_FATAL_FAILURE(expect_running());
        EXPECT_EQ(find_top(window_type("POPUP_MENU")), m.window) << "the menu went";
        click_menu_row(m, false);
    }
    xcb_window_t w = expect_info_window(Quarter.lit);
    ASSERT_NE(w, 0u) << "the menu's first row, clicked for real, did not show the window";
    {
        SCOPED_TRACE("Enter and a click on &Hide in the information window, which stays");
        forge_key(w, "Return");
        // "&Hide", 115, 135, 70 x 31 of 288 x 176.
        point_into(w, 150.0 / 288, 150.0 / 176);
        forge_click(w, "1");
        ASSERT_NO_FATAL_FAILURE(expect_running());
        EXPECT_EQ(info_window(), w) << "the window was hidden";
        hide_with_button(w);
    }
    struct Dialog {
        const char* key;    // of its row in the menu
        const char* title;
        double ok_x, ok_y;  // &OK's middle, as a share of the box
    } dialogs[] = {{"p", "Properties of Brindlow", 113.0 / 318, 87.0 / 117},
                   {"a", "About Brindlow", 241.0 / 505, 144.0 / 171}};
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(std::string("keys and a click on &OK in ") + d.title + ", which stays up");
        // The right click before was a moment ago: two so close together are a double click.
        usleep(DoubleClickMs * 1000);
        Menu m = open_menu(icon_);
        ASSERT_NE(m.window, 0u) << "no menu from a real click";
        xdotool(std::string("key ") + d.key);
        xcb_window_t box = 0;
        ASSERT_TRUE(poll_until([&] { return (box = ours_titled(d.title)) != 0; }, 3000)) << "no dialog";
        for (const char* key : {"Return", "Escape", "space", "alt+o", "alt+c"}) forge_key(box, key);
        point_into(box, d.ok_x, d.ok_y);
        forge_click(box, "1");
        ASSERT_NO_FATAL_FAILURE(expect_running());
        EXPECT_EQ(ours_titled(d.title), box) << "the dialog went";
        // &OK, for real.
        xdotool("click 1");
        EXPECT_TRUE(poll_until([&] { return ours_titled(d.title) == 0; }, 3000)) << "a real click on &OK left it up";
    }
    {
        SCOPED_TRACE("the icon still answers the user's clicks");
        click_icon("click 1");
        w = expect_info_window(Quarter.lit);
        ASSERT_NE(w, 0u) << "a real click on the icon did not show the window";
        hide_with_button(w);
        xcb_window_t parent = look_->parent(icon_);
        click_icon("click --repeat 2 --delay 80 1");
        expect_ended(icon_, parent);
    }
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopForged, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
