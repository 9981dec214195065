// GDI's private state: the object and DC tables and the pixel target a DC resolves to.
#pragma once

#include "system/machine/Surface.h"
#include "system/machine/fonts/Fonts.h"
#include "system/win16/GdiDcFactory.h"
#include "system/win16/Gdi.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace win16::gdi {

using machine::Pixel;

enum class Kind { pen, brush, font, bitmap, palette };

struct PenData {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = 0;
};

struct BrushData {
    int style = BS_SOLID;
    COLORREF color = 0;
};

struct FontData {
    LOGFONT logfont;
    std::shared_ptr<machine::fonts::Font> font;  // opened on first use
};

struct BitmapData {
    int width = 0;
    int height = 0;
    bool mono = false;
    std::vector<Pixel> pixels;  // rows top-down
    Word selected_in = 0;       // the memory DC holding it, 0 for none
};

struct PaletteData {
    std::vector<PALETTEENTRY> entries;
};

struct Object {
    Kind kind = Kind::pen;
    bool stock = false;
    int selections = 0;  // DCs (and saved DC states) that hold it
    PenData pen;
    BrushData brush;
    FontData font;
    BitmapData bitmap;
    PaletteData palette;
};

// The attributes that SaveDC keeps.
struct DcState {
    Word pen = 0;
    Word brush = 0;
    Word font = 0;
    Word bitmap = 0;  // memory DCs only
    Word palette = 0;
    COLORREF text_color = 0;
    COLORREF bk_color = 0xFFFFFF;
    int bk_mode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT text_align = TA_LEFT | TA_TOP;
    int stretch_mode = BLACKONWHITE;
    POINT position;
    POINT viewport;  // where logical 0, 0 lies, from the DC's own origin
    std::optional<machine::Rect> clip;  // from the DC's own origin, as at the time it was set; none: the whole device
};

struct Dc {
    bool memory = false;
    HWND window{};
    DcTarget target;  // window DCs
    DcState state;
    std::vector<DcState> saved;
};

struct Tables {
    std::unordered_map<Word, Object> objects;
    std::unordered_map<Word, Dc> dcs;
    Word next_handle = 0;
    int live_objects = 0;
    unsigned failing_fonts = 0;
};

// GdiObjects.cpp: the tables, lookups and selection bookkeeping.
Tables& tables();
Object* object(Word handle, Kind kind);
Object* object(Word handle);
Dc* dc(HDC handle);
Word new_handle();  // a handle neither live nor recently used
machine::fonts::Font& font_of(Object& font);
Word stock_handle(int which);

// The selection bookkeeping that keeps selected objects from being deleted.
void hold(Word handle);
void release(Word handle);

// GdiDc.cpp: where a DC's pixels are, with origin (logical to device) and clip in device coordinates. Drawing
// collects the touched rectangle and reports it to the surface when the target goes out of scope.
class Target {
public:
    explicit Target(Dc& dc);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    bool valid() const { return pixels_ != nullptr; }
    bool mono() const { return mono_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int origin_x() const { return origin_.x; }
    int origin_y() const { return origin_.y; }
    const machine::Rect& clip() const { return clip_; }

    // Device coordinates; the caller has clipped.
    Pixel get(int x, int y) const { return pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
    // A pixel that already has the colour is not written, and its surface is not told of it: what
    // is presented is what changed.
    void put(int x, int y, Pixel p);
    const Pixel* data() const { return pixels_; }
    // put() for the device pixels left..right - 1 of row y of a colour target, colour_at(x) giving
    // each: one report to the surface for the row.
    template <class ColourAt>
    void put_row(int y, int left, int right, ColourAt colour_at) {
        Pixel* row = pixels_ + std::size_t(y) * std::size_t(width_);
        int first = right, last = left - 1;
        for (int x = left; x < right; ++x) {
            const Pixel p = colour_at(x) & 0xFFFFFF;
            if (row[x] == p) continue;
            row[x] = p;
            if (first > x) first = x;
            last = x;
        }
        if (first <= last) touch({first, y, last + 1, y + 1});
    }
    // Logical coordinates, clipped here.
    bool inside(int x, int y) const {
        return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom;
    }
    void plot(int lx, int ly, Pixel p) {
        int x = lx + origin_.x, y = ly + origin_.y;
        if (inside(x, y)) put(x, y, p);
    }
    // Applies a binary raster operation with pen colour p at a logical point.
    void plot_rop2(int lx, int ly, Pixel p, int rop2);
    void fill_rop2(machine::Rect logical, Pixel p, int rop2);

    machine::Rect to_device(machine::Rect logical) const {
        return {logical.left + origin_.x, logical.top + origin_.y, logical.right + origin_.x,
                logical.bottom + origin_.y};
    }
    machine::Rect clipped(machine::Rect device) const;
    void restrict_clip(machine::Rect device) { clip_ = clipped(device); }

private:
    void touch(machine::Rect device);  // device pixels written, to report to the surface

    Pixel* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    bool mono_ = false;
    POINT origin_;
    machine::Rect clip_;
    machine::Surface* surface_ = nullptr;
    machine::Rect touched_;
};

// Pixel rules shared by the drawing files.
// A monochrome device keeps black or white: the nearer one by brightness.
inline Pixel to_mono(Pixel p) {
    unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 128 * 100 ? 0xFFFFFF : 0;
}

// Binary raster operation: R2_ code minus 1 is the truth table over (pen, destination) bit pairs.
inline Pixel rop2_apply(int rop2, Pixel pen, Pixel dst) {
    unsigned table = unsigned(rop2 - 1) & 0xF;
    Pixel r = 0;
    if (table & 8) r |= pen & dst;
    if (table & 4) r |= pen & ~dst;
    if (table & 2) r |= ~pen & dst;
    if (table & 1) r |= ~pen & ~dst;
    return r & 0xFFFFFF;
}

// Ternary raster operation: bits 16..23 are the truth table indexed by pattern*4 + source*2 + dest.
inline Pixel rop3_apply(DWORD rop, Pixel pat, Pixel src, Pixel dst) {
    unsigned table = (rop >> 16) & 0xFF;
    Pixel r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        Pixel term = ((i & 4) ? pat : ~pat) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
        r |= term;
    }
    return r & 0xFFFFFF;
}

inline bool rop_uses_source(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 2) & 0x33) != (t & 0x33);
}
inline bool rop_uses_pattern(DWORD rop) {
    unsigned t = (rop >> 16) & 0xFF;
    return ((t >> 4) & 0x0F) != (t & 0x0F);
}

// GdiObjects.cpp: the device colour of a COLORREF on this DC: palette indices through the selected palette.
Pixel device_color(Dc& dc, COLORREF c);

// GdiDraw.cpp: a line of the selected pen from (x0, y0) towards (x1, y1), the end point excluded.
void draw_line(Dc& dc, Target& t, int x0, int y0, int x1, int y1);

}  // namespace win16::gdi
