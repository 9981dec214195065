// MessageBox: answered by the display, by a click on its button, by keys; modal, with timers going on.
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

namespace {

class UserMessageBox : public HeadlessTest {
protected:
    // Makes the plain windows that some tests set beside the box, and records the messages they
    // get.
    support::RecordingWindows windows;

    // The last box the display lists as open, or a null handle when there is none. Steps call it
    // while MessageBox is still running, since the test has no other way to the handle.
    HWND open_box() {
        auto& boxes = machine.display().open_boxes();
        return boxes.empty() ? HWND{} : HWND{Word(boxes.back().box)};
    }

    // Walks the box's children from the first through their siblings. The label is compared as
    // stored, ampersand included, so "&Yes" matches and "Yes" does not.
    HWND button_labelled(HWND box, const char* label) {
        for (HWND c = GetWindow(box, GW_CHILD); c != HWND{}; c = GetWindow(c, GW_HWNDNEXT)) {
            char text[32];
            GetWindowText(c, text, sizeof text);
            if (std::string(text) == label) return c;
        }
        return HWND{};
    }

    // Each idle turn of the box's loop runs the next step; a step returning false ends the script.
    void script(std::vector<std::function<void()>> steps) {
        // The position is shared rather than held in the callback, so copies of the callback go on
        // counting together. Once the steps are used up the callback answers false.
        auto at = std::make_shared<std::size_t>(0);
        machine.clock().set_idle([steps = std::move(steps), at] {
            if (*at >= steps.size()) return false;
            // The position moves on before the step runs, so a step that reaches the idle callback
            // again gets the next step, not itself.
            steps[(*at)++]();
            return true;
        });
    }

