// Damaged and unknown descriptions: each gives EReadError with its file and line, and leaves the form as it was before the read.
#include <gtest/gtest.h>

#include "tests/classlib/streaming_form.h"

namespace {

using namespace streaming_test;

// A timer that the reader has made (and set a field to) before it comes to the children given,
// which start on line 4, so every failure also has something to undo.
std::string after_timer(const std::string& children) {
    return "object Form1: TTestForm\n  object Timer1: TTimer\n  end\n" + children + "end\n";
}

std::string nested(int depth) {
    std::string s = "object Form1: TTestForm\n";
    // The names differ from level to level (P2, P3 and so on), since two equal names would raise
    // the duplicate-name error instead of the depth error.
    for (int i = 2; i <= depth; ++i) s += "object P" + std::to_string(i) + ": TProbe\n";
    for (int i = 1; i <= depth; ++i) s += "end\n";
    return s;
}

// A description with the error it must give. One test body serves the whole table, so a new kind
// of damage needs just a new row.
struct Damaged {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    // A std::string, because the NulByte row holds a zero byte, at which a C string would end.
    std::string text;
    // Counted from 1 over the whole text, with the three lines that after_timer puts in front.
    int line;
    // Stored without the file and line in front; the test adds those from the line field.
    std::string message;
};

void PrintTo(const Damaged& d, std::ostream* os) { *os << d.name; }

const Damaged damaged[] = {
    {"UnknownClass", after_timer("  object X: TNoSuch\n  end\n"), 4, "Class TNoSuch not found"},
    {"NotAComponentClass", after_timer("  object F: TFont\n  end\n"), 4, "Class TFont is not a component class"},
    {"UnknownProperty", after_timer("  object P: TProbe\n    Colour = 3\n  end\n"), 5,
     "Error reading P.Colour: Property Colour does not exist"},
    {"StringForInteger", after_timer("  object P: TProbe\n    Mark = 'x'\n  end\n"), 5,
     "Error reading P.Mark: Invalid property value: an integer expected, a string found"},
    {"IntegerOutOfRange", after_timer("  object P: TProbe\n    Mark = 70000\n  end\n"), 5,
     "Error reading P.Mark: Invalid property value: 70000 is out of range -32768..32767"},
    {"UnknownEnumName", after_timer("  object M: TW95Meter\n    EdgeStyle = st95Sunken\n  end\n"), 5,
     "Error reading M.EdgeStyle: Invalid property value: st95Sunken is not a value of StyleType"},
    {"NotABoolean", after_timer("  object T: TTimer\n    Enabled = Yes\n  end\n"), 5,
     "Error reading T.Enabled: Invalid property value: True or False expected, 'Yes' found"},
    {"UnknownColourName", after_timer("  object M: TW95Meter\n    SegmentColor = clYelow\n  end\n"), 5,
     "Error reading M.SegmentColor: Invalid property value: clYelow is not a TColor constant"},
    {"SubPropertyOfAnInteger", after_timer("  object M: TW95Meter\n    Percent.Value = 1\n  end\n"), 5,
     "Error reading M.Percent.Value: Property Percent has no properties of its own"},
    {"UnknownSubProperty", after_timer("  object A: TAnimImage\n    Picture.Size = 1\n  end\n"), 5,
     "Error reading A.Picture.Size: Property Size does not exist"},
    {"ValueForAnObject", after_timer("  object A: TAnimImage\n    Picture = 1\n  end\n"), 5,
     "Error reading A.Picture: Property Picture is an object; its properties are stored instead"},
    {"UnknownMethod", after_timer("  object T: TTimer\n    OnTimer = Timer1Tick\n  end\n"), 5,
     "Error reading T.OnTimer: Method Timer1Tick not found in TTestForm"},
    {"MethodOfAnotherType", after_timer("  object T: TTimer\n    OnTimer = MeterMouseDown\n  end\n"), 5,
     "Error reading T.OnTimer: Method MeterMouseDown is a TMouseEvent, not a TNotifyEvent"},
    {"FieldOfAnotherClass", after_timer("  object Meter1: TTimer\n  end\n"), 4,
     "Field Meter1 of TTestForm holds a TW95Meter, not a TTimer"},
    {"DuplicateName", after_timer("  object timer1: TTimer\n  end\n"), 4, "A component named timer1 already exists"},
    {"UnknownComponent", after_timer("  object P: TProbe\n    Partner = Nobody\n  end\n"), 5,
     "Error reading P.Partner: Component Nobody not found"},
    {"ComponentOfAnotherClass", after_timer("  object P: TProbe\n    Partner = Timer1\n  end\n"), 5,
     "Error reading P.Partner: Component Timer1 is not a TProbe"},
    {"ReferenceIntoAnotherForm", after_timer("  object P: TProbe\n    Partner = Form2.Probe1\n  end\n"), 5,
     "Error reading P.Partner: References into other forms are not supported"},
    {"ControlOnANonWindowedComponent", after_timer("  object T: TTimer\n    object M: TW95Meter\n    end\n  end\n"), 5,
     "A TW95Meter cannot be placed on T (TTimer)"},
    {"StringTooLong", after_timer("  object P: TTestPanel\n    Caption = '" + std::string(200, 'x') + "' +\n      '" +
                                  std::string(56, 'y') + "'\n  end\n"),
     5, "Error reading P.Caption: String too long (256 characters; at most 255)"},
    {"BitmapLengthWrong", after_timer("  object A: TAnimImage\n    Picture.Data = {\n      0500000042\n      4D}\n  end\n"), 5,
     "Error reading A.Picture.Data: Bitmap data of 2 bytes where its length says 5"},
    {"BitmapNotABitmap",
     after_timer("  object A: TAnimImage\n    Picture.Data = {0E000000 5858585858585858585858585858}\n  end\n"), 5,
     "Error reading A.Picture.Data: Bitmap image is not valid"},
    {"BitmapCutShort", after_timer("  object A: TAnimImage\n    Picture.Data = {03000000 424D00}\n  end\n"), 5,
     "Error reading A.Picture.Data: Stream read error"},
    {"OddHexDigits", after_timer("  object A: TAnimImage\n    Picture.Data = {\n      ABC}\n  end\n"), 5,
     "Odd number of hex digits (3) in binary data"},
    {"BadHexDigit", after_timer("  object A: TAnimImage\n    Picture.Data = {\n      AB\n      CG}\n  end\n"), 7,
     "Invalid character 'G' in binary data"},
    {"UnterminatedBinary", "object Form1: TTestForm\n  object A: TAnimImage\n    Picture.Data = {\n      AB\n", 3,
     "Unterminated binary data"},
    {"UnterminatedString", after_timer("  object P: TTestPanel\n    Caption = 'abc\n  end\n"), 5, "Unterminated string"},
    {"CharacterCodeOutOfRange", after_timer("  object P: TTestPanel\n    Caption = 'a'#256\n  end\n"), 5,
     "Character code out of range (0 to 255)"},
    {"Garbage", after_timer("  object P: TProbe\n    Mark = 1 @\n  end\n"), 5, "Invalid character '@'"},
    {"NulByte", after_timer("  object P: TProbe\n" + std::string(1, '\0') + "\n  end\n"), 5, "Invalid character #0"},
    {"MissingEquals", after_timer("  object P: TProbe\n    Mark 5\n  end\n"), 5, "'=' expected but number 5 found"},
    {"MissingValue", after_timer("  object P: TProbe\n    Mark =\n  end\n"), 6, "Property value expected but 'end' found"},
    {"FloatingPoint", after_timer("  object P: TProbe\n    Mark = 1.5\n  end\n"), 5, "Floating-point values are not supported"},
    {"IntegerTooLarge", after_timer("  object P: TProbe\n    Mark = 99999999999\n  end\n"), 5, "Integer value too large"},
    {"ListValue", after_timer("  object P: TProbe\n    Mark = (1 2)\n  end\n"), 5, "Lists of values are not supported"},
    {"UnknownSetElement", "object Form1: TTestForm\n  Font.Style = [fsBold, fsHeavy]\nend\n", 2,
     "Error reading Form1.Font.Style: Invalid property value: fsHeavy is not an element of TFontStyles"},
    {"SetWithoutComma", "object Form1: TTestForm\n  Font.Style = [fsBold fsItalic]\nend\n", 2,
     "',' or ']' expected but 'fsItalic' found"},
    {"UnpublishedRootProperty", "object Form1: TTestForm\n  Visible = True\nend\n", 2,
     "Error reading Form1.Visible: Property Visible does not exist"},
    {"PropertyAfterNestedObject", after_timer("  Caption = 'late'\n"), 4, "Property Caption after a nested object"},
    {"MissingEnd", "object Form1: TTestForm\n  object Timer1: TTimer\n    Interval = 5\nend\n\n", 4,
     "'end' expected but end of text found"},
    {"TextAfterTheEnd", "object Form1: TTestForm\nend\nobject X: TProbe\nend\n", 3, "Text after the final 'end': 'object'"},
    {"EmptyText", "", 1, "'object' expected but end of text found"},
    {"AnotherRootClass", "object Form1: TProbe\nend\n", 1, "Description of a TProbe, not of a TTestForm"},
    {"InheritedForm", "inherited Form1: TTestForm\nend\n", 1, "Inherited forms are not supported"},
    {"NestedTooDeep", nested(40), 33, "Objects nested more than 32 deep"},
};

// gtest builds a new fixture for each row, so each read starts on a new form from
// StreamingTest::SetUp and rows cannot affect one another.
class StreamingErrors : public StreamingTest, public ::testing::WithParamInterface<Damaged> {};

TEST_P(StreamingErrors, RaisesEReadErrorWithFileAndLineAndUndoesTheRead) {
    const Damaged& d = GetParam();
    // The handler takes just EReadError. An exception of another type leaves the test body, and
    // gtest reports that as a failure of the row.
    try {
        read(d.text);
        // FAIL returns from the test, so a read that wrongly succeeds does not go on to the checks
        // of the undone state.
        FAIL() << "no error";
    } catch (const EReadError& e) {
        // For UnknownClass this compares with "test.dfm(4): Class TNoSuch not found".
        EXPECT_EQ(e.Message(), "test.dfm(" + std::to_string(d.line) + "): " + d.message);
    }
    // The text after << is evaluated only if the check fails, so Components(0) is not asked for on
    // an empty form.
    EXPECT_EQ(form->ComponentCount(), 0) << form->Components(0)->Name().str();
    // Checked apart from the component list: a timer freed without clearing its field would leave
    // the form with a dangling pointer.
    EXPECT_EQ(form->Timer1, nullptr);
    EXPECT_EQ(form->ComponentState() & csLoading, 0);
    // A second, sound read on the same form shows leftovers the checks above can miss. A Timer1
    // still known to the form, for one, would raise the duplicate-name error here.
    read("object Form1: TTestForm\n  object Timer1: TTimer\n  end\nend\n");
    EXPECT_NE(form->Timer1, nullptr) << "the form cannot be read again";
}

// The row's name ends the test's name, as in
// Descriptions/StreamingErrors.RaisesEReadErrorWithFileAndLineAndUndoesTheRead/UnknownClass, so a
// single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Descriptions, StreamingErrors, ::testing::ValuesIn(damaged),
                         [](const ::testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

// Covers an exception that comes from a property's writer and not from the reader: its type and
// text must pass through unchanged, while the form is still put back as after an EReadError.
TEST_F(StreamingTest, AWritersOwnErrorReachesTheCallerAsItIsAndTheReadIsUndone) {
    // Must come before the read, so that the failure is armed when Continuous = True makes the
    // image ask for its timer.
    win16::fail_next_timers(1);
    try {
        read("object Form1: TTestForm\n  object Anim1: TProbeImage\n    Continuous = True\n  end\nend\n");
        FAIL() << "no error";
    } catch (const EOutOfResources& e) {
        // The bare message, with no file and line in front as the reader's own errors have.
        EXPECT_EQ(e.Message(), "Not enough timers available");
    }
    // Anim1 was already made when its property failed, so both the field and the component list
    // have something to undo.
    EXPECT_EQ(form->Anim1, nullptr);
    EXPECT_EQ(form->ComponentCount(), 0);
}

}  // namespace
