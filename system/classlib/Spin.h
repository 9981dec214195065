// TSpinButton (a pair of small arrow buttons) and TSpinEdit, a numeric edit field with one at
// its right edge.
#pragma once

#include "system/classlib/StdCtrls.h"

// The upper half raises OnUpClick, the lower OnDownClick: once when pressed, then again after
// 400 ms and every 100 ms while the mouse is held on it. A press gives the focus to FocusControl
// when there is one that can take it.
class TSpinButton : public TCustomControl {
public:
    explicit TSpinButton(TComponent* AOwner);
    const char* ClassName() const override { return "TSpinButton"; }
    void WndProc(TMessage& message) override;

    TWinControl* FocusControl() const { return focus_control_; }
    void SetFocusControl(TWinControl* value) { focus_control_ = value; }
    const TNotifyEvent& OnUpClick() const { return on_up_click_; }
    void SetOnUpClick(const TNotifyEvent& value) { on_up_click_ = value; }
    const TNotifyEvent& OnDownClick() const { return on_down_click_; }
    void SetOnDownClick(const TNotifyEvent& value) { on_down_click_ = value; }

    // The half held down now: 1 upper, -1 lower, 0 none.
    int PressedHalf() const { return pressed_ && over_ ? held_ : 0; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, bool removing) override;

private:
    int half_at(int x, int y) const;
    void fire();
    void stop();

    TWinControl* focus_control_ = nullptr;
    TNotifyEvent on_up_click_;
    TNotifyEvent on_down_click_;
    int held_ = 0;
    bool pressed_ = false;
    bool over_ = false;
};

// Takes only digits, '+', '-' and DecimalSeparator, and control characters other than Enter;
// anything else typed, Enter included, is refused with a beep (MessageBeep(0)), as is typing
// beyond MaxLength. Value reads the text as a whole number (an optional sign and digits); any
// other text (empty, a lone sign, a decimal, beyond LongInt) reads as 0. The spin buttons and
// the Up and Down keys write Value plus or minus Increment, so a text that is no number spins
// from 0. Writing Value writes the number held within MinValue..MaxValue; when the field loses
// the focus a text whose Value lies outside is replaced by the nearer bound, and any other text
// stays as typed. MinValue equal to MaxValue sets no bounds.
class TSpinEdit : public TCustomEdit {
public:
    explicit TSpinEdit(TComponent* AOwner);
    const char* ClassName() const override { return "TSpinEdit"; }
    void SetBounds(int left, int top, int width, int height) override;
    void WndProc(TMessage& message) override;

    TSpinButton* Button() const { return button_; }
    LongInt Increment() const { return increment_; }
    void SetIncrement(LongInt value) { increment_ = value; }
    LongInt MinValue() const { return min_value_; }
    void SetMinValue(LongInt value) { min_value_ = value; }
    LongInt MaxValue() const { return max_value_; }
    void SetMaxValue(LongInt value) { max_value_ = value; }
    LongInt Value() const;
    void SetValue(LongInt value);
    // While false the text cannot be typed into; the spin buttons still work.
    bool EditorEnabled() const { return editor_enabled_; }
    void SetEditorEnabled(bool value) { editor_enabled_ = value; }

    // What UpClick and DownClick write, and what leaving the field puts back.
    LongInt CheckValue(LongInt value) const;
    virtual bool IsValidChar(char key) const;

protected:
    void UpClick(TObject* sender);
    void DownClick(TObject* sender);
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void DoExit() override;
    void EnabledChanged() override;
    TRect EditRect() override;

private:
    void place_button();
    void step(LongInt by);

    TSpinButton* button_ = nullptr;
    LongInt increment_ = 1;
    LongInt min_value_ = 0;
    LongInt max_value_ = 0;
    bool editor_enabled_ = true;
};
