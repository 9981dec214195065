// TWinControl: its window, its children (layout, painting of the windowless ones, mouse routing),
// focus and keys; at the end, what it publishes to the form reader.
#include <algorithm>

#include "system/classlib/Controls.h"
#include "system/classlib/Publishing.h"
#include "system/win16/Gdi.h"
#include "system/win16/User.h"

namespace classlib {

// The window procedure of the controls' window classes. It turns a window back into its control
// and hands the message to the virtual WndProc; a window with no control attached gets the default
// answer.
LRESULT control_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam) {
    auto* control = static_cast<TWinControl*>(GetWindowObject(window));
    if (!control) return DefWindowProc(window, msg, wparam, lparam);
    // The first messages come while CreateWindowEx is still running.
    if (control->handle_ == HWND{}) control->handle_ = window;
    TMessage message{msg, wparam, lparam, 0};
    control->WndProc(message);
    // WM_NCDESTROY is the last message a window gets, also when it goes down with its parent's
    // window. The handle is cleared after WndProc has run, because DefaultHandler needs it, and a
    // later Handle() then makes a new window.
    if (msg == WM_NCDESTROY && control->handle_ == window) {
        control->handle_ = HWND{};
        control->default_proc_ = nullptr;
    }
    return message.Result;
}

}  // namespace classlib

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    destroying_ = true;
    // Owned components go first; the loops then free the controls that still sit here but belong
    // to another owner. The loops end because a deleted child leaves its parent's list, so that
    // step must not be lost from a control's destruction.
    DestroyComponents();
    while (!win_controls_.empty()) delete win_controls_.back();
    while (!controls_.empty()) delete controls_.back();
    if (handle_ != HWND{}) DestroyWnd();
}

// Asking for the handle makes the window on demand, with those of its windowed children; code that
// just wants to know whether there is one must test handle_ instead.
HWND TWinControl::Handle() {
    if (handle_ == HWND{}) CreateHandle();
    return handle_;
}

void TWinControl::CreateHandle() {
    if (handle_ != HWND{}) return;
    CreateWnd();
    // The children follow their parent because a child window needs its parent's handle at
    // creation. A child that already has a window returns at once.
    for (TWinControl* child : win_controls_) child->CreateHandle();
}

void TWinControl::DestroyHandle() {
    if (handle_ == HWND{}) return;
    // Children go first, so that they clear their own handle_ and default_proc_. The control
    // objects and their bounds stay, and CreateHandle can build the windows again from them.
    for (TWinControl* child : win_controls_) child->DestroyHandle();
    DestroyWnd();
}

void TWinControl::CreateParams(TCreateParams& params) {
    params.Caption = Caption();
    params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // Clipping keeps a container's own background and painting off its child windows.
    if (ControlStyle() & csAcceptsControls) params.Style |= WS_CLIPCHILDREN;
    if (Visible()) params.Style |= WS_VISIBLE;
    if (!Enabled()) params.Style |= WS_DISABLED;
    if (tab_stop_) params.Style |= WS_TABSTOP;
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    // Parent()->Handle() may create the parent's window here, and through the parent's
    // CreateHandle this control's window as well; CreateWnd checks for that afterwards.
    params.WndParent = Parent() ? Parent()->Handle() : HWND{};
    params.ClassStyle = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    params.WinClassName = ClassName();
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    CreateParams(params);
    // Making the parent's window for the parameters made this one too, with the parent's children.
    if (handle_ != HWND{}) return;
    // The default style has WS_CHILD, so a control without a parent fails here unless its
    // CreateParams takes that style away.
    if (params.WndParent == HWND{} && (params.Style & WS_CHILD))
        throw EInvalidOperation("Control '" + Name().str() + "' has no parent window");
    std::string class_name = params.WinClassName.str();
    WNDCLASS wc;
    // A window class is registered the first time its name is needed, so ClassStyle counts just
    // then. A name that USER already knows keeps its own procedure, which is dealt with after the
    // window exists.
    if (!GetClassInfo(HINSTANCE{}, class_name.c_str(), &wc)) {
        wc = WNDCLASS{};
        wc.style = params.ClassStyle;
        wc.lpfnWndProc = classlib::control_proc;
        wc.lpszClassName = class_name.c_str();
        RegisterClass(&wc);
    }
    std::string caption = params.Caption.str();
    // The last argument travels as a void pointer and control_proc casts it back to TWinControl*,
    // so it has to be passed as exactly that type; the same holds for SetWindowObject below.
    HWND window = CreateWindowEx(params.ExStyle, class_name.c_str(), caption.c_str(), params.Style,
                                 params.X, params.Y, params.Width, params.Height, params.WndParent,
                                 HMENU{}, HINSTANCE{}, static_cast<TWinControl*>(this));
    if (window == HWND{}) throw EOutOfResources("Error creating window");
    handle_ = window;
    // A class of someone else's procedure: ours goes in front and passes on what it leaves.
    if (GetWindowProc(window) != classlib::control_proc) {
        SetWindowObject(window, static_cast<TWinControl*>(this));
        default_proc_ = SetWindowProc(window, classlib::control_proc);
    }
}

