// Property and event readers hand back what was last written, with the links between them (ParentColor, Size).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeindex>
#include <vector>

#include "system/classlib/Bitmap.h"
#include "system/classlib/Buttons.h"
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Forms.h"
#include "system/classlib/Graphics.h"
#include "system/classlib/Icon.h"
#include "system/classlib/Menus.h"
#include "system/classlib/Screen.h"
#include "system/classlib/Spin.h"
#include "system/classlib/StdCtrls.h"
#include "system/win16/UserIcons.h"
#include "tests/classlib/forms_fixture.h"

namespace {

using forms_test::FormsTest;
using forms_test::TPlainForm;

// A handler of any event type, told apart from others by the data it carries.
template <class E>
E handler(void* data) {
    // The lambda takes the data pointer and any number of further arguments, so one body fits
    // event types with different signatures. It captures nothing and can therefore become a plain
    // function pointer; only the data tells two such handlers apart.
    return E::from(data, [](void*, auto...) {});
}

// The getter starts with no handler and then returns exactly the one the setter was given.
template <class E, class Get, class Set>
::testing::AssertionResult reads_back(Get get, Set set) {
    // The object must be fresh: a handler left from earlier use fails here, before the setter has
    // been tried.
    if (bool(get())) return ::testing::AssertionFailure() << "a handler before any was set";
    // Used only for its address, as the data of the handler. Being static, it stays valid for as
    // long as the object keeps the event.
    static int tag;
    const E e = handler<E>(&tag);
    set(e);
    if (!(get() == e)) return ::testing::AssertionFailure() << "another handler came back";
    set(E());
    if (bool(get())) return ::testing::AssertionFailure() << "the handler stayed after clearing";
    return ::testing::AssertionSuccess();
}

// The setter's name is made by putting Set before the event's name, so OnClick is read with
// OnClick() and written with SetOnClick(e). The object is in parentheses so that an expression
// such as *form works too.
#define READS_BACK(Type, object, Event) \
    reads_back<Type>([&] { return (object).Event(); }, [&](const Type& e) { (object).Set##Event(e); })

using Readback = FormsTest;

// The panel stands for the events shared by controls; the other objects add those of their own.
// They have no owner and live on the stack, so they go with the test.
TEST_F(Readback, EveryControlEventReadsBackWhatWasSet) {
    TPanel panel(nullptr);
    EXPECT_TRUE(READS_BACK(TNotifyEvent, panel, OnClick));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, panel, OnDblClick));
    EXPECT_TRUE(READS_BACK(TMouseMoveEvent, panel, OnMouseMove));
    EXPECT_TRUE(READS_BACK(TMouseEvent, panel, OnMouseUp));
    EXPECT_TRUE(READS_BACK(TDragOverEvent, panel, OnDragOver));
    EXPECT_TRUE(READS_BACK(TDragDropEvent, panel, OnDragDrop));
    EXPECT_TRUE(READS_BACK(TEndDragEvent, panel, OnEndDrag));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, panel, OnEnter));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, panel, OnExit));
    EXPECT_TRUE(READS_BACK(TKeyEvent, panel, OnKeyDown));
    EXPECT_TRUE(READS_BACK(TKeyPressEvent, panel, OnKeyPress));
    EXPECT_TRUE(READS_BACK(TKeyEvent, panel, OnKeyUp));

    TSpinButton spin(nullptr);
    EXPECT_TRUE(READS_BACK(TNotifyEvent, spin, OnUpClick));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, spin, OnDownClick));
    TEdit edit(nullptr);
    EXPECT_TRUE(READS_BACK(TNotifyEvent, edit, OnChange));
    TPopupMenu menu(nullptr);
    EXPECT_TRUE(READS_BACK(TNotifyEvent, menu, OnPopup));
    TPen pen;
    EXPECT_TRUE(READS_BACK(TNotifyEvent, pen, OnChange));
    TBitmap bitmap;
    EXPECT_TRUE(READS_BACK(TNotifyEvent, bitmap, OnChange));
}

