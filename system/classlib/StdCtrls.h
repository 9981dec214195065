// The standard controls: TLabel (windowless text), TButton (push button) and TCustomEdit, the
// library's own single-line edit field.
#pragma once

#include "system/classlib/Controls.h"

enum TAlignment : Byte { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : Byte { tlTop, tlCenter, tlBottom };

// Text on its parent's surface. With AutoSize (the default) the label takes the size of its text
// whenever the caption, the font or a text setting changes; a left-justified or centred label
// keeps its Left, a right-justified one its right edge. An empty caption measures as one space,
// so the label keeps a line's height. While the form is being read the size waits for Loaded.
class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);
    const char* ClassName() const override { return "TLabel"; }
    void Loaded() override;
    void WndProc(TMessage& message) override;

    // Where the text lies inside the label's width.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return auto_size_; }
    void SetAutoSize(bool value);
    // The control that the label's mnemonic focuses; null for none.
    TWinControl* FocusControl() const { return focus_control_; }
    void SetFocusControl(TWinControl* value) { focus_control_ = value; }
    // Where the text lies inside the label's height.
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    // Whether '&' marks a mnemonic ("&&" shows one '&'); otherwise it is shown as it is.
    bool ShowAccelChar() const { return show_accel_char_; }
    void SetShowAccelChar(bool value);
    // A transparent label paints only its text; otherwise it fills its area with Color first.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    // Wrapped at word breaks inside Width; AutoSize then changes only the height.
    bool WordWrap() const { return word_wrap_; }
    void SetWordWrap(bool value);

protected:
    void Paint() override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* component, bool removing) override;
    // Sets the size to the text's when AutoSize asks for it.
    virtual void AdjustBounds();

private:
    unsigned text_format() const;

    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool auto_size_ = true;
    bool show_accel_char_ = true;
    bool transparent_ = false;
    bool word_wrap_ = false;
    TWinControl* focus_control_ = nullptr;
};

// A push button of its own window. A click (mouse released over it, Space released while it has
// the focus, Enter while it has the focus or, for the Default button, while a control that does
// not keep Enter has it, Escape for the Cancel button, its mnemonic) first copies ModalResult to
// its form, then runs OnClick, so a handler still sees, and may change, the form's result.
class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* AOwner);
    const char* ClassName() const override { return "TButton"; }
    void WndProc(TMessage& message) override;

    // Pressed by Enter while no other button has the focus; drawn with a dark ring meanwhile.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    // Pressed by Escape.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    // Copied to the form on a click; 0 copies nothing.
    Integer ModalResult() const { return modal_result_; }
    void SetModalResult(Integer value) { modal_result_ = value; }

    void Click() override;
    // Whether the button answers Enter now: it has the focus, or it is the Default button and
    // no other button has the focus.
    bool Active();
    // Drawn pushed in (mouse held over it, Space held down).
    bool Pressed() const { return pressed_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    // Draws the face inside the edges (the caption by default) on canvas.
    virtual void DrawFace(TCanvas* canvas, const TRect& rect, bool pressed);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyUp(Word& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

private:
    void set_pressed(bool value);
    bool press_from_mouse_ = false;
    bool press_from_space_ = false;
    bool pressed_ = false;
    bool default_ = false;
    bool cancel_ = false;
    Integer modal_result_ = 0;
};

// A single-line edit field with a sunken edge: the text (TControl's Text), a caret, a selection,
// typing at the caret, Backspace, Delete, Left/Right/Home/End (Shift extends the selection).
// Typing beyond MaxLength is refused with a beep; MaxLength 0 means the 255 of a short string.
class TCustomEdit : public TCustomControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    const char* ClassName() const override { return "TCustomEdit"; }
    void WndProc(TMessage& message) override;

    Integer MaxLength() const { return max_length_; }
    void SetMaxLength(Integer value) { max_length_ = value < 0 ? Integer(0) : value; }
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool value) { read_only_ = value; }
    // The whole text is selected when the field gets the focus.
    bool AutoSelect() const { return auto_select_; }
    void SetAutoSelect(bool value) { auto_select_ = value; }

    // The caret is at SelStart + SelLength; a selection made backwards keeps its anchor.
    Integer SelStart() const;
    void SetSelStart(Integer value);
    Integer SelLength() const;
    void SetSelLength(Integer value);
    ShortString SelText() const;
    void SelectAll();
    void ClearSelection();

    const TNotifyEvent& OnChange() const { return on_change_; }
    void SetOnChange(const TNotifyEvent& value) { on_change_ = value; }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void TextChanged() override;
    void KeyDown(Word& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoEnter() override;
    void DoExit() override;
    virtual void Change();
    // The area the text is drawn and clicked in; a subclass narrows it for controls at its edge.
    virtual TRect EditRect();
    // Puts text in place of the selection, as typing does; false (and a beep) past MaxLength.
    bool ReplaceSelection(std::string_view text);

private:
    void set_caret(int pos, bool extend);
    int position_at(int x);
    int text_x(int index);
    int anchor_ = 0;
    int caret_ = 0;
    int scroll_ = 0;  // characters scrolled out at the left
    Integer max_length_ = 0;
    bool read_only_ = false;
    bool auto_select_ = true;
    bool self_edit_ = false;
    TNotifyEvent on_change_;
};

class TEdit : public TCustomEdit {
public:
    using TCustomEdit::TCustomEdit;
    const char* ClassName() const override { return "TEdit"; }
};