void TWinControl::DestroyWnd() {
    // Kept in a local because WM_NCDESTROY clears handle_ while DestroyWindow is still running.
    HWND window = handle_;
    DestroyWindow(window);
    handle_ = HWND{};
    default_proc_ = nullptr;
}

void TWinControl::DefaultHandler(TMessage& message) {
    // Without a window there is nobody to ask, and Result stays as the caller set it. Otherwise
    // the answer comes from the replaced procedure of a foreign class, or from DefWindowProc.
    if (handle_ == HWND{}) return;
    message.Result = default_proc_
                         ? CallWindowProc(default_proc_, handle_, message.Msg, message.WParam, message.LParam)
                         : DefWindowProc(handle_, message.Msg, message.WParam, message.LParam);
}

TControl* TWinControl::Controls(int index) const {
    // One index runs over both lists, windowless controls first: with two of those and three
    // windowed ones, index 3 is win_controls_[1]. An index out of range, negative ones included,
    // ends in at(), which throws std::out_of_range.
    std::size_t i = std::size_t(index);
    if (i < controls_.size()) return controls_[i];
    return win_controls_.at(i - controls_.size());
}

TControl* TWinControl::ControlAtPos(TPoint pos, bool allow_disabled) const {
    bool designing = ComponentState() & csDesigning;
    // Searched from the back because PaintControls draws from the front: the last control drawn
    // lies on top and must be hit first. Windowed children are not looked at, as USER sends them
    // their own mouse messages.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!(c->Visible() || designing)) continue;
        if (!(c->Enabled() || allow_disabled)) continue;
        if (classlib::rect_contains(c->BoundsRect(), pos)) return c;
    }
    return nullptr;
}

void TWinControl::InsertControl(TControl* control) {
    if (control->parent_ == this) return;
    // Leaving the old parent comes first; for a windowed control this also destroys its window,
    // which was a child of the old parent's window.
    if (control->parent_) control->parent_->RemoveControl(control);
    control->parent_ = this;
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        win_controls_.push_back(win);
        tab_list_.push_back(win);
    } else {
        controls_.push_back(control);
    }
    // These calls come after parent_ is set, so the control can read the new parent's colour, font
    // and hint setting, and before its window is made or its area painted.
    control->ParentColorChanged();
    control->ParentFontChanged();
    control->ParentShowHintChanged();
    if (auto* win = dynamic_cast<TWinControl*>(control)) {
        // If this control has no window yet, the child's is made later by CreateHandle.
        if (handle_ != HWND{}) win->CreateHandle();
    } else {
        control->Invalidate();
    }
    if (control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control) {
    if (control->parent_ != this) return;
    // The window is destroyed while parent_ and the lists still hold the control. remove_control
    // leaves this step out, since it must also work on a control that can no longer be cast.
    if (auto* win = dynamic_cast<TWinControl*>(control)) win->DestroyHandle();
    remove_control(control);
}

void TWinControl::remove_control(TControl* control) {
    if (control->parent_ != this) return;
    // The capture is given up before the control loses its parent, since route_mouse and
    // WM_CAPTURECHANGED recognise a windowless holder by its parent.
    if (control == classlib::capture_control()) control->SetMouseCapture(false);
    // Membership in controls_ tells the kind without a cast. A windowless control has its pixels
    // on this window's surface, so its area must be repainted once it is gone.
    bool windowless = std::find(controls_.begin(), controls_.end(), control) != controls_.end();
    if (windowless && control->Visible()) control->InvalidateArea(control->BoundsRect(), true);
    // The control may be half destroyed: it is compared as a TControl, never cast.
    auto same = [control](TWinControl* w) { return static_cast<TControl*>(w) == control; };
    std::erase(controls_, control);
    std::erase_if(win_controls_, same);
    std::erase_if(tab_list_, same);
    control->parent_ = nullptr;
    if (control->Align() != alNone) Realign();
}

