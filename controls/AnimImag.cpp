// TAnimImage's writers, frame geometry, painting and the timer that steps through the strip; at the end, what it publishes to the form reader.
#include "controls/AnimImag.h"

#include "system/classlib/Publishing.h"
#include "system/win16/User.h"

TAnimImage::TAnimImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    FPicture = new TBitmap;
    FPicture->SetOnChange(TNotifyEvent::bind<&TAnimImage::StripChanged>(this));
    FImageCount = 1;
    FCurrentFrame = 0;
    // No timer yet: the animation starts only through the Continuous writer.
    FContinuous = false;
    FInterval = 10;
    SetBounds(Left(), Top(), Width(), 105);
    SetBounds(Left(), Top(), 105, 105);
}

TAnimImage::~TAnimImage() {
    // The strip goes first and must not call back into a control that is half gone.
    FPicture->SetOnChange(TNotifyEvent{});
    free_and_nil(FPicture);
    // FrameTimer, if any, is an owned component and goes with the base class.
}

Integer TAnimImage::frame_width() const { return Integer(FPicture->Width() / FImageCount); }

Integer TAnimImage::frame_after(DWORD steps) const {
    if (FImageCount <= 1) return FCurrentFrame;
    const DWORD count = DWORD(FImageCount), n = steps % count, at = DWORD(FCurrentFrame);
    return Integer(FDirection == DForward ? (at + n) % count : (at + count - n) % count);
}

Integer TAnimImage::CurrentFrame() const { return frame_after(FFrameTimer ? FFrameTimer->TicksHeld() : 0); }

bool TAnimImage::out_of_sight() const {
    return !Parent() || !Parent()->HandleAllocated() || !IsWindowVisible(Parent()->Handle());
}

void TAnimImage::catch_up() {
    if (!FFrameTimer || !FFrameTimer->Held()) return;
    FCurrentFrame = frame_after(FFrameTimer->TicksHeld());
    FFrameTimer->Release();
}

void TAnimImage::SetAutoSize(bool value) {
    FAutoSize = value;
    StripChanged(this);
}

void TAnimImage::SetImageCount(Integer value) {
    catch_up();
    FImageCount = value < 1 ? Integer(1) : value;
    if (FCurrentFrame >= FImageCount) FCurrentFrame = 0;
    StripChanged(this);
    Repaint();
}

void TAnimImage::SetCenter(bool value) {
    if (value == FCenter) return;
    FCenter = value;
    StripChanged(this);
}

void TAnimImage::SetContinuous(bool value) {
    if (value == FContinuous) return;
    catch_up();
    FContinuous = value;
    if (value) {
        // Stored before it is armed: when the platform has no timer to give, the error leaves a
        // timer that never ticks, and writing false still frees it.
        FFrameTimer = new TTimer(this);
        FFrameTimer->SetInterval(Cardinal(FInterval));
        FFrameTimer->SetOnTimer(TNotifyEvent::bind<&TAnimImage::AdvanceFrame>(this));
        FFrameTimer->SetEnabled(true);
    } else {
        free_and_nil(FFrameTimer);
    }
}

void TAnimImage::SetInterval(Integer value) {
    if (value <= 0) return;
    catch_up();
    FInterval = value;
    if (FFrameTimer) FFrameTimer->SetInterval(Cardinal(FInterval));
}

void TAnimImage::SetDirection(DirectionSet value) {
    if (value == FDirection) return;
    catch_up();
    FDirection = value;
}

void TAnimImage::SetPicture(TBitmap* value) {
    // The copy raises the picture's change notification, which runs StripChanged.
    FPicture->Assign(value);
}

void TAnimImage::SetStretch(bool value) {
    FStretch = value;
    StripChanged(this);
}

HPALETTE TAnimImage::GetPalette() { return FPicture->Palette(); }

void TAnimImage::StripChanged(TObject*) {
    const int fw = frame_width(), fh = FPicture->Height();
    if (FAutoSize && fw > 0 && fh > 0) SetBounds(Left(), Top(), fw, fh);
    // A frame that covers the control exactly needs no background erased under it.
    const bool opaque = fw == Width() && fh == Height();
    const TControlStyle style = ControlStyle();
    SetControlStyle(opaque ? TControlStyle(style | csOpaque) : TControlStyle(style & ~csOpaque));
    Repaint();
}

