// TControl: bounds, the inherited appearance, invalidation and repainting, and the mouse events; at the end, what it publishes to the form reader.
#include "system/classlib/Controls.h"

#include <algorithm>

#include "system/classlib/Publishing.h"
#include "system/win16/Gdi.h"
#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

// Keeps a control's state and turns changes to it into repaint requests on the parent's window,
// realignment by the parent and change hooks that subclasses override. Mouse messages enter
// through WndProc and go to dispatch_mouse, where a drag may take them; the rest end in the
// virtual mouse methods that fire the handlers. Colour, font and hint display follow the parent
// while the matching parent_ flag is set, and setting one directly clears its flag. The pointer
// below is shared by all controls and has to agree with USER's capture, so the order of the two
// updates matters.
TControl* g_capture = nullptr;
win16::ResetHook reset_capture([] { g_capture = nullptr; });

}  // namespace

TControl* capture_control() { return g_capture; }
void capture_control_lost() { g_capture = nullptr; }

TShiftState mouse_shift_state(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    // The MK_ flags have no bit for Alt. GetKeyState sets the top bit of its result while a key is
    // down, which makes the value negative.
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState key_shift_state() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

void move_dc_origin(HDC dc, int x, int y) { OffsetViewportOrg(dc, x, y); }

}  // namespace classlib

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    font_ = new TFont;
    // Changes made directly through Font() also arrive at FontObjectChanged, so SetFont needs no
    // more than an Assign. The control owns this font and deletes it last.
    font_->SetOnChange(TNotifyEvent::bind<&TControl::FontObjectChanged>(this));
    control_style_ = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
}

TControl::~TControl() {
    // Set first, so that IsDestroying() already answers true for whatever the steps below call.
    destroying_ = true;
    classlib::forget_drag_control(this);
    if (classlib::g_capture == this) {
        // Cleared before ReleaseCapture, which notifies the window synchronously: a handler asking
        // capture_control() must not get a half-destroyed control.
        classlib::g_capture = nullptr;
        ReleaseCapture();
    }
    if (parent_) parent_->remove_control(this);
    delete font_;
}

void TControl::SetName(const ShortString& value) {
    // Worked out before the base call, because afterwards Name() is already the new name. Renaming
    // Button1 to OkBtn changes a caption "Button1" but leaves a caption "Save" alone. During
    // loading the caption stays as it was read.
    bool follow = (control_style_ & csSetCaption) && !(ComponentState() & csLoading) && caption_ == Name();
    TComponent::SetName(value);
    if (follow) SetCaption(value);
}

void TControl::Loaded() {
    TComponent::Loaded();
    if (parent_color_) ParentColorChanged();
    if (parent_font_) ParentFontChanged();
    if (parent_show_hint_) ParentShowHintChanged();
}

// Negative sizes become 0, and unchanged bounds return early without repainting or realigning. The
// old area is invalidated while the fields still hold it, with erasing so that the parent's
// background returns there. The realignment comes last because it has to see the new bounds.
void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    bool showing = visible_ || (ComponentState() & csDesigning);
    if (showing) InvalidateArea(BoundsRect(), true);
    left_ = Integer(left);
    top_ = Integer(top);
    width_ = Integer(width);
    height_ = Integer(height);
    if (showing) Invalidate();
    RequestAlign();
}

TRect TControl::ClientRect() const { return Rect(0, 0, width_, height_); }

// Adds the part of the width outside the client area: with a width of 200 and a client width of
// 192, asking for 100 sets 108. Here ClientRect covers the whole control, so the difference is 0
// unless a subclass overrides it.
void TControl::SetClientWidth(int value) { SetWidth(value + width_ - ClientWidth()); }
void TControl::SetClientHeight(int value) { SetHeight(value + height_ - ClientHeight()); }

// Climbs the parents, adding each one's position, until a control without a parent. Point (1, 2)
// in a control at (10, 20) whose parentless parent lies at (100, 50) gives (111, 72).
TPoint TControl::ClientToScreen(TPoint point) const {
    TPoint p = Point(point.x + left_, point.y + top_);
    return parent_ ? parent_->ClientToScreen(p) : p;
}

