// Controls: TControl, the windowed TWinControl, the windowless TGraphicControl, TCustomControl and
// the canvas bound to a control.
#pragma once

#include <vector>

#include "system/classlib/Canvas.h"
#include "system/classlib/Classes.h"
#include "system/classlib/Colors.h"
#include "system/classlib/Geometry.h"
#include "system/classlib/Graphics.h"
#include "system/classlib/Messages.h"

class TWinControl;
class TPopupMenu;

namespace classlib {
// The window procedure of the library's own window classes.
LRESULT control_proc(HWND window, UINT msg, WPARAM wparam, LPARAM lparam);
}  // namespace classlib

enum TAlign : Byte { alNone, alTop, alBottom, alLeft, alRight, alClient };

enum TControlStyleBit : Word {
    csAcceptsControls = 1,
    csCaptureMouse = 2,
    csDesignInteractive = 4,
    csClickEvents = 8,
    csFramed = 16,
    csSetCaption = 32,
    csOpaque = 64,
    csDoubleClicks = 128,
    csFixedWidth = 256,
    csFixedHeight = 512,
};
using TControlStyle = Word;

enum TControlStateBit : Word {
    csLButtonDown = 1,
    csClicked = 2,
    csPalette = 4,
    csReadingState = 8,
    csAlignmentNeeded = 16,
    csFocusing = 32,
    csCreating = 64,
};
using TControlState = Word;

using TCursor = Integer;
constexpr TCursor crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
                  crSize = -5, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9,
                  crUpArrow = -10, crHourGlass = -11, crDrag = -12, crNoDrop = -13,
                  crHSplit = -14, crVSplit = -15, crMultiDrag = -16;

