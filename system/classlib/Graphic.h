// TGraphic: the common ground of the pictures (bitmaps, icons) that a canvas can draw.
#pragma once

#include "system/classlib/Classes.h"
#include "system/classlib/Geometry.h"

class TCanvas;
class TStream;

class TGraphic : public TPersistent {
public:
    const char* ClassName() const override { return "TGraphic"; }

    virtual bool Empty() const = 0;
    virtual Integer Width() const = 0;
    virtual Integer Height() const = 0;
    virtual void SetWidth(Integer value) = 0;
    virtual void SetHeight(Integer value) = 0;
    // The palette the picture's colours need, or none.
    virtual HPALETTE GetPalette() const { return HPALETTE{}; }

    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;

    // Raised on every change of the content: load, resize, drawing on it, assignment.
    const TNotifyEvent& OnChange() const { return on_change_; }
    void SetOnChange(const TNotifyEvent& value) { on_change_ = value; }

protected:
    friend class TCanvas;
    // Draws the picture into rect of canvas, scaled when the sizes differ.
    virtual void Draw(TCanvas* canvas, const TRect& rect) = 0;
    virtual void Changed(TObject* sender);

private:
    TNotifyEvent on_change_;
};
