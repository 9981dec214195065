// The X11 desktop driver: the core's top-level windows, input and beep on an X display, with the XEmbed notification area on the same connection, waited on by the host clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "system/machine/Display.h"
#include "system/machine/Tray.h"
#include "system/machine/Wait.h"

namespace x11 {

class X11Display : public machine::Display, public machine::WaitSource {
public:
    // Null when no display can be reached (name null: $DISPLAY), or when the one reached has no
    // visual whose colours the driver can draw (reached then says so); why then says why.
    static std::unique_ptr<X11Display> open(const char* name, std::string* why, bool* reached = nullptr);
    ~X11Display() override;

    void window_created(machine::WindowId id, const machine::WindowState& state) override;
    void window_changed(machine::WindowId id, const machine::WindowState& before,
                        const machine::WindowState& now) override;
    void window_destroyed(machine::WindowId id) override;
    void present(machine::WindowId id, const machine::Surface& surface, machine::Rect rect) override;
    void beep(unsigned type) override;
    machine::ScreenSize screen_size() override;
    int pixels_per_inch() override;
    std::optional<machine::ScreenPoint> pointer_position() override;

    Wait prepare_wait() override;
    void dispatch(bool readable) override;

    // The XEmbed notification area on this display; its events arrive through dispatch().
    machine::Tray& tray();

    // The connection broke: said once on standard error, and the program was asked to end.
    bool lost() const;

    // How many requests the server has answered with an error so far (each traced under x11).
    std::uint64_t x_errors() const;

    // What the host was given, for tests and diagnostics: X window ids, 0 for none.
    std::uint32_t x_window_of(machine::WindowId id) const;
    std::vector<std::uint32_t> tray_windows() const;
    std::uint32_t tray_host() const;
    std::uint32_t tooltip_window() const;  // 0 while no tip is up

private:
    struct Impl;
    explicit X11Display(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace x11
