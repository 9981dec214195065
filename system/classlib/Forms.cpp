// TCustomForm: the form's window and frame, showing and hiding, activation, closing and its life; at the end, what it publishes to the form reader.
#include "system/classlib/Forms.h"

#include <algorithm>
#include <utility>

#include "system/classlib/Application.h"
#include "system/classlib/Publishing.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// Runs a form from its construction to its release and keeps its fields in step with its window.
// Construction enters the form in one shared list; AfterConstruction then lets the installed
// reader fill it in, scales it, shows it if the description asks for that, and raises OnCreate.
// Setters push changes to the window while WndProc carries window messages back into the same
// fields, and flags such as following_window_ and creating_window_ keep one direction from setting
// off the other. Release frees the form through a posted message, so a form can ask for it from
// its own handlers.
FormReader g_reader = nullptr;

// A static inside the function exists from the first call on, so even a form made during static
// initialisation finds the list.
std::vector<TCustomForm*>& forms() {
    static std::vector<TCustomForm*> list;
    return list;
}

// The bits that apply_styles may replace on a living window; it leaves the others as the window
// has them.
constexpr DWORD frame_styles = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                               WS_MAXIMIZEBOX;
// WS_EX_TOPMOST is not among them: CreateParams sets it for a new window, and SetFormStyle changes
// it later through SetWindowPos.
constexpr DWORD frame_ex_styles = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;

}  // namespace

// Returns the reader that was set before, so a caller can put it back. With nullptr, forms are
// made without reading a description.
FormReader set_form_reader(FormReader reader) { return std::exchange(g_reader, reader); }
FormReader form_reader() { return g_reader; }

// This is the living list and not a copy: making or freeing a form while walking it invalidates
// the iterators.
const std::vector<TCustomForm*>& all_forms() { return forms(); }

TCustomForm* form_of_window(HWND window) {
    while (window != HWND{} && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    if (window == HWND{}) return nullptr;
    // Reached with a window that is not a child. The climb stops there because GetParent of such a
    // window gives its owner, which may be another form. Forms without a window are passed over.
    for (TCustomForm* form : forms())
        if (form->HandleAllocated() && form->Handle() == window) return form;
    return nullptr;
}

}  // namespace classlib

// A form passed in comes back itself. The result is null when the topmost parent is not a form.
TCustomForm* GetParentForm(TControl* control) {
    if (!control) return nullptr;
    while (control->Parent()) control = control->Parent();
    return dynamic_cast<TCustomForm*>(control);
}

// ---- life ----------------------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) { init(); }

TCustomForm::TCustomForm(TComponent* AOwner, classlib::CreateNewTag) : TWinControl(AOwner) {
    // AfterConstruction sees this flag and skips reading, scaling and the showing that follows;
    // OnCreate is still raised.
    reads_description_ = false;
    init();
}

void TCustomForm::init() {
    classlib::forms().push_back(this);
    icon_ = new TIcon;
    SetControlStyle(ControlStyle() | csAcceptsControls);
    following_window_ = true;  // nothing to hide yet, and no OnHide for a form being made
    SetVisible(false);
    following_window_ = false;
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    // Starting at the screen's own value means a description that stores no PixelsPerInch gets no
    // resolution change of its font in ScaleToScreen.
    pixels_per_inch_ = classlib::screen_pixels_per_inch();
}

TCustomForm::~TCustomForm() {
    // The form leaves the list before anything is torn down, so form_of_window cannot return one
    // that is half destroyed.
    std::erase(classlib::forms(), this);
    delete icon_;
    icon_ = nullptr;
}

// Storage comes from TObject's allocator and must go back to it, which the destroying delete below
// does as well.
void* TCustomForm::operator new(std::size_t size) { return TObject::operator new(size); }
void TCustomForm::operator delete(void* p) noexcept { TObject::operator delete(p); }

