// GDI: pens, brushes, fonts, bitmaps and palettes, device contexts and the drawing calls on them.
#pragma once

#include "system/machine/Surface.h"
#include "system/win16/WinTypes.h"

#include <cstddef>
#include <vector>

// ---- colours -------------------------------------------------------------------------------------

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16); }
constexpr BYTE GetRValue(COLORREF c) { return BYTE(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return BYTE((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return BYTE((c >> 16) & 0xFF); }
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- records -------------------------------------------------------------------------------------

constexpr int LF_FACESIZE = 32;

struct LOGPEN {
    UINT lopnStyle = 0;
    POINT lopnWidth;  // only x counts
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = 0;
    COLORREF lbColor = 0;
    Integer lbHatch = 0;
};

struct LOGFONT {
    Integer lfHeight = 0;
    Integer lfWidth = 0;
    Integer lfEscapement = 0;
    Integer lfOrientation = 0;
    Integer lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRIC {
    Integer tmHeight = 0;
    Integer tmAscent = 0;
    Integer tmDescent = 0;
    Integer tmInternalLeading = 0;
    Integer tmExternalLeading = 0;
    Integer tmAveCharWidth = 0;
    Integer tmMaxCharWidth = 0;
    Integer tmWeight = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmFirstChar = 0;
    BYTE tmLastChar = 0;
    BYTE tmDefaultChar = 0;
    BYTE tmBreakChar = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
    Integer tmOverhang = 0;
    Integer tmDigitizedAspectX = 0;
    Integer tmDigitizedAspectY = 0;
};

// GetObject of a bitmap. bmBits stays null: the pixels are reached through win16::bitmap_pixels.
struct BITMAP {
    Integer bmType = 0;
    Integer bmWidth = 0;
    Integer bmHeight = 0;
    Integer bmWidthBytes = 0;
    BYTE bmPlanes = 0;
    BYTE bmBitsPixel = 0;
    void* bmBits = nullptr;
};

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

// The platform's variable-length record, with room for every entry a 256-colour palette has.
struct LOGPALETTE {
    WORD palVersion = 0x300;
    WORD palNumEntries = 0;
    PALETTEENTRY palPalEntry[256];
};

// ---- constants -----------------------------------------------------------------------------------

// Pen styles.
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
              PS_INSIDEFRAME = 6;
// Brush styles.
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = BS_NULL;
// Stock objects.
constexpr int WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
              NULL_BRUSH = 5, HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
              OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
              DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16;
// Object types (GetObjectType).
constexpr int OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
              OBJ_MEMDC = 10;
// Background modes.
constexpr int TRANSPARENT = 1, OPAQUE = 2;
// Binary raster operations.
constexpr int R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4,
              R2_MASKPENNOT = 5, R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9,
              R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12, R2_COPYPEN = 13,
              R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16;
// Ternary raster operations: the truth table over (pattern, source, destination) in bits 16..23.
constexpr DWORD SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                SRCINVERT = 0x00660046, SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008,
                NOTSRCERASE = 0x001100A6, MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226,
                PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, PATINVERT = 0x005A0049,
                DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062;
// Stretch modes. COLORONCOLOR and the others all drop or repeat whole pixels here.
constexpr int BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, STRETCH_ANDSCANS = 1,
              STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3;
// Text alignment.
constexpr UINT TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
               TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24;
// DrawText.
constexpr UINT DT_TOP = 0x0000, DT_LEFT = 0x0000, DT_CENTER = 0x0001, DT_RIGHT = 0x0002,
               DT_VCENTER = 0x0004, DT_BOTTOM = 0x0008, DT_WORDBREAK = 0x0010,
               DT_SINGLELINE = 0x0020, DT_EXPANDTABS = 0x0040, DT_NOCLIP = 0x0100,
               DT_EXTERNALLEADING = 0x0200, DT_CALCRECT = 0x0400, DT_NOPREFIX = 0x0800;
// Font weights and character sets.
constexpr int FW_DONTCARE = 0, FW_THIN = 100, FW_LIGHT = 300, FW_NORMAL = 400, FW_MEDIUM = 500,
              FW_SEMIBOLD = 600, FW_BOLD = 700, FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, OUT_DEFAULT_PRECIS = 0,
               CLIP_DEFAULT_PRECIS = 0, DEFAULT_QUALITY = 0, DEFAULT_PITCH = 0, FF_DONTCARE = 0,
               FF_SWISS = 0x20;
// Region results of the clipping calls.
constexpr int ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2;
// GetDeviceCaps.
constexpr int HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, NUMCOLORS = 24,
              LOGPIXELSX = 88, LOGPIXELSY = 90, RASTERCAPS = 38, SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x0100;

// ---- objects -------------------------------------------------------------------------------------

HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face);
HFONT CreateFontIndirect(const LOGFONT* font);
// Monochrome when planes * bits_pixel is 1, else a colour bitmap. bits (may be null) are rows of
// WORD-aligned width, top-down: 1 bpp, or 24 bpp (B, G, R) and 32 bpp (B, G, R, x) for colour.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_pixel, const void* bits);
// Colour, unless dc is a memory DC whose selected bitmap is monochrome (as on the real device).
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
HPALETTE CreatePalette(const LOGPALETTE* palette);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

HGDIOBJ GetStockObject(int which);
inline HPEN GetStockPen(int which) { return HPEN(Word(GetStockObject(which))); }
inline HBRUSH GetStockBrush(int which) { return HBRUSH(Word(GetStockObject(which))); }
inline HFONT GetStockFont(int which) { return HFONT(Word(GetStockObject(which))); }

// Refuses (FALSE) an object that is still selected into a DC; a stock object is left alone (TRUE).
BOOL DeleteObject(HGDIOBJ object);
inline BOOL DeleteObject(HPEN h) { return DeleteObject(HGDIOBJ(Word(h))); }
inline BOOL DeleteObject(HBRUSH h) { return DeleteObject(HGDIOBJ(Word(h))); }
inline BOOL DeleteObject(HFONT h) { return DeleteObject(HGDIOBJ(Word(h))); }
inline BOOL DeleteObject(HBITMAP h) { return DeleteObject(HGDIOBJ(Word(h))); }
inline BOOL DeleteObject(HPALETTE h) { return DeleteObject(HGDIOBJ(Word(h))); }

// Bytes copied into buffer (LOGPEN, LOGBRUSH, LOGFONT, BITMAP; a palette gives its entry count as a
// WORD); with a null buffer, the size needed. 0 for a dead handle.
int GetObject(HGDIOBJ object, int size, void* buffer);
inline int GetObject(HBITMAP h, int size, void* buffer) { return GetObject(HGDIOBJ(Word(h)), size, buffer); }
inline int GetObject(HFONT h, int size, void* buffer) { return GetObject(HGDIOBJ(Word(h)), size, buffer); }
inline int GetObject(HPEN h, int size, void* buffer) { return GetObject(HGDIOBJ(Word(h)), size, buffer); }
inline int GetObject(HBRUSH h, int size, void* buffer) { return GetObject(HGDIOBJ(Word(h)), size, buffer); }
inline int GetObject(HPALETTE h, int size, void* buffer) { return GetObject(HGDIOBJ(Word(h)), size, buffer); }
int GetObjectType(HGDIOBJ object);
BOOL IsGdiObject(HGDIOBJ object);

// Returns the object it replaces, 0 on failure (a bitmap already selected into another DC, a bitmap
// into a window DC, a dead handle).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
inline HPEN SelectObject(HDC dc, HPEN h) { return HPEN(Word(SelectObject(dc, HGDIOBJ(Word(h))))); }
inline HBRUSH SelectObject(HDC dc, HBRUSH h) { return HBRUSH(Word(SelectObject(dc, HGDIOBJ(Word(h))))); }
inline HFONT SelectObject(HDC dc, HFONT h) { return HFONT(Word(SelectObject(dc, HGDIOBJ(Word(h))))); }
inline HBITMAP SelectObject(HDC dc, HBITMAP h) { return HBITMAP(Word(SelectObject(dc, HGDIOBJ(Word(h))))); }
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
UINT RealizePalette(HDC dc);  // a true-colour device maps nothing: 0

// ---- device contexts -----------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc);  // a memory DC holding a 1 x 1 monochrome bitmap until one is selected
BOOL DeleteDC(HDC dc);           // memory DCs only; window DCs are released through USER
int SaveDC(HDC dc);              // the saved level, 0 on failure
BOOL RestoreDC(HDC dc, int level);  // level > 0: that level; < 0: relative to the current one
int GetDeviceCaps(HDC dc, int index);

COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
UINT SetTextAlign(HDC dc, UINT flags);
UINT GetTextAlign(HDC dc);
int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);

// Clipping, in logical coordinates; the clip never grows beyond what the device allows.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* rect);

// The viewport origin: where logical 0, 0 lies, relative to the DC's own origin; SaveDC keeps it.
// The previous origin comes back with x in the low word, y in the high word.
DWORD SetViewportOrg(HDC dc, int x, int y);
DWORD OffsetViewportOrg(HDC dc, int dx, int dy);
DWORD GetViewportOrg(HDC dc);

// ---- drawing -------------------------------------------------------------------------------------

DWORD MoveTo(HDC dc, int x, int y);  // previous position: x in the low word, y in the high word
BOOL MoveToEx(HDC dc, int x, int y, POINT* previous);
DWORD GetCurrentPosition(HDC dc);
BOOL LineTo(HDC dc, int x, int y);  // the end point is not drawn
BOOL Polyline(HDC dc, const POINT* points, int count);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const RECT* rect);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the clip
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop);

