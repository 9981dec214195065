// Windowless controls on a parent: drawing outside and inside paint cycles, repainting, mouse routing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "system/classlib/Controls.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "system/win16/UserDriver.h"
#include "tests/classlib/TestHost.h"
#include "tests/support/HeadlessTest.h"

namespace {

using classlib_test::rgb_pixel;
using classlib_test::THost;

// Puts probe controls without windows of their own on a 60 by 40 host window, lets them draw, and
// compares the host's pixels with a rule for each position. Messages wait until machine.pump()
// runs, so a test pumps after a change and before it looks at the result, except where it checks
// that painting happens at once. Other tests send mouse input through the host, follow the order
// in which windows are destroyed, and count GDI objects before and after drawing.
constexpr machine::Pixel white = rgb_pixel(255, 255, 255);
constexpr machine::Pixel red = rgb_pixel(255, 0, 0);
constexpr machine::Pixel blue = rgb_pixel(0, 0, 255);
constexpr machine::Pixel lime = rgb_pixel(0, 255, 0);

// A control whose picture is supplied by the test: Paint counts the call, then runs the paint
// function if one is set. Without one the control draws nothing and the host's background stays
// visible.
class TProbe : public TGraphicControl {
public:
    explicit TProbe(TComponent* owner) : TGraphicControl(owner) {}
    std::function<void(TCanvas*)> paint;
    int paints = 0;
    void SetOpaque(bool on) {
        // Sets or clears the one flag and keeps the rest of the style as it was.
        SetControlStyle(on ? ControlStyle() | csOpaque : ControlStyle() & TControlStyle(~csOpaque));
    }

protected:
    void Paint() override {
        ++paints;
        if (paint) paint(Canvas());
    }
};

class Controls : public HeadlessTest {
protected:
    void SetUp() override {
        host = new THost;
        host->SetBounds(0, 0, 60, 40);
        host->SetColor(clWhite);
        // The window is created here and its first messages handled, so that the initial paint
        // cannot wipe out what a test draws later.
        host->HandleNeeded();
        machine.pump();
    }
    // The probes are owned by the host and go with it. A test that deletes a probe itself is fine
    // too, since a freed component leaves its owner.
    void TearDown() override { delete host; }

