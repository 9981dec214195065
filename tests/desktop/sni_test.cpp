// brindlow as a StatusNotifierItem on a session bus of the test's own, shown by the hosts Debian ships: gtk-sni-tray (with its watcher) under openbox, and xfce4-panel's notification area.
#if defined(BRINDLOW_HAVE_X11) && defined(BRINDLOW_HAVE_SNI)

#include <algorithm>
#include <fstream>

#include "tests/desktop/HostSession.h"
#include "tests/desktop/SessionBus.h"

namespace {

using namespace desktop;

// The 32 x 32 pixmap as the tray image's pixels: A, R, G, B; alpha 0 where the mask is clear.
std::vector<std::uint8_t> argb_bytes(const IconPicture& p) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : p.argb)
        for (int shift : {24, 16, 8, 0}) out.push_back(std::uint8_t(v >> shift));
    return out;
}

// Transparent pixels may carry any colour: only their alpha is compared.
bool same_picture(const Pixmap& got, const IconPicture& want) {
    if (got.width != want.width || got.height != want.height) return false;
    std::vector<std::uint8_t> w = argb_bytes(want);
    if (got.bytes.size() != w.size()) return false;
    for (std::size_t i = 0; i < w.size(); i += 4) {
        if (got.bytes[i] != w[i]) return false;
        if (w[i] != 0 && !std::equal(w.begin() + long(i), w.begin() + long(i) + 4, got.bytes.begin() + long(i))) return false;
    }
    return true;
}

// xfce4-panel with one panel at the top holding the notification area (which hosts items and XEmbed
// icons); the screenshot script uses it too.
const char* const XfcePanelXml = BRINDLOW_SOURCE_DIR "/tests/desktop/xfce4-panel.xml";

struct SniHost {
    std::string name;
    std::vector<std::string> argv;
    bool window_manager;  // openbox beside it
    bool xembed_too;      // it takes the X11 tray selection as well
};
std::ostream& operator<<(std::ostream& os, const SniHost& h) { return os << h.name; }

