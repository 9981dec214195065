// TLabel, TButton and TCustomEdit: their painting, sizing, mouse and keys; at the end, what it publishes to the form reader.
#include "system/classlib/StdCtrls.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "system/classlib/Forms.h"
#include "system/classlib/Publishing.h"
#include "system/classlib/StdCtrlsDraw.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// Paints and drives the label, the push button and the one-line text field. Input arrives through
// WndProc or the mouse and key methods, changes a little state and ends in Invalidate, so that
// Paint shows the result. Buttons also repaint when the focus moves, because their frame depends
// on it. In the text field, typing and deleting go through ReplaceSelection, and caret moves
// through set_caret, which keeps anchor, caret and scroll position consistent. The registration at
// the end publishes the classes to the form reader.
TWinControl* top_of(TControl* control) {
    TWinControl* top = dynamic_cast<TWinControl*>(control);
    for (TWinControl* p = control->Parent(); p; p = p->Parent()) top = p;
    return top;
}

// The library's control behind a window, null for a window of someone else's procedure.
TWinControl* control_of(HWND window) {
    // The procedure is compared before the window's object is cast; under another procedure the
    // stored value need not be a TWinControl.
    if (window == HWND{} || GetWindowProc(window) != control_proc) return nullptr;
    return static_cast<TWinControl*>(GetWindowObject(window));
}

void invalidate_buttons(TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!child) continue;
        if (dynamic_cast<TButton*>(child)) child->Invalidate();
        invalidate_buttons(child);
    }
}

}  // namespace
}  // namespace classlib

using namespace classlib;

// ---- TLabel --------------------------------------------------------------------------------------

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() | csOpaque);
    SetBounds(0, 0, 65, 17);
}

void TLabel::Loaded() {
    // The base goes first, since AdjustBounds returns at once while csLoading is still set.
    TGraphicControl::Loaded();
    AdjustBounds();
}

// Shared by AdjustBounds and Paint, so the text is measured with the same wrapping and prefix
// rules it is drawn with.
unsigned TLabel::text_format() const {
    unsigned format = DT_EXPANDTABS;
    if (word_wrap_) format |= DT_WORDBREAK;
    if (alignment_ == taCenter) format |= DT_CENTER;
    if (alignment_ == taRightJustify) format |= DT_RIGHT;
    if (!show_accel_char_) format |= DT_NOPREFIX;
    return format;
}

void TLabel::AdjustBounds() {
    if (!auto_size_ || (ComponentState() & csLoading)) return;
    ShortString text = Caption();
    // A caption with nothing visible is measured as a blank, so the label keeps the height of a
    // line.
    if (text.empty() || (show_accel_char_ && text == "&")) text += " ";
    // Without centring or right alignment the text is measured from 0, so r.right is its width.
    unsigned format = text_format() & ~unsigned(DT_CENTER | DT_RIGHT);
    TRect r = measure_text(Font(), text, Rect(0, 0, word_wrap_ ? Width() : 0, 0), format);
    int left = Left();
    // Keeps the right edge in place: at left 100 and width 65, a new width of 40 moves left to
    // 125, and the edge stays at 165.
    if (alignment_ == taRightJustify) left += Width() - r.right;
    SetBounds(left, Top(), r.right, r.bottom);
}

void TLabel::Paint() {
    TCanvas* canvas = Canvas();
    TRect area = ClientRect();
    if (!transparent_) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(area);
    }
    canvas->SetFont(Font());
    unsigned format = text_format();
    if (layout_ != tlTop) {
        TRect used = measure_text(Font(), Caption(), Rect(0, 0, area.right, 0), format);
        int spare = area.bottom - used.bottom;
        // With 40 pixels of height and 16 of text, spare is 24: bottom layout starts at 24,
        // centred at 12.
        area.top = Integer(layout_ == tlBottom ? spare : spare / 2);
    }
    if (Enabled())
        draw_text(canvas, Caption(), area, format, Font()->Color());
    else
        draw_disabled_text(canvas, Caption(), area, format);
}

