// The menus as the system keeps them: the items' commands, the pop-up menu's handle kept as its items are, its command window, and which menu stands for a tray icon.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "system/classlib/MenuHandle.h"
#include "system/classlib/Menus.h"
#include "system/classlib/UtilWindow.h"
#include "system/win16/Reset.h"
#include "system/win16/ShellMenu.h"
#include "system/win16/User.h"

namespace classlib {
namespace {

struct MenuState {
    std::unordered_set<UINT> commands;  // of the live items
    UINT next_command = 1;
    std::vector<TPopupMenu*> menus;
};

MenuState& state() {
    static MenuState s;
    return s;
}

const win16::ResetHook reset_menu_state([] { state() = MenuState{}; });

bool same_object(const TComponent* component, const void* object) {
    return object && (static_cast<const void*>(component) == object || dynamic_cast<const void*>(component) == object);
}

// The shell asks which menu a tray host shows for an icon: the icon's window hands its messages
// to a component, and the pop-up menu that component's owner holds is the one the program opens
// from the icon (the form that owns the tray icon owns its menu). The first such menu, in the
// order they were made, when the owner holds several.
win16::TrayMenuLink tray_menu_of(HWND icon_window) {
    const void* object = utility_window_object(icon_window);
    if (!object) return {};
    for (TPopupMenu* menu : state().menus) {
        TComponent* owner = menu->Owner();
        if (!owner) continue;
        for (int i = 0; i < owner->ComponentCount(); ++i) {
            if (!same_object(owner->Components(i), object)) continue;
            try {
                return {menu->Handle(), menu->CommandWindow()};
            } catch (const Exception&) {
                // No window left for the commands: the desktop shows no menu, the program's own
                // pop-up still opens on a right click.
                return {};
            }
        }
    }
    return {};
}

}  // namespace

UINT take_command() {
    MenuState& s = state();
    // 0 names no command; the numbers go round and skip those still in use. With every number
    // taken the item gets none: it is shown, and chosen from the library's own pop-up only.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        UINT c = s.next_command;
        s.next_command = UINT(c == 0xFFFF ? 1 : c + 1);
        if (c != 0 && s.commands.insert(c).second) return c;
    }
    return 0;
}

void give_back_command(UINT command) { state().commands.erase(command); }

void menu_made(TPopupMenu* menu) {
    state().menus.push_back(menu);
    win16::set_tray_menu_finder(&tray_menu_of);
}

void menu_gone(TPopupMenu* menu) { std::erase(state().menus, menu); }

}  // namespace classlib

using namespace classlib;

// ---- TMenuItem's writers ------------------------------------------------------------------------

void TMenuItem::Changed() {
    for (TMenuItem* item = this; item; item = item->parent_)
        if (item->menu_) {
            item->menu_->SyncHandle();
            return;
        }
}

void TMenuItem::SetCaption(const ShortString& value) {
    caption_ = value;
    Changed();
}

void TMenuItem::SetChecked(bool value) {
    checked_ = value;
    Changed();
}

void TMenuItem::SetDefault(bool value) {
    default_ = value;
    Changed();
}

void TMenuItem::SetEnabled(bool value) {
    enabled_ = value;
    Changed();
}

void TMenuItem::SetVisible(bool value) {
    visible_ = value;
    Changed();
}

// ---- TPopupMenu's handle and commands ----------------------------------------------------------

HMENU TPopupMenu::Handle() {
    if (handle_ == HMENU{}) {
        handle_ = CreatePopupMenu();
        SyncHandle();
    }
    return handle_;
}

HWND TPopupMenu::CommandWindow() {
    if (window_ == HWND{}) window_ = AllocateHWnd(TWndMethod::bind<&TPopupMenu::WndProc>(this));
    return window_;
}

// Item by item, so that the system's menu changes only where the items did: a reader that keeps
// the menu's serial sees no change when a writer set what was there already.
void TPopupMenu::SyncHandle() {
    if (handle_ == HMENU{}) return;
    std::vector<TMenuItem*> shown;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Items(i)->Visible()) shown.push_back(items_->Items(i));
    UINT default_position = MENU_NONE;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const TMenuItem& item = *shown[i];
        UINT flags = MF_BYPOSITION | (item.IsLine() ? MF_SEPARATOR : MF_STRING) |
                     (item.Enabled() ? MF_ENABLED : MF_GRAYED) | (item.Checked() ? MF_CHECKED : MF_UNCHECKED);
        std::string text = item.Caption().str();
        if (int(i) < GetMenuItemCount(handle_))
            ModifyMenu(handle_, UINT(i), flags, item.Command(), text.c_str());
        else
            AppendMenu(handle_, flags, item.Command(), text.c_str());
        if (item.Default() && !item.IsLine() && default_position == MENU_NONE) default_position = UINT(i);
    }
    for (int n = GetMenuItemCount(handle_); n > int(shown.size()); --n) DeleteMenu(handle_, UINT(n - 1), MF_BYPOSITION);
    SetMenuDefaultItem(handle_, default_position, TRUE);
}

TMenuItem* TPopupMenu::FindCommand(UINT command) const {
    if (command == 0) return nullptr;
    std::vector<TMenuItem*> todo{items_};
    while (!todo.empty()) {
        TMenuItem* item = todo.back();
        todo.pop_back();
        if (item != items_ && item->Command() == command) return item;
        for (int i = 0; i < item->Count(); ++i) todo.push_back(item->Items(i));
    }
    return nullptr;
}

void TPopupMenu::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_COMMAND:
            // The handler may free the menu: nothing of it is touched after Click.
            message.Result = 0;
            if (TMenuItem* item = FindCommand(UINT(message.WParam))) item->Click();
            return;
        case WM_INITMENUPOPUP:
            message.Result = 0;
            on_popup_(this);
            return;
        default: message.Result = DefWindowProc(window_, message.Msg, message.WParam, message.LParam);
    }
}
