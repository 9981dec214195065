// The set of drivers a running system stands on: one machine is installed before the core starts.
#pragma once

namespace machine {

class Disk;
class Clock;
class Display;
class Tray;

// Non-owning: whoever builds a machine (the headless one in tests, the host one in brindlow)
// keeps the drivers alive for as long as the machine is installed.
struct Machine {
    Disk* disk = nullptr;
    Clock* clock = nullptr;
    Display* display = nullptr;
    Tray* tray = nullptr;  // none: the display's own notification area
};

// The installed machine. Using the core with none installed is a programming error and aborts.
Machine& current();
void install(Machine* m);
bool installed();

}  // namespace machine
