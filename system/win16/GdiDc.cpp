// Device contexts: memory DCs, window DCs for USER, their attributes, saved states and clipping.
#include "system/machine/Display.h"
#include "system/machine/Machine.h"
#include "system/win16/GdiState.h"

#include <algorithm>

namespace win16::gdi {
namespace {

// initial_state looks this stock object up for memory DCs, so a new one has a bitmap to draw on at
// once.
constexpr int default_bitmap = 17;

// An empty overlap becomes the default rectangle, so reversed edges never spread: {0,0,10,10} with
// {20,0,30,10} would give left 20, right 10.
machine::Rect intersect(machine::Rect a, machine::Rect b) {
    machine::Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    if (r.empty()) return {};
    return r;
}

// Each DcState kept in a DC, current or saved, owns one hold on each of its five handles. A copy
// that is kept needs its own hold_state, and a state that is dropped needs release_state.
void hold_state(const DcState& s) {
    for (Word h : {s.pen, s.brush, s.font, s.bitmap, s.palette}) hold(h);
}

void release_state(const DcState& s) {
    for (Word h : {s.pen, s.brush, s.font, s.bitmap, s.palette}) release(h);
}

// The state comes back already held, so the caller must store it without holding it again; drop_dc
// gives the holds back.
DcState initial_state(bool memory) {
    DcState s;
    s.pen = stock_handle(BLACK_PEN);
    s.brush = stock_handle(WHITE_BRUSH);
    s.font = stock_handle(SYSTEM_FONT);
    s.palette = stock_handle(DEFAULT_PALETTE);
    if (memory) s.bitmap = stock_handle(default_bitmap);
    hold_state(s);
    return s;
}

HDC add_dc(Dc d) {
    Word h = new_handle();
    tables().dcs[h] = std::move(d);
    return HDC(h);
}

// Saved states own holds too, so they are released with the current one. The erase comes last
// because d points into the table.
void drop_dc(HDC h) {
    Dc* d = dc(h);
    if (!d) return;
    release_state(d->state);
    for (const DcState& s : d->saved) release_state(s);
    tables().dcs.erase(Word(h));
}

}  // namespace

// With no bitmap or no usable surface the constructor returns early, so callers test valid() or
// get an empty clip before they draw.
Target::Target(Dc& d) {
    machine::Rect device;
    if (d.memory) {
        Object* bmp = object(d.state.bitmap, Kind::bitmap);
        if (!bmp || bmp->bitmap.pixels.empty()) return;
        pixels_ = bmp->bitmap.pixels.data();
        width_ = bmp->bitmap.width;
        height_ = bmp->bitmap.height;
        mono_ = bmp->bitmap.mono;
        device = {0, 0, width_, height_};
    } else {
        machine::Surface* s = d.target.surface;
        if (!s || s->width() <= 0 || s->height() <= 0) return;
        surface_ = s;
        // put and fill_rop2 step from row to row by width_, so this relies on the surface rows
        // lying one after another without padding.
        pixels_ = s->row(0);
        width_ = s->width();
        height_ = s->height();
        origin_ = d.target.origin;
        const RECT& c = d.target.clip;
        // Cutting the window's clip to the surface bounds is what lets fill_rop2 write whole rows
        // without testing each pixel.
        device = intersect({0, 0, width_, height_}, {c.left, c.top, c.right, c.bottom});
    }
    // The clip was fixed on the device when it was set; a later viewport origin does not move it.
    if (d.state.clip) device = intersect(device, to_device(*d.state.clip));
    clip_ = device;
    // IntersectClipRect has already added the viewport to the stored clip, so the viewport joins
    // the origin after the clip is placed. Left 10 set under viewport 5 is stored as 15, and a
    // window origin of 100 puts it at 115.
    origin_.x = Integer(origin_.x + d.state.viewport.x);
    origin_.y = Integer(origin_.y + d.state.viewport.y);
}

// The surface hears of one box covering everything drawn, when the Target goes out of scope.
// Bitmaps have no surface_ and report nothing.
Target::~Target() {
    if (surface_ && !touched_.empty()) surface_->mark_dirty(touched_);
}

// Takes device coordinates and does not check them; the caller must have tested inside() or
// clipped the area. A pixel that already has the value does not grow the dirty box.
void Target::put(int x, int y, Pixel p) {
    Pixel& at = pixels_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    const Pixel now = mono_ ? to_mono(p) : (p & 0xFFFFFF);
    if (at == now) return;
    at = now;
    touch({x, y, x + 1, y + 1});
}

// Grows a single bounding box: pixels (2,2) and (10,5) give {2,2,11,6}, including the untouched
// pixels between them.
void Target::touch(machine::Rect device) {
    if (touched_.empty()) {
        touched_ = device;
    } else {
        touched_.left = std::min(touched_.left, device.left);
        touched_.top = std::min(touched_.top, device.top);
        touched_.right = std::max(touched_.right, device.right);
        touched_.bottom = std::max(touched_.bottom, device.bottom);
    }
}

void Target::plot_rop2(int lx, int ly, Pixel p, int rop2) {
    int x = lx + origin_.x, y = ly + origin_.y;
    if (!inside(x, y)) return;
    // A plain copy skips reading the old pixel. For other modes on a mono bitmap the colour is
    // reduced first, so both operands have the stored form.
    put(x, y, rop2 == R2_COPYPEN ? p : rop2_apply(rop2, mono_ ? to_mono(p) : p, get(x, y)));
}

machine::Rect Target::clipped(machine::Rect device) const { return intersect(device, clip_); }

void Target::fill_rop2(machine::Rect logical, Pixel p, int rop2) {
    machine::Rect r = clipped(to_device(logical));
    // Leaving here keeps an empty rectangle out of touch(), which would otherwise stretch the
    // dirty box to its corners.
    if (r.empty()) return;
    if (mono_) p = to_mono(p);
    // Most fills are a plain colour (backgrounds, panels, the meter's blocks): rows filled whole,
    // the touched area noted once.
    for (int y = r.top; y < r.bottom; ++y) {
        Pixel* row = pixels_ + std::size_t(y) * std::size_t(width_);
        if (rop2 == R2_COPYPEN) {
            std::fill(row + r.left, row + r.right, mono_ ? p : (p & 0xFFFFFF));
        } else {
            for (int x = r.left; x < r.right; ++x) {
                Pixel v = rop2_apply(rop2, p, row[x]);
                // put is bypassed here, so the result must be brought back to the stored form by
                // hand: mono value or 24 colour bits.
                row[x] = mono_ ? to_mono(v) : (v & 0xFFFFFF);
            }
        }
    }
    touch(r);
}

}  // namespace win16::gdi

