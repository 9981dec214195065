// Reading controls: the meter and the animated image in stored order, and the standard controls, panels and menus of forms like the program's.
#include <gtest/gtest.h>

#include "system/classlib/Buttons.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Menus.h"
#include "system/classlib/Spin.h"
#include "system/win16/Gdi.h"
#include "tests/classlib/forms_fixture.h"
#include "tests/classlib/streaming_form.h"

namespace {

using namespace streaming_test;
using Lines = std::vector<std::string>;

// Reads forms from their text description and checks what arrives in the objects. The first tests
// take the meter and the animated image, using drawn pixels and a journal to see the effect of a
// property at the point where it is read. The later ones read a whole main window and a dialog,
// whose classes are registered first because the text names fields and handlers only as strings.
// Stored order matters throughout: a value may act on those read before it, while references to
// later objects and alignment settle by the end of loading.
constexpr machine::Pixel red = 0xFF0000, navy = 0x000080;

// 8 x 2: the left half red, the right half blue, so two frames of 4 x 2 tell apart.
std::vector<Byte> two_frame_strip() {
    return bmp_file(8, 2, [](int x, int) { return x < 4 ? 0xFF0000u : 0x0000FFu; });
}

TEST_F(StreamingTest, TheMeterDrawsWhileItIsReadWithoutWaitingForAPaint) {
    // Nothing is pumped between this read and the pixel checks below, so they see only what
    // loading itself has drawn.
    read(R"(object Form1: TTestForm
  object Meter1: TW95Meter
    Left = 25
    Top = 50
    Width = 230
    Height = 21
    SegmentWidth = 6
    Percent = 100
  end
end
)");
    ASSERT_NE(form->Meter1, nullptr);
    EXPECT_EQ(form->Meter1->SegmentWidth(), 6);
    EXPECT_EQ(form->Meter1->Percent(), 100);
    // 230 pixels hold 28 steps of 6 + 2; the last segment covers x 220..225 of the meter.
    const machine::Pixel face = win16::to_pixel(GetSysColor(COLOR_BTNFACE));
    const int x0 = 25, y = 50 + 10;
    // Segments start at x = 4 and repeat every 8 pixels, so the 28th starts at 4 + 27 * 8 = 220.
    // Being 6 wide it ends at 225, and 226 shows the face colour again.
    EXPECT_EQ(at(x0 + 4, y), navy) << std::hex << at(x0 + 4, y);
    EXPECT_EQ(at(x0 + 225, y), navy) << std::hex << at(x0 + 225, y);
    EXPECT_EQ(at(x0 + 226, y), face) << std::hex << at(x0 + 226, y);
    EXPECT_EQ(at(x0 + 0, 50), machine::Pixel(0x808080)) << "the frame's top-left ring";
}

TEST_F(StreamingTest, ContinuousStartsTheTimerWithTheDefaultAndTheIntervalThatFollowsReArmsIt) {
    read(R"(object Form1: TTestForm
  object Anim1: TProbeImage
    ImageCount = 4
    Continuous = True
    Probe = 0
    Interval = 100
    Probe = 0
  end
end
)");
    // Each Probe line in the text adds one entry, showing the state at that point of the reading.
    // Continuous alone starts a timer at the default of 10, and Interval then replaces it with one
    // due at 100.
    EXPECT_EQ(journal(), (Lines{"timer 10 due 10, 105x105", "timer 100 due 100, 105x105", "Form1.Loaded loading"}));
    // Had the first timer of 10 survived, the frame would have moved long before 99. The next step
    // reaches 100 exactly and must advance it once.
    machine.run_for(99);
    EXPECT_EQ(form->Anim1->CurrentFrame(), 0);
    machine.run_for(1);
    EXPECT_EQ(form->Anim1->CurrentFrame(), 1);
}

TEST_F(StreamingTest, AStoredBitmapIsLoadedThroughItsLengthAndArrivesAfterTheImageCount) {
    read(R"(object Form1: TTestForm
  object Anim1: TProbeImage
    Left = 40
    Top = 30
    AutoSize = True
    ImageCount = 2
    Probe = 0
    Picture.Data = )" + hex_block(with_length(two_frame_strip())) + R"(
    Probe = 0
  end
end
)");
    // With AutoSize on but no picture yet the image keeps 105x105. When the strip arrives, its 8
    // pixels are divided by the ImageCount of 2 read earlier, giving 4x2. There is no timer
    // because Continuous is not set.
    EXPECT_EQ(journal(), (Lines{"timer none, 105x105", "timer none, 4x2", "Form1.Loaded loading"}));
    TBitmap* strip = form->Anim1->Picture();
    ASSERT_EQ(strip->Width(), 8);
    ASSERT_EQ(strip->Height(), 2);
    // Opposite corners are compared, so a strip read mirrored or with its colours swapped would
    // fail.
    EXPECT_EQ(strip->Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(strip->Canvas()->Pixels(7, 1), clBlue);
    // Frame 0 on show, drawn while loading.
    EXPECT_EQ(at(40, 30), red) << std::hex << at(40, 30);
    // The last pixel of frame 0: 40 + 3 across and 30 + 1 down. One column further the second
    // frame would show blue if the whole strip were drawn.
    EXPECT_EQ(at(43, 31), red) << std::hex << at(43, 31);
    EXPECT_EQ(at(44, 30), machine::Pixel(0xFF00FF)) << "beyond frame 0 the form shows: " << std::hex << at(44, 30);
}

}  // namespace

// ---- the standard controls on forms like the program's ------------------------------------------

namespace {

// The cast gives null both for a null sender and for an object that is not a component, so either
// is logged as "?" and nothing is dereferenced.
std::string name_of(TObject* o) {
    auto* c = dynamic_cast<TComponent*>(o);
    return c ? c->Name().str() : "?";
}

// A main window like the program's: the fields and the handlers its description names.
class TMainWindow : public TForm {
public:
    // The form is built empty; its properties and children come from the text that the fixture
    // reads into it afterwards.
    explicit TMainWindow(TComponent* owner) : TForm(owner, classlib::create_new) {}
    // The same name is used for registration and in the text's first line, so the three must be
    // changed together.
    const char* ClassName() const override { return "TMainWindow"; }