    // Later probes lie above earlier ones, so the order of calls decides which is on top where
    // they overlap.
    TProbe* probe(int l, int t, int w, int h) {
        auto* p = new TProbe(host);
        p->SetBounds(l, t, w, h);
        p->SetParent(host);
        return p;
    }
    // Every pixel of the host against a rule; reports the first few that differ.
    void expect_picture(const std::function<machine::Pixel(int, int)>& rule) {
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                if (host->at(x, y) != rule(x, y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << host->at(x, y)
                                  << ", want " << rule(x, y);
    }
    static bool inside(int x, int y, int l, int t, int w, int h) {
        // Left and top belong to the area, right and bottom do not: l = 10 and w = 30 cover
        // columns 10 to 39.
        return x >= l && x < l + w && y >= t && y < t + h;
    }

    THost* host = nullptr;
};

TEST_F(Controls, CanvasOutsidePaintDrawsAtTheControlsOffsetClippedToIt) {
    TProbe* p = probe(10, 20, 30, 15);
    // Lets the paint caused by adding the probe happen now; run later, it would draw over the
    // direct output below.
    machine.pump();
    p->Canvas()->Brush()->SetColor(clRed);
    p->Canvas()->Pen()->SetColor(clRed);
    // Larger than the control on each side, so red beyond its 30 by 15 area would show missing
    // clipping.
    p->Canvas()->Rectangle(-5, -5, 100, 100);
    p->Canvas()->Pen()->SetColor(clBlue);
    p->Canvas()->MoveTo(0, 0);
    p->Canvas()->LineTo(3, 0);
    expect_picture([](int x, int y) {
        // LineTo leaves out its end point: 0 to 3 in the control colours columns 10, 11 and 12 of
        // the host.
        if (y == 20 && x >= 10 && x < 13) return blue;
        return inside(x, y, 10, 20, 30, 15) ? red : white;
    });
    EXPECT_FALSE(p->Canvas()->HandleAllocated()) << "the borrowed DC was kept";
}

TEST_F(Controls, GraphicChildIsPaintedInItsParentsPaintWithItsOriginAndClip) {
    TProbe* p = probe(5, 8, 12, 10);
    p->paint = [](TCanvas* c) {
        c->Brush()->SetColor(clBlue);
        // Reaches past the control on purpose. The lime square that follows shows that 0,0 is the
        // control's own corner, at 5,8 on the host.
        c->FillRect(Rect(-20, -20, 100, 100));
        c->Brush()->SetColor(clLime);
        c->FillRect(Rect(0, 0, 2, 2));
    };
    host->Invalidate();
    machine.pump();
    // At least one, because the number of paint cycles is not what this test fixes.
    EXPECT_GE(p->paints, 1);
    expect_picture([](int x, int y) {
        if (inside(x, y, 5, 8, 2, 2)) return lime;
        return inside(x, y, 5, 8, 12, 10) ? blue : white;
    });
}

TEST_F(Controls, RepaintOfAnOpaqueControlDrawsOverItsAreaAndAnotherErasesFirst) {
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "not opaque");
        TProbe* p = probe(10, 10, 20, 10);
        machine.pump();
        p->SetOpaque(opaque);
        // Red is put there outside a paint cycle, as a trace to look for after Repaint: it
        // survives under an opaque control, while otherwise the host's white is restored before
        // Paint sets its single blue pixel.
        p->Canvas()->Brush()->SetColor(clRed);
        p->Canvas()->FillRect(Rect(0, 0, 20, 10));
        p->paint = [](TCanvas* c) { c->SetPixels(0, 0, clBlue); };
        int before = p->paints;
        p->Repaint();
        EXPECT_EQ(p->paints, before + 1);
        machine::Pixel under = opaque ? red : white;
        expect_picture([&](int x, int y) {
            if (x == 10 && y == 10) return blue;
            return inside(x, y, 10, 10, 20, 10) ? under : white;
        });
        // Removes the probe and lets the host repaint, so the second round starts from a white
        // picture.
        delete p;
        machine.pump();
    }
}

struct Clicks {
    std::vector<TObject*> clicked;
    std::vector<TPoint> downs;
    void Click(TObject* sender) { clicked.push_back(sender); }
    void Down(TObject*, TMouseButton, TShiftState, Integer x, Integer y) { downs.push_back(Point(x, y)); }
};

TEST_F(Controls, MouseGoesToTheTopmostEnabledGraphicChildUnderThePoint) {
    // Moves the host away from the screen's origin, so that screen, host and control positions all
    // differ and a missed conversion shows.
    host->SetBounds(100, 50, 60, 40);
    TProbe* below = probe(0, 0, 40, 40);
    TProbe* above = probe(20, 0, 40, 40);
    Clicks clicks;
    for (TProbe* p : {below, above}) {
        p->SetOnClick(TNotifyEvent::bind<&Clicks::Click>(&clicks));
        p->SetOnMouseDown(TMouseEvent::bind<&Clicks::Down>(&clicks));
    }
    machine.pump();
    auto click_at = [&](int x, int y) {
        // Takes screen positions, hence the host's 100, 50 added to each point.
        win16::deliver_mouse(100 + x, 50 + y, machine::MouseAction::press, machine::MouseButton::left);
        win16::deliver_mouse(100 + x, 50 + y, machine::MouseAction::release, machine::MouseButton::left);
        machine.pump();
    };
    click_at(30, 5);   // both: the one above
    click_at(10, 5);   // only the one below
    above->SetEnabled(false);
    click_at(30, 6);   // a disabled control lets the one below have it
    EXPECT_EQ(clicks.clicked, (std::vector<TObject*>{above, below, below}));
    // Positions arrive relative to the control that was hit: host 30,5 is 10,5 in the one above,
    // which starts at column 20, whereas the one below starts at 0 and gets 30,6 unchanged.
    EXPECT_EQ(clicks.downs, (std::vector<TPoint>{Point(10, 5), Point(10, 5), Point(30, 6)}));
}

TEST_F(Controls, ReleaseOutsideTheControlIsNoClickButStillReachesIt) {
    TProbe* p = probe(0, 0, 20, 20);
    Clicks clicks;
    p->SetOnClick(TNotifyEvent::bind<&Clicks::Click>(&clicks));
    int ups = 0;
    p->SetOnMouseUp(TMouseEvent::from(&ups, [](void* n, TObject*, TMouseButton, TShiftState, Integer, Integer) {
        ++*static_cast<int*>(n);
    }));
    machine.pump();
    // The press gives the probe the mouse capture. The release at 50,30 is outside its 20 by 20
    // area but is still sent to it, ends the capture and makes no click.
    win16::deliver_mouse(5, 5, machine::MouseAction::press, machine::MouseButton::left);
    win16::deliver_mouse(50, 30, machine::MouseAction::move);
    win16::deliver_mouse(50, 30, machine::MouseAction::release, machine::MouseButton::left);
    machine.pump();
    EXPECT_TRUE(clicks.clicked.empty()) << clicks.clicked.size() << " clicks";
    EXPECT_EQ(ups, 1) << "the captured control did not get the release";
    EXPECT_FALSE(p->MouseCapture());
}

TEST_F(Controls, AlignedChildrenShareTheClientArea) {
    TProbe* top = probe(0, 0, 10, 8);
    TProbe* client = probe(0, 0, 10, 10);
    TProbe* left = probe(0, 0, 6, 10);
    top->SetAlign(alTop);
    client->SetAlign(alClient);
    left->SetAlign(alLeft);
    // Top takes the full width first, left takes what remains below it, and client gets the rest.
    // That holds although client was aligned before left, so the order of the SetAlign calls does
    // not matter.
    EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 60, 8));
    EXPECT_EQ(left->BoundsRect(), Rect(0, 8, 6, 40));
    EXPECT_EQ(client->BoundsRect(), Rect(6, 8, 60, 40));
    host->SetBounds(0, 0, 80, 50);
    // A resize of the parent lays the children out again: the client's right and bottom edges
    // follow to 80 and 50, its left and top stay.
    EXPECT_EQ(client->BoundsRect(), Rect(6, 8, 80, 50));
}