void TLabel::WndProc(TMessage& message) {
    if (message.Msg == CM_DIALOGCHAR) {
        // Result is left alone unless the label acts, so a mnemonic it cannot serve stays open to
        // other controls.
        if (focus_control_ && Enabled() && show_accel_char_ && is_accel(char(message.WParam), Caption()) &&
            focus_control_->CanFocus()) {
            focus_control_->SetFocus();
            message.Result = 1;
        }
        return;
    }
    TGraphicControl::WndProc(message);
}

void TLabel::TextChanged() {
    Invalidate();
    AdjustBounds();
}

void TLabel::FontChanged() {
    Invalidate();
    AdjustBounds();
}

void TLabel::Notification(TComponent* component, bool removing) {
    TGraphicControl::Notification(component, removing);
    if (removing && focus_control_ && static_cast<const void*>(component) == static_cast<const void*>(focus_control_))
        focus_control_ = nullptr;
}

void TLabel::SetAlignment(TAlignment value) {
    if (value == alignment_) return;
    alignment_ = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value) {
    if (value == auto_size_) return;
    auto_size_ = value;
    AdjustBounds();
}

void TLabel::SetLayout(TTextLayout value) {
    if (value == layout_) return;
    layout_ = value;
    Invalidate();
}

void TLabel::SetShowAccelChar(bool value) {
    if (value == show_accel_char_) return;
    show_accel_char_ = value;
    Invalidate();
    AdjustBounds();
}

void TLabel::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    // csOpaque has to match what Paint does: a transparent label leaves its background unfilled,
    // so it must not claim to cover it.
    SetControlStyle(value ? TControlStyle(ControlStyle() & ~csOpaque) : TControlStyle(ControlStyle() | csOpaque));
    Invalidate();
}

void TLabel::SetWordWrap(bool value) {
    if (value == word_wrap_) return;
    word_wrap_ = value;
    Invalidate();
    AdjustBounds();
}

// ---- TButton -------------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
    // The button tracks the mouse itself: a press is a click only when released over it.
    SetControlStyle(csSetCaption | csOpaque);
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
    SetColor(clBtnFace);
}

void TButton::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Assigned rather than added to, which leaves CS_DBLCLKS out: Windows then reports the second
    // of two quick presses as a plain button-down, and each can become a click.
    params.ClassStyle = CS_HREDRAW | CS_VREDRAW;
}

void TButton::SetDefault(bool value) {
    if (value == default_) return;
    default_ = value;
    Invalidate();
}

bool TButton::Active() {
    if (Focused()) return true;
    if (!default_) return false;
    TWinControl* focused = control_of(GetFocus());
    // A default button gives up the role while another button under the same topmost parent has
    // the focus. A focused edit field, or a button in another window, leaves it active.
    return !(focused && dynamic_cast<TButton*>(focused) && top_of(focused) == top_of(this));
}

void TButton::Click() {
    // The result is set before OnClick runs, so a handler that sets another value on the form has
    // the last word. Nothing of the button is touched after the base call, since the handler may
    // free it.
    if (modal_result_ != mrNone)
        if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modal_result_);
    TCustomControl::Click();
}

void TButton::set_pressed(bool value) {
    if (value == pressed_) return;
    pressed_ = value;
    Invalidate();
}

void TButton::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    bool active = Active();
    if (active) frame_3d(canvas, r, cl3DDkShadow, cl3DDkShadow, 1);
    if (pressed_) {
        frame_3d(canvas, r, clBtnShadow, clBtnShadow, 1);
    } else {
        raised_edge(canvas, r);
    }
    canvas->SetFont(Font());
    DrawFace(canvas, r, pressed_);
    if (Focused()) {
        TRect ring = ClientRect();
        InflateRect(&ring, -4, -4);
        draw_focus_rect(canvas, ring, Font()->Color());
    }
}

void TButton::DrawFace(TCanvas* canvas, const TRect& rect, bool pressed) {
    TRect text = rect;
    if (pressed) OffsetRect(&text, 1, 1);
    constexpr unsigned format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (Enabled())
        draw_text(canvas, Caption(), text, format, Font()->Color());
    else
        draw_disabled_text(canvas, Caption(), text, format);
}

void TButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (!Focused() && CanFocus()) SetFocus();
        press_from_mouse_ = true;
        SetMouseCapture(true);
        set_pressed(true);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TButton::MouseMove(TShiftState shift, int x, int y) {
    // Dragging off the button lifts it and dragging back presses it again; press_from_mouse_ stays
    // set throughout, so the release still belongs to this press.
    if (press_from_mouse_) set_pressed(rect_contains(ClientRect(), Point(x, y)));
    TCustomControl::MouseMove(shift, x, y);
}

void TButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    bool clicked = false;
    if (button == mbLeft && press_from_mouse_) {
        clicked = pressed_ && rect_contains(ClientRect(), Point(x, y));
        // Cleared before the capture is released, so that WM_CAPTURECHANGED in WndProc does not
        // take a normal release for a cancelled press. clicked is worked out earlier, while
        // pressed_ still holds.
        press_from_mouse_ = false;
        SetMouseCapture(false);
        set_pressed(false);
    }
    TCustomControl::MouseUp(button, shift, x, y);
    // Last, since the handler may free the button.
    if (clicked) Click();
}

void TButton::KeyDown(Word& key, TShiftState shift) {
    // The base goes first: if a handler sets key to 0 there, the button does not act.
    TCustomControl::KeyDown(key, shift);
    if (key == VK_SPACE) {
        // A held Space repeats as key-downs; the flag lets the first one count. The click itself
        // waits for KeyUp.
        if (!press_from_space_ && !press_from_mouse_) {
            press_from_space_ = true;
            set_pressed(true);
        }
        key = 0;
    } else if (key == VK_RETURN) {
        // Reached only when no form offered Enter as a dialog key first.
        key = 0;
        Click();
    }
}

void TButton::KeyUp(Word& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    if (key == VK_SPACE && press_from_space_) {
        press_from_space_ = false;
        set_pressed(false);
        key = 0;
        Click();
    }
}

void TButton::DoEnter() {
    // Whether a default button is active depends on which button has the focus, so the others
    // repaint too, not just this one.
    if (TWinControl* top = top_of(this)) invalidate_buttons(top);
    TCustomControl::DoEnter();
}

void TButton::DoExit() {
    // Leaving with Space still down drops the press: the key-up will go to another control, and no
    // click follows.
    if (press_from_space_) {
        press_from_space_ = false;
        set_pressed(false);
    }
    if (TWinControl* top = top_of(this)) invalidate_buttons(top);
    TCustomControl::DoExit();
}

void TButton::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CM_DIALOGKEY:
            // Enter counts for a button that is Active, Escape for a cancel button. Result is set
            // before Click, and stays untouched otherwise so that the form can offer the key
            // further.
            if (((message.WParam == WPARAM(VK_RETURN) && Active()) || (message.WParam == WPARAM(VK_ESCAPE) && cancel_)) &&
                CanFocus()) {
                message.Result = 1;
                Click();
            }
            return;
        case CM_DIALOGCHAR:
            // As a mnemonic press on Windows: the button takes the focus, so the control that
            // had it finishes its input first.
            if (is_accel(char(message.WParam), Caption()) && CanFocus()) {
                message.Result = 1;
                SetFocus();
                Click();
            }
            return;
        case CM_FOCUSCHANGED:
            // The ring follows Enter: to a focused button, back to the default one.
            Invalidate();
            break;
        case WM_CAPTURECHANGED:
            // A flag still set means the capture was taken away in mid-press; the button comes up
            // without a click.
            if (press_from_mouse_) {
                press_from_mouse_ = false;
                set_pressed(false);
            }
            break;
        default:
            break;
    }
    TCustomControl::WndProc(message);
}

// ---- TCustomEdit ---------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csOpaque | csDoubleClicks);
    SetBounds(0, 0, 121, 25);
    SetTabStop(true);
    SetColor(clWindow);
    SetCursor(crIBeam);
}

void TCustomEdit::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // Keeps Paint from drawing over child windows, such as the buttons in TSpinEdit.
    params.Style |= WS_CLIPCHILDREN;
}

// The anchor stays where a selection began and the caret is its moving end, on either side. Anchor
// 5 and caret 2 give SelStart 2 and SelLength 3.
Integer TCustomEdit::SelStart() const { return Integer(std::min(anchor_, caret_)); }
Integer TCustomEdit::SelLength() const { return Integer(std::abs(caret_ - anchor_)); }

