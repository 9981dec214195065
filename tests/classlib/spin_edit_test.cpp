// TSpinEdit with the settings of the properties dialog: the key filter, MaxLength, stepping and
// its bounds, the Up and Down keys and the spin buttons, clamping on leaving, and Value's reading.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "system/classlib/Spin.h"
#include "system/drivers/headless/HeadlessInput.h"
#include "system/runtime/Numbers.h"
#include "tests/classlib/forms_fixture.h"

namespace {

using forms_test::put;
using forms_test::TPlainForm;
namespace hl = headless;

// Drives one TSpinEdit on a form through simulated keys and mouse and checks its text, value and
// beeps. The fixture gives it a step of 500, bounds of 0 to 10000, a five-character limit and the
// value 1000, plus a button that serves as another place for the focus to go. Tests load a
// starting text, send input, pump so that it is handled, then read the result. The table suites
// derive from the fixture, so each row runs on a freshly built form.
class SpinEdits : public forms_test::FormsTest {
protected:
    void SetUp() override {
        form = classlib::make_form<TPlainForm>(Application);
        form->SetBounds(100, 100, 318, 117);
        spin = put<TSpinEdit>(form, 197, 22, 53, 26);
        spin->SetIncrement(500);
        spin->SetMaxLength(5);
        spin->SetMinValue(0);
        spin->SetMaxValue(10000);
        spin->SetValue(1000);
        other = put<TButton>(form, 81, 73, 65, 29);
        form->Show();
        // Keys go to the focused control, so the tests that type depend on this focus.
        spin->SetFocus();
        pump();
    }
    // A running total, so a test takes the difference around the keys it sends.
    std::size_t beeps() { return machine.display().beeps().size(); }
    // Pumps after each key, so one key is fully handled before the next arrives. The sign carries
    // Shift: -VK_OEM_PLUS is Shift with that key, a typed plus.
    void type(const std::vector<int>& keys) {
        for (int vk : keys) {
            if (vk < 0)
                hl::key_press(-vk, {.shift = true});
            else
                hl::key_press(vk);
            pump();
        }
    }
    // Goes past the key filter, the length limit and the bounds, so a case can start from text
    // that could not be typed, such as the eleven digits in the value table.
    void set_text(const char* text) {
        spin->SetText(text);
        pump();
    }

    TPlainForm* form = nullptr;
    TSpinEdit* spin = nullptr;
    TButton* other = nullptr;
};

struct KeyCase {
    const char* start;
    std::vector<int> keys;  // virtual keys; negative: with Shift
    const char* text;
    int beeps;
    friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << '"' << c.start << "\" -> \"" << c.text << '"'; }
};

class SpinKeys : public SpinEdits, public ::testing::WithParamInterface<KeyCase> {};

// A refused key leaves the text alone and beeps once, so the beep count is the number of keys
// turned away.
TEST_P(SpinKeys, TakesDigitsSignsAndTheSeparatorOnly) {
    const KeyCase& c = GetParam();
    set_text(c.start);
    // Counted after the starting text is set, so only the typed keys are measured.
    std::size_t before = beeps();
    type(c.keys);
    EXPECT_EQ(spin->Text().str(), c.text);
    EXPECT_EQ(int(beeps() - before), c.beeps);
}

// The filter judges single characters, not whether they form a number, which is why "+-" gets in.
// With five characters present a sixth digit beeps, while Backspace makes room again: "12345"
// becomes "1234", then "12349". Enter counts as a refused key.
INSTANTIATE_TEST_SUITE_P(
    Table, SpinKeys,
    ::testing::Values(KeyCase{"", {'1', '2', '0'}, "120", 0}, KeyCase{"", {VK_SUBTRACT, '5'}, "-5", 0},
                      KeyCase{"", {VK_ADD, '5'}, "+5", 0}, KeyCase{"", {-VK_OEM_PLUS, VK_OEM_MINUS}, "+-", 0},
                      KeyCase{"1", {VK_DECIMAL, '5'}, "1.5", 0}, KeyCase{"1", {VK_OEM_PERIOD}, "1.", 0},
                      KeyCase{"1", {'A', -'B', VK_SPACE, VK_OEM_COMMA}, "1", 4},
                      KeyCase{"12", {VK_RETURN}, "12", 1}, KeyCase{"123", {VK_BACK}, "12", 0},
                      KeyCase{"123", {VK_HOME, VK_DELETE}, "23", 0},
                      KeyCase{"123", {VK_LEFT, VK_BACK}, "13", 0}, KeyCase{"123", {VK_HOME, '9'}, "9123", 0},
                      KeyCase{"", {'1', '2', '3', '4', '5'}, "12345", 0},
                      KeyCase{"", {'1', '2', '3', '4', '5', '6'}, "12345", 1},
                      KeyCase{"12345", {VK_BACK, '9'}, "12349", 0}));

