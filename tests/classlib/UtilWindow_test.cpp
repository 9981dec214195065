// Utility windows: every message reaches the method, and a method may free the object it belongs to.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/HeadlessTest.h"
#include "system/classlib/UtilWindow.h"
#include "system/win16/User.h"

namespace {

class UtilWindow : public HeadlessTest {};

struct Receiver {
    std::vector<UINT> got;
    HWND window{};
    void WndProc(TMessage& m) {
        got.push_back(m.Msg);
        m.Result = LRESULT(m.WParam) * 2;
    }
};

TEST_F(UtilWindow, DeliversSentAndPostedMessagesToTheMethodAndReturnsItsResult) {
    Receiver r;
    HWND w = AllocateHWnd(TWndMethod::bind<&Receiver::WndProc>(&r));
    ASSERT_NE(w, HWND{});
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(SendMessage(w, WM_USER + 100, 21, 0), 42);
    PostMessage(w, WM_USER + 7, 0, 0);
    machine.pump();
    EXPECT_EQ(r.got, (std::vector<UINT>{WM_USER + 100, WM_USER + 7}));
    DeallocateHWnd(w);
    EXPECT_FALSE(IsWindow(w));
}

// The tray component's double click frees the component, and with it its window, from inside.
struct SelfFreeing {
    HWND window{};
    bool* freed;
    explicit SelfFreeing(bool* f) : freed(f) {
        window = AllocateHWnd(TWndMethod::bind<&SelfFreeing::WndProc>(this));
    }
    ~SelfFreeing() {
        DeallocateHWnd(window);
        *freed = true;
    }
    void WndProc(TMessage& m) {
        if (m.Msg == WM_USER + 1) delete this;
    }
};

TEST_F(UtilWindow, MethodMayFreeItsOwnerAndWindowWhileHandlingAMessage) {
    bool freed = false;
    auto* owner = new SelfFreeing(&freed);
    HWND w = owner->window;
    PostMessage(w, WM_USER + 1, 0, 0);
    machine.pump();
    EXPECT_TRUE(freed);
    EXPECT_FALSE(IsWindow(w));
}

}  // namespace
