// The X11 notification area against real tray hosts under Xvfb: docking, pixels at the host's size, tips, clicks, and hosts that go away and come back.
#ifdef BRINDLOW_HAVE_X11

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "system/machine/x11/X11Display.h"
#include "tests/machine/x11/Desktop.h"
#include "tests/machine/x11/TrayOwner.h"

namespace {

using namespace desktop;
namespace fs = std::filesystem;

const std::string Tip9 = "disk space used by swap file: 12.3 MB (45 %)";

struct HostCase {
    std::string name;
    std::string tool;
    std::vector<std::string> args;  // "{rc}" stands for a tint2rc the test writes
    bool transparent_rc = false;
    int width = 0, height = 0, depth = 24;  // the box the host is known to give
};

// A panel at the bottom with a 32-pixel tray and a visual with alpha.
constexpr const char* TransparentRc = R"(panel_items = S
panel_size = 100% 40
panel_position = bottom left horizontal
disable_transparency = 0
systray_icon_size = 0
systray_padding = 0 4 2
)";

std::ostream& operator<<(std::ostream& os, const HostCase& c) { return os << c.name; }

class TrayHost : public DesktopTest, public ::testing::WithParamInterface<HostCase> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!have_tool(GetParam().tool)) GTEST_SKIP() << GetParam().tool << " is not installed";
        if (!have_tool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        if (GetParam().transparent_rc) {
            scratch = fs::temp_directory_path() / ("brindlow-tint2-" + std::to_string(getpid()));
            fs::create_directories(scratch);
            std::ofstream(scratch / "tint2rc") << TransparentRc;
        }
    }
    void TearDown() override {
        host.stop();
        DesktopTest::TearDown();
        if (!scratch.empty()) fs::remove_all(scratch);
    }

    void start_host() {
        std::vector<std::string> argv{GetParam().tool};
        for (const std::string& a : GetParam().args) argv.push_back(a == "{rc}" ? (scratch / "tint2rc").string() : a);
        host.start(argv);
    }
    bool wait_for_host() {
        return pump_until([&] { return look->selection_owner("_NET_SYSTEM_TRAY_S0") != 0; }, 20000);
    }
    xcb_window_t icon_window() {
        std::vector<std::uint32_t> w = machine->desktop()->tray_windows();
        return w.empty() ? 0 : w[0];
    }
    // Docked: inside a window that is not the root, and shown.
    bool docked() {
        xcb_window_t w = icon_window();
        return w && look->parent(w) != look->root() && look->parent(w) != 0 && look->viewable(w);
    }
    // The icon's pixels against the picture drawn by the rule at the size the host gave.
    void expect_picture(const std::string& name) {
        xcb_window_t w = icon_window();
        auto g = look->geometry(w);
        ASSERT_TRUE(g);
        EXPECT_GE(g->width, 16);
        EXPECT_GE(g->height, 16);
        win16::IconImage image = win16::icon_image(LoadIcon(HINSTANCE{}, name.c_str()));
        std::vector<std::uint32_t> want = expected_tray_pixels(image.argb, image.width, image.height, g->width, g->height);
        std::vector<std::uint32_t> got;
        const bool alpha_visual = g->depth == 32;
        // Over a 24-bit visual the host's background shows where the picture is clear, the same
        // everywhere.
        auto background_of = [&](const std::vector<std::uint32_t>& px) { return tray_background(px, want); };
        auto matches = [&](std::size_t i, std::uint32_t background) {
            return tray_pixel_matches(got[i], want[i], alpha_visual, background);
        };
        // The host maps the icon, then it is drawn on Expose: give it that turn of the loop.
        pump_until([&] {
            got = look->pixels(w, g->width, g->height, g->depth);
            if (got.size() != want.size()) return false;
            std::uint32_t background = background_of(got);
            for (std::size_t i = 0; i < got.size(); ++i)
                if (!matches(i, background)) return false;
            return true;
        }, 2000);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(g->width, GetParam().width) << GetParam().name;
        EXPECT_EQ(g->height, GetParam().height) << GetParam().name;
        EXPECT_EQ(g->depth, GetParam().depth) << GetParam().name;
        int wrong = 0, partial = 0;
        std::size_t first = 0;
        std::uint32_t background = background_of(got);
        for (std::size_t i = 0; i < got.size(); ++i) {
            partial += (want[i] >> 24) != 0 && (want[i] >> 24) != 255;
            if (!matches(i, background) && wrong++ == 0) first = i;
        }
        EXPECT_EQ(wrong, 0) << GetParam().name << " " << g->width << "x" << g->height << " depth " << g->depth
                            << ": first at (" << first % std::size_t(g->width) << ", " << first / std::size_t(g->width)
                            << ") got " << std::hex << got[first] << " want " << want[first]
                            << " (the host's background does not show through evenly, or the picture differs)";
        if (g->height < 32) {
            EXPECT_GT(partial, 0) << "a reduced picture has smoothed edges";
        }
    }
    std::pair<int, int> icon_centre() {
        auto g = look->geometry(icon_window());
        return {g->root_x + g->width / 2, g->root_y + g->height / 2};
    }
    void xdotool(const std::string& args) { run(server.name(), "xdotool " + args); }

    Process host;
    fs::path scratch;
};

