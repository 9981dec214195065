// The drawing tools: pens, brushes and fonts, each making its GDI object on demand from its values.
#pragma once

#include "system/classlib/Classes.h"
#include "system/classlib/Colors.h"
#include "system/runtime/ShortString.h"

enum TPenStyle : Byte { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode : Byte {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};
enum TBrushStyle : Byte { bsSolid, bsClear };

enum TFontStyleBit : Byte { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = Byte;
enum TFontPitch : Byte { fpDefault, fpVariable, fpFixed };

// A tool's GDI object exists only while someone has asked for it. Changing a value that the object
// depends on raises OnChange first (a canvas then puts its own object back into its DC) and only
// then deletes the old object, so no selected object is ever deleted.
class TGraphicsObject : public TPersistent {
public:
    ~TGraphicsObject() override;
    const char* ClassName() const override { return "TGraphicsObject"; }

    const TNotifyEvent& OnChange() const { return on_change_; }
    void SetOnChange(const TNotifyEvent& value) { on_change_ = value; }

    // Whether the GDI object exists now (the soak tests count them).
    bool HandleAllocated() const { return handle_ != 0; }

protected:
    virtual void Changed();
    // For values the GDI object is made from: drops the object after telling the listeners.
    void HandleChanged();
    Word handle_bits() const { return handle_; }
    void set_handle_bits(Word h) { handle_ = h; }

private:
    TNotifyEvent on_change_;
    Word handle_ = 0;
};

class TPen : public TGraphicsObject {
public:
    TPen();
    const char* ClassName() const override { return "TPen"; }
    void Assign(TPersistent* source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    // 0 and 1 both draw one pixel wide.
    Integer Width() const { return width_; }
    void SetWidth(Integer value);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle value);
    // Applied by the canvas as the DC's binary raster operation; not part of the GDI pen.
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode value);

    HPEN Handle();

private:
    TColor color_ = clBlack;
    Integer width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

class TBrush : public TGraphicsObject {
public:
    TBrush();
    const char* ClassName() const override { return "TBrush"; }
    void Assign(TPersistent* source) override;

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle value);

    // bsClear gives the stock hollow brush, which is never deleted.
    HBRUSH Handle();

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

class TFont : public TGraphicsObject {
public:
    TFont();
    const char* ClassName() const override { return "TFont"; }
    void Assign(TPersistent* source) override;

    const ShortString& Name() const { return name_; }
    void SetName(const ShortString& value);
    // Negative: character height; positive: cell height (the platform's rule).
    Integer Height() const { return height_; }
    void SetHeight(Integer value);
    // Points at PixelsPerInch: Size = -Height * 72 / PixelsPerInch, rounded.
    Integer Size() const;
    void SetSize(Integer value);
    Integer PixelsPerInch() const { return pixels_per_inch_; }
    void SetPixelsPerInch(Integer value) { pixels_per_inch_ = value > 0 ? value : pixels_per_inch_; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles value);
    // The text colour the canvas sets; not part of the GDI font.
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch value);

    HFONT Handle();

private:
    ShortString name_;
    Integer height_ = 0;
    Integer pixels_per_inch_ = 96;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    TFontPitch pitch_ = fpDefault;
};

namespace classlib {

// The screen's vertical resolution, which new fonts take as their PixelsPerInch.
Integer screen_pixels_per_inch();
// MulDiv's rounding: a * b / c, halves away from zero whatever the signs; -1 when c is 0.
int mul_div(int a, int b, int c);

}  // namespace classlib
