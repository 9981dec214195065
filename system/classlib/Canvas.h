// TCanvas: drawing on a device context with the canvas's own pen, brush and font.
#pragma once

#include "system/classlib/Classes.h"
#include "system/classlib/Geometry.h"
#include "system/classlib/Graphics.h"

// Copy modes are the ternary raster operations of BitBlt and StretchBlt.
using TCopyMode = LongInt;
constexpr TCopyMode cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
                    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008,
                    cmNotSrcErase = 0x001100A6, cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049,
                    cmPatPaint = 0x00FB0A09, cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020,
                    cmSrcErase = 0x00440328, cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086,
                    cmWhiteness = 0x00FF0062;

class TGraphic;

// The pen, brush and font belong to the canvas and outlive any DC it draws on; they are selected
// into the DC before a drawing call needs them, and again only after one of them changed.
// PenPos is the canvas's own, so it survives a DC being given back and fetched again.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    const char* ClassName() const override { return "TCanvas"; }

    // Asks a subclass for a DC when there is none; raises EInvalidOperation when none can be had.
    HDC Handle();
    // Binds the canvas to dc (null unbinds). The canvas never deletes a DC it was handed.
    void SetHandle(HDC dc);
    bool HandleAllocated() const { return dc_ != HDC{}; }

    TPen* Pen() const { return pen_; }
    void SetPen(TPen* value) { pen_->Assign(value); }
    TBrush* Brush() const { return brush_; }
    void SetBrush(TBrush* value) { brush_->Assign(value); }
    TFont* Font() const { return font_; }
    void SetFont(TFont* value) { font_->Assign(value); }
    TCopyMode CopyMode() const { return copy_mode_; }
    void SetCopyMode(TCopyMode value) { copy_mode_ = value; }
    TPoint PenPos() const { return pen_pos_; }
    void SetPenPos(TPoint value) { MoveTo(value.x, value.y); }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);  // the end point is not drawn
    void Rectangle(int x1, int y1, int x2, int y2);  // right and bottom exclusive
    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    // Leaves PenPos just right of the text.
    void TextOut(int x, int y, const ShortString& text);
    // The text is clipped to rect; with a solid brush the rectangle is filled behind it.
    void TextRect(const TRect& rect, int x, int y, const ShortString& text);
    Integer TextWidth(const ShortString& text);
    Integer TextHeight(const ShortString& text);
    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& rect, TGraphic* graphic);
    // Copies source of canvas into dest of this canvas with CopyMode, scaled when the sizes differ.
    void CopyRect(const TRect& dest, TCanvas* canvas, const TRect& source);
    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    // While locked, a DC fetched on demand is kept from one call to the next.
    void Lock() { ++lock_count_; }
    void Unlock();
    bool Locked() const { return lock_count_ > 0; }

    // Raised around every drawing call (a bitmap learns that its content changed).
    const TNotifyEvent& OnChange() const { return on_change_; }
    void SetOnChange(const TNotifyEvent& value) { on_change_ = value; }
    const TNotifyEvent& OnChanging() const { return on_changing_; }
    void SetOnChanging(const TNotifyEvent& value) { on_changing_ = value; }

protected:
    enum StateBit : Byte { csHandleValid = 1, csPenValid = 2, csBrushValid = 4, csFontValid = 8 };
    // Called when a drawing call needs a DC and the canvas has none; sets one through SetHandle.
    virtual void CreateHandle() {}
    // Called after each drawing call made outside Lock; a canvas holding a borrowed DC gives it back.
    virtual void OperationDone() {}
    virtual void Changing();
    virtual void Changed();
    // Makes sure the DC exists and holds the tools the call needs.
    HDC RequiredState(Byte state);
    // Puts the DC's own objects back, so it can be released or the tools deleted.
    void DeselectHandles();

private:
    class DrawScope;
    void PenChanged(TObject*);
    void BrushChanged(TObject*);
    void FontChanged(TObject*);

    HDC dc_{};
    Byte state_ = 0;
    TPen* pen_ = nullptr;
    TBrush* brush_ = nullptr;
    TFont* font_ = nullptr;
    TCopyMode copy_mode_ = cmSrcCopy;
    TPoint pen_pos_;
    int lock_count_ = 0;
    HPEN old_pen_{};
    HBRUSH old_brush_{};
    HFONT old_font_{};
    TNotifyEvent on_change_;
    TNotifyEvent on_changing_;
};
