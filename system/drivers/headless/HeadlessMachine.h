// The machine tests and the scenario runner stand on: memory disk, virtual clock, recording display and notification area.
#pragma once

#include <optional>

#include "system/machine/Machine.h"
#include "system/drivers/headless/HeadlessDisplay.h"
#include "system/drivers/headless/HeadlessTray.h"
#include "system/drivers/headless/MemoryDisk.h"
#include "system/drivers/headless/VirtualClock.h"

namespace headless {

// Installs itself and resets the core on construction; resets again and uninstalls when it goes.
// One at a time.
class HeadlessMachine {
public:
    HeadlessMachine();
    ~HeadlessMachine();
    HeadlessMachine(const HeadlessMachine&) = delete;
    HeadlessMachine& operator=(const HeadlessMachine&) = delete;

    MemoryDisk& disk() { return disk_; }
    VirtualClock& clock() { return clock_; }
    HeadlessDisplay& display() { return display_; }
    HeadlessTray& tray() { return tray_; }

    // Runs the queue the way the program's loop would for ms of virtual time: every message,
    // paint and timer due up to now + ms, time jumping from one timer to the next. Returns the
    // exit code when WM_QUIT was taken (time then stays where it was).
    std::optional<int> run_for(machine::Millis ms);
    // What is due now, without moving time.
    std::optional<int> pump() { return run_for(0); }

private:
    MemoryDisk disk_;
    VirtualClock clock_;
    HeadlessDisplay display_;
    HeadlessTray tray_;
    machine::Machine machine_;
};

}  // namespace headless
