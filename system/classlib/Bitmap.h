// TBitmap: a picture in a GDI bitmap, with an optional palette and a canvas on a memory DC.
#pragma once

#include <memory>

#include "system/classlib/Canvas.h"
#include "system/classlib/Graphic.h"

class TBitmap;

namespace classlib {

// A memory DC with the bitmap selected, made when first drawn on and kept while the bitmap lives.
class BitmapCanvas : public TCanvas {
public:
    explicit BitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~BitmapCanvas() override;
    // Gives the bitmap back before its handle is replaced or deleted.
    void FreeContext();

protected:
    void CreateHandle() override;

private:
    TBitmap* bitmap_;
    HBITMAP old_bitmap_{};
    HPALETTE old_palette_{};
};

}  // namespace classlib

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    const char* ClassName() const override { return "TBitmap"; }

    // Copies pixels and palette of another bitmap; a null source empties this one.
    void Assign(TPersistent* source) override;

    TCanvas* Canvas();
    // The bitmap owns its handle; SetHandle takes over h and frees the previous one.
    HBITMAP Handle() const {
        if (dormant_) wake();
        return handle_;
    }
    void SetHandle(HBITMAP h);
    HBITMAP ReleaseHandle();
    HPALETTE Palette() const { return palette_; }
    void SetPalette(HPALETTE value);  // takes over value
    HPALETTE GetPalette() const override { return palette_; }

    bool Empty() const override { return handle_ == HBITMAP{} && !dormant_; }
    // Gives the GDI bitmap back while nobody draws it, its pixels kept packed (an index per pixel
    // into its own colours); the first use makes it again, the same pixels. A picture of more than
    // 256 colours would pack into no less, and stays as it is.
    void Dormant();
    bool IsDormant() const { return dormant_ != nullptr; }
    Integer Width() const override { return width_; }
    Integer Height() const override { return height_; }
    // A new size keeps what lies inside both sizes; new area is white.
    void SetWidth(Integer value) override;
    void SetHeight(Integer value) override;
    void SetSize(Integer width, Integer height);

    // Windows .bmp data (file header first). Raises EInvalidGraphic for data that is not one.
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;

private:
    friend class classlib::BitmapCanvas;
    void CanvasChanged(TObject*);
    void replace(HBITMAP handle, HPALETTE palette, Integer width, Integer height);
    void wake() const;

    struct Packed;
    mutable HBITMAP handle_{};
    mutable std::unique_ptr<Packed> dormant_;
    HPALETTE palette_{};
    Integer width_ = 0;
    Integer height_ = 0;
    classlib::BitmapCanvas* canvas_ = nullptr;
};