class SniSession : public ProgramDesktop, public ::testing::WithParamInterface<SniHost> {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"dbus-daemon", GetParam().argv[0].c_str()})
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        if (GetParam().window_manager && !have_tool("openbox")) GTEST_SKIP() << "openbox is not installed";
        // The panel's settings daemon is started by the bus and takes its folder from the bus's
        // environment: set before the bus, so that nothing is written outside the scratch folder.
        fs::path xml = scratch_ / "config" / "xfce4" / "xfconf" / "xfce-perchannel-xml";
        fs::create_directories(xml);
        fs::copy_file(XfcePanelXml, xml / "xfce4-panel.xml");
        if (const char* c = std::getenv("XDG_CONFIG_HOME")) saved_config_ = c;
        setenv("XDG_CONFIG_HOME", (scratch_ / "config").c_str(), 1);
        bus_ = std::make_unique<SessionBus>(scratch_);
        ASSERT_TRUE(bus_->ok()) << "the session bus did not start";
        if (GetParam().window_manager) wm_.start({"openbox"});
    }
    void TearDown() override {
        program_.kill_now();
        host_.stop(SIGKILL);
        wm_.stop(SIGKILL);
        bus_.reset();
        if (saved_config_)
            setenv("XDG_CONFIG_HOME", saved_config_->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        ProgramDesktop::TearDown();
    }

    // The host's standard error goes to a file of the test's, for the message when it fails. A
    // host that ended on its own before it offered anything (seldom, under load) is started once
    // more: it is the rig, not the program under test.
    void start_sni_host() {
        fs::path log = scratch_ / "host.log";
        std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" 2>>'" + log.string() + "'"};
        argv.insert(argv.end(), GetParam().argv.begin(), GetParam().argv.end());
        bool ready = false;
        for (int attempt = 0; attempt < 2 && !ready; ++attempt) {
            host_.start(argv);
            ready = poll_until([&] { return bus_->host_ready() || !host_.running(); }, 20000) && bus_->host_ready();
        }
        ASSERT_TRUE(ready) << GetParam().name << " offers no host; its standard error:\n" << read_text(log);
    }
    using Env = Brindlow::Env;
    void start_with(const Env& extra) {
        Brindlow::Env env{{"DISPLAY", server_->name()},
                          {"BRINDLOW_DRIVE_C", disk_->drive_c().string()},
                          {"BRINDLOW_WINDOWS", disk_->windows().string()},
                          {"BRINDLOW_DEBUG", "sni"}};
        env.insert(env.end(), extra.begin(), extra.end());
        program_.start(env, scratch_);
    }
    std::string item() const { return "org.kde.StatusNotifierItem-" + std::to_string(program_.pid()) + "-1"; }
    bool listed() { return bus_->item_listed(item()); }

    // The item's 32-pixel picture is tray image n (the picture follows the tip by a check: a few are given).
    void expect_pixmap(int n) {
        IconPicture want = tray_image(n);
        ASSERT_EQ(want.width, 32);
        auto at32 = [&]() -> std::optional<Pixmap> {
            for (const Pixmap& p : bus_->icon_pixmap(item()))
                if (p.width == 32) return p;
            return std::nullopt;
        };
        bool same = poll_until([&] { auto p = at32(); return p && same_picture(*p, want); }, 4000);
        EXPECT_TRUE(same) << "IconPixmap at 32 x 32 is not ICON_" << n;
        std::vector<int> sizes;
        for (const Pixmap& p : bus_->icon_pixmap(item())) {
            sizes.push_back(p.width);
            EXPECT_EQ(p.width, p.height);
            EXPECT_EQ(p.bytes.size(), std::size_t(p.width) * std::size_t(p.height) * 4);
        }
        EXPECT_EQ(sizes, (std::vector<int>{16, 22, 24, 32, 48, 64}));
    }
    void expect_tip(const std::string& figures) {
        auto tip = [&] { return bus_->tool_tip(item()); };
        EXPECT_TRUE(poll_until([&] { auto t = tip(); return t && t->text == TipPrefix + figures; }, 4000))
            << "the tip reads \"" << (tip() ? tip()->text : "(none)") << "\"";
        ASSERT_TRUE(tip());
        EXPECT_EQ(tip()->title, "Brindlow");
    }
    // The lines of the program's standard error that say the shell was called (one for each check).
    int checks_seen() {
        std::string err = program_.err();
        int n = 0;
        for (std::size_t at = 0; (at = err.find("sni: the shell was called", at)) != std::string::npos; ++at) ++n;
        return n;
    }
    void expect_ended_and_gone() {
        std::string name = item();
        std::optional<int> st = program_.ended(5000);
        EXPECT_TRUE(exited_with(st, 0)) << describe_status(st) << "; stderr: " << program_.err();
        EXPECT_TRUE(poll_until([&] { return !bus_->item_listed(name); }, 3000)) << name << " is still listed";
    }

    std::unique_ptr<SessionBus> bus_;
    Process wm_;

private:
    std::optional<std::string> saved_config_;
};

