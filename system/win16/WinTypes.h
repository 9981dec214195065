// Scalar, handle and record types of the 16-bit interface, with the platform's widths.
#pragma once

#include <cfloat>
#include <cstdint>

// Pascal-side names used by the program's own code.
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Integer = std::int16_t;
using LongInt = std::int32_t;
using Cardinal = std::uint16_t;
using Extended = long double;
static_assert(LDBL_MANT_DIG == 64, "Extended must be the 80-bit format with a 64-bit significand");

// Win16 names.
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using BOOL = std::int16_t;  // a 16-bit int, as the interface passes it
using LONG = std::int32_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using LPSTR = char*;
using LPCSTR = const char*;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// Handles are distinct 16-bit types, so passing one kind where another is wanted does not compile.
// 0 is never a live object; convert with static_cast<Word>(h) where the bits are needed.
enum class HWND : Word {};
enum class HINSTANCE : Word {};
using HMODULE = HINSTANCE;
enum class HICON : Word {};
enum class HCURSOR : Word {};
enum class HGLOBAL : Word {};
enum class HDC : Word {};
enum class HGDIOBJ : Word {};
enum class HPEN : Word {};
enum class HBRUSH : Word {};
enum class HFONT : Word {};
enum class HBITMAP : Word {};
enum class HPALETTE : Word {};
enum class HMENU : Word {};
enum class HRSRC : Word {};

// A 16:16 far pointer: selector in the high word, offset in the low word.
using SEGPTR = DWORD;
constexpr SEGPTR MAKESEGPTR(Word selector, Word offset) { return (DWORD(selector) << 16) | offset; }
constexpr Word SELECTOROF(SEGPTR p) { return Word(p >> 16); }
constexpr Word OFFSETOF(SEGPTR p) { return Word(p & 0xFFFF); }

constexpr Word LOWORD(DWORD v) { return Word(v & 0xFFFF); }
constexpr Word HIWORD(DWORD v) { return Word(v >> 16); }
constexpr LONG MAKELONG(Word lo, Word hi) { return LONG((DWORD(hi) << 16) | lo); }

struct POINT {
    Integer x = 0;
    Integer y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    Integer cx = 0;
    Integer cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    Integer left = 0;
    Integer top = 0;
    Integer right = 0;
    Integer bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

struct MSG {
    HWND hwnd{};
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
