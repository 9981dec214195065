// A form's keyboard interface in the program's loop: Tab order, Enter and Escape for the default
// and cancel buttons, controls that keep keys, mnemonics, and focus changes told to the controls.
#include "tests/classlib/forms_fixture.h"
#include "system/drivers/headless/HeadlessInput.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;
using forms_test::TProbe;
using forms_test::TPushButton;
using forms_test::put;

// A windowless control, as a label with a mnemonic is.
class TWindowlessProbe : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::vector<UINT> offered;
    void WndProc(TMessage& message) override {
        if (message.Msg == CM_DIALOGCHAR) offered.push_back(message.Msg);
        TGraphicControl::WndProc(message);
    }
};

// Seven controls on one shown form. Only a and e can be reached by Tab: b, c and d each lack one
// condition, and the buttons have their tab stop taken away, so Enter and Escape have to reach
// them while another control has the focus.
class FormKeys : public FormsTest {
protected:
    TPlainForm* form = nullptr;
    TProbe* a = nullptr;
    TProbe* b = nullptr;  // no tab stop
    TProbe* c = nullptr;  // disabled
    TProbe* d = nullptr;  // hidden
    TProbe* e = nullptr;
    TPushButton* ok = nullptr;
    TPushButton* cancel = nullptr;

    void SetUp() override {
        Application->CreateForm(form);
        a = put<TProbe>(form, 0, 0, 20, 20);
        b = put<TProbe>(form, 20, 0, 20, 20);
        b->SetTabStop(false);
        c = put<TProbe>(form, 40, 0, 20, 20);
        c->SetEnabled(false);
        d = put<TProbe>(form, 60, 0, 20, 20);
        d->SetVisible(false);
        e = put<TProbe>(form, 80, 0, 20, 20);
        ok = put<TPushButton>(form, 0, 40, 60, 25);
        ok->is_default = true;
        ok->mnemonic = 'O';
        ok->result = mrOk;
        ok->SetTabStop(false);
        cancel = put<TPushButton>(form, 70, 40, 60, 25);
        cancel->is_cancel = true;
        cancel->mnemonic = 'C';
        cancel->result = mrCancel;
        cancel->SetTabStop(false);
        // Shown last, when the controls are in place, so that the focus goes to a, the first tab
        // stop.
        form->Show();
        pump();
    }
    void press(int vk, headless::Modifiers mods = {}) {
        headless::key_press(vk, mods);
        pump();
    }
    HWND focus_of(TWinControl* control) { return control->Handle(); }
};

TEST_F(FormKeys, TheFirstTabStopHasTheFocusWhenTheFormShows) {
    EXPECT_EQ(GetFocus(), focus_of(a));
    EXPECT_EQ(form->ActiveControl(), a);
}

TEST_F(FormKeys, TabAndShiftTabGoThroughTheControlsThatCanTakeTheFocus) {
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), focus_of(e)) << "b has no tab stop, c is disabled, d hidden";
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), focus_of(a)) << "round again";
    press(VK_TAB, {.shift = true});
    EXPECT_EQ(GetFocus(), focus_of(e));
    EXPECT_TRUE(a->typed.empty() && e->typed.empty()) << "Tab reaches no control as a character";
}

TEST_F(FormKeys, AControlThatKeepsTabGetsIt) {
    // The probe now answers CM_WANTSPECIALKEY with 1, so Tab comes to it as WM_CHAR and the focus
    // stays.
    a->keeps_special = true;
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), focus_of(a));
    EXPECT_EQ(a->typed, "\t");
}

