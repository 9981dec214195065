// The X11 driver's top-level windows under Xvfb: title and hints from the core's state, pixels, the desktop's close, mouse, keys, a pop-up's grab, errors for windows another client destroyed, and a connection that breaks.
#ifdef BRINDLOW_HAVE_X11

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "system/machine/Surface.h"
#include "system/machine/Trace.h"
#include "system/drivers/x11/Connection.h"
#include "system/drivers/x11/KeyboardLibraries.h"
#include "system/drivers/x11/PixelFormat.h"
#include "system/drivers/x11/X11Display.h"
#include "system/win16/UserIcons.h"
#include "tests/drivers/x11/Desktop.h"

namespace {

using namespace desktop;

struct Seen {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<Seen> seen;

LRESULT record(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_SYSCOMMAND || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_KEYDOWN || m == WM_KEYUP ||
        m == WM_CLOSE)
        seen.push_back({m, w, l});
    if (m == WM_CLOSE || m == WM_SYSCOMMAND) return 0;  // the test decides nothing more
    return DefWindowProc(h, m, w, l);
}

std::string hex(std::uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", unsigned(v));
    return text;
}

class Windows : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        seen.clear();
        WNDCLASS wc;
        wc.lpfnWndProc = record;
        wc.lpszClassName = "TestForm";
        RegisterClass(&wc);
    }
    // The window's X id once the driver has one that is mapped.
    xcb_window_t shown(HWND h) {
        xcb_window_t xid = 0;
        pump_until([&] {
            xid = machine->desktop()->x_window_of(static_cast<Word>(h));
            return xid && look->viewable(xid);
        }, 3000);
        return xid;
    }
    // A pattern no erase would leave: each pixel its own colour.
    static void paint_pattern(HWND h) {
        machine::Surface* s = win16::surface_of(h);
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x) s->row(y)[x] = machine::Pixel(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x + y) & 0xFF));
        s->mark_dirty({0, 0, s->width(), s->height()});
    }
    bool has_atom(const std::vector<std::uint32_t>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), look->atom(name)) != list.end();
    }
};

// The icon's sizes are not kept between windows: each window made later, after the first is
// gone, carries the same ones.
TEST_F(Windows, EveryWindowMadeLaterCarriesTheSameIcon) {
    std::vector<std::uint32_t> first;
    for (int round = 0; round < 3; ++round) {
        HWND form = CreateWindowEx(0, "TestForm", "form", WS_CAPTION | WS_SYSMENU, 10, 10, 40, 30, HWND{}, HMENU{},
                                   HINSTANCE{}, nullptr);
        ShowWindow(form, SW_SHOW);
        xcb_window_t x = shown(form);
        ASSERT_NE(x, 0u);
        std::vector<std::uint32_t> icon = look->cardinals(x, "_NET_WM_ICON");
        if (round == 0) {
            ASSERT_GT(icon.size(), 2u + 128u * 128u);
            first = icon;
        } else {
            EXPECT_EQ(icon, first) << "window " << round;
        }
        DestroyWindow(form);
        EXPECT_TRUE(pump_until([&] { return !look->viewable(x); }, 2000));
    }
}

