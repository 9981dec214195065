// Pop-up menus: TMenuItem, TPopupMenu and the menu window that Popup tracks in a modal loop.
#pragma once

#include <vector>

#include "system/classlib/Classes.h"
#include "system/classlib/Geometry.h"
#include "system/classlib/Messages.h"

class TPopupMenu;

// An item; the caption "-" makes a separator. The items of a menu are the children of its root
// item (TPopupMenu::Items); an item's children are kept but not shown as a submenu.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    // Its children go with it, and it leaves its parent; a menu open with it closes unchosen.
    ~TMenuItem() override;
    const char* ClassName() const override { return "TMenuItem"; }

    const ShortString& Caption() const { return caption_; }
    void SetCaption(const ShortString& value);
    bool Checked() const { return checked_; }
    void SetChecked(bool value);
    // Shown in bold; chosen like any other.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    // A disabled item is shown greyed and cannot be chosen.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    const TNotifyEvent& OnClick() const { return on_click_; }
    void SetOnClick(const TNotifyEvent& value) { on_click_ = value; }

    bool IsLine() const { return caption_ == "-"; }
    // The number the item is chosen by (WM_COMMAND's wParam), its own for as long as it lives.
    UINT Command() const { return command_; }

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(std::size_t(index)); }
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    // Adding an item that has a parent moves it.
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // Takes the item out and frees it.
    void Delete(int index);

    // Runs OnClick when the item is enabled.
    virtual void Click();

private:
    friend class TPopupMenu;
    // The menu hears of every change, so that its handle stays as the items are.
    void Changed();

    ShortString caption_;
    UINT command_ = 0;
    TPopupMenu* menu_ = nullptr;  // set on a menu's root item only
    bool checked_ = false;
    bool default_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    TNotifyEvent on_click_;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

enum TPopupAlignment : Byte { paLeft, paRight, paCenter };

// Popup(X, Y) shows the visible items in a top-most window of their own at the screen point
// (its left, right or centre there, as Alignment says), moved to the other side of the point
// when it would cross the right or bottom edge of the screen, and kept on it. The menu holds the
// mouse and the keyboard in a nested loop in which timers, paints and posted messages go on; it
// leaves the active window as it is, and becomes active itself only when no window is.
//
// Mouse: either the left or the right button released over an enabled item chooses it; a press
// outside the menu closes it without a choice, and that press goes to nobody (as on Windows).
// Keys: Up and Down move the highlight (round, over separators and disabled items), Enter
// chooses the highlighted item (with none, it closes the menu), Escape, Alt and F10 close it, a
// mnemonic letter chooses its item (when several share the letter it moves the highlight among
// them instead). The chosen item's command goes to the menu's CommandWindow as WM_COMMAND once
// the menu window is gone and the loop has ended, and its OnClick runs there, so the handler may
// open a modal form or end the program; Popup returns after it. While
// a menu is open a second Popup does nothing. When the program is told to end (WM_QUIT) the menu
// closes without a choice and the quit goes on to the outer loop.
class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    const char* ClassName() const override { return "TPopupMenu"; }

    TMenuItem* Items() const { return items_; }
    // Whether a control's right click opens the menu; the program opens it itself when false.
    bool AutoPopup() const { return auto_popup_; }
    void SetAutoPopup(bool value) { auto_popup_ = value; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment value) { alignment_ = value; }
    // The component the menu was last opened for (set by whoever opens it).
    TComponent* PopupComponent() const { return popup_component_; }
    void SetPopupComponent(TComponent* value) { popup_component_ = value; }
    const TNotifyEvent& OnPopup() const { return on_popup_; }
    void SetOnPopup(const TNotifyEvent& value) { on_popup_ = value; }

    virtual void Popup(int X, int Y);

    // The menu as the system keeps it (made at the first call), with the visible items in order,
    // each by its Command; and the window its commands go to. Choosing an item in the pop-up, or
    // in a desktop's own rendering of the menu, sends that window WM_COMMAND with the item's
    // Command, and the item's Click runs; WM_INITMENUPOPUP there runs OnPopup.
    HMENU Handle();
    HWND CommandWindow();

    // The menu window while a menu is open, null otherwise.
    static HWND OpenMenuWindow();
    // Where item lies on the screen in the open menu; empty when it is not shown there.
    static TRect OpenItemRect(const TMenuItem* item);

protected:
    void Notification(TComponent* component, bool removing) override;

private:
    friend class TMenuItem;
    void WndProc(TMessage& message);
    void SyncHandle();
    TMenuItem* FindCommand(UINT command) const;

    TMenuItem* items_ = nullptr;
    HMENU handle_{};
    bool auto_popup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TComponent* popup_component_ = nullptr;
    TNotifyEvent on_popup_;
    HWND window_{};  // the hidden owner of the menu window, and where its commands go
};
