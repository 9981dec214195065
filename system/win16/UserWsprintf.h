// The 16-bit interface's text helpers: lstrlen and wvsprintf over a block of argument words.
#pragma once

#include <span>

#include "system/win16/WinTypes.h"

// Characters before the NUL; 0 for a null pointer.
int lstrlen(LPCSTR text);

// The most wvsprintf writes, the NUL included.
constexpr int WvsprintfMaxBytes = 1024;

// Formats into buffer (which must hold the result; never more than 1024 bytes with the NUL) and
// returns the characters written without the NUL. The arguments are packed as the 16-bit side
// pushes them: %c %d %i %u %x %X take one word, %ld %li %lu %lx %lX two (low word first), %s a far
// pointer (offset word, then selector word) resolved through the selector table; an unreadable
// pointer prints nothing, a text without a NUL in its segment stops at the segment's end. A
// format that asks for more words than args holds reads the missing ones as 0 rather than past
// the block. Flags: '-' left-justifies, '0' pads with zeros, '#' prefixes 0x to hex; a width, and
// a precision (minimum digits, or at most that many characters of a text). %% writes one '%'; an
// unknown conversion writes its character.
int wvsprintf(LPSTR buffer, LPCSTR format, std::span<const WORD> args);
