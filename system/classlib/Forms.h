// Forms: TCustomForm and TForm, the program's top-level windows, read from their descriptions,
// scaled to the screen, shown plainly or modally, and closed by the library's rules.
#pragma once

#include <new>
#include <string_view>
#include <vector>

#include "system/classlib/Controls.h"
#include "system/classlib/Icon.h"
#include "system/classlib/Streams.h"

class TCustomForm;

using TModalResult = Integer;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrAll = 8;

// bsNone and bsSingle double as a panel's or a label's border style (TBorderStyle).
enum TFormBorderStyle : Byte { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBorderIconBit : Byte { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = Byte;
enum TFormStyle : Byte { fsNormal, fsStayOnTop };
enum TWindowState : Byte { wsNormal, wsMinimized, wsMaximized };
enum TPosition : Byte { poDesigned, poScreenCenter };

namespace classlib {

// Reads the stored description of the class named class_name into root: creates its components
// by class name, applies the stored properties through their writers in stored order, binds the
// events to root's methods by name and calls Loaded. Returns false when the program holds no
// description of that class; a damaged one raises EReadError.
using FormReader = bool (*)(TComponent* root, std::string_view class_name);
// The form-streaming unit installs its reader here when the program starts; returns the reader
// installed before (null for none). Without one, forms are built in code only.
FormReader set_form_reader(FormReader reader);
FormReader form_reader();

// Passed instead of nothing to make a form that reads no description (the platform's CreateNew).
struct CreateNewTag {};
inline constexpr CreateNewTag create_new{};

// Makes a form as TApplication::CreateForm does, without making it the application's: the C++
// constructor, then AfterConstruction. A failure frees what was made and goes on up.
template <class T>
T* make_form(TComponent* owner);

// The form whose window is window or holds it; null for none.
TCustomForm* form_of_window(HWND window);
// Every live form, oldest first.
const std::vector<TCustomForm*>& all_forms();

// The application's loop and every modal loop hand each message here: a key for a form's window
// goes to the form's keyboard interface first (see Messages.h), the rest is translated and
// dispatched. A library Exception raised while the message is handled goes to
// Application->HandleException; anything else goes on up.
void dispatch_message(MSG& msg);
// Tells a form of a focus change made since the last call (CM_FOCUSCHANGED to its controls and
// its ActiveControl); the loops call it after each message.
void note_focus_change();

// The cell height of font on the screen, as GDI measures it.
int screen_text_height(TFont* font);

}  // namespace classlib

// The form of control's top-level parent; null when that is no form.
TCustomForm* GetParentForm(TControl* control);

// A top-level windowed control whose window is owned by the application window (so it has no
// task-bar entry of its own). The core's top-level windows have no frame of their own, so the
// form's size is its client size and ClientWidth equals Width.
//
// Construction has two steps, because a C++ base cannot reach its derived class while it is being
// built: the constructor makes the empty form, and AfterConstruction (called by CreateForm and
// make_form) reads the class's description, scales it to the screen and raises OnCreate. Freeing
// the form raises OnDestroy while the whole object is still intact, however it is freed.
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    TCustomForm(TComponent* AOwner, classlib::CreateNewTag);
    ~TCustomForm() override;
    const char* ClassName() const override { return "TCustomForm"; }

    // TObject's allocation, out of line: a compiler that sees it behind these takes the
    // destroying delete below for a mismatch.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* p) noexcept;
    static void operator delete(void*, void*) noexcept {}
    // Every delete of a form passes here (Free, the owner's teardown, Release): BeforeDestruction
    // first, then the destructors.
    void operator delete(TCustomForm* form, std::destroying_delete_t);

    // Reads the description (unless made with create_new), scales, then OnCreate. An Exception
    // raised by OnCreate is shown through Application->HandleException and the form stays.
    virtual void AfterConstruction();
    // OnDestroy, for a form whose OnCreate has run; an Exception from it is shown, not raised.
    virtual void BeforeDestruction();

    TFormBorderStyle BorderStyle() const { return border_style_; }
    void SetBorderStyle(TFormBorderStyle value);
    // A dialog or tool frame never has minimize or maximize boxes, whatever the set holds.
    TBorderIcons BorderIcons() const { return border_icons_; }
    void SetBorderIcons(TBorderIcons value);
    TFormStyle FormStyle() const { return form_style_; }
    void SetFormStyle(TFormStyle value);
    // How the form shows when it becomes visible: wsMinimized shows it minimized without
    // activating it. Follows the window when the user or the program minimizes or restores it.
    TWindowState WindowState() const { return window_state_; }
    void SetWindowState(TWindowState value);
    // poScreenCenter centres the form on the screen each time it is shown.
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    // The form's own icon; empty unless the description gives one.
    TIcon* Icon() const { return icon_; }
    void SetIcon(TIcon* value) { icon_->Assign(value); }
    // The icon the form stands for: its own, else the application's.
    HICON GetIconHandle();
    // The resolution and the form font's text height the description was designed with; after
    // scaling, the screen's.
    Integer PixelsPerInch() const { return pixels_per_inch_; }
    void SetPixelsPerInch(int value);
    Integer TextHeight() const { return text_height_; }
    void SetTextHeight(int value) { text_height_ = Integer(value); }
    // The control that has, or gets when the form is activated, the keyboard focus; null for none.
    TWinControl* ActiveControl() const;
    void SetActiveControl(TWinControl* value);
    // The form's OnKeyDown sees a key before the focused control does.
    bool KeyPreview() const { return key_preview_; }
    void SetKeyPreview(bool value) { key_preview_ = value; }
    TModalResult ModalResult() const { return modal_result_; }
    void SetModalResult(TModalResult value) { modal_result_ = value; }
    // Whether the form's window is the active window.
    bool Active() const;
    bool Modal() const { return modal_; }