TPoint TControl::ScreenToClient(TPoint point) const {
    TPoint origin = ClientToScreen(Point(0, 0));
    return Point(point.x - origin.x, point.y - origin.y);
}

// Null just detaches the control. The old parent lets go before the new one takes it, so the
// control is never in two child lists.
void TControl::SetParent(TWinControl* value) {
    if (value == parent_) return;
    if (static_cast<TControl*>(value) == this)
        throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (value) value->InsertControl(this);
}

void TControl::SetVisible(bool value) {
    if (value == visible_) return;
    // Going away shows the parent's background; appearing paints the control over it.
    if (visible_) InvalidateArea(BoundsRect(), true);
    visible_ = value;
    VisibleChanged();
    // Invalidate ignores a hidden control outside design mode, so visible_ has to be set before
    // this call.
    if (visible_) Invalidate();
    if (align_ != alNone && parent_) parent_->Realign();
}

void TControl::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    EnabledChanged();
}

void TControl::SetAlign(TAlign value) {
    if (value == align_) return;
    TAlign old = align_;
    align_ = value;
    if (parent_ && (old != alNone || value != alNone)) parent_->Realign();
}

void TControl::SetColor(TColor value) {
    // Cleared before the comparison: choosing the colour the control already has still stops it
    // following the parent.
    parent_color_ = false;
    if (value == color_) return;
    color_ = value;
    ColorChanged();
}

void TControl::SetParentColor(bool value) {
    if (value == parent_color_) return;
    parent_color_ = value;
    if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parent_color_ || !parent_ || parent_->color_ == color_) return;
    // Written directly, since SetColor would clear parent_color_ and end the inheritance.
    color_ = parent_->color_;
    ColorChanged();
}

void TControl::SetParentFont(bool value) {
    if (value == parent_font_) return;
    parent_font_ = value;
    if (value) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!parent_font_ || !parent_) return;
    // Marks the change as inherited while Assign runs; otherwise FontObjectChanged would take it
    // for the control's own and clear parent_font_.
    inheriting_font_ = true;
    font_->Assign(parent_->font_);
    inheriting_font_ = false;
}

void TControl::FontObjectChanged(TObject*) {
    if (!inheriting_font_) parent_font_ = false;
    FontChanged();
}

void TControl::SetShowHint(bool value) {
    // As with the colour, even setting the current value ends the inheritance.
    parent_show_hint_ = false;
    if (value == show_hint_) return;
    show_hint_ = value;
    ShowHintChanged();
}

void TControl::SetParentShowHint(bool value) {
    if (value == parent_show_hint_) return;
    parent_show_hint_ = value;
    if (value) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
    if (!parent_show_hint_ || !parent_ || parent_->show_hint_ == show_hint_) return;
    show_hint_ = parent_->show_hint_;
    ShowHintChanged();
}

void TControl::SetCaption(const ShortString& value) {
    if (value == caption_) return;
    caption_ = value;
    TextChanged();
}

// The area is in the parent's client coordinates. HandleAllocated is asked rather than Handle(),
// which would create the window merely to invalidate it.
void TControl::InvalidateArea(const TRect& area, bool erase) {
    if (!parent_ || !parent_->HandleAllocated() || parent_->IsDestroying()) return;
    InvalidateRect(parent_->handle_, &area, erase ? TRUE : FALSE);
}

void TControl::Invalidate() {
    if (!visible_ && !(ComponentState() & csDesigning)) return;
    // An opaque control covers its whole area itself, so erasing the background first would only
    // add flicker.
    InvalidateArea(BoundsRect(), !(control_style_ & csOpaque));
}

void TControl::Update() {
    // UpdateWindow works on a whole window, so everything pending in the parent is painted, not
    // just this control.
    if (parent_ && parent_->HandleAllocated()) UpdateWindow(parent_->handle_);
}