TEST_F(Readback, EveryFormEventReadsBackWhatWasSet) {
    auto* form = new TPlainForm(nullptr);
    EXPECT_TRUE(READS_BACK(TNotifyEvent, *form, OnDestroy));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, *form, OnShow));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, *form, OnHide));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, *form, OnActivate));
    EXPECT_TRUE(READS_BACK(TNotifyEvent, *form, OnDeactivate));
    EXPECT_TRUE(READS_BACK(TCloseEvent, *form, OnClose));
    EXPECT_TRUE(READS_BACK(TCloseQueryEvent, *form, OnCloseQuery));
    // Application outlives this test. reads_back ends by clearing the event, so no handler is left
    // behind for later tests.
    EXPECT_TRUE(READS_BACK(TExceptionEvent, *Application, OnException));
    EXPECT_FALSE(form->KeyPreview());
    form->SetKeyPreview(true);
    EXPECT_TRUE(form->KeyPreview());
    delete form;
}

// Setting a colour or ShowHint of one's own ends taking the parent's; taking the parent's again
// copies its value at once.
TEST_F(Readback, ParentColorAndParentShowHintFollowTheParentUntilTheControlSetsItsOwn) {
    TPanel parent(nullptr);
    parent.SetColor(clRed);
    parent.SetShowHint(true);
    TPanel child(nullptr);
    child.SetParent(&parent);
    // The parent is already red, so the child's colour must change in this call without any
    // further change of the parent.
    child.SetParentColor(true);
    EXPECT_TRUE(child.ParentColor());
    EXPECT_EQ(child.Color(), clRed);
    // Setting its own colour clears ParentColor as a side effect. Setting ParentColor again then
    // drops blue and takes red from the parent.
    child.SetColor(clBlue);
    EXPECT_FALSE(child.ParentColor());
    EXPECT_EQ(child.Color(), clBlue);
    child.SetParentColor(true);
    EXPECT_EQ(child.Color(), clRed);

    // ParentShowHint was never set on the child: it is on from the start, and the parent's value
    // has come along with SetParent.
    EXPECT_TRUE(child.ParentShowHint());
    EXPECT_TRUE(child.ShowHint());
    child.SetShowHint(false);
    EXPECT_FALSE(child.ParentShowHint());
    EXPECT_FALSE(child.ShowHint());
    child.SetParentShowHint(true);
    EXPECT_TRUE(child.ShowHint());
    // Both panels are on the stack and are destroyed at the end of the test. The link is cut while
    // both still exist, so neither is torn down while joined to the other.
    child.SetParent(nullptr);
}

