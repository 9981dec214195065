// TButton on a form: mouse presses inside and outside, Space and Enter while focused, the
// Default and Cancel buttons, mnemonics, the modal result reaching the form, and the look.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "system/classlib/Spin.h"
#include "system/classlib/StdCtrls.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/win16/Gdi.h"
#include "tests/classlib/forms_fixture.h"

namespace {

using forms_test::put;
using forms_test::TPlainForm;
namespace hl = headless;

// Presses buttons on a form by mouse, keyboard and direct messages, and checks who was clicked,
// where the focus went and how the edges are drawn. Every button made through the fixture reports
// to one shared click record, so the order and identity of the senders tell which button reacted.
// That record also notes the form's modal result as it stood during the click. Input is simulated
// and must be pumped before its effect is read.
struct Clicks {
    std::vector<TObject*> senders;
    // Stays -1 until a click arrives while form is set.
    TModalResult form_result_seen = -1;
    TCustomForm* form = nullptr;
    static void on_click(void* self, TObject* sender) {
        auto* c = static_cast<Clicks*>(self);
        c->senders.push_back(sender);
        if (c->form) c->form_result_seen = c->form->ModalResult();
    }
    // The event holds this object's address, so the record must stay in place while a button can
    // still click.
    TNotifyEvent event() { return TNotifyEvent::from(this, &Clicks::on_click); }
};

class Buttons : public forms_test::FormsTest {
protected:
    void SetUp() override {
        form = classlib::make_form<TPlainForm>(Application);
        form->SetBounds(100, 100, 300, 200);
        form->Font()->SetName("MS Sans Serif");
        form->Font()->SetHeight(-11);
        ok = button("&OK", 20, 150);
        clicks.form = form;
        form->Show();
        pump();
    }
    // The ampersand in a caption marks the mnemonic letter, so "&OK" answers to O.
    TButton* button(const char* caption, int left, int top) {
        auto* b = put<TButton>(form, left, top, 75, 25);
        b->SetCaption(caption);
        b->SetOnClick(clicks.event());
        return b;
    }
    POINT at(TWinControl* c, int x, int y) { return hl::screen_point(c->Handle(), x, y); }
    void press_key(int vk, hl::Modifiers mods = {}) {
        hl::key_press(vk, mods);
        pump();
    }
    // Reads from the form's surface, whose origin is the form's client corner, so the point goes
    // through screen coordinates and back. For the OK button at (20, 150), the point (0, 12) is
    // read at (20, 162).
    machine::Pixel pixel(TWinControl* c, int x, int y) {
        POINT p{Integer(x), Integer(y)};
        ::ClientToScreen(c->Handle(), &p);
        POINT origin{0, 0};
        ::ClientToScreen(form->Handle(), &origin);
        return win16::surface_of(form->Handle())->at(p.x - origin.x, p.y - origin.y);
    }
    static machine::Pixel sys(int index) { return win16::to_pixel(GetSysColor(index)); }

