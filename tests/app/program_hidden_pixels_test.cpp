// The information window holds no pixels while hidden, and shown again looks exactly as it did.
#include "tests/app/program_fixture.h"

#include "system/machine/Surface.h"

namespace program_test {
namespace {

using HiddenPixels = ProgramTest;

// Returns a copy, so a picture taken earlier survives the window giving up its pixels.
std::vector<machine::Pixel> pixels_of(HWND h) { return win16::surface_of(h)->pixels(); }

// The whole window presented to the desktop since the events were cleared.
bool presented_whole(headless::HeadlessDisplay& display, HWND h, int width, int height) {
    // Grows a bounding box over the window's presented rectangles. The first replaces the empty
    // start; {0, 0, 100, 176} and then {100, 0, 288, 176} give {0, 0, 288, 176}.
    machine::Rect all{};
    for (const auto& e : display.events())
        if (e.kind == headless::DisplayEvent::Kind::presented && e.window == machine::WindowId(Word(h)))
            all = all.empty() ? e.rect
                              : machine::Rect{std::min(all.left, e.rect.left), std::min(all.top, e.rect.top),
                                              std::max(all.right, e.rect.right), std::max(all.bottom, e.rect.bottom)};
    return all == machine::Rect{0, 0, width, height};
}

TEST_F(HiddenPixels, TheInformationWindowShownAgainAfterItsPixelsWentLooksAsBefore) {
    // Filled in one step and compared in a later one, so it lives outside the lambdas.
    std::vector<machine::Pixel> first;
    wait(1000);
    then([&] { EXPECT_EQ(win16::surface_of(Form1->Handle())->width(), 0) << "pixels held before the window showed"; });
    click_icon();
    then([&] {
        ASSERT_TRUE(shown(Form1->Handle()));
        first = pixels_of(Form1->Handle());
        // Also rules out an empty picture, which would make the later comparison meaningless.
        ASSERT_EQ(first.size(), std::size_t(Form1->ClientWidth()) * std::size_t(Form1->ClientHeight()));
    });
    // The click is a step of its own, so that the loop handles it before the next step looks at
    // the window.
    then([&] { click_control(Form1->BitBtn1); });
    then([&] {
        ASSERT_FALSE(IsWindowVisible(Form1->Handle()));
        EXPECT_TRUE(win16::surface_of(Form1->Handle())->pixels().empty()) << "a hidden window kept its pixels";
    });
    wait(2000);
    // Cleared just before the second click, so that only what the second showing presents is
    // counted.
    then([&] { display().clear_events(); });
    click_icon();
    then([&] {
        ASSERT_TRUE(shown(Form1->Handle()));
        EXPECT_TRUE(pixels_of(Form1->Handle()) == first) << "the window shown again looks otherwise";
        EXPECT_TRUE(presented_whole(display(), Form1->Handle(), Form1->ClientWidth(), Form1->ClientHeight()));
    });
    EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace program_test