    // These start as null and are filled by name during reading, which is why the tests assert
    // them before use. The menu items have no fields here and are reached through PopupMenu1.
    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label3 = nullptr;
    TBitBtn* BitBtn1 = nullptr;
    TTimer* Timer1 = nullptr;
    TPopupMenu* PopupMenu1 = nullptr;

    // One log for all handlers, each adding its own name and its sender's, so a test can compare
    // both the order and the source of events.
    Lines calls;
    void FormCreate(TObject* s) { calls.push_back("FormCreate " + name_of(s)); }
    void FormCloseQuery(TObject* s, bool& can_close) {
        calls.push_back("FormCloseQuery " + name_of(s));
        // Agreeing lets the close go on to FormClose; a refusal would end it here.
        can_close = true;
    }
    void FormClose(TObject* s, TCloseAction& action) {
        // The action is logged as it came in, before it is overwritten below.
        calls.push_back("FormClose " + name_of(s) + " " + std::to_string(int(action)));
        // caNone makes Close leave the form as it is, so the test can go on reading its log.
        action = caNone;
    }
    void BitBtn1Click(TObject* s) { calls.push_back("BitBtn1Click " + name_of(s)); }
    void Timer1Timer(TObject* s) { calls.push_back("Timer1Timer " + name_of(s)); }
    void showinfo1Click(TObject* s) { calls.push_back("showinfo1Click " + name_of(s)); }
    void configure1Click(TObject* s) { calls.push_back("configure1Click " + name_of(s)); }
    void About1Click(TObject* s) { calls.push_back("About1Click " + name_of(s)); }
    void Exit1Click(TObject* s) { calls.push_back("Exit1Click " + name_of(s)); }
};

// A properties dialog like the program's.
class TPropertiesDialog : public TForm {
public:
    explicit TPropertiesDialog(TComponent* owner) : TForm(owner, classlib::create_new) {}
    const char* ClassName() const override { return "TPropertiesDialog"; }

