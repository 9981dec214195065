// TIcon: a picture held as a USER icon, made on demand from .ico data or taken over as a handle.
#pragma once

#include <vector>

#include "system/classlib/Graphic.h"

class TIcon : public TGraphic {
public:
    TIcon();
    ~TIcon() override;
    const char* ClassName() const override { return "TIcon"; }

    // Another icon's picture is copied (CopyIcon), so the two can be freed independently; a null
    // source empties this one.
    void Assign(TPersistent* source) override;

    // Made from the loaded .ico data when first asked for; null for an empty icon.
    HICON Handle();
    // Takes over h; the previous picture is released. A null handle empties the icon.
    void SetHandle(HICON h);
    // Hands the picture over to the caller, who must destroy it; the icon is empty afterwards.
    HICON ReleaseHandle();

    bool Empty() const override { return handle_ == HICON{} && data_.empty(); }
    Integer Width() const override;
    Integer Height() const override;
    // An icon's size is its picture's; raises EInvalidGraphic "Cannot change the size of an icon".
    void SetWidth(Integer value) override;
    void SetHeight(Integer value) override;

    // .ico data; the icon keeps it, so saving writes back what was loaded.
    void LoadFromStream(TStream* stream) override;
    // Raises EInvalidGraphic for an icon made from a handle, which has no file form here.
    void SaveToStream(TStream* stream) override;

protected:
    void Draw(TCanvas* canvas, const TRect& rect) override;

private:
    void release();

    HICON handle_{};
    std::vector<Byte> data_;
};
