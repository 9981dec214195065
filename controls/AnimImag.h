// TAnimImage: a windowless control that shows one frame of a horizontal strip and steps through the frames on a timer.
#pragma once

#include "system/classlib/Bitmap.h"
#include "system/classlib/Controls.h"
#include "system/classlib/Timer.h"

enum DirectionSet : Byte { DForward = 0, DBackward = 1 };

class TAnimImage : public TGraphicControl {
public:
    explicit TAnimImage(TComponent* AOwner);
    ~TAnimImage() override;
    const char* ClassName() const override { return "TAnimImage"; }

    // Published in this order, which a stored form follows: ImageCount before Picture, Continuous
    // before Interval. Align, DragCursor, DragMode, Enabled, ParentShowHint, PopupMenu, ShowHint,
    // Visible and the mouse and drag events are the inherited ones.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    // Below 1 counts as 1.
    Integer ImageCount() const { return FImageCount; }
    void SetImageCount(Integer value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    // True while the animation runs, which is exactly while FrameTimer exists.
    bool Continuous() const { return FContinuous; }
    void SetContinuous(bool value);
    // Milliseconds between two frames; values below 1 are ignored.
    Integer Interval() const { return FInterval; }
    void SetInterval(Integer value);
    // Taken up at the next tick; nothing is repainted.
    DirectionSet Direction() const { return FDirection; }
    void SetDirection(DirectionSet value);
    // The control keeps its own copy; null empties the strip.
    TBitmap* Picture() const { return FPicture; }
    void SetPicture(TBitmap* value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);

    // While the control has no window or its window is hidden, the timer is held and the frame
    // is reckoned from the time gone by: the one steady ticking would have reached.
    Integer CurrentFrame() const;
    TTimer* FrameTimer() const { return FFrameTimer; }

    HPALETTE GetPalette() override;

    // Bound to the picture's change notification; the writers call it too. Sender is not used.
    void StripChanged(TObject* Sender);
    // Bound to FrameTimer's tick. Sender is not used.
    void AdvanceFrame(TObject* Sender);

protected:
    void Paint() override;

private:
    Integer frame_width() const;
    Integer frame_after(DWORD steps) const;
    // Without a window, or in one that is not shown, nobody sees the frames change.
    bool out_of_sight() const;
    // Takes up the ticks a held timer let pass and arms the timer again.
    void catch_up();

    TBitmap* FPicture = nullptr;
    bool FAutoSize = false;
    bool FStretch = false;
    bool FCenter = false;
    bool FContinuous = false;
    Integer FCurrentFrame = 0;
    Integer FInterval = 0;
    Integer FImageCount = 0;
    TTimer* FFrameTimer = nullptr;
    DirectionSet FDirection = DForward;
};

// Registers TAnimImage with its published properties in declaration order, and the names of
// DirectionSet; register_controls calls it.
void register_animimage();