TEST_F(FormKeys, EnterAndEscapeGoToTheFocusedControlFirstThenToTheButtons) {
    struct Case {
        int vk;
        bool focused_keeps;
        int ok_clicks, cancel_clicks;
        const char* typed;
    } cases[] = {
        {VK_RETURN, false, 1, 0, ""},
        {VK_ESCAPE, false, 0, 1, ""},
        {VK_RETURN, true, 0, 0, "\r"},  // an edit field refusing Enter with a beep keeps it
        {VK_ESCAPE, true, 0, 0, "\x1b"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "key " << k.vk << (k.focused_keeps ? " kept" : ""));
        ok->clicks = cancel->clicks = 0;
        a->typed.clear();
        a->offered.clear();
        a->keeps_special = k.focused_keeps;
        press(k.vk);
        EXPECT_EQ(ok->clicks, k.ok_clicks);
        EXPECT_EQ(cancel->clicks, k.cancel_clicks);
        EXPECT_EQ(a->typed, k.typed);
        // A key that is kept is not offered as CM_DIALOGKEY. One that is not kept goes to the
        // focused probe first, which logs it without claiming it, and then to the button.
        std::vector<UINT> expected_offers;
        if (!k.focused_keeps) expected_offers.push_back(CM_DIALOGKEY);
        EXPECT_EQ(a->offered, expected_offers);
    }
    // Escape in the second row clicked last; the two kept rows click nothing, so its mrCancel
    // stays.
    EXPECT_EQ(form->ModalResult(), mrCancel) << "the last click's result went to the form";
}

TEST_F(FormKeys, EnterPressesAFocusedButtonRatherThanTheDefaultOne) {
    cancel->SetFocus();
    // Both buttons would claim Enter, cancel because it is focused and ok because it is the
    // default, so the counts show which was asked first.
    press(VK_RETURN);
    EXPECT_EQ(cancel->clicks, 1);
    EXPECT_EQ(ok->clicks, 0);
}

TEST_F(FormKeys, HiddenOrDisabledButtonsAreNotOfferedTheKeys) {
    ok->SetVisible(false);
    cancel->SetEnabled(false);
    press(VK_RETURN);
    press(VK_ESCAPE);
    EXPECT_EQ(ok->clicks + cancel->clicks, 0);
}

TEST_F(FormKeys, MnemonicsWithAltAndPlainLettersUnlessTheControlTakesCharacters) {
    auto* label = put<TWindowlessProbe>(form, 0, 80, 50, 15);
    press('O', {.alt = true});
    EXPECT_EQ(ok->clicks, 1);
    EXPECT_EQ(label->offered.size(), 1u) << "windowless controls are offered mnemonics too";
    press('C');
    EXPECT_EQ(cancel->clicks, 1) << "a plain letter where it is not typed into";
    a->takes_chars = true;
    // This presses a key, not a character: without Shift, 'C' types a lower-case c. The earlier C
    // went to the button and was not typed, so typed holds one letter.
    press('C');
    EXPECT_EQ(cancel->clicks, 1);
    EXPECT_EQ(a->typed, "c");
    press('X', {.alt = true});
    EXPECT_EQ(ok->clicks + cancel->clicks, 2) << "no button has X";
}

TEST_F(FormKeys, FocusChangesAreToldToTheControlsAndComeBackOnActivation) {
    // Drops what was logged while the form was being shown, so only the move to e counts.
    a->offered.clear();
    e->SetFocus();
    pump();
    EXPECT_EQ(form->ActiveControl(), e);
    EXPECT_EQ(a->offered, (std::vector<UINT>{CM_FOCUSCHANGED}));
    auto* other = classlib::make_form<TPlainForm>(Application);
    other->Show();
    pump();
    // Without this the last check could pass with the focus never having left e.
    ASSERT_NE(GetFocus(), focus_of(e));
    // Focusing the form hands the focus to its active control, e, rather than to the first tab
    // stop, a.
    form->SetFocus();
    pump();
    EXPECT_EQ(GetFocus(), focus_of(e));
}

TEST_F(FormKeys, EnterEndsAModalShowingThroughTheDefaultButton) {
    form->Hide();
    // ShowModal does not return until the showing ends, so the key must be pressed from inside its
    // loop, when the clock goes idle. The callback removes itself first, so Enter is pressed once.
    machine.clock().set_idle([this] {
        machine.clock().set_idle({});
        headless::key_press(VK_RETURN);
        return true;
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_EQ(ok->clicks, 1);
}

}  // namespace
