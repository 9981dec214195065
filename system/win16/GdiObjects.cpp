// GDI objects: the handle table, stock objects, creation, selection, deletion and GetObject.
#include "system/win16/GdiState.h"
#include "system/win16/Reset.h"

#include <algorithm>
#include <cstring>

namespace win16::gdi {
namespace {

// Keeps pens, brushes, fonts, bitmaps and palettes in one table keyed by a Word handle, next to
// the table of DCs. The Create functions check their input, build an Object and pass it to add,
// which files it under a fresh handle; later calls go from handle to Object through object().
// Selecting swaps a handle in the DC's state and moves a count on the objects, and DeleteObject
// refuses while that count is above zero. The tables must be booted before use, so code outside
// boot reaches them through tables().
constexpr Word first_stock = 0x0040;  // above the COLOR_ + 1 values that stand for brushes
constexpr int default_bitmap = 17;  // the 1 x 1 monochrome bitmap of a fresh memory DC
constexpr int stock_count = 18;
constexpr Word first_dynamic = 0x0100;
constexpr Word last_dynamic = 0xFFF0;
constexpr int max_bitmap_side = 4096;

// The twenty colours a palette device reserves; the default palette is made of them.
constexpr PALETTEENTRY system_colors[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};

Tables state;

// Stock objects go straight into the table without raising live_objects, so gdi_object_count
// leaves them out. Their handle is first_stock plus the stock number, the same sum that
// stock_handle makes.
void add_stock(int which, Object o) {
    o.stock = true;
    state.objects[Word(first_stock + which)] = std::move(o);
}

Object pen(int style, int width, COLORREF c) {
    Object o;
    o.kind = Kind::pen;
    o.pen = {style, width, c};
    return o;
}

Object brush(int style, COLORREF c) {
    Object o;
    o.kind = Kind::brush;
    o.brush = {style, c};
    return o;
}

Object font(int height, int weight) {
    Object o;
    o.kind = Kind::font;
    o.font.logfont.lfHeight = Integer(height);
    o.font.logfont.lfWeight = Integer(weight);
    std::strcpy(o.font.logfont.lfFaceName, "System");
    return o;
}

// Replaces the whole state, so handles, DCs and pointers obtained earlier from object() or dc()
// are no longer valid afterwards. next_handle is set to a nonzero value, which is how tables()
// knows that boot has run.
void boot() {
    state = Tables{};
    state.next_handle = first_dynamic;
    add_stock(WHITE_BRUSH, brush(BS_SOLID, RGB(255, 255, 255)));
    add_stock(LTGRAY_BRUSH, brush(BS_SOLID, RGB(192, 192, 192)));
    add_stock(GRAY_BRUSH, brush(BS_SOLID, RGB(128, 128, 128)));
    add_stock(DKGRAY_BRUSH, brush(BS_SOLID, RGB(64, 64, 64)));
    add_stock(BLACK_BRUSH, brush(BS_SOLID, RGB(0, 0, 0)));
    add_stock(NULL_BRUSH, brush(BS_NULL, 0));
    add_stock(WHITE_PEN, pen(PS_SOLID, 0, RGB(255, 255, 255)));
    add_stock(BLACK_PEN, pen(PS_SOLID, 0, RGB(0, 0, 0)));
    add_stock(NULL_PEN, pen(PS_NULL, 0, 0));
    // Every stock font is the one sans face; the system font is the bold one at the screen's size.
    for (int f : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT})
        add_stock(f, font(-16, FW_NORMAL));
    add_stock(SYSTEM_FONT, font(-16, FW_BOLD));
    Object pal;
    pal.kind = Kind::palette;
    pal.palette.entries.assign(std::begin(system_colors), std::end(system_colors));
    add_stock(DEFAULT_PALETTE, pal);
    Object bmp;
    bmp.kind = Kind::bitmap;
    // One white pixel, marked monochrome. Because it is monochrome, CreateCompatibleBitmap on a
    // memory DC that still holds it gives a monochrome bitmap too.
    bmp.bitmap = {1, 1, true, {0xFFFFFF}, 0};
    add_stock(default_bitmap, bmp);
}

const ResetHook reset_gdi{boot};

Word add(Object o) {
    // new_handle comes first because it goes through tables(), which may boot; an entry written to
    // state before that would be wiped.
    Word h = new_handle();
    state.objects[h] = std::move(o);
    ++state.live_objects;
    return h;
}

}  // namespace

