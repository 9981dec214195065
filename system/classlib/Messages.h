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