    TPanel* Panel1 = nullptr;
    TSpinEdit* SpinEdit1 = nullptr;
    TSpinEdit* SpinEdit2 = nullptr;
    TEdit* Edit1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;

    Lines calls;
    void SpinEdit1Change(TObject* s) { calls.push_back("SpinEdit1Change " + name_of(s)); }
    void Button1Click(TObject* s) { calls.push_back("Button1Click " + name_of(s)); }
};

// Ties the strings used in the text to members. The compiler cannot check the strings against the
// text, so a renamed field or handler must be changed in the class, here and in the text alike. A
// handler named in the text but not listed here could not be found by its name.
void register_program_forms() {
    RegisterClass<TMainWindow, TForm>("TMainWindow")
        .Method<&TMainWindow::FormCreate>("FormCreate")
        .Method<&TMainWindow::FormCloseQuery>("FormCloseQuery")
        .Method<&TMainWindow::FormClose>("FormClose")
        .Method<&TMainWindow::BitBtn1Click>("BitBtn1Click")
        .Method<&TMainWindow::Timer1Timer>("Timer1Timer")
        .Method<&TMainWindow::showinfo1Click>("showinfo1Click")
        .Method<&TMainWindow::configure1Click>("configure1Click")
        .Method<&TMainWindow::About1Click>("About1Click")
        .Method<&TMainWindow::Exit1Click>("Exit1Click")
        .Field<&TMainWindow::Panel1>("Panel1")
        .Field<&TMainWindow::Panel2>("Panel2")
        .Field<&TMainWindow::Label1>("Label1")
        .Field<&TMainWindow::Label3>("Label3")
        .Field<&TMainWindow::BitBtn1>("BitBtn1")
        .Field<&TMainWindow::Timer1>("Timer1")
        .Field<&TMainWindow::PopupMenu1>("PopupMenu1");
    RegisterClass<TPropertiesDialog, TForm>("TPropertiesDialog")
        .Method<&TPropertiesDialog::SpinEdit1Change>("SpinEdit1Change")
        .Method<&TPropertiesDialog::Button1Click>("Button1Click")
        .Field<&TPropertiesDialog::Panel1>("Panel1")
        .Field<&TPropertiesDialog::SpinEdit1>("SpinEdit1")
        .Field<&TPropertiesDialog::SpinEdit2>("SpinEdit2")
        .Field<&TPropertiesDialog::Edit1>("Edit1")
        .Field<&TPropertiesDialog::Button1>("Button1")
        .Field<&TPropertiesDialog::Button2>("Button2");
}

// Two frames of 8 x 8 side by side.
std::string stored_glyph() {
    // Two frames of 8 pixels make the bitmap 16 wide, matching NumGlyphs = 2 in the text. The
    // length goes in front of the bitmap's bytes before they are turned into hex.
    return streaming_test::hex_block(streaming_test::with_length(
        streaming_test::bmp_file(16, 8, [](int x, int) { return x < 8 ? 0x00FF00u : 0x808080u; })));
}

// The aligned panels are stored where they were last drawn, not where their alignment puts them.
std::string main_window_text() {
    // Label1's FocusControl and Panel2's PopupMenu name objects that come further down, so they
    // can be settled only once those have been read. Panel1 is stored 200 wide in a form of 288,
    // and Panel2 as 26 x 31, so a test can tell stored bounds from aligned ones. The glyph is
    // spliced in between two raw strings. The tests below repeat these values, so an edit here
    // needs one there too.
    return R"(object Form1: TMainWindow
  Left = 219
  Top = 99
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Brindlow'
  ClientHeight = 176
  ClientWidth = 288
  Font.Color = clWindowText
  Font.Height = -18
  Font.Name = 'System'
  Font.Style = []
  FormStyle = fsStayOnTop
  WindowState = wsMinimized
  OnClose = FormClose
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  PixelsPerInch = 120
  TextHeight = 20
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 200
    Height = 126
    Align = alTop
    BevelInner = bvLowered
    BevelOuter = bvNone
    object Label1: TLabel
      Left = 25
      Top = 30
      Width = 41
      Height = 16
      FocusControl = BitBtn1
      Caption = 'Label1'
      Font.Color = clBlue
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ShowAccelChar = False
      Layout = tlCenter
      WordWrap = True
    end
    object Label3: TLabel
      Left = 25
      Top = 90
      Width = 230
      Height = 16
      Align = alBottom
      Alignment = taCenter
      AutoSize = False
      Caption = 'available disk space / MB'
      Color = clYellow
      Font.Color = clBlack
      Font.Height = -15
      Font.Name = 'MS Sans Serif'
      Transparent = True
    end
  end
  object BitBtn1: TBitBtn
    Left = 115
    Top = 135
    Width = 70
    Height = 31
    Caption = '&Hide'
    Default = True
    ModalResult = 1
    TabOrder = 0
    OnClick = BitBtn1Click
    Glyph.Data = )" + stored_glyph() + R"(
    Layout = blGlyphRight
    Margin = 3
    NumGlyphs = 2
    Spacing = 2
  end
  object Panel2: TPanel
    Left = 60
    Top = 135
    Width = 26
    Height = 31
    Align = alClient
    Caption = 'initializing Brindlow ...'
    PopupMenu = PopupMenu1
  end
  object Timer1: TTimer
    Interval = 250
    OnTimer = Timer1Timer
  end
  object PopupMenu1: TPopupMenu
    Alignment = paRight
    AutoPopup = False
    object showinfo1: TMenuItem
      Caption = '&show info...'
      Default = True
      OnClick = showinfo1Click
    end
    object configure1: TMenuItem
      Caption = '&properties...'
      Checked = True
      OnClick = configure1Click
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object About1: TMenuItem
      Caption = '&About...'
      Enabled = False
      OnClick = About1Click
    end
    object N1: TMenuItem
      Caption = '-'
      Visible = False
    end
    object Exit1: TMenuItem
      Caption = 'E&xit'
      OnClick = Exit1Click
    end
  end
end
)";
}

class StreamingControls : public forms_test::FormsTest {
protected:
    // Registration comes before reading, as the reader has to find the classes, fields and
    // handlers by name.
    void SetUp() override { register_program_forms(); }

