// TSpinButton's two halves with their repeat, and TSpinEdit's key filter, stepping and bounds; at the end, what it publishes to the form reader.
#include "system/classlib/Spin.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "system/classlib/Publishing.h"
#include "system/classlib/StdCtrlsDraw.h"
#include "system/runtime/Numbers.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace {

// Draws and runs a pair of small arrow buttons, and a number field that carries such a pair at its
// right end. A press takes the mouse capture, fires one click and starts a timer that fires more
// until the release or the loss of the capture. The field binds both clicks to its own handlers,
// which the Up and Down keys call too: they read the text as a number, add or subtract the
// increment and write the bounded result back as text.
constexpr UINT repeat_timer = 1;
// A press shorter than 400 ms counts once; one held for 650 ms counts four times, at 0, 400, 500
// and 600 ms.
constexpr UINT first_repeat_ms = 400, next_repeat_ms = 100;
constexpr int spin_button_width = 15;

void draw_half(TCanvas* canvas, TRect r, bool up, bool pressed, bool enabled) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(r);
    if (pressed) {
        classlib::frame_3d(canvas, r, clBtnShadow, clBtnShadow, 1);
        OffsetRect(&r, 1, 1);
    } else {
        classlib::raised_edge(canvas, r);
    }
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // A solid triangle, apex towards the way it counts, one row per pixel of height.
    int k = std::max(1, std::min(w / 3, h / 2));
    // In a space 15 wide and 10 high k is min(5, 5) = 5 and the first row lies 2 pixels down. The
    // rows are 1, 3, 5, 7 and 9 pixels wide, in reverse order for the lower half.
    int cx = r.left + w / 2, top = r.top + (h - k) / 2;
    canvas->Brush()->SetColor(enabled ? clBtnText : clBtnShadow);
    for (int i = 0; i < k; ++i) {
        int half = up ? i : k - 1 - i;
        canvas->FillRect(Rect(cx - half, top + i, cx + half + 1, top + i + 1));
    }
}

}  // namespace

// ---- TSpinButton ---------------------------------------------------------------------------------

TSpinButton::TSpinButton(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csOpaque);
    SetBounds(0, 0, 20, 25);
    SetColor(clBtnFace);
}

// Gives 1 for upper, -1 for lower and 0 outside. At a height of 25, rows 0 to 11 are upper and 12
// to 24 lower, the split Paint uses.
int TSpinButton::half_at(int x, int y) const {
    if (!classlib::rect_contains(ClientRect(), Point(x, y))) return 0;
    return y < Height() / 2 ? 1 : -1;
}

void TSpinButton::fire() {
    if (held_ > 0)
        on_up_click_(this);
    else
        on_down_click_(this);
}

void TSpinButton::stop() {
    // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds no press
    // and does nothing more.
    pressed_ = false;
    if (HandleAllocated()) KillTimer(Handle(), repeat_timer);
    SetMouseCapture(false);
    Invalidate();
}

void TSpinButton::Paint() {
    TCanvas* canvas = Canvas();
    int mid = Height() / 2;
    draw_half(canvas, Rect(0, 0, Width(), mid), true, PressedHalf() > 0, Enabled());
    draw_half(canvas, Rect(0, mid, Width(), Height()), false, PressedHalf() < 0, Enabled());
}

void TSpinButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft || half_at(x, y) == 0) return;
    if (focus_control_ && focus_control_->CanFocus() && !focus_control_->Focused())
        focus_control_->SetFocus();
    held_ = half_at(x, y);
    pressed_ = over_ = true;
    SetMouseCapture(true);
    Invalidate();
    // The timer starts before fire, so a handler that takes the capture away ends the repeat as
    // well instead of having it started behind its back.
    SetTimer(Handle(), repeat_timer, first_repeat_ms, nullptr);
    fire();
}

void TSpinButton::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!pressed_) return;
    // The press survives leaving the half, and the other half counts as outside: the timer runs
    // on, but nothing fires until the mouse is back.
    bool over = half_at(x, y) == held_;
    if (over == over_) return;
    over_ = over;
    Invalidate();
}

void TSpinButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft && pressed_) stop();
    TCustomControl::MouseUp(button, shift, x, y);
}

void TSpinButton::Notification(TComponent* component, bool removing) {
    TCustomControl::Notification(component, removing);
    // Otherwise MouseDown would go on using a pointer to a control that is gone.
    if (removing && static_cast<const void*>(component) == static_cast<const void*>(focus_control_))
        focus_control_ = nullptr;
}

void TSpinButton::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_TIMER:
            if (message.WParam != repeat_timer) break;
            // A WM_TIMER already queued when the timer was killed can still arrive after the
            // release; it must not count.
            if (!pressed_) {
                KillTimer(Handle(), repeat_timer);
                return;
            }
            // Setting the same timer id again replaces its interval, so 400 ms becomes 100 after
            // the first tick.
            SetTimer(Handle(), repeat_timer, next_repeat_ms, nullptr);
            if (over_) fire();
            return;
        case WM_CAPTURECHANGED:
            // The capture was lost before the button came up. MouseUp may then never arrive, so
            // the repeat has to end here.
            if (pressed_) {
                pressed_ = false;
                KillTimer(Handle(), repeat_timer);
                Invalidate();
            }
            break;
        default:
            break;
    }
    TCustomControl::WndProc(message);
}

// ---- TSpinEdit -----------------------------------------------------------------------------------

TSpinEdit::TSpinEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    SetControlStyle(TControlStyle(ControlStyle() & ~csSetCaption));
    button_ = new TSpinButton(this);
    button_->SetFocusControl(this);
    button_->SetOnUpClick(TNotifyEvent::bind<&TSpinEdit::UpClick>(this));
    button_->SetOnDownClick(TNotifyEvent::bind<&TSpinEdit::DownClick>(this));
    button_->SetParent(this);
    // SetBounds in TCustomEdit's constructor ran the base version, as virtual calls do during
    // construction, so the button is placed here.
    place_button();
    SetText("0");
}