TEST_F(Windows, AFormMapsWithItsTitleHintsAndPixels) {
    // "Brindlow – info" with the Windows-1252 en dash.
    HWND form = CreateWindowEx(WS_EX_TOPMOST, "TestForm", "Brindlow \x96 info", WS_CAPTION | WS_SYSMENU, 100, 80, 120, 60,
                               HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    HWND owned = CreateWindowEx(0, "TestForm", "owned", WS_CAPTION | WS_SYSMENU, 300, 80, 50, 40, form, HMENU{},
                                HINSTANCE{}, nullptr);
    paint_pattern(form);
    ShowWindow(form, SW_SHOW);
    ShowWindow(owned, SW_SHOWNOACTIVATE);
    xcb_window_t x = shown(form), xo = shown(owned);
    ASSERT_NE(x, 0u);
    ASSERT_NE(xo, 0u);

    EXPECT_EQ(look->text(x, "_NET_WM_NAME"), "Brindlow \u2013 info");
    EXPECT_EQ(look->text(x, "WM_NAME"), "Brindlow ? info");
    EXPECT_EQ(look->text(x, "WM_CLASS"), std::string("brindlow\0Brindlow\0", 18));
    std::vector<std::uint32_t> state = look->cardinals(x, "_NET_WM_STATE");
    EXPECT_TRUE(has_atom(state, "_NET_WM_STATE_ABOVE"));
    EXPECT_FALSE(has_atom(state, "_NET_WM_STATE_SKIP_TASKBAR"));  // it stands for itself in the task bar
    EXPECT_TRUE(has_atom(look->cardinals(xo, "_NET_WM_STATE"), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_EQ(look->cardinals(xo, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{x});
    std::vector<std::uint32_t> icon = look->cardinals(x, "_NET_WM_ICON");
    ASSERT_GE(icon.size(), 2u);
    // Whole images one after the other, at each size desktops pick from, each the resource's
    // pixels by the tray's scaling rule (the 32 px one the resource's own).
    std::vector<std::uint32_t> sides;
    win16::IconImage main_icon = win16::icon_image(LoadIcon(HINSTANCE{}, "MAINICON"));
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        std::size_t w = icon[at], h = icon[at + 1];
        ASSERT_EQ(w, h);
        ASSERT_LE(at + 2 + w * h, icon.size());
        std::vector<std::uint32_t> want = desktop::expected_tray_pixels(main_icon.argb, main_icon.width,
                                                                        main_icon.height, int(w), int(h));
        EXPECT_TRUE(std::equal(want.begin(), want.end(), icon.begin() + long(at) + 2)) << w << " px";
        if (w == 32) {
            EXPECT_TRUE(std::equal(main_icon.argb.begin(), main_icon.argb.end(), icon.begin() + long(at) + 2));
        }
        sides.push_back(std::uint32_t(w));
        at += 2 + w * h;
    }
    EXPECT_EQ(sides, (std::vector<std::uint32_t>{16, 22, 24, 32, 48, 64, 128}));
    std::vector<std::uint32_t> motif = look->cardinals(x, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[2] & (2 | 8 | 16), 2u | 8u | 16u) << "border, title and menu";
    EXPECT_EQ(motif[2] & (32 | 64), 0u) << "no minimize or maximize box asked for";

    auto g = look->geometry(x);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->root_x, 100);
    EXPECT_EQ(g->root_y, 80);
    ASSERT_EQ(g->width, 120);
    ASSERT_EQ(g->height, 60);
    const machine::Surface* s = win16::surface_of(form);
    int wrong = -1;
    // The server shows the window before its first Expose is answered: give the driver its turn.
    pump_until([&] {
        std::vector<std::uint32_t> got = look->pixels(x, 120, 60, g->depth);
        if (got.size() != 120u * 60u) return false;
        wrong = 0;
        for (int y = 0; y < 60; ++y)
            for (int i = 0; i < 120; ++i)
                if ((got[std::size_t(y * 120 + i)] & 0xFFFFFF) != s->at(i, y)) ++wrong;
        return wrong == 0;
    }, 2000);
    EXPECT_EQ(wrong, 0);

    // Only what changed is sent; a new title and a hidden window reach the server.
    SetWindowText(form, "renamed");
    pump_until([&] { return look->text(x, "_NET_WM_NAME") == "renamed"; }, 2000);
    EXPECT_EQ(look->text(x, "_NET_WM_NAME"), "renamed");
    ShowWindow(owned, SW_HIDE);
    EXPECT_TRUE(pump_until([&] { return !look->viewable(xo); }, 2000));
}

// A window manager deletes _NET_WM_STATE from a window it lets go; the driver wrote the state
// once, so from the second showing on the window was neither above nor out of the task bar.
TEST_F(Windows, TheStateIsWrittenAgainBeforeEveryShowing) {
    HWND form = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "TestForm", "again", WS_CAPTION, 100, 80, 60, 40,
                               HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    for (int showing = 1; showing <= 3; ++showing) {
        SCOPED_TRACE("showing " + std::to_string(showing));
        ShowWindow(form, SW_SHOW);
        xcb_window_t x = shown(form);
        ASSERT_NE(x, 0u);
        std::vector<std::uint32_t> state = look->cardinals(x, "_NET_WM_STATE");
        EXPECT_TRUE(has_atom(state, "_NET_WM_STATE_ABOVE"));
        EXPECT_TRUE(has_atom(state, "_NET_WM_STATE_SKIP_TASKBAR"));
        ShowWindow(form, SW_HIDE);
        ASSERT_TRUE(pump_until([&] { return !look->viewable(x); }, 2000));
        // What the window manager does with a window that is withdrawn.
        xcb_delete_property(look->c(), x, look->atom("_NET_WM_STATE"));
        xcb_flush(look->c());
        look->cardinals(x, "_NET_WM_STATE");  // a round trip: the deletion is done
    }
    DestroyWindow(form);
}

// Dialogs and message boxes are the modal dialogs of the window they are kept with.
TEST_F(Windows, AModalWindowSaysSoAndIsADialogOfItsOwner) {
    HWND form = CreateWindow("TestForm", "owner", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 80, 60, 40, HWND{},
                             HMENU{}, HINSTANCE{}, nullptr);
    HWND dialog = CreateWindow("TestForm", "dialog", WS_CAPTION | WS_SYSMENU, 200, 80, 60, 40, form, HMENU{},
                               HINSTANCE{}, nullptr);
    ShowWindow(form, SW_SHOW);
    xcb_window_t xf = shown(form);
    win16::set_modal(dialog, true);
    ShowWindow(dialog, SW_SHOW);
    xcb_window_t xd = shown(dialog);
    ASSERT_NE(xd, 0u);
    EXPECT_TRUE(has_atom(look->cardinals(xd, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"));
    EXPECT_EQ(look->cardinals(xd, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{xf});
    EXPECT_EQ(look->cardinals(xd, "_NET_WM_WINDOW_TYPE"), std::vector<std::uint32_t>{look->atom("_NET_WM_WINDOW_TYPE_DIALOG")});
    EXPECT_EQ(look->cardinals(xf, "_NET_WM_WINDOW_TYPE"), std::vector<std::uint32_t>{look->atom("_NET_WM_WINDOW_TYPE_NORMAL")});
    // The functions follow the frame: a close from the system menu, a minimize from its box.
    std::vector<std::uint32_t> motif = look->cardinals(xf, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[1] & (8 | 16 | 32), 8u | 32u);
    win16::set_modal(dialog, false);
    EXPECT_TRUE(pump_until([&] { return !has_atom(look->cardinals(xd, "_NET_WM_STATE"), "_NET_WM_STATE_MODAL"); }, 2000));
    DestroyWindow(dialog);
    DestroyWindow(form);
}

// With no window manager the driver stacks the windows: a dialog kept with the on-top window is
// above it on the screen as in the core's order, also when it is shown again after that window
// went on top, and when that window is shown again while the dialog is up.
TEST_F(Windows, ADialogKeptWithTheOnTopWindowStaysAboveItOnTheScreen) {
    HWND form = CreateWindowEx(WS_EX_TOPMOST, "TestForm", "on top", WS_CAPTION, 100, 80, 120, 60, HWND{}, HMENU{},
                               HINSTANCE{}, nullptr);
    HWND dialog = CreateWindow("TestForm", "dialog", WS_CAPTION | WS_SYSMENU, 150, 100, 80, 40, form, HMENU{},
                               HINSTANCE{}, nullptr);
    auto place = [&](xcb_window_t w) {
        auto r = own(xcb_query_tree_reply(look->c(), xcb_query_tree(look->c(), look->root()), nullptr));
        xcb_window_t* kids = xcb_query_tree_children(r.get());
        int n = xcb_query_tree_children_length(r.get());
        return int(std::find(kids, kids + n, w) - kids);  // higher is nearer the top
    };
    ShowWindow(form, SW_SHOW);
    xcb_window_t xf = shown(form);
    ShowWindow(dialog, SW_SHOW);
    xcb_window_t xd = shown(dialog);
    ASSERT_NE(xf, 0u);
    ASSERT_NE(xd, 0u);
    EXPECT_GT(place(xd), place(xf)) << "first showing";
    ShowWindow(dialog, SW_HIDE);
    ShowWindow(form, SW_HIDE);
    ShowWindow(form, SW_SHOW);
    shown(form);
    ShowWindow(dialog, SW_SHOW);
    shown(dialog);
    EXPECT_GT(place(xd), place(xf)) << "shown again after the on-top window";
    ShowWindow(form, SW_HIDE);
    ASSERT_TRUE(pump_until([&] { return !look->viewable(xf); }, 2000));
    ShowWindow(form, SW_SHOW);
    shown(form);
    EXPECT_GT(place(xd), place(xf)) << "the on-top window shown again under the dialog";
    DestroyWindow(dialog);
    DestroyWindow(form);
}

// A reparenting window manager moves a window's frame and tells the window so only later, with a
// synthetic ConfigureNotify (GNOME Shell, under load, after a click had already come). The click
// itself says where the window is: it goes to the point of the window it was made on.
TEST_F(Windows, AClickRightAfterTheWindowManagerMovedTheWindowGoesWhereItWasMade) {
    if (!have_tool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    HWND form = CreateWindow("TestForm", "moved", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 100, 80, 120, 60, HWND{},
                             HMENU{}, HINSTANCE{}, nullptr);
    xcb_window_t x = shown(form);
    ASSERT_NE(x, 0u);
    // The frame a window manager would put around it, moved without a word to the window.
    xcb_connection_t* c = look->c();
    xcb_window_t frame = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, look->root(), 100, 80, 120, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, frame);
    xcb_reparent_window(c, x, frame, 0, 0);
    std::uint32_t to[] = {400, 300};
    xcb_configure_window(c, frame, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    xcb_flush(c);
    ASSERT_TRUE(pump_until([&] { auto g = look->geometry(x); return g && g->root_x == 400 && g->root_y == 300; }, 2000));
    seen.clear();
    run(server.name(), "xdotool mousemove 430 320 click 1");
    ASSERT_TRUE(pump_until([&] { return seen.size() >= 2; }, 2000)) << "the click reached no window";
    EXPECT_EQ(seen[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(seen[0].lparam), 30);
    EXPECT_EQ(HIWORD(seen[0].lparam), 20);
    RECT r;
    GetWindowRect(form, &r);
    EXPECT_EQ(r.left, 400) << "the core does not know where the window is";
    EXPECT_EQ(r.top, 300);
    DestroyWindow(form);
    xcb_destroy_window(c, frame);
    xcb_flush(c);
}

TEST_F(Windows, TheDesktopsCloseMouseAndKeysReachTheCore) {
    if (!have_tool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    HWND form = CreateWindow("TestForm", "keys", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 200, 200, 100, 80, HWND{},
                             HMENU{}, HINSTANCE{}, nullptr);
    SetActiveWindow(form);
    SetFocus(form);
    xcb_window_t x = shown(form);
    ASSERT_NE(x, 0u);

    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = x;
    ev.type = look->atom("WM_PROTOCOLS");
    ev.data.data32[0] = look->atom("WM_DELETE_WINDOW");
    xcb_send_event(look->c(), 0, x, 0, reinterpret_cast<const char*>(&ev));
    xcb_flush(look->c());
    ASSERT_TRUE(pump_until([&] { return !seen.empty(); }, 2000));
    EXPECT_EQ(seen[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(seen[0].wparam & 0xFFF0, SC_CLOSE);
    seen.clear();

    run(server.name(), "xdotool mousemove 230 250 click 1");
    ASSERT_TRUE(pump_until([&] { return seen.size() >= 2; }, 2000));
    EXPECT_EQ(seen[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(seen[0].lparam), 30);
    EXPECT_EQ(HIWORD(seen[0].lparam), 50);
    EXPECT_EQ(seen[1].message, WM_LBUTTONUP);
    seen.clear();

    run(server.name(), "xdotool key shift+a Return Escape Tab space Left BackSpace Delete 7");
    std::vector<int> want{VK_SHIFT, 'A', VK_RETURN, VK_ESCAPE, VK_TAB, VK_SPACE, VK_LEFT, VK_BACK, VK_DELETE, '7'};
    std::vector<int> downs;
    pump_until([&] {
        downs.clear();
        for (const Seen& s : seen)
            if (s.message == WM_KEYDOWN) downs.push_back(int(s.wparam));
        return downs.size() >= want.size();
    }, 3000);
    EXPECT_EQ(downs, want);
}

bool library_mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

// The keyboard's libraries are loaded by the first key, not linked: that key and the next ones
// still arrive as the keys they are.
TEST_F(Windows, AKeyAsTheFirstEventLoadsTheKeyMapAndArrives) {
    if (!have_tool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (x11::keyboard_libraries_loaded()) GTEST_SKIP() << "an earlier test of this process has loaded them";
    EXPECT_FALSE(library_mapped("libxkbcommon")) << "xkbcommon is linked";
    EXPECT_FALSE(library_mapped("libxcb-xkb")) << "XCB's XKB is linked";
    HWND form = CreateWindow("TestForm", "first key", WS_CAPTION | WS_VISIBLE, 200, 200, 100, 80, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
    SetActiveWindow(form);
    SetFocus(form);
    ASSERT_NE(shown(form), 0u);
    EXPECT_FALSE(x11::keyboard_libraries_loaded()) << "a window shown needs no key map";

    // Without a window manager the keys go to the window under the pointer.
    run(server.name(), "xdotool mousemove 230 250 key b Escape");
    std::vector<std::pair<UINT, int>> got;
    pump_until([&] {
        got.clear();
        for (const Seen& k : seen)
            if (k.message == WM_KEYDOWN || k.message == WM_KEYUP) got.push_back({k.message, int(k.wparam)});
        return got.size() >= 4;
    }, 3000);
    std::vector<std::pair<UINT, int>> want{{WM_KEYDOWN, 'B'}, {WM_KEYUP, 'B'}, {WM_KEYDOWN, VK_ESCAPE}, {WM_KEYUP, VK_ESCAPE}};
    EXPECT_EQ(got, want);
    EXPECT_TRUE(library_mapped("libxkbcommon"));
    DestroyWindow(form);
}

TEST_F(Windows, APopUpWithTheCaptureHoldsThePointer) {
    HWND menu = CreateWindowEx(WS_EX_TOPMOST, "TestForm", "", WS_POPUP | WS_VISIBLE, 400, 300, 80, 100, HWND{}, HMENU{},
                               HINSTANCE{}, nullptr);
    xcb_window_t x = shown(menu);
    ASSERT_NE(x, 0u);
    EXPECT_TRUE(look->override_redirect(x));
    auto grab_taken = [&] {
        auto r = own(xcb_grab_pointer_reply(look->c(),
                                            xcb_grab_pointer(look->c(), 0, look->root(), XCB_EVENT_MASK_BUTTON_PRESS,
                                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                                             XCB_NONE, XCB_CURRENT_TIME),
                                            nullptr));
        bool taken = r && r->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
        if (r && r->status == XCB_GRAB_STATUS_SUCCESS) xcb_ungrab_pointer(look->c(), XCB_CURRENT_TIME);
        xcb_flush(look->c());
        return taken;
    };
    SetCapture(menu);
    EXPECT_TRUE(pump_until(grab_taken, 2000)) << "no grab while the pop-up has the capture";
    ReleaseCapture();
    EXPECT_TRUE(pump_until([&] { return !grab_taken(); }, 2000)) << "the grab outlived the capture";
}

TEST_F(Windows, ALostConnectionIsSaidOnceAndEndsTheLoop) {
    HWND form = CreateWindow("TestForm", "gone", WS_CAPTION | WS_VISIBLE, 10, 10, 50, 50, HWND{}, HMENU{}, HINSTANCE{},
                             nullptr);
    ASSERT_NE(shown(form), 0u);
    std::fflush(stderr);
    FILE* capture = std::tmpfile();
    int saved = dup(2);
    dup2(fileno(capture), 2);
    server.kill_now();
    bool ended = pump_until([&] { return quit_code.has_value(); }, 5000);
    // The core goes on talking to the driver; none of it may crash or say more.
    SetWindowText(form, "still here");
    DestroyWindow(form);
    pump_for(50);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    std::string err;
    char chunk[256];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, capture)) err.append(chunk, n);
    std::fclose(capture);
    EXPECT_TRUE(ended);
    EXPECT_EQ(quit_code.value_or(-1), 1);
    EXPECT_TRUE(machine->desktop()->lost());
    EXPECT_EQ(err, "brindlow: the connection to the X display was lost\n");
}

// A request about a window another client destroyed meanwhile earns an error; it is counted and
// traced, and the window comes back as a new one with the change.
TEST_F(Windows, AnErrorForAWindowAnotherClientDestroyedIsCountedAndTraced) {
    HWND form = CreateWindow("TestForm", "before", WS_CAPTION | WS_VISIBLE, 10, 10, 50, 50, HWND{}, HMENU{},
                             HINSTANCE{}, nullptr);
    xcb_window_t first = shown(form);
    ASSERT_NE(first, 0u);
    pump_for(100);  // whatever the showing itself earned
    const std::uint64_t before = machine->desktop()->x_errors();
    xcb_destroy_window(look->c(), first);
    look->cardinals(look->root(), "_NET_NUMBER_OF_DESKTOPS");  // a round trip: it is gone
    machine::set_trace_topics("x11");
    ::testing::internal::CaptureStderr();
    // Before the driver has read of the destruction: its title goes to the dead window.
    SetWindowText(form, "after");
    // The title was sent before the driver read of the destruction, so the error must come.
    xcb_window_t again = 0;
    pump_until([&] {
        again = machine->desktop()->x_window_of(static_cast<Word>(form));
        return again && again != first && look->viewable(again) && machine->desktop()->x_errors() > before;
    });
    std::string err = ::testing::internal::GetCapturedStderr();
    machine::set_trace_topics("");
    EXPECT_GT(machine->desktop()->x_errors(), before);
    EXPECT_NE(err.find("brindlow: x11: X error 3 (Window) on request 18.0, resource 0x" + hex(first) + "\n"),
              std::string::npos)
        << err << "first 0x" << hex(first) << " again 0x" << hex(again);
    ASSERT_NE(again, first);
    EXPECT_EQ(look->text(again, "_NET_WM_NAME"), "after");
    DestroyWindow(form);
}

// Pixels sent on a connection that had just failed computed their strips from a longest request
// of 0 bytes, and the strip's buffer asked for more than memory holds (std::length_error): the
// program ended with an abort instead of saying the display was lost.
TEST_F(Windows, PixelsSentOnALostConnectionAreDroppedNotAnAbort) {
    std::unique_ptr<x11::Connection> c = x11::Connection::open(server.name().c_str(), nullptr);
    ASSERT_NE(c, nullptr);
    server.kill_now();
    // The failure is seen at the next reply that does not come.
    free(xcb_get_input_focus_reply(c->c(), xcb_get_input_focus(c->c()), nullptr));
    ASSERT_NE(xcb_connection_has_error(c->c()), 0);
    auto format = x11::PixelFormat::make({0xFF0000, 0x00FF00, 0x0000FF, 24, 32, 32, false});
    ASSERT_TRUE(format);
    std::vector<std::uint32_t> pixels(16 * 16, 0x00FF0000);
    EXPECT_NO_THROW(c->put_pixels(1, 1, *format, 0, 0, 16, 16, pixels.data(), 16));
}

}  // namespace

#else

#include <gtest/gtest.h>

TEST(X11Windows, NeedsTheX11Driver) { GTEST_SKIP() << "built without the X11 driver"; }

#endif