enum TDragMode : Byte { dmManual, dmAutomatic };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;
    const char* ClassName() const override { return "TControl"; }
    // With csSetCaption, a caption that equals the old name follows the new one.
    void SetName(const ShortString& value) override;
    void Loaded() override;

    // Position and size in the parent's client coordinates (screen coordinates without a parent).
    Integer Left() const { return left_; }
    void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
    Integer Top() const { return top_; }
    void SetTop(int value) { SetBounds(left_, value, width_, height_); }
    Integer Width() const { return width_; }
    void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
    Integer Height() const { return height_; }
    void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
    // The one place bounds change: the old and new areas are invalidated and the parent realigns.
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); }
    virtual TRect ClientRect() const;
    Integer ClientWidth() const { return Integer(ClientRect().right); }
    void SetClientWidth(int value);
    Integer ClientHeight() const { return Integer(ClientRect().bottom); }
    void SetClientHeight(int value);
    TPoint ClientToScreen(TPoint point) const;
    TPoint ScreenToClient(TPoint point) const;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign value);
    TColor Color() const { return color_; }
    void SetColor(TColor value);
    bool ParentColor() const { return parent_color_; }
    void SetParentColor(bool value);
    TFont* Font() const { return font_; }
    void SetFont(TFont* value) { font_->Assign(value); }
    bool ParentFont() const { return parent_font_; }
    void SetParentFont(bool value);
    const ShortString& Caption() const { return caption_; }
    void SetCaption(const ShortString& value);
    const ShortString& Text() const { return caption_; }
    void SetText(const ShortString& value) { SetCaption(value); }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor value) { cursor_ = value; }
    TCursor DragCursor() const { return drag_cursor_; }
    void SetDragCursor(TCursor value) { drag_cursor_ = value; }
    TDragMode DragMode() const { return drag_mode_; }
    void SetDragMode(TDragMode value) { drag_mode_ = value; }
    const ShortString& Hint() const { return hint_; }
    void SetHint(const ShortString& value) { hint_ = value; }
    bool ShowHint() const { return show_hint_; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return parent_show_hint_; }
    void SetParentShowHint(bool value);
    TPopupMenu* PopupMenu() const { return popup_menu_; }
    void SetPopupMenu(TPopupMenu* value) { popup_menu_ = value; }
    TControlStyle ControlStyle() const { return control_style_; }
    void SetControlStyle(TControlStyle value) { control_style_ = value; }
    TControlState ControlState() const { return control_state_; }
    void SetControlState(TControlState value) { control_state_ = value; }

    const TNotifyEvent& OnClick() const { return on_click_; }
    void SetOnClick(const TNotifyEvent& value) { on_click_ = value; }
    const TNotifyEvent& OnDblClick() const { return on_dbl_click_; }
    void SetOnDblClick(const TNotifyEvent& value) { on_dbl_click_ = value; }
    const TMouseEvent& OnMouseDown() const { return on_mouse_down_; }
    void SetOnMouseDown(const TMouseEvent& value) { on_mouse_down_ = value; }
    const TMouseMoveEvent& OnMouseMove() const { return on_mouse_move_; }
    void SetOnMouseMove(const TMouseMoveEvent& value) { on_mouse_move_ = value; }
    const TMouseEvent& OnMouseUp() const { return on_mouse_up_; }
    void SetOnMouseUp(const TMouseEvent& value) { on_mouse_up_ = value; }
    const TDragOverEvent& OnDragOver() const { return on_drag_over_; }
    void SetOnDragOver(const TDragOverEvent& value) { on_drag_over_ = value; }
    const TDragDropEvent& OnDragDrop() const { return on_drag_drop_; }
    void SetOnDragDrop(const TDragDropEvent& value) { on_drag_drop_ = value; }
    const TEndDragEvent& OnEndDrag() const { return on_end_drag_; }
    void SetOnEndDrag(const TEndDragEvent& value) { on_end_drag_ = value; }

    // Drag and drop. BeginDrag takes the mouse; with Immediate false the drag itself starts only
    // once the pointer has moved 5 pixels from where it was. While it lasts, the control under
    // the pointer is asked through DragOver whether it accepts this control, and the pointer
    // shows DragCursor over one that does and crNoDrop elsewhere. Releasing the left button ends
    // it with a drop on an accepting control (EndDrag(true)); Escape, the right button or the
    // loss of the mouse end it without one. Either way the dragged control gets OnEndDrag once.
    // A control whose DragMode is dmAutomatic begins a drag (not immediate) on a left press,
    // which it then does not treat as a press. A drag already under way is not replaced.
    void BeginDrag(bool Immediate);
    void EndDrag(bool Drop);
    bool Dragging() const;
    // What the drag asks of and tells a control, in its client coordinates. Accept starts false
    // and becomes true for a control with an OnDragOver handler, which may change it; the answer
    // of a dsDragLeave is not used.
    virtual void DragOver(TObject* source, int x, int y, TDragState state, bool& accept);
    virtual void DragDrop(TObject* source, int x, int y);
    virtual void DoEndDrag(TObject* target, int x, int y);

    // Asks for the control's area to be painted at the next WM_PAINT. A windowless control that is
    // not opaque asks for the parent's background to be erased under it first.
    virtual void Invalidate();
    // Paints whatever is pending now.
    virtual void Update();
    // Paints now: an opaque windowless control straight over its area through the parent's DC
    // (with the siblings that lie above it); any other invalidates and updates at once.
    virtual void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront() { SetZOrder(true); }
    void SendToBack() { SetZOrder(false); }

    // The palette the control's colours need, realized when it paints; none by default.
    virtual HPALETTE GetPalette();

    LRESULT Perform(UINT msg, WPARAM wparam, LPARAM lparam);
    // Every message for the control passes here; mouse messages become the mouse events.
    virtual void WndProc(TMessage& message);

    bool MouseCapture() const;
    void SetMouseCapture(bool value);

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // What a message nobody handled gets; a windowed control hands it to its window class.
    virtual void DefaultHandler(TMessage& message);

    virtual void EnabledChanged() { Invalidate(); }
    virtual void VisibleChanged() {}
    virtual void ColorChanged() { Invalidate(); }
    virtual void FontChanged() { Invalidate(); }
    virtual void TextChanged() { Invalidate(); }
    // The parent's colour, font or hint setting changed; a control that follows it takes it over.
    virtual void ParentColorChanged();
    virtual void ParentFontChanged();
    virtual void ParentShowHintChanged();
    virtual void ShowHintChanged() {}
    virtual void SetZOrder(bool topmost);
    void Notification(TComponent* component, bool removing) override;

    // Invalidates a rectangle of the parent (the control's own area by default).
    void InvalidateArea(const TRect& area, bool erase);
    void RequestAlign();
    bool IsDestroying() const { return (ComponentState() & csDestroying) != 0 || destroying_; }

