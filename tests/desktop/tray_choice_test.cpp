// Which notification area brindlow takes, and what it says: an item host that drops the item sends the icon to the X11 tray with one line; where no tray of the chosen kind exists, one line says what it waits for.
#if defined(BRINDLOW_HAVE_X11) && defined(BRINDLOW_HAVE_SNI)

#include "tests/desktop/DroppingWatcher.h"
#include "tests/desktop/HostSession.h"
#include "tests/desktop/SessionBus.h"

namespace {

using namespace desktop;

// The lines that begin "brindlow: " and are not traces of a topic.
std::vector<std::string> said(const std::string& err) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < err.size()) {
        std::size_t end = err.find('\n', at);
        if (end == std::string::npos) end = err.size();
        std::string line = err.substr(at, end - at);
        bool trace = false;
        for (const char* topic : {"brindlow: sni: ", "brindlow: tray: ", "brindlow: x11: "})
            trace = trace || line.rfind(topic, 0) == 0;
        if (!trace && !line.empty()) out.push_back(line);
        at = end + 1;
    }
    return out;
}

class TrayChoice : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"dbus-daemon", "trayer"})
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    }
    void TearDown() override {
        program_.kill_now();
        watcher_.reset();
        bus_.reset();
        ProgramDesktop::TearDown();
    }
    void start_bus() {
        bus_ = std::make_unique<SessionBus>(scratch_);
        ASSERT_TRUE(bus_->ok()) << "the session bus did not start";
    }
    void start_trayer() {
        host_.start({"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request", "--height", "34"});
        ASSERT_TRUE(host_up()) << "trayer took no tray selection";
    }
    void start_with(const Brindlow::Env& extra) {
        Brindlow::Env env{{"BRINDLOW_DEBUG", "sni,tray"}};
        env.insert(env.end(), extra.begin(), extra.end());
        start_program({}, env);
    }
    std::string item() const { return "org.kde.StatusNotifierItem-" + std::to_string(program_.pid()) + "-1"; }

    std::unique_ptr<SessionBus> bus_;
    std::unique_ptr<DroppingWatcher> watcher_;
};

// GNOME's extension took the item, read it and dropped it, and the icon was nowhere; now it goes
// to the X11 tray, which holds the icon as any other host.
TEST_F(TrayChoice, AnItemTheHostDropsGoesToTheX11TrayWithOneLine) {
    start_bus();
    watcher_ = std::make_unique<DroppingWatcher>(bus_->address(), std::nullopt);
    ASSERT_TRUE(watcher_->ok());
    start_with({});
    ASSERT_TRUE(poll_until([&] { return !watcher_->registered().empty(); }, 10000)) << program_.err();
    ASSERT_TRUE(poll_until([&] { return !bus_->owner_of(item()).empty(); }, 10000)) << program_.err();
    std::string owner = bus_->owner_of(item());
    // The X11 tray is there, and the program knows it, when the host drops the item.
    start_trayer();
    ASSERT_TRUE(poll_until([&] { return program_.err().find("tray: host found") != std::string::npos; }, 10000))
        << program_.err();
    watcher_->drop_now();
    xcb_window_t icon = wait_docked(15000);
    ASSERT_NE(icon, 0u) << "the icon never docked in trayer; stderr:\n" << program_.err();
    // The item registers by its connection's unique name.
    EXPECT_EQ(watcher_->registered(), std::vector<std::string>{owner})
        << "the item registered otherwise, or more than once";
    EXPECT_EQ(said(program_.err()),
              std::vector<std::string>{"brindlow: the StatusNotifierItem host did not show the icon; "
                                       "the X11 system tray shows it"});
    EXPECT_TRUE(poll_until([&] { return !bus_->has_owner(item()); }, 3000)) << "the item stays on the bus";
    expect_icon_picture(icon, Quarter.image, 24);
    Menu m = open_menu(icon);
    ASSERT_NE(m.window, 0u) << "no menu after a right click";
    click_menu_row(m, true);
    expect_ended(icon, look_->parent(icon));
}

