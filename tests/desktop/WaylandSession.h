// A headless Wayland desktop for the whole-program tests: sway with waybar and XWayland, run as a user of the tests' own (sway refuses root), on a session bus and folders of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/DrawnIcon.h"
#include "tests/desktop/Running.h"
#include "tests/drivers/x11/Desktop.h"

namespace desktop {

// The account the desktop and the program run as; made, as a system user without a home, when
// missing. The tests' folders give it a home of its own each time.
constexpr const char* SessionUser = "brindlow-desktop";

class WaylandSession : public ::testing::Test {
protected:
    static constexpr int BarHeight = 34, IconSize = 22;

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "running the desktop as a user of its own needs root";
        for (const char* tool : {"sway", "swaymsg", "waybar", "Xwayland", "wayvnc", "grim", "jq", "setpriv", "gdbus",
                                 "dbus-daemon", "xprop"})
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        if (access(BrindlowExe, X_OK) != 0) GTEST_SKIP() << BrindlowExe << " is not built";
        ASSERT_TRUE(find_or_make_user()) << "no user " << SessionUser << " and none could be made";
        scratch_ = fresh_scratch("wayland");
        disk_ = std::make_unique<SwapDisk>(scratch_);
        if (!disk_->ready()) GTEST_SKIP() << "mounting a tmpfs needs root";
        // Everything of the session's lives here, the user's; the program's output files are the test's.
        home_ = scratch_ / "session";
        runtime_ = home_ / "run";
        fs::create_directories(runtime_);
        chmod(runtime_.c_str(), 0700);
        write_config();
        for (const fs::path& p : {home_, runtime_, home_ / "sway.conf", home_ / "waybar.json", home_ / "waybar.css"})
            ASSERT_EQ(chown(p.c_str(), uid_, gid_), 0) << p;

        bus_address_ = "unix:path=" + (runtime_ / "bus").string();
        bus_.start(as_user({"dbus-daemon", "--session", "--nofork", "--address=" + bus_address_}));
        ASSERT_TRUE(poll_until([&] { return fs::exists(runtime_ / "bus"); }, 10000)) << "the session bus did not start";
        sway_.start(as_user({"sh", "-c", "exec sway -c \"$0\" > \"$1\" 2>&1", (home_ / "sway.conf").string(),
                             (home_ / "sway.log").string()},
                            {{"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"}, {"WLR_RENDERER", "pixman"}}));
        // sway's exec line writes the session's addresses once it runs its clients.
        ASSERT_TRUE(poll_until([&] { return read_text(home_ / "session.env").find("END") != std::string::npos; }, 20000))
            << "sway did not start:\n" << read_text(home_ / "sway.log");
        read_session_env();
        ASSERT_TRUE(poll_until([&] { return watcher_says("IsStatusNotifierHostRegistered").find("true") != std::string::npos; },
                               20000))
            << "waybar offers no host:\n" << read_text(home_ / "waybar.log");
        // A headless seat has no pointer: wayvnc adds one (and a keyboard), reached on a socket of its own.
        vnc_.start(as_user({"wayvnc", "-u", "-o", "HEADLESS-1", (runtime_ / "vnc.sock").string()}, session_env()));
        ASSERT_TRUE(poll_until([&] { return in_session("swaymsg -t get_seats -r | jq '.[0].capabilities'") == "3\n"; },
                               20000))
            << "the seat has no pointer";
        // The forms were designed at this resolution: they keep their designed size.
        in_session("xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER \"$(printf 'Xft.dpi:\\t120\\n')\"");
    }

    void TearDown() override {
        program_.kill_now();
        vnc_.stop(SIGTERM);
        // The clients sway started (waybar, XWayland, its background) end with it.
        sway_.stop(SIGTERM);
        bus_.stop(SIGTERM);
        disk_.reset();
        std::error_code ec;
        if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    }

