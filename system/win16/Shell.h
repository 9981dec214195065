// shell32's notification area: the icons the 32-bit Shell_NotifyIcon keeps, and the driver's side of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "system/machine/Tray.h"
#include "system/win16/ShellMenu.h"
#include "system/win16/UserMenus.h"
#include "system/win16/WinTypes.h"

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;

constexpr DWORD NIF_MESSAGE = 1;
constexpr DWORD NIF_ICON = 2;
constexpr DWORD NIF_TIP = 4;

namespace win16 {

// The record as the shell reads it through its flat pointer, little-endian: cbSize, hWnd, uID,
// uFlags, uCallbackMessage, hIcon (4 bytes each), then a 64-byte tip. The shell reads only the
// fields the flags ask for, and cbSize must cover them; a larger cbSize (89, with the 65-byte tip
// of some callers) is accepted, and at most 63 tip characters are kept, NUL or not.
constexpr DWORD NotifyHeaderSize = 16;
constexpr DWORD NotifyTipOffset = 24;
constexpr DWORD NotifyTipBytes = 64;
constexpr DWORD NotifyMinSize = NotifyTipOffset + NotifyTipBytes;  // 88
constexpr std::size_t NotifyTipMaxChars = 63;

// Shell_NotifyIcon(message, flat record address) -> BOOL, as shell32 exports it.
DWORD shell_notify_icon(DWORD message, DWORD record);

// What the shell holds for one icon. The window is always the 16-bit handle, whichever width
// the caller gave.
struct TrayIconView {
    HWND window{};
    DWORD id = 0;
    UINT callback_message = 0;  // 0: none asked for (no NIF_MESSAGE yet)
    HICON picture{};            // the shell's own copy, null for none
    std::string tip;
};
std::vector<TrayIconView> tray_icons();  // in the order they were added

// Whether a press may make a double click with the press before it. A host that hands on a
// request rather than the buttons (the StatusNotifierItem's ContextMenu) sends each press alone:
// it is never the second of a double click, nor the first.
enum class TrayPress { may_pair, alone };

// The driver's side: the user pressed, released or moved a button over an icon, at a screen
// position. Presses make double clicks from their timing (GetDoubleClickTime) and distance
// (SM_CXDOUBLECLK / SM_CYDOUBLECLK), as the shell does. The icon's window gets its callback
// message, PostMessage(window, callback message, id, mouse message).
void deliver_tray_mouse(const machine::TrayIconId& icon, int screen_x, int screen_y,
                        machine::MouseAction action, machine::MouseButton button,
                        TrayPress press = TrayPress::may_pair);

// The desktop's notification area was replaced (a new panel, a restarted tray host). The tray
// backend says so from inside its own event handling; the shell adds every icon again, in its
// order, at the message loop's next turn (tray_catch_up), once that handling is over.
void tray_host_replaced();
// Called by the message loop each time it looks for a message.
void tray_catch_up();

// ---- an icon's menu, for a desktop that shows the menu itself ----------------------------------

// The driver's side. The serial changes whenever the items do (0: the icon has no menu).
struct TrayMenu {
    std::uint32_t serial = 0;
    std::vector<MenuEntry> items;
};
TrayMenu tray_menu(const machine::TrayIconId& icon);
std::uint32_t tray_menu_serial(const machine::TrayIconId& icon);
// The user chose the item at position, which the desktop knows by its command, from the menu it
// showed. The command is posted to the menu's window as WM_COMMAND, the way the program's own
// pop-up chooses, and runs in whichever loop takes it next (a dialog's too). Refused when the
// item there is another one now, a separator, or disabled.
enum class TrayMenuChoice { posted, no_item, separator, disabled };
TrayMenuChoice choose_tray_menu_item(const machine::TrayIconId& icon, std::size_t position, UINT command);
// The desktop is about to show the menu: WM_INITMENUPOPUP to the menu's window, as before the
// program's own pop-up opens; posted once until the loop has taken it.
void tray_menu_opening(const machine::TrayIconId& icon);

}  // namespace win16
