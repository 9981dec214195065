// A real desktop for the whole-program tests: a window manager and its panel with a notification area on the private Xvfb, with a session bus and configuration of the test's own.
#pragma once

#include <sys/stat.h>

#include <fstream>
#include <map>

#include "tests/desktop/ProgramDesktop.h"

namespace desktop {

// One panel with the window list and the notification area along the bottom; the panel reads it
// from its settings daemon, which the session bus starts with the test's XDG folders.
constexpr const char* XfcePanelSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=8;x=512;y=755"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
)";

struct RigSpec {
    std::string name;
    std::vector<std::string> window_manager;
    std::vector<std::string> panel;  // none where the window manager's own task bar has the notification area
    bool session_bus = false;  // the panel keeps its settings behind the bus, or the desktop wants one
    // The window manager takes the Motif functions as the actions it allows (_NET_WM_ALLOWED_ACTIONS);
    // openbox offers a close whatever they say.
    bool honours_motif_functions = false;
    // A window mapped iconic stays so, with its entry in the task list; GNOME Shell shows it as a
    // normal one.
    bool iconifies = true;
    // The panel's task list says where each window's button is (_NET_WM_ICON_GEOMETRY).
    bool panel_lists_tasks = true;
    // gnome-shell dies at start without a system bus where systemd's seats are: a second bus of the
    // test's own stands in for it.
    bool system_bus = false;
    std::vector<std::pair<std::string, std::string>> env = {};  // more of the desktop's environment
    bool overview_at_start = false;  // GNOME Shell opens its overview, which covers the desktop
    // Settings written before the desktop starts (schema, key, value), on the test's bus and folders.
    std::vector<std::vector<std::string>> settings = {};
};

inline std::ostream& operator<<(std::ostream& os, const RigSpec& r) { return os << r.name; }

inline const RigSpec OpenboxTint2{"openbox_tint2", {"openbox", "--sm-disable"}, {"tint2", "-c", "/etc/xdg/tint2/tint2rc"}};
inline const RigSpec Xfwm4XfcePanel{"xfwm4_xfce4_panel", {"xfwm4", "--compositor=off"}, {"xfce4-panel"}, true, true};
inline const RigSpec Icewm{"icewm", {"icewm"}, {}};
inline const RigSpec Fluxbox{"fluxbox", {"fluxbox"}, {}};
inline const RigSpec KwinTint2{.name = "kwin_tint2",
                               .window_manager = {"kwin_x11"},
                               .panel = {"tint2", "-c", "/etc/xdg/tint2/tint2rc"},
                               .session_bus = true,
                               .env = {{"QT_QPA_PLATFORM", "xcb"}, {"XDG_CURRENT_DESKTOP", "KDE"}, {"KDE_SESSION_VERSION", "5"}}};
