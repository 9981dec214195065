// TTrayIcon: one icon with a tip in the shell's notification area, and the mouse on it as events.
#pragma once

#include <cstddef>

#include "system/classlib/Classes.h"
#include "system/classlib/Events.h"
#include "system/classlib/Icon.h"
#include "system/classlib/Messages.h"
#include "system/runtime/ShortString.h"
#include "system/win16/KernelSelectors.h"
#include "system/win16/WinTypes.h"

// The shell posts this to the hidden window, with the mouse message in lParam's low word.
constexpr UINT TrayCallbackMessage = 1124;  // WM_USER + 100

// Shell_NotifyIcon as the bridge calls it: (message, far pointer to the record, identifier).
using TNotifyCall = LongInt (*)(LongInt, SEGPTR, LongInt);

// Constructing it declares Shell_NotifyIcon through the bridge; where that is impossible (no
// generic thunks, no shell, or any earlier declaration of the program failed) the program ends
// with Halt(0), silently, before the component makes any window.
//
// The shell hears of changes only through the writers: a picture put straight into Icon()
// (through its handle) goes out with the next Tip or Icon write or the next add.
class TTrayIcon : public TComponent {
public:
    explicit TTrayIcon(TComponent* AOwner);
    ~TTrayIcon() override;
    const char* ClassName() const override { return "TTrayIcon"; }

    // Published in this order. None has a default, so a form stores Enabled even when false.
    // true adds the icon, false deletes it; writing the value it has sends nothing. The shell's
    // answer is not looked at: a refused add still leaves Enabled true.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    // The owned picture. Writing copies value's picture into it (null empties it).
    TIcon* Icon() const { return FIcon; }
    void SetIcon(TIcon* value);
    // Button and cursor position in screen coordinates; Shift is always empty. OnClick follows
    // a release at the place of the last press. OnDblClick's handler may free the component;
    // those of OnMouseUp and OnClick must leave it alive.
    const TMouseEvent& OnClick() const { return FOnClick; }
    void SetOnClick(const TMouseEvent& value) { FOnClick = value; }
    const TMouseEvent& OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(const TMouseEvent& value) { FOnDblClick = value; }
    const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& value) { FOnMouseDown = value; }
    const TMouseEvent& OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& value) { FOnMouseUp = value; }
    // At most 63 characters are kept; the rest of a longer text is dropped.
    ShortString Tip() const;
    void SetTip(const ShortString& value);

    // The hidden window the shell's messages come to; with id 0 it names the icon to the shell.
    HWND WindowHandle() const { return FWindowHandle; }

    // The record's size as the shell is told it: the tip field is 65 bytes, not 64.
    static constexpr std::size_t NotifyDataSize = 89;

private:
    void SetWindowHandle(HWND value) { FWindowHandle = value; }
    void TrayWindowProc(TMessage& message);
    void FillNotifyData();
    void UpdateIcon();
    void Notify(DWORD message);

    bool FEnabled;
    HWND FWindowHandle;
    TIcon* FIcon;
    TMouseEvent FOnClick;
    TMouseEvent FOnDblClick;
    TMouseEvent FOnMouseDown;
    TMouseEvent FOnMouseUp;
    LongInt NotifyId;
    TNotifyCall NotifyCall;
    TWndMethod WindowMethod;
    Integer DownX;
    Integer DownY;
    // Little-endian at fixed offsets, as the shell reads it through its flat pointer. Zero at
    // first, like the rest of the component; the tip's last byte is never written.
    Byte NotifyData[NotifyDataSize]{};
    // The record's 16:16 address for the bridge, alive as long as the component.
    win16::FarAlias NotifyAddress{static_cast<void*>(nullptr), 0};
};

// Registers TTrayIcon with its published properties in declaration order. Idempotent.
void register_tray();
