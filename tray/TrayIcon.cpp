// The tray icon component: its notification record, the writers that send it, and the shell's callbacks; at the end, what it publishes to the form reader.
#include "tray/TrayIcon.h"

#include <algorithm>
#include <cstring>

#include "system/classlib/ClassRegistry.h"
#include "system/classlib/UtilWindow.h"
#include "system/runtime/ExitProc.h"
#include "system/win16/LittleEndian.h"
#include "system/win16/User.h"
#include "tray/Call32.h"

namespace {

// Shell_NotifyIcon's messages and flags.
constexpr DWORD nim_add = 0;
constexpr DWORD nim_modify = 1;
constexpr DWORD nim_delete = 2;
constexpr DWORD nif_message = 1;
constexpr DWORD nif_icon = 2;
constexpr DWORD nif_tip = 4;

// Where each field of the notification record lies.
constexpr std::size_t at_cb_size = 0;
constexpr std::size_t at_hwnd = 4;
constexpr std::size_t at_uid = 8;
constexpr std::size_t at_flags = 12;
constexpr std::size_t at_callback_message = 16;
constexpr std::size_t at_hicon = 20;
constexpr std::size_t at_tip = 24;
constexpr std::size_t tip_bytes = 65;
constexpr std::size_t tip_max_chars = 63;
static_assert(at_uid + 4 == at_flags && at_hicon + 4 == at_tip);
static_assert(at_tip + tip_bytes == TTrayIcon::NotifyDataSize);

// What the shell's mouse message in lParam means here.
enum class Action { none, press, release, double_click };
struct Mouse {
    Action action = Action::none;
    TMouseButton button = mbLeft;
};

Mouse mouse_of(Word message) {
    switch (message) {
        case WM_LBUTTONDOWN: return {Action::press, mbLeft};
        case WM_LBUTTONUP: return {Action::release, mbLeft};
        case WM_LBUTTONDBLCLK: return {Action::double_click, mbLeft};
        case WM_RBUTTONDOWN: return {Action::press, mbRight};
        case WM_RBUTTONUP: return {Action::release, mbRight};
        case WM_RBUTTONDBLCLK: return {Action::double_click, mbRight};
        case WM_MBUTTONDOWN: return {Action::press, mbMiddle};
        case WM_MBUTTONUP: return {Action::release, mbMiddle};
        case WM_MBUTTONDBLCLK: return {Action::double_click, mbMiddle};
        default: return {};
    }
}

}  // namespace

TTrayIcon::TTrayIcon(TComponent* AOwner) : TComponent(AOwner) {
    NotifyCall = &Call32Invoke<LongInt, SEGPTR, LongInt>;
    NotifyId = Call32Declare("Shell_NotifyIcon", "shell32", "ip");
    // Without the shell there is nothing this program could show, so it ends before it has a
    // window to explain itself in.
    if (Call32Failed) Halt(0);
    WindowMethod = TWndMethod::bind<&TTrayIcon::TrayWindowProc>(this);
    SetWindowHandle(AllocateHWnd(WindowMethod));
    win16::put_le32(NotifyData + at_cb_size, DWORD(NotifyDataSize));
    NotifyAddress = win16::FarAlias(static_cast<void*>(NotifyData), DWORD(NotifyDataSize));
    FIcon = new TIcon;
    DownX = 0;
    DownY = 0;
    FEnabled = false;
    FillNotifyData();
    NotifyData[at_tip] = 0;
}

// The icon goes from the shell while the window it is known by still exists.
TTrayIcon::~TTrayIcon() {
    if (FEnabled) SetEnabled(false);
    free_and_nil(FIcon);
    DeallocateHWnd(WindowHandle());
}

void TTrayIcon::SetEnabled(bool value) {
    if (value == FEnabled) return;
    if (value) {
        FillNotifyData();
        Notify(nim_add);
    } else {
        Notify(nim_delete);
    }
    FEnabled = value;
}

