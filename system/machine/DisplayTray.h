// The notification area of a display that still carries its own (X11 and console), seen as a tray driver.
#pragma once

#include "system/machine/Display.h"
#include "system/machine/Tray.h"

namespace machine {

class DisplayTray : public Tray {
public:
    explicit DisplayTray(Display* display = nullptr) : display_(display) {}
    void set_display(Display* display) { display_ = display; }
    Display* display() const { return display_; }

    void icon_added(const TrayIconId& icon, const TrayIconInfo& info) override {
        if (display_) display_->tray_icon_added(icon, info);
    }
    void icon_changed(const TrayIconId& icon, const TrayIconInfo& info) override {
        if (display_) display_->tray_icon_changed(icon, info);
    }
    void icon_removed(const TrayIconId& icon) override {
        if (display_) display_->tray_icon_removed(icon);
    }
    void notify_called(const TrayCall& call) override {
        if (display_) display_->tray_notify_called(call);
    }

private:
    Display* display_;
};

}  // namespace machine
