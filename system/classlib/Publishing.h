// Publishing classes to the form reader: the runs of properties that controls publish alike, and the class library's units, each registering its classes at the end of its own file (register_standard_classes calls them, parents before their children).
#pragma once

#include <typeinfo>

#include "system/classlib/ClassRegistry.h"
#include "system/classlib/Controls.h"

namespace classlib {

// An event type's name, for messages about a method of the wrong type.
template <class E>
void register_event_name(const char* name) {
    register_event_type(typeid(E), name);
}

// Runs of TControl's and TWinControl's properties that the controls publish alike, each in the
// order the controls list them.
inline constexpr auto drag_settings = [](auto& b) {
    b.Property("DragCursor", &TControl::SetDragCursor, cursor_names()).Property("DragMode", &TControl::SetDragMode);
};
inline constexpr auto parent_settings = [](auto& b) {
    b.Property("ParentColor", &TControl::SetParentColor).Property("ParentFont", &TControl::SetParentFont);
};
inline constexpr auto hint_and_menu = [](auto& b) {
    b.Property("ParentShowHint", &TControl::SetParentShowHint).Property("PopupMenu", &TControl::SetPopupMenu);
};
inline constexpr auto tab_settings = [](auto& b) {
    b.template Property<Integer>("TabOrder", &TWinControl::SetTabOrder).Property("TabStop", &TWinControl::SetTabStop);
};
inline constexpr auto click_events = [](auto& b) {
    b.Property("OnClick", &TControl::SetOnClick).Property("OnDblClick", &TControl::SetOnDblClick);
};
inline constexpr auto drag_events = [](auto& b) {
    b.Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnEndDrag", &TControl::SetOnEndDrag);
};
inline constexpr auto focus_events = [](auto& b) {
    b.Property("OnEnter", &TWinControl::SetOnEnter).Property("OnExit", &TWinControl::SetOnExit);
};
inline constexpr auto key_events = [](auto& b) {
    b.Property("OnKeyDown", &TWinControl::SetOnKeyDown)
        .Property("OnKeyPress", &TWinControl::SetOnKeyPress)
        .Property("OnKeyUp", &TWinControl::SetOnKeyUp);
};
inline constexpr auto mouse_events = [](auto& b) {
    b.Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp);
};
// What a windowed control that takes the keyboard ends its list with.
inline constexpr auto windowed_events = [](auto& b) {
    b.Properties(drag_events).Properties(focus_events).Properties(key_events).Properties(mouse_events);
};

void register_classes_unit();         // TPersistent, TComponent; TNotifyEvent
void register_controls_unit();        // TControl; the mouse and key events, TAlign, TDragMode
void register_wincontrol_unit();      // TWinControl
void register_graphiccontrol_unit();  // TGraphicControl, TCustomControl
void register_timer_unit();           // TTimer
void register_graphics_unit();        // TGraphicsObject, TFont, TPen, TBrush and their enumerations
void register_graphic_unit();         // TGraphic
void register_bitmap_unit();          // TBitmap
void register_icon_unit();            // TIcon
void register_forms_unit();           // TCustomForm, TForm; the close events and the forms' enumerations
void register_menus_unit();           // TPopupMenu, TMenuItem; TPopupAlignment
void register_stdctrls_unit();        // TLabel, TButton, TCustomEdit, TEdit; TAlignment, TTextLayout
void register_buttons_unit();         // TBitBtn; TBitBtnKind, TButtonLayout
void register_extctrls_unit();        // TPanel; TPanelBevel
void register_spin_unit();            // TSpinButton, TSpinEdit

}  // namespace classlib