// ---- layout --------------------------------------------------------------------------------------

void TWinControl::EnableAlign() {
    // Calls nest: after two disables the first enable leaves the count at 1 and does nothing. The
    // last one realigns if a request was put off meanwhile, and an enable too many is ignored.
    if (align_disabled_ > 0 && --align_disabled_ == 0 && (ControlState() & csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { align_control(nullptr); }

void TWinControl::Loaded() {
    TControl::Loaded();
    // Requests made while the form was being read were just marked by align_control; they are
    // carried out here in one go.
    if (ControlState() & csAlignmentNeeded) Realign();
}

void TWinControl::align_control(TControl* changed) {
    if (IsDestroying()) return;
    if (align_disabled_ > 0 || aligning_ || (ComponentState() & csLoading)) {
        // A request during an alignment comes from the SetBounds calls of that same alignment and
        // is dropped; marking it would ask for a needless second round. Requests put off for the
        // other reasons are marked, to be made up by EnableAlign or Loaded.
        if (!aligning_) SetControlState(ControlState() | csAlignmentNeeded);
        return;
    }
    aligning_ = true;
    try {
        TRect rect = ClientRect();
        AdjustClientRect(rect);
        AlignControls(changed, rect);
    } catch (...) {
        aligning_ = false;
        throw;
    }
    aligning_ = false;
    SetControlState(ControlState() & TControlState(~csAlignmentNeeded));
}

// Lays the children out in rect, cutting off what each one takes. In a client area of 200 by 100,
// an alTop control 20 high and an alLeft one 50 wide leave 50,20 to 200,100 for alClient. The
// order of alignments decides who gets the corners: top and bottom span the full width, left and
// right fit between them.
void TWinControl::AlignControls(TControl* changed, TRect& rect) {
    bool designing = ComponentState() & csDesigning;
    // The key along which controls of one alignment are stacked, nearest the edge first.
    auto key = [](TControl* c, TAlign a) {
        switch (a) {
            case alTop: return int(c->Top());
            // Negated so that the lowest edge sorts first: a control ending at 100 has key -100
            // and comes before one ending at 80 with key -80, and so lies nearest the bottom.
            case alBottom: return -(c->Top() + c->Height());
            case alLeft: return int(c->Left());
            case alRight: return -(c->Left() + c->Width());
            default: return 0;
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (c->Align() != a || !(c->Visible() || designing)) continue;
            // The control that moved keeps its place ahead of any it now ties with.
            auto pos = std::find_if(list.begin(), list.end(), [&](TControl* other) {
                int k = key(c, a), ko = key(other, a);
                return k < ko || (k == ko && c == changed);
            });
            list.insert(pos, c);
        }
        for (TControl* c : list) {
            // When earlier controls have used up the space, rect can turn inside out; the sizes
            // are then held at 0. With 30 pixels of height and an alTop control 40 high, the side
            // controls get height 0.
            int w = std::max(0, rect.right - rect.left), h = std::max(0, rect.bottom - rect.top);
            switch (a) {
                case alTop:
                    c->SetBounds(rect.left, rect.top, w, c->Height());
                    // The height is read again after SetBounds, so the space cut off is what the
                    // control really has now.
                    rect.top = Integer(rect.top + c->Height());
                    break;
                case alBottom:
                    c->SetBounds(rect.left, rect.bottom - c->Height(), w, c->Height());
                    rect.bottom = Integer(rect.bottom - c->Height());
                    break;
                case alLeft:
                    c->SetBounds(rect.left, rect.top, c->Width(), h);
                    rect.left = Integer(rect.left + c->Width());
                    break;
                case alRight:
                    c->SetBounds(rect.right - c->Width(), rect.top, c->Width(), h);
                    rect.right = Integer(rect.right - c->Width());
                    break;
                default:
                    // rect is not reduced here, so several alClient controls get the same area and
                    // lie over one another.
                    c->SetBounds(rect.left, rect.top, w, h);
                    break;
            }
        }
    }
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == Left() && top == Top() && width == Width() && height == Height()) return;
    bool resized = width != Width() || height != Height();
    // The fields are set before MoveWindow, because the WM_SIZE and WM_MOVE it sends run
    // update_bounds: that finds nothing changed and stops, instead of aligning a second time.
    left_ = Integer(left);
    top_ = Integer(top);
    width_ = Integer(width);
    height_ = Integer(height);
    if (handle_ != HWND{}) MoveWindow(handle_, left, top, width, height, TRUE);
    RequestAlign();
    // The children's layout depends on the size alone, so a mere move skips it.
    if (resized) Realign();
}

// The opposite way to SetBounds: takes over bounds that USER gave the window. GetWindowRect
// answers in screen coordinates, which are turned into the parent's client coordinates; without a
// parent window they stay as they are.
void TWinControl::update_bounds() {
    if (handle_ == HWND{}) return;
    RECT r;
    GetWindowRect(handle_, &r);
    POINT top_left{r.left, r.top};
    if (Parent() && Parent()->HandleAllocated()) ::ScreenToClient(Parent()->handle_, &top_left);
    int width = r.right - r.left, height = r.bottom - r.top;
    if (top_left.x == Left() && top_left.y == Top() && width == Width() && height == Height()) return;
    bool resized = width != Width() || height != Height();
    left_ = top_left.x;
    top_ = top_left.y;
    width_ = Integer(width);
    height_ = Integer(height);
    RequestAlign();
    if (resized) Realign();
}

TRect TWinControl::ClientRect() const {
    if (handle_ == HWND{}) return TControl::ClientRect();
    RECT r;
    GetClientRect(handle_, &r);
    return r;
}

// ---- painting ------------------------------------------------------------------------------------

void TWinControl::Invalidate() {
    // An opaque control covers its whole area when it paints, so erasing first would just make it
    // flicker.
    if (handle_ != HWND{}) InvalidateRect(handle_, nullptr, (ControlStyle() & csOpaque) ? FALSE : TRUE);
}

void TWinControl::Update() {
    if (handle_ != HWND{}) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::paint_handler(TMessage& message) {
    // A DC in WParam belongs to the sender, so it is painted on without BeginPaint and EndPaint.
    // In both cases the windowless children come after PaintWindow and so lie on top of this
    // control's own drawing.
    if (message.WParam != 0) {
        HDC dc = HDC(message.WParam);
        PaintWindow(dc);
        PaintControls(dc, nullptr);
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(handle_, &ps);
    // Painting may destroy the window and clear handle_; EndPaint needs the handle that BeginPaint
    // was given, also when an exception passes through.
    HWND window = handle_;
    try {
        PaintWindow(dc);
        PaintControls(dc, nullptr);
    } catch (...) {
        EndPaint(window, &ps);
        throw;
    }
    EndPaint(window, &ps);
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
    bool designing = ComponentState() & csDesigning;
    auto it = controls_.begin();
    // With first given, painting starts at that control and goes on with those above it; if it is
    // not a child here, nothing is painted.
    if (first) it = std::find(controls_.begin(), controls_.end(), first);
    RECT clip;
    bool bounded = GetClipBox(dc, &clip) != ERROR;
    // A copy: a child's painting may add or remove siblings.
    std::vector<TControl*> order(it, controls_.end());
    for (TControl* c : order) {
        if (!(c->Visible() || designing)) continue;
        // Clip box and bounds are compared in this window's coordinates, so the test must come
        // before the origin is moved.
        if (bounded && !classlib::rects_overlap(clip, c->BoundsRect())) continue;
        // Saved and restored around each child, also on an exception, so that its origin, clipping
        // and palette don't carry over to the next sibling.
        int saved = SaveDC(dc);
        // After the move the child's top-left corner is 0,0, and the clip rectangle is given in
        // those coordinates. A child at 10,20 that draws at 5,5 marks this window at 15,25.
        classlib::move_dc_origin(dc, c->Left(), c->Top());
        IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        if (HPALETTE palette = c->GetPalette(); palette != HPALETTE{}) {
            SelectPalette(dc, palette, TRUE);
            RealizePalette(dc);
        }
        try {
            c->Perform(WM_PAINT, WPARAM(Word(dc)), 0);
        } catch (...) {
            RestoreDC(dc, saved);
            throw;
        }
        RestoreDC(dc, saved);
    }
}

void TWinControl::erase_background(TMessage& message) {
    // The answer 1 says the background is done, also for an opaque control, which leaves it to its
    // own painting.
    message.Result = 1;
    if (ControlStyle() & csOpaque) return;
    HDC dc = HDC(message.WParam);
    // Made afresh each time, so a system colour follows the scheme of the moment.
    HBRUSH brush = CreateSolidBrush(COLORREF(ColorToRGB(Color())));
    TRect r = ClientRect();
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// ---- messages ------------------------------------------------------------------------------------

bool TWinControl::route_mouse(TMessage& message) {
    // A windowless child holding the capture gets the message wherever the mouse is. If this
    // control holds it, no child may take the message. Any other holder is ignored and the
    // position decides; disabled children are passed over, so the message then stays with this
    // control.
    TControl* target = classlib::capture_control();
    if (target == this) return false;
    if (!target || target->Parent() != this || dynamic_cast<TWinControl*>(target)) {
        TPoint pos = Point(Integer(message.LParamLo()), Integer(message.LParamHi()));
        target = ControlAtPos(pos, false);
    }
    if (!target) return false;
    TMessage forwarded = message;
    // The position is made relative to the child: 35,25 over a child at 30,20 arrives as 5,5.
    // During a capture it can be negative: x 10 with Left 30 gives -20, stored as the Word 65516,
    // which reads as -20 again when taken as a signed 16-bit number.
    forwarded.LParam = MAKELONG(Word(Integer(message.LParamLo()) - target->Left()),
                                Word(Integer(message.LParamHi()) - target->Top()));
    target->WndProc(forwarded);
    message.Result = forwarded.Result;
    return true;
}

void TWinControl::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_PAINT:
            paint_handler(message);
            return;
        case WM_ERASEBKGND:
            erase_background(message);
            return;
        case WM_PRINTCLIENT:
            // Painted on request into the DC given, as a paint message that brings its own DC.
            if (message.WParam != 0) paint_handler(message);
            return;
        case WM_SIZE:
        case WM_MOVE:
            // The default handling runs first, and update_bounds then reads the window's final
            // place from USER.
            DefaultHandler(message);
            update_bounds();
            return;
        case WM_SETFOCUS:
            DefaultHandler(message);
            DoEnter();
            return;
        case WM_KILLFOCUS:
            DefaultHandler(message);
            DoExit();
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // A drag in progress is asked first; a key it takes reaches neither the handlers nor
            // the default procedure.
            if (classlib::drag_takes_key(message.Msg, message.WParam)) return;
            Word key = message.WParam;
            if (message.Msg == WM_KEYDOWN || message.Msg == WM_SYSKEYDOWN)
                KeyDown(key, classlib::key_shift_state());
            else
                KeyUp(key, classlib::key_shift_state());
            // The handlers get the key by reference: setting it to 0 swallows it, and another
            // value goes on to the default procedure in its place.
            if (key == 0) return;
            message.WParam = key;
            DefaultHandler(message);
            return;
        }
        case WM_CHAR: {
            char key = char(message.WParam);
            KeyPress(key);
            if (key == 0) return;
            // Going through Byte avoids a sign extension: a char holding -28 is passed on as 228.
            message.WParam = WPARAM(Byte(key));
            DefaultHandler(message);
            return;
        }
        case WM_CAPTURECHANGED:
            // The capture is USER's per window, so the window losing it may have held it for
            // itself or for a windowless child; both are recognised here.
            if (TControl* c = classlib::capture_control(); c && (c == this || c->Parent() == this)) {
                // USER moved the capture elsewhere; the holder no longer has it.
                c->control_state_ &= TControlState(~csClicked);
                // The record of the capture is cleared before the drag is told, so drag code that
                // asks for the holder no longer finds this one.
                classlib::capture_control_lost();
                if (c == classlib::drag_source()) classlib::drag_capture_lost();
            }
            DefaultHandler(message);
            return;
        default:
            break;
    }
    // A mouse message that no windowless child takes is handled as this control's own.
    if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && route_mouse(message)) return;
    TControl::WndProc(message);
}

// ---- appearance passed on, visibility, z-order ---------------------------------------------------

void TWinControl::ColorChanged() {
    TControl::ColorChanged();
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ParentColorChanged();
}

void TWinControl::FontChanged() {
    TControl::FontChanged();
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ParentFontChanged();
}

void TWinControl::ShowHintChanged() {
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->ParentShowHintChanged();
}

void TWinControl::EnabledChanged() {
    if (handle_ != HWND{}) EnableWindow(handle_, Enabled() ? TRUE : FALSE);
    Invalidate();
}

void TWinControl::VisibleChanged() {
    // SW_SHOWNA shows the window without activating it, so making a control visible doesn't move
    // the focus.
    if (handle_ != HWND{}) ShowWindow(handle_, Visible() ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::TextChanged() {
    if (handle_ != HWND{}) {
        std::string text = Caption().str();
        SetWindowText(handle_, text.c_str());
    }
    Invalidate();
}

void TWinControl::SetZOrder(bool topmost) {
    if (!Parent()) {
        if (handle_ != HWND{})
            SetWindowPos(handle_, topmost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    auto& list = Parent()->win_controls_;
    // The end of win_controls_ stands for the top, and the list is kept in step with USER's order
    // even while there is no window. tab_list_ is separate, so the tab order doesn't change.
    std::erase(list, this);
    if (topmost) list.push_back(this);
    else list.insert(list.begin(), this);
    if (handle_ != HWND{})
        SetWindowPos(handle_, topmost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- focus and keys ------------------------------------------------------------------------------

Integer TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    auto& list = Parent()->tab_list_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? Integer(-1) : Integer(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
    if (!Parent()) return;
    auto& list = Parent()->tab_list_;
    // Taken out first, so value counts places among the others: in A, B, C, moving A to 1 gives B,
    // A, C. A negative value or one past the end puts it last.
    std::erase(list, this);
    std::size_t at = value < 0 ? list.size() : std::min(std::size_t(value), list.size());
    list.insert(list.begin() + std::ptrdiff_t(at), this);
}

bool TWinControl::CanFocus() const {
    // One hidden or disabled ancestor is enough to rule out the focus, so the whole chain up to
    // the top is checked.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

bool TWinControl::Focused() const { return handle_ != HWND{} && GetFocus() == handle_; }

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                                          bool check_parent) const {
    // The tab lists are flattened depth first: a control is followed by its own descendants, then
    // by its next sibling. The lambda takes itself as a parameter in order to recurse.
    std::vector<TWinControl*> order;
    auto collect = [&](auto&& self, const TWinControl* parent) -> void {
        for (TWinControl* c : parent->tab_list_) {
            order.push_back(c);
            self(self, c);
        }
    };
    collect(collect, this);
    if (order.empty()) return nullptr;
    auto it = std::find(order.begin(), order.end(), current);
    // An unknown or null current starts one step outside the range: with three controls, forward
    // starts at 2 so that the first step reaches 0, and backward starts at 0 so that it reaches 2.
    std::size_t start = it == order.end() ? (forward ? order.size() - 1 : 0) : std::size_t(it - order.begin());
    for (std::size_t step = 1; step <= order.size(); ++step) {
        std::size_t i = forward ? (start + step) % order.size() : (start + order.size() - step) % order.size();
        TWinControl* c = order[i];
        // Back at the start after a full round: no other control qualified, and the answer is null
        // rather than current itself.
        if (c == current) break;
        if (check_tab_stop && !c->TabStop()) continue;
        if (check_parent && c->Parent() != this) continue;
        if (c->CanFocus()) return c;
    }
    return nullptr;
}

void TWinControl::DoEnter() { on_enter_(this); }
void TWinControl::DoExit() { on_exit_(this); }
// key is passed on by reference, so what the event handler writes into it is what WndProc tests
// afterwards; an override that doesn't call this method keeps the event from running.
void TWinControl::KeyDown(Word& key, TShiftState shift) { on_key_down_(this, key, shift); }
void TWinControl::KeyPress(char& key) { on_key_press_(this, key); }
void TWinControl::KeyUp(Word& key, TShiftState shift) { on_key_up_(this, key, shift); }

// ---- published to the form reader ---------------------------------------------------------------

namespace classlib {

void register_wincontrol_unit() {
    // TControl must be registered already, which is why register_standard_classes runs the
    // controls unit before this one.
    RegisterClass<TWinControl, TControl>("TWinControl");
}

}  // namespace classlib