TEST_F(Readback, PlainValuesReadBack) {
    TPanel panel(nullptr);
    EXPECT_EQ(panel.Cursor(), crDefault);
    panel.SetCursor(crIBeam);
    EXPECT_EQ(panel.Cursor(), crIBeam);
    EXPECT_EQ(panel.Hint(), "");
    panel.SetHint("Swap file size");
    EXPECT_EQ(panel.Hint(), "Swap file size");
    EXPECT_EQ(panel.Alignment(), taCenter);
    panel.SetAlignment(taRightJustify);
    EXPECT_EQ(panel.Alignment(), taRightJustify);
    TFont font;
    font.SetName("MS Sans Serif");
    font.SetHeight(-11);
    // The font is copied by value: the pointer read back differs from the one given, while name
    // and height agree. The caller's font can go away without touching the panel.
    panel.SetFont(&font);
    EXPECT_NE(panel.Font(), &font) << "the control keeps its own font";
    EXPECT_EQ(panel.Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(panel.Font()->Height(), -11);

    TSpinButton spin(nullptr);
    TEdit edit(nullptr);
    EXPECT_EQ(spin.FocusControl(), nullptr);
    // Unlike a font or a glyph, a linked component is kept as the pointer itself, and the same
    // holds for PopupComponent below.
    spin.SetFocusControl(&edit);
    EXPECT_EQ(spin.FocusControl(), &edit);

    TPopupMenu menu(nullptr);
    EXPECT_EQ(menu.PopupComponent(), nullptr);
    menu.SetPopupComponent(&panel);
    EXPECT_EQ(menu.PopupComponent(), &panel);

    TBitBtn button(nullptr);
    EXPECT_EQ(button.Kind(), bkCustom);
    button.SetKind(bkCancel);
    EXPECT_EQ(button.Kind(), bkCancel);
    TBitmap glyph;
    // Width and height differ, so a copy that swapped them would be noticed.
    glyph.SetSize(3, 2);
    button.SetGlyph(&glyph);
    EXPECT_NE(button.Glyph(), &glyph) << "a copy of the picture";
    EXPECT_EQ(button.Glyph()->Width(), 3);
    EXPECT_EQ(button.Glyph()->Height(), 2);

    // The size changes while the test runs, and Screen has to report the new one, not a size
    // remembered from before.
    machine.display().set_screen_size({800, 600});
    EXPECT_EQ(Screen->Width(), 800);
    EXPECT_EQ(Screen->Height(), 600);
}

// Size is in points at the font's PixelsPerInch: Height = -Size * PixelsPerInch / 72 and back, rounded.
TEST_F(Readback, FontSizeAndHeightConvertAtItsPixelsPerInch) {
    // 8 points at 96 ppi are 8 * 96 / 72 = 10.67 pixels, giving -11, and back 11 * 72 / 96 = 8.25
    // gives 8. At 120 ppi, 8 points are 13.33 pixels, giving -13, and 7.8 on the way back gives 8.
    // Both directions round to the nearest; cutting off would turn that 7.8 into 7.
    struct {
        Integer ppi, size, height, size_back;
    } cases[] = {{96, 8, -11, 8}, {96, 10, -13, 10}, {120, 8, -13, 8}, {120, 12, -20, 12}, {72, 9, -9, 9}};
    for (auto& c : cases) {
        TFont font;
        font.SetPixelsPerInch(c.ppi);
        EXPECT_EQ(font.PixelsPerInch(), c.ppi);
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height) << c.ppi << " ppi, " << c.size << " pt";
        EXPECT_EQ(font.Size(), c.size_back) << c.ppi << " ppi, " << c.size << " pt";
    }
    TFont font;
    font.SetPixelsPerInch(120);
    // Zero is ignored and 120 stays. Size divides by this value, so a zero that got through would
    // break the next reading.
    font.SetPixelsPerInch(0);
    EXPECT_EQ(font.PixelsPerInch(), 120) << "a resolution must be positive";
    // A negative height is that of the characters without internal leading, as GDI defines it, and
    // it is the form in which SetSize stores a size.
    font.SetHeight(-16);
    EXPECT_EQ(font.Size(), 10) << "16 pixels at 120 ppi are 9.6 points";
}

// A tool's GDI object exists from the first request until a value it was made from changes; the
// change is told to OnChange first.
TEST_F(Readback, AToolsHandleLivesUntilAValueItWasMadeFromChanges) {
    TFont font;
    int changes = 0;
    // The handler only counts, through the pointer it carries, so the test can tell one
    // notification from none or two.
    font.SetOnChange(TNotifyEvent::from(&changes, [](void* n, TObject*) { ++*static_cast<int*>(n); }));
    EXPECT_FALSE(font.HandleAllocated());
    // Asking for the handle is what creates the GDI object; HandleAllocated only looks and creates
    // nothing.
    EXPECT_NE(font.Handle(), HFONT{});
    EXPECT_TRUE(font.HandleAllocated());
    EXPECT_EQ(font.Pitch(), fpDefault);
    font.SetPitch(fpFixed);
    EXPECT_EQ(font.Pitch(), fpFixed);
    EXPECT_EQ(changes, 1);
    // The old object is dropped but no new one made; that waits for the next call of Handle.
    EXPECT_FALSE(font.HandleAllocated());
    font.SetPitch(fpFixed);
    EXPECT_EQ(changes, 1) << "the same value is no change";

    TPen pen;
    EXPECT_EQ(pen.Color(), clBlack);
    EXPECT_EQ(pen.Width(), 1);
    EXPECT_EQ(pen.Style(), psSolid);
    // Called for its effect alone. Without it no pen object would exist, and the last check would
    // hold even if SetWidth dropped nothing.
    pen.Handle();
    pen.SetWidth(2);
    EXPECT_EQ(pen.Width(), 2);
    EXPECT_FALSE(pen.HandleAllocated());
}