    // Visible, then to the top of its band (stay-on-top forms stay above the others).
    void Show();
    void Hide() { SetVisible(false); }
    // The close rules: OnCloseQuery may refuse; the action starts as caHide and OnClose may change
    // it; caNone does nothing, caHide hides, caMinimize minimizes, caFree frees the form later.
    // For the application's main form any action but caNone ends the application instead. A modal
    // form's showing ends with mrCancel, and its OnCloseQuery and OnClose run as it ends.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the message now being handled is done.
    void Release();
    // Raises EInvalidOperation "Cannot make a visible window modal" for a form that is visible,
    // disabled or already modal. Shows and activates the form, disables the program's other visible
    // top-level windows (hidden ones such as the tray's and the timers' go on working), and runs a
    // nested loop until ModalResult is not mrNone or the application is told to end (mrCancel; the
    // outer loop still ends). Then the form is hidden, the windows are enabled again and the window
    // active before is activated again.
    TModalResult ShowModal();

    // Moves the focus to the next (or previous) control in tab order that can take it.
    void SelectNext(TWinControl* current, bool forward, bool check_tab_stop);
    void SetFocus() override;

    const TNotifyEvent& OnCreate() const { return on_create_; }
    void SetOnCreate(const TNotifyEvent& value) { on_create_ = value; }
    const TNotifyEvent& OnDestroy() const { return on_destroy_; }
    void SetOnDestroy(const TNotifyEvent& value) { on_destroy_ = value; }
    const TNotifyEvent& OnShow() const { return on_show_; }
    void SetOnShow(const TNotifyEvent& value) { on_show_ = value; }
    const TNotifyEvent& OnHide() const { return on_hide_; }
    void SetOnHide(const TNotifyEvent& value) { on_hide_ = value; }
    const TNotifyEvent& OnActivate() const { return on_activate_; }
    void SetOnActivate(const TNotifyEvent& value) { on_activate_ = value; }
    const TNotifyEvent& OnDeactivate() const { return on_deactivate_; }
    void SetOnDeactivate(const TNotifyEvent& value) { on_deactivate_ = value; }
    const TCloseEvent& OnClose() const { return on_close_; }
    void SetOnClose(const TCloseEvent& value) { on_close_ = value; }
    const TCloseQueryEvent& OnCloseQuery() const { return on_close_query_; }
    void SetOnCloseQuery(const TCloseQueryEvent& value) { on_close_query_ = value; }

    void WndProc(TMessage& message) override;

protected:
    // The reading step of AfterConstruction: asks the installed reader for this class's
    // description. True when one was read; a form without one is made as its code makes it.
    virtual bool ReadDescription();
    // Font to the screen's resolution, then, if the text height changed, every position and size.
    void ScaleToScreen();
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void VisibleChanged() override;
    void Notification(TComponent* component, bool removing) override;
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();

private:
    friend void classlib::dispatch_message(MSG&);
    friend void classlib::note_focus_change();
    void init();
    void apply_styles();
    int show_command() const;
    bool close_modal();
    void activated(bool active);
    void focus_moved(TWinControl* control);
    bool dialog_message(MSG& msg);
    bool dialog_key(TWinControl* focused, Word key, LPARAM key_data);
    bool dialog_char(char ch, LPARAM key_data);
    TWinControl* control_of_window(HWND window);
    bool holds(const TControl* control) const;
    void scale_controls(TWinControl* parent, int m, int d);

    TFormBorderStyle border_style_ = bsSizeable;
    TBorderIcons border_icons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle form_style_ = fsNormal;
    TWindowState window_state_ = wsNormal;
    TPosition position_ = poDesigned;
    TIcon* icon_ = nullptr;
    Integer pixels_per_inch_ = 0;
    Integer text_height_ = 0;
    TWinControl* active_control_ = nullptr;
    bool key_preview_ = false;
    TModalResult modal_result_ = mrNone;
    bool modal_ = false;
    bool reads_description_ = true;
    bool constructed_ = false;
    bool created_ = false;
    bool creating_window_ = false;
    bool following_window_ = false;  // Visible taken over from the window, not pushed to it
    TNotifyEvent on_create_;
    TNotifyEvent on_destroy_;
    TNotifyEvent on_show_;
    TNotifyEvent on_hide_;
    TNotifyEvent on_activate_;
    TNotifyEvent on_deactivate_;
    TCloseEvent on_close_;
    TCloseQueryEvent on_close_query_;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    const char* ClassName() const override { return "TForm"; }
};

template <class T>
T* classlib::make_form(TComponent* owner) {
    T* form = new T(owner);
    try {
        form->AfterConstruction();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}
