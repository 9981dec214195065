// Controls painted on request (WM_PRINT) into a picture: off screen, a tree of controls prints what its window shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/classlib/ExtCtrls.h"
#include "system/classlib/StdCtrls.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/classlib/TestHost.h"
#include "tests/support/HeadlessTest.h"

namespace {

using classlib_test::THost;
using machine::Pixel;

constexpr int width = 200, height = 120;

// The window printed into a bitmap pre-filled with a sentinel, so that what the print leaves
// alone shows.
std::vector<Pixel> printed(HWND window) {
    std::vector<Pixel> fill(std::size_t(width) * std::size_t(height), 0xCCCCCC);
    HBITMAP bitmap = win16::create_bitmap(width, height, fill.data());
    HDC dc = CreateCompatibleDC(HDC{});
    HBITMAP old = SelectObject(dc, bitmap);
    SendMessage(window, WM_PRINT, Word(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    SelectObject(dc, old);
    DeleteDC(dc);
    win16::BitmapPixels px = win16::bitmap_pixels(bitmap);
    std::vector<Pixel> out(px.pixels, px.pixels + fill.size());
    DeleteObject(bitmap);
    return out;
}

// The first pixel where two pictures of the host differ, or nothing.
std::string first_difference(const std::vector<Pixel>& got, const std::vector<Pixel>& want) {
    for (std::size_t i = 0; i < want.size() && i < got.size(); ++i)
        if (got[i] != want[i])
            return "at (" + std::to_string(i % width) + ", " + std::to_string(i / width) + "): got " +
                   std::to_string(got[i]) + ", shown " + std::to_string(want[i]);
    return got.size() == want.size() ? "" : "sizes differ";
}

struct Way {
    const char* name;
    int hide, show;
};
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

class Printing : public HeadlessTest, public ::testing::WithParamInterface<Way> {
protected:
    // A panel with a caption holding a label and a panel of its own with a label on it, a label and
    // a button on the host, and a hidden panel: windowed and windowless controls at every depth.
    void SetUp() override {
        host = new THost;
        host->SetBounds(0, 0, width, height);
        host->SetColor(clTeal);
        auto* outer = new TPanel(host);
        outer->SetBounds(5, 5, 150, 80);
        outer->SetCaption("outer");
        outer->SetParent(host);
        auto* on_outer = new TLabel(host);
        on_outer->SetBounds(8, 6, 60, 16);
        on_outer->SetCaption("on outer");
        on_outer->SetParent(outer);
        auto* inner = new TPanel(host);
        inner->SetBounds(60, 30, 80, 40);
        inner->SetBevelOuter(bvLowered);
        inner->SetColor(clYellow);
        inner->SetCaption("");
        inner->SetParent(outer);
        auto* on_inner = new TLabel(host);
        on_inner->SetBounds(4, 4, 60, 16);
        on_inner->SetCaption("on inner");
        on_inner->SetParent(inner);
        auto* label = new TLabel(host);
        label->SetBounds(10, 95, 80, 16);
        label->SetCaption("on the host");
        label->SetParent(host);
        auto* button = new TButton(host);
        button->SetBounds(120, 90, 70, 25);
        button->SetCaption("&Button");
        button->SetParent(host);
        auto* hidden = new TPanel(host);
        hidden->SetBounds(0, 0, width, height);
        hidden->SetVisible(false);
        hidden->SetParent(host);
        host->HandleNeeded();
        machine.pump();
    }
    void TearDown() override { delete host; }
    THost* host = nullptr;
};

TEST_P(Printing, OffScreenTheTreePrintsAsItsWindowShowsIt) {
    ShowWindow(host->Handle(), GetParam().hide);
    machine.pump();
    ASSERT_TRUE(host->surface().pixels().empty());
    const std::vector<Pixel> off_screen = printed(host->Handle());
    ShowWindow(host->Handle(), GetParam().show);
    machine.pump();
    const std::vector<Pixel>& shown = host->surface().pixels();
    EXPECT_EQ(first_difference(off_screen, shown), "");
    EXPECT_EQ(first_difference(printed(host->Handle()), shown), "") << "printed on screen";
}

INSTANTIATE_TEST_SUITE_P(Ways, Printing,
                         ::testing::Values(Way{"Hidden", SW_HIDE, SW_SHOWNA},
                                           Way{"Minimized", SW_MINIMIZE, SW_RESTORE}),
                         [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

}  // namespace
