// A form read through the form reader: the stored settings reach the window, OnCreate is bound by
// name and runs after the form is scaled, and the component fields are set.
#include "tests/classlib/forms_fixture.h"
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/FormReader.h"
#include "system/classlib/Timer.h"

namespace {

using forms_test::FormsTest;

// The main window's settings as its description stores them, with one component.
constexpr std::string_view description = R"(object Form1: TReadForm
  Left = 219
  Top = 99
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Brindlow'
  ClientHeight = 176
  ClientWidth = 288
  Font.Height = -18
  Font.Name = 'System'
  FormStyle = fsStayOnTop
  WindowState = wsMinimized
  OnCreate = FormCreate
  PixelsPerInch = 120
  TextHeight = 20
  object Timer1: TTimer
    Enabled = False
  end
end
)";

// Creates a form from a stored text description and checks that its settings, its component field
// and its OnCreate handler arrive in the form and its window. SetUp registers the class with
// Timer1 and FormCreate by name, because the description refers to them only as text, and installs
// read_description as the reader. CreateForm then leads to that reader, and FormCreate keeps what
// it saw in the form for the tests to compare. TearDown puts the earlier reader back, so other
// tests are not affected.
class TReadForm : public TForm {
public:
    explicit TReadForm(TComponent* owner) : TForm(owner) {}
    // read_description compares this name, so the two must agree or the form is left without its
    // description.
    const char* ClassName() const override { return "TReadForm"; }
    TTimer* Timer1;
    void FormCreate(TObject*) {
        timer_in_create = Timer1;
        width_in_create = ClientWidth();
    }
    TTimer* timer_in_create = nullptr;
    int width_in_create = 0;
};

bool read_description(TComponent* root, std::string_view class_name) {
    // False means there is no description for this class, and nothing has been read into root.
    if (class_name != "TReadForm") return false;
    classlib::read_component_text(root, class_name, description, "TReadForm.dfm");
    return true;
}

class FormReadingThroughTheReader : public FormsTest {
protected:
    classlib::FormReader before = nullptr;
    void SetUp() override {
        RegisterClass<TReadForm, TForm>("TReadForm")
            .Field<&TReadForm::Timer1>("Timer1")
            .Method<&TReadForm::FormCreate>("FormCreate");
        before = classlib::set_form_reader(&read_description);
    }
    void TearDown() override { classlib::set_form_reader(before); }
};

TEST_F(FormReadingThroughTheReader, TheStoredSettingsReachTheWindow) {
    TReadForm* form = nullptr;
    Application->CreateForm(form);
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->BorderIcons(), 0);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_EQ(form->timer_in_create, form->Timer1);
    // Needed besides the comparison above, which two null pointers would also pass.
    ASSERT_NE(form->Timer1, nullptr);
    form->Show();
    const machine::WindowState& s = shown(form->Handle());
    EXPECT_EQ(s.title, "Brindlow");
    EXPECT_EQ(s.border, machine::Border::dialog);
    EXPECT_FALSE(s.system_menu);
    EXPECT_TRUE(s.on_top);
    EXPECT_EQ(s.visibility, machine::Visibility::minimized);
    EXPECT_EQ(s.bounds, (machine::Rect{219, 99, 219 + 288, 99 + 176})) << "designed at the screen's 120";
}

TEST_F(FormReadingThroughTheReader, OnCreateSeesTheFormScaledToTheScreen) {
    // Set before CreateForm, because scaling is finished by the time OnCreate runs.
    machine.display().set_pixels_per_inch(96);
    TReadForm* form = nullptr;
    Application->CreateForm(form);
    // -18 * 96 / 120 = -14.4, rounded to -14.
    EXPECT_EQ(form->Font()->Height(), -14);
    // The exact value is 230.4, rounded to 230; the position below is not scaled.
    EXPECT_EQ(form->width_in_create, 230) << "288 * 16 / 20";
    EXPECT_EQ(form->Left(), 219);
}

}  // namespace
