// Pens, brushes and fonts: their values and the GDI objects made from them; at the end, what it publishes to the form reader.
#include "system/classlib/Graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "system/classlib/Publishing.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace classlib {

// Vertical dots per inch of the screen, read from the DC that a null window stands for. When no DC
// is to be had, or it reports nothing above zero, the answer is 96, so TFont can divide by it.
Integer screen_pixels_per_inch() {
    HDC dc = GetDC(HWND{});
    int ppi = dc != HDC{} ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc != HDC{}) ReleaseDC(HWND{}, dc);
    return Integer(ppi > 0 ? ppi : 96);
}

int mul_div(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is taken in 64 bits, where two ints cannot overflow.
    long long p = static_cast<long long>(a) * b;
    bool negative = (p < 0) != (c < 0);
    long long n = std::llabs(p), d = std::llabs(static_cast<long long>(c));
    // Rounding works on absolute values and the sign goes back on last. Adding half the divisor
    // before the division turns 5 * 1 / 2 into (5 + 1) / 2 = 3, and the same with -5 into -3,
    // where plain division would give 2 and -2.
    long long q = (n + d / 2) / d;
    return int(negative ? -q : q);
}

}  // namespace classlib

// Frees the object without raising OnChange, unlike HandleChanged.
TGraphicsObject::~TGraphicsObject() {
    if (handle_) DeleteObject(HGDIOBJ(handle_));
}

void TGraphicsObject::Changed() { on_change_(this); }

void TGraphicsObject::HandleChanged() {
    // The member is cleared before the listeners run, so one that calls Handle() gets an object
    // made from the new values. That object stays, because only the handle saved here is deleted
    // afterwards.
    Word old = handle_;
    handle_ = 0;
    Changed();
    if (old) DeleteObject(HGDIOBJ(old));
}

// ---- TPen ----------------------------------------------------------------------------------------

TPen::TPen() = default;

// Copies all four values before a single notice, so listeners never see a half-assigned pen. A
// source that is null or no pen goes to the inherited Assign.
void TPen::Assign(TPersistent* source) {
    if (auto* pen = dynamic_cast<TPen*>(source)) {
        if (pen == this) return;
        bool same = color_ == pen->color_ && width_ == pen->width_ && style_ == pen->style_;
        bool same_mode = mode_ == pen->mode_;
        color_ = pen->color_;
        width_ = pen->width_;
        style_ = pen->style_;
        mode_ = pen->mode_;
        // Mode is not part of the GDI pen, so a difference in mode alone is announced but keeps
        // the handle.
        if (!same) HandleChanged();
        else if (!same_mode) Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TPen::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    HandleChanged();
}

void TPen::SetWidth(Integer value) {
    // A negative width is ignored without a notice; 0 is accepted.
    if (value < 0 || value == width_) return;
    width_ = value;
    HandleChanged();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == style_) return;
    style_ = value;
    HandleChanged();
}

void TPen::SetMode(TPenMode value) {
    if (value == mode_) return;
    mode_ = value;
    Changed();
}

HPEN TPen::Handle() {
    if (!handle_bits()) {
        // The cast relies on TPenStyle listing its values in the order of the platform's PS_
        // constants, from PS_SOLID = 0 to PS_INSIDEFRAME = 6. If creation fails the stored handle
        // stays 0, and the next call tries again.
        HPEN pen = CreatePen(int(style_), width_, COLORREF(ColorToRGB(color_)));
        set_handle_bits(Word(pen));
    }
    return HPEN(handle_bits());
}

// ---- TBrush --------------------------------------------------------------------------------------

TBrush::TBrush() = default;

void TBrush::Assign(TPersistent* source) {
    if (auto* brush = dynamic_cast<TBrush*>(source)) {
        if (brush == this) return;
        if (color_ == brush->color_ && style_ == brush->style_) return;
        color_ = brush->color_;
        style_ = brush->style_;
        HandleChanged();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TBrush::SetColor(TColor value) {
    // The same colour still counts as a change while the brush is clear, since setting it makes
    // the brush solid.
    if (value == color_ && style_ == bsSolid) return;
    color_ = value;
    // A colour means a brush that shows it, as the platform's brushes behave.
    style_ = bsSolid;
    HandleChanged();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == style_) return;
    // The colour is left alone, so going to bsClear and back to bsSolid brings it back. For a
    // clear brush with a given colour, set the colour first.
    style_ = value;
    HandleChanged();
}

HBRUSH TBrush::Handle() {
    if (!handle_bits()) {
        HBRUSH brush = style_ == bsClear ? GetStockBrush(NULL_BRUSH)
                                         : CreateSolidBrush(COLORREF(ColorToRGB(color_)));
        set_handle_bits(Word(brush));
    }
    return HBRUSH(handle_bits());
}

// ---- TFont ---------------------------------------------------------------------------------------

TFont::TFont() : name_("System"), pixels_per_inch_(classlib::screen_pixels_per_inch()) {
    // Ten points to start with, negative for character height: at 96 dots per inch 10 * 96 / 72 =
    // 13.33, giving -13, which Size() reads back as 9.75, rounded to 10.
    height_ = Integer(-classlib::mul_div(10, pixels_per_inch_, 72));
}

void TFont::Assign(TPersistent* source) {
    if (auto* font = dynamic_cast<TFont*>(source)) {
        if (font == this) return;
        // Differing resolutions count as a difference even when the heights match, because the
        // height is then rescaled below. This font's own pixels_per_inch_ is never overwritten:
        // -13 taken from a 96 dpi font becomes -16 at 120, and both report 10 points.
        bool same = name_ == font->name_ && style_ == font->style_ && pitch_ == font->pitch_ &&
                    height_ == font->height_ && pixels_per_inch_ == font->pixels_per_inch_;
        bool same_color = color_ == font->color_;
        name_ = font->name_;
        style_ = font->style_;
        pitch_ = font->pitch_;
        // A font from another resolution keeps its point size.
        height_ = font->pixels_per_inch_ == pixels_per_inch_
                      ? font->height_
                      : Integer(classlib::mul_div(font->height_, pixels_per_inch_, font->pixels_per_inch_));
        color_ = font->color_;
        if (!same) HandleChanged();
        else if (!same_color) Changed();
        return;
    }
    TGraphicsObject::Assign(source);
}

void TFont::SetName(const ShortString& value) {
    // An empty name is ignored, so the font keeps the face it had.
    if (value == name_ || value.empty()) return;
    name_ = value;
    HandleChanged();
}

void TFont::SetHeight(Integer value) {
    if (value == height_) return;
    height_ = value;
    HandleChanged();
}

// The minus sign makes a character height come out as positive points; a positive cell height
// gives a negative size, 16 at 96 dots per inch being -12.
Integer TFont::Size() const { return Integer(-classlib::mul_div(height_, 72, pixels_per_inch_)); }

// Only the height is stored: 12 points at 96 dots per inch become -16. SetHeight then decides
// whether anything changed.
void TFont::SetSize(Integer value) { SetHeight(Integer(-classlib::mul_div(value, pixels_per_inch_, 72))); }

void TFont::SetStyle(TFontStyles value) {
    if (value == style_) return;
    style_ = value;
    HandleChanged();
}

void TFont::SetColor(TColor value) {
    if (value == color_) return;
    color_ = value;
    // The GDI font holds no colour, so the handle survives and only the notice goes out.
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == pitch_) return;
    pitch_ = value;
    HandleChanged();
}