namespace win16 {

HDC create_window_dc(HWND window, const DcTarget& target) {
    gdi::Dc d;
    d.memory = false;
    d.window = window;
    d.target = target;
    d.state = gdi::initial_state(false);
    return gdi::add_dc(std::move(d));
}

// The attributes, saved states and clip stay as they are. The clip is stored without the window
// origin, so it follows the window to its new place.
void retarget_window_dc(HDC hdc, const DcTarget& target) {
    if (gdi::Dc* d = gdi::dc(hdc); d && !d->memory) d->target = target;
}

// Memory DCs are ignored here, just as DeleteDC refuses window DCs; each kind has its own way out.
void delete_window_dc(HDC hdc) {
    if (gdi::Dc* d = gdi::dc(hdc); d && !d->memory) gdi::drop_dc(hdc);
}

}  // namespace win16

using namespace win16::gdi;

HDC CreateCompatibleDC(HDC hdc) {
    // The given DC is checked but nothing is copied from it; a null handle is accepted, an unknown
    // one is not.
    if (hdc != HDC{} && !dc(hdc)) return HDC{};
    Dc d;
    d.memory = true;
    d.state = initial_state(true);
    return add_dc(std::move(d));
}

BOOL DeleteDC(HDC hdc) {
    Dc* d = dc(hdc);
    if (!d || !d->memory) return FALSE;
    drop_dc(hdc);
    return TRUE;
}

