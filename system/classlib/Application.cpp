// TApplication: the application window, the message loop, the forms' ending and the error box.
#include "system/classlib/Application.h"

#include "system/classlib/Screen.h"
#include "system/win16/Icons.h"
#include "system/win16/User.h"

// Keeps the program running around one zero-size window. The scope makes Screen and then
// Application. CreateForm hands each finished form to form_made, which picks the main one, and Run
// shows it and takes messages until WM_QUIT sets terminated_, then destroys the forms. Messages to
// the application window find their object through window_proc_of, and its minimize, restore and
// close requests are turned on the forms. Everything depends on main_form_, which Notification
// clears when that form goes.
TApplication* Application = nullptr;

namespace {
constexpr const char* window_class = "TApplication";
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    icon_ = new TIcon;
    icon_->SetHandle(LoadIcon(HINSTANCE{}, "MAINICON"));
    WNDCLASS wc;
    if (!GetClassInfo(HINSTANCE{}, window_class, &wc)) {
        wc = WNDCLASS{};
        wc.lpfnWndProc = &TApplication::window_proc_of;
        wc.lpszClassName = window_class;
        RegisterClass(&wc);
    }
    // Zero-sized in the middle of the screen: it has a caption for the task bar and nothing to show.
    DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX;
    handle_ = CreateWindowEx(0, window_class, "", style, GetSystemMetrics(SM_CXSCREEN) / 2,
                             GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, HWND{}, HMENU{}, HINSTANCE{}, this);
    if (handle_ == HWND{}) {
        // A constructor that throws gets no destructor call, so the icon is freed by hand.
        delete icon_;
        throw EOutOfResources("Error creating window");
    }
    win16::set_application_window(handle_);
}

TApplication::~TApplication() {
    // The forms' windows go first, while the window that owns them is still there.
    DestroyComponents();
    delete icon_;
    icon_ = nullptr;
    if (handle_ != HWND{} && IsWindow(handle_)) {
        // Detached first, so that messages sent while the window is being destroyed find no object
        // and get default handling.
        SetWindowObject(handle_, nullptr);
        DestroyWindow(handle_);
    }
    handle_ = HWND{};
}

void TApplication::SetTitle(const ShortString& value) {
    title_ = value;
    std::string text = value.str();
    SetWindowText(handle_, text.c_str());
}

void TApplication::form_made(TComponent* form) {
    // Called after a form's OnCreate, so a form made with CreateForm inside that OnCreate arrives
    // here first and becomes the main form.
    if (main_form_) return;
    if (auto* f = dynamic_cast<TCustomForm*>(form)) main_form_ = f;
}

void TApplication::Notification(TComponent* component, bool removing) {
    TComponent::Notification(component, removing);
    if (removing && static_cast<const void*>(component) == static_cast<const void*>(main_form_))
        main_form_ = nullptr;
}

// ---- the loop ------------------------------------------------------------------------------------

void TApplication::Run() {
    if (!main_form_) return;
    ShowWindow(handle_, SW_SHOWNA);
    main_form_->SetVisible(true);
    while (!terminated_) HandleMessage();
    // The forms end while Application and its window still stand. The destructor repeats the call
    // for forms left when Run was never reached or was left by an exception.
    DestroyComponents();
}

void TApplication::Terminate() { PostQuitMessage(0); }

// Returns true when a message was taken, WM_QUIT included, and false when none was waiting;
// HandleMessage sleeps only on false.
bool TApplication::process_message() {
    MSG msg;
    if (!PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
        // The program may have moved the focus itself, between messages.
        classlib::note_focus_change();
        return false;
    }
    if (msg.message == WM_QUIT) {
        // Kept as a flag because a nested ProcessMessages may be the one to take WM_QUIT; Run
        // still sees it once the handler returns.
        terminated_ = true;
        return true;
    }
    classlib::dispatch_message(msg);
    return true;
}

void TApplication::ProcessMessages() {
    while (process_message()) {
    }
}

void TApplication::HandleMessage() {
    if (!process_message()) WaitMessage();
}

void TApplication::Minimize() {
    if (!IsIconic(handle_)) ShowWindow(handle_, SW_MINIMIZE);
}

// The program comes back from the task bar: its forms with it, the main form out of its icon.
void TApplication::Restore() {
    if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
    // A hidden main form is left alone, since SW_RESTORE would show it.
    if (main_form_ && main_form_->HandleAllocated() && IsWindowVisible(main_form_->Handle()) &&
        IsIconic(main_form_->Handle()))
        ShowWindow(main_form_->Handle(), SW_RESTORE);
}

// ---- errors --------------------------------------------------------------------------------------

void TApplication::HandleException(TObject* Sender) {
    try {
        // Raises the current exception again just to sort it by type. With none in flight this
        // ends the program.
        throw;
    } catch (Exception& e) {
        if (on_exception_) on_exception_(Sender, e);
        else ShowException(e);
    }
}

void TApplication::ShowException(Exception& E) {
    std::string caption = title_.str();
    MessageBox(GetActiveWindow(), E.Message().c_str(), caption.c_str(), MB_OK | MB_ICONSTOP);
}

// ---- the application window ----------------------------------------------------------------------

LRESULT TApplication::window_proc_of(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* app = static_cast<TApplication*>(GetWindowObject(window));
    // handle_ is still empty while CreateWindowEx runs, so creation messages take the default
    // path.
    if (!app || app->handle_ != window) return DefWindowProc(window, msg, wparam, lparam);
    return app->window_proc(msg, wparam, lparam);
}

// The desktop's requests on the task-bar entry are the program's, not the zero-sized window's.
LRESULT TApplication::window_proc(UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_SYSCOMMAND:
            // The system uses the low four bits itself: 0xF063 masks to 0xF060, which is SC_CLOSE.
            switch (wparam & 0xFFF0) {
                case SC_MINIMIZE: Minimize(); return 0;
                case SC_RESTORE: Restore(); return 0;
                case SC_CLOSE:
                    if (main_form_) main_form_->Close();
                    return 0;
                default: break;
            }
            break;
        case WM_CLOSE:
            // Default handling would destroy the application window, so the request goes to the
            // main form and stops here.
            if (main_form_) main_form_->Close();
            return 0;
        default:
            break;
    }
    return DefWindowProc(handle_, msg, wparam, lparam);
}

// ---- the scope -----------------------------------------------------------------------------------

namespace classlib {

ApplicationScope::ApplicationScope() {
    Screen = new TScreen(nullptr);
    try {
        Application = new TApplication(nullptr);
    } catch (...) {
        // The scope's destructor does not run when its constructor throws, so Screen is undone
        // here.
        delete Screen;
        Screen = nullptr;
        throw;
    }
}

ApplicationScope::~ApplicationScope() {
    // Reverse of the making: the forms are freed while Screen still exists.
    delete Application;
    Application = nullptr;
    delete Screen;
    Screen = nullptr;
}

}  // namespace classlib
