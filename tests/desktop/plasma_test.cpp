// brindlow on KDE Plasma 5 (kwin_x11, kded5 holding the item watcher, plasmashell's system tray), on buses and folders of the test's own: the item drawn in the panel, a left click shows the information window, a middle click ends the program.
#if defined(BRINDLOW_HAVE_X11) && defined(BRINDLOW_HAVE_SNI)

#include <fstream>
#include <map>

#include "tests/desktop/DrawnIcon.h"
#include "tests/desktop/HostSession.h"
#include "tests/desktop/SessionBus.h"

namespace {

using namespace desktop;

class Plasma : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"kwin_x11", "kded5", "plasmashell", "dbus-daemon", "gdbus"})
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        // The desktop keeps its settings and caches in the test's folder; the program reads none of them.
        for (const char* d : {"home", "config", "cache", "data", "run"}) fs::create_directories(scratch_ / d);
        chmod((scratch_ / "run").c_str(), 0700);
        set_env("HOME", (scratch_ / "home").string());
        set_env("XDG_CONFIG_HOME", (scratch_ / "config").string());
        set_env("XDG_CACHE_HOME", (scratch_ / "cache").string());
        set_env("XDG_DATA_HOME", (scratch_ / "data").string());
        set_env("XDG_RUNTIME_DIR", (scratch_ / "run").string());
        for (auto [name, value] : {std::pair{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "KDE"},
                                   {"KDE_SESSION_VERSION", "5"}, {"QT_QPA_PLATFORM", "xcb"},
                                   // no compositing: the screen's pixels are the windows' own
                                   {"KWIN_COMPOSE", "N"}})
            set_env(name, value);
        fs::path system_socket = scratch_ / "system-bus";
        system_bus_.start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + system_socket.string()});
        ASSERT_TRUE(poll_until([&] { return fs::exists(system_socket); }, 10000)) << "the stand-in system bus did not start";
        set_env("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + system_socket.string());
        // Plasma tells its splash screen how far it came, and its toolkits look for the accessibility
        // bus; started by the bus, the splash's stand-in would wait a minute for a splash that never
        // comes, and the accessibility bus would outlive the test. Neither is started here.
        fs::create_directories(scratch_ / "data/dbus-1/services");
        for (const char* name : {"org.kde.KSplash", "org.a11y.Bus"})
            std::ofstream(scratch_ / "data/dbus-1/services" / (std::string(name) + ".service"))
                << "[D-BUS Service]\nName=" << name << "\nExec=/bin/false\n";
        if (const char* was = std::getenv("DBUS_SESSION_BUS_ADDRESS")) saved_.emplace("DBUS_SESSION_BUS_ADDRESS", was);
        bus_ = std::make_unique<SessionBus>(scratch_);
        ASSERT_TRUE(bus_->ok()) << "the session bus did not start";
        kwin_.start(logged("kwin_x11"));
        kded_.start(logged("kded5"));
        // kded5 started by hand loads no module by itself: the watcher is asked for.
        ASSERT_TRUE(poll_until([&] {
            return run(server_->name(), "gdbus call --session --dest org.kde.kded5 --object-path /kded --method "
                                        "org.kde.kded5.loadModule statusnotifierwatcher")
                       .find("true") != std::string::npos;
        }, 20000)) << "kded5 did not load its item watcher:\n" << read_text(scratch_ / "kded5.log");
        plasma_.start(logged("plasmashell", {"--no-respawn"}));
        ASSERT_TRUE(poll_until([&] { return bus_->host_ready(); }, 30000))
            << "plasmashell offers no host:\n" << read_text(scratch_ / "plasmashell.log");
    }
    void TearDown() override {
        program_.kill_now();
        plasma_.stop(SIGTERM);
        kded_.stop(SIGTERM);
        kwin_.stop(SIGTERM);
        bus_.reset();
        system_bus_.stop(SIGTERM);
        for (auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        ProgramDesktop::TearDown();
    }

    std::string item() const { return "org.kde.StatusNotifierItem-" + std::to_string(program_.pid()) + "-1"; }

    // The tray picture where the panel draws it; the panel's icons are 16 to 48 pixels.
    std::optional<DrawnIcon> drawn(int image) {
        Screenshot s;
        s.width = 1024, s.height = 768;
        s.rgb = look_->pixels(look_->root(), s.width, s.height, 24);
        if (s.rgb.size() != std::size_t(s.width) * std::size_t(s.height)) return std::nullopt;
        std::vector<int> sizes;
        for (int size = 16; size <= 48; ++size) sizes.push_back(size);
        return find_drawn_icon(s, image, {0, 0, s.width, s.height}, sizes);
    }

    std::unique_ptr<SessionBus> bus_;

private:
    std::vector<std::string> logged(const std::string& tool, const std::vector<std::string>& args = {}) {
        std::vector<std::string> argv{"sh", "-c", "exec \"$0\" \"$@\" > '" + (scratch_ / (tool + ".log")).string() + "' 2>&1", tool};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }
    void set_env(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* was = std::getenv(name.c_str());
            saved_[name] = was ? std::optional<std::string>(was) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::map<std::string, std::optional<std::string>> saved_;
    Process system_bus_, kwin_, kded_, plasma_;
};

TEST_F(Plasma, TheItemDrawnInTheTrayALeftClickShowsTheWindowAMiddleClickEnds) {
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_program();
    ASSERT_TRUE(poll_until([&] { return bus_->item_listed(item()); }, 15000)) << "never registered; stderr: " << program_.err();
    std::optional<DrawnIcon> icon;
    ASSERT_TRUE(poll_until([&] { return (icon = drawn(Quarter.image)).has_value(); }, 15000))
        << "ICON_" << Quarter.image << " is nowhere on the screen";
    int x = icon->x + icon->size / 2, y = icon->y + icon->size / 2;
    RecordProperty("icon_size", icon->size);
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    expect_info_window(Quarter.lit);
    usleep(700000);  // past the double-click time
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 2");
    std::optional<int> st = program_.ended(10000);
    EXPECT_TRUE(exited_with(st, 0)) << describe_status(st) << "; stderr: " << program_.err();
    std::string name = item();
    EXPECT_TRUE(poll_until([&] { return !bus_->item_listed(name); }, 5000)) << name << " is still listed";
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopPlasma, NeedsTheX11AndStatusNotifierItemDrivers) { GTEST_SKIP() << "built without the X11 or StatusNotifierItem driver"; }

#endif
