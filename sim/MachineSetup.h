// The scenario's changes to the headless machine: Windows directory, drives, files, profiles, timers, thunks, DOS calls, screen.
#pragma once

#include <optional>
#include <string>

#include "sim/Scenario.h"
#include "system/drivers/headless/HeadlessMachine.h"

namespace sim {

// Whether the action is one of the machine changes below.
bool is_machine_change(const Action& action);

// Applies one machine change; the reason when the machine cannot take it (a file to resize that
// is not there, a path that runs through a file).
std::optional<std::string> apply_machine_change(const Action& action, headless::HeadlessMachine& machine);

}  // namespace sim
