// brindlow under real window managers with their panels (openbox, kwin with tint2, xfwm4 with xfce4-panel, icewm and fluxbox with their own task bars, GNOME Shell with trayer): nothing on the screen before the first check (under dwm, which shows a window mapped iconic, for no more than a moment), the information window above others and out of the task list at every showing, the About box's OK taking clicks over it, and the properties dialog kept with the main window.
#ifdef BRINDLOW_HAVE_X11

#include "tests/desktop/HostSession.h"
#include "tests/desktop/WindowManagerRig.h"

namespace {

using namespace desktop;

// The usual desktop resolution, where the main window is rescaled from its design.
constexpr int DesktopPpi = 96;

class Rig : public WindowManagerRig {
protected:
    // Starts the program and watches every window of it until the icon docks, which the first check
    // does: none may be on the screen before that. Where the window manager keeps iconic windows,
    // the minimized program has its entry in the task list meanwhile. KWin maps a new window as a
    // normal one for a moment before it iconifies it, which the program cannot help: a window counts
    // as shown when it stays so for longer than that.
    xcb_window_t start_and_dock(const Brindlow::Env& extra = {}) {
        set_screen_ppi(DesktopPpi);
        if (!disk_->set_swap_size(Quarter.swap_bytes)) {
            ADD_FAILURE() << "the tmpfs does not have the free space it should";
            return 0;
        }
        start_program({}, extra);
        xcb_window_t icon = 0;
        std::string seen_normal;
        bool seen_entry = false;
        std::map<xcb_window_t, std::chrono::steady_clock::time_point> shown_since;
        poll_until([&] {
            auto now = std::chrono::steady_clock::now();
            for (xcb_window_t w : all_windows()) {
                if (!is_ours(w) || look_->override_redirect(w) || !look_->cardinals(w, "_XEMBED_INFO").empty()) continue;
                if (!look_->viewable(w) && wm_state(w) != NormalState) {
                    shown_since.erase(w);
                } else if (!shown_since.count(w)) {
                    shown_since[w] = now;
                } else if (now - shown_since[w] > std::chrono::milliseconds(150) && seen_normal.empty()) {
                    seen_normal = look_->text(w, "WM_NAME");
                }
                if (wm_state(w) == IconicState && index_in("_NET_CLIENT_LIST", w) >= 0 &&
                    !has(look_->cardinals(w, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR") &&
                    look_->text(w, "WM_NAME") == "Brindlow")
                    seen_entry = true;
            }
            return docked(icon = icon_window());
        }, 10000);
        EXPECT_TRUE(seen_normal.empty()) << "\"" << seen_normal << "\" was on the screen before the first check";
        if (GetParam().iconifies) {
            EXPECT_TRUE(seen_entry) << "the minimized program had no entry in the task list before the first check";
        }
        EXPECT_TRUE(docked(icon)) << "the icon never docked; stderr: " << program_.err();
        if (!docked(icon)) return 0;
        // A panel lays its icons out again after one docks: clicks go where the icon ends up.
        std::optional<Look::Geometry> was;
        int same = 0;
        poll_until([&] {
            auto g = look_->geometry(icon);
            bool still = g && was && g->root_x == was->root_x && g->root_y == was->root_y && g->width == was->width &&
                         g->height == was->height && g->width > 1;
            same = still ? same + 1 : 0;
            was = g;
            return same >= 5;
        }, 5000);
        return icon;
    }
    void click_at(int x, int y, const std::string& click = "click 1") {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " " + click);
    }
    // Clicks on the icon are never the second of a double click (which ends the program): the one
    // before lies further back than the double-click time of 500 ms.
    void rest_past_double_click() {
        ASSERT_TRUE(program_.running()) << "the program ended; stderr: " << program_.err();
        auto since = std::chrono::steady_clock::now() - last_icon_click_;
        if (since < std::chrono::milliseconds(700))
            usleep(useconds_t(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::milliseconds(700) - since).count()));
    }
    void click_icon(xcb_window_t icon) {
        rest_past_double_click();
        int x = 0, y = 0;
        ASSERT_TRUE(point_at(icon, x, y)) << "the pointer cannot be brought over the icon";
        xdotool("click 1");
        last_icon_click_ = std::chrono::steady_clock::now();
    }
    Menu open_menu_once(xcb_window_t icon) {
        rest_past_double_click();
        Menu m = open_menu(icon);
        last_icon_click_ = std::chrono::steady_clock::now();
        return m;
    }
    std::chrono::steady_clock::time_point last_icon_click_{};
};

TEST_P(Rig, TheInformationWindowStaysAboveAndOutOfTheTaskListAtEveryShowing) {
    xcb_window_t icon = start_and_dock();
    ASSERT_NE(icon, 0u);
    xcb_window_t other = open_other_window();
    ASSERT_NE(other, 0u);
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        click_icon(icon);
        xcb_window_t info = 0;
        ASSERT_TRUE(poll_until([&] { return (info = ours_titled("Brindlow")) && look_->viewable(info) &&
                                            wm_state(info) == NormalState; }, 15000))
            << "the information window did not come up";
        // The window manager's own record, which task lists and the stacking follow.
        std::vector<std::uint32_t> state;
        bool kept = poll_until([&] {
            state = look_->cardinals(info, "_NET_WM_STATE");
            return has(state, "_NET_WM_STATE_ABOVE") && has(state, "_NET_WM_STATE_SKIP_TASKBAR");
        }, 10000);
        EXPECT_TRUE(kept) << "_NET_WM_STATE holds " << atom_names(state);
        EXPECT_GE(index_in("_NET_CLIENT_LIST", info), 0) << "not managed by the window manager";
        std::vector<std::uint32_t> motif = look_->cardinals(info, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[1] & (MwmFuncClose | MwmFuncMinimize | MwmFuncMaximize), 0u)
            << "a form without border icons offers a close, minimize or maximize";
        if (GetParam().honours_motif_functions) {
            // xfwm4 lists the close action here although the functions leave it out; the others follow them.
            std::vector<std::uint32_t> allowed = look_->cardinals(info, "_NET_WM_ALLOWED_ACTIONS");
            for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                       "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"})
                EXPECT_FALSE(has(allowed, action)) << action << " among " << atom_names(allowed);
        }

        activate(other);
        ASSERT_TRUE(poll_until([&] {
            std::vector<std::uint32_t> a = look_->cardinals(look_->root(), "_NET_ACTIVE_WINDOW");
            return !a.empty() && a[0] == other;
        }, 10000)) << "the window manager did not activate the other window";
        EXPECT_TRUE(poll_until([&] { return stacking_place(info) > stacking_place(other) &&
                                            index_in("_NET_CLIENT_LIST_STACKING", info) >
                                                index_in("_NET_CLIENT_LIST_STACKING", other); }, 1000))
            << "a window raised after it covers the information window";

        // &Hide: the button at 92, 108 (56 x 25) once the form is rescaled to this resolution.
        auto g = look_->geometry(info);
        ASSERT_TRUE(g);
        click_at(g->root_x + 92 + 28, g->root_y + 108 + 12);
        ASSERT_TRUE(poll_until([&] { return !look_->viewable(info); }, 10000)) << "&Hide did not hide it";
    }
    program_.signal(SIGTERM);
    EXPECT_TRUE(exited_with(program_.ended(5000), 0));
}