TEST_P(SniSession, WholeSession) {
    {
        SCOPED_TRACE("registered at the first check, with the picture, the tip and the item's names");
        start_sni_host();
        ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
        start_with({});
        ASSERT_TRUE(poll_until([&] { return listed(); }, 10000)) << "never registered; stderr: " << program_.err();
        // How long it took is recorded, not bounded: a loaded machine stretches any time a test sets.
        auto took = std::chrono::steady_clock::now() - program_.started();
        RecordProperty("registered_after_ms", int(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        expect_pixmap(Quarter.image);
        expect_tip(Quarter.figures);
        EXPECT_EQ(bus_->string_property(item(), "Id"), "brindlow");
        EXPECT_EQ(bus_->string_property(item(), "Title"), "Brindlow");
        EXPECT_EQ(bus_->string_property(item(), "Category"), "Hardware");
        EXPECT_EQ(bus_->string_property(item(), "Status"), "Active");
        EXPECT_EQ(bus_->bool_property(item(), "ItemIsMenu"), std::optional<bool>(false));
    }
    {
        SCOPED_TRACE("calls and signals as another client may send them change nothing");
        EXPECT_EQ(bus_->call_with_text(item(), ItemInterface, "Activate", "x"), DBUS_ERROR_INVALID_ARGS);
        EXPECT_EQ(bus_->call_with_text(item(), "org.freedesktop.DBus.Properties", "Set", ItemInterface),
                  DBUS_ERROR_PROPERTY_READ_ONLY);
        bus_->forge_name_owner_changed(WatcherName, "", "");
        bus_->forge_name_owner_changed(WatcherName, "", ":1.4242");
        EXPECT_EQ(bus_->string_property(item(), "Id"), "brindlow");
        EXPECT_EQ(program_.err().find("no watcher on the bus"), std::string::npos) << program_.err();
        EXPECT_EQ(program_.err().find(":1.4242"), std::string::npos) << program_.err();
        EXPECT_TRUE(listed());
        EXPECT_EQ(info_window(), 0u) << "a refused call clicked all the same";
    }
    if (have_tool("trayer") && look_->selection_owner("_NET_SYSTEM_TRAY_S0") == 0) {
        SCOPED_TRACE("an X11 system tray that comes while the item is registered changes nothing");
        Process trayer({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "34"});
        ASSERT_TRUE(host_up());
        int seen = checks_seen();
        ASSERT_TRUE(poll_until([&] { return checks_seen() >= seen + 2; }, 10000));
        EXPECT_EQ(icon_window(), 0u) << "an icon window was made for the X11 tray";
        EXPECT_TRUE(listed());
    }
    {
        SCOPED_TRACE("a new size: NewToolTip at once, NewIcon at the next check; a check that changes nothing sends nothing");
        bus_->watch_item_signals();
        ASSERT_TRUE(disk_->set_swap_size(ThreeQuarters.swap_bytes));
        ASSERT_TRUE(poll_until([&] { return bus_->signals().size() >= 2; }, 10000));
        EXPECT_EQ(bus_->signals(), (std::vector<std::string>{"NewToolTip", "NewIcon"}));
        // The signal may reach the bus before the program's trace of it reaches the test's pipe.
        std::string err;
        poll_until([&] { return (err = program_.err()).find("signal NewIcon sent") != std::string::npos; }, 10000);
        std::size_t tip = err.find("signal NewToolTip sent"), icon = err.find("signal NewIcon sent");
        ASSERT_NE(tip, std::string::npos);
        ASSERT_NE(icon, std::string::npos);
        EXPECT_NE(err.find("the shell was called", tip), std::string::npos);
        EXPECT_LT(err.find("the shell was called", tip), icon) << "the picture came in the same check as the tip";
        expect_pixmap(ThreeQuarters.image);
        expect_tip(ThreeQuarters.figures);
        bus_->forget_signals();
        int seen = checks_seen();
        ASSERT_TRUE(poll_until([&] { return checks_seen() >= seen + 2; }, 10000));
        EXPECT_EQ(bus_->signals_after_ping(item()), std::vector<std::string>{}) << "a check with nothing new sent signals";
    }
    {
        SCOPED_TRACE("Activate shows the window with its meter; ContextMenu opens the menu there; E&xit ends it");
        ASSERT_TRUE(bus_->click(item(), "Activate", 500, 400));
        expect_info_window(ThreeQuarters.lit);
        ASSERT_TRUE(bus_->click(item(), "ContextMenu", 400, 300));
        Menu m;
        ASSERT_TRUE(poll_until([&] { return (m.window = find_top(window_type("POPUP_MENU"))) != 0; }, 3000)) << "no menu";
        m.g = *look_->geometry(m.window);
        EXPECT_TRUE(pointer_corner(400, 300, m.g)) << "menu at " << m.g.x << "," << m.g.y;
        click_menu_row(m, true);
        expect_ended_and_gone();
    }
    {
        SCOPED_TRACE("the watcher killed and started again: registered again with the current picture and tip");
        start_with({});
        ASSERT_TRUE(poll_until([&] { return listed(); }, 10000));
        host_.stop(SIGKILL);
        ASSERT_TRUE(poll_until([&] { return !bus_->has_owner(WatcherName); }, 10000));
        ASSERT_TRUE(disk_->set_swap_size(Half.swap_bytes));
        start_sni_host();
        EXPECT_TRUE(poll_until([&] { return listed(); }, 3000)) << "not registered again; stderr: " << program_.err();
        expect_pixmap(Half.image);
        expect_tip(Half.figures);
        EXPECT_NE(program_.err().find("sni: re-registered"), std::string::npos);
    }
    {
        SCOPED_TRACE("SecondaryActivate ends it");
        ASSERT_TRUE(bus_->click(item(), "SecondaryActivate", 10, 10));
        expect_ended_and_gone();
    }
    {
        SCOPED_TRACE("two Activate calls 100 ms apart are a double click, which ends it");
        start_with({});
        ASSERT_TRUE(poll_until([&] { return listed(); }, 10000));
        ASSERT_TRUE(bus_->click(item(), "Activate", 0, 0));
        usleep(100000);
        ASSERT_TRUE(bus_->click(item(), "Activate", 0, 0));
        expect_ended_and_gone();
    }
    {
        SCOPED_TRACE("no host yet: the program says what it waits for, and registers when one comes");
        host_.stop(SIGTERM);
        ASSERT_TRUE(poll_until([&] { return !bus_->has_owner(WatcherName); }, 10000));
        start_with({});
        ASSERT_TRUE(poll_until([&] { return program_.err().find("waiting for a notification area") != std::string::npos; }, 10000))
            << program_.err();
        start_sni_host();
        if (GetParam().xembed_too) {
            // Both kinds come at once: whichever the program heard of first has the icon.
            EXPECT_TRUE(poll_until([&] { return listed() || docked(icon_window()); }, 10000)) << program_.err();
            EXPECT_FALSE(listed() && icon_window() != 0) << "the icon went to both";
        } else {
            EXPECT_TRUE(poll_until([&] { return listed(); }, 10000)) << program_.err();
            expect_pixmap(Half.image);
        }
    }
}

TEST_P(SniSession, ConsoleChosenPrintsTheLines) {
    start_sni_host();
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_with({{"BRINDLOW_TRAY", "console"}});
    EXPECT_TRUE(poll_until([&] { return program_.out().find("tray: picture ICON_6, tip " + TipPrefix + Quarter.figures) != std::string::npos; }, 10000))
        << program_.out();
    EXPECT_FALSE(listed());
}

// Wayland hosts send 0, 0, or the point inside their own icon (waybar: 10, 16): the menu opens at
// the pointer then.
TEST_P(SniSession, ContextMenuWithoutAScreenPositionOpensAtThePointer) {
    start_sni_host();
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{10, 16}}) {
        SCOPED_TRACE("ContextMenu at " + std::to_string(x) + ", " + std::to_string(y));
        start_with({});
        ASSERT_TRUE(poll_until([&] { return listed(); }, 10000)) << program_.err();
        // --sync: the server has moved the pointer before the call, which another client makes.
        xdotool("mousemove --sync 300 200");
        ASSERT_TRUE(bus_->click(item(), "ContextMenu", x, y));
        Menu m;
        ASSERT_TRUE(poll_until([&] { return (m.window = find_top(window_type("POPUP_MENU"))) != 0; }, 3000))
            << "no menu";
        m.g = *look_->geometry(m.window);
        EXPECT_TRUE(pointer_corner(300, 200, m.g))
            << "menu at " << m.g.x << "," << m.g.y << "; stderr: " << program_.err();
        click_menu_row(m, true);
        expect_ended_and_gone();
    }
}