// With a destroying delete the language does not run the destructor, so this function has to.
// BeforeDestruction comes first, while the object is still whole, so an OnDestroy handler can use
// the complete form.
void TCustomForm::operator delete(TCustomForm* form, std::destroying_delete_t) {
    form->BeforeDestruction();
    // Finds the start of the most derived object, which is the address that was allocated. It must
    // be taken before the destructor runs, since the object's dynamic type is gone afterwards.
    void* whole = dynamic_cast<void*>(form);
    form->~TCustomForm();
    TObject::operator delete(whole);
}

void TCustomForm::AfterConstruction() {
    if (constructed_) return;
    // Set before the reading, so that a second call does nothing, even one made during the reading
    // or after it failed.
    constructed_ = true;
    if (reads_description_) {
        // Holds back the form's own alignment through both reading and scaling; ScaleToScreen does
        // the same only for the containers inside the form. Each way out must call EnableAlign
        // once to balance this.
        DisableAlign();
        try {
            // A form without a description was laid out in code and is not scaled.
            if (ReadDescription()) ScaleToScreen();
        } catch (...) {
            EnableAlign();
            throw;
        }
        EnableAlign();
        // A description that stores Visible true shows the form once it is complete.
        if (Visible() && !(HandleAllocated() && IsWindowVisible(Handle()))) VisibleChanged();
    }
    // Set after the reading and before OnCreate: a form whose description failed gets no
    // OnDestroy, while one whose OnCreate handler raised an error still does.
    created_ = true;
    DoCreate();
}

void TCustomForm::BeforeDestruction() {
    if (created_) DoDestroy();
}

// False also when no reader is installed; the form then counts as made in code.
bool TCustomForm::ReadDescription() {
    classlib::FormReader reader = classlib::form_reader();
    return reader && reader(this, ClassName());
}

// Errors of the creation and destruction events are shown, so that one faulty handler neither
// loses a form nor leaves one half freed.
void TCustomForm::DoCreate() {
    try {
        on_create_(this);
    } catch (Exception&) {
        // Without an Application nothing can show the error, so it goes on to the caller.
        // Exceptions not derived from Exception are not caught here at all.
        if (!Application) throw;
        Application->HandleException(this);
    }
}

void TCustomForm::DoDestroy() {
    try {
        on_destroy_(this);
    } catch (Exception&) {
        if (!Application) throw;
        Application->HandleException(this);
    }
}

void TCustomForm::DoShow() { on_show_(this); }
void TCustomForm::DoHide() { on_hide_(this); }
// The handler receives the action by reference, and Close acts on whatever it leaves there.
void TCustomForm::DoClose(TCloseAction& action) { on_close_(this, action); }
void TCustomForm::Activate() { on_activate_(this); }
void TCustomForm::Deactivate() { on_deactivate_(this); }

void TCustomForm::Notification(TComponent* component, bool removing) {
    TWinControl::Notification(component, removing);
    // Otherwise the pointer would outlive the control. Only addresses are compared, so the
    // component being removed is not used as a control.
    if (removing && static_cast<const void*>(component) == static_cast<const void*>(active_control_))
        active_control_ = nullptr;
}

