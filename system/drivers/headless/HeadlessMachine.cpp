// Building the headless machine and driving the queue on its clock.
#include "system/drivers/headless/HeadlessMachine.h"

#include "system/win16/Reset.h"
#include "system/win16/User.h"

namespace headless {

HeadlessMachine::HeadlessMachine() {
    machine_.disk = &disk_;
    machine_.clock = &clock_;
    machine_.display = &display_;
    machine_.tray = &tray_;
    machine::install(&machine_);
    win16::reset_system();
}

HeadlessMachine::~HeadlessMachine() {
    win16::reset_system();
    machine::install(nullptr);
}

std::optional<int> HeadlessMachine::run_for(machine::Millis ms) {
    machine::Millis end = clock_.now() + ms;
    // A nested loop (a message box, a modal form) may wait on the clock within the same span.
    if (clock_.budget_end() < end) clock_.set_budget_end(end);
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, HWND{}, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return int(Integer(msg.wParam));
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        long long next = win16::next_timer_deadline();
        if (next < 0 || machine::Millis(next) > end) break;
        clock_.advance_to(machine::Millis(next));
    }
    clock_.advance_to(end);
    return std::nullopt;
}

}  // namespace headless