ShortString TCustomEdit::SelText() const {
    return ShortString(Text().view().substr(std::size_t(SelStart()), std::size_t(SelLength())));
}

void TCustomEdit::SetSelStart(Integer value) {
    int pos = std::clamp<int>(value, 0, int(Text().size()));
    // Collapses the selection, so a caller sets SelStart before SelLength.
    anchor_ = caret_ = pos;
    set_caret(pos, false);
}

void TCustomEdit::SetSelLength(Integer value) {
    int start = SelStart();
    anchor_ = start;
    set_caret(std::clamp<int>(start + value, 0, int(Text().size())), true);
}

void TCustomEdit::SelectAll() {
    anchor_ = 0;
    set_caret(int(Text().size()), true);
}

void TCustomEdit::ClearSelection() { ReplaceSelection({}); }

// The room for text. Painting, mouse hits and scrolling take it from here, so they follow an
// override that narrows it, as TSpinEdit's does.
TRect TCustomEdit::EditRect() {
    TRect r = ClientRect();
    InflateRect(&r, -3, -2);
    return r;
}

int TCustomEdit::text_x(int index) {
    std::string_view text = Text().view();
    // scroll_ is the first character shown, and it can lie past the end for a moment after the
    // text gets shorter. Positions scrolled off to the left give the left edge.
    int from = std::min<int>(scroll_, int(text.size()));
    index = std::clamp(index, from, int(text.size()));
    return EditRect().left + text_width(Font(), text.substr(std::size_t(from), std::size_t(index - from)));
}

int TCustomEdit::position_at(int x) {
    int n = int(Text().size());
    // Finds the nearest gap between characters, the left one on a tie. Unscrolled, with characters
    // 8 wide starting at 3, the gaps lie at 3, 11 and 19: x = 9 gives 1, and x = 7 gives 0.
    int best = scroll_, best_distance = std::abs(text_x(scroll_) - x);
    for (int i = scroll_ + 1; i <= n; ++i) {
        int d = std::abs(text_x(i) - x);
        if (d < best_distance) best = i, best_distance = d;
    }
    return best;
}

void TCustomEdit::set_caret(int pos, bool extend) {
    // Clamped here, so callers may pass caret_ - 1 at the start or caret_ + 1 at the end. The
    // anchor is clamped too, as the text may have become shorter.
    caret_ = std::clamp(pos, 0, int(Text().size()));
    if (!extend) anchor_ = caret_;
    anchor_ = std::clamp(anchor_, 0, int(Text().size()));
    // Keep the caret in view.
    if (caret_ < scroll_) scroll_ = caret_;
    // Scrolls on one character at a time until the caret lies left of this edge, stopping at the
    // latest when scroll_ reaches caret_.
    int right = EditRect().right;
    while (scroll_ < caret_ && text_x(caret_) >= right) ++scroll_;
    Invalidate();
}

bool TCustomEdit::ReplaceSelection(std::string_view text) {
    std::string now = Text().str();
    std::size_t start = std::size_t(SelStart()), length = std::size_t(SelLength());
    // A ShortString holds at most 255 characters, the limit when MaxLength sets none.
    std::size_t limit = max_length_ > 0 ? std::size_t(max_length_) : 255;
    // The selected characters make room: with a limit of 5, replacing 2 of 4 characters by 3 gives
    // 5 and passes. Deleting is let through even when the text is already over the limit.
    if (!text.empty() && now.size() - length + text.size() > limit) {
        MessageBeep(0);
        return false;
    }
    if (text.empty() && length == 0) return true;
    now.replace(start, length, text);
    // Tells TextChanged that the change comes from here, so it leaves scroll and caret alone; they
    // are set below to follow the inserted text.
    self_edit_ = true;
    SetText(ShortString(now));
    self_edit_ = false;
    anchor_ = int(start + text.size());
    set_caret(anchor_, false);
    return true;
}