// The windows that received WM_DESTROY, in order, seen through a window procedure put in front of
// each control's own (a virtual WndProc no longer reaches a derived class while it is destroyed).
struct DestroyOrder {
    // Each watched window with the procedure it had before. The lists are static because a window
    // procedure is a plain function with no object to keep them in.
    static inline std::vector<std::pair<HWND, WNDPROC>> before;
    static inline std::vector<HWND> destroyed;
    static LRESULT proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_DESTROY) destroyed.push_back(w);
        // The message is passed on to the window's earlier procedure, so the control still handles
        // its own destruction while being watched.
        for (const auto& [window, next] : before)
            if (window == w) return CallWindowProc(next, w, msg, wp, lp);
        return DefWindowProc(w, msg, wp, lp);
    }
    static void watch(HWND w) { before.emplace_back(w, SetWindowProc(w, &proc)); }
};

TEST_F(Controls, FreeingAParentFreesItsChildrenAndWindowsFirst) {
    auto* parent = new TWinControl(host);
    parent->SetBounds(0, 0, 30, 30);
    parent->SetParent(host);
    auto* child = new TWinControl(parent);
    child->SetBounds(1, 1, 5, 5);
    child->SetParent(parent);
    auto* grandchild = new TWinControl(child);
    grandchild->SetBounds(0, 0, 2, 2);
    grandchild->SetParent(child);
    TProbe* p = new TProbe(parent);
    p->SetParent(parent);
    // Asking for the handles makes sure the windows exist, and the values are kept because the
    // controls cannot be asked once they are deleted.
    HWND parent_window = parent->Handle(), child_window = child->Handle(), grandchild_window = grandchild->Handle();
    // Static lists outlive a test, so entries from an earlier run have to go first.
    DestroyOrder::before.clear();
    DestroyOrder::destroyed.clear();
    for (HWND w : {parent_window, child_window, grandchild_window}) DestroyOrder::watch(w);
    delete parent;
    // Innermost first: no window outlives its parent's, and none is destroyed twice.
    EXPECT_EQ(DestroyOrder::destroyed, (std::vector<HWND>{grandchild_window, child_window, parent_window}));
    for (HWND w : {parent_window, child_window, grandchild_window}) EXPECT_FALSE(IsWindow(w));
    // The freed parent has also taken itself off the host's list of controls.
    EXPECT_EQ(host->ControlCount(), 0);
}

