// The published face of the standard controls, the panel, the bit button, the spin edit and the pop-up menus, and the names of their settings.
#include "system/classlib/Buttons.h"
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/Controls.h"
#include "system/classlib/ExtCtrls.h"
#include "system/classlib/Forms.h"
#include "system/classlib/Menus.h"
#include "system/classlib/Spin.h"
#include "system/classlib/StdCtrls.h"

namespace classlib {
namespace {

// An item read inside a menu joins its items, one read inside an item joins that item's; the
// reader creates them in stored order, so Add keeps that order.
bool place_menu_item(TMenuItem& item, TComponent* enclosing) {
    // A null `enclosing` needs no test of its own: dynamic_cast gives null for it, so both
    // branches are skipped and the result is false. The menu itself takes no items directly; the
    // new item goes to the object that Items() returns.
    if (auto* menu = dynamic_cast<TPopupMenu*>(enclosing)) {
        menu->Items()->Add(&item);
        return true;
    }
    // This branch builds submenus. For a menu that stores item A with B and C inside it, A arrives
    // with the menu as `enclosing` and is added to the menu's items, then B and C arrive with A as
    // `enclosing` and are added to A, in that order.
    if (auto* parent = dynamic_cast<TMenuItem*>(enclosing)) {
        parent->Add(&item);
        return true;
    }
    // Inside any other component, or inside none, the item is added nowhere and the false result
    // tells the caller so.
    return false;
}

// A stored ModalResult is a number, but a hand-written description may name it.
const NameTable& modal_result_names() {
    // The table is registered on the first call and the reference kept, so later calls hand back
    // the same table and do not register the names again. The first call comes while the button's
    // ModalResult is being described. Values come from the constants themselves, so a changed
    // constant needs no change here, but a new one needs its own pair.
    static const NameTable& table = register_names(
        "TModalResult", NameTable::Kind::constants,
        {{"mrNone", mrNone}, {"mrOk", mrOk}, {"mrCancel", mrCancel}, {"mrAbort", mrAbort}, {"mrRetry", mrRetry},
         {"mrIgnore", mrIgnore}, {"mrYes", mrYes}, {"mrNo", mrNo}, {"mrAll", mrAll}});
    return table;
}

// These tables are tied to a C++ type through the template argument, so a property whose setter
// takes such a type is described below with no table named beside it. Colors, cursors and modal
// results are named constants rather than types registered here, which is why their properties
// pass a table explicitly.
void register_control_enums() {
    // Each pair gives the stored spelling and the enumerator it stands for. The strings are
    // written out by hand, so an enumerator added to the type has no name here until a pair is
    // added too.
    register_enum<TAlignment>("TAlignment",
                              {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}});
    register_enum<TTextLayout>("TTextLayout", {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
    register_enum<TPanelBevel>("TPanelBevel", {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}});
    // The spelling follows the enumerator exactly, so this is bkOK with two capitals while the
    // modal result is mrOk.
    register_enum<TBitBtnKind>("TBitBtnKind", {{"bkCustom", bkCustom}, {"bkOK", bkOK}, {"bkCancel", bkCancel},
                                               {"bkHelp", bkHelp}, {"bkYes", bkYes}, {"bkNo", bkNo},
                                               {"bkClose", bkClose}, {"bkAbort", bkAbort}, {"bkRetry", bkRetry},
                                               {"bkIgnore", bkIgnore}, {"bkAll", bkAll}});
    register_enum<TButtonLayout>("TButtonLayout", {{"blGlyphLeft", blGlyphLeft}, {"blGlyphRight", blGlyphRight},
                                                   {"blGlyphTop", blGlyphTop}, {"blGlyphBottom", blGlyphBottom}});
    register_enum<TPopupAlignment>("TPopupAlignment", {{"paLeft", paLeft}, {"paRight", paRight}, {"paCenter", paCenter}});
}

// A class lists its settings even where the setter belongs to TControl or TWinControl, and so
// decides for itself which of them it publishes: the label lists Color and OnDblClick, while the
// button has the same setters within reach and lists neither.
void register_labels_and_buttons() {
    // Property names a setter that receives the stored value, while Object names an accessor, so
    // settings below Font go to the font the label already has. The label is a TGraphicControl,
    // not a TWinControl, hence no TabOrder, TabStop, focus or key events. The drag events depend
    // on each other: TControl::DragOver refuses when OnDragOver has no handler, and a drop is
    // delivered only after an accepting answer, so a stored OnDragDrop alone does not make the
    // label a drop target.
    RegisterClass<TLabel, TGraphicControl>("TLabel")
        .Property("Align", &TControl::SetAlign)
        .Property("Alignment", &TLabel::SetAlignment)
        .Property("AutoSize", &TLabel::SetAutoSize)
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor, color_names())
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("FocusControl", &TLabel::SetFocusControl)
        .Object("Font", &TControl::Font)
        .Property("ParentColor", &TControl::SetParentColor)
        .Property("ParentFont", &TControl::SetParentFont)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ShowAccelChar", &TLabel::SetShowAccelChar)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property("Transparent", &TLabel::SetTransparent)
        .Property("Layout", &TLabel::SetLayout)
        .Property("Visible", &TControl::SetVisible)
        .Property("WordWrap", &TLabel::SetWordWrap)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp);