// The icons of the application and of a form are pictures of their own, copied from the one given.
TEST_F(Readback, SetIconCopiesThePicture) {
    // CreateIcon expects mask rows padded to 16 bits, so even one pixel takes a whole WORD. The
    // colour row of one pixel at 32 bits is four bytes.
    const WORD and_bits[1] = {0};
    const BYTE xor_bits[4] = {0, 0, 255, 0};
    TIcon icon;
    icon.SetHandle(CreateIcon(HINSTANCE{}, 1, 1, 1, 32, and_bits, xor_bits));
    auto* form = new TPlainForm(nullptr);
    form->SetIcon(&icon);
    Application->SetIcon(&icon);
    // The form and the application must each have made a copy of their own. Handles differ between
    // copies, so the picture itself is compared by its pixel.
    for (TIcon* copy : {form->Icon(), Application->Icon()}) {
        EXPECT_NE(copy, &icon);
        EXPECT_FALSE(copy->Empty());
        EXPECT_NE(copy->Handle(), icon.Handle()) << "freed with its owner, not with the original";
        EXPECT_EQ(win16::icon_image(copy->Handle()).at(0, 0), win16::icon_image(icon.Handle()).at(0, 0));
    }
    // The handle the form gives out as its icon comes from its own copy, not from the icon passed
    // in or the application's.
    EXPECT_EQ(form->GetIconHandle(), form->Icon()->Handle());
    delete form;
}

// What the reader knows of a class: its line of parents, its type, and its own published
// properties, each of which the lookup through the line finds again.
TEST_F(Readback, TheRegistryDescribesAClassItsParentsAndItsProperties) {
    // Has to come first, since the lookups below find only registered classes.
    classlib::register_standard_classes();
    // The name is given in lower case although the class calls itself TPanel: the lookup ignores
    // case. Looking up by type must lead to the same ClassInfo object, not to an equal one.
    const classlib::ClassInfo* panel = classlib::find_class("tpanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->type(), std::type_index(typeid(TPanel)));
    EXPECT_EQ(classlib::find_class(typeid(TPanel)), panel);
    std::vector<std::string> line;
    // Walks from the class up to its root, where parent() is null, so the front is TPanel and the
    // back the oldest ancestor.
    for (const classlib::ClassInfo* c = panel; c; c = c->parent()) line.push_back(c->name());
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line.front(), "TPanel");
    EXPECT_EQ(line.back(), "TPersistent");
    EXPECT_NE(std::find(line.begin(), line.end(), "TControl"), line.end());
    ASSERT_FALSE(panel->properties().empty());
    bool bevel = false;
    for (const classlib::PropertyInfo& p : panel->properties()) {
        // Compares addresses: the lookup must return this very entry, so a property of the same
        // name in a parent cannot hide the one the class declares.
        EXPECT_EQ(panel->find_property(p.name), &p) << p.name;
        bevel = bevel || p.name == "BevelInner";
    }
    EXPECT_TRUE(bevel);
    const classlib::NameTable& colours = classlib::color_names();
    bool red = false;
    for (const auto& [name, value] : colours.entries()) {
        // Checked with ASSERT because the next line dereferences the result. As find gives one
        // value per name, a name listed twice with different values fails there.
        ASSERT_NE(colours.find(name), nullptr) << name;
        EXPECT_EQ(*colours.find(name), value) << name;
        red = red || (name == "clRed" && value == clRed);
    }
    EXPECT_TRUE(red);
}

}  // namespace