void TCustomEdit::TextChanged() {
    TCustomControl::TextChanged();
    if (!self_edit_) {
        // Text set from outside starts a fresh view: back to the start, then set_caret goes to the
        // end and scrolls as far as that needs.
        scroll_ = 0;
        anchor_ = int(Text().size());
        set_caret(anchor_, false);
    }
    Change();
}

void TCustomEdit::Change() { on_change_(this); }

void TCustomEdit::Paint() {
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    sunken_edge(canvas, r);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(r);
    canvas->SetFont(Font());

    TRect area = EditRect();
    int line = screen_text_height(Font());
    int top = area.top + std::max(0, (area.bottom - area.top - line) / 2);
    std::string_view text = Text().view();
    std::size_t from = std::min<std::size_t>(std::size_t(scroll_), text.size());
    constexpr unsigned format = DT_SINGLELINE | DT_NOPREFIX | DT_LEFT;
    TRect row = Rect(area.left, top, area.right, top + line);
    TColor ink = Enabled() ? Font()->Color() : clGrayText;
    draw_text(canvas, ShortString(text.substr(from)), row, format, ink);
    // Selection and caret are drawn over the plain text, and only while the field is focused.
    if (!Focused()) return;
    int s0 = std::max<int>(SelStart(), int(from)), s1 = SelStart() + SelLength();
    if (s1 > s0) {
        TRect sel = Rect(text_x(s0), top, std::min<int>(text_x(s1), area.right), top + line);
        canvas->Brush()->SetColor(clHighlight);
        canvas->FillRect(sel);
        draw_text(canvas, ShortString(text.substr(std::size_t(s0), std::size_t(s1 - s0))), sel, format, clHighlightText);
    }
    int x = text_x(caret_);
    if (x < area.right) {
        canvas->Brush()->SetColor(Font()->Color());
        canvas->FillRect(Rect(x, top, x + 1, top + line));
    }
}

void TCustomEdit::KeyDown(Word& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    bool extend = (shift & ssShift) != 0;
    int n = int(Text().size());
    switch (key) {
        case VK_LEFT:
            // Without Shift a selection collapses to the end the arrow points to: with 1 to 4
            // selected, Left goes to 1 and Right to 4.
            set_caret(SelLength() > 0 && !extend ? SelStart() : caret_ - 1, extend);
            break;
        case VK_RIGHT:
            set_caret(SelLength() > 0 && !extend ? SelStart() + SelLength() : caret_ + 1, extend);
            break;
        case VK_HOME:
            set_caret(0, extend);
            break;
        case VK_END:
            set_caret(n, extend);
            break;
        case VK_DELETE:
            if (read_only_) break;
            // With nothing selected the next character is selected first, so ReplaceSelection does
            // the removal either way.
            if (SelLength() == 0 && caret_ < n) set_caret(caret_ + 1, true);
            ReplaceSelection({});
            break;
        default:
            return;
    }
    key = 0;
}

void TCustomEdit::KeyPress(char& key) {
    TCustomControl::KeyPress(key);
    // ReplaceSelection does not look at read_only_, so the key methods have to.
    if (key == 0 || read_only_) return;
    if (key == '\b') {
        if (SelLength() == 0 && caret_ > 0) set_caret(caret_ - 1, true);
        ReplaceSelection({});
        key = 0;
    } else if (Byte(key) >= 32) {
        char c = key;
        ReplaceSelection(std::string_view(&c, 1));
        key = 0;
    }
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        if (!Focused() && CanFocus()) SetFocus();
        // Comes after SetFocus, because DoEnter may select the whole text and would otherwise undo
        // the clicked position.
        set_caret(position_at(x), (shift & ssShift) != 0);
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TCustomEdit::DoEnter() {
    if (auto_select_) SelectAll();
    Invalidate();
    TCustomControl::DoEnter();
}

void TCustomEdit::DoExit() {
    Invalidate();
    TCustomControl::DoExit();
}

void TCustomEdit::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CM_WANTSPECIALKEY:
            // The arrows are kept for the field; Tab, Enter and Escape stay unanswered and so are
            // left to the form.
            if (message.WParam == WPARAM(VK_LEFT) || message.WParam == WPARAM(VK_RIGHT) ||
                message.WParam == WPARAM(VK_UP) || message.WParam == WPARAM(VK_DOWN))
                message.Result = 1;
            return;
        case CM_WANTCHARS:
            message.Result = 1;
            return;
        case WM_MOUSEMOVE:
            // Extends the selection during a drag. Without the capture check, a press begun
            // elsewhere and dragged across could select here too.
            if (MouseCapture() && (message.WParam & MK_LBUTTON))
                set_caret(position_at(Integer(message.LParamLo())), true);
            break;
        default:
            break;
    }
    TCustomControl::WndProc(message);
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

