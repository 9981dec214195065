// The published face of TCustomForm and TForm for the form reader, and the names of their settings.
#include "system/classlib/ClassRegistry.h"
#include "system/classlib/Forms.h"

namespace classlib {

// Tells the form reader how text in a stored form description becomes calls on a live form. It
// first registers the names of the form's enumerated settings and of the border icon set, then
// binds property names to the writers of TCustomForm and its ancestors, and event names to their
// setters. Font and Icon are reached through their getters instead, because the form owns those
// objects and their own properties are filled in place. TForm is registered last, on top of
// TCustomForm.
void register_form_classes() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a repeated or nested call returns at once and nothing is
    // registered twice. An exception further down would leave the flag set, and a later call would
    // not try again.
    done = true;
    // Also the names a panel's BorderStyle (bsNone, bsSingle) is read with: one type, one table.
    register_enum<TFormBorderStyle>("TFormBorderStyle",
                                    {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable},
                                     {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow},
                                     {"bsSizeToolWin", bsSizeToolWin}});
    register_enum<TFormStyle>("TFormStyle", {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}});
    // The names map to the enumerators themselves, so "wsMaximized" reads as 2 here and would
    // follow a reordering of TWindowState.
    register_enum<TWindowState>("TWindowState",
                                {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}});
    register_enum<TPosition>("TPosition", {{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}});
    // TBorderIcons is only another name for Byte, so its type cannot identify a name table; the
    // table is therefore kept and handed to the BorderIcons property by hand. Its values are bits
    // that combine: biSystemMenu with biMinimize gives 1 | 2 = 3.
    const NameTable& border_icons = register_names(
        "TBorderIcons", NameTable::Kind::set,
        {{"biSystemMenu", biSystemMenu}, {"biMinimize", biMinimize}, {"biMaximize", biMaximize}});

    // In the order a stored form writes them; PixelsPerInch and TextHeight come last there.
    RegisterClass<TCustomForm, TWinControl>("TCustomForm")
        .Property("ActiveControl", &TCustomForm::SetActiveControl)
        .Property("BorderIcons", &TCustomForm::SetBorderIcons, border_icons)
        .Property("BorderStyle", &TCustomForm::SetBorderStyle)
        .Property("Caption", &TControl::SetCaption)
        .Property<Integer>("ClientHeight", &TControl::SetClientHeight)
        .Property<Integer>("ClientWidth", &TControl::SetClientWidth)
        .Property("Color", &TControl::SetColor, color_names())
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("FormStyle", &TCustomForm::SetFormStyle)
        .Object("Icon", &TCustomForm::Icon)
        .Property("KeyPreview", &TCustomForm::SetKeyPreview)
        .Property("Position", &TCustomForm::SetPosition)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property("Visible", &TControl::SetVisible)
        .Property("WindowState", &TCustomForm::SetWindowState)
        .Property("OnActivate", &TCustomForm::SetOnActivate)
        .Property("OnClick", &TControl::SetOnClick)
        .Property("OnClose", &TCustomForm::SetOnClose)
        .Property("OnCloseQuery", &TCustomForm::SetOnCloseQuery)
        .Property("OnCreate", &TCustomForm::SetOnCreate)
        .Property("OnDblClick", &TControl::SetOnDblClick)
        .Property("OnDragDrop", &TControl::SetOnDragDrop)
        .Property("OnDragOver", &TControl::SetOnDragOver)
        .Property("OnDeactivate", &TCustomForm::SetOnDeactivate)
        .Property("OnDestroy", &TCustomForm::SetOnDestroy)
        .Property("OnHide", &TCustomForm::SetOnHide)
        .Property("OnKeyDown", &TWinControl::SetOnKeyDown)
        .Property("OnKeyPress", &TWinControl::SetOnKeyPress)
        .Property("OnKeyUp", &TWinControl::SetOnKeyUp)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseMove", &TControl::SetOnMouseMove)
        .Property("OnMouseUp", &TControl::SetOnMouseUp)
        .Property("OnShow", &TCustomForm::SetOnShow)
        .Property<Integer>("PixelsPerInch", &TCustomForm::SetPixelsPerInch)
        .Property<Integer>("TextHeight", &TCustomForm::SetTextHeight);
    // TForm adds no properties of its own, but it needs an entry under the name its ClassName
    // returns.
    RegisterClass<TForm, TCustomForm>("TForm");
}

}  // namespace classlib
