// The X11 notification area against real tray hosts under Xvfb: docking, pixels at the host's size, tips, clicks, and hosts that go away and come back.
#ifdef BRINDLOW_HAVE_X11

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "system/machine/Trace.h"
#include "system/drivers/x11/Tooltip.h"
#include "system/drivers/x11/X11Display.h"
#include "tests/drivers/x11/Desktop.h"
#include "tests/drivers/x11/TrayOwner.h"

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

int occurrences(const std::string& text, const std::string& line) {
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// Standard error into a file while it lives, with the tray's trace on; readable at any time.
class TraceCapture {
public:
    TraceCapture() : file_(std::tmpfile()), keep_(dup(2)) {
        std::fflush(stderr);
        dup2(fileno(file_), 2);
        machine::set_trace_topics("tray");
    }
    ~TraceCapture() {
        machine::set_trace_topics("");
        std::fflush(stderr);
        dup2(keep_, 2);
        close(keep_);
        std::fclose(file_);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string text() {
        std::fflush(stderr);
        std::string out;
        std::rewind(file_);
        char chunk[512];
        while (std::size_t n = std::fread(chunk, 1, sizeof chunk, file_)) out.append(chunk, n);
        return out;
    }
    int count(const std::string& line) { return occurrences(text(), line); }

private:
    FILE* file_;
    int keep_;
};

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

// Another client sends the icon's window events that claim it was resized past any screen or
// destroyed. Before, the first made the driver allocate for 65535 x 65535 and die, and the last
// made it forget its window; now such events change nothing, and the icon still draws at the
// size the server gave and answers clicks.
TEST_P(TrayHost, ForgedStructureEventsNeitherResizeNorForgetTheIcon) {
    start_host();
    ASSERT_TRUE(wait_for_host()) << "no tray host came up";
    TrayOwner owner;
    ASSERT_TRUE(owner.notify(NIM_ADD, "ICON_9", Tip9));
    ASSERT_TRUE(pump_until([&] { return docked(); }, 2000));
    xcb_window_t w = icon_window();
    auto forge = [&](auto event) {
        // To the window's owner alone, as sent by a client (the server marks it so).
        xcb_send_event(look->c(), 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(look->c());
    };
    for (auto [width, height] : std::vector<std::pair<int, int>>{{65535, 65535}, {8000, 8000}, {1, 1}}) {
        xcb_configure_notify_event_t e{};
        e.response_type = XCB_CONFIGURE_NOTIFY;
        e.event = w, e.window = w;
        e.width = std::uint16_t(width), e.height = std::uint16_t(height);
        forge(e);
    }
    xcb_destroy_notify_event_t d{};
    d.response_type = XCB_DESTROY_NOTIFY;
    d.event = w, d.window = w;
    forge(d);
    xcb_reparent_notify_event_t r{};
    r.response_type = XCB_REPARENT_NOTIFY;
    r.event = w, r.window = w, r.parent = look->root();
    forge(r);
    pump_for(300);
    ASSERT_EQ(icon_window(), w) << "the driver forgot its window";
    EXPECT_TRUE(docked());
    ASSERT_TRUE(owner.notify(NIM_MODIFY, "ICON_15", Tip9));
    expect_picture("ICON_15");
    auto [cx, cy] = icon_centre();
    xdotool("mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
    ASSERT_TRUE(pump_until([&] { return owner.callbacks.size() >= 2; }, 3000)) << "clicks no longer reach the shell";
    EXPECT_EQ(owner.mouse_messages(), (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// With BRINDLOW_DEBUG=tray each change of the tray's state is one line: the host found, the
// icon docked and drawn, the host lost, and the icon docked again with the next one.
TEST_P(TrayHost, EachStateChangeIsTraced) {
    std::string text;
    bool ok = false;
    {
        TraceCapture capture;
        start_host();
        bool came = wait_for_host();
        TrayOwner owner;
        ok = came && owner.notify(NIM_ADD, "ICON_9", Tip9) && pump_until([&] { return docked(); }, 2000);
        pump_for(200);
        host.stop(SIGTERM);
        ok = ok && pump_until([&] { return !docked(); }, 3000);
        start_host();
        ok = ok && wait_for_host() && pump_until([&] { return docked(); }, 3000);
        pump_for(200);
        text = capture.text();
    }
    ASSERT_TRUE(ok) << "the icon did not dock, go and dock again\n" << text;
    // In this order, each once at least.
    std::size_t at = 0;
    for (const char* step : {"brindlow: tray: host found:", "brindlow: tray: docked:", "brindlow: tray: picture sent:",
                             "brindlow: tray: dock forgotten:", "brindlow: tray: host lost:", "brindlow: tray: host found:",
                             "brindlow: tray: re-docked:", "brindlow: tray: picture sent:"}) {
        std::size_t found = text.find(step, at);
        ASSERT_NE(found, std::string::npos) << "no \"" << step << "\" after byte " << at << " in\n" << text;
        at = found + 1;
    }
}

// Another client tells the icon's window it was destroyed, to everybody who watches it: the host
// believes it, and trayer, say, destroys its socket and our window with it. The host is still
// there, so the icon docks with it again, a few times in a row; a host that lets go each time is
// asked no more until another one comes.
TEST_P(TrayHost, AHostThatLetsGoOfTheIconIsAskedAgainAFewTimesInARowOnly) {
    constexpr int MostRedocks = 3;
    const std::string asked = "brindlow: tray: re-dock asked:";
    std::string text;
    {
        TraceCapture capture;
        start_host();
        ASSERT_TRUE(wait_for_host()) << "no tray host came up";
        TrayOwner owner;
        ASSERT_TRUE(owner.notify(NIM_ADD, "ICON_9", Tip9));
        ASSERT_TRUE(pump_until([&] { return docked(); }, 2000));
        auto forge_destroyed = [&] {
            xcb_destroy_notify_event_t d{};
            d.response_type = XCB_DESTROY_NOTIFY;
            d.event = d.window = icon_window();
            xcb_send_event(look->c(), 0, d.window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&d));
            xcb_flush(look->c());
        };
        for (int round = 1; round <= MostRedocks; ++round) {
            SCOPED_TRACE("forged destruction " + std::to_string(round));
            forge_destroyed();
            ASSERT_TRUE(pump_until([&] { return capture.count(asked) == round && docked(); }, 15000))
                << "the icon was not docked again\n" << capture.text();
            ASSERT_TRUE(owner.notify(NIM_MODIFY, round % 2 ? "ICON_15" : "ICON_9", Tip9));
            expect_picture(round % 2 ? "ICON_15" : "ICON_9");
        }
        forge_destroyed();
        EXPECT_TRUE(pump_until([&] { return !docked(); }, 3000)) << "the host kept the icon this time";
        // Three pauses' worth, time enough for a request that should not come.
        pump_for(1500);
        text = capture.text();
    }
    EXPECT_EQ(occurrences(text, asked), MostRedocks) << text;
    EXPECT_NE(text.find("no more dock requests until another host"), std::string::npos) << text;
    EXPECT_FALSE(docked());
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, TrayHost,
    ::testing::Values(HostCase{"trayer", "trayer", {"--edge", "bottom", "--align", "left", "--widthtype", "request"}, false, 32, 24},
                      HostCase{"trayer_34", "trayer",
                               {"--edge", "bottom", "--align", "left", "--widthtype", "request", "--height", "34"}, false, 32, 32},
                      HostCase{"tint2", "tint2", {"-c", "/etc/xdg/tint2/tint2rc"}, false, 22, 22},
                      HostCase{"tint2_transparent", "tint2", {"-c", "{rc}"}, true, 32, 32, 32}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return info.param.name; });


// The tip beside the icon, never over it, on trays of any height at the top and the bottom.
struct TipCase {
    std::string name;
    std::string edge;
    int height;
};

std::ostream& operator<<(std::ostream& os, const TipCase& c) { return os << c.name; }

class TipPlace : public DesktopTest, public ::testing::WithParamInterface<TipCase> {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!have_tool("trayer") || !have_tool("xdotool")) GTEST_SKIP() << "trayer or xdotool is not installed";
    }
    void TearDown() override {
        host.stop();
        DesktopTest::TearDown();
    }
    Process host;
};

TEST_P(TipPlace, TheTipIsBesideTheIconNeverOverIt) {
    const TipCase& c = GetParam();
    host.start({"trayer", "--edge", c.edge, "--align", "right", "--widthtype", "request", "--height",
                std::to_string(c.height)});
    ASSERT_TRUE(pump_until([&] { return look->selection_owner("_NET_SYSTEM_TRAY_S0") != 0; }, 20000));
    TrayOwner owner;
    ASSERT_TRUE(owner.notify(NIM_ADD, "ICON_9", Tip9));
    xcb_window_t icon = 0;
    ASSERT_TRUE(pump_until([&] {
        std::vector<std::uint32_t> w = machine->desktop()->tray_windows();
        icon = w.empty() ? 0 : w[0];
        return icon && look->parent(icon) != look->root() && look->viewable(icon);
    }, 3000));
    pump_for(500);  // the host lays its icons out after docking them
    auto i = look->geometry(icon);
    ASSERT_TRUE(i);
    run(server.name(), "xdotool mousemove 512 384");
    run(server.name(), "xdotool mousemove " + std::to_string(i->root_x + i->width / 2) + " " +
                           std::to_string(i->root_y + i->height / 2));
    ASSERT_TRUE(pump_until([&] { return machine->desktop()->tooltip_window() != 0; }, 3000)) << "no tip";
    xcb_window_t tip = machine->desktop()->tooltip_window();
    ASSERT_TRUE(pump_until([&] { return look->viewable(tip); }, 1000));
    auto t = look->geometry(tip);
    ASSERT_TRUE(t);
    i = look->geometry(icon);  // the host may have moved it meanwhile
    const int screen_h = 768, screen_w = 1024;
    const bool lower = 2 * i->root_y + i->height >= screen_h;
    if (lower) {
        EXPECT_LE(t->y + t->height, i->root_y) << "the tip is not above the icon";
    } else {
        EXPECT_GE(t->y, i->root_y + i->height) << "the tip is not below the icon";
    }
    EXPECT_TRUE(t->x >= 0 && t->y >= 0 && t->x + t->width <= screen_w && t->y + t->height <= screen_h)
        << "off the screen at " << t->x << "," << t->y;
}

INSTANTIATE_TEST_SUITE_P(
    Trays, TipPlace,
    ::testing::Values(TipCase{"bottom_16", "bottom", 16}, TipCase{"bottom_34", "bottom", 34},
                      TipCase{"bottom_64", "bottom", 64}, TipCase{"bottom_128", "bottom", 128},
                      TipCase{"top_16", "top", 16}, TipCase{"top_48", "top", 48}, TipCase{"top_128", "top", 128}),
    [](const ::testing::TestParamInfo<TipCase>& info) { return info.param.name; });

// The rule itself, where a desktop cannot easily put an icon: the corners and a tip taller
// than the room on its side.
struct PlaceCase {
    const char* name;
    machine::Rect icon;
    int pointer_x;
    machine::Rect want;
};

TEST(TipRule, PlacesBesideTheIconAndOnTheScreen) {
    const int w = 100, h = 20;  // the tip
    const PlaceCase cases[] = {
        {"bottom right corner", {1000, 744, 1024, 768}, 1010, {924, 722, 1024, 742}},
        {"top left corner", {0, 0, 24, 24}, 5, {5, 26, 105, 46}},
        {"lower half, tall tray", {500, 640, 628, 768}, 560, {560, 618, 660, 638}},
        {"upper half, tall tray", {500, 0, 628, 128}, 560, {560, 130, 660, 150}},
        {"just below the middle", {500, 384, 520, 404}, 510, {510, 362, 610, 382}},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(x11::tip_place(w, h, c.pointer_x, c.icon, 1024, 768), c.want) << c.name;
    // A screen too small for either side: kept on the screen all the same.
    machine::Rect r = x11::tip_place(w, h, 10, {0, 10, 30, 30}, 200, 40);
    EXPECT_TRUE(r.top >= 0 && r.bottom <= 40) << r.top;
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(X11Tray, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
