// Showing a form modally: a nested loop over USER's modal helper, ended by ModalResult.
#include "system/classlib/Forms.h"
#include "system/win16/User.h"

// The ending of a modal showing runs the form's close rules; a refusal keeps it up.
bool TCustomForm::close_modal() {
    TCloseAction action = caNone;
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone) {
        modal_result_ = mrNone;
        return false;
    }
    // Hidden while the other windows are still disabled, so none of them is activated in between.
    Hide();
    if (action == caFree) Release();
    return true;
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    if (HWND capture = GetCapture(); capture != HWND{}) {
        SendMessage(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    HWND previous = GetActiveWindow();
    modal_ = true;
    modal_result_ = mrNone;
    auto finish = [this, previous] {
        modal_ = false;
        if (Visible()) Hide();
        win16::set_modal(Handle(), false);
        if (previous != HWND{} && previous != Handle() && IsWindow(previous) && IsWindowVisible(previous))
            SetActiveWindow(previous);
    };
    try {
        // Before the window appears, so that the desktop maps it as the modal dialog it is.
        win16::set_modal(Handle(), true);
        Show();
        if (!Active()) SetActiveWindow(Handle());
        win16::ModalOptions options;
        options.disable = win16::ModalOptions::Disable::all_visible;
        options.window = Handle();
        options.filter = [](MSG& msg) {
            classlib::dispatch_message(msg);
            return true;
        };
        auto done = [this] { return modal_result_ != mrNone && close_modal(); };
        bool ended = win16::run_modal_loop(done, options);
        if (!ended) modal_result_ = mrCancel;
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return modal_result_;
}
