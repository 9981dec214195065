// system/machine/Tray.h
// The notification-area driver: the desktop's place for the program's icons, as shell32 hands them over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/machine/Display.h"  // WindowId, MouseButton, MouseAction

namespace machine {

// An icon is known by its window's 16-bit handle and the program's id.
struct TrayIconId {
    WindowId window = 0;
    std::uint32_t id = 0;
    friend bool operator==(const TrayIconId&, const TrayIconId&) = default;
};

// An icon's picture at the icon's own size: 0xAARRGGBB with straight (not premultiplied) alpha,
// rows from the top. The program's icons are 32 x 32 with alpha 0 where the mask lets the
// desktop show through and 255 elsewhere.
struct TrayPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    friend bool operator==(const TrayPicture&, const TrayPicture&) = default;
};

struct TrayIconInfo {
    bool has_picture = false;
    TrayPicture picture;
    std::string tip;  // Windows-1252, as the program gave it
    // Names the picture for the run: two infos with the same non-zero key show the same pixels, so
    // a backend tells a new picture from the one it has without comparing them. 0: not known.
    std::uint32_t picture_key = 0;
    // What is shown: the key is only a short way of telling.
    friend bool operator==(const TrayIconInfo& a, const TrayIconInfo& b) {
        return a.has_picture == b.has_picture && a.picture == b.picture && a.tip == b.tip;
    }
};

// Whether b's picture is a's: by their keys where both have one, else by the pixels.
inline bool same_picture(const TrayIconInfo& a, const TrayIconInfo& b) {
    if (a.has_picture != b.has_picture) return false;
    if (!a.has_picture) return true;
    if (a.picture_key != 0 && b.picture_key != 0) return a.picture_key == b.picture_key;
    return a.picture == b.picture;
}

// One call of Shell_NotifyIcon as the shell saw it (recorded by the headless tray).
struct TrayCall {
    std::uint32_t message = 0;
    std::vector<std::uint8_t> record;
    bool result = false;
};

// The shell (system/win16/Shell32.cpp) owns the icons' state; a backend mirrors it. Input comes
// back through win16::deliver_tray_mouse (presses and releases with screen positions); a backend
// whose host was replaced calls win16::tray_host_replaced(), and the shell adds its icons again
// once the event that said so has been handled, never from inside the backend's call.
class Tray {
public:
    virtual ~Tray() = default;
    virtual void icon_added(const TrayIconId& icon, const TrayIconInfo& info) { (void)icon, (void)info; }
    // Called only when something differs from what the backend was last given.
    virtual void icon_changed(const TrayIconId& icon, const TrayIconInfo& info) { (void)icon, (void)info; }
    virtual void icon_removed(const TrayIconId& icon) { (void)icon; }
    virtual void notify_called(const TrayCall& call) { (void)call; }
    // A backend that shows the icons and keeps no log of the calls says no, and the shell then
    // makes no copy of each record for it.
    virtual bool wants_calls() const { return true; }
};

}  // namespace machine