    void click_button(const char* label) {
        HWND b = button_labelled(open_box(), label);
        // A failed ASSERT leaves only this helper; the calling step carries on without a click.
        ASSERT_NE(b, HWND{}) << "no button " << label;
        RECT r;
        GetWindowRect(b, &r);
        // Window rectangles are in screen coordinates, as the click is, so the middle of the
        // button needs no conversion.
        headless::click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

TEST_F(UserMessageBox, TheDisplayCanAnswerAtOnce) {
    // The answer has to be queued before the call, because MessageBox does not return until it has
    // one.
    machine.display().queue_answer(IDNO);
    int r = MessageBox(HWND{}, "Error calling 32 bit function, continue?", "Call32", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(r, IDNO);
    const auto& events = machine.display().events();
    auto opened = std::find_if(events.begin(), events.end(),
                               [](auto& e) { return e.kind == headless::DisplayEvent::Kind::box_opened; });
    ASSERT_NE(opened, events.end());
    EXPECT_EQ(opened->box.text, "Error calling 32 bit function, continue?");
    EXPECT_EQ(opened->box.caption, "Call32");
    // 36 is MB_YESNO, 4, plus MB_ICONQUESTION, 32.
    EXPECT_EQ(opened->box.style, 36u);
    EXPECT_EQ(events.back().kind, headless::DisplayEvent::Kind::box_closed);
    EXPECT_EQ(events.back().result, IDNO);
    EXPECT_EQ(machine.display().beeps(), std::vector<unsigned>{MB_ICONQUESTION});
    HWND left[4];
    EXPECT_EQ(win16::top_level_windows(left, 4), 0) << "the box is gone";
}

TEST_F(UserMessageBox, AClickOnAButtonAnswers) {
    struct Case {
        UINT style;
        const char* label;
        int want;
    } cases[] = {
        {MB_OK, "OK", IDOK},           {MB_OKCANCEL, "Cancel", IDCANCEL},
        {MB_YESNO, "&No", IDNO},       {MB_YESNOCANCEL, "&Yes", IDYES},
        {MB_RETRYCANCEL, "&Retry", IDRETRY}, {MB_ABORTRETRYIGNORE, "&Ignore", IDIGNORE},
    };
    for (const Case& c : cases) {
        // Capturing the case by reference holds because MessageBox runs the step before it
        // returns, within the same turn of the loop. Each turn replaces the used-up script of the
        // one before.
        script({[&] { click_button(c.label); }});
        EXPECT_EQ(MessageBox(HWND{}, "text", "caption", c.style), c.want) << c.label;
    }
}

// Return takes the default button, Tab moves on first, and a letter picks the button that has it
// as mnemonic. Escape answers IDCANCEL where there is a Cancel button and IDOK in a box with only
// OK.
TEST_F(UserMessageBox, KeysAnswerAsInADialog) {
    struct Case {
        UINT style;
        std::vector<int> keys;
        int want;
    } cases[] = {
        {MB_YESNO, {VK_RETURN}, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {MB_YESNO, {VK_ESCAPE, 'N'}, IDNO},  // no Cancel: Escape does nothing
        {MB_YESNO, {'Y'}, IDYES},
        {MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL},
        {MB_OK, {VK_ESCAPE}, IDOK},
        {MB_YESNOCANCEL, {VK_TAB, VK_RETURN}, IDNO},
        {MB_RETRYCANCEL, {'R'}, IDRETRY},
    };
    for (const Case& c : cases) {
        std::vector<std::function<void()>> steps;
        // One key per step, so the box has dealt with a key before the next arrives. The key is
        // captured by value because the steps run after this loop has ended.
        for (int k : c.keys) steps.push_back([k] { headless::key_press(k); });
        script(steps);
        EXPECT_EQ(MessageBox(HWND{}, "text", "caption", c.style), c.want) << "style " << c.style;
    }
}

TEST_F(UserMessageBox, TimersGoOnWhileTheBoxIsUp) {
    HWND h = windows.top(0, 0, 10, 10, WS_POPUP);
    SetTimer(h, 1, 100, nullptr);
    // The first step grants 1000 ms of waiting, and the second clicks when the loop is idle again.
    // A 100 ms timer fires ten times in that span, the last at 1000.
    script({[&] { machine.clock().allow(1000); }, [&] { click_button("OK"); }});
    EXPECT_EQ(MessageBox(HWND{}, "text", "caption", MB_OK), IDOK);
    EXPECT_EQ(windows.of(WM_TIMER, h).size(), 10u);
}

TEST_F(UserMessageBox, TheOwnerIsDisabledMeanwhileAndActiveAgainAfterwards) {
    HWND owner = windows.top(0, 0, 100, 100);
    bool disabled_meanwhile = false;
    // The state is noted from inside the box's loop, as it can't be seen once MessageBox has
    // returned. The key then ends the box.
    script({[&] {
        disabled_meanwhile = !IsWindowEnabled(owner) && GetActiveWindow() == open_box();
        headless::key_press(VK_RETURN);
    }});
    MessageBox(owner, "text", "caption", MB_OK);
    EXPECT_TRUE(disabled_meanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(UserMessageBox, QuittingWhileUpReturnsZeroAndLeavesTheQuitForTheOuterLoop) {
    script({[] { PostQuitMessage(0); }});
    // Zero is no button's value, since IDOK is 1, so a caller can tell a quit from an answer.
    EXPECT_EQ(MessageBox(HWND{}, "text", "caption", MB_YESNO), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(UserMessageBox, TheBoxIsDrawnInButtonFaceWithARingedDefaultButton) {
    // Read while the box is up and compared after it has closed, since its surface can only be
    // looked at in between.
    machine::Pixel background = 0, ring = 0, face = 0;
    script({[&] {
        // Lets the pending paints run first, so that the pixels read are the drawn ones.
        machine.pump();
        HWND box = open_box();
        machine::Surface* s = win16::surface_of(box);
        HWND yes = button_labelled(box, "&Yes");
        RECT br, wr;
        GetWindowRect(yes, &br);
        GetWindowRect(box, &wr);
        background = s->at(2, 2);
        // The surface counts from the box's own corner, so the box's screen position is taken off
        // the button's. This pixel is on the button's left edge, five rows down; Yes is the
        // default as no other button was asked for.
        ring = s->at(br.left - wr.left, br.top - wr.top + 5);
        face = s->at(br.left - wr.left + 6, br.top - wr.top + 6);  // inside the focus ring
        headless::key_press(VK_RETURN);
    }});
    MessageBox(HWND{}, "text", "caption", MB_YESNO);
    EXPECT_EQ(background, 0xC0C0C0u) << std::hex << background;
    EXPECT_EQ(ring, 0x000000u) << std::hex << ring;
    EXPECT_EQ(face, 0xC0C0C0u) << std::hex << face;
}

// The box and its buttons paint themselves on request as they show: a picture of the box is the
// box on screen.
TEST_F(UserMessageBox, APrintedBoxIsTheBoxOnScreen) {
    std::vector<machine::Pixel> shown, printed;
    script({[&] {
        machine.pump();
        HWND box = open_box();
        const machine::Surface* s = win16::surface_of(box);
        shown = s->pixels();
        // The bitmap starts in a colour of its own, so a spot the print leaves out keeps it and
        // shows up as a difference.
        std::vector<machine::Pixel> fill(shown.size(), 0xCCCCCC);
        HBITMAP bitmap = win16::create_bitmap(s->width(), s->height(), fill.data());
        HDC dc = CreateCompatibleDC(HDC{});
        HBITMAP old = SelectObject(dc, bitmap);
        SendMessage(box, WM_PRINT, Word(dc), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        // A bitmap can't be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteDC(dc);
        win16::BitmapPixels px = win16::bitmap_pixels(bitmap);
        // The pixels are copied out before the bitmap that holds them is deleted.
        printed.assign(px.pixels, px.pixels + shown.size());
        DeleteObject(bitmap);
        headless::key_press(VK_RETURN);
    }});
    MessageBox(HWND{}, "text", "caption", MB_YESNO | MB_ICONQUESTION);
    // Two empty pictures would compare equal, so an empty one has to fail here.
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(printed == shown) << "the printed box differs from the box on screen";
}

}  // namespace
