// TBitBtn: a push button that can show a picture (its glyph) beside its caption.
#pragma once

#include "system/classlib/Bitmap.h"
#include "system/classlib/StdCtrls.h"

enum TBitBtnKind : Byte { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonLayout : Byte { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// The glyph holds NumGlyphs pictures side by side: up, disabled, pressed (and a fourth, held
// down, which a push button never shows). A picture missing from the strip falls back to the
// first. The colour of a picture's bottom-left pixel is transparent. Without a glyph the button
// draws exactly as a TButton.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;
    const char* ClassName() const override { return "TBitBtn"; }

    TBitmap* Glyph() const { return glyph_; }
    void SetGlyph(TBitmap* value) { glyph_->Assign(value); }
    // 1 to 4; other values are ignored.
    Integer NumGlyphs() const { return num_glyphs_; }
    void SetNumGlyphs(Integer value);
    // A kind other than bkCustom gives the button its standard caption, modal result and Default
    // or Cancel setting (the library holds no pictures for them).
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    // Pixels from the edge to the glyph; -1 centres glyph and caption together.
    Integer Margin() const { return margin_; }
    void SetMargin(Integer value);
    // Pixels between glyph and caption; -1 centres the caption in the room beyond the glyph.
    Integer Spacing() const { return spacing_; }
    void SetSpacing(Integer value);

protected:
    void DrawFace(TCanvas* canvas, const TRect& rect, bool pressed) override;

private:
    void GlyphChanged(TObject*);
    void draw_glyph(TCanvas* canvas, int x, int y, int index);

    TBitmap* glyph_ = nullptr;
    Integer num_glyphs_ = 1;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
    Integer margin_ = -1;
    Integer spacing_ = 4;
};
