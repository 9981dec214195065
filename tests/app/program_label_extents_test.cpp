// The dialogs' labels measured at their design resolutions against the sizes they were laid out for, and the field's widest value.
#include <cmath>
#include <cstdlib>

#include "system/classlib/StdCtrlsDraw.h"
#include "tests/app/program_fixture.h"

namespace program_test {
namespace {

// The sizes the labels take in the platform's own fonts. No installed face meets them (the table
// of docs/fonts.md), so each row also says how close the face in use comes: the test holds that
// much and fails if the text grows further from the layout.
struct LabelCase {
    const char* form;
    const char* label;
    int ppi;  // the form's design resolution, where nothing is rescaled
    int width, height;
    double width_off_percent;  // best reached
    int height_off;            // best reached, pixels
};

const LabelCase label_cases[] = {
    {"BtnBottomDlg", "Label1", 96, 123, 11, 10.6, 1},      // 136 x 12
    {"BtnBottomDlg", "LAbel2", 96, 13, 11, 23.1, 1},       // 16 x 12
    {"AboutBox", "ProductName", 120, 142, 36, 10.6, 3},    // 127 x 33
    {"AboutBox", "Version", 120, 111, 16, 11.8, 1},        // 124 x 17
    {"AboutBox", "Label1", 120, 0, 16, 0, 1},              // the contact lines say only their height
    {"AboutBox", "Label2", 120, 0, 16, 0, 1},
    {"AboutBox", "Label3", 120, 0, 16, 0, 1},
    {"AboutBox", "Label4", 120, 0, 16, 0, 1},
    {"AboutBox", "Label5", 120, 0, 16, 0, 1},
};

class LabelExtents : public ProgramTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelExtents, LabelsKeepTheirLaidOutSizeWithinTheBestFaceReach) {
    const LabelCase c = GetParam();
    display().set_pixels_per_inch(c.ppi);
    then([&] {
        TForm* form = std::string_view(c.form) == "AboutBox" ? static_cast<TForm*>(AboutBox)
                                                             : static_cast<TForm*>(BtnBottomDlg);
        auto* label = dynamic_cast<TLabel*>(form->FindComponent(c.label));
        ASSERT_NE(label, nullptr) << c.label;
        ASSERT_TRUE(label->AutoSize());
        if (c.width > 0) {
            double off = 100.0 * std::abs(label->Width() - c.width) / c.width;
            EXPECT_LE(off, c.width_off_percent) << c.label << " is " << label->Width() << " wide, laid out for " << c.width;
        }
        EXPECT_LE(std::abs(label->Height() - c.height), c.height_off)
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
