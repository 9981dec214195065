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
