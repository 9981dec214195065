// TMessage, a window message as the library's message handlers receive it, and TWndMethod.
#pragma once

#include "system/classlib/Events.h"
#include "system/win16/WinTypes.h"

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;

    Word LParamLo() const { return LOWORD(DWORD(LParam)); }
    Word LParamHi() const { return HIWORD(DWORD(LParam)); }
};

using TWndMethod = TEvent<TMessage&>;

// The library's own control messages, above anything USER sends. A form offers its keyboard
// interface through them: before a key reaches the focused control, the form asks it with
// CM_WANTSPECIALKEY (WParam: the virtual key of Tab, an arrow, Enter or Escape); a control that
// keeps the key answers 1 and gets it as usual. Otherwise Enter and Escape go out as CM_DIALOGKEY
// (WParam: the virtual key), first to the focused control, then to the default or cancel button;
// mnemonics go out as CM_DIALOGCHAR (WParam: the character). A control that acts on one answers 1
// and the key goes no further.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 40;
// Sent by a form to each of its controls when the focus has moved within it; LParam is
// win16::pointer_param of the windowed control that now has the focus, 0 when the form itself has
// it. A button uses it to know whether it is the one Enter presses.
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
// Posted by TCustomForm::Release; the form frees itself when it arrives, after the handler that
// asked for it has returned.
constexpr UINT CM_RELEASE = CM_BASE + 33;
// A plain letter typed while a control has the focus is offered as a mnemonic (CM_DIALOGCHAR)
// unless the control answers 1 here. A control that takes typed text (an edit field) must answer,
// or typing into it would press the buttons whose captions hold those letters.
constexpr UINT CM_WANTCHARS = CM_BASE + 41;