// A host that keeps the item keeps the icon: the X11 tray beside it gets nothing.
TEST_F(TrayChoice, AnItemTheHostKeepsStaysAnItem) {
    for (const char* tool : {"gtk-sni-tray-standalone", "openbox"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
    start_bus();
    Process wm({"openbox"});
    Process host({"gtk-sni-tray-standalone", "--bottom", "--end", "-s", "28", "-w"});
    ASSERT_TRUE(poll_until([&] { return bus_->host_ready(); }, 20000)) << "gtk-sni-tray offers no host";
    start_with({});
    ASSERT_TRUE(poll_until([&] { return bus_->item_listed(item()); }, 10000)) << program_.err();
    // An X11 tray beside it, from before the check on.
    start_trayer();
    EXPECT_TRUE(poll_until([&] { return program_.err().find("sni: the watcher lists the item") != std::string::npos; },
                           15000))
        << program_.err();
    EXPECT_FALSE(poll_until([&] { return docked(icon_window()); }, 1000)) << "the icon went to trayer as well";
    EXPECT_TRUE(bus_->item_listed(item()));
    EXPECT_EQ(said(program_.err()), std::vector<std::string>{});
}

TEST_F(TrayChoice, WithSniTheDroppedItemIsSaidOnce) {
    start_bus();
    watcher_ = std::make_unique<DroppingWatcher>(bus_->address(), std::chrono::milliseconds(300));
    ASSERT_TRUE(watcher_->ok());
    start_trayer();
    start_with({{"BRINDLOW_TRAY", "sni"}});
    const std::string line =
        "brindlow: BRINDLOW_TRAY=sni: the StatusNotifierItem host did not take the icon (its watcher "
        "does not list the item)";
    ASSERT_TRUE(poll_until([&] { return program_.err().find(line) != std::string::npos; }, 10000)) << program_.err();
    EXPECT_FALSE(poll_until([&] { return docked(icon_window()); }, 2000)) << "sni went to the X11 tray";
    EXPECT_EQ(said(program_.err()), std::vector<std::string>{line});
}

// Nothing to show the icon in: one line says what the program waits for, and the icon docks when
// the tray comes, without another word.
struct Wait {
    const char* name;
    bool bus;
    const char* tray;
    const char* line;
};
std::ostream& operator<<(std::ostream& os, const Wait& w) { return os << w.name; }

class TrayWaits : public TrayChoice, public ::testing::WithParamInterface<Wait> {};

TEST_P(TrayWaits, OneLineSaysWhatItWaitsFor) {
    Brindlow::Env env{{"BRINDLOW_TRAY", GetParam().tray}};
    if (GetParam().bus) {
        start_bus();
    } else {
        // No session bus, also none where systemd's user session would put one.
        fs::create_directories(scratch_ / "run");
        env.push_back({"DBUS_SESSION_BUS_ADDRESS", ""});
        env.push_back({"XDG_RUNTIME_DIR", (scratch_ / "run").string()});
    }
    start_with(env);
    ASSERT_TRUE(poll_until([&] { return program_.err().find(GetParam().line) != std::string::npos; }, 10000))
        << program_.err();
    // Past several checks, each of which gives the icon to a tray that is not there.
    usleep(3000000);
    start_trayer();
    EXPECT_NE(wait_docked(10000), 0u) << "the icon did not dock with the tray that came; stderr:\n" << program_.err();
    EXPECT_EQ(said(program_.err()), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    desktop, TrayWaits,
    ::testing::Values(Wait{"xembed", true, "xembed", "brindlow: BRINDLOW_TRAY=xembed: waiting for an X11 system tray"},
                      Wait{"auto_without_a_bus", false, "auto",
                           "brindlow: waiting for an X11 system tray (no session bus for a "
                           "StatusNotifierItem host)"},
                      Wait{"auto_without_a_watcher", true, "auto",
                           "brindlow: waiting for a notification area (a StatusNotifierItem host on "
                           "the session bus or an X11 system tray)"}),
    [](const ::testing::TestParamInfo<Wait>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopTrayChoice, NeedsTheX11AndStatusNotifierItemDrivers) {
    GTEST_SKIP() << "built without the X11 or StatusNotifierItem driver";
}

#endif