namespace {

// A stored ModalResult is a number, but a hand-written description may name it.
const NameTable& modal_result_names() {
    static const NameTable& table = register_names(
        "TModalResult", NameTable::Kind::constants,
        {{"mrNone", mrNone}, {"mrOk", mrOk}, {"mrCancel", mrCancel}, {"mrAbort", mrAbort}, {"mrRetry", mrRetry},
         {"mrIgnore", mrIgnore}, {"mrYes", mrYes}, {"mrNo", mrNo}, {"mrAll", mrAll}});
    return table;
}

}  // namespace

void register_stdctrls_unit() {
    // The enumerations come before the classes whose properties take their names.
    register_enum<TAlignment>("TAlignment",
                              {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}});
    register_enum<TTextLayout>("TTextLayout", {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
    RegisterClass<TLabel, TGraphicControl>("TLabel")
        .Property("Align", &TControl::SetAlign)
        .Property("Alignment", &TLabel::SetAlignment)
        .Property("AutoSize", &TLabel::SetAutoSize)
        .Property("Caption", &TControl::SetCaption)
        .Property("Color", &TControl::SetColor, color_names())
        .Properties(drag_settings)
        .Property("Enabled", &TControl::SetEnabled)
        .Property("FocusControl", &TLabel::SetFocusControl)
        .Object("Font", &TControl::Font)
        .Properties(parent_settings)
        .Properties(hint_and_menu)
        .Property("ShowAccelChar", &TLabel::SetShowAccelChar)
        .Property("ShowHint", &TControl::SetShowHint)
        .Property("Transparent", &TLabel::SetTransparent)
        .Property("Layout", &TLabel::SetLayout)
        .Property("Visible", &TControl::SetVisible)
        .Property("WordWrap", &TLabel::SetWordWrap)
        .Properties(click_events)
        .Properties(drag_events)
        .Properties(mouse_events);

    // OnClick stands alone, without OnDblClick, in keeping with a window class that asks for no
    // double clicks.
    RegisterClass<TButton, TCustomControl>("TButton")
        .Property("Cancel", &TButton::SetCancel)
        .Property("Caption", &TControl::SetCaption)
        .Property("Default", &TButton::SetDefault)
        .Properties(drag_settings)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("ModalResult", &TButton::SetModalResult, modal_result_names())
        .Property("ParentFont", &TControl::SetParentFont)
        .Properties(hint_and_menu)
        .Property("ShowHint", &TControl::SetShowHint)
        .Properties(tab_settings)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnClick", &TControl::SetOnClick)
        .Properties(windowed_events);

    // Registered without properties of its own: it serves as the parent of TEdit and TSpinEdit,
    // which list what they publish themselves.
    RegisterClass<TCustomEdit, TCustomControl>("TCustomEdit");
    RegisterClass<TEdit, TCustomEdit>("TEdit")
        .Property("AutoSelect", &TCustomEdit::SetAutoSelect)
        .Property("Color", &TControl::SetColor, color_names())
        .Properties(drag_settings)
        .Property("Enabled", &TControl::SetEnabled)
        .Object("Font", &TControl::Font)
        .Property("MaxLength", &TCustomEdit::SetMaxLength)
        .Properties(parent_settings)
        .Properties(hint_and_menu)
        .Property("ReadOnly", &TCustomEdit::SetReadOnly)
        .Property("ShowHint", &TControl::SetShowHint)
        .Properties(tab_settings)
        .Property("Text", &TControl::SetText)
        .Property("Visible", &TControl::SetVisible)
        .Property("OnChange", &TCustomEdit::SetOnChange)
        .Properties(click_events)
        .Properties(windowed_events);
}

}  // namespace classlib
