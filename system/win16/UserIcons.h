// Icons and resource bitmaps: HICON objects with AND/XOR masks, LoadIcon and LoadBitmap from the embedded resources.
#pragma once

#include "system/win16/GdiDib.h"
#include "system/win16/Gdi.h"
#include "system/win16/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// A resource named by number rather than by text; such names are never dereferenced.
inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// and_bits: 1 bit per pixel, WORD-aligned rows, top-down; 1 keeps the screen. xor_bits: rows of the
// same alignment at planes * bits_pixel of 1, 24 (B, G, R) or 32 (B, G, R, x). 0 on bad arguments.
HICON CreateIcon(HINSTANCE instance, int width, int height, BYTE planes, BYTE bits_pixel,
                 const void* and_bits, const void* xor_bits);
HICON CopyIcon(HINSTANCE instance, HICON icon);  // a picture of its own that outlives the original
BOOL DestroyIcon(HICON icon);  // resource icons are shared and stay; TRUE for them as well
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);  // screen = (screen AND mask) XOR colour

// The group-icon resource of that name; repeated loads give the same shared handle. 0 when the
// program has no such resource (or it cannot be read). instance is not looked at: the program has
// one module.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// A new bitmap from the .bmp resource of that name, 0 when there is none; the caller deletes it.
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

namespace win16 {

// An icon's picture for the display and the shell: 0xAARRGGBB, alpha 0 (transparent) or 255, rows
// top-down. A pixel that would invert the screen is shown in its colour.
struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    std::uint32_t at(int x, int y) const { return argb[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
IconImage icon_image(HICON icon);  // width 0 for a dead handle

int icon_count();  // live icons, shared resource icons included
bool is_icon(HICON icon);
// A live icon's picture never changes, so (handle, serial) names one picture for the whole run: a
// handle given to a new icon comes with a new serial. 0 for a dead handle.
std::uint32_t icon_serial(HICON icon);
// Both live, of one size, with the same colours and mask: either shows as the other.
bool same_icon_picture(HICON a, HICON b);

HICON create_icon(const dib::Image& image);  // image must carry a mask

// A colour bitmap from a .bmp file in memory; palette (when asked for) receives a palette of the
// file's colour table, or 0 when it has none. 0 with error set when the file is unreadable.
HBITMAP bitmap_from_bmp(dib::Bytes file, HPALETTE* palette = nullptr, std::string* error = nullptr);

}  // namespace win16
