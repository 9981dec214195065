// KERNEL: the Windows directory and the profile files.
#pragma once

#include "system/win16/WinTypes.h"

// Writes the Windows directory as a zero-terminated DOS path into buffer (at most size - 1
// characters) and returns its length in characters, 0 on failure.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);

// Reads key of section from the profile file (a name without a folder is looked for in the
// Windows directory). Writes at most size - 1 characters and a NUL; returns the count written.
// default_text is used when the file, the section or the key is missing.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer,
                            int size, LPCSTR file);

// The same on the Windows profile, "win.ini".
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, int size);