    TMainWindow* read_main_window() {
        auto* form = new TMainWindow(Application);
        // The text comes from the string; the last argument is the name that read errors put in
        // front of the line number, as in "dialog.dfm(3)".
        classlib::read_component_text(form, "TMainWindow", main_window_text(), "main.dfm");
        return form;
    }
    TPropertiesDialog* read_dialog(std::string_view text) {
        auto* form = new TPropertiesDialog(Application);
        classlib::read_component_text(form, "TPropertiesDialog", text, "dialog.dfm");
        return form;
    }
};

TEST_F(StreamingControls, EveryStoredValueOfTheMainWindowArrives) {
    TMainWindow* form = read_main_window();
    EXPECT_EQ(form->Left(), 219);
    EXPECT_EQ(form->Top(), 99);
    // The client size comes back as stored, even though the text gives 120 pixels per inch:
    // loading does not scale it.
    EXPECT_EQ(form->ClientWidth(), 288);
    EXPECT_EQ(form->ClientHeight(), 176);
    // The empty set [] reads as 0, with no icon bit set.
    EXPECT_EQ(form->BorderIcons(), 0);
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->Caption(), "Brindlow");
    EXPECT_EQ(form->Font()->Name(), "System");
    EXPECT_EQ(form->Font()->Height(), -18);
    EXPECT_EQ(form->Font()->Color(), clWindowText);
    EXPECT_EQ(form->Font()->Style(), 0);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_EQ(form->PixelsPerInch(), 120);
    EXPECT_EQ(form->TextHeight(), 20);

