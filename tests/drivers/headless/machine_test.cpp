// The headless machine: its clock's waiting rule, running the queue for a span, the display's log
// and PNG snapshots.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "system/drivers/headless/HeadlessInput.h"
#include "system/drivers/headless/Snapshot.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

// Checks a bare virtual clock first, then a whole machine that the base fixture supplies as
// machine. Time moves only as waits are granted by a budget, so run_for can be checked to the
// exact tick. The window tests create windows, then look at what came of them: recorded messages,
// the display's event log, or the pixels of a surface written to PNG and decoded again with
// libpng.
class HeadlessMachineTest : public HeadlessTest {
protected:
    support::RecordingWindows windows;
};

TEST(VirtualClock, WaitsWithinTheBudgetThenRunsTheIdleStep) {
    headless::VirtualClock clock;
    clock.allow(500);
    clock.wait_until(200);
    EXPECT_EQ(clock.now(), 200u);
    clock.wait_until(100);
    EXPECT_EQ(clock.now(), 200u) << "never backwards";
    clock.wait_until(900);
    EXPECT_EQ(clock.now(), 500u) << "beyond the budget: up to its end";
    int idle_calls = 0;
    clock.set_idle([&] {
        ++idle_calls;
        // Called with the clock at 500 and the budget spent; this moves the end to 1500, which the
        // wait without a deadline reaches below.
        clock.allow(1000);
        return true;
    });
    clock.wait_until(900);
    EXPECT_EQ(idle_calls, 1);
    clock.wait_until(900);
    EXPECT_EQ(clock.now(), 900u);
    clock.set_idle([] { return false; });
    clock.wait_until(std::nullopt);
    EXPECT_EQ(clock.now(), 1500u);
    // The budget is used up and the idle step returns false, so nothing could ever end this wait;
    // it throws instead of hanging.
    EXPECT_THROW(clock.wait_until(std::nullopt), headless::LoopStalled);
}

TEST_F(HeadlessMachineTest, InstallsAFreshMachineWithTheDefaultScreen) {
    ASSERT_TRUE(machine::installed());
    EXPECT_EQ(machine::current().display, &machine.display());
    EXPECT_EQ(machine.display().pixels_per_inch(), 120);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetTickCount(), 0u);
}

TEST_F(HeadlessMachineTest, RunForEndsAtTheSpansEndOrAtQuit) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    SetTimer(h, 1, 300, nullptr);
    EXPECT_EQ(machine.run_for(1000), std::nullopt);
    EXPECT_EQ(machine.clock().now(), 1000u);
    // A 300 tick timer comes due at 300, 600 and 900 within the span of 1000.
    EXPECT_EQ(windows.of(WM_TIMER).size(), 3u);
    windows.on(h, [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_TIMER) PostQuitMessage(4);
        return std::nullopt;
    });
    EXPECT_EQ(machine.run_for(1000), 4);
    // The fourth tick, at 1200, posts the quit; the run stops there, not at 2000, and returns the
    // quit code.
    EXPECT_EQ(machine.clock().now(), 1200u);
}

TEST_F(HeadlessMachineTest, TheLogReadsAsATranscript) {
    HWND h = CreateWindow("Recording", "Brindlow", WS_POPUP, 219, 99, 288, 176, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    ShowWindow(h, SW_SHOWMINNOACTIVE);
    MessageBeep(MB_ICONHAND);
    auto& events = machine.display().events();
    // Keeps the first two events and the last one distinct, and the indexing in range.
    ASSERT_GE(events.size(), 3u);
    char id[8];
    std::snprintf(id, sizeof id, "0x%04X", unsigned(Word(h)));
    EXPECT_EQ(headless::describe(events[0]), std::string("window ") + id + " created \"Brindlow\" 219,99 288x176 hidden");
    EXPECT_EQ(headless::describe(events[1]), std::string("window ") + id + " \"Brindlow\" 219,99 288x176 minimized task-bar");
    EXPECT_EQ(headless::describe(events.back()), "beep 16");
}

TEST_F(HeadlessMachineTest, ASnapshotReadsBackPixelForPixel) {
    HWND h = windows.top(0, 0, 5, 3);
    machine::Surface& s = *win16::surface_of(h);
    // Gives each pixel its own value with unequal channels, so swapped channels or shifted rows
    // show up: x 4, y 2 is 0xC8C806.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) s.row(y)[x] = machine::Pixel((x * 50) << 16 | (y * 100) << 8 | (x + y));
    // A folder of this run's own: two builds' suites may run at once on one machine.
    std::string folder = (std::filesystem::temp_directory_path() / "brindlow-snapshot-XXXXXX").string();
    // mkdtemp fills in the X's within the string's own buffer, so folder holds the real name
    // afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << folder;
    std::string path = folder + "/snapshot.png";
    ASSERT_TRUE(headless::snapshot(h, path));

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    // Must be set before PNG_IMAGE_SIZE, which depends on it: 5 by 3 pixels at three bytes each
    // make 45.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const png_byte* p = &rgb[std::size_t(y * 5 + x) * 3];
            machine::Pixel got = machine::Pixel(p[0]) << 16 | machine::Pixel(p[1]) << 8 | p[2];
            EXPECT_EQ(got, s.at(x, y)) << "at " << x << "," << y;
        }
    std::filesystem::remove(path);
    EXPECT_FALSE(headless::snapshot(HWND{}, path));
    std::filesystem::remove_all(folder);
}

}  // namespace
