// Scaling a form to the screen: the font to the screen's resolution, then positions, sizes and own
// fonts by the ratio of the measured to the stored text height; and the reading step around it.
#include "tests/classlib/forms_fixture.h"
#include "system/classlib/Spin.h"

namespace {

using forms_test::FormsTest;

// What a description stores: the form and three controls (a top-aligned panel, a windowless
// control with a font of its own on it, a windowed control taking the form's font).
struct Design {
    const char* font_name;
    TFontStyles font_style;
    int font_height, pixels_per_inch, text_height, client_width, client_height;
    TRect panel;  // aligned to the top when panel_top
    bool panel_top;
    TRect label;
    int label_font_height;
    TRect button;
};

// The main window: "System" -18 at 120 pixels per inch, TextHeight 20.
constexpr Design main_window{"System", 0, -18, 120, 20, 288, 176, {0, 0, 288, 126}, false,
                             {25, 30, 25 + 41, 30 + 16}, -15, {115, 135, 115 + 70, 135 + 31}};
// The properties dialog: bold "MS Sans Serif" -11 at 96, with the text height its design
// machine measured.
constexpr Design properties_dialog{"MS Sans Serif", fsBold, -11, 96, 13, 318, 117, {0, 0, 318, 66}, true,
                                   {197, 22, 197 + 53, 22 + 26}, -11, {81, 73, 81 + 65, 73 + 29}};

class TWindowless : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
};
class TWindowed : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

class TDesigned : public TForm {
public:
    TDesigned(TComponent* owner, const Design& design, TWindowState state = wsNormal, bool early_window = false)
        : TForm(owner), design_(design), state_(state), early_window_(early_window) {}
    const char* ClassName() const override { return "TDesigned"; }
    TWindowed* panel = nullptr;
    TWindowless* label = nullptr;
    TWindowed* button = nullptr;

protected:
    bool ReadDescription() override {
        BeginLoading();
        SetPixelsPerInch(design_.pixels_per_inch);
        SetTextHeight(design_.text_height);
        SetWindowState(state_);
        Font()->SetName(design_.font_name);
        Font()->SetStyle(design_.font_style);
        Font()->SetHeight(Integer(design_.font_height));
        SetClientWidth(design_.client_width);
        SetClientHeight(design_.client_height);
        panel = new TWindowed(this);
        panel->SetParent(this);
        panel->SetBoundsRect(design_.panel);
        if (design_.panel_top) panel->SetAlign(alTop);
        label = new TWindowless(this);
        label->SetParent(panel);
        label->SetBoundsRect(design_.label);
        label->SetParentFont(false);
        label->Font()->SetName("MS Sans Serif");
        label->Font()->SetHeight(Integer(design_.label_font_height));
        button = new TWindowed(this);
        button->SetParent(this);
        button->SetBoundsRect(design_.button);
        // A component that draws or talks to the shell asks for the form's window while it loads.
        if (early_window_) Handle();
        for (int i = ComponentCount() - 1; i >= 0; --i) Components(i)->Loaded();
        Loaded();
        return true;
    }

private:
    const Design& design_;
    TWindowState state_;
    bool early_window_;
};

class FormScaling : public FormsTest {};

