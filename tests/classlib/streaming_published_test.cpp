// What the form reader knows of each class it can read: its parent, whether it makes one, and every published property in stored order with its kind, range and names.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <typeindex>

#include "controls/ControlsRegister.h"
#include "system/classlib/ClassRegistry.h"
#include "tray/TrayIcon.h"

namespace {

using namespace classlib;

// Gives the name of the type whose limits match both ends exactly: 0 and 65535 give "Word". A
// range that fits no type is written out, so 0 and 100 give "[0,100]".
std::string range_name(std::int64_t min, std::int64_t max) {
    struct Named {
        const char* name;
        // 64 bits wide, so that signed and unsigned limits can be held and compared in one type.
        std::int64_t min, max;
    };
    // No two rows have the same limits, so the order of the search does not matter.
    static const Named names[] = {{"Integer", -32768, 32767}, {"LongInt", -2147483648LL, 2147483647LL},
                                  {"Word", 0, 65535}, {"Byte", 0, 255}, {"ShortInt", -128, 127}};
    for (const Named& n : names)
        if (n.min == min && n.max == max) return n.name;
    // Keeps an unexpected range readable in the failure text instead of hiding it behind a general
    // word.
    return "[" + std::to_string(min) + "," + std::to_string(max) + "]";
}

// An unregistered class becomes "?", so the comparison of the property lists fails with a readable
// text instead of following a null pointer.
std::string class_name(std::type_index type) {
    const ClassInfo* c = find_class(type);
    return c ? c->name() : "?";
}

// One word a property, Name:type: an integer's range by the type that has it (and its named
// constants after '='), an enumeration's or set's names, a string's length, an event's type, a
// reference (^) or sub-object by its class.
std::string type_of(const PropertyInfo& p) {
    switch (p.kind) {
    // The range and the names are independent parts: Tag has no names and gives "LongInt", Cursor
    // gives "Integer=TCursor", and a colour gives "LongInt=TColor".
    case PropertyKind::integer: return range_name(p.min, p.max) + (p.names ? "=" + p.names->type_name() : "");
    case PropertyKind::boolean: return "Boolean";
    // An enumeration and a set look alike here, both giving the name of their table. What tells
    // them apart is the first word from entries_of, which the NameTables tests compare.
    case PropertyKind::enumeration:
    case PropertyKind::set: return p.names ? p.names->type_name() : "?";
    case PropertyKind::string: return "string[" + std::to_string(p.max_length) + "]";
    case PropertyKind::binary: return "binary";
    case PropertyKind::event: {
        // The drag events have no name of their own for messages.
        std::string name = event_type_name(p.type);
        // Properties are separated by spaces in the joined text, so an event name with a space in
        // it would read as two entries. Such names are replaced by the plain word "event".
        return name.find(' ') == std::string::npos ? name : "event";
    }
    // The caret keeps a reference to a component made elsewhere apart from a sub-object whose
    // properties are stored within this one: FocusControl is "^TWinControl", Font is "TFont".
    case PropertyKind::reference: return "^" + class_name(p.type);
    case PropertyKind::object: return class_name(p.type);
    }
    // Reached just for a kind that the switch does not list; the "?" then makes the comparison
    // fail visibly.
    return "?";
}

// Joins the class's own properties in the order the registry holds them; inherited ones are not
// repeated, which is why TBitBtn's row has no Caption although TButton's has. TTimer gives
// "Enabled:Boolean Interval:Word OnTimer:TNotifyEvent", and a class without properties of its own
// gives an empty text.
std::string properties_of(const ClassInfo& c) {
    std::string out;
    for (const PropertyInfo& p : c.properties()) out += (out.empty() ? "" : " ") + p.name + ":" + type_of(p);
    return out;
}

// Turns a table into one line that can be compared whole, such as "set: fsBold=1 fsItalic=2
// fsUnderline=4 fsStrikeOut=8". The order of the entries counts as much as their values.
std::string entries_of(const NameTable& t) {
    // A table that is neither an enumeration nor a set is shown as constants, the kind used for
    // numbers that may also be written by name, like colours and cursors.
    std::string out = t.kind() == NameTable::Kind::enumeration ? "enumeration:"
                      : t.kind() == NameTable::Kind::set       ? "set:"
                                                               : "constants:";
    for (const auto& [name, value] : t.entries()) out += " " + name + "=" + std::to_string(value);
    return out;
}

// What the program registers before it reads its forms.
void register_everything() {
    // The standard classes go first because the others build on them: TW95Meter has
    // TGraphicControl as its parent, and TTrayIcon has TComponent. Both suites below call this
    // function, so it can run twice in one process and must bear that.
    register_standard_classes();
    register_controls();
    register_tray();
}

// What the registry must say of one class. The properties are kept as text in the form that
// properties_of writes, so a failure shows both lists side by side.
struct Published {
    // Serves both as the key for find_class and as the end of the test's name, so it must be the
    // registered name and appear once in the table.
    const char* name;
    const char* parent;  // "" for none
    // True in the table for TComponent and the classes below it. The others, such as TFont and
    // TBitmap, occur as sub-objects of a component and are not made from a description by
    // themselves.
    bool creatable;
    // Just the class's own properties, separated by single spaces. Long lists are split into
    // several literals that the compiler joins without adding anything, so each piece but the last
    // must end with a space.
    const char* properties;
};

// gtest uses this to show a row; without it, it would print the raw bytes of the struct.
void PrintTo(const Published& p, std::ostream* os) { *os << p.name; }

// What the program's forms and their tests rely on; a class moved, a property lost or read
// through another writer's kind shows here before a form reads wrong.
const Published everything[] = {
    {"TPersistent", "", false,
     ""},
    {"TComponent", "TPersistent", true,
     "Tag:LongInt"},
    {"TControl", "TComponent", true,
     "Left:Integer Top:Integer Width:Integer Height:Integer Cursor:Integer=TCursor Hint:string[255]"},
    {"TWinControl", "TControl", true,
     ""},
    {"TGraphicControl", "TControl", true,
     ""},
    {"TCustomControl", "TWinControl", true,
     ""},
    {"TTimer", "TComponent", true,
     "Enabled:Boolean Interval:Word OnTimer:TNotifyEvent"},
    {"TGraphicsObject", "TPersistent", false,
     ""},
    {"TFont", "TGraphicsObject", false,
     "Color:LongInt=TColor Height:Integer Name:string[255] Pitch:TFontPitch Size:Integer "
     "Style:TFontStyles"},
    {"TPen", "TGraphicsObject", false,
     "Color:LongInt=TColor Mode:TPenMode Style:TPenStyle Width:Integer"},
    {"TBrush", "TGraphicsObject", false,
     "Color:LongInt=TColor Style:TBrushStyle"},
    {"TGraphic", "TPersistent", false,
     ""},
    {"TBitmap", "TGraphic", false,
     "Data:binary"},
    {"TIcon", "TGraphic", false,
     "Data:binary"},
    {"TCustomForm", "TWinControl", true,
     "ActiveControl:^TWinControl BorderIcons:TBorderIcons BorderStyle:TFormBorderStyle "
     "Caption:string[255] ClientHeight:Integer ClientWidth:Integer Color:LongInt=TColor "
     "Enabled:Boolean Font:TFont FormStyle:TFormStyle Icon:TIcon KeyPreview:Boolean "
     "Position:TPosition ShowHint:Boolean Visible:Boolean WindowState:TWindowState "
     "OnActivate:TNotifyEvent OnClick:TNotifyEvent OnClose:TCloseEvent OnCloseQuery:TCloseQueryEvent "
     "OnCreate:TNotifyEvent OnDblClick:TNotifyEvent OnDragDrop:event OnDragOver:event "
     "OnDeactivate:TNotifyEvent OnDestroy:TNotifyEvent OnHide:TNotifyEvent OnKeyDown:TKeyEvent "
     "OnKeyPress:TKeyPressEvent OnKeyUp:TKeyEvent OnMouseDown:TMouseEvent "
     "OnMouseMove:TMouseMoveEvent OnMouseUp:TMouseEvent OnShow:TNotifyEvent PixelsPerInch:Integer "
     "TextHeight:Integer"},
    {"TForm", "TCustomForm", true,
     ""},
    {"TLabel", "TGraphicControl", true,
     "Align:TAlign Alignment:TAlignment AutoSize:Boolean Caption:string[255] Color:LongInt=TColor "
     "DragCursor:Integer=TCursor DragMode:TDragMode Enabled:Boolean FocusControl:^TWinControl "
     "Font:TFont ParentColor:Boolean ParentFont:Boolean ParentShowHint:Boolean PopupMenu:^TPopupMenu "
     "ShowAccelChar:Boolean ShowHint:Boolean Transparent:Boolean Layout:TTextLayout Visible:Boolean "
     "WordWrap:Boolean OnClick:TNotifyEvent OnDblClick:TNotifyEvent OnDragDrop:event "
     "OnDragOver:event OnEndDrag:event OnMouseDown:TMouseEvent OnMouseMove:TMouseMoveEvent "
     "OnMouseUp:TMouseEvent"},
    {"TButton", "TCustomControl", true,
     "Cancel:Boolean Caption:string[255] Default:Boolean DragCursor:Integer=TCursor "
     "DragMode:TDragMode Enabled:Boolean Font:TFont ModalResult:Integer=TModalResult "
     "ParentFont:Boolean ParentShowHint:Boolean PopupMenu:^TPopupMenu ShowHint:Boolean "
     "TabOrder:Integer TabStop:Boolean Visible:Boolean OnClick:TNotifyEvent OnDragDrop:event "
     "OnDragOver:event OnEndDrag:event OnEnter:TNotifyEvent OnExit:TNotifyEvent OnKeyDown:TKeyEvent "
     "OnKeyPress:TKeyPressEvent OnKeyUp:TKeyEvent OnMouseDown:TMouseEvent "
     "OnMouseMove:TMouseMoveEvent OnMouseUp:TMouseEvent"},
    {"TBitBtn", "TButton", true,
     "Glyph:TBitmap Kind:TBitBtnKind Layout:TButtonLayout Margin:Integer NumGlyphs:Integer "
     "Spacing:Integer"},
    {"TPanel", "TCustomControl", true,
     "Align:TAlign Alignment:TAlignment BevelInner:TPanelBevel BevelOuter:TPanelBevel "
     "BevelWidth:Integer BorderWidth:Integer DragCursor:Integer=TCursor DragMode:TDragMode "
     "Enabled:Boolean Caption:string[255] Color:LongInt=TColor Font:TFont ParentColor:Boolean "
     "ParentFont:Boolean ParentShowHint:Boolean PopupMenu:^TPopupMenu ShowHint:Boolean "
     "TabOrder:Integer TabStop:Boolean Visible:Boolean OnClick:TNotifyEvent OnDblClick:TNotifyEvent "
     "OnDragDrop:event OnDragOver:event OnEndDrag:event OnEnter:TNotifyEvent OnExit:TNotifyEvent "
     "OnMouseDown:TMouseEvent OnMouseMove:TMouseMoveEvent OnMouseUp:TMouseEvent"},
    {"TCustomEdit", "TCustomControl", true,
     ""},
    {"TEdit", "TCustomEdit", true,
     "AutoSelect:Boolean Color:LongInt=TColor DragCursor:Integer=TCursor DragMode:TDragMode "
     "Enabled:Boolean Font:TFont MaxLength:Integer ParentColor:Boolean ParentFont:Boolean "
     "ParentShowHint:Boolean PopupMenu:^TPopupMenu ReadOnly:Boolean ShowHint:Boolean "
     "TabOrder:Integer TabStop:Boolean Text:string[255] Visible:Boolean OnChange:TNotifyEvent "
     "OnClick:TNotifyEvent OnDblClick:TNotifyEvent OnDragDrop:event OnDragOver:event OnEndDrag:event "
     "OnEnter:TNotifyEvent OnExit:TNotifyEvent OnKeyDown:TKeyEvent OnKeyPress:TKeyPressEvent "
     "OnKeyUp:TKeyEvent OnMouseDown:TMouseEvent OnMouseMove:TMouseMoveEvent OnMouseUp:TMouseEvent"},
    {"TSpinButton", "TCustomControl", true,
     "DragCursor:Integer=TCursor DragMode:TDragMode Enabled:Boolean FocusControl:^TWinControl "
     "ParentShowHint:Boolean PopupMenu:^TPopupMenu ShowHint:Boolean TabOrder:Integer TabStop:Boolean "
     "Visible:Boolean OnDownClick:TNotifyEvent OnDragDrop:event OnDragOver:event OnEndDrag:event "
     "OnEnter:TNotifyEvent OnExit:TNotifyEvent OnUpClick:TNotifyEvent"},
    {"TSpinEdit", "TCustomEdit", true,
     "AutoSelect:Boolean Color:LongInt=TColor DragCursor:Integer=TCursor DragMode:TDragMode "
     "EditorEnabled:Boolean Enabled:Boolean Font:TFont Increment:LongInt MaxLength:Integer "
     "MaxValue:LongInt MinValue:LongInt ParentColor:Boolean ParentFont:Boolean "
     "ParentShowHint:Boolean PopupMenu:^TPopupMenu ReadOnly:Boolean ShowHint:Boolean "
     "TabOrder:Integer TabStop:Boolean Value:LongInt Visible:Boolean OnChange:TNotifyEvent "
     "OnClick:TNotifyEvent OnDblClick:TNotifyEvent OnDragDrop:event OnDragOver:event OnEndDrag:event "
     "OnEnter:TNotifyEvent OnExit:TNotifyEvent OnKeyDown:TKeyEvent OnKeyPress:TKeyPressEvent "
     "OnKeyUp:TKeyEvent OnMouseDown:TMouseEvent OnMouseMove:TMouseMoveEvent OnMouseUp:TMouseEvent"},
    {"TPopupMenu", "TComponent", true,
     "Alignment:TPopupAlignment AutoPopup:Boolean OnPopup:TNotifyEvent"},
    {"TMenuItem", "TComponent", true,
     "Caption:string[255] Checked:Boolean Default:Boolean Enabled:Boolean Visible:Boolean "
     "OnClick:TNotifyEvent"},
    {"TW95Meter", "TGraphicControl", true,
     "OnClick:TNotifyEvent OnDblClick:TNotifyEvent OnMouseDown:TMouseEvent "
     "OnMouseMove:TMouseMoveEvent OnMouseUp:TMouseEvent Cursor:Integer=TCursor EdgeStyle:StyleType "
     "SegmentGap:Integer SegmentWidth:Integer SegmentColor:LongInt=TColor "
     "BackGroundColor:LongInt=TColor Percent:Integer Width:Integer Height:Integer"},
    {"TAnimImage", "TGraphicControl", true,
     "Align:TAlign AutoSize:Boolean ImageCount:Integer Center:Boolean Continuous:Boolean "
     "Interval:Integer DragCursor:Integer=TCursor DragMode:TDragMode Direction:DirectionSet "
     "Enabled:Boolean ParentShowHint:Boolean Picture:TBitmap PopupMenu:^TPopupMenu ShowHint:Boolean "
     "Stretch:Boolean Visible:Boolean OnClick:TNotifyEvent OnDblClick:TNotifyEvent OnDragDrop:event "
     "OnDragOver:event OnEndDrag:event OnMouseDown:TMouseEvent OnMouseUp:TMouseEvent "
     "OnMouseMove:TMouseMoveEvent"},
    {"TTrayIcon", "TComponent", true,
     "Enabled:Boolean Icon:TIcon OnClick:TMouseEvent OnDblClick:TMouseEvent OnMouseDown:TMouseEvent "
     "OnMouseUp:TMouseEvent Tip:string[255]"},
};

// Needs no form or window: the tests ask the registry alone, so plain TestWithParam is enough.
class PublishedClasses : public testing::TestWithParam<Published> {
protected:
    // Runs once, before the first test of the suite. That is early enough, since the list of tests
    // is made from the table and not from the registry.
    static void SetUpTestSuite() { register_everything(); }
};

// Compares one class with its row in three steps: the parent, whether it can be made, and the
// properties. The class stands in the registry under its name, so a renamed class fails at the
// lookup.
TEST_P(PublishedClasses, AreFoundWithTheirParentAndPropertiesInStoredOrder) {
    const Published& want = GetParam();
    const ClassInfo* c = find_class(want.name);
    // ASSERT and not EXPECT, because the lines below follow the pointer.
    ASSERT_NE(c, nullptr);
    // A class without a parent gives an empty text, which matches the "" in TPersistent's row.
    EXPECT_EQ(c->parent() ? c->parent()->name() : std::string(), want.parent);
    EXPECT_EQ(c->creatable(), want.creatable);
    // One comparison covers a property that is lost, added, moved or read with another range. If
    // Interval were registered as an Integer, the text would have "Interval:Integer" where the row
    // says "Interval:Word".
    EXPECT_EQ(properties_of(*c), want.properties);
}

// Gives names such as
// Reader/PublishedClasses.AreFoundWithTheirParentAndPropertiesInStoredOrder/TTimer. The prefix
// Reader is also used for the NameTables suite; the suite's name keeps the two apart.
INSTANTIATE_TEST_SUITE_P(Reader, PublishedClasses, testing::ValuesIn(everything),
                         [](const testing::TestParamInfo<Published>& info) { return std::string(info.param.name); });

// The expected contents of one table of names. A property's row in the table above shows just the
// table's name, so a changed value or a missing name is caught here.
struct Names {
    // The same type name that type_of writes, used to find the table and to name the test.
    const char* type;
    const char* entries;  // the kind, then each name with its value in stored order
};

void PrintTo(const Names& n, std::ostream* os) { *os << n.type; }

// An enumeration counts up from 0, while a set gives each element its own bit: 1, 2, 4, 8. Colours
// hold red in the lowest byte, so clRed is 255 and clBlue is 255 * 65536 = 16711680; the system
// colours are negative. Values may repeat, as clLtGray and clSilver do, but names may not.
// DirectionSet is an enumeration in spite of its name. A table name that is new in the property
// lists needs a row here too.
const Names every_table[] = {
    {"DirectionSet",
     "enumeration: DForward=0 DBackward=1"},
    {"StyleType",
     "enumeration: st95None=0 st95Lowered=1 st95Raised=2"},
    {"TAlign",
     "enumeration: alNone=0 alTop=1 alBottom=2 alLeft=3 alRight=4 alClient=5"},
    {"TAlignment",
     "enumeration: taLeftJustify=0 taRightJustify=1 taCenter=2"},
    {"TBitBtnKind",
     "enumeration: bkCustom=0 bkOK=1 bkCancel=2 bkHelp=3 bkYes=4 bkNo=5 bkClose=6 bkAbort=7 "
     "bkRetry=8 bkIgnore=9 bkAll=10"},
    {"TBorderIcons",
     "set: biSystemMenu=1 biMinimize=2 biMaximize=4"},
    {"TBrushStyle",
     "enumeration: bsSolid=0 bsClear=1"},
    {"TButtonLayout",
     "enumeration: blGlyphLeft=0 blGlyphRight=1 blGlyphTop=2 blGlyphBottom=3"},
    {"TColor",
     "constants: clBlack=0 clMaroon=128 clGreen=32768 clOlive=32896 clNavy=8388608 clPurple=8388736 "
     "clTeal=8421376 clGray=8421504 clSilver=12632256 clRed=255 clLime=65280 clYellow=65535 "
     "clBlue=16711680 clFuchsia=16711935 clAqua=16776960 clLtGray=12632256 clDkGray=8421504 "
     "clWhite=16777215 clScrollBar=-1 clBackground=-2 clActiveCaption=-3 clInactiveCaption=-4 "
     "clMenu=-5 clWindow=-6 clWindowFrame=-7 clMenuText=-8 clWindowText=-9 clCaptionText=-10 "
     "clActiveBorder=-11 clInactiveBorder=-12 clAppWorkSpace=-13 clHighlight=-14 clHighlightText=-15 "
     "clBtnFace=-16 clBtnShadow=-17 clGrayText=-18 clBtnText=-19 clInactiveCaptionText=-20 "
     "clBtnHighlight=-21 cl3DDkShadow=-22 cl3DLight=-23 clInfoText=-24 clInfoBk=-25"},
    {"TCursor",
     "constants: crDefault=0 crNone=-1 crArrow=-2 crCross=-3 crIBeam=-4 crSize=-5 crSizeNESW=-6 "
     "crSizeNS=-7 crSizeNWSE=-8 crSizeWE=-9 crUpArrow=-10 crHourGlass=-11 crDrag=-12 crNoDrop=-13 "
     "crHSplit=-14 crVSplit=-15 crMultiDrag=-16"},
    {"TDragMode",
     "enumeration: dmManual=0 dmAutomatic=1"},
    {"TFontPitch",
     "enumeration: fpDefault=0 fpVariable=1 fpFixed=2"},
    {"TFontStyles",
     "set: fsBold=1 fsItalic=2 fsUnderline=4 fsStrikeOut=8"},
    {"TFormBorderStyle",
     "enumeration: bsNone=0 bsSingle=1 bsSizeable=2 bsDialog=3 bsToolWindow=4 bsSizeToolWin=5"},
    {"TFormStyle",
     "enumeration: fsNormal=0 fsStayOnTop=1"},
    {"TModalResult",
     "constants: mrNone=0 mrOk=1 mrCancel=2 mrAbort=3 mrRetry=4 mrIgnore=5 mrYes=6 mrNo=7 mrAll=8"},
    {"TPanelBevel",
     "enumeration: bvNone=0 bvLowered=1 bvRaised=2"},
    {"TPenMode",
     "enumeration: pmBlack=0 pmWhite=1 pmNop=2 pmNot=3 pmCopy=4 pmNotCopy=5 pmMergePenNot=6 "
     "pmMaskPenNot=7 pmMergeNotPen=8 pmMaskNotPen=9 pmMerge=10 pmNotMerge=11 pmMask=12 pmNotMask=13 "
     "pmXor=14 pmNotXor=15"},
    {"TPenStyle",
     "enumeration: psSolid=0 psDash=1 psDot=2 psDashDot=3 psDashDotDot=4 psClear=5 psInsideFrame=6"},
    {"TPopupAlignment",
     "enumeration: paLeft=0 paRight=1 paCenter=2"},
    {"TPosition",
     "enumeration: poDesigned=0 poScreenCenter=1"},
    {"TTextLayout",
     "enumeration: tlTop=0 tlCenter=1 tlBottom=2"},
    {"TWindowState",
     "enumeration: wsNormal=0 wsMinimized=1 wsMaximized=2"},
};

// The tables the published properties read their names with, by type name.
const NameTable* table_named(std::string_view type) {
    // Goes through the classes of the table in order, and from each up through its parents, and
    // takes the first property whose table has this name: "TCursor" is found at TControl's Cursor.
    // An unregistered class gives null and its inner loop does not run. Many properties have no
    // table, hence the check before the name is read.
    for (const Published& p : everything)
        for (const ClassInfo* c = find_class(p.name); c; c = c->parent())
            for (const PropertyInfo& property : c->properties())
                if (property.names && property.names->type_name() == type) return property.names;
    // Means that no property of these classes uses a table of that name, which the caller turns
    // into a failed test.
    return nullptr;
}

class NameTables : public testing::TestWithParam<Names> {
protected:
    // Registers again and does not rely on PublishedClasses having run, because a filter can
    // select this suite alone.
    static void SetUpTestSuite() { register_everything(); }
};

// Checks the very table that a published property reads with, found through the classes, so a
// table that no property uses any longer fails at the lookup.
TEST_P(NameTables, HoldEveryNameWithItsValue) {
    const NameTable* table = table_named(GetParam().type);
    // Stops the test here, since the next line needs the table.
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(entries_of(*table), GetParam().entries);
}

// The type name ends the test's name, so it must appear once in the table and hold just letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Reader, NameTables, testing::ValuesIn(every_table),
                         [](const testing::TestParamInfo<Names>& info) { return std::string(info.param.type); });

}  // namespace