private:
    friend class TWinControl;
    void FontObjectChanged(TObject*);
    void dispatch_mouse(TMessage& message);
    // A mouse message for the control being dragged, which the drag takes; false for one it leaves.
    bool drag_mouse(UINT msg, int x, int y);

    TWinControl* parent_ = nullptr;
    Integer left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool parent_color_ = true;
    bool parent_font_ = true;
    bool show_hint_ = false;
    bool parent_show_hint_ = true;
    bool destroying_ = false;
    bool inheriting_font_ = false;
    TAlign align_ = alNone;
    TColor color_ = clWindow;
    TFont* font_ = nullptr;
    ShortString caption_;
    ShortString hint_;
    TCursor cursor_ = crDefault;
    TCursor drag_cursor_ = crDrag;
    TDragMode drag_mode_ = dmManual;
    TPopupMenu* popup_menu_ = nullptr;
    TControlStyle control_style_ = 0;
    TControlState control_state_ = 0;
    TNotifyEvent on_click_;
    TNotifyEvent on_dbl_click_;
    TMouseEvent on_mouse_down_;
    TMouseMoveEvent on_mouse_move_;
    TMouseEvent on_mouse_up_;
    TDragOverEvent on_drag_over_;
    TDragDropEvent on_drag_drop_;
    TEndDragEvent on_end_drag_;
};

// What CreateWnd passes to CreateWindowEx; CreateParams fills it and subclasses adjust it.
struct TCreateParams {
    ShortString Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent{};
    UINT ClassStyle = 0;     // CS_ flags when the library registers the class
    ShortString WinClassName;  // a class of another window procedure is subclassed
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    // Owned components and child controls go first, while the window still exists; then the window.
    ~TWinControl() override;
    const char* ClassName() const override { return "TWinControl"; }
    // Alignment asked for while the control was being read waits until here.
    void Loaded() override;

    // Made when first asked for (the parent's first); raises EInvalidOperation "Control 'NAME' has
    // no parent window" for a child control without a parent.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != HWND{}; }
    void HandleNeeded() { (void)Handle(); }

    // Children in z-order, bottom first: windowless ones, then windowed ones.
    int ControlCount() const { return int(controls_.size() + win_controls_.size()); }
    TControl* Controls(int index) const;
    // The topmost visible (and, unless allowed, enabled) windowless child under pos (client
    // coordinates); null for none.
    TControl* ControlAtPos(TPoint pos, bool allow_disabled = false) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);

    void DisableAlign() { ++align_disabled_; }
    void EnableAlign();
    void Realign();

    Integer TabOrder() const;
    void SetTabOrder(int value);
    bool TabStop() const { return tab_stop_; }
    void SetTabStop(bool value) { tab_stop_ = value; }
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window" when it cannot.
    virtual void SetFocus();
    bool Focused() const;
    virtual bool CanFocus() const;
    // The next (or previous) windowed control after current among this control's descendants, in tab order.
    TWinControl* FindNextControl(TWinControl* current, bool forward, bool check_tab_stop,
                                 bool check_parent) const;

    const TNotifyEvent& OnEnter() const { return on_enter_; }
    void SetOnEnter(const TNotifyEvent& value) { on_enter_ = value; }
    const TNotifyEvent& OnExit() const { return on_exit_; }
    void SetOnExit(const TNotifyEvent& value) { on_exit_ = value; }
    const TKeyEvent& OnKeyDown() const { return on_key_down_; }
    void SetOnKeyDown(const TKeyEvent& value) { on_key_down_ = value; }
    const TKeyPressEvent& OnKeyPress() const { return on_key_press_; }
    void SetOnKeyPress(const TKeyPressEvent& value) { on_key_press_ = value; }
    const TKeyEvent& OnKeyUp() const { return on_key_up_; }
    void SetOnKeyUp(const TKeyEvent& value) { on_key_up_ = value; }

    void SetBounds(int left, int top, int width, int height) override;
    TRect ClientRect() const override;
    void Invalidate() override;
    void Update() override;
    void Repaint() override;
    void WndProc(TMessage& message) override;

    // Paints the windowless children from first (all when null) upwards, each through its canvas
    // bound to dc with the child's origin and clipped to it.
    void PaintControls(HDC dc, TControl* first);

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    void CreateHandle();
    void DestroyHandle();
    // Paints the control's own content on dc during WM_PAINT; windowless children follow.
    virtual void PaintWindow(HDC dc) { (void)dc; }
    // Lays out the aligned children in rect (the client rectangle less AdjustClientRect).
    virtual void AlignControls(TControl* changed, TRect& rect);
    virtual void AdjustClientRect(TRect& rect) { (void)rect; }
    void DefaultHandler(TMessage& message) override;
    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(Word& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void KeyUp(Word& key, TShiftState shift);

    void EnabledChanged() override;
    void VisibleChanged() override;
    void TextChanged() override;
    // A windowed control passes its colour, font and hint setting on to the children that follow it.
    void ColorChanged() override;
    void FontChanged() override;
    void ShowHintChanged() override;
    void SetZOrder(bool topmost) override;

private:
    friend class TControl;
    friend LRESULT classlib::control_proc(HWND, UINT, WPARAM, LPARAM);
    void align_control(TControl* changed);
    void erase_background(TMessage& message);
    void paint_handler(TMessage& message);
    bool route_mouse(TMessage& message);
    void update_bounds();
    void remove_control(TControl* control);

    HWND handle_{};
    WNDPROC default_proc_ = nullptr;
    std::vector<TControl*> controls_;
    std::vector<TWinControl*> win_controls_;
    std::vector<TWinControl*> tab_list_;
    int align_disabled_ = 0;
    bool aligning_ = false;
    bool tab_stop_ = false;
    TNotifyEvent on_enter_;
    TNotifyEvent on_exit_;
    TKeyEvent on_key_down_;
    TKeyPressEvent on_key_press_;
    TKeyEvent on_key_up_;
};