// ---- the window ----------------------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // A form is a top-level window, so what the base set for a child is taken off again. Without
    // WS_VISIBLE the window is made hidden, and VisibleChanged shows it once OnShow has run.
    params.Style &= ~(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS);
    params.ExStyle &= ~classlib::frame_ex_styles;
    switch (border_style_) {
        case bsNone: params.Style |= WS_POPUP; break;
        case bsSingle:
        case bsToolWindow: params.Style |= WS_CAPTION; break;
        case bsSizeable:
        case bsSizeToolWin: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog:
            params.Style |= WS_POPUP | WS_CAPTION;
            params.ExStyle |= WS_EX_DLGMODALFRAME;
            break;
    }
    if (border_style_ == bsToolWindow || border_style_ == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
    if (border_style_ != bsNone && (border_icons_ & biSystemMenu)) params.Style |= WS_SYSMENU;
    // Only these two styles get the boxes; for dialogs and tool windows biMinimize and biMaximize
    // have no effect.
    if (border_style_ == bsSingle || border_style_ == bsSizeable) {
        if (border_icons_ & biMinimize) params.Style |= WS_MINIMIZEBOX;
        if (border_icons_ & biMaximize) params.Style |= WS_MAXIMIZEBOX;
    }
    if (form_style_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
    // For a window without WS_CHILD this is the owner, not a parent: the form stays above the
    // application's window and is hidden when that is minimized.
    params.WndParent = Application ? Application->Handle() : HWND{};
}

void TCustomForm::CreateWnd() {
    // While this is set, WndProc does not let the size and show messages sent during creation
    // change the window state or Visible. It must be cleared on failure too, or the form would go
    // on ignoring them.
    creating_window_ = true;
    try {
        TWinControl::CreateWnd();
    } catch (...) {
        creating_window_ = false;
        throw;
    }
    creating_window_ = false;
}

// A frame setting changed after the window was made: the window takes the new styles at once.
void TCustomForm::apply_styles() {
    // Without a window nothing is lost: CreateParams reads the same fields when the window is
    // made.
    if (!HandleAllocated()) return;
    TCreateParams params;
    CreateParams(params);
    HWND h = Handle();
    DWORD style = DWORD(GetWindowLong(h, GWL_STYLE));
    using classlib::frame_ex_styles, classlib::frame_styles;
    // Bits outside the mask keep the window's current values. WS_VISIBLE, for one, is missing from
    // the fresh params and would be lost if they were written whole.
    SetWindowLong(h, GWL_STYLE, LONG((style & ~frame_styles) | (params.Style & frame_styles)));
    DWORD ex = DWORD(GetWindowLong(h, GWL_EXSTYLE));
    SetWindowLong(h, GWL_EXSTYLE, LONG((ex & ~frame_ex_styles) | (params.ExStyle & frame_ex_styles)));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
    if (value == border_style_) return;
    border_style_ = value;
    apply_styles();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
    // Unknown bits are dropped before the comparison, so a value that differs only in those counts
    // as no change.
    value &= biSystemMenu | biMinimize | biMaximize;
    if (value == border_icons_) return;
    border_icons_ = value;
    apply_styles();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
    if (value == form_style_) return;
    form_style_ = value;
    if (HandleAllocated())
        SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetPixelsPerInch(int value) {
    // Zero and negative values are ignored because ScaleToScreen divides by this number.
    if (value > 0) pixels_per_inch_ = Integer(value);
}

// The form's own icon comes first, then the application's, and a null handle when there is
// neither.
HICON TCustomForm::GetIconHandle() {
    if (!icon_->Empty()) return icon_->Handle();
    return Application ? Application->Icon()->Handle() : HICON{};
}

// ---- showing and hiding --------------------------------------------------------------------------

int TCustomForm::show_command() const {
    switch (window_state_) {
        case wsMinimized: return SW_SHOWMINNOACTIVE;
        case wsMaximized: return SW_SHOWMAXIMIZED;
        default: return SW_SHOWNORMAL;
    }
}

void TCustomForm::VisibleChanged() {
    // While the description is being read, Visible is only stored: no event and no window for a
    // form still incomplete. AfterConstruction calls this again when everything is in place.
    if (ComponentState() & csLoading) return;
    if (Visible()) {
        // OnShow comes before the window appears, so its handler can still change the size, the
        // window state or the active control used below.
        DoShow();
        // The window is already being shown by someone else's ShowWindow, so only the event was
        // due.
        if (following_window_) return;
        // A form 400 wide on a screen 1024 wide gets Left (1024 - 400) / 2 = 312. One larger than
        // the screen gets a negative position and sticks out equally on both sides.
        if (position_ == poScreenCenter)
            SetBounds((GetSystemMetrics(SM_CXSCREEN) - Width()) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - Height()) / 2, Width(), Height());
        // The stored control may have left the form since it was set. This has to be settled
        // before ShowWindow, because the activation that follows hands the focus to the active
        // control.
        if (!holds(active_control_)) active_control_ = nullptr;
        if (!active_control_) active_control_ = FindNextControl(nullptr, true, true, false);
        ShowWindow(Handle(), show_command());
    } else {
        // The reverse of showing: the window goes first and OnHide follows. A form that never had
        // a window does not get one just to be hidden.
        if (!following_window_ && HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
        DoHide();
    }
}

// A form that is already visible is still brought to the front.
void TCustomForm::Show() {
    SetVisible(true);
    BringToFront();
}

void TCustomForm::SetWindowState(TWindowState value) {
    if (value == window_state_) return;
    // Stored before the window is touched; without a visible window this is all that happens, and
    // show_command applies the state at the next showing.
    window_state_ = value;
    if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
    ShowWindow(Handle(), value == wsMinimized   ? SW_MINIMIZE
                         : value == wsMaximized ? SW_SHOWMAXIMIZED
                                                : SW_RESTORE);
}

bool TCustomForm::Active() const {
    return HandleAllocated() && GetActiveWindow() == const_cast<TCustomForm*>(this)->Handle();
}

// ---- closing -------------------------------------------------------------------------------------

bool TCustomForm::CloseQuery() {
    bool can_close = true;
    on_close_query_(this, can_close);
    return can_close;
}

void TCustomForm::Close() {
    // A modal form only records mrCancel here. OnCloseQuery and OnClose are not raised by this
    // call, and the form stays as it is.
    if (modal_) {
        modal_result_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the program whichever action the handler chose, caHide and
    // caMinimize included; only caNone, tested above, prevents it.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
        case caHide: Hide(); break;
        case caMinimize: SetWindowState(wsMinimized); break;
        case caFree: Release(); break;
        default: break;
    }
}

// Deleting at once would pull the form from under the handler that asked for it. The posted
// message is handled later, in WndProc, where the form deletes itself.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

// ---- focus ---------------------------------------------------------------------------------------

bool TCustomForm::holds(const TControl* control) const {
    if (!control) return false;
    // Searches the whole tree below the form, depth first; the lambda is passed to itself because
    // it cannot name itself. The control is only compared by address and never followed. The form
    // does not hold itself.
    auto search = [control](auto&& self, const TWinControl* parent) -> bool {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            const TControl* c = parent->Controls(i);
            if (c == control) return true;
            if (auto* w = dynamic_cast<const TWinControl*>(c); w && self(self, w)) return true;
        }
        return false;
    };
    return search(search, this);
}

// Checked at each call, since a control can be moved out of the form after it was stored.
TWinControl* TCustomForm::ActiveControl() const { return holds(active_control_) ? active_control_ : nullptr; }

void TCustomForm::SetActiveControl(TWinControl* value) {
    // A control from elsewhere is ignored and the old one stays; null clears it.
    if (value && !holds(value)) return;
    active_control_ = value;
    // In an inactive form the control is only remembered, and WM_ACTIVATE focuses it later. The
    // leading :: is needed because the member SetFocus hides the system function.
    if (value && Active() && value->CanFocus()) ::SetFocus(value->Handle());
}

void TCustomForm::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    // Activating is enough here: the WM_ACTIVATE it causes gives the focus to the active control.
    if (!Active()) {
        SetActiveWindow(Handle());
        return;
    }
    TWinControl* control = ActiveControl();
    ::SetFocus(control && control->CanFocus() ? control->Handle() : Handle());
}

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool check_tab_stop) {
    // When no control qualifies the focus stays where it is.
    if (TWinControl* next = FindNextControl(current, forward, check_tab_stop, false)) next->SetFocus();
}