void TControl::Repaint() {
    if (!visible_ && !(ComponentState() & csDesigning)) return;
    if (!parent_ || !parent_->HandleAllocated()) return;
    if (!(control_style_ & csOpaque)) {
        Invalidate();
        Update();
        return;
    }
    HWND window = parent_->handle_;
    HDC dc = GetDC(window);
    // Siblings above are painted too, and the clip keeps them from drawing outside this control's
    // area. The right and bottom edges are exclusive: left 10 and width 30 cover 10 to 39.
    IntersectClipRect(dc, left_, top_, left_ + width_, top_ + height_);
    try {
        parent_->PaintControls(dc, this);
    } catch (...) {
        // The DC must go back on this path as well, before the exception travels on.
        ReleaseDC(window, dc);
        throw;
    }
    ReleaseDC(window, dc);
}

void TControl::SetZOrder(bool topmost) {
    if (!parent_) return;
    auto& list = parent_->controls_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The list runs from bottom to top, so the end is the topmost place. It holds just the
    // windowless children; a windowed control overrides this method.
    if (topmost) list.push_back(this);
    else list.insert(list.begin(), this);
    InvalidateArea(BoundsRect(), !(control_style_ & csOpaque));
}

HPALETTE TControl::GetPalette() { return HPALETTE{}; }

void TControl::Notification(TComponent* component, bool removing) {
    TComponent::Notification(component, removing);
    // The menu is not owned, so the pointer is dropped when the menu goes. Plain addresses are
    // compared, which relies on the TComponent part lying at the start of the menu object.
    if (removing && popup_menu_ &&
        static_cast<const void*>(component) == static_cast<const void*>(popup_menu_))
        popup_menu_ = nullptr;
}

void TControl::RequestAlign() {
    if (align_ != alNone && parent_) parent_->align_control(this);
}

// Runs the message at once, without the queue, so a control without a window can receive one too.
// The result is 0 unless something sets it.
LRESULT TControl::Perform(UINT msg, WPARAM wparam, LPARAM lparam) {
    TMessage message{msg, wparam, lparam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message) {
    if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST) {
        // dispatch_mouse calls DefaultHandler itself, hence the return: falling through would run
        // it twice.
        dispatch_mouse(message);
        return;
    }
    DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage& message) { (void)message; }

// A drag gets the first say, then the default handling, then the events. For a control without
// csDoubleClicks a double click counts as a second press, but only in the local msg;
// DefaultHandler still sees the original message.
void TControl::dispatch_mouse(TMessage& message) {
    UINT msg = message.Msg;
    if (!(control_style_ & csDoubleClicks)) {
        if (msg == WM_LBUTTONDBLCLK) msg = WM_LBUTTONDOWN;
        if (msg == WM_RBUTTONDBLCLK) msg = WM_RBUTTONDOWN;
        if (msg == WM_MBUTTONDBLCLK) msg = WM_MBUTTONDOWN;
    }
    int x = Integer(message.LParamLo());
    int y = Integer(message.LParamHi());
    if ((msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) && drag_mode_ == dmAutomatic &&
        !(ComponentState() & csDesigning)) {
        // The press ends here: no default handling, no MouseDown and no csClicked, so the release
        // cannot become a Click.
        BeginDrag(false);
        return;
    }
    if (drag_mouse(msg, x, y)) return;
    DefaultHandler(message);
    TShiftState shift = classlib::mouse_shift_state(message.WParam);
    switch (msg) {
        case WM_MOUSEMOVE:
            MouseMove(shift, x, y);
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // With the mouse captured, the release arrives here even when the pointer has left the
            // control, and csClicked gets cleared.
            if (control_style_ & csCaptureMouse) SetMouseCapture(true);
            if (msg == WM_LBUTTONDBLCLK) {
                // The second press of a double click does not set csClicked, so two quick clicks
                // give one Click, on the first release, and then one DblClick, which comes before
                // its MouseDown.
                if (control_style_ & csClickEvents) DblClick();
                shift |= ssDouble;
            } else if (control_style_ & csClickEvents) {
                control_state_ |= csClicked;
            }
            MouseDown(mbLeft, shift, x, y);
            break;
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            MouseDown(mbRight, msg == WM_RBUTTONDBLCLK ? TShiftState(shift | ssDouble) : shift, x, y);
            break;
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
            MouseDown(mbMiddle, msg == WM_MBUTTONDBLCLK ? TShiftState(shift | ssDouble) : shift, x, y);
            break;
        case WM_LBUTTONUP:
            // Capture and csClicked are both given up before Click, whose handler may run for long
            // or open a dialog with its own message loop.
            if (control_style_ & csCaptureMouse) SetMouseCapture(false);
            if (control_state_ & csClicked) {
                control_state_ &= TControlState(~csClicked);
                // Letting go outside cancels the click: a press on an 80 by 25 control released at
                // (90, 10) gives only MouseUp. The control must outlive its Click handler, because
                // MouseUp is called on it next.
                if (classlib::rect_contains(ClientRect(), Point(x, y))) Click();
            }
            MouseUp(mbLeft, shift, x, y);
            break;
        case WM_RBUTTONUP:
            MouseUp(mbRight, shift, x, y);
            break;
        case WM_MBUTTONUP:
            MouseUp(mbMiddle, shift, x, y);
            break;
        default:
            break;
    }
}