// The separator changes after the field was built, so this passes only if the field does not fix
// it at construction.
TEST_F(SpinEdits, TheProfilesSeparatorIsTheOneTaken) {
    DecimalSeparator = ',';
    set_text("1");
    std::size_t before = beeps();
    type({VK_DECIMAL, VK_OEM_COMMA});
    EXPECT_EQ(spin->Text().str(), "1,");
    EXPECT_EQ(beeps() - before, 1u);
}

TEST_F(SpinEdits, TypingReplacesTheTextSelectedOnEntry) {
    other->SetFocus();
    pump();
    spin->SetFocus();
    pump();
    // Gaining the focus selects all four characters of "1000", so the next digit replaces them.
    EXPECT_EQ(spin->SelLength(), 4);
    type({'7'});
    EXPECT_EQ(spin->Text().str(), "7");
}

struct StepCase {
    const char* start;
    int vk;
    int times;
    const char* text;
    friend void PrintTo(const StepCase& c, std::ostream* os) { *os << '"' << c.start << "\" -> \"" << c.text << '"'; }
};

class SpinSteps : public SpinEdits, public ::testing::WithParamInterface<StepCase> {};

// A step starts from the number the text reads as, and the result is then brought within the
// bounds.
TEST_P(SpinSteps, UpAndDownStepByIncrementWithinTheBounds) {
    const StepCase& c = GetParam();
    set_text(c.start);
    for (int i = 0; i < c.times; ++i) type({c.vk});
    EXPECT_EQ(spin->Text().str(), c.text);
}

// 9800 + 500 = 10300 stops at 10000, and 200 - 500 = -300 stops at 0. Text that is no whole number
// counts as 0, so "1.5" steps up to 500. From 12345 even a step down gives 11845, still too high,
// hence 10000.
INSTANTIATE_TEST_SUITE_P(Table, SpinSteps,
                         ::testing::Values(StepCase{"1000", VK_UP, 1, "1500"}, StepCase{"1000", VK_UP, 2, "2000"},
                                           StepCase{"1000", VK_DOWN, 1, "500"}, StepCase{"10000", VK_UP, 1, "10000"},
                                           StepCase{"9800", VK_UP, 1, "10000"}, StepCase{"0", VK_DOWN, 1, "0"},
                                           StepCase{"200", VK_DOWN, 1, "0"}, StepCase{"", VK_UP, 1, "500"},
                                           StepCase{"1.5", VK_UP, 1, "500"}, StepCase{"-", VK_DOWN, 1, "0"},
                                           StepCase{"12345", VK_UP, 1, "10000"},
                                           StepCase{"12345", VK_DOWN, 1, "10000"}));

TEST_F(SpinEdits, TheSpinButtonsStepAndGiveTheFieldTheFocus) {
    other->SetFocus();
    pump();
    TSpinButton* b = spin->Button();
    // One control holds both arrows: a point near its top edge steps up, one near its bottom edge
    // steps down.
    POINT up = hl::screen_point(b->Handle(), b->Width() / 2, 2);
    POINT down = hl::screen_point(b->Handle(), b->Width() / 2, b->Height() - 3);
    hl::click(up.x, up.y);
    pump();
    EXPECT_EQ(spin->Text().str(), "1500");
    EXPECT_TRUE(spin->Focused());
    // Two clicks in quick succession must both count: 1500 to 1000 to 500.
    hl::click(down.x, down.y);
    hl::click(down.x, down.y);
    pump();
    EXPECT_EQ(spin->Text().str(), "500");
}

// The press itself steps once, the first repeat comes at 400, and two more follow within the next
// 200.
TEST_F(SpinEdits, AHeldSpinButtonRepeatsAfterADelay) {
    TSpinButton* b = spin->Button();
    POINT up = hl::screen_point(b->Handle(), b->Width() / 2, 2);
    hl::mouse_press(up.x, up.y);
    pump();
    EXPECT_EQ(spin->Value(), 1500);
    // Stops one short of the first repeat, so the run_for(1) below pins the delay exactly.
    machine.run_for(399);
    EXPECT_EQ(spin->Value(), 1500);
    machine.run_for(1);
    EXPECT_EQ(spin->Value(), 2000);
    machine.run_for(200);
    EXPECT_EQ(spin->Value(), 3000);
    hl::mouse_release(up.x, up.y);
    // Long enough for several repeats, so an unchanged value shows that the release ended them.
    machine.run_for(1000);
    EXPECT_EQ(spin->Value(), 3000);
}