void TTrayIcon::SetIcon(TIcon* value) {
    FIcon->Assign(value);
    UpdateIcon();
}

ShortString TTrayIcon::Tip() const {
    const char* tip = reinterpret_cast<const char*>(NotifyData + at_tip);
    const void* nul = std::memchr(tip, 0, tip_bytes);
    return ShortString(std::string_view(tip, nul ? std::size_t(static_cast<const char*>(nul) - tip) : tip_bytes));
}

// Only the characters and their NUL are written: what a longer tip left behind them stays.
void TTrayIcon::SetTip(const ShortString& value) {
    std::size_t n = std::min(value.size(), tip_max_chars);
    std::memcpy(NotifyData + at_tip, value.view().data(), n);
    NotifyData[at_tip + n] = 0;
    UpdateIcon();
}

void TTrayIcon::UpdateIcon() {
    FillNotifyData();
    if (FEnabled) Notify(nim_modify);
}

// cbSize, uID and the tip are not touched here.
void TTrayIcon::FillNotifyData() {
    DWORD flags = 0;
    DWORD icon = 0;
    if (!FIcon->Empty()) {
        icon = static_cast<Word>(FIcon->Handle());
        flags = nif_icon;
    }
    win16::put_le32(NotifyData + at_hicon, icon);
    win16::put_le32(NotifyData + at_hwnd, static_cast<Word>(WindowHandle()));
    win16::put_le32(NotifyData + at_callback_message, TrayCallbackMessage);
    flags |= nif_message;
    if (NotifyData[at_tip] != 0) flags |= nif_tip;
    win16::put_le32(NotifyData + at_flags, flags);
}

void TTrayIcon::Notify(DWORD message) { NotifyCall(LongInt(message), NotifyAddress.ptr(), NotifyId); }

void TTrayIcon::TrayWindowProc(TMessage& message) {
    if (message.Msg != TrayCallbackMessage) {
        message.Result = DefWindowProc(WindowHandle(), message.Msg, message.WParam, message.LParam);
        return;
    }
    message.Result = 0;
    // Where the cursor is now, not where the button went: a pop-up menu opens under it.
    POINT cursor;
    GetCursorPos(&cursor);
    const Integer X = cursor.x;
    const Integer Y = cursor.y;
    const Mouse mouse = mouse_of(message.LParamLo());
    switch (mouse.action) {
        case Action::none: break;
        case Action::press:
            DownX = X;
            DownY = Y;
            if (FOnMouseDown) FOnMouseDown(this, mouse.button, 0, X, Y);
            break;
        case Action::release:
            if (FOnMouseUp) FOnMouseUp(this, mouse.button, 0, X, Y);
            if (X == DownX && Y == DownY && FOnClick) FOnClick(this, mouse.button, 0, X, Y);
            DownX = 0;
            DownY = 0;
            break;
        case Action::double_click:
            // The handler may free this component (the main window's does): nothing of it is
            // touched once the handler has been called.
            if (FOnDblClick) FOnDblClick(this, mouse.button, 0, X, Y);
            break;
    }
}

// ---- published to the form reader ---------------------------------------------------------------

void register_tray() {
    // A stored picture goes straight into the owned icon object, as a form loads it; the shell
    // hears of it with the first add.
    RegisterClass<TTrayIcon, TComponent>("TTrayIcon")
        .Property("Enabled", &TTrayIcon::SetEnabled)
        .Object("Icon", &TTrayIcon::Icon)
        .Property("OnClick", &TTrayIcon::SetOnClick)
        .Property("OnDblClick", &TTrayIcon::SetOnDblClick)
        .Property("OnMouseDown", &TTrayIcon::SetOnMouseDown)
        .Property("OnMouseUp", &TTrayIcon::SetOnMouseUp)
        .Property("Tip", &TTrayIcon::SetTip);
}