void TAnimImage::Paint() {
    // Painted out of sight (its window printed into a picture), it shows the frame it would show
    // and leaves the held ticks and the sleeping strip as they were: the showing takes them up.
    const bool unseen = out_of_sight();
    if (!unseen) catch_up();
    TCanvas* canvas = Canvas();
    if ((ComponentState() & csDesigning) != 0) {
        // The styles are left as set; nothing else this control draws uses the pen or brush.
        canvas->Pen()->SetStyle(psDash);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(0, 0, Width(), Height());
    }
    const int fw = frame_width(), fh = FPicture->Height();
    TRect dest;
    if (FStretch)
        dest = ClientRect();
    else if (FCenter)
        // C++ division truncates toward zero, so a frame wider than the control overhangs both sides.
        dest = Bounds((Width() - fw) / 2, (Height() - fh) / 2, fw, fh);
    else
        dest = Rect(0, 0, fw, fh);
    const int left = CurrentFrame() * fw;
    const TRect source = Rect(left, 0, left + fw, fh);
    // An empty strip, or more frames than columns, leaves nothing to copy.
    if (fw <= 0 || fh <= 0) return;
    const bool asleep = FPicture->IsDormant();
    canvas->CopyRect(dest, FPicture->Canvas(), source);
    if (unseen && asleep) FPicture->Dormant();
}

void TAnimImage::AdvanceFrame(TObject*) {
    if (FFrameTimer && FFrameTimer->Held()) {
        // A held timer's stretched tick stands for no step of its own: the steps are the held
        // ticks, taken up when the control can be seen again.
        if (out_of_sight()) return;
        catch_up();
        if (Visible() || (ComponentState() & csDesigning) != 0) Paint();
        return;
    }
    if (out_of_sight()) {
        // The window's showing repaints it whole, and that paint takes up the ticks held
        // meanwhile; until then the program need not wake for this timer, which is kept.
        FCurrentFrame = frame_after(1);
        if (FFrameTimer && FFrameTimer->Running()) FFrameTimer->Hold();
        // Nor need the strip's pixels be at hand: that paint makes them again.
        FPicture->Dormant();
        return;
    }
    if (FImageCount <= 1) return;
    FCurrentFrame = frame_after(1);
    // The frame goes on counting but is drawn only where a repaint would draw: a tick must not
    // paint over a parent where the control is hidden, nor fail every Interval for want of a parent.
    const bool showing = Visible() || (ComponentState() & csDesigning) != 0;
    if (showing && Parent() && Parent()->HandleAllocated()) Paint();
}

// ---- published to the form reader ---------------------------------------------------------------

void register_animimage() {
    using classlib::cursor_names;
    classlib::register_enum<DirectionSet>("DirectionSet", {{"DForward", DForward}, {"DBackward", DBackward}});
    RegisterClass<TAnimImage, TGraphicControl>("TAnimImage")
        .Property("Align", &TControl::SetAlign)
        .Property("AutoSize", &TAnimImage::SetAutoSize)
        .Property("ImageCount", &TAnimImage::SetImageCount)
        .Property("Center", &TAnimImage::SetCenter)
        .Property("Continuous", &TAnimImage::SetContinuous)
        .Property("Interval", &TAnimImage::SetInterval)
        .Properties(classlib::drag_settings)
        .Property("Direction", &TAnimImage::SetDirection)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("ParentShowHint", &TControl::SetParentShowHint)
        .Object("Picture", &TAnimImage::Picture)
        .Property("PopupMenu", &TControl::SetPopupMenu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property("Stretch", &TAnimImage::SetStretch)
        .Property("Visible", &TControl::SetVisible)
        .Properties(classlib::click_events)
        .Properties(classlib::drag_events)
        .Property("OnMouseDown", &TControl::SetOnMouseDown)
        .Property("OnMouseUp", &TControl::SetOnMouseUp)
        .Property("OnMouseMove", &TControl::SetOnMouseMove);
}