void TSpinEdit::SetBounds(int left, int top, int width, int height) {
    TCustomEdit::SetBounds(left, top, width, height);
    place_button();
}

void TSpinEdit::place_button() {
    if (!button_) return;
    // Two pixels in from the right, top and bottom: a field of 121 by 25 puts it at 104, 2, sized
    // 15 by 21.
    button_->SetBounds(Width() - 2 - spin_button_width, 2, spin_button_width, std::max(0, Height() - 4));
}

TRect TSpinEdit::EditRect() {
    TRect r = TCustomEdit::EditRect();
    // Ends the text one pixel before the button, at 103 instead of 118 for a width of 121.
    if (button_) r.right = Integer(std::min<int>(r.right, button_->Left() - 1));
    return r;
}

LongInt TSpinEdit::Value() const {
    std::string_view t = Text().view();
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return 0;
    long long v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return 0;
        v = v * 10 + (t[i] - '0');
        // Keeps v from overflowing however long the text is. 2147483648 passes here because its
        // negative is a valid LongInt; without the minus sign the check after the loop rejects it.
        if (v > 2147483648LL) return 0;
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return 0;
    return LongInt(v);
}

LongInt TSpinEdit::CheckValue(LongInt value) const {
    if (max_value_ == min_value_) return value;
    if (value < min_value_) return min_value_;
    if (value > max_value_) return max_value_;
    return value;
}

void TSpinEdit::SetValue(LongInt value) { SetText(ShortString(std::to_string(CheckValue(value)))); }

void TSpinEdit::step(LongInt by) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    // Added in 64 bits and clamped, so stepping up from 2147483647 stays there. SetValue then
    // applies the bounds and rewrites the text in plain form: +007 steps up by 1 to 8.
    long long next = std::clamp<long long>(static_cast<long long>(Value()) + by, INT32_MIN, INT32_MAX);
    SetValue(LongInt(next));
}

void TSpinEdit::UpClick(TObject*) { step(increment_); }
void TSpinEdit::DownClick(TObject*) { step(-increment_); }

bool TSpinEdit::IsValidChar(char key) const {
    bool ok = (key >= '0' && key <= '9') || key == '+' || key == '-' || key == DecimalSeparator ||
              (Byte(key) < 32 && key != '\r');
    // With the editor off, printable characters and Backspace are refused, while other control
    // characters pass. Delete comes as a key, so KeyDown stops it.
    if (!editor_enabled_ && ok && (Byte(key) >= 32 || key == '\b')) ok = false;
    return ok;
}

void TSpinEdit::KeyDown(Word& key, TShiftState shift) {
    if (key == VK_UP) {
        UpClick(this);
    } else if (key == VK_DOWN) {
        DownClick(this);
    } else if (key == VK_DELETE && !editor_enabled_) {
        key = 0;
    }
    TCustomEdit::KeyDown(key, shift);
}

void TSpinEdit::KeyPress(char& key) {
    if (!IsValidChar(key)) {
        key = 0;
        MessageBeep(0);
        return;
    }
    TCustomEdit::KeyPress(key);
}

void TSpinEdit::DoExit() {
    LongInt value = Value();
    // Text within the bounds stays as typed, +007 included. With bounds 1 and 10 an empty text
    // reads as 0 and becomes 1.
    if (CheckValue(value) != value) SetValue(value);
    TCustomEdit::DoExit();
}

void TSpinEdit::EnabledChanged() {
    TCustomEdit::EnabledChanged();
    if (button_) button_->SetEnabled(Enabled());
}

void TSpinEdit::WndProc(TMessage& message) {
    // Enter is kept so that it reaches the field and is refused there, not passed to a button.
    if (message.Msg == CM_WANTSPECIALKEY && message.WParam == WPARAM(VK_RETURN)) {
        message.Result = 1;
        return;
    }
    TCustomEdit::WndProc(message);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

// Text is not published for TSpinEdit; a form description sets the field through Value instead.
void register_spin_unit() {
    RegisterClass<TSpinButton, TCustomControl>("TSpinButton")
        .Properties(drag_settings)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("FocusControl", &TSpinButton::SetFocusControl)
        .Properties(hint_and_menu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Properties(tab_settings)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnDownClick", &TSpinButton::SetOnDownClick)
        .Properties(drag_events)
        .Properties(focus_events)
        .Property("OnUpClick", &TSpinButton::SetOnUpClick);

    // Value comes after MinValue and MaxValue, so a stored Value is held within the stored bounds.
    RegisterClass<TSpinEdit, TCustomEdit>("TSpinEdit")
        .Property("AutoSelect", &TCustomEdit::SetAutoSelect)
        .Property("Color", &TControl::SetColor, color_names())
        .Properties(drag_settings)
        .Property("EditorEnabled", &TSpinEdit::SetEditorEnabled)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("Increment", &TSpinEdit::SetIncrement)
        .Property("MaxLength", &TCustomEdit::SetMaxLength)
        .Property("MaxValue", &TSpinEdit::SetMaxValue)
        .Property("MinValue", &TSpinEdit::SetMinValue)
        .Properties(parent_settings)
        .Properties(hint_and_menu)
        .Property("ReadOnly", &TCustomEdit::SetReadOnly)
        .Property("ShowHint", &TControl::SetShowHint)
        .Properties(tab_settings)
        .Property("Value", &TSpinEdit::SetValue)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnChange", &TCustomEdit::SetOnChange)
        .Properties(click_events)
        .Properties(windowed_events);
}

}  // namespace classlib
