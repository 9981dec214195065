// KERNEL: the Windows directory and the profile files.
#pragma once

#include <cstddef>

#include "system/win16/WinTypes.h"

// Writes the Windows directory as a zero-terminated DOS path into buffer and returns its length in
// characters, 0 when there is none. When it does not fit in size - 1 characters nothing is written
// and the result is the size the buffer would need.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);

// Reads key of section from the profile file (a name without a folder is looked for in the
// Windows directory). Writes at most size - 1 characters and a NUL; returns the count written.
// default_text is used when the file, the section or the key is missing; it may be buffer itself.
// A null key lists the section's key names, a null section the file's section names, each ended
// by a NUL and the list by another (cut to fit, still ending in two NULs).
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer,
                            int size, LPCSTR file);

// The same on the Windows profile, "win.ini".
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR default_text, LPSTR buffer, int size);

namespace win16 {

// The largest profile KERNEL reads, as the platform's own loader had it; a larger file, or one
// holding a NUL byte, is no text profile and reads as missing.
constexpr std::size_t profile_size_cap = 64 * 1024;

}  // namespace win16
