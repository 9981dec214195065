// Forms under test: the application on a fresh headless machine, and small stand-ins for controls.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "system/classlib/Application.h"
#include "system/classlib/Screen.h"
#include "system/win16/User.h"
#include "tests/support/HeadlessTest.h"

// Handles print as their numbers in failure messages.
inline void PrintTo(HWND h, std::ostream* os) { *os << "HWND " << Word(h); }
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace forms_test {

// The application lives between the machine's start and end, like the program's.
class FormsTest : public HeadlessTest {
protected:
    classlib::ApplicationScope app;

    const machine::WindowState& shown(HWND window) {
        const machine::WindowState* state = machine.display().window(Word(window));
        static const machine::WindowState none;
        return state ? *state : none;
    }
    // Runs the program's loop until the queue is empty, without waiting.
    void pump() { Application->ProcessMessages(); }
};

// A form built in code; the test says how.
class TPlainForm : public TForm {
public:
    explicit TPlainForm(TComponent* owner) : TForm(owner, classlib::create_new) {}
    const char* ClassName() const override { return "TPlainForm"; }
};

// A focusable windowed control that logs the dialog messages it is offered and can keep keys.
class TProbe : public TCustomControl {
public:
    explicit TProbe(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    const char* ClassName() const override { return "TProbe"; }

    bool keeps_special = false;  // answers CM_WANTSPECIALKEY
    bool takes_chars = false;    // answers CM_WANTCHARS
    std::vector<UINT> offered;   // CM_DIALOGKEY / CM_DIALOGCHAR / CM_FOCUSCHANGED, in order
    std::string typed;           // WM_CHAR that reached it

    void WndProc(TMessage& message) override {
        switch (message.Msg) {
            case CM_WANTSPECIALKEY: message.Result = keeps_special ? 1 : 0; return;
            case CM_WANTCHARS: message.Result = takes_chars ? 1 : 0; return;
            case CM_DIALOGKEY:
            case CM_DIALOGCHAR:
            case CM_FOCUSCHANGED: offered.push_back(message.Msg); return;
            case WM_CHAR: typed += char(message.WParam); break;
            default: break;
        }
        TCustomControl::WndProc(message);
    }
};

// What a push button does with the form: Enter when Default, Escape when Cancel, its mnemonic,
// and the click that copies ModalResult to the form.
class TPushButton : public TCustomControl {
public:
    explicit TPushButton(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
    const char* ClassName() const override { return "TPushButton"; }

    bool is_default = false;
    bool is_cancel = false;
    char mnemonic = 0;  // upper case
    TModalResult result = mrNone;
    int clicks = 0;

    void Click() override {
        ++clicks;
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(result);
        TCustomControl::Click();
    }
    void WndProc(TMessage& message) override {
        if (message.Msg == CM_DIALOGKEY) {
            bool mine = (message.WParam == VK_RETURN && (is_default || Focused())) ||
                        (message.WParam == VK_ESCAPE && is_cancel);
            if (mine) Click();
            message.Result = mine ? 1 : 0;
            return;
        }
        if (message.Msg == CM_DIALOGCHAR) {
            bool mine = mnemonic != 0 && std::toupper(int(message.WParam)) == mnemonic;
            if (mine) Click();
            message.Result = mine ? 1 : 0;
            return;
        }
        TCustomControl::WndProc(message);
    }
};

template <class C>
C* put(TWinControl* parent, int left, int top, int width, int height) {
    auto* c = new C(parent);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

}  // namespace forms_test