// Boots on first use: next_handle is 0 only before boot, since new_handle wraps to first_dynamic
// and not to 0.
Tables& tables() {
    if (state.next_handle == 0) boot();
    return state;
}

// Walks forward from the last handle given out, so a deleted handle is not reused until the
// counter has come round. After 0xFFF0 it goes back to 0x0100, below which the stock handles lie.
// The handle is not reserved here; the caller has to store something under it.
Word new_handle() {
    Tables& t = tables();
    for (;;) {
        Word h = t.next_handle;
        t.next_handle = h >= last_dynamic ? first_dynamic : Word(h + 1);
        // Objects and DCs share one range of handles, so a candidate must be free in both tables.
        if (!t.objects.count(h) && !t.dcs.count(h)) return h;
    }
}

Word stock_handle(int which) { return Word(first_stock + which); }

// Gives null for an unknown handle. The pointer goes into the map's own element, so it survives
// insertions but not the deletion of that object or a boot.
Object* object(Word handle) {
    Tables& t = tables();
    auto it = t.objects.find(handle);
    return it == t.objects.end() ? nullptr : &it->second;
}

Object* object(Word handle, Kind kind) {
    Object* o = object(handle);
    return o && o->kind == kind ? o : nullptr;
}

Dc* dc(HDC handle) {
    Tables& t = tables();
    auto it = t.dcs.find(Word(handle));
    return it == t.dcs.end() ? nullptr : &it->second;
}

// Called once for each DC state that starts to refer to the object, and paired with a release. An
// unknown handle, such as the 0 of an empty slot, is ignored.
void hold(Word handle) {
    if (Object* o = object(handle)) ++o->selections;
}

void release(Word handle) {
    if (Object* o = object(handle)) {
        if (o->selections > 0) --o->selections;
        // A bitmap stays tied to its DC until the last state holding it lets go; only then can
        // another memory DC take it.
        if (o->kind == Kind::bitmap && o->selections == 0) o->bitmap.selected_in = 0;
    }
}

// Opens the font on the first call and keeps it in the object, so later calls return the same one.
// A weight of 0 means no preference in a LOGFONT and is opened as FW_NORMAL.
machine::fonts::Font& font_of(Object& f) {
    if (!f.font.font) {
        const LOGFONT& lf = f.font.logfont;
        f.font.font = machine::fonts::open({lf.lfHeight, lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight,
                                            lf.lfItalic != 0, lf.lfFaceName});
    }
    return *f.font.font;
}

Pixel device_color(Dc& d, COLORREF c) {
    // A high byte of 1 marks a palette index in the low 16 bits. With the default palette,
    // 0x01000009 picks entry 9, {166, 202, 240}, and gives the pixel 0xA6CAF0. An index past the
    // end, or a DC without a palette, gives black.
    if ((c >> 24) == 1) {
        Object* pal = object(d.state.palette, Kind::palette);
        WORD i = WORD(c & 0xFFFF);
        if (pal && i < pal->palette.entries.size()) {
            const PALETTEENTRY& e = pal->palette.entries[i];
            return (Pixel(e.peRed) << 16) | (Pixel(e.peGreen) << 8) | e.peBlue;
        }
        return 0;
    }
    return to_pixel(c);
}

}  // namespace win16::gdi

using namespace win16::gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return HPEN{};
    // A negative width becomes 0, the width the stock pens have.
    return HPEN(add(pen(style, std::max(width, 0), color)));
}

HPEN CreatePenIndirect(const LOGPEN* p) {
    return p ? CreatePen(int(p->lopnStyle), p->lopnWidth.x, p->lopnColor) : HPEN{};
}