struct ExitCase {
    const char* typed;
    const char* after;
    friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> \"" << c.after << '"'; }
};

class SpinExit : public SpinEdits, public ::testing::WithParamInterface<ExitCase> {};

// Moving the focus to the button is what triggers the clamping; until then the text stays as set.
TEST_P(SpinExit, LeavingPutsANumberOutsideTheBoundsOnTheNearerOne) {
    set_text(GetParam().typed);
    other->SetFocus();
    pump();
    EXPECT_EQ(spin->Text().str(), GetParam().after);
}

// Only text that reads as a number is clamped. "", "1.5" and "-" stay as they are, although Value
// reads each of them as 0.
INSTANTIATE_TEST_SUITE_P(Table, SpinExit,
                         ::testing::Values(ExitCase{"12345", "10000"}, ExitCase{"-5", "0"}, ExitCase{"+10001", "10000"},
                                           ExitCase{"2500", "2500"}, ExitCase{"", ""}, ExitCase{"1.5", "1.5"},
                                           ExitCase{"-", "-"}));

TEST_F(SpinEdits, ClickingAnotherButtonClampsBeforeItsClick) {
    // Outside the bounds, so a handler that never ran cannot pass for a clamped value.
    LongInt seen = -1;
    struct Probe {
        TSpinEdit* spin;
        LongInt* seen;
        static void click(void* self, TObject*) {
            auto* p = static_cast<Probe*>(self);
            *p->seen = p->spin->Value();
        }
    } probe{spin, &seen};
    other->SetOnClick(TNotifyEvent::from(&probe, &Probe::click));
    set_text("99999");
    POINT p = hl::screen_point(other->Handle(), 10, 10);
    // The press moves the focus and so clamps the field before the release raises OnClick. In the
    // other order the handler would see 99999.
    hl::click(p.x, p.y);
    pump();
    EXPECT_EQ(seen, 10000);
}

struct ValueCase {
    const char* text;
    LongInt value;
    friend void PrintTo(const ValueCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class SpinValue : public SpinEdits, public ::testing::WithParamInterface<ValueCase> {};

// Reading never clamps: 12345 comes back whole although the maximum is 10000.
TEST_P(SpinValue, ReadsTheTextAsAWholeNumber) {
    set_text(GetParam().text);
    EXPECT_EQ(spin->Value(), GetParam().value);
}

// Malformed text gives 0 rather than an error, and so does 99999999999, which is too large for a
// 32-bit number. Leading zeros do not change the base: "0500" is 500.
INSTANTIATE_TEST_SUITE_P(Table, SpinValue,
                         ::testing::Values(ValueCase{"", 0}, ValueCase{"-", 0}, ValueCase{"+", 0}, ValueCase{"1.5", 0},
                                           ValueCase{"12345", 12345}, ValueCase{"-20", -20}, ValueCase{"+7", 7},
                                           ValueCase{"0500", 500}, ValueCase{"1-2", 0},
                                           ValueCase{"99999999999", 0}));

TEST_F(SpinEdits, WritingValueWritesTheNumberWithinTheBounds) {
    spin->SetValue(20000);
    EXPECT_EQ(spin->Text().str(), "10000");
    spin->SetValue(-3);
    EXPECT_EQ(spin->Text().str(), "0");
    spin->SetValue(2500);
    EXPECT_EQ(spin->Text().str(), "2500");
}

// Equal bounds turn clamping off instead of allowing a single value. The six characters of -70000
// also show that the length limit does not apply to a written value.
TEST_F(SpinEdits, EqualBoundsSetNone) {
    spin->SetMinValue(0);
    spin->SetMaxValue(0);
    spin->SetValue(-70000);
    EXPECT_EQ(spin->Value(), -70000);
}

// The answers decide who gets a key: 1 keeps it in the field, 0 leaves it to the form. Escape is
// left, so a Cancel button can still act on it, while a typed letter is kept from becoming a
// mnemonic.
TEST_F(SpinEdits, KeepsEnterAndTypedLettersFromTheForm) {
    EXPECT_EQ(spin->Perform(CM_WANTSPECIALKEY, VK_RETURN, 0), 1);
    EXPECT_EQ(spin->Perform(CM_WANTSPECIALKEY, VK_UP, 0), 1);
    EXPECT_EQ(spin->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 0);
    EXPECT_EQ(spin->Perform(CM_WANTCHARS, 'o', 0), 1);
}

}  // namespace
