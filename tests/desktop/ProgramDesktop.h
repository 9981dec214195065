// The fixture of the whole-program desktop tests: a private Xvfb at 120 pixels per inch, a tray host, brindlow on a tmpfs drive, and what a user sees of it on the X server.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/desktop/IconFile.h"
#include "tests/desktop/Running.h"
#include "tests/desktop/TextInk.h"
#include "tests/drivers/x11/Desktop.h"

namespace desktop {

// The forms were designed at this resolution; the server is told it, so the window has the designed geometry.
constexpr int DesignPpi = 120;
const std::string TipPrefix = "disk space used by swap file: ";

struct HostSpec {
    std::string name;
    std::string tool;
    std::vector<std::string> args;  // "{rc}" stands for the tint2rc below, written by the test
    int depth = 24;                 // of the icon window: 32 where the host asks for a visual with alpha
    std::string screen = "1024x768x24";  // Xvfb's screen: the size the checks below assume, and a depth
};

inline std::ostream& operator<<(std::ostream& os, const HostSpec& h) { return os << h.name; }

// A 40-pixel panel at the bottom with a 32-pixel tray and a visual with alpha.
constexpr const char* TransparentTint2Rc = R"(panel_items = S
panel_size = 100% 40
panel_position = bottom left horizontal
disable_transparency = 0
systray_icon_size = 0
systray_padding = 0 4 2
)";

// A share and what the program must show for it.
struct Share {
    std::uint64_t swap_bytes;
    std::string figures;  // "8.0 MB (25 %)"
    int image;            // ICON_n
    int lit;              // segments of the 28 that the designed meter holds
};

