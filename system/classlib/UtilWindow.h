// The library's hidden utility windows: top-level windows that hand every message to a method.
#pragma once

#include "system/classlib/Messages.h"

// A hidden top-level window of a private class. Each message it gets is passed to method, whose
// Result is the window's answer; a method that wants the usual answer calls DefWindowProc itself.
// The method may free its own object, even by calling DeallocateHWnd on this window: nothing of
// it is touched after it returns.
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND window);
// The object whose method a utility window hands its messages to; null for any other window.
const void* utility_window_object(HWND window);