int SaveDC(HDC hdc) {
    Dc* d = dc(hdc);
    if (!d) return 0;
    // The saved copy needs holds of its own, as the current state may later let go of the same
    // objects.
    hold_state(d->state);
    d->saved.push_back(d->state);
    return int(d->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
    Dc* d = dc(hdc);
    if (!d) return FALSE;
    int depth = int(d->saved.size());
    // Levels count from 1 and negative ones from the top: at depth 3, -1 means level 3 and -3
    // level 1. Level 0 fails the range check.
    int target = level < 0 ? depth + 1 + level : level;
    if (target < 1 || target > depth) return FALSE;
    release_state(d->state);
    d->state = d->saved[std::size_t(target - 1)];
    // The restored entry's holds pass to the current state, so it is dropped without a release. At
    // depth 3 with target 2, index 1 is restored and only index 2 is released.
    for (int i = depth - 1; i >= target; --i) release_state(d->saved[std::size_t(i)]);
    d->saved.resize(std::size_t(target - 1));
    if (d->memory) {
        // A bitmap notes the DC it is selected in. Stock bitmaps are left out, since every new
        // memory DC starts with the same one.
        if (Object* bmp = object(d->state.bitmap, Kind::bitmap); bmp && !bmp->stock)
            bmp->bitmap.selected_in = Word(hdc);
    }
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index) {
    Dc* d = dc(hdc);
    if (!d) return 0;
    // With no machine or display installed the answers fall back to 96 dots per inch and 1024 x
    // 768.
    machine::Display* display = machine::installed() ? machine::current().display : nullptr;
    bool mono = false;
    if (d->memory)
        if (Object* bmp = object(d->state.bitmap, Kind::bitmap)) mono = bmp->bitmap.mono;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return display ? display->pixels_per_inch() : 96;
    case HORZRES: return display ? display->screen_size().width : 1024;
    case VERTRES: return display ? display->screen_size().height : 768;
    case BITSPIXEL: return mono ? 1 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return mono ? 2 : -1;
    case RASTERCAPS: return 0;  // no palette: every colour is shown as it is
    case SIZEPALETTE: return 0;
    }
    return 0;
}

// Defines a setter that returns the previous value and its getter. The casts bridge the API type
// and the field's type; values are stored without a range check, unlike the modes below.
#define DC_ATTRIBUTE(type, Set, Get, field, fail)     \
    type Set(HDC hdc, type value) {                  \
        Dc* d = dc(hdc);                             \
        if (!d) return fail;                         \
        type previous = type(d->state.field);        \
        d->state.field = decltype(d->state.field)(value); \
        return previous;                             \
    }                                                \
    type Get(HDC hdc) {                              \
        Dc* d = dc(hdc);                             \
        return d ? type(d->state.field) : fail;      \
    }

DC_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, text_color, CLR_INVALID)
DC_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, bk_color, CLR_INVALID)
DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, text_align, UINT(0))
#undef DC_ATTRIBUTE

int SetBkMode(HDC hdc, int mode) {
    Dc* d = dc(hdc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = d->state.bk_mode;
    d->state.bk_mode = mode;
    return previous;
}
int GetBkMode(HDC hdc) { Dc* d = dc(hdc); return d ? d->state.bk_mode : 0; }

int SetROP2(HDC hdc, int mode) {
    Dc* d = dc(hdc);
    // Valid modes start at 1, so a returned 0 can only mean failure.
    if (!d || mode < R2_BLACK || mode > R2_WHITE) return 0;
    int previous = d->state.rop2;
    d->state.rop2 = mode;
    return previous;
}
int GetROP2(HDC hdc) { Dc* d = dc(hdc); return d ? d->state.rop2 : 0; }

int SetStretchBltMode(HDC hdc, int mode) {
    Dc* d = dc(hdc);
    if (!d || mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
    int previous = d->state.stretch_mode;
    d->state.stretch_mode = mode;
    return previous;
}
int GetStretchBltMode(HDC hdc) { Dc* d = dc(hdc); return d ? d->state.stretch_mode : 0; }

// The clip is kept with the viewport added but not the window origin. Repeated calls can only
// narrow it; RestoreDC brings back a wider one. The result describes this clip alone, not its
// overlap with the window.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc* d = dc(hdc);
    if (!d) return ERROR;
    POINT v = d->state.viewport;
    machine::Rect r{left + v.x, top + v.y, right + v.x, bottom + v.y};
    // An empty clip is stored as a set value, which hides all drawing, whereas an unset clip means
    // no limit beyond the target.
    d->state.clip = d->state.clip ? intersect(*d->state.clip, r) : (r.empty() ? machine::Rect{} : r);
    return d->state.clip->empty() ? NULLREGION : SIMPLEREGION;
}

int GetClipBox(HDC hdc, RECT* rect) {
    Dc* d = dc(hdc);
    if (!d || !rect) return ERROR;
    // Building a Target yields the clip drawing would really use. Its origin includes the
    // viewport, so subtracting it gives logical coordinates.
    Target t(*d);
    machine::Rect c = t.clip();
    if (c.empty()) {
        *rect = {};
        return NULLREGION;
    }
    *rect = {Integer(c.left - t.origin_x()), Integer(c.top - t.origin_y()),
             Integer(c.right - t.origin_x()), Integer(c.bottom - t.origin_y())};
    return SIMPLEREGION;
}