// Draws for a control. Outside a paint cycle it fetches the DC of the parent's window when a
// drawing call needs one, with the origin at the control's top-left corner and the clip at its
// rectangle, and gives it back when the call is done (or, while locked, at Unlock). In a paint
// cycle it is bound to the paint DC instead.
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* control) : control_(control) {}
    ~TControlCanvas() override;
    const char* ClassName() const override { return "TControlCanvas"; }

    TControl* Control() const { return control_; }
    // Gives back a DC fetched on demand; a DC handed over through SetHandle stays bound.
    void FreeHandle();

protected:
    void CreateHandle() override;
    void OperationDone() override;

private:
    TControl* control_;
    HWND window_{};  // the window whose DC the canvas fetched, null for none
};

// A control without a window: it draws on its parent's surface through Canvas.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    const char* ClassName() const override { return "TGraphicControl"; }

    TCanvas* Canvas() const { return canvas_; }
    void WndProc(TMessage& message) override;

protected:
    // Draws the control; the library calls it whenever its area must be drawn.
    virtual void Paint() {}

private:
    TControlCanvas* canvas_ = nullptr;
};

// A windowed control that paints itself through Canvas (panels, buttons).
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    const char* ClassName() const override { return "TCustomControl"; }

    TCanvas* Canvas() const { return canvas_; }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    TControlCanvas* canvas_ = nullptr;
};

namespace classlib {

// The USER cursor that shows a cursor number of the library's; the drag shapes are made when
// first asked for.
HCURSOR cursor_handle(TCursor cursor);
// The control being dragged, null when no drag is under way.
TControl* drag_source();
// A drag under way takes Escape (WM_KEYDOWN) to end itself without a drop; true when it did.
bool drag_takes_key(UINT msg, WPARAM key);
// USER gave the capture to another window: a drag under way ends without a drop.
void drag_capture_lost();
// A control being destroyed leaves any drag it takes part in.
void forget_drag_control(TControl* control);

// The control holding the mouse through MouseCapture, null for none.
TControl* capture_control();
// USER gave the capture to another window: forget the holder without releasing anything.
void capture_control_lost();
// The shift state of a mouse message's wParam, with Alt from the keyboard.
TShiftState mouse_shift_state(WPARAM keys);
TShiftState key_shift_state();
// Moves the logical origin of dc by (x, y) from where it lies: a control's place on its parent,
// whose own origin need not be the DC's (a child window printed into its form's picture).
void move_dc_origin(HDC dc, int x, int y);

}  // namespace classlib