TEST_P(TrayHost, DocksDrawsTipsClicksAndComesBackWithTheHost) {
    start_host();
    ASSERT_TRUE(wait_for_host()) << "no tray host came up";
    TrayOwner owner;
    ASSERT_TRUE(owner.notify(NIM_ADD, "ICON_9", Tip9));
    ASSERT_TRUE(pump_until([&] { return docked(); }, 2000)) << "the icon did not dock within 2 s";
    expect_picture("ICON_9");

    // Rest on it: the tip comes; a longer tip while it shows widens it.
    auto [cx, cy] = icon_centre();
    xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy));
    ASSERT_TRUE(pump_until([&] { return machine->desktop()->tooltip_window() != 0; }, 3000)) << "no tip";
    xcb_window_t tip = machine->desktop()->tooltip_window();
    EXPECT_TRUE(look->override_redirect(tip));
    ASSERT_TRUE(pump_until([&] { return look->viewable(tip); }, 1000));
    int narrow = look->geometry(tip)->width;
    ASSERT_TRUE(owner.notify(NIM_MODIFY, "ICON_9", Tip9 + " and then some more"));
    EXPECT_TRUE(pump_until([&] { return look->geometry(tip)->width > narrow; }, 1000)) << "the tip did not follow";

    // A click: press and release reach the callback, with the cursor where the pointer is; the
    // press takes the tip away.
    xdotool("click 1");
    ASSERT_TRUE(pump_until([&] { return owner.callbacks.size() >= 2; }, 3000));
    EXPECT_EQ(owner.mouse_messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(owner.callbacks[0].cursor.x, cx);
    EXPECT_EQ(owner.callbacks[0].cursor.y, cy);
    EXPECT_EQ(machine->desktop()->tooltip_window(), 0u);
    owner.callbacks.clear();
    pump_for(600);  // apart from the next press by more than the double-click time

    xdotool("click --repeat 2 --delay 80 1");
    ASSERT_TRUE(pump_until([&] { return owner.callbacks.size() >= 4; }, 3000));
    EXPECT_EQ(owner.mouse_messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));
    owner.callbacks.clear();
    pump_for(600);
    xdotool("click 3");
    ASSERT_TRUE(pump_until([&] { return owner.callbacks.size() >= 2; }, 3000));
    EXPECT_EQ(owner.mouse_messages(), (std::vector<UINT>{WM_RBUTTONDOWN, WM_RBUTTONUP}));
    xdotool("mousemove 500 300");

    // The host goes; meanwhile the picture changes; a new host shows the picture of now.
    std::vector<int> signals{SIGTERM};
    if (GetParam().tool == "tint2") signals.push_back(SIGKILL);
    for (int sig : signals) {
        host.stop(sig);
        ASSERT_TRUE(pump_until([&] { return !docked(); }, 3000)) << "still docked after signal " << sig;
        std::string picture = sig == SIGTERM ? "ICON_15" : "ICON_3";
        ASSERT_TRUE(owner.notify(NIM_MODIFY, picture, Tip9));
        start_host();
        ASSERT_TRUE(wait_for_host());
        ASSERT_TRUE(pump_until([&] { return docked(); }, 3000)) << "not docked again after signal " << sig;
        expect_picture(picture);
    }

    // Taking the icon away undocks it.
    xcb_window_t last = icon_window();
    ASSERT_TRUE(owner.remove());
    EXPECT_TRUE(pump_until([&] { return look->parent(last) == 0 || look->parent(last) == look->root(); }, 2000));
}

TEST_P(TrayHost, AnIconAddedBeforeAnyHostDocksWhenOneComes) {
    TrayOwner owner;
    ASSERT_TRUE(owner.notify(NIM_ADD, "ICON_21", Tip9));
    pump_for(300);
    EXPECT_FALSE(docked());
    start_host();
    ASSERT_TRUE(wait_for_host());
    ASSERT_TRUE(pump_until([&] { return docked(); }, 2000)) << "the icon did not dock within 2 s of the host";
    expect_picture("ICON_21");
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TrayHost,
    ::testing::Values(HostCase{"trayer", "trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "request"}, false, 32, 24},
                      HostCase{"trayer_34", "trayer",
                               {"--edge", "bottom", "--align", "left", "--widthtype", "request", "--height", "34"}, false, 32, 32},
                      HostCase{"tint2", "tint2", {"-c", "/etc/xdg/tint2/tint2rc"}, false, 22, 22},
                      HostCase{"tint2_transparent", "tint2", {"-c", "{rc}"}, true, 32, 32, 32}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return info.param.name; });

}  // namespace

#else

#include <gtest/gtest.h>

TEST(X11Tray, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
