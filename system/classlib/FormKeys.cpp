// A form's keyboard interface: Tab through the controls, Enter and Escape for the buttons,
// mnemonics; and the per-message dispatch that the application's loops share.
#include "system/classlib/Application.h"
#include "system/classlib/Forms.h"
#include "system/classlib/Timer.h"
#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// The focus window that note_focus_change saw last; a focus change is reported only when GetFocus
// differs from it.
HWND g_last_focus{};
win16::ResetHook reset_focus([] { g_last_focus = HWND{}; });

// Offers message to the visible, enabled controls of parent, depth first in z-order, until one
// answers; skip gets nothing.
bool offer(TWinControl* parent, UINT msg, WPARAM wparam, LPARAM lparam, TControl* skip) {
    std::vector<TControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i) children.push_back(parent->Controls(i));
    for (TControl* c : children) {
        // A hidden or disabled container shuts out everything inside it too, because the recursion
        // below is not reached.
        if (!c->Visible() || !c->Enabled()) continue;
        // Only skip itself is passed over; the controls inside it are still asked.
        if (c != skip && c->Perform(msg, wparam, lparam) != 0) return true;
        if (auto* w = dynamic_cast<TWinControl*>(c); w && offer(w, msg, wparam, lparam, skip)) return true;
    }
    return false;
}

// Unlike offer, this reaches hidden and disabled controls as well and ignores their answers, since
// it carries news and not a request.
void tell_all(TWinControl* parent, UINT msg, WPARAM wparam, LPARAM lparam) {
    std::vector<TControl*> children;
    for (int i = 0; i < parent->ControlCount(); ++i) children.push_back(parent->Controls(i));
    for (TControl* c : children) {
        c->Perform(msg, wparam, lparam);
        if (auto* w = dynamic_cast<TWinControl*>(c)) tell_all(w, msg, wparam, lparam);
    }
}

}  // namespace

void note_focus_change() {
    HWND focus = GetFocus();
    if (focus == g_last_focus) return;
    // Stored before the form is told, so that a nested call made from a handler finds no change
    // and does not report the same one twice. A window of no form is remembered too, so coming
    // back from it counts as a change.
    g_last_focus = focus;
    if (TCustomForm* form = form_of_window(focus)) form->focus_moved(form->control_of_window(focus));
}

void dispatch_message(MSG& msg) {
    try {
        // Escape during a drag ends the drag, and is no dialog's Cancel.
        bool handled = drag_takes_key(msg.message, msg.wParam);
        if (!handled && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            // The focus may have moved since the last message, and the active control must be
            // right before the key is judged.
            note_focus_change();
            TCustomForm* form = form_of_window(msg.hwnd);
            // A disabled form, such as one behind a modal form, gets no dialog handling for its
            // keys.
            if (form && IsWindowEnabled(form->Handle())) handled = form->dialog_message(msg);
        }
        // A key the dialog took is not translated either, so a Tab that moved the focus leaves no
        // tab character for the next control.
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    } catch (Exception&) {
        if (!Application) throw;
        Application->HandleException(Application);
    }
    note_focus_change();
    // The program is awake anyway: a held timer's stretched tick need not wake it on its own.
    TTimer::PostponeHeld();
}

}  // namespace classlib

// Returns null for the form's own window as well, since only the controls on it are searched;
// dialog_message relies on that to tell the two cases apart. Controls without a window are not
// matched, but their children are still searched.
TWinControl* TCustomForm::control_of_window(HWND window) {
    if (window == HWND{}) return nullptr;
    auto search = [window](auto&& self, TWinControl* parent) -> TWinControl* {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
            if (!w) continue;
            if (w->HandleAllocated() && w->Handle() == window) return w;
            if (TWinControl* inner = self(self, w)) return inner;
        }
        return nullptr;
    };
    return search(search, this);
}

void TCustomForm::focus_moved(TWinControl* control) {
    // When the focus goes to the form itself, the last active control stays remembered, while the
    // controls are told 0.
    if (control) active_control_ = control;
    classlib::tell_all(this, CM_FOCUSCHANGED, 0, control ? win16::pointer_param(control) : 0);
}

bool TCustomForm::dialog_message(MSG& msg) {
    TWinControl* focused = control_of_window(msg.hwnd);
    // A window of the form that the library did not make keeps its keys.
    if (!focused && msg.hwnd != Handle()) return false;
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            Word key = msg.wParam;
            // KeyDown may change the key or set it to 0 to swallow it. A changed key goes back
            // into the message, so that both dialog_key and a later dispatch see the new one.
            if (key_preview_ && focused) {
                KeyDown(key, classlib::key_shift_state());
                if (key == 0) return true;
                msg.wParam = key;
            }
            return dialog_key(focused, key, msg.lParam);
        }
        case WM_CHAR:
            // A control that wants characters, as an edit field does, keeps them; otherwise a
            // plain letter can work as a mnemonic without Alt. With Alt held the message is
            // WM_SYSCHAR, and the control is not asked.
            if (focused && focused->Perform(CM_WANTCHARS, msg.wParam, msg.lParam) != 0) return false;
            return dialog_char(char(msg.wParam), msg.lParam);
        case WM_SYSCHAR:
            return dialog_char(char(msg.wParam), msg.lParam);
        default:
            return false;
    }
}

// Returns true when the key is used up. The focused control can first claim it as input through
// CM_WANTSPECIALKEY, which gives false here and an ordinary dispatch.
bool TCustomForm::dialog_key(TWinControl* focused, Word key, LPARAM key_data) {
    TShiftState shift = classlib::key_shift_state();
    bool tab = key == VK_TAB && !(shift & (ssAlt | ssCtrl));
    bool button_key = key == VK_RETURN || key == VK_ESCAPE || key == VK_CANCEL;
    if (!tab && !button_key) return false;
    if (focused && focused->Perform(CM_WANTSPECIALKEY, key, key_data) != 0) return false;
    if (tab) {
        // Shift+Tab passes false for forward and so walks backwards.
        SelectNext(focused, !(shift & ssShift), true);
        return true;
    }
    // The focused control answers first, so that Enter on a focused button presses that one and
    // not the default button. It is then the skip of the offer, so it is not asked twice.
    if (focused && focused->Perform(CM_DIALOGKEY, key, key_data) != 0) return true;
    return classlib::offer(this, CM_DIALOGKEY, key, key_data, focused);
}

bool TCustomForm::dialog_char(char ch, LPARAM key_data) {
    // Control characters such as Enter (13) and Escape (27) are no mnemonics. The cast matters
    // where char is signed: 0xE4 would be -28 and fail this test.
    if (static_cast<unsigned char>(ch) < 0x20) return false;
    return classlib::offer(this, CM_DIALOGCHAR, WPARAM(static_cast<unsigned char>(ch)), key_data, nullptr);
}