// Two ContextMenu calls within the double-click time were paired into a right double click, which
// ended the program; under X the open menu takes the second click. A host asks for the menu each
// time the user asks: the menu opens, and nothing ends.
TEST_P(SniSession, TwoContextMenuCallsOpenTheMenuAndEndNothing) {
    start_sni_host();
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_with({});
    ASSERT_TRUE(poll_until([&] { return listed(); }, 10000)) << program_.err();
    ASSERT_TRUE(bus_->click(item(), "ContextMenu", 400, 300));
    usleep(100000);
    ASSERT_TRUE(bus_->click(item(), "ContextMenu", 400, 300));
    auto clicks = [&] {
        std::string err = program_.err();
        int n = 0;
        for (std::size_t at = 0; (at = err.find("sni: click of button 2 at 400, 300", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    ASSERT_TRUE(poll_until([&] { return clicks() == 2; }, 3000)) << program_.err();
    Menu m;
    ASSERT_TRUE(poll_until([&] { return (m.window = find_top(window_type("POPUP_MENU"))) != 0; }, 3000))
        << "no menu; " << (program_.running() ? "running" : "ended") << "; stderr: " << program_.err();
    // Past the double-click time after the second call: the program would have ended by now.
    usleep(600000);
    ASSERT_TRUE(program_.running()) << program_.err();
    m.window = find_top(window_type("POPUP_MENU"));
    ASSERT_NE(m.window, 0u) << "the menu went";
    m.g = *look_->geometry(m.window);
    EXPECT_TRUE(pointer_corner(400, 300, m.g)) << "menu at " << m.g.x << "," << m.g.y;
    click_menu_row(m, true);
    expect_ended_and_gone();
}

// Hosts read the tip's text as markup: a decimal separator of "<" (a user's win.ini) stays a character.
TEST_P(SniSession, ATipWithMarkupCharactersIsSentAsText) {
    start_sni_host();
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    std::ofstream(disk_->windows() / "win.ini") << "[intl]\r\nsDecimal=<\r\n";
    start_with({});
    ASSERT_TRUE(poll_until([&] { return listed(); }, 10000)) << program_.err();
    auto tip = [&] { return bus_->tool_tip(item()); };
    EXPECT_TRUE(poll_until([&] { auto t = tip(); return t && t->text == TipPrefix + "8&lt;0 MB (25 %)"; }, 4000))
        << "the tip reads \"" << (tip() ? tip()->text : "(none)") << "\"";
}

INSTANTIATE_TEST_SUITE_P(desktop, SniSession,
                         ::testing::Values(SniHost{"gtk_sni_tray", {"gtk-sni-tray-standalone", "--bottom", "--end", "-s", "28", "-w"}, true, false},
                                           SniHost{"xfce4_panel", {"xfce4-panel"}, false, true}),
                         [](const ::testing::TestParamInfo<SniHost>& info) { return info.param.name; });

// xfce4-panel offers both kinds; asked for XEmbed, the icon docks in its notification area as an X window.
class XfceXembed : public SniSession {};
TEST_P(XfceXembed, XembedChosenDocksThroughXembed) {
    start_sni_host();
    ASSERT_TRUE(host_up()) << "xfce4-panel took no tray selection";
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_with({{"BRINDLOW_TRAY", "xembed"}});
    xcb_window_t icon = wait_docked(5000);
    ASSERT_NE(icon, 0u) << "not docked; stderr: " << program_.err();
    expect_icon_picture(icon, Quarter.image, look_->geometry(icon)->depth);
    EXPECT_FALSE(listed());
}
INSTANTIATE_TEST_SUITE_P(desktop, XfceXembed, ::testing::Values(SniHost{"xfce4_panel", {"xfce4-panel"}, false, true}),
                         [](const ::testing::TestParamInfo<SniHost>& info) { return info.param.name; });

// xfce4-panel shows the item's D-Bus menu itself on a right click (before it had one, its own menu
// came up and the program's commands could not be reached). The menu is the panel's window; its
// items are chosen by their mnemonics, which the labels carry.
class XfceMenu : public SniSession {
protected:
    // The item's place in the panel: the middle of the bright green of its picture.
    std::optional<std::pair<int, int>> item_in_panel() {
        for (xcb_window_t w : root_children()) {
            if (look_->text(w, "WM_CLASS").find("xfce4-panel") == std::string::npos || !look_->viewable(w)) continue;
            auto g = look_->geometry(w);
            if (!g) continue;
            std::vector<std::uint32_t> px = look_->pixels(w, g->width, g->height, g->depth);
            int n = 0;
            long sx = 0, sy = 0;
            for (int y = 0; y < g->height && px.size() == std::size_t(g->width) * std::size_t(g->height); ++y)
                for (int x = 0; x < g->width; ++x) {
                    std::uint32_t p = px[std::size_t(y * g->width + x)];
                    int r = int(p >> 16 & 0xFF), gr = int(p >> 8 & 0xFF), b = int(p & 0xFF);
                    if (gr > 200 && r < 100 && b < 100) ++n, sx += x, sy += y;
                }
            if (n >= 20) return std::pair{g->root_x + int(sx / n), g->root_y + int(sy / n)};
        }
        return std::nullopt;
    }
    // A menu of another program's: a viewable override-redirect window at the top level, not ours.
    xcb_window_t panel_menu() {
        for (xcb_window_t w : root_children()) {
            if (is_ours(w) || !look_->viewable(w) || !look_->override_redirect(w)) continue;
            auto g = look_->geometry(w);
            if (g && g->width > 50 && g->height > 50) return w;
        }
        return 0;
    }
    xcb_window_t titled(const std::string& title) {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && look_->viewable(w) && look_->text(w, "WM_NAME") == title) return w;
        return 0;
    }
    // Right click on the item; true once the panel's menu is up.
    bool open_item_menu() {
        std::optional<std::pair<int, int>> at;
        if (!poll_until([&] { return (at = item_in_panel()).has_value(); }, 10000)) return false;
        xdotool("mousemove " + std::to_string(at->first) + " " + std::to_string(at->second) + " click 3");
        return poll_until([&] { return panel_menu() != 0; }, 5000);
    }
};

TEST_P(XfceMenu, ARightClickShowsTheProgramsMenuAndItsCommandsRun) {
    start_sni_host();
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_with({});
    ASSERT_TRUE(poll_until([&] { return listed(); }, 10000)) << program_.err();
    {
        SCOPED_TRACE("About... opens the About box");
        ASSERT_TRUE(open_item_menu()) << "no menu after a right click on the item";
        EXPECT_EQ(find_top(window_type("POPUP_MENU")), 0u) << "the program's own menu opened instead";
        xdotool("key a");
        xcb_window_t about = 0;
        ASSERT_TRUE(poll_until([&] { return (about = titled("About Brindlow")) != 0; }, 5000)) << program_.err();
        EXPECT_TRUE(poll_until([&] { return panel_menu() == 0; }, 3000)) << "the panel's menu stayed";
        // Its OK button, where the form has it at 120 pixels per inch.
        auto g = look_->geometry(about);
        ASSERT_TRUE(g);
        xdotool("mousemove " + std::to_string(g->root_x + 194 + 47) + " " + std::to_string(g->root_y + 125 + 19) +
                " click 1");
        ASSERT_TRUE(poll_until([&] { return titled("About Brindlow") == 0; }, 5000)) << "the About box did not close";
    }
    {
        SCOPED_TRACE("Exit while the properties dialog is open closes it and ends with 0");
        ASSERT_TRUE(open_item_menu());
        xdotool("key p");
        ASSERT_TRUE(poll_until([&] { return titled("Properties of Brindlow") != 0; }, 5000)) << program_.err();
        ASSERT_TRUE(open_item_menu()) << "no menu while the dialog is open";
        xdotool("key x");
        expect_ended_and_gone();
        EXPECT_EQ(titled("Properties of Brindlow"), 0u);
    }
}
INSTANTIATE_TEST_SUITE_P(desktop, XfceMenu, ::testing::Values(SniHost{"xfce4_panel", {"xfce4-panel"}, false, true}),
                         [](const ::testing::TestParamInfo<SniHost>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopSni, NeedsTheX11AndStatusNotifierItemDrivers) { GTEST_SKIP() << "built without the X11 or StatusNotifierItem driver"; }

#endif