// ---- text ----------------------------------------------------------------------------------------

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);  // cx in the low word, cy in the high word
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, SIZE* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
int GetTextFace(HDC dc, int size, LPSTR face);
// count -1: text is zero-terminated. Returns the height of the text drawn (or measured).
int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format);

// ---- behind the surface --------------------------------------------------------------------------

namespace win16 {

// Live objects made by the program (stock objects not counted), so a soak test can show no leak.
int gdi_object_count();
int dc_count();

// Makes the next n calls of CreateFont(Indirect) fail, as when GDI's heap is full.
void fail_next_fonts(unsigned n);

// A bitmap's pixels, rows top-down, 0x00RRGGBB; a monochrome bitmap holds only black and white.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    int bits_pixel = 0;  // 1 or 32
    machine::Pixel* pixels = nullptr;  // valid until the bitmap is deleted
    machine::Pixel at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};
BitmapPixels bitmap_pixels(HBITMAP bitmap);  // width 0 for a dead handle

// A colour bitmap holding a copy of pixels (width * height, rows top-down, 0x00RRGGBB).
HBITMAP create_bitmap(int width, int height, const machine::Pixel* pixels);

// 0x00BBGGRR to 0x00RRGGBB and back; the flag byte of a COLORREF is dropped.
constexpr machine::Pixel to_pixel(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
constexpr COLORREF to_colorref(machine::Pixel p) {
    return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

}  // namespace win16