HFONT TFont::Handle() {
    if (!handle_bits()) {
        LOGFONT lf;
        lf.lfHeight = height_;
        lf.lfWeight = Integer((style_ & fsBold) ? FW_BOLD : FW_NORMAL);
        lf.lfItalic = (style_ & fsItalic) ? 1 : 0;
        lf.lfUnderline = (style_ & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (style_ & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = pitch_ == fpFixed ? 1 : pitch_ == fpVariable ? 2 : DEFAULT_PITCH;
        // The name is cut to leave room for the closing zero, which has to be written by hand
        // because only the characters are copied.
        std::size_t n = std::min<std::size_t>(name_.size(), LF_FACESIZE - 1);
        std::memcpy(lf.lfFaceName, name_.view().data(), n);
        lf.lfFaceName[n] = 0;
        set_handle_bits(Word(CreateFontIndirect(&lf)));
    }
    return HFONT(handle_bits());
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_graphics_unit() {
    register_enum<TPenStyle>("TPenStyle", {{"psSolid", psSolid}, {"psDash", psDash}, {"psDot", psDot},
                                           {"psDashDot", psDashDot}, {"psDashDotDot", psDashDotDot},
                                           {"psClear", psClear}, {"psInsideFrame", psInsideFrame}});
    register_enum<TPenMode>("TPenMode",
                            {{"pmBlack", pmBlack}, {"pmWhite", pmWhite}, {"pmNop", pmNop}, {"pmNot", pmNot},
                             {"pmCopy", pmCopy}, {"pmNotCopy", pmNotCopy}, {"pmMergePenNot", pmMergePenNot},
                             {"pmMaskPenNot", pmMaskPenNot}, {"pmMergeNotPen", pmMergeNotPen},
                             {"pmMaskNotPen", pmMaskNotPen}, {"pmMerge", pmMerge}, {"pmNotMerge", pmNotMerge},
                             {"pmMask", pmMask}, {"pmNotMask", pmNotMask}, {"pmXor", pmXor},
                             {"pmNotXor", pmNotXor}});
    register_enum<TBrushStyle>("TBrushStyle", {{"bsSolid", bsSolid}, {"bsClear", bsClear}});
    register_enum<TFontPitch>("TFontPitch", {{"fpDefault", fpDefault}, {"fpVariable", fpVariable}, {"fpFixed", fpFixed}});
    // TFontStyles is a mere alias of Byte, so its type cannot tell which names belong to it; the
    // table is kept here and handed to the Style property explicitly.
    const NameTable& font_styles =
        register_names("TFontStyles", NameTable::Kind::set,
                       {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}});
    RegisterClass<TGraphicsObject, TPersistent>("TGraphicsObject");
    // Properties are written through the setters, with their checks and notices. Height and Size
    // set the same field, so the later one wins.
    RegisterClass<TFont, TGraphicsObject>("TFont")
        .Property("Color", &TFont::SetColor, color_names())
        .Property("Height", &TFont::SetHeight)
        .Property("Name", &TFont::SetName)
        .Property("Pitch", &TFont::SetPitch)
        .Property("Size", &TFont::SetSize)
        .Property("Style", &TFont::SetStyle, font_styles);
    RegisterClass<TPen, TGraphicsObject>("TPen")
        .Property("Color", &TPen::SetColor, color_names())
        .Property("Mode", &TPen::SetMode)
        .Property("Style", &TPen::SetStyle)
        .Property("Width", &TPen::SetWidth);
    // Writing Color makes the brush solid, so a bsClear style holds only when Style is written
    // after it.
    RegisterClass<TBrush, TGraphicsObject>("TBrush")
        .Property("Color", &TBrush::SetColor, color_names())
        .Property("Style", &TBrush::SetStyle);
}

}  // namespace classlib