HBRUSH CreateSolidBrush(COLORREF color) { return HBRUSH(add(brush(BS_SOLID, color))); }

HBRUSH CreateBrushIndirect(const LOGBRUSH* b) {
    // Only solid and null brushes can be made; other styles, such as hatches and patterns, get a
    // null handle.
    if (!b || (b->lbStyle != BS_SOLID && b->lbStyle != BS_NULL)) return HBRUSH{};
    return HBRUSH(add(brush(int(b->lbStyle), b->lbColor)));
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return HFONT{};
    // Each call with a non-null LOGFONT uses up one of the failures set by fail_next_fonts.
    // CreateFont ends here too, so its calls count as well.
    if (tables().failing_fonts > 0) {
        --tables().failing_fonts;
        return HFONT{};
    }
    Object o;
    o.kind = Kind::font;
    o.font.logfont = *lf;
    // The caller's name may fill the whole array; the forced terminator lets GetTextFace run
    // strlen on it.
    o.font.logfont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return HFONT(add(std::move(o)));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
    LOGFONT lf;
    lf.lfHeight = Integer(height);
    lf.lfWidth = Integer(width);
    lf.lfEscapement = Integer(escapement);
    lf.lfOrientation = Integer(orientation);
    lf.lfWeight = Integer(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike_out;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = out_precision;
    lf.lfClipPrecision = clip_precision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch_and_family;
    // Copies at most LF_FACESIZE - 1 characters; CreateFontIndirect terminates the last byte, so a
    // longer name is cut short.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_pixel, const void* bits) {
    // The side limit keeps a bitmap to 4096 * 4096 = 16,777,216 pixels. A side of 0 passes and
    // gives a bitmap without pixels.
    if (width < 0 || height < 0 || width > max_bitmap_side || height > max_bitmap_side) return HBITMAP{};
    // Planes and bits are only judged by their product. 24 and 32 bits are stored alike, one Pixel
    // for each point, and GetObject reports both as 32.
    unsigned depth = unsigned(planes) * bits_pixel;
    if (depth != 1 && depth != 24 && depth != 32) return HBITMAP{};
    Object o;
    o.kind = Kind::bitmap;
    BitmapData& b = o.bitmap;
    b.width = width;
    b.height = height;
    b.mono = depth == 1;
    b.pixels.assign(std::size_t(width) * std::size_t(height), 0);
    if (bits) {
        const auto* p = static_cast<const BYTE*>(bits);
        // Source rows are padded to whole 16-bit words: 10 monochrome pixels take (10 + 15) / 16 *
        // 2 = 2 bytes, and 3 pixels of 24 bits take (72 + 15) / 16 * 2 = 10. The caller must
        // supply stride * height bytes.
        std::size_t stride = ((std::size_t(width) * depth + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const BYTE* row = p + stride * std::size_t(y);
            for (int x = 0; x < width; ++x) {
                Pixel px;
                if (depth == 1) {
                    // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of
                    // row[1]. A set bit becomes white.
                    px = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0;
                } else {
                    // Colour bytes come as blue, green, red; the fourth byte of a 32-bit pixel is
                    // dropped.
                    const BYTE* q = row + std::size_t(x) * (depth / 8);
                    px = (Pixel(q[2]) << 16) | (Pixel(q[1]) << 8) | q[0];
                }
                b.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = px;
            }
        }
    }
    return HBITMAP(add(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    // For a memory DC the selected bitmap decides the format, so a monochrome one gives a
    // monochrome result. In the other cases the bitmap is 32-bit colour.
    if (Dc* d = dc(hdc); d && d->memory) {
        Object* bmp = object(d->state.bitmap, Kind::bitmap);
        if (bmp && bmp->bitmap.mono) return CreateBitmap(width, height, 1, 1, nullptr);
    }
    return CreateBitmap(width, height, 1, 32, nullptr);
}

HPALETTE CreatePalette(const LOGPALETTE* lp) {
    // Takes 1 to 256 entries, and the caller's structure must really hold palNumEntries of them,
    // as they are copied without a further check.
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0 || lp->palNumEntries > 256)
        return HPALETTE{};
    Object o;
    o.kind = Kind::palette;
    o.palette.entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return HPALETTE(add(std::move(o)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    Object* o = object(Word(palette), Kind::palette);
    if (!o) return 0;
    UINT size = UINT(o->palette.entries.size());
    // Without a buffer the answer is the palette's size, whatever start and count are.
    if (!entries) return size;
    if (start >= size) return 0;
    // Cuts the request at the end: from 20 entries, start 18 and count 5 copy 2. The test above
    // keeps size - start from wrapping below zero.
    UINT n = std::min<UINT>(count, UINT(size - start));
    std::copy_n(o->palette.entries.begin() + start, n, entries);
    return n;
}

HGDIOBJ GetStockObject(int which) {
    // The upper bound hides the last stock slot, default_bitmap, from callers. The lookup turns
    // away numbers within range that boot gave no object.
    if (which < 0 || which >= stock_count - 1 || !object(stock_handle(which))) return HGDIOBJ{};
    return HGDIOBJ(stock_handle(which));
}

BOOL DeleteObject(HGDIOBJ h) {
    Object* o = object(Word(h));
    if (!o) return FALSE;
    // Deleting a stock object reports success but leaves it in the table, since DCs go on using
    // it.
    if (o->stock) return TRUE;
    // Saved DC states count as well, so an object that is no longer current can still be refused.
    if (o->selections > 0) return FALSE;
    tables().objects.erase(Word(h));
    --tables().live_objects;
    return TRUE;
}

int GetObject(HGDIOBJ h, int size, void* buffer) {
    Object* o = object(Word(h));
    if (!o || size < 0) return 0;
    // Without a buffer gives the full record size; otherwise copies no more than size bytes and
    // returns the number copied, so a short buffer gets the front of the record.
    auto give = [&](const auto& record) {
        int n = int(sizeof(record));
        if (!buffer) return n;
        n = std::min(n, size);
        std::memcpy(buffer, &record, std::size_t(n));
        return n;
    };
    switch (o->kind) {
    case Kind::pen: {
        LOGPEN lp;
        lp.lopnStyle = UINT(o->pen.style);
        lp.lopnWidth.x = Integer(o->pen.width);
        lp.lopnColor = o->pen.color;
        return give(lp);
    }
    case Kind::brush: {
        LOGBRUSH lb;
        lb.lbStyle = UINT(o->brush.style);
        lb.lbColor = o->brush.color;
        return give(lb);
    }
    case Kind::font:
        return give(o->font.logfont);
    case Kind::bitmap: {
        BITMAP bm;
        bm.bmWidth = Integer(o->bitmap.width);
        bm.bmHeight = Integer(o->bitmap.height);
        bm.bmPlanes = 1;
        bm.bmBitsPixel = o->bitmap.mono ? 1 : 32;
        // Uses the word-aligned row rule of CreateBitmap: a width of 10 gives 2 bytes in
        // monochrome and 40 in colour. The pixels themselves are stored differently, one Pixel
        // each without padding.
        bm.bmWidthBytes = Integer(((o->bitmap.width * bm.bmBitsPixel + 15) / 16) * 2);
        return give(bm);
    }
    case Kind::palette:
        // For a palette the record is just the number of entries; GetPaletteEntries gives the
        // colours.
        return give(WORD(o->palette.entries.size()));
    }
    return 0;
}

int GetObjectType(HGDIOBJ h) {
    if (Object* o = object(Word(h))) {
        switch (o->kind) {
        case Kind::pen: return OBJ_PEN;
        case Kind::brush: return OBJ_BRUSH;
        case Kind::font: return OBJ_FONT;
        case Kind::bitmap: return OBJ_BITMAP;
        case Kind::palette: return OBJ_PAL;
        }
    }
    // Reached only when the handle is no object; new_handle keeps a number from being in both
    // tables.
    if (Dc* d = dc(HDC(Word(h)))) return d->memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

BOOL IsGdiObject(HGDIOBJ h) { return object(Word(h)) ? TRUE : FALSE; }

// Puts the object in the DC slot for its kind and returns the handle that was there, so the caller
// can put it back. A null result means that nothing was selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
    Dc* d = dc(hdc);
    Object* o = object(Word(h));
    if (!d || !o) return HGDIOBJ{};
    Word* slot = nullptr;
    switch (o->kind) {
    case Kind::pen: slot = &d->state.pen; break;
    case Kind::brush: slot = &d->state.brush; break;
    case Kind::font: slot = &d->state.font; break;
    case Kind::palette: return HGDIOBJ{};  // palettes go through SelectPalette
    case Kind::bitmap:
        if (!d->memory) return HGDIOBJ{};
        // A bitmap may be in one memory DC at a time, and a claim by another DC is refused. The
        // stock bitmap is exempt and never records an owner, as many DCs can hold it at once.
        if (!o->stock && o->bitmap.selected_in != 0 && o->bitmap.selected_in != Word(hdc))
            return HGDIOBJ{};
        if (!o->stock) o->bitmap.selected_in = Word(hdc);
        slot = &d->state.bitmap;
        d->state.clip.reset();  // a new bitmap is a new device surface
        break;
    }
    Word previous = *slot;
    // Selecting the current object again leaves its count alone. For a bitmap the clip has already
    // been reset by then.
    if (previous == Word(h)) return HGDIOBJ{previous};
    hold(Word(h));
    *slot = Word(h);
    // Dropping the old object may make it deletable, and frees an old bitmap for other DCs unless
    // a saved state still holds it.
    release(previous);
    return HGDIOBJ(previous);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    Dc* d = dc(hdc);
    if (!d) return HGDIOBJ{};
    switch (type) {
    case OBJ_PEN: return HGDIOBJ(d->state.pen);
    case OBJ_BRUSH: return HGDIOBJ(d->state.brush);
    case OBJ_FONT: return HGDIOBJ(d->state.font);
    case OBJ_BITMAP: return HGDIOBJ(d->state.bitmap);
    case OBJ_PAL: return HGDIOBJ(d->state.palette);
    }
    return HGDIOBJ{};
}

// The last argument is ignored. Selecting the same palette again raises and then lowers its count,
// so it ends unchanged.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    Dc* d = dc(hdc);
    if (!d || !object(Word(palette), Kind::palette)) return HPALETTE{};
    Word previous = d->state.palette;
    hold(Word(palette));
    d->state.palette = Word(palette);
    release(previous);
    return HPALETTE(previous);
}

// No palette entries are ever remapped, so a valid DC reports 0 and an unknown one reports -1.
UINT RealizePalette(HDC hdc) { return dc(hdc) ? 0 : UINT(-1); }

namespace win16 {

// Sets the number of failures rather than adding to it, so 0 cancels those still pending.
void fail_next_fonts(unsigned n) { gdi::tables().failing_fonts = n; }
int gdi_object_count() { return gdi::tables().live_objects; }
int dc_count() { return int(gdi::tables().dcs.size()); }

// Hands out the address of the bitmap's own pixels, valid until the bitmap is deleted or the
// tables are booted again.
BitmapPixels bitmap_pixels(HBITMAP bitmap) {
    gdi::Object* o = gdi::object(Word(bitmap), gdi::Kind::bitmap);
    if (!o) return {};
    return {o->bitmap.width, o->bitmap.height, o->bitmap.mono ? 1 : 32, o->bitmap.pixels.data()};
}

// pixels must hold width * height values, rows top-down without padding. They replace the zeros
// that CreateBitmap filled in.
HBITMAP create_bitmap(int width, int height, const machine::Pixel* pixels) {
    HBITMAP h = CreateBitmap(width, height, 1, 32, nullptr);
    if (h == HBITMAP{} || !pixels) return h;
    gdi::Object* o = gdi::object(Word(h), gdi::Kind::bitmap);
    std::copy_n(pixels, o->bitmap.pixels.size(), o->bitmap.pixels.begin());
    return h;
}

}  // namespace win16