    ASSERT_NE(form->Panel1, nullptr);
    EXPECT_EQ(form->Panel1->BevelInner(), bvLowered);
    EXPECT_EQ(form->Panel1->BevelOuter(), bvNone);

    ASSERT_NE(form->Label1, nullptr);
    // The parent follows from the nesting in the text: Label1 stands inside Panel1's block, while
    // BitBtn1 stands directly in the form's.
    EXPECT_EQ(form->Label1->Parent(), form->Panel1);
    EXPECT_EQ(form->Label1->Caption(), "Label1");
    EXPECT_EQ(form->Label1->FocusControl(), form->BitBtn1) << "a reference to a control stored later";
    EXPECT_EQ(form->Label1->Font()->Style(), fsBold);
    EXPECT_EQ(form->Label1->Font()->Color(), clBlue);
    EXPECT_FALSE(form->Label1->ShowAccelChar());
    EXPECT_EQ(form->Label1->Layout(), tlCenter);
    EXPECT_TRUE(form->Label1->WordWrap());
    // AutoSize and Transparent are not in Label1's text, so these two checks are of the values a
    // new label starts with.
    EXPECT_TRUE(form->Label1->AutoSize());
    EXPECT_FALSE(form->Label1->Transparent());
    ASSERT_NE(form->Label3, nullptr);
    EXPECT_EQ(form->Label3->Alignment(), taCenter);
    EXPECT_FALSE(form->Label3->AutoSize());
    EXPECT_EQ(form->Label3->Caption(), "available disk space / MB");
    EXPECT_EQ(form->Label3->Color(), clYellow);
    EXPECT_TRUE(form->Label3->Transparent());
    EXPECT_EQ(form->Label3->Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(form->Label3->Font()->Height(), -15);
    EXPECT_EQ(form->Label3->Font()->Color(), clBlack);
    EXPECT_FALSE(form->Label3->ParentFont()) << "a stored font is the label's own";

    ASSERT_NE(form->BitBtn1, nullptr);
    EXPECT_EQ(form->BitBtn1->Parent(), form);
    EXPECT_EQ(form->BitBtn1->Caption(), "&Hide");
    EXPECT_TRUE(form->BitBtn1->Default());
    // The text stores the plain number 1 here, while the dialog below writes mrCancel by name;
    // both ways of writing a result are accepted.
    EXPECT_EQ(form->BitBtn1->ModalResult(), mrOk);
    EXPECT_EQ(form->BitBtn1->NumGlyphs(), 2);
    EXPECT_EQ(form->BitBtn1->Layout(), blGlyphRight);
    EXPECT_EQ(form->BitBtn1->Margin(), 3);
    EXPECT_EQ(form->BitBtn1->Spacing(), 2);
    // The glyph keeps the full strip width of both frames; NumGlyphs only says how it is divided.
    EXPECT_EQ(form->BitBtn1->Glyph()->Width(), 16);
    EXPECT_EQ(form->BitBtn1->Glyph()->Height(), 8);
    EXPECT_EQ(form->BitBtn1->BoundsRect(), Bounds(115, 135, 70, 31)) << "an unaligned control stays where stored";

    ASSERT_NE(form->Panel2, nullptr);
    EXPECT_EQ(form->Panel2->Caption(), "initializing Brindlow ...");
    EXPECT_EQ(form->Panel2->PopupMenu(), form->PopupMenu1);
    EXPECT_TRUE(form->Panel2->ParentFont());
    EXPECT_EQ(form->Panel2->Font()->Height(), -18) << "a panel without a font of its own takes the form's";

    ASSERT_NE(form->Timer1, nullptr);
    EXPECT_EQ(form->Timer1->Interval(), 250);
    ASSERT_NE(form->PopupMenu1, nullptr);
    EXPECT_FALSE(form->PopupMenu1->AutoPopup());
    EXPECT_EQ(form->PopupMenu1->Alignment(), paRight);
}

TEST_F(StreamingControls, TheMenuItemsJoinTheMenuInStoredOrderAndTheirClicksReachTheFormsMethods) {
    TMainWindow* form = read_main_window();
    struct Item {
        const char* name;
        const char* caption;
        bool line, checked, is_default, enabled, visible;
        const char* clicked;  // what its OnClick logs; null for none
    };
    const Item items[] = {
        {"showinfo1", "&show info...", false, false, true, true, true, "showinfo1Click showinfo1"},
        {"configure1", "&properties...", false, true, false, true, true, "configure1Click configure1"},
        {"N2", "-", true, false, false, true, true, nullptr},
        {"About1", "&About...", false, false, false, false, true, "About1Click About1"},
        {"N1", "-", true, false, false, true, false, nullptr},
        {"Exit1", "E&xit", false, false, false, true, true, "Exit1Click Exit1"},
    };
    TMenuItem* root = form->PopupMenu1->Items();
    // Must stop the test on a mismatch, because the loop runs to the menu's count and indexes
    // items with it.
    ASSERT_EQ(root->Count(), int(std::size(items)));
    for (int i = 0; i < root->Count(); ++i) {
        const Item& want = items[i];
        TMenuItem* item = root->Items(i);
        SCOPED_TRACE(want.name);
        EXPECT_EQ(item->Name(), want.name);
        // Owner and parent differ: nesting in the text puts the item under the menu's root, but
        // the form owns it, as it does the other components read.
        EXPECT_EQ(item->Owner(), form);
        EXPECT_EQ(item->Parent(), root);
        EXPECT_EQ(item->Caption(), want.caption);
        // A caption of "-" alone makes the item a separator line; the text has no property of its
        // own for that.
        EXPECT_EQ(item->IsLine(), want.line);
        EXPECT_EQ(item->Checked(), want.checked);
        EXPECT_EQ(item->Default(), want.is_default);
        EXPECT_EQ(item->Enabled(), want.enabled);
        EXPECT_EQ(item->Visible(), want.visible);
        EXPECT_EQ(bool(item->OnClick()), want.clicked != nullptr);
        // Emptied for each item, so the comparison sees only this item's click.
        form->calls.clear();
        // The event is called directly, not through a click, so the disabled About1 still reaches
        // its method. For the separators it is empty, and calling it must do nothing and leave the
        // log empty.
        item->OnClick()(item);
        EXPECT_EQ(form->calls, want.clicked ? Lines{want.clicked} : Lines{});
    }
}

TEST_F(StreamingControls, AlignedControlsTakeTheirPlaceOnceLoadingEnds) {
    // Of the stored bounds only Panel1's height of 126 and Label3's height of 16 still count.
    // Label3 sits at the bottom of Panel1 inside the bevel: its top is 126 - 1 - 16 = 109 and its
    // width 288 - 2 = 286.
    TMainWindow* form = read_main_window();
    EXPECT_EQ(form->Panel1->BoundsRect(), Bounds(0, 0, 288, 126));
    // The client-aligned panel gets what the top one leaves, 176 - 126 = 50 high, and its stored
    // place at (60, 135) is dropped.
    EXPECT_EQ(form->Panel2->BoundsRect(), Bounds(0, 126, 288, 50)) << "the client area below Panel1";
    // Inside the panel's one-pixel inner bevel.
    EXPECT_EQ(form->Label3->BoundsRect(), Bounds(1, 109, 286, 16));
    // And they keep to it when the form changes size later.
    form->SetClientHeight(200);
    // The top panel keeps its height, so the whole growth goes to this one: 200 - 126 = 74.
    EXPECT_EQ(form->Panel2->BoundsRect(), Bounds(0, 126, 288, 74));
}

TEST_F(StreamingControls, TheMainWindowsEventsFire) {
    TMainWindow* form = read_main_window();
    // Called by hand, since reading only connects the event. The single FormCreate entry expected
    // below shows that loading did not fire it.
    form->OnCreate()(form);
    form->BitBtn1->Click();
    EXPECT_EQ(form->ModalResult(), mrOk) << "the button's ModalResult reaches its form";
    // Exactly one stored interval, so exactly one timer entry is expected.
    machine.run_for(250);
    form->Close();
    // The whole log is compared, so an extra or a missing event fails as much as a wrong order.
    // Close asks FormCloseQuery first and calls FormClose only after it agrees.
    EXPECT_EQ(form->calls, (Lines{"FormCreate Form1", "BitBtn1Click BitBtn1", "Timer1Timer Timer1",
                                  "FormCloseQuery Form1", "FormClose Form1 1"}));
}

TEST_F(StreamingControls, ThePropertiesDialogsFieldsButtonsAndPanelArrive) {
    // Property order matters for the spin edits: the limits stand before Value, so the value is
    // held to them as it is read. OnChange stands after Value, so setting the stored value finds
    // no handler yet.
    TPropertiesDialog* form = read_dialog(R"(object BtnBottomDlg: TPropertiesDialog
  BorderStyle = bsDialog
  Caption = 'Properties of Brindlow'
  ClientHeight = 117
  ClientWidth = 318
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 12
  object Panel1: TPanel
    Left = 8
    Top = 4
    Width = 200
    Height = 66
    Align = alTop
    BevelInner = bvLowered
    BevelOuter = bvNone
    BevelWidth = 2
    BorderWidth = 1
    TabOrder = 0
    object SpinEdit1: TSpinEdit
      Left = 197
      Top = 22
      Width = 53
      Height = 26
      Increment = 500
      MaxLength = 5
      MaxValue = 10000
      MinValue = 0
      TabOrder = 0
      Value = 1000
      OnChange = SpinEdit1Change
    end
    object SpinEdit2: TSpinEdit
      EditorEnabled = False
      MaxValue = 20
      MinValue = 10
      TabOrder = 1
      Value = 50
    end
    object Edit1: TEdit
      AutoSelect = False
      MaxLength = 64
      ReadOnly = True
      TabOrder = 2
      Text = 'C:\WINDOWS'
    end
  end
  object Button1: TButton
    Left = 81
    Top = 73
    Width = 65
    Height = 29
    Caption = '&OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 171
    Top = 73
    Width = 65
    Height = 29
    Cancel = True
    Caption = '&Cancel'
    ModalResult = mrCancel
    TabOrder = 2
    TabStop = False
  end
end
)");
    EXPECT_EQ(form->BorderStyle(), bsDialog);
    EXPECT_EQ(form->Caption(), "Properties of Brindlow");
    EXPECT_EQ(form->Position(), poScreenCenter);
    EXPECT_EQ(form->PixelsPerInch(), 96);
    EXPECT_EQ(form->TextHeight(), 12);

    ASSERT_NE(form->Panel1, nullptr);
    EXPECT_EQ(form->Panel1->BevelWidth(), 2);
    EXPECT_EQ(form->Panel1->BorderWidth(), 1);
    // Stored at (8, 4) and 200 wide; the top alignment moves it to the corner and stretches it to
    // the client width of 318, and only the height of 66 is kept.
    EXPECT_EQ(form->Panel1->BoundsRect(), Bounds(0, 0, 318, 66));

    ASSERT_NE(form->SpinEdit1, nullptr);
    EXPECT_EQ(form->SpinEdit1->Parent(), form->Panel1);
    EXPECT_EQ(form->SpinEdit1->Increment(), 500);
    EXPECT_EQ(form->SpinEdit1->MaxLength(), 5);
    EXPECT_EQ(form->SpinEdit1->MinValue(), 0);
    EXPECT_EQ(form->SpinEdit1->MaxValue(), 10000);
    EXPECT_EQ(form->SpinEdit1->Value(), 1000);
    EXPECT_EQ(form->SpinEdit1->Text(), "1000");
    EXPECT_TRUE(form->SpinEdit1->EditorEnabled());
    EXPECT_EQ(form->SpinEdit1->BoundsRect(), Bounds(197, 22, 53, 26));
    ASSERT_NE(form->SpinEdit2, nullptr);
    // The text stores 50 against limits of 10 to 20, so the nearer limit is what arrives.
    EXPECT_EQ(form->SpinEdit2->Value(), 20) << "held within the bounds stored before it";
    EXPECT_FALSE(form->SpinEdit2->EditorEnabled());
    ASSERT_NE(form->Edit1, nullptr);
    // The stored text has a single backslash, which needs no escape there; it is doubled here only
    // for C++.
    EXPECT_EQ(form->Edit1->Text(), "C:\\WINDOWS");
    EXPECT_EQ(form->Edit1->MaxLength(), 64);
    EXPECT_TRUE(form->Edit1->ReadOnly());
    EXPECT_FALSE(form->Edit1->AutoSelect());

    ASSERT_NE(form->Button1, nullptr);
    ASSERT_NE(form->Button2, nullptr);
    struct Button {
        TButton* button;
        const char* caption;
        TModalResult result;
        int tab_order;
        bool tab_stop, is_default, cancel;
    };
    // TabStop is stored only for Button2, Default only for Button1 and Cancel only for Button2, so
    // the other entries check the values a new button starts with.
    for (const Button& b : {Button{form->Button1, "&OK", mrOk, 1, true, true, false},
                            Button{form->Button2, "&Cancel", mrCancel, 2, false, false, true}}) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->Caption(), b.caption);
        EXPECT_EQ(b.button->ModalResult(), b.result);
        EXPECT_EQ(b.button->TabOrder(), b.tab_order);
        EXPECT_EQ(b.button->TabStop(), b.tab_stop);
        EXPECT_EQ(b.button->Default(), b.is_default);
        EXPECT_EQ(b.button->Cancel(), b.cancel);
    }
    // Tab order is counted within each parent, so Panel1 on the form and SpinEdit1 on the panel
    // can both be 0.
    EXPECT_EQ(form->Panel1->TabOrder(), 0);
    EXPECT_EQ(form->SpinEdit1->TabOrder(), 0);
    EXPECT_EQ(form->Edit1->TabOrder(), 2);

    // Differs from the 1000 that was loaded, so there is a real change to report.
    form->SpinEdit1->SetValue(1500);
    form->Button1->Click();
    // Exactly two entries: had loading the value fired OnChange, there would be one more in front.
    EXPECT_EQ(form->calls, (Lines{"SpinEdit1Change SpinEdit1", "Button1Click Button1"}));
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(StreamingControls, AValueTheControlsDoNotKnowIsAReadError) {
    struct Case {
        const char* object;
        const char* message;
    };
    const Case cases[] = {
        {"  object Button1: TButton\n    ModalResult = mrMaybe\n  end\n",
         "dialog.dfm(3): Error reading Button1.ModalResult: Invalid property value: mrMaybe is not a TModalResult constant"},
        {"  object Panel1: TPanel\n    BevelOuter = bvSunken\n  end\n",
         "dialog.dfm(3): Error reading Panel1.BevelOuter: Invalid property value: bvSunken is not a value of TPanelBevel"},
        {"  object Panel1: TPanel\n    object N1: TMenuItem\n    end\n  end\n",
         "dialog.dfm(3): A TMenuItem cannot be placed on Panel1 (TPanel)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        try {
            // The form's first line and its closing end are added here, so a fragment must be a
            // complete, balanced object block.
            read_dialog(std::string("object BtnBottomDlg: TPropertiesDialog\n") + c.object + "end\n");
            // Reached only when reading returned normally; without it a wrong value that was
            // silently accepted would pass the test.
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            // The full message is compared, so the file name, line number, object path and reason
            // are all part of what must stay the same.
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

}  // namespace