TEST_F(FormScaling, TheDesignsScaleByTheirMeasuredTextHeight) {
    struct Case {
        const char* what;
        const Design* design;
        int screen;
        int font_height, text_height, client_width, client_height;
        TRect panel, label;
        int label_font_height;
        TRect button;
    } cases[] = {
        // 120: -18 keeps its cell height of 20, so nothing moves.
        {"main window at 120", &main_window, 120, -18, 20, 288, 176, {0, 0, 288, 126},
         {25, 30, 66, 46}, -15, {115, 135, 185, 166}},
        // 96: -18 * 96 / 120 = -14 (cell 16), then everything by 16 / 20.
        {"main window at 96", &main_window, 96, -14, 16, 230, 141, {0, 0, 230, 101},
         {20, 24, 20 + 33, 24 + 13}, -12, {92, 108, 92 + 56, 108 + 25}},
        // 200: -30 (cell 33), by 33 / 20; halves go away from zero (30 * 1.65 = 49.5 -> 50).
        {"main window at 200", &main_window, 200, -30, 33, 475, 290, {0, 0, 475, 208},
         {41, 50, 41 + 68, 50 + 26}, -25, {190, 223, 190 + 116, 223 + 51}},
        // 120: -11 * 120 / 96 = -14 (cell 14), by 14 / 13; the top panel spans the new width.
        {"properties dialog at 120", &properties_dialog, 120, -14, 14, 342, 126, {0, 0, 342, 71},
         {212, 24, 212 + 57, 24 + 28}, -12, {87, 79, 87 + 70, 79 + 31}},
        // 96: the resolution it was designed at, yet the font measures 11, not 13: by 11 / 13.
        {"properties dialog at 96", &properties_dialog, 96, -11, 11, 269, 99, {0, 0, 269, 56},
         {167, 19, 167 + 45, 19 + 22}, -9, {69, 62, 69 + 55, 62 + 25}},
        // 140: -11 * 140 / 96 = -16 (cell 17), by 17 / 13.
        {"properties dialog at 140", &properties_dialog, 140, -16, 17, 416, 153, {0, 0, 416, 86},
         {258, 29, 258 + 69, 29 + 34}, -14, {106, 95, 106 + 85, 95 + 38}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        machine.display().set_pixels_per_inch(c.screen);
        auto* form = new TDesigned(Application, *c.design);
        form->AfterConstruction();
        EXPECT_EQ(form->Font()->Height(), c.font_height);
        EXPECT_EQ(form->TextHeight(), c.text_height);
        EXPECT_EQ(form->PixelsPerInch(), c.screen);
        EXPECT_EQ(form->ClientWidth(), c.client_width);
        EXPECT_EQ(form->ClientHeight(), c.client_height);
        EXPECT_EQ(form->panel->BoundsRect(), c.panel);
        EXPECT_EQ(form->label->BoundsRect(), c.label);
        EXPECT_EQ(form->label->Font()->Height(), c.label_font_height);
        EXPECT_EQ(form->button->BoundsRect(), c.button);
        EXPECT_EQ(form->button->Font()->Height(), c.font_height) << "a control with the form's font follows it";
        EXPECT_EQ(form->Left(), 0) << "the form's position is not scaled";
        form->Show();
        EXPECT_EQ(shown(form->Handle()).bounds.right - shown(form->Handle()).bounds.left, c.client_width);
        delete form;
    }
}

// Resizing the form to the scaled layout once told the window state that the form had been
// restored, so a form stored minimized came up shown normally on every screen but the design's.
TEST_F(FormScaling, RescalingKeepsTheStoredWindowState) {
    struct Case {
        int screen;
        TWindowState state;
        machine::Visibility shown_as;
    } cases[] = {{72, wsMinimized, machine::Visibility::minimized},   {96, wsMinimized, machine::Visibility::minimized},
                 {100, wsMinimized, machine::Visibility::minimized},  {120, wsMinimized, machine::Visibility::minimized},
                 {144, wsMinimized, machine::Visibility::minimized},  {192, wsMinimized, machine::Visibility::minimized},
                 {96, wsNormal, machine::Visibility::shown},          {192, wsNormal, machine::Visibility::shown}};
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.screen) + " pixels per inch, stored " +
                     (c.state == wsMinimized ? "minimized" : "normal"));
        machine.display().set_pixels_per_inch(c.screen);
        auto* form = new TDesigned(Application, main_window, c.state, true);
        form->AfterConstruction();
        EXPECT_EQ(form->WindowState(), c.state);
        form->Show();
        EXPECT_EQ(shown(form->Handle()).visibility, c.shown_as);
        EXPECT_EQ(form->WindowState(), c.state);
        delete form;
    }
}

TEST_F(FormScaling, TheCellHeightsOfTheFormFontsAreTheMachinesOwn) {
    struct Case {
        const char* name;
        TFontStyles style;
        int height, cell;
    } cases[] = {{"System", 0, -18, 20}, {"MS Sans Serif", fsBold, -11, 11}, {"MS Sans Serif", 0, -15, 16},
                 {"MS Sans Serif", fsBold, -14, 14}, {"System", 0, -16, 17}, {"MS Sans Serif", fsBold, -30, 36}};
    for (const Case& c : cases) {
        TFont font;
        font.SetName(c.name);
        font.SetStyle(c.style);
        font.SetHeight(Integer(c.height));
        EXPECT_EQ(classlib::screen_text_height(&font), c.cell) << c.name << " " << c.height;
    }
}