// The window manager keeps the About box over the information window it belongs to, on top as
// that one is; the click on its OK reaches it there, and the information window takes clicks
// again afterwards.
TEST_P(Rig, TheAboutBoxsOkAnswersAClickOverTheInformationWindow) {
    xcb_window_t icon = start_and_dock({{"BRINDLOW_DEBUG", "x11"}});
    ASSERT_NE(icon, 0u);
    click_icon(icon);
    xcb_window_t info = 0;
    ASSERT_TRUE(poll_until([&] { return (info = ours_titled("Brindlow")) && look_->viewable(info) &&
                                        wm_state(info) == NormalState; }, 15000))
        << "the information window did not come up";
    Menu m = open_menu_once(icon);
    ASSERT_NE(m.window, 0u) << "no menu after a right click";
    xdotool("key a");  // "&About..."
    xcb_window_t about = 0;
    ASSERT_TRUE(poll_until([&] { return (about = ours_titled("About Brindlow")) && look_->viewable(about) &&
                                         wm_state(about) == NormalState; }, 15000))
        << "the About box did not come up";
    // OK is at 194, 125 (95 x 39) of the About box's 505 x 171 as designed; the form is rescaled as a whole.
    int ok_x = 0, ok_y = 0;
    auto find_ok = [&] {
        auto a = look_->geometry(about);
        if (!a || a->width <= 1) return false;
        ok_x = a->root_x + (194 + 95 / 2) * a->width / 505, ok_y = a->root_y + (125 + 39 / 2) * a->height / 171;
        return true;
    };
    // The information window moved under OK, as a window manager that centres both puts it. A
    // window manager may move a modal dialog along with the window it belongs to (GNOME Shell), or
    // now and then put the window elsewhere than asked (KWin, under load): OK is looked for again
    // once both have stayed put, and the move is asked for again while the window is not under it.
    auto at = [&](xcb_window_t w) {
        auto g = look_->geometry(w);
        return g ? std::to_string(g->root_x) + "," + std::to_string(g->root_y) : std::string();
    };
    auto still = [&] {
        std::string was;
        int same = 0;
        poll_until([&] {
            std::string now = at(info) + " " + at(about);
            same = now == was ? same + 1 : 0;
            was = now;
            return same >= 10;
        }, 10000);
    };
    std::optional<Look::Geometry> g;
    auto covers_ok = [&] {
        g = look_->geometry(info);
        return find_ok() && g && g->root_x <= ok_x && ok_x < g->root_x + g->width && g->root_y <= ok_y &&
               ok_y < g->root_y + g->height;
    };
    bool under = false;
    for (int attempt = 0; attempt < 3 && !under; ++attempt) {
        ASSERT_TRUE(poll_until(find_ok, 5000));
        g = look_->geometry(info);
        ASSERT_TRUE(g);
        xdotool("windowmove " + std::to_string(info) + " " + std::to_string(ok_x - g->width / 2) + " " +
                std::to_string(ok_y - g->height / 2));
        still();
        under = covers_ok();
    }
    ASSERT_TRUE(under) << "the information window (" << (g ? at(info) : "?") << ") is not under the About box's OK at "
                       << ok_x << "," << ok_y << "; stderr: " << program_.err();
    xdotool("mousemove " + std::to_string(ok_x) + " " + std::to_string(ok_y));
    ASSERT_TRUE(poll_until([&] { return window_under_pointer() == about; }, 5000))
        << "the window manager keeps the information window over the About box";
    // A window manager that is still settling may take a click for itself (GNOME Shell, once, under
    // the sanitizers' load): a second one is what a user would give; the fault shows as none reaching.
    bool closed = false;
    for (int attempt = 0; attempt < 2 && !closed; ++attempt) {
        xdotool("click 1");
        closed = poll_until([&] { return !look_->viewable(about); }, 5000);
    }
    EXPECT_TRUE(closed) << "OK did not close the About box; stderr: " << program_.err();
    // &Hide where the information window now is, once the window manager has done with the About
    // box: the button at 92, 108 (56 x 25) at this resolution.
    ASSERT_TRUE(poll_until([&] { return look_->viewable(info); }, 2000));
    still();
    g = look_->geometry(info);
    ASSERT_TRUE(g);
    std::string clicked = at(info);
    click_at(g->root_x + 92 + 28, g->root_y + 108 + 12);
    EXPECT_TRUE(poll_until([&] { return !look_->viewable(info); }, 10000))
        << "&Hide did not hide it (clicked with the window at " << clicked << ", now at " << at(info)
        << "); stderr: " << program_.err();
    program_.signal(SIGTERM);
    EXPECT_TRUE(exited_with(program_.ended(5000), 0));
}

