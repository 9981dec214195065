// The forms' labels measured at their design resolutions against the sizes they were laid out for, and the field's widest value.
#include <cmath>
#include <cstdlib>

#include "system/classlib/StdCtrlsDraw.h"
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

// The sizes the labels take in the platform's own fonts: each width within 3 %, each height exact.
struct LabelCase {
    const char* form;
    const char* label;
    int ppi;  // the form's design resolution, where nothing is rescaled
    int width, height;  // a width of 0 is not laid down (the contact lines say only their height)
};

constexpr double width_off_percent = 3.0;

const LabelCase label_cases[] = {
    {"BtnBottomDlg", "Label1", 96, 123, 11},    {"BtnBottomDlg", "LAbel2", 96, 13, 11},
    {"AboutBox", "ProductName", 120, 142, 36}, {"AboutBox", "Version", 120, 111, 16},
    {"AboutBox", "Label1", 120, 0, 16},        {"AboutBox", "Label2", 120, 0, 16},
    {"AboutBox", "Label3", 120, 0, 16},        {"AboutBox", "Label4", 120, 0, 16},
    {"AboutBox", "Label5", 120, 0, 16},
    // The information window before its first check has replaced any caption.
    {"Form1", "Label1", 120, 41, 16},          {"Form1", "Label2", 120, 175, 16},
    {"Form1", "Label6", 120, 24, 16},          {"Form1", "Label4", 120, 17, 16},
    {"Form1", "Label5", 120, 24, 16},
};

class LabelExtents : public ProgramTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelExtents, LabelsTakeTheSizeTheyWereLaidOutWith) {
    const LabelCase c = GetParam();
    display().set_pixels_per_inch(c.ppi);
    then([&] {
        std::string_view name = c.form;
        TForm* form = name == "AboutBox" ? static_cast<TForm*>(AboutBox)
                      : name == "Form1"  ? static_cast<TForm*>(Form1)
                                         : static_cast<TForm*>(BtnBottomDlg);
        auto* label = dynamic_cast<TLabel*>(form->FindComponent(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        ASSERT_TRUE(label->AutoSize());
        if (c.width > 0) {
            double off = 100.0 * std::abs(label->Width() - c.width) / c.width;
            EXPECT_LE(off, width_off_percent) << c.label << " is " << label->Width() << " wide, laid out for " << c.width;
        }
        EXPECT_EQ(label->Height(), c.height)
            << c.label << " is " << label->Height() << " high, laid out for " << c.height;
    });
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LabelExtents, ::testing::ValuesIn(label_cases),
                         [](const auto& info) { return std::string(info.param.form) + "_" + info.param.label; });

// The field's text starts inside its frame and must end before its spin buttons.
constexpr int field_text_inset = 3;

class FieldMaximum : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(FieldMaximum, TheWidestValueEndsBeforeTheSpinButtons) {
    display().set_pixels_per_inch(GetParam());
    then([&] {
        TSpinEdit* field = BtnBottomDlg->SpinEdit1;
        ASSERT_GT(field->ControlCount(), 0);
        TControl* buttons = field->Controls(0);
        int text = classlib::text_width(field->Font(), "10000");
        EXPECT_LE(field_text_inset + text, buttons->Left() - 1)
            << "\"10000\" is " << text << " wide in a field of " << field->Width() << " whose buttons start at "
            << buttons->Left();
    });
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, FieldMaximum, ::testing::Values(96, 120));

}  // namespace
}  // namespace program_test