TEST_F(Controls, GdiObjectsAndDcsAreBackWhereTheyStartedAfterDrawing) {
    // Counted before the probe exists and compared after it is deleted, so what the host already
    // holds cancels out.
    int objects = win16::gdi_object_count(), dcs = win16::dc_count();
    {
        TProbe* p = probe(0, 0, 30, 30);
        TCanvas* c = p->Canvas();
        for (int i = 0; i < 5; ++i) {
            // Changing the tools between drawing calls makes the canvas replace pens, brushes and
            // fonts it has already used; one not given back would raise the final count.
            c->Pen()->SetColor(TColor(i * 40));
            c->Pen()->SetWidth(Integer(i % 3));
            c->Brush()->SetColor(i % 2 ? clBtnFace : clYellow);
            c->Font()->SetHeight(Integer(-10 - i));
            c->Font()->SetStyle(i % 2 ? fsBold : 0);
            c->Rectangle(0, 0, 10 + i, 10);
            c->TextOut(1, 1, "Ag");
        }
        c->Lock();
        c->LineTo(5, 5);
        c->Unlock();
        p->paint = [](TCanvas* pc) { pc->Rectangle(0, 0, 3, 3); };
        // Adds a paint cycle to the direct drawing, so DCs used in both ways are counted.
        host->Repaint();
        delete p;
    }
    EXPECT_EQ(win16::dc_count(), dcs);
    EXPECT_EQ(win16::gdi_object_count(), objects);
}

// Siblings paint in their order, the last on top; SendToBack puts a control first, under the others.
// Refresh paints at once; a windowless control's canvas names the control it draws for.
TEST_F(Controls, SendToBackPutsAControlUnderItsSiblingsAndRefreshPaintsAtOnce) {
    TProbe* a = probe(5, 5, 20, 10);
    TProbe* b = probe(15, 5, 20, 10);
    a->paint = [](TCanvas* c) {
        c->Brush()->SetColor(clRed);
        c->FillRect(Rect(0, 0, 20, 10));
    };
    b->paint = [](TCanvas* c) {
        c->Brush()->SetColor(clBlue);
        c->FillRect(Rect(0, 0, 20, 10));
    };
    host->Invalidate();
    machine.pump();
    expect_picture([&](int x, int y) {
        // The probes share columns 15 to 24, so the upper one must be tested first here; after
        // SendToBack the two tests change places.
        if (inside(x, y, 15, 5, 20, 10)) return blue;
        return inside(x, y, 5, 5, 20, 10) ? red : white;
    });
    b->SendToBack();
    machine.pump();
    expect_picture([&](int x, int y) {
        if (inside(x, y, 5, 5, 20, 10)) return red;
        return inside(x, y, 15, 5, 20, 10) ? blue : white;
    });
    int before = b->paints;
    b->Refresh();
    EXPECT_EQ(b->paints, before + 1) << "painted before Refresh returns";
    // Column 20 lies in the shared part: refreshing the lower control must not leave its blue over
    // the upper one.
    EXPECT_EQ(host->at(20, 8), red) << "still under its sibling";
    auto* canvas = dynamic_cast<TControlCanvas*>(a->Canvas());
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->Control(), a);
    delete a;
    delete b;
}

}  // namespace