TEST_F(FormScaling, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, result;
    } cases[] = {{30, 33, 20, 50}, {-18, 96, 120, -14}, {-11, 140, 96, -16}, {-15, 33, 20, -25},
                 {5, 1, 2, 3}, {-5, 1, 2, -3}, {5, -1, 2, -3}, {7, 3, 0, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(classlib::mul_div(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}

// ---- the reading step ---------------------------------------------------------------------------

std::vector<std::string> read_log;

bool stub_reader(TComponent* root, std::string_view class_name) {
    read_log.push_back(std::string(class_name));
    if (class_name != "TStored") return false;
    auto* form = static_cast<TCustomForm*>(root);
    form->SetPixelsPerInch(96);
    form->SetTextHeight(16);
    form->Font()->SetHeight(-14);
    form->SetClientWidth(200);
    return true;
}

class TStored : public TForm {
public:
    explicit TStored(TComponent* owner) : TForm(owner) {
        SetOnCreate(TNotifyEvent::from(this, [](void* self, TObject*) {
            static_cast<TStored*>(self)->width_in_create = static_cast<TStored*>(self)->ClientWidth();
        }));
    }
    const char* ClassName() const override { return "TStored"; }
    int width_in_create = 0;
};

class TMissing : public TForm {
public:
    explicit TMissing(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TMissing"; }
};

class FormReading : public FormsTest {
protected:
    classlib::FormReader before = classlib::set_form_reader(&stub_reader);
    void TearDown() override { classlib::set_form_reader(before); }
};

TEST_F(FormReading, TheInstalledReaderGetsTheClassNameAndOnCreateSeesTheScaledForm) {
    read_log.clear();
    TStored* stored = nullptr;
    Application->CreateForm(stored);
    EXPECT_EQ(read_log, (std::vector<std::string>{"TStored"}));
    // -14 at 96 becomes -18 at 120 (cell 20), so 200 becomes 200 * 20 / 16.
    EXPECT_EQ(stored->width_in_create, 250);
}

TEST_F(FormReading, AFormWithoutADescriptionIsMadeEmptyAndANewFormReadsNothing) {
    read_log.clear();
    TMissing* missing = nullptr;
    Application->CreateForm(missing);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->ComponentCount(), 0);
    forms_test::TPlainForm* plain = nullptr;
    Application->CreateForm(plain);
    EXPECT_EQ(read_log, (std::vector<std::string>{"TMissing"}));
}

TEST_F(FormReading, AFailedReadFreesTheFormAndClearsTheVariable) {
    classlib::set_form_reader([](TComponent*, std::string_view) -> bool {
        throw EReadError("TMissing.dfm(3): damaged");
    });
    TMissing* missing = nullptr;
    EXPECT_THROW(Application->CreateForm(missing), EReadError);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(Screen->FormCount(), 0);
}

}  // namespace

namespace {

// A spin edit places its buttons against its right edge whenever it is resized; scaled like any
// other child, the buttons were moved once more and ended up outside the field.
class TSpinDesigned : public TForm {
public:
    explicit TSpinDesigned(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TSpinDesigned"; }
    TSpinEdit* spin = nullptr;

protected:
    bool ReadDescription() override {
        BeginLoading();
        SetPixelsPerInch(properties_dialog.pixels_per_inch);
        SetTextHeight(properties_dialog.text_height);
        Font()->SetName(properties_dialog.font_name);
        Font()->SetStyle(properties_dialog.font_style);
        Font()->SetHeight(Integer(properties_dialog.font_height));
        SetClientWidth(properties_dialog.client_width);
        SetClientHeight(properties_dialog.client_height);
        spin = new TSpinEdit(this);
        spin->SetParent(this);
        spin->SetBounds(197, 22, 53, 26);
        for (int i = ComponentCount() - 1; i >= 0; --i) Components(i)->Loaded();
        Loaded();
        return true;
    }
};

TEST_F(FormScaling, ScalingLeavesASpinEditsButtonsInsideItsField) {
    machine.display().set_pixels_per_inch(120);
    auto* form = new TSpinDesigned(Application);
    form->AfterConstruction();
    ASSERT_NE(form->spin->Width(), 53) << "the dialog was meant to be scaled";
    TSpinButton* buttons = form->spin->Button();
    EXPECT_LE(buttons->Left() + buttons->Width(), form->spin->Width())
        << "buttons at " << buttons->Left() << ", field " << form->spin->Width() << " wide";
    EXPECT_GT(buttons->Left(), form->spin->Width() / 2);
    delete form;
}

}  // namespace
