// brindlow under GNOME Shell 43 (mutter as the X11 compositor on Xvfb) with its AppIndicator extension, on private session and system buses: the item kept and drawn in the top bar, its D-Bus menu on a right click, Exit from it.
#if defined(BRINDLOW_HAVE_X11) && defined(BRINDLOW_HAVE_SNI)

#include <cstdlib>
#include <fstream>

#include "tests/desktop/HostSession.h"
#include "tests/desktop/SessionBus.h"

namespace {

using namespace desktop;

constexpr const char* Extension = "ubuntu-appindicators@ubuntu.com";
constexpr const char* ExtensionDir = "/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com";

// The screen's pixels as 0x00RRGGBB, row by row.
struct Screen {
    int width = 0, height = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[std::size_t(y * width + x)] & 0xFFFFFF; }
};

bool bright_green(std::uint32_t p) { return (p >> 8 & 0xFF) > 200 && (p >> 16 & 0xFF) < 100 && (p & 0xFF) < 100; }
int luminance(std::uint32_t p) { return int((p >> 16 & 0xFF) * 3 + (p >> 8 & 0xFF) * 6 + (p & 0xFF)) / 10; }

class Gnome : public ProgramDesktop {
protected:
    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"gnome-shell", "dbus-daemon", "gsettings", "import"})
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        if (!fs::exists(ExtensionDir)) GTEST_SKIP() << "gnome-shell-extension-appindicator is not installed";
        // The shell and the services the bus starts for it (dconf) keep their files in the scratch
        // folder, and know no other session.
        fs::path home = scratch_ / "home", run = scratch_ / "run";
        fs::create_directories(home);
        fs::create_directories(run);
        fs::permissions(run, fs::perms::owner_all);
        set({{"HOME", home.string()},
             {"XDG_RUNTIME_DIR", run.string()},
             {"XDG_CONFIG_HOME", (home / ".config").string()},
             {"XDG_CACHE_HOME", (home / ".cache").string()},
             {"XDG_DATA_HOME", (home / ".local/share").string()},
             {"XDG_SESSION_TYPE", "x11"},
             {"XDG_CURRENT_DESKTOP", "GNOME"}});
        unset("WAYLAND_DISPLAY");
        unset("XAUTHORITY");
        // gnome-shell dies at start without a system bus where /run/systemd/seats exists; a
        // private daemon of the session kind serves.
        fs::path system_socket = scratch_ / "system_bus";
        system_bus_.start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + system_socket.string()});
        ASSERT_TRUE(poll_until([&] { return fs::exists(system_socket); }, 10000)) << "no system bus";
        set({{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + system_socket.string()}});
        bus_ = std::make_unique<SessionBus>(scratch_);
        ASSERT_TRUE(bus_->ok()) << "the session bus did not start";
        for (const char* setting :
             {"org.gnome.shell enabled-extensions \"['ubuntu-appindicators@ubuntu.com']\"",
              "org.gnome.shell disable-user-extensions false", "org.gnome.desktop.notifications show-banners false"})
            ASSERT_EQ(std::system(("gsettings set " + std::string(setting)).c_str()), 0) << setting;
        fs::path log = scratch_ / "gnome-shell.log";
        host_.start({"sh", "-c", "exec gnome-shell --x11 --replace 2>>'" + log.string() + "' >&2"});
        ASSERT_TRUE(poll_until([&] { return bus_->host_ready() || !host_.running(); }, 60000) && bus_->host_ready())
            << "GNOME Shell offers no StatusNotifierItem host (" << Extension << "); its log:\n"
            << read_text(log);
        // The overview is open at the start.
        poll_until([&] { return false; }, 500);
        xdotool("key Escape");
    }
    void TearDown() override {
        program_.kill_now();
        host_.stop(SIGTERM);
        if (!poll_until([&] { return !host_.running(); }, 5000)) host_.stop(SIGKILL);
        bus_.reset();
        system_bus_.stop(SIGKILL);
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        ProgramDesktop::TearDown();
    }

    void set(const std::vector<std::pair<std::string, std::string>>& vars) {
        for (const auto& [name, value] : vars) {
            remember(name);
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    void unset(const std::string& name) {
        remember(name);
        unsetenv(name.c_str());
    }
    void remember(const std::string& name) {
        for (const auto& s : saved_)
            if (s.first == name) return;
        const char* v = std::getenv(name.c_str());
        saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }

    Screen screen() {
        Screen s;
        auto g = look_->geometry(look_->root());
        if (!g) return s;
        s.width = g->width, s.height = g->height;
        s.px = look_->pixels(look_->root(), g->width, g->height, g->depth);
        if (s.px.size() != std::size_t(s.width) * std::size_t(s.height)) s.px.clear();
        return s;
    }
    // The middle of the bright green of the item's picture in the top bar, when it is drawn there.
    std::optional<std::pair<int, int>> item_in_top_bar(int bar = 32) {
        Screen s = screen();
        if (s.px.empty()) return std::nullopt;
        int n = 0;
        long sx = 0, sy = 0;
        for (int y = 0; y < bar; ++y)
            for (int x = 0; x < s.width; ++x)
                if (bright_green(s.at(x, y))) ++n, sx += x, sy += y;
        if (n < 20) return std::nullopt;
        return std::pair{int(sx / n), int(sy / n)};
    }
    // The rectangle that changed between two pictures of the screen below the top bar.
    struct Box {
        int left = 0, top = 0, right = 0, bottom = 0, changed = 0;
    };
    static Box changed(const Screen& before, const Screen& after, int bar = 32) {
        Box b{after.width, after.height, 0, 0, 0};
        for (int y = bar; y < after.height; ++y)
            for (int x = 0; x < after.width; ++x) {
                if (before.at(x, y) == after.at(x, y)) continue;
                ++b.changed;
                b.left = std::min(b.left, x), b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
            }
        return b;
    }
    // The rows of text in the box: runs of rows that hold light pixels on the menu's dark face,
    // inside its rounded and lit border.
    static std::vector<std::pair<int, int>> text_rows(const Screen& s, const Box& b) {
        constexpr int border = 10;
        std::vector<std::pair<int, int>> rows;
        bool in = false;
        for (int y = b.top + border; y < b.bottom - border; ++y) {
            int light = 0;
            for (int x = b.left + border; x < b.right - border; ++x) light += luminance(s.at(x, y)) > 180;
            bool text = light >= 3;
            // A row of a letter that its smoothing left faint does not split the line.
            if (text && !in && (rows.empty() || y - rows.back().second > 2)) rows.push_back({y, y + 1});
            if (text) rows.back().second = y + 1;
            in = text;
        }
        return rows;
    }
    void save_screenshot(const std::string& name) {
        const char* dir = std::getenv("BRINDLOW_SCREENSHOT_DIR");
        if (!dir || !*dir) return;
        std::string out = (fs::path(dir) / name).string();
        EXPECT_EQ(std::system(("import -window root '" + out + "' 2>/dev/null").c_str()), 0) << out;
    }
    std::string item() const { return "org.kde.StatusNotifierItem-" + std::to_string(program_.pid()) + "-1"; }

    std::unique_ptr<SessionBus> bus_;
    Process system_bus_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Gnome, TheItemIsKeptAndItsMenuEndsTheProgram) {
    ASSERT_TRUE(disk_->set_swap_size(Quarter.swap_bytes));
    start_program({}, {{"BRINDLOW_DEBUG", "sni"}});
    {
        SCOPED_TRACE("under auto the item is taken, kept past the check, and drawn in the top bar");
        ASSERT_TRUE(poll_until([&] { return bus_->item_listed(item()); }, 15000)) << "not registered; stderr:\n"
                                                                                  << program_.err();
        ASSERT_TRUE(poll_until(
            [&] { return program_.err().find("sni: the watcher lists the item") != std::string::npos; }, 15000))
            << "the check did not find the item; stderr:\n"
            << program_.err();
        EXPECT_TRUE(bus_->item_listed(item()));
        EXPECT_EQ(program_.err().find("did not show the icon"), std::string::npos) << program_.err();
        EXPECT_EQ(icon_window(), 0u) << "the icon went to the X11 tray as well";
    }
    // Where the picture stands still: the top bar lays its items out again as they come.
    std::optional<std::pair<int, int>> at, before;
    ASSERT_TRUE(poll_until(
        [&] {
            before = at;
            at = item_in_top_bar();
            return at && before == at;
        },
        10000))
        << "the picture is not in the top bar";
    EXPECT_GT(at->first, 512) << "drawn on the left of the top bar";
    save_screenshot("gnome-top-bar.png");
    {
        SCOPED_TRACE("a right click opens the D-Bus menu, drawn by the shell, with the program's items");
        // Away from the top bar first, so that nothing is highlighted when the picture is taken.
        xdotool("mousemove 400 500");
        poll_until([] { return false; }, 500);
        Screen before = screen();
        xdotool("mousemove " + std::to_string(at->first) + " " + std::to_string(at->second) + " click 3");
        Box menu;
        Screen after;
        ASSERT_TRUE(poll_until(
            [&] {
                after = screen();
                if (after.px.empty() || before.px.empty()) return false;
                menu = changed(before, after);
                return menu.changed > 5000 && text_rows(after, menu).size() == 4;
            },
            10000))
            << "no menu with four rows below the top bar (" << menu.changed << " pixels changed in " << menu.left << ","
            << menu.top << " - " << menu.right << "," << menu.bottom << ", " << text_rows(after, menu).size()
            << " rows of text); stderr:\n"
            << program_.err() << (save_screenshot("gnome-menu-unread.png"), "");
        EXPECT_NE(program_.err().find("menu event opened on item 0"), std::string::npos)
            << "the shell did not open the D-Bus menu; stderr:\n"
            << program_.err();
        EXPECT_EQ(find_top(window_type("POPUP_MENU")), 0u) << "the program's own menu opened";
        save_screenshot("gnome-menu.png");
        // Exit is the last of the rows: show info..., properties..., About..., Exit.
        std::vector<std::pair<int, int>> rows = text_rows(after, menu);
        int y = (rows.back().first + rows.back().second) / 2;
        xdotool("mousemove " + std::to_string((menu.left + menu.right) / 2) + " " + std::to_string(y) + " click 1");
    }
    std::optional<int> st = program_.ended(10000);
    EXPECT_TRUE(exited_with(st, 0)) << describe_status(st) << "; stderr:\n" << program_.err();
    std::string name = item();
    EXPECT_TRUE(poll_until([&] { return !bus_->item_listed(name); }, 5000)) << name << " is still listed";
    EXPECT_TRUE(poll_until([&] { return !item_in_top_bar(); }, 5000)) << "the picture stayed in the top bar";
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(DesktopGnome, NeedsTheX11AndStatusNotifierItemDrivers) {
    GTEST_SKIP() << "built without the X11 or StatusNotifierItem driver";
}

#endif
