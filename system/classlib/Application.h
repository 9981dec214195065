// TApplication: the program's application window and task-bar entry, its forms, the message loop
// and the standard error box.
#pragma once

#include <type_traits>

#include "system/classlib/Forms.h"

using TExceptionEvent = TEvent<TObject*, Exception&>;

// Owns the forms that CreateForm makes and the hidden-at-start application window, a zero-size
// top-level window that owns every form's window and stands for the program in the task bar
// while it is visible. Minimizing it hides the forms, restoring it brings them back.
class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    const char* ClassName() const override { return "TApplication"; }

    HWND Handle() const { return handle_; }
    // Also the application window's caption, the task-bar entry's text, and the error box's caption.
    const ShortString& Title() const { return title_; }
    void SetTitle(const ShortString& value);
    // "MAINICON" from the resources; empty when the program has none.
    TIcon* Icon() const { return icon_; }
    void SetIcon(TIcon* value) { icon_->Assign(value); }
    // The first form CreateForm made, once its OnCreate has run; null when it has been freed.
    TCustomForm* MainForm() const { return main_form_; }
    // The loop has taken WM_QUIT.
    bool Terminated() const { return terminated_; }

    // reference points at the form before its constructor runs, so that OnCreate can use it. If
    // making the form fails, reference is cleared, what was made is freed and the error goes on up
    // as it came (Halt included).
    template <class T>
    void CreateForm(T*& reference);

    // Shows the application window and the main form (as its WindowState says), runs the loop
    // until WM_QUIT, then frees the forms, newest first. Without a main form it returns at once.
    void Run();
    // Asks the loop to end (PostQuitMessage(0)).
    void Terminate();
    // Handles every message that is waiting, without waiting for more.
    void ProcessMessages();
    // Handles one message, waiting for it when none is there.
    void HandleMessage();
    void Minimize();
    void Restore();

    // Call from inside a catch block. A library Exception goes to OnException, or without a
    // handler to ShowException; anything else is raised again.
    void HandleException(TObject* Sender);
    // The standard error box: the text, the title as caption, OK and the stop icon.
    void ShowException(Exception& E);
    const TExceptionEvent& OnException() const { return on_exception_; }
    void SetOnException(const TExceptionEvent& value) { on_exception_ = value; }

private:
    static LRESULT window_proc_of(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
    bool process_message();
    void form_made(TComponent* form);
    LRESULT window_proc(UINT msg, WPARAM wparam, LPARAM lparam);
    void Notification(TComponent* component, bool removing) override;

    HWND handle_{};
    ShortString title_;
    TIcon* icon_ = nullptr;
    TCustomForm* main_form_ = nullptr;
    bool terminated_ = false;
    TExceptionEvent on_exception_;
};

// The program's application object, null outside ApplicationScope.
extern TApplication* Application;

namespace classlib {

// Makes Application and Screen for as long as it lives; freeing them frees the forms left.
// The machine must be installed first. One at a time.
class ApplicationScope {
public:
    ApplicationScope();
    ~ApplicationScope();
    ApplicationScope(const ApplicationScope&) = delete;
    ApplicationScope& operator=(const ApplicationScope&) = delete;
};

}  // namespace classlib

template <class T>
void TApplication::CreateForm(T*& reference) {
    static_assert(std::is_base_of_v<TComponent, T>, "CreateForm makes components");
    void* memory = T::operator new(sizeof(T));
    reference = static_cast<T*>(memory);
    T* made = nullptr;
    try {
        made = new (memory) T(this);
    } catch (...) {
        reference = nullptr;
        T::operator delete(memory);
        throw;
    }
    try {
        if constexpr (std::is_base_of_v<TCustomForm, T>) made->AfterConstruction();
    } catch (...) {
        reference = nullptr;
        delete made;
        throw;
    }
    form_made(made);
}