TEST_P(Rig, ThePropertiesDialogIsTheMainWindowsModalDialogEachTimeItOpens) {
    xcb_window_t icon = start_and_dock();
    ASSERT_NE(icon, 0u);
    xcb_window_t main = ours_titled("Brindlow");
    ASSERT_NE(main, 0u) << "the main window has no X window";
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE("opening " + std::to_string(opening));
        Menu m = open_menu_once(icon);
        ASSERT_NE(m.window, 0u) << "no menu after a right click";
        xdotool("key p");  // "&properties..."
        xcb_window_t dialog = 0;
        ASSERT_TRUE(poll_until([&] { return (dialog = ours_titled("Properties of Brindlow")) && look_->viewable(dialog) &&
                                            wm_state(dialog) == NormalState; }, 15000))
            << "the properties dialog did not come up";
        EXPECT_EQ(look_->cardinals(dialog, "WM_TRANSIENT_FOR"), (std::vector<std::uint32_t>{main}));
        EXPECT_EQ(look_->cardinals(dialog, "_NET_WM_WINDOW_TYPE"),
                  (std::vector<std::uint32_t>{look_->atom("_NET_WM_WINDOW_TYPE_DIALOG")}));
        std::vector<std::uint32_t> state;
        EXPECT_TRUE(poll_until([&] {
            state = look_->cardinals(dialog, "_NET_WM_STATE");
            return has(state, "_NET_WM_STATE_MODAL");
        }, 10000)) << "_NET_WM_STATE holds " << atom_names(state);
        std::vector<std::uint32_t> motif = look_->cardinals(dialog, "_MOTIF_WM_HINTS");
        ASSERT_GE(motif.size(), 3u);
        EXPECT_EQ(motif[1] & (MwmFuncMinimize | MwmFuncMaximize), 0u) << "a dialog border has no minimize or maximize";
        EXPECT_NE(motif[1] & MwmFuncClose, 0u) << "the dialog's system menu offers a close";
        if (GetParam().honours_motif_functions) {
            std::vector<std::uint32_t> allowed = look_->cardinals(dialog, "_NET_WM_ALLOWED_ACTIONS");
            EXPECT_TRUE(has(allowed, "_NET_WM_ACTION_CLOSE")) << atom_names(allowed);
            for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"})
                EXPECT_FALSE(has(allowed, action)) << action << " among " << atom_names(allowed);
        }
        close_from_title_bar(dialog);
        ASSERT_TRUE(poll_until([&] { return !look_->viewable(dialog); }, 10000)) << "the title bar's close did not end it";
        // The window manager lets go of it a moment after it is unmapped (GNOME Shell under load).
        EXPECT_TRUE(poll_until([&] {
            return !(has(look_->cardinals(dialog, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL") && wm_state(dialog) == NormalState);
        }, 5000)) << "still a modal window in the normal state";
    }
    program_.signal(SIGTERM);
    EXPECT_TRUE(exited_with(program_.ended(5000), 0));
}

// A window manager that shows a window mapped iconic, and is not known to: the program finds out
// at that window and withdraws it at once, well before the first check.
class UnknownWindowManager : public Rig {};
TEST_P(UnknownWindowManager, AMinimizedWindowItShowsAnywayIsWithdrawnAtOnce) {
    set_screen_ppi(DesktopPpi);
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_program({}, {{"BRINDLOW_DEBUG", "x11"}});
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> since;
    Clock::duration longest{};
    bool docked_now = false, shown_at_dock = false;
    poll_until([&] {
        bool shown = false;
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && !look_->override_redirect(w) && look_->cardinals(w, "_XEMBED_INFO").empty() &&
                look_->viewable(w))
                shown = true;
        auto now = Clock::now();
        if (shown && !since) since = now;
        if (since) longest = std::max(longest, now - *since);
        if (!shown) since.reset();
        docked_now = docked(icon_window());
        shown_at_dock = docked_now && shown;
        return docked_now;
    }, 10000);
    ASSERT_TRUE(docked_now) << "the icon never docked; stderr: " << program_.err();
    EXPECT_FALSE(shown_at_dock) << "still on the screen at the first check";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count(), 750)
        << "on the screen for that long (ms)";
    EXPECT_NE(program_.err().find("shown as normal: withdrawn"), std::string::npos) << program_.err();
    program_.signal(SIGTERM);
    EXPECT_TRUE(exited_with(program_.ended(5000), 0));
}
INSTANTIATE_TEST_SUITE_P(desktop, UnknownWindowManager, ::testing::Values(DwmTrayer),
                         [](const ::testing::TestParamInfo<RigSpec>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(desktop, Rig, ::testing::Values(OpenboxTint2, Xfwm4XfcePanel, Icewm, Fluxbox, KwinTint2, GnomeShellTrayer),
                         [](const ::testing::TestParamInfo<RigSpec>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopWindowManagers, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