    // TBitBtn names this class as its parent, so a setting added to or removed from this chain
    // changes the bit button as well. TabOrder states its value type as Integer by hand, where the
    // other properties leave the type to be deduced from the setter. ModalResult carries its own
    // table, so a description may hold either a number or a name such as mrOk.
    RegisterClass<TButton, TCustomControl>("TButton")
        .Property("Cancel", &TButton::SetCancel)
        .Property("Caption", &TControl::SetCaption)
        .Property("Default", &TButton::SetDefault)
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("ModalResult", &TButton::SetModalResult, modal_result_names())
        .Property("ParentFont", &TControl::SetParentFont)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property<Integer>("TabOrder", &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::SetTabStop)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnEnter", &TWinControl::SetOnEnter)
        .Property("OnExit", &TWinControl::SetOnExit)
        .Property("OnKeyDown", &TWinControl::SetOnKeyDown)
        .Property("OnKeyPress", &TWinControl::SetOnKeyPress)
        .Property("OnKeyUp", &TWinControl::SetOnKeyUp)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp);

    // The rest of the bit button's face is the push button's, found through the parent.
    RegisterClass<TBitBtn, TButton>("TBitBtn")
        .Object("Glyph", &TBitBtn::Glyph)
        .Property("Kind", &TBitBtn::SetKind)
        .Property("Layout", &TBitBtn::SetLayout)
        .Property("Margin", &TBitBtn::SetMargin)
        .Property("NumGlyphs", &TBitBtn::SetNumGlyphs)
        .Property("Spacing", &TBitBtn::SetSpacing);
}

// The panel stands alone in its group because no other class described here has it as a parent.
void register_panel() {
    // BevelInner and BevelOuter are two settings that share the one set of TPanelBevel names,
    // while BevelWidth and BorderWidth have no names registered here. The panel can take focus, so
    // it lists TabOrder, TabStop, OnEnter and OnExit, but this chain has no key events, unlike
    // those of the button and the edits.
    RegisterClass<TPanel, TCustomControl>("TPanel")
        .Property("Align", &TControl::SetAlign)
        .Property("Alignment", &TPanel::SetAlignment)
        .Property("BevelInner", &TPanel::SetBevelInner)
        .Property("BevelOuter", &TPanel::SetBevelOuter)
        .Property("BevelWidth", &TPanel::SetBevelWidth)
        .Property("BorderWidth", &TPanel::SetBorderWidth)
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor, color_names())
        .Object("Font", &TControl::Font)
        .Property("ParentColor", &TControl::SetParentColor)
        .Property("ParentFont", &TControl::SetParentFont)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property<Integer>("TabOrder", &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::SetTabStop)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnEnter", &TWinControl::SetOnEnter)
        .Property("OnExit", &TWinControl::SetOnExit)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp);
}