    void start_program(const Share& s) {
        ASSERT_TRUE(disk_->set_swap_size(s.swap_bytes));
        Brindlow::Env env = session_env();
        env.insert(env.end(), {{"BRINDLOW_DRIVE_C", disk_->drive_c().string()},
                               {"BRINDLOW_WINDOWS", disk_->windows().string()},
                               {"BRINDLOW_DEBUG", "x11,tray"}});
        program_.start(env, scratch_, user_prefix());
    }
    std::string item() const { return "org.kde.StatusNotifierItem-" + std::to_string(program_.pid()) + "-1"; }
    // Listed by its name, perhaps with the object's path after it.
    // The item registers by its connection's unique name; the watcher may list either name.
    bool item_listed() {
        std::string list = watcher_says("RegisteredStatusNotifierItems");
        std::string owner = in_session("gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                                       "--method org.freedesktop.DBus.GetNameOwner " + item());
        std::size_t quote = owner.find('\'');
        std::string unique = quote == std::string::npos ? "" : owner.substr(quote + 1, owner.find('\'', quote + 1) - quote - 1);
        for (const std::string& name : {item(), unique})
            if (!name.empty() && (list.find("'" + name + "/") != std::string::npos || list.find("'" + name + "'") != std::string::npos))
                return true;
        return false;
    }
    std::string watcher_says(const std::string& property) {
        return in_session("gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher "
                          "--method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher " + property);
    }

    // The program's X windows in sway's tree, one line each: type, title, the window's size as sway
    // gives it, and the size the client asked for.
    std::vector<std::string> our_nodes() {
        std::string out = in_session(
            "swaymsg -t get_tree -r | jq -r '.. | objects | select(.window_properties?.class == \"Brindlow\") | "
            "\"\\(.type) \\(.name) \\(.window_rect.width)x\\(.window_rect.height) \\(.geometry.width)x\\(.geometry.height)\"'");
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < out.size();) {
            std::size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            if (end > at) lines.push_back(out.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // A click as the seat's pointer gives it, which the compositor hands to the surface under it.
    void click(int x, int y, const char* button) {
        in_session("swaymsg seat seat0 cursor set " + std::to_string(x) + " " + std::to_string(y));
        usleep(150000);
        in_session(std::string("swaymsg seat seat0 cursor press ") + button);
        usleep(80000);
        in_session(std::string("swaymsg seat seat0 cursor release ") + button);
    }

    Screenshot screenshot() {
        fs::path file = runtime_ / "screen.png";
        std::error_code ec;
        fs::remove(file, ec);
        in_session("grim " + file.string());
        return read_png_file(file);
    }

    // A shell command in the session, as its user; its standard output.
    std::string in_session(const std::string& command) {
        fs::path script = home_ / "command.sh";
        std::ofstream(script) << command << "\n";
        std::string line;
        for (const std::string& a : as_user({"sh", script.string()}, session_env())) line += "'" + a + "' ";
        FILE* p = popen((line + "2>/dev/null").c_str(), "r");
        if (!p) return {};
        std::string out;
        char chunk[512];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, p)) out.append(chunk, n);
        pclose(p);
        return out;
    }

    std::unique_ptr<SwapDisk> disk_;
    Brindlow program_;
    fs::path scratch_, home_, runtime_;

private:
    bool find_or_make_user() {
        if (!getpwnam(SessionUser))
            std::system((std::string("useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin ") +
                         SessionUser + " >/dev/null 2>&1")
                            .c_str());
        const passwd* pw = getpwnam(SessionUser);  // another test may have made it meanwhile
        if (!pw) return false;
        uid_ = pw->pw_uid, gid_ = pw->pw_gid;
        return true;
    }
    std::vector<std::string> user_prefix() const {
        return {"setpriv", "--reuid=" + std::to_string(uid_), "--regid=" + std::to_string(gid_), "--init-groups", "--"};
    }
    // argv as the user, in an environment of the session's alone.
    std::vector<std::string> as_user(std::vector<std::string> argv, const Brindlow::Env& more = {}) const {
        std::vector<std::string> out = user_prefix();
        out.insert(out.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin", "HOME=" + home_.string(),
                               "USER=" + std::string(SessionUser), "XDG_RUNTIME_DIR=" + runtime_.string(),
                               "NO_AT_BRIDGE=1"});
        for (const auto& [name, value] : more) out.push_back(name + "=" + value);
        out.insert(out.end(), argv.begin(), argv.end());
        return out;
    }
    Brindlow::Env session_env() const {
        Brindlow::Env env{{"HOME", home_.string()}, {"XDG_RUNTIME_DIR", runtime_.string()},
                          {"DBUS_SESSION_BUS_ADDRESS", bus_address_}};
        for (const auto& [name, value] : session_) env.push_back({name, value});
        return env;
    }
    void write_config() {
        // The exec line runs once sway serves its clients; XWayland starts with it and stays.
        std::ofstream(home_ / "sway.conf")
            << "output HEADLESS-1 resolution 1024x768 position 0 0 bg #336699 solid_color\n"
            << "xwayland force\n"
            << "focus_follows_mouse no\n"
            << "exec sh -c 'printf \"WAYLAND_DISPLAY=%s\\nDISPLAY=%s\\nSWAYSOCK=%s\\nEND\\n\" \"$WAYLAND_DISPLAY\" \"$DISPLAY\" "
               "\"$SWAYSOCK\" > " << (home_ / "session.env").string() << "; exec waybar -c " << (home_ / "waybar.json").string()
            << " -s " << (home_ / "waybar.css").string() << " > " << (home_ / "waybar.log").string() << " 2>&1'\n";
        std::ofstream(home_ / "waybar.json")
            << "{ \"layer\": \"top\", \"position\": \"top\", \"height\": " << BarHeight << ",\n"
            << "  \"modules-left\": [\"sway/workspaces\"], \"modules-center\": [\"sway/window\"], \"modules-right\": [\"tray\"],\n"
            << "  \"tray\": { \"icon-size\": " << IconSize << ", \"spacing\": 6, \"show-passive-items\": true } }\n";
        std::ofstream(home_ / "waybar.css") << "* { font-family: \"DejaVu Sans\", sans-serif; font-size: 13px; }\n"
                                            << "window#waybar { background: #222222; color: #ffffff; }\n"
                                            << "#tray { background: #444444; padding: 0 6px; }\n";
    }
    void read_session_env() {
        std::ifstream in(home_ / "session.env");
        for (std::string line; std::getline(in, line);) {
            std::size_t eq = line.find('=');
            if (eq != std::string::npos && eq > 0) session_.push_back({line.substr(0, eq), line.substr(eq + 1)});
        }
    }

    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::string bus_address_;
    Brindlow::Env session_;
    Process bus_, sway_, vnc_;
};

}  // namespace desktop