class ProgramDesktop : public ::testing::Test {
protected:
    // exact_disk false: the drive is a plain folder, the share whatever its file system gives.
    explicit ProgramDesktop(bool exact_disk = true) : exact_disk_(exact_disk) {}

    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed";
        if (access(BrindlowExe, X_OK) != 0) GTEST_SKIP() << BrindlowExe << " is not built";
        scratch_ = fresh_scratch("desktop");
        disk_ = std::make_unique<SwapDisk>(scratch_, exact_disk_);
        if (!disk_->ready()) GTEST_SKIP() << "mounting a tmpfs needs root";
        server_ = std::make_unique<XServer>(screen_);
        ASSERT_TRUE(server_->ok()) << "Xvfb did not start";
        look_ = std::make_unique<Look>(server_->name());
        // The hosts, started as children, find the server here.
        if (const char* d = std::getenv("DISPLAY")) saved_display_ = d;
        setenv("DISPLAY", server_->name().c_str(), 1);
        set_root_string("RESOURCE_MANAGER", XCB_ATOM_STRING, "Xft.dpi:\t" + std::to_string(DesignPpi) + "\n");
        // tint2 waits for a window manager until the desktop count is set.
        std::uint32_t one = 1;
        xcb_change_property(look_->c(), XCB_PROP_MODE_REPLACE, look_->root(), look_->atom("_NET_NUMBER_OF_DESKTOPS"),
                            XCB_ATOM_CARDINAL, 32, 1, &one);
        xcb_flush(look_->c());
    }
    void TearDown() override {
        program_.kill_now();
        host_.stop(SIGKILL);
        look_.reset();
        server_.reset();
        disk_.reset();
        if (saved_display_)
            setenv("DISPLAY", saved_display_->c_str(), 1);
        else
            unsetenv("DISPLAY");
        std::error_code ec;
        if (!scratch_.empty()) fs::remove_all(scratch_, ec);
    }

    // Tray hosts.
    void start_host(const HostSpec& h) {
        std::vector<std::string> argv{h.tool};
        for (const std::string& a : h.args) {
            if (a != "{rc}") {
                argv.push_back(a);
                continue;
            }
            std::ofstream(scratch_ / "tint2rc") << TransparentTint2Rc;
            argv.push_back((scratch_ / "tint2rc").string());
        }
        host_.start(argv);
    }
    bool host_up(int timeout_ms = 20000) {
        return poll_until([&] { return look_->selection_owner("_NET_SYSTEM_TRAY_S0") != 0; }, timeout_ms);
    }
    void stop_host(int sig) { host_.stop(sig); }

    // The program, on the tmpfs drive, showing on this server.
    void start_program(const Share& s) {
        ASSERT_TRUE(disk_->set_swap_size(s.swap_bytes)) << "the tmpfs does not have the free space it should";
        start_program();
    }
    // under: a program that runs brindlow (strace and its options); extra: more of its environment.
    void start_program(std::vector<std::string> under = {}, const Brindlow::Env& extra = {}) {
        Brindlow::Env env{{"DISPLAY", server_->name()},
                          {"BRINDLOW_DRIVE_C", disk_->drive_c().string()},
                          {"BRINDLOW_WINDOWS", disk_->windows().string()}};
        env.insert(env.end(), extra.begin(), extra.end());
        program_.start(env, scratch_, std::move(under));
    }

    // The icon window: ours by its class, an embedded client by its XEmbed property.
    xcb_window_t icon_window() {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && !look_->cardinals(w, "_XEMBED_INFO").empty()) return w;
        return 0;
    }
    bool docked(xcb_window_t w) {
        xcb_window_t p = w ? look_->parent(w) : 0;
        return p != 0 && p != look_->root() && look_->viewable(w);
    }
    // Waits for the icon to be docked and returns its window, 0 after the time-out.
    xcb_window_t wait_docked(int timeout_ms) {
        xcb_window_t w = 0;
        poll_until([&] { return docked(w = icon_window()); }, timeout_ms);
        return docked(w) ? w : 0;
    }
    bool icon_gone(xcb_window_t former, xcb_window_t former_parent) {
        if (icon_window() != 0) return false;
        auto r = own(xcb_query_tree_reply(look_->c(), xcb_query_tree(look_->c(), former_parent), nullptr));
        if (!r) return true;
        xcb_window_t* kids = xcb_query_tree_children(r.get());
        return std::find(kids, kids + xcb_query_tree_children_length(r.get()), former) ==
               kids + xcb_query_tree_children_length(r.get());
    }

    // The icon shows tray image n as the host's box shows it: every opaque pixel of the picture,
    // the smoothed edges mixed with what is behind; elsewhere full transparency with a visual of
    // alpha, else one even background.
    void expect_icon_picture(xcb_window_t w, int n, int depth) {
        IconPicture picture = tray_image(n);
        ASSERT_EQ(picture.width, 32) << "ICON_" << n << ".ico could not be read";
        auto g = look_->geometry(w);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->depth, depth);
        std::vector<std::uint32_t> want = in_box(picture, g->width, g->height), got;
        auto wrong = [&] {
            got = look_->pixels(w, g->width, g->height, g->depth);
            if (got.size() != want.size()) return -1;
            // Over a visual without alpha the host's one background shows where the picture is clear.
            std::uint32_t background = tray_background(got, want);
            int bad = 0;
            // On a screen of 24 or 32 bits the pixels compare as the rule has them; on others, each
            // opaque pixel against the rule's colour in the screen's own format, the clear parts as
            // one even background, and the smoothed edges (rounded to the screen's steps) are left out.
            const bool direct = g->depth == 24 || g->depth == 32;
            for (std::size_t i = 0; i < got.size(); ++i) {
                if (direct) {
                    bad += !tray_pixel_matches(got[i], want[i], g->depth == 32, background);
                } else if ((want[i] >> 24) == 0xFF) {
                    bad += got[i] != look_->in_format(want[i], g->depth);
                } else if ((want[i] >> 24) == 0) {
                    bad += (got[i] & 0xFFFFFF) != background;
                }
            }
            return bad;
        };
        // The picture follows the tip by one check: give it a few.
        poll_until([&] { return wrong() == 0; }, 4000);
        EXPECT_EQ(wrong(), 0) << "the icon (" << g->width << "x" << g->height << ", depth " << g->depth
                              << ") does not show ICON_" << n << "\n" << ascii(got, g->width, g->height, g->depth);
    }

    // Rests the pointer on the icon until its tip is up, and checks the tip's text.
    void expect_tip(xcb_window_t icon, const std::string& figures) {
        auto g = look_->geometry(icon);
        ASSERT_TRUE(g);
        xdotool("mousemove 600 300");
        xdotool("mousemove " + std::to_string(g->root_x + g->width / 2) + " " + std::to_string(g->root_y + g->height / 2));
        Ink want = tip_text_ink(TipPrefix + figures, DesignPpi), got;
        xcb_window_t tip = 0;
        bool same = poll_until([&] {
            tip = find_top(window_type("TOOLTIP"));
            if (!tip) return false;
            auto t = look_->geometry(tip);
            if (!t) return false;
            got = window_ink(look_->pixels(tip, t->width, t->height, t->depth), t->width, t->height);
            return got == want;
        }, 5000);
        ASSERT_NE(tip, 0u) << "no tip came up over the icon";
        EXPECT_TRUE(look_->override_redirect(tip));
        auto t = look_->geometry(tip);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->x >= 0 && t->y >= 0 && t->x + t->width <= 1024 && t->y + t->height <= 768)
            << "the tip leaves the screen at " << t->x << "," << t->y;
        EXPECT_TRUE(same) << "the tip does not read \"" << TipPrefix << figures << "\"; it shows\n"
                          << got.art() << "where the text is\n" << want.art();
    }

    // The information window: titled Brindlow, on top, at its designed size, with the meter lit to
    // the share.
    xcb_window_t expect_info_window(int lit) {
        xcb_window_t w = 0;
        poll_until([&] { return (w = info_window()) != 0; }, 3000);
        EXPECT_NE(w, 0u) << "no window titled Brindlow was mapped";
        if (!w) return 0;
        EXPECT_EQ(look_->cardinals(w, "_NET_WM_PID"), (std::vector<std::uint32_t>{std::uint32_t(program_.pid())}));
        std::vector<std::uint32_t> state = look_->cardinals(w, "_NET_WM_STATE");
        EXPECT_NE(std::find(state.begin(), state.end(), look_->atom("_NET_WM_STATE_ABOVE")), state.end())
            << "not kept above";
        EXPECT_EQ(normal_window_above(w), 0u) << "a window of the desktop is stacked above it";
        auto g = look_->geometry(w);
        EXPECT_EQ(g->width, 288);
        EXPECT_EQ(g->height, 176);
        // The meter: Panel1 at the window's corner, the meter at 25, 50, 230 wide; its segments are
        // 6 pixels with gaps of 2, the first 4 pixels in, across the middle row.
        std::vector<std::uint32_t> px;
        std::vector<int> starts;
        auto read = [&] {
            px = look_->pixels(w, g->width, g->height, g->depth);
            starts = navy_runs(px, g->width, 50 + 10, 25, 25 + 230, look_->in_format(0xFF000080, g->depth));
            return int(starts.size()) == lit;
        };
        poll_until(read, 3000);
        std::vector<int> want;
        for (int i = 0; i < lit; ++i) want.push_back(25 + 4 + 8 * i);
        EXPECT_EQ(starts, want) << "the meter's lit segments (left edges) differ";
        // The face of the form beside the button, in the button-face grey of the standard colours.
        if (px.size() == std::size_t(g->width) * std::size_t(g->height)) {
            EXPECT_EQ(px[std::size_t(150 * g->width + 10)], look_->in_format(0xFFC0C0C0, g->depth))
                << "the form's face is not the dialog grey";
        }
        return w;
    }
    xcb_window_t info_window() {
        for (xcb_window_t w : all_windows())
            if (is_ours(w) && !look_->override_redirect(w) && look_->viewable(w) && look_->text(w, "WM_NAME") == "Brindlow")
                return w;
        return 0;
    }

    // Right click on the icon at its centre; the menu's window once it is up, with the pointer.
    struct Menu {
        xcb_window_t window = 0;
        Look::Geometry g;
        int px = 0, py = 0;
    };
    Menu open_menu(xcb_window_t icon) {
        Menu m;
        if (!point_at(icon, m.px, m.py)) return m;
        xdotool("click 3");
        poll_until([&] { return (m.window = find_top(window_type("POPUP_MENU"))) != 0; }, 3000);
        if (m.window) m.g = *look_->geometry(m.window);
        return m;
    }
    // Rests the pointer on the middle of the icon where it is now and gives its place (x, y); false
    // when the pointer never came to be over it. A panel moves its icons whenever its other items
    // change (a new task button): a click aimed at where the icon was would land on another item.
    bool point_at(xcb_window_t icon, int& x, int& y) {
        return poll_until([&] {
            auto g = look_->geometry(icon);
            if (!g) return false;
            x = g->root_x + g->width / 2, y = g->root_y + g->height / 2;
            xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
            auto now = look_->geometry(icon);
            return now && now->root_x == g->root_x && now->root_y == g->root_y && now->width == g->width &&
                   now->height == g->height && window_under_pointer() == icon;
        }, 10000);
    }
    // The innermost window under the pointer.
    xcb_window_t window_under_pointer() {
        xcb_window_t w = look_->root();
        for (;;) {
            auto r = own(xcb_query_pointer_reply(look_->c(), xcb_query_pointer(look_->c(), w), nullptr));
            if (!r || r->child == XCB_NONE) return w;
            w = r->child;
        }
    }

    // Clicks a row: the first ("&show info...") or the last ("E&xit"); the menu's frame is 3 pixels.
    void click_menu_row(const Menu& m, bool last) {
        int x = m.g.x + m.g.width / 2, y = last ? m.g.y + m.g.height - 3 - 4 : m.g.y + 3 + 4;
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    // The program ends on its own with code 0, and the icon leaves the host.
    void expect_ended(xcb_window_t icon, xcb_window_t icon_parent) {
        std::optional<int> st = program_.ended(5000);
        EXPECT_TRUE(exited_with(st, 0)) << describe_status(st) << "; stderr: " << program_.err();
        EXPECT_TRUE(poll_until([&] { return icon_gone(icon, icon_parent); }, 3000)) << "the icon is still in the tray";
    }

    void xdotool(const std::string& args) { run(server_->name(), "xdotool " + args); }

    static std::string window_type(const std::string& kind) { return "_NET_WM_WINDOW_TYPE_" + kind; }

    // A viewable override-redirect window of ours at the top level with that window type.
    xcb_window_t find_top(const std::string& type) {
        xcb_atom_t a = look_->atom(type);
        for (xcb_window_t w : root_children()) {
            if (!is_ours(w) || !look_->viewable(w)) continue;
            std::vector<std::uint32_t> t = look_->cardinals(w, "_NET_WM_WINDOW_TYPE");
            if (!t.empty() && t[0] == a) return w;
        }
        return 0;
    }

    std::unique_ptr<SwapDisk> disk_;  // before the processes, so that they are gone when it is unmounted
    std::unique_ptr<XServer> server_;
    std::unique_ptr<Look> look_;
    Process host_;
    Brindlow program_;
    fs::path scratch_;
    std::string screen_ = "1024x768x24";  // the server's screen, chosen before SetUp

    void set_root_string(const std::string& property, xcb_atom_t type, const std::string& value) {
        xcb_atom_t p = property == "RESOURCE_MANAGER" ? xcb_atom_t(XCB_ATOM_RESOURCE_MANAGER) : look_->atom(property);
        xcb_change_property(look_->c(), XCB_PROP_MODE_REPLACE, look_->root(), p, type, 8, std::uint32_t(value.size()),
                            value.data());
        xcb_flush(look_->c());
    }
    bool is_ours(xcb_window_t w) { return look_->text(w, "WM_CLASS") == std::string("brindlow\0Brindlow\0", 18); }
    std::vector<xcb_window_t> children(xcb_window_t w) {
        auto r = own(xcb_query_tree_reply(look_->c(), xcb_query_tree(look_->c(), w), nullptr));
        if (!r) return {};
        xcb_window_t* kids = xcb_query_tree_children(r.get());
        return {kids, kids + xcb_query_tree_children_length(r.get())};
    }
    std::vector<xcb_window_t> root_children() { return children(look_->root()); }
    // The window's top-level ancestor: its frame, under a reparenting window manager.
    xcb_window_t top_level_of(xcb_window_t w) {
        xcb_window_t top = w;
        for (xcb_window_t p = look_->parent(top); p != 0 && p != look_->root(); p = look_->parent(top)) top = p;
        return top;
    }
    std::vector<xcb_window_t> all_windows() {
        std::vector<xcb_window_t> out, todo{look_->root()};
        while (!todo.empty()) {
            xcb_window_t w = todo.back();
            todo.pop_back();
            for (xcb_window_t k : children(w)) out.push_back(k), todo.push_back(k);
        }
        return out;
    }

private:
    bool exact_disk_;
    std::optional<std::string> saved_display_;

    // The first mapped, managed-style window stacked above w or its frame (override-redirect
    // pop-ups aside).
    xcb_window_t normal_window_above(xcb_window_t w) {
        std::vector<xcb_window_t> kids = root_children();
        auto at = std::find(kids.begin(), kids.end(), top_level_of(w));
        for (auto it = at == kids.end() ? kids.end() : at + 1; it != kids.end(); ++it)
            if (look_->viewable(*it) && !look_->override_redirect(*it)) return *it;
        return 0;
    }
    // Left edges of the runs of navy (0, 0, 128) in one row between x0 and x1.
    static std::vector<int> navy_runs(const std::vector<std::uint32_t>& px, int w, int y, int x0, int x1,
                                      std::uint32_t navy_pixel) {
        std::vector<int> out;
        if (px.size() < std::size_t(w) * std::size_t(y + 1)) return out;
        bool in = false;
        for (int x = x0; x < x1; ++x) {
            bool navy = px[std::size_t(y * w + x)] == navy_pixel;
            if (navy && !in) out.push_back(x);
            in = navy;
        }
        return out;
    }
    std::string ascii(const std::vector<std::uint32_t>& px, int w, int h, int depth) const {
        std::string out;
        std::uint32_t red = look_->in_format(0xFFFF0000, depth) & 0xFFFFFF, green = look_->in_format(0xFF00FF00, depth) & 0xFFFFFF;
        for (int y = 0; y < h && px.size() >= std::size_t(w * h); ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p = px[std::size_t(y * w + x)] & 0xFFFFFF;
                out += p == red ? 'R' : p == green ? 'G' : '.';
            }
            out += '\n';
        }
        return out;
    }
};

}  // namespace desktop
