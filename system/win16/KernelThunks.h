// KERNEL's generic thunks: 16-bit code loading 32-bit modules and calling their functions.
#pragma once

#include <span>

#include "system/win16/WinTypes.h"

// The 32-bit module of that name ("kernel32", "SHELL32.DLL"; case-insensitive) with one more
// reference: its 32-bit handle, 0 on failure. reserved must be 0; flags are ignored.
DWORD LoadLibraryEx32W(LPCSTR name, DWORD reserved, DWORD flags);

// The 32-bit address of the function exported under name (exactly as spelt: 32-bit exports are
// case-sensitive), 0 when the module is not loaded or has no such export.
DWORD GetProcAddress32W(DWORD module, LPCSTR name);

// One reference less; TRUE when module was a loaded 32-bit module.
BOOL FreeLibrary32W(DWORD module);

// Calls the 32-bit function at proc with args in parameter order, as the 16-bit side pushed them.
// Every argument whose bit is set in mask is a far pointer and is turned into a flat address
// first; bit 0 belongs to the last argument. count must equal args.size() and the function's
// own number of arguments: a mismatch, or a proc that is no loaded function, returns 0 without
// calling anything (the 32-bit last error says why) instead of unbalancing a stack.
// The caller's arguments are read in place; the conversion happens in the 32-bit frame.
DWORD CallProc32W(std::span<const DWORD> args, DWORD proc, DWORD mask, DWORD count);