// dwm maps a window asked for iconic as a normal one, and is none of the window managers known to.
inline const RigSpec DwmTrayer{.name = "dwm_trayer",
                               .window_manager = {"dwm"},
                               .panel = {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request"},
                               .iconifies = false,
                               .panel_lists_tasks = false};
// GNOME Shell as the X11 window manager (mutter), with trayer for the docked icon: the shell keeps
// no notification area of the XEmbed kind.
inline const RigSpec GnomeShellTrayer{.name = "gnome_shell_trayer",
                                      .window_manager = {"gnome-shell", "--x11", "--replace"},
                                      .panel = {"trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request"},
                                      .session_bus = true,
                                      .iconifies = false,
                                      .panel_lists_tasks = false,
                                      .system_bus = true,
                                      .env = {{"XDG_SESSION_TYPE", "x11"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
                                      .overview_at_start = true,
                                      // no banner ("Screen Lock disabled") over the windows
                                      .settings = {{"org.gnome.desktop.notifications", "show-banners", "false"}}};

// ICCCM's WM_STATE and the Motif functions the tests look at.
constexpr std::uint32_t NormalState = 1, IconicState = 3;
constexpr std::uint32_t MwmFuncMinimize = 8, MwmFuncMaximize = 16, MwmFuncClose = 32;

class WindowManagerRig : public ProgramDesktop, public ::testing::WithParamInterface<RigSpec> {
protected:
    WindowManagerRig() = default;

    void SetUp() override {
        ProgramDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const RigSpec& rig = GetParam();
        for (const std::vector<std::string>* argv : {&rig.window_manager, &rig.panel})
            if (!argv->empty() && !have_tool(argv->front())) GTEST_SKIP() << argv->front() << " is not installed";
        if ((rig.session_bus || rig.system_bus) && !have_tool("dbus-daemon")) GTEST_SKIP() << "dbus-daemon is not installed";
        // The desktop's programs keep their settings and caches in the test's folder, never the
        // user's; the program under test reads none of these.
        fs::path home = scratch_ / "home";
        for (const char* d : {"home", "config", "cache", "data", "run"}) fs::create_directories(scratch_ / d);
        chmod((scratch_ / "run").c_str(), 0700);
        set_env("HOME", home.string());
        set_env("XDG_CONFIG_HOME", (scratch_ / "config").string());
        set_env("XDG_CACHE_HOME", (scratch_ / "cache").string());
        set_env("XDG_DATA_HOME", (scratch_ / "data").string());
        set_env("XDG_RUNTIME_DIR", (scratch_ / "run").string());
        // The icon these desktops are tried with is the docked X window, even where the panel
        // would take a StatusNotifierItem as well (xfce4-panel on its bus).
        set_env("BRINDLOW_TRAY", "xembed");
        for (const auto& [name, value] : rig.env) set_env(name, value);
        if (rig.system_bus) {
            fs::path socket = scratch_ / "system-bus";
            system_bus_.start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()});
            ASSERT_TRUE(poll_until([&] { return fs::exists(socket); }, 5000)) << "the stand-in system bus did not start";
            set_env("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket.string());
        }
        if (rig.session_bus) {
            fs::path settings = scratch_ / "config/xfce4/xfconf/xfce-perchannel-xml";
            fs::create_directories(settings);
            std::ofstream(settings / "xfce4-panel.xml") << XfcePanelSettings;
            fs::path socket = scratch_ / "bus";
            bus_.start({"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()});
            ASSERT_TRUE(poll_until([&] { return fs::exists(socket); }, 5000)) << "the session bus did not start";
            set_env("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket.string());
        } else {
            // Nothing the desktop starts may find a bus of the machine's.
            set_env("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (scratch_ / "no-bus").string());
        }
        for (const std::vector<std::string>& s : rig.settings)
            ASSERT_TRUE(have_tool("gsettings") && run(server_->name(), "gsettings set " + s[0] + " " + s[1] + " " + s[2] + " && echo set") == "set\n")
                << "gsettings did not set " << s[0] << " " << s[1];
        window_manager_.start(rig.window_manager);
        ASSERT_TRUE(poll_until([&] { return window_manager_up(); }, 30000)) << rig.window_manager[0] << " did not start";
        if (rig.overview_at_start) {
            ASSERT_TRUE(close_overview()) << "the overview did not close";
        }
        if (!rig.panel.empty()) host_.start(rig.panel);
        ASSERT_TRUE(host_up()) << "the desktop's notification area did not take the tray selection";
    }

    void TearDown() override {
        program_.kill_now();
        host_.stop(SIGTERM);
        window_manager_.stop(SIGTERM);
        bus_.stop(SIGTERM);
        system_bus_.stop(SIGTERM);
        for (auto& [name, value] : saved_env_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        ProgramDesktop::TearDown();
    }

    bool window_manager_up() {
        std::vector<std::uint32_t> check = look_->cardinals(look_->root(), "_NET_SUPPORTING_WM_CHECK");
        if (check.empty() || check[0] == 0) return false;
        std::vector<std::uint32_t> self = look_->cardinals(check[0], "_NET_SUPPORTING_WM_CHECK");
        return !self.empty() && self[0] == check[0];
    }

    // A window of the program's by its title, mapped or not; 0 when there is none.
    xcb_window_t ours_titled(const std::string& title) {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && !look_->override_redirect(w) && look_->text(w, "WM_NAME") == title) return w;
        return 0;
    }
    std::uint32_t wm_state(xcb_window_t w) {
        std::vector<std::uint32_t> st = look_->cardinals(w, "WM_STATE");
        return st.empty() ? 0 : st[0];
    }
    bool has(const std::vector<std::uint32_t>& list, const std::string& atom) {
        return std::find(list.begin(), list.end(), look_->atom(atom)) != list.end();
    }
    std::string atom_names(const std::vector<std::uint32_t>& atoms) {
        std::string out;
        for (std::uint32_t a : atoms) {
            auto r = own(xcb_get_atom_name_reply(look_->c(), xcb_get_atom_name(look_->c(), a), nullptr));
            if (r) out += std::string(xcb_get_atom_name_name(r.get()), std::size_t(xcb_get_atom_name_name_length(r.get()))) + " ";
        }
        return out.empty() ? "(none)" : out;
    }
    // The window's place among the root's children: its frame's, under a reparenting manager.
    int stacking_place(xcb_window_t w) {
        std::vector<xcb_window_t> kids = root_children();
        auto at = std::find(kids.begin(), kids.end(), top_level_of(w));
        return at == kids.end() ? -1 : int(at - kids.begin());
    }
    int index_in(const std::string& root_property, xcb_window_t w) {
        std::vector<std::uint32_t> list = look_->cardinals(look_->root(), root_property);
        auto at = std::find(list.begin(), list.end(), w);
        return at == list.end() ? -1 : int(at - list.begin());
    }

    // An ordinary window of another client, managed by the window manager, and with its button in
    // the panel's task list where the rig has a panel: the panels here say where that button is
    // (_NET_WM_ICON_GEOMETRY) once they have made room for it, moving the notification area.
    xcb_window_t open_other_window() {
        xcb_connection_t* c = look_->c();
        xcb_window_t w = xcb_generate_id(c);
        std::uint32_t white = 0xFFFFFF;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, look_->root(), 100, 100, 500, 400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &white);
        const std::string title = "another program";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(title.size()), title.data());
        xcb_map_window(c, w);
        xcb_flush(c);
        poll_until([&] { return wm_state(w) == NormalState && look_->viewable(w); }, 5000);
        if (!GetParam().panel.empty() && GetParam().panel_lists_tasks)
            poll_until([&] { return !look_->cardinals(w, "_NET_WM_ICON_GEOMETRY").empty(); }, 10000);
        return w;
    }
    // Raises it the way a task list does: asks the window manager to activate it.
    void activate(xcb_window_t w) {
        client_message(look_->root(), w, "_NET_ACTIVE_WINDOW",
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, 2 /* a pager */);
        std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(look_->c(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(look_->c());
    }
    // GNOME Shell opens its overview when it has started, a moment after it answers on the bus; it
    // says on the bus when the overview is open, and Escape closes it then.
    bool close_overview() {
        if (!have_tool("gdbus")) return false;
        auto active = [&] {
            std::string a = run(server_->name(),
                                "gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method "
                                "org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive");
            return a.find("true") != std::string::npos ? 1 : a.find("false") != std::string::npos ? 0 : -1;
        };
        poll_until([&] { return active() == 1; }, 15000);
        return poll_until([&] {
            if (active() == 0) return true;
            xdotool("key Escape");
            usleep(100000);
            return false;
        }, 15000);
    }
    // What the window manager's title-bar close sends.
    void close_from_title_bar(xcb_window_t w) { client_message(w, w, "WM_PROTOCOLS", 0, look_->atom("WM_DELETE_WINDOW")); }
    void set_screen_ppi(int ppi) { set_root_string("RESOURCE_MANAGER", XCB_ATOM_STRING, "Xft.dpi:\t" + std::to_string(ppi) + "\n"); }

    Process window_manager_;
    Process bus_;
    Process system_bus_;

private:
    void client_message(xcb_window_t to, xcb_window_t about, const std::string& type, std::uint32_t mask,
                        std::uint32_t d0) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = about;
        ev.type = look_->atom(type);
        ev.data.data32[0] = d0;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(look_->c(), 0, to, mask, reinterpret_cast<const char*>(&ev));
        xcb_flush(look_->c());
    }
    void set_env(const std::string& name, const std::string& value) {
        if (!saved_env_.count(name)) {
            const char* was = std::getenv(name.c_str());
            saved_env_[name] = was ? std::optional<std::string>(was) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::map<std::string, std::optional<std::string>> saved_env_;
};

}  // namespace desktop