    TPlainForm* form = nullptr;
    TButton* ok = nullptr;
    Clicks clicks;
};

struct MouseCase {
    const char* name;
    std::vector<POINT> path;  // client points: press at the first, moves, release at the last
    int clicks;
    friend void PrintTo(const MouseCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonMouse : public Buttons, public ::testing::WithParamInterface<MouseCase> {};

// Only the place of the release decides the click; leaving the button on the way does not cancel
// it.
TEST_P(ButtonMouse, ClicksOnlyWhenReleasedOverIt) {
    const MouseCase& c = GetParam();
    POINT p = at(ok, c.path.front().x, c.path.front().y);
    hl::mouse_press(p.x, p.y);
    pump();
    // Starts at the second point because the press used the first. A path of one point is released
    // where it was pressed.
    for (std::size_t i = 1; i < c.path.size(); ++i) {
        p = at(ok, c.path[i].x, c.path[i].y);
        hl::mouse_move(p.x, p.y);
        pump();
    }
    hl::mouse_release(p.x, p.y);
    pump();
    EXPECT_EQ(int(clicks.senders.size()), c.clicks) << c.name;
    EXPECT_FALSE(ok->Pressed());
    // The capture must be given up even when the release falls outside, or later mouse input would
    // still go to the button.
    EXPECT_EQ(GetCapture(), HWND{});
}

// The button is 75 by 25, so x = 90 lies to its right and y = 40 below it. "out and back" ends at
// (30, 12), inside, and clicks once.
INSTANTIATE_TEST_SUITE_P(
    Paths, ButtonMouse,
    ::testing::Values(MouseCase{"inside", {{10, 10}}, 1}, MouseCase{"moved inside", {{10, 10}, {60, 20}}, 1},
                      MouseCase{"released outside", {{10, 10}, {90, 10}}, 0},
                      MouseCase{"out and back", {{10, 10}, {10, 40}, {30, 12}}, 1}),
    [](const auto& info) {
        // Test names may not contain spaces, so "moved inside" becomes "moved_inside".
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST_F(Buttons, PressFocusesAndShowsItPushedUntilTheMouseLeaves) {
    POINT p = at(ok, 10, 10);
    hl::mouse_press(p.x, p.y);
    pump();
    EXPECT_TRUE(ok->Focused());
    EXPECT_TRUE(ok->Pressed());
    // Pushed: a dark ring, then a flat grey one; up: the white of the raised edge inside the ring.
    EXPECT_EQ(pixel(ok, 0, 12), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(pixel(ok, 1, 12), sys(COLOR_BTNSHADOW));
    // Below the button's 25 rows but with the mouse still held, so it comes up without a click.
    p = at(ok, 10, 40);
    hl::mouse_move(p.x, p.y);
    pump();
    EXPECT_FALSE(ok->Pressed());
    EXPECT_EQ(pixel(ok, 1, 12), sys(COLOR_BTNHIGHLIGHT));
    hl::mouse_release(p.x, p.y);
    pump();
    EXPECT_TRUE(clicks.senders.empty());
}

// The key works like the mouse: down only pushes, and the click waits for the key to come up.
TEST_F(Buttons, SpacePushesOnKeyDownAndClicksOnKeyUp) {
    ok->SetFocus();
    pump();
    hl::key_down(VK_SPACE);
    pump();
    EXPECT_TRUE(ok->Pressed());
    EXPECT_TRUE(clicks.senders.empty());
    hl::key_up(VK_SPACE);
    pump();
    EXPECT_FALSE(ok->Pressed());
    EXPECT_EQ(clicks.senders.size(), 1u);
}

TEST_F(Buttons, EnterPressesTheFocusedButtonOnly) {
    TButton* other = button("&Cancel", 120, 150);
    other->SetFocus();
    pump();
    press_key(VK_RETURN);
    ASSERT_EQ(clicks.senders.size(), 1u);
    EXPECT_EQ(clicks.senders[0], other);
}

// Enter in a plain edit field reaches the default button, which clicks and sets the form's result
// without taking the focus.
TEST_F(Buttons, DefaultTakesEnterFromAControlThatDoesNotKeepIt) {
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* edit = put<TEdit>(form, 20, 20, 100, 24);
    edit->SetFocus();
    pump();
    press_key(VK_RETURN);
    ASSERT_EQ(clicks.senders.size(), 1u);
    EXPECT_EQ(clicks.senders[0], ok);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_TRUE(edit->Focused());
}

// Covers two separate reasons for the default button to stay still: another button holds the
// focus, or the focused field wants Enter for itself.
TEST_F(Buttons, DefaultLeavesEnterToAnotherFocusedButtonAndToAFieldThatKeepsIt) {
    ok->SetDefault(true);
    TButton* other = button("&Cancel", 120, 150);
    other->SetFocus();
    pump();
    EXPECT_FALSE(ok->Active());
    // 0 means the message was declined, so Enter remains free for the focused button.
    EXPECT_EQ(ok->Perform(CM_DIALOGKEY, VK_RETURN, 0), 0);
    auto* spin = put<TSpinEdit>(form, 20, 20, 60, 26);
    spin->SetFocus();
    pump();
    // The default button is active again, yet it gets no click, because the spin field keeps Enter
    // and its key filter answers with a beep.
    EXPECT_TRUE(ok->Active());
    std::size_t beeps = machine.display().beeps().size();
    press_key(VK_RETURN);
    EXPECT_TRUE(clicks.senders.empty());
    EXPECT_EQ(machine.display().beeps().size(), beeps + 1);
}

// Escape reaches the Cancel button even though another button has the focus.
TEST_F(Buttons, CancelTakesEscape) {
    TButton* cancel = button("&Cancel", 120, 150);
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    ok->SetFocus();
    pump();
    press_key(VK_ESCAPE);
    ASSERT_EQ(clicks.senders.size(), 1u);
    EXPECT_EQ(clicks.senders[0], cancel);
    EXPECT_EQ(form->ModalResult(), mrCancel);
}

TEST_F(Buttons, WithoutDefaultOrCancelEnterAndEscapeFromAFieldPressNothing) {
    auto* edit = put<TEdit>(form, 20, 20, 100, 24);
    edit->SetFocus();
    pump();
    press_key(VK_RETURN);
    press_key(VK_ESCAPE);
    EXPECT_TRUE(clicks.senders.empty());
}

TEST_F(Buttons, MnemonicPressesAndFocusesTheButton) {
    auto* edit = put<TEdit>(form, 20, 20, 100, 24);
    edit->SetFocus();
    pump();
    press_key('O');  // typed into the field, not a mnemonic there
    EXPECT_TRUE(clicks.senders.empty());
    EXPECT_EQ(edit->Text().str(), "o");
    // With Alt the letter acts as a mnemonic even from an edit field that takes plain letters as
    // text.
    press_key('O', {.alt = true});
    ASSERT_EQ(clicks.senders.size(), 1u);
    EXPECT_TRUE(ok->Focused());
    press_key('O');  // a focused button does not take letters: the plain letter is the mnemonic
    EXPECT_EQ(clicks.senders.size(), 2u);
    // A letter that matches no mnemonic of this button is declined, leaving it for other controls.
    EXPECT_EQ(ok->Perform(CM_DIALOGCHAR, 'x', 0), 0);
}

TEST_F(Buttons, ModalResultReachesTheFormBeforeOnClick) {
    ok->SetModalResult(mrOk);
    ok->Click();
    // This value was taken inside the handler, so it proves the order; the form's final result
    // alone would not.
    EXPECT_EQ(clicks.form_result_seen, mrOk);
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(Buttons, ClickingTheOkButtonEndsAModalShowing) {
    // The fixture has already shown the form, and ShowModal is to do the showing here.
    form->Hide();
    pump();
    ok->SetModalResult(mrOk);
    // ShowModal does not return until the form is closed, so the click has to be set up
    // beforehand. The callback holds off until the form is visible, since only then can the button
    // be hit.
    machine.clock().set_idle([this] {
        if (!form->Visible()) return false;
        POINT p = at(ok, 20, 10);
        hl::click(p.x, p.y);
        return true;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(clicks.senders.size(), 1u);
}

// Column 0 is the outermost left edge. It is dark on the button that Enter would press: the
// default one while a field has the focus, otherwise the focused button.
TEST_F(Buttons, TheDarkRingFollowsEnter) {
    ok->SetDefault(true);
    TButton* other = button("&Cancel", 120, 150);
    auto* edit = put<TEdit>(form, 20, 20, 100, 24);
    edit->SetFocus();
    pump();
    EXPECT_EQ(pixel(ok, 0, 12), sys(COLOR_3DDKSHADOW));
    EXPECT_EQ(pixel(other, 0, 12), sys(COLOR_BTNHIGHLIGHT));
    other->SetFocus();
    pump();
    EXPECT_EQ(pixel(ok, 0, 12), sys(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pixel(other, 0, 12), sys(COLOR_3DDKSHADOW));
}

TEST_F(Buttons, DisabledButtonTakesNoClick) {
    ok->SetEnabled(false);
    pump();
    POINT p = at(ok, 10, 10);
    hl::click(p.x, p.y);
    pump();
    EXPECT_TRUE(clicks.senders.empty());
    // 'o' matches the caption "&OK", so the refusal comes from the button being disabled, not from
    // the letter.
    EXPECT_EQ(ok->Perform(CM_DIALOGCHAR, 'o', 0), 0);
}

}  // namespace