// The shared parent is described first, then the two classes that name it, with the spin button
// between them.
void register_edits() {
    // This entry publishes nothing itself. It gives TEdit and TSpinEdit a registered parent, and
    // each of them lists the TCustomEdit settings it wants. A property added here would be found
    // through the parent by both, so a setting meant for only one of them belongs in that class's
    // own chain.
    RegisterClass<TCustomEdit, TCustomControl>("TCustomEdit");
    // The content is stored under the name Text and goes through SetText; there is no Caption in
    // this chain, as there is for the label, the button and the panel.
    RegisterClass<TEdit, TCustomEdit>("TEdit")
        .Property("AutoSelect", &TCustomEdit::SetAutoSelect)
        .Property("Color", &TControl::SetColor, color_names())
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("MaxLength", &TCustomEdit::SetMaxLength)
        .Property("ParentColor", &TControl::SetParentColor)
        .Property("ParentFont", &TControl::SetParentFont)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ReadOnly", &TCustomEdit::SetReadOnly)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property<Integer>("TabOrder", &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::SetTabStop)
        .Property("Text", &TControl::SetText)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnChange", &TCustomEdit::SetOnChange)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnEnter", &TWinControl::SetOnEnter)
        .Property("OnExit", &TWinControl::SetOnExit)
        .Property("OnKeyDown", &TWinControl::SetOnKeyDown)
        .Property("OnKeyPress", &TWinControl::SetOnKeyPress)
        .Property("OnKeyUp", &TWinControl::SetOnKeyUp)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp);

    // The two halves report through separate events, OnUpClick and OnDownClick, so the general
    // OnClick is not listed. FocusControl has the same name as the label's setting but goes to a
    // setter of this class, so a change to one does not reach the other.
    RegisterClass<TSpinButton, TCustomControl>("TSpinButton")
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("FocusControl", &TSpinButton::SetFocusControl)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property<Integer>("TabOrder", &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::SetTabStop)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnDownClick", &TSpinButton::SetOnDownClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnEnter", &TWinControl::SetOnEnter)
        .Property("OnExit", &TWinControl::SetOnExit)
        .Property("OnUpClick", &TSpinButton::SetOnUpClick);

    // Value comes after MinValue and MaxValue, so a stored Value is held within the stored bounds.
    RegisterClass<TSpinEdit, TCustomEdit>("TSpinEdit")
        .Property("AutoSelect", &TCustomEdit::SetAutoSelect)
        .Property("Color", &TControl::SetColor, color_names())
        .Property("DragCursor", &TControl::SetDragCursor, cursor_names())
        .Property("DragMode", &TControl::SetDragMode)
        .Property("EditorEnabled", &TSpinEdit::SetEditorEnabled)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("Increment", &TSpinEdit::SetIncrement)
        .Property("MaxLength", &TCustomEdit::SetMaxLength)
        .Property("MaxValue", &TSpinEdit::SetMaxValue)
        .Property("MinValue", &TSpinEdit::SetMinValue)
        .Property("ParentColor", &TControl::SetParentColor)
        .Property("ParentFont", &TControl::SetParentFont)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ReadOnly", &TCustomEdit::SetReadOnly)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property<Integer>("TabOrder", &TWinControl::SetTabOrder)
        .Property("TabStop", &TWinControl::SetTabStop)
        .Property("Value", &TSpinEdit::SetValue)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnChange", &TCustomEdit::SetOnChange)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag)
        .Property("OnEnter", &TWinControl::SetOnEnter)
        .Property("OnExit", &TWinControl::SetOnExit)
        .Property("OnKeyDown", &TWinControl::SetOnKeyDown)
        .Property("OnKeyPress", &TWinControl::SetOnKeyPress)
        .Property("OnKeyUp", &TWinControl::SetOnKeyUp)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp);
}

// Both classes descend from TComponent rather than TControl, so none of the shared control
// settings such as hints, dragging or fonts appear here. Caption, Enabled and Visible on an item
// are TMenuItem's own setters, not the TControl ones that have the same names.
void register_menus() {
    // The items are no property: each is stored as an object inside the menu and placed there.
    RegisterClass<TPopupMenu, TComponent>("TPopupMenu")
        .Property("Alignment", &TPopupMenu::SetAlignment)
        .Property("AutoPopup", &TPopupMenu::SetAutoPopup)
        .Property("OnPopup", &TPopupMenu::SetOnPopup);
    // Placement hands place_menu_item to the registry as the way to attach an item to what
    // encloses it. Without it, an item's settings would still be described, but nothing here would
    // link the item to its menu or parent item.
    RegisterClass<TMenuItem, TComponent>("TMenuItem")
        .Property("Caption", &TMenuItem::SetCaption)
        .Property("Checked", &TMenuItem::SetChecked)
        .Property("Default", &TMenuItem::SetDefault)
        .Property("Enabled", &TMenuItem::SetEnabled)
        .Property("Visible", &TMenuItem::SetVisible)
        .Property("OnClick", &TMenuItem::SetOnClick)
        .Placement(&place_menu_item);
}

}  // namespace

// This is the way in from outside: everything above it is local to the file and nothing registers
// itself at program start. It has to run before a stored form that uses these classes is read, and
// calling it again does no harm because the later calls return at once.
void register_control_classes() {
    // The flag starts from a constant, so it is already false however early in the program's start
    // the first call comes.
    static bool done = false;
    if (done) return;
    // Set before the work rather than after it, so a call that came back here during registration
    // would return instead of starting over. The flag therefore means that registration has begun,
    // not that it has finished.
    done = true;
    // The enumerations go first, so their names are in place before any property that uses one is
    // described.
    register_control_enums();
    register_menus();
    // The cursor and modal result tables need no step of their own in this list: each is made when
    // a property chain first asks for it, and the label's DragCursor is the first here to ask for
    // the cursors.
    register_labels_and_buttons();
    register_panel();
    // The four class groups do not depend on each other for parents: TBitBtn follows TButton in
    // one group, and TEdit and TSpinEdit follow TCustomEdit in this one. A new class that descends
    // from one of these should be described after its parent to keep that order.
    register_edits();
}

}  // namespace classlib