// Activation hands the focus back to the control that had it when the form was left.
void TCustomForm::activated(bool active) {
    if (!active) {
        // If the focus is in none of the library's controls, the one remembered earlier is kept.
        if (TWinControl* focused = control_of_window(GetFocus())) active_control_ = focused;
        Deactivate();
        return;
    }
    Activate();
}

// ---- messages ------------------------------------------------------------------------------------

void TCustomForm::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_CLOSE:
            Close();
            message.Result = 0;
            return;
        case CM_RELEASE:
            // The object is gone after this line, so the method must return without touching a
            // member or passing the message on.
            delete this;
            return;
        case WM_SHOWWINDOW: {
            TWinControl::WndProc(message);
            // Shown or hidden straight through ShowWindow: Visible follows. An owner's minimizing
            // and restoring (SW_PARENTCLOSING, SW_PARENTOPENING) leave it alone.
            bool shown = message.WParam != 0;
            // When VisibleChanged itself called ShowWindow, Visible already agrees with the
            // message and nothing more happens. Only a difference means that someone else showed
            // or hid the window.
            if (message.LParam == 0 && !creating_window_ && shown != Visible()) {
                // Makes VisibleChanged raise OnShow or OnHide without calling ShowWindow again. A
                // handler may throw, so the flag is cleared on that path as well.
                following_window_ = true;
                try {
                    SetVisible(shown);
                } catch (...) {
                    following_window_ = false;
                    throw;
                }
                following_window_ = false;
            }
            return;
        }
        case WM_SIZE:
            // A size reported during creation would turn a stored wsMinimized into wsNormal before
            // the form is first shown.
            if (!creating_window_) {
                if (message.WParam == SIZE_MINIMIZED) window_state_ = wsMinimized;
                else if (window_state_ == wsMinimized) window_state_ = wsNormal;
            }
            break;
        case WM_ACTIVATE: {
            bool active = LOWORD(message.WParam) != WA_INACTIVE;
            bool minimized = message.LParamHi() != 0;
            // The default handling gives the focus to the form's own window, so it is left out
            // when a control takes the focus instead.
            if (active && !minimized) {
                TWinControl* control = ActiveControl();
                if (control && control->CanFocus()) {
                    ::SetFocus(control->Handle());
                } else {
                    TWinControl::WndProc(message);
                }
            } else {
                TWinControl::WndProc(message);
            }
            // Called last, so that an OnActivate handler finds the focus already in place.
            activated(active);
            return;
        }
        default:
            break;
    }
    TWinControl::WndProc(message);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_forms_unit() {
    register_event_name<TCloseEvent>("TCloseEvent");
    register_event_name<TCloseQueryEvent>("TCloseQueryEvent");
    // Also the names a panel's BorderStyle (bsNone, bsSingle) is read with: one type, one table.
    register_enum<TFormBorderStyle>("TFormBorderStyle",
                                    {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable},
                                     {"bsDialog", bsDialog}, {"bsToolWindow", bsToolWindow},
                                     {"bsSizeToolWin", bsSizeToolWin}});
    register_enum<TFormStyle>("TFormStyle", {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}});
    register_enum<TWindowState>("TWindowState",
                                {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}});
    register_enum<TPosition>("TPosition", {{"poDesigned", poDesigned}, {"poScreenCenter", poScreenCenter}});
    // The set's table is kept by reference and handed to BorderIcons below; the enumerations are
    // registered under their C++ type, and their properties are given no table.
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
        .Properties(key_events)
        .Properties(mouse_events)
        .Property("OnShow", &TCustomForm::SetOnShow)
        .Property<Integer>("PixelsPerInch", &TCustomForm::SetPixelsPerInch)
        .Property<Integer>("TextHeight", &TCustomForm::SetTextHeight);
    // TForm publishes nothing beyond what it inherits from TCustomForm.
    RegisterClass<TForm, TCustomForm>("TForm");
}

}  // namespace classlib