// An override of these event methods has to call the inherited one, or the assigned handler does
// not run.
void TControl::Click() { on_click_(this); }
void TControl::DblClick() { on_dbl_click_(this); }
void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    on_mouse_down_(this, button, shift, Integer(x), Integer(y));
}
void TControl::MouseMove(TShiftState shift, int x, int y) { on_mouse_move_(this, shift, Integer(x), Integer(y)); }
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    on_mouse_up_(this, button, shift, Integer(x), Integer(y));
}

bool TControl::MouseCapture() const { return classlib::g_capture == this; }

void TControl::SetMouseCapture(bool value) {
    if (value == MouseCapture()) return;
    if (value) {
        auto* self = dynamic_cast<TWinControl*>(this);
        // USER captures windows only, so a windowless control captures through its parent's window
        // and g_capture records which control is meant. Handle() creates the window if need be;
        // without a parent nothing is captured.
        HWND window = self ? self->Handle() : parent_ ? parent_->Handle() : HWND{};
        if (window == HWND{}) return;
        SetCapture(window);
        // Set after SetCapture, which tells the previous holder's window of its loss at once; a
        // call to capture_control_lost from there would wipe a pointer set earlier.
        classlib::g_capture = this;
    } else {
        classlib::g_capture = nullptr;
        ReleaseCapture();
    }
}

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

namespace {

// A control read inside a windowed control lies on it; inside anything else it has nowhere to be.
bool place_control(TControl& control, TComponent* enclosing) {
    auto* parent = dynamic_cast<TWinControl*>(enclosing);
    // This also covers a null enclosing component, for which the cast gives null.
    if (!parent) return false;
    control.SetParent(parent);
    return true;
}

}  // namespace

// Properties are registered with their setters, so a value that is read has the same effects as
// one set in code. For a new control, reading Left 8 and then Width 75 calls SetBounds with (8, 0,
// 0, 0) and then (8, 0, 75, 0).
void register_controls_unit() {
    register_event_name<TMouseEvent>("TMouseEvent");
    register_event_name<TMouseMoveEvent>("TMouseMoveEvent");
    register_event_name<TKeyEvent>("TKeyEvent");
    register_event_name<TKeyPressEvent>("TKeyPressEvent");
    register_enum<TAlign>("TAlign", {{"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom},
                                     {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}});
    register_enum<TDragMode>("TDragMode", {{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}});
    // What every control publishes; each class adds the inherited properties it shows.
    RegisterClass<TControl, TComponent>("TControl")
        .Property<Integer>("Left", &TControl::SetLeft)
        .Property<Integer>("Top", &TControl::SetTop)
        .Property<Integer>("Width", &TControl::SetWidth)
        .Property<Integer>("Height", &TControl::SetHeight)
        .Property("Cursor", &TControl::SetCursor, cursor_names())
        .Property("Hint", &TControl::SetHint)
        .Placement(&place_control);
}

}  // namespace classlib
