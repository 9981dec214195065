// Running a scenario: the program on the headless machine, each step when its message loop goes idle, and the transcript.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "sim/Scenario.h"

namespace sim {

// brindlow-sim's own exit statuses; the program's exit code is in the transcript.
constexpr int status_ok = 0;
constexpr int status_failed = 1;        // the run went otherwise than the scenario says
constexpr int status_bad_scenario = 2;  // a line that cannot be read or carried out

struct RunOptions {
    std::filesystem::path out_dir;    // where snapshots go
    std::string watched_form = "Form1";
};

// Builds a fresh headless machine, applies the set-up, runs program (which runs its own message
// loop) and writes the transcript to out; errors in the scenario go to err. One run at a time.
int run_scenario(const Scenario& scenario, const RunOptions& options, const std::function<int()>& program,
                 std::ostream& out, std::ostream& err);

// Reads the file and runs it; a file that cannot be read or parsed gives status_bad_scenario.
int run_scenario_file(const std::filesystem::path& file, const RunOptions& options,
                      const std::function<int()>& program, std::ostream& out, std::ostream& err);

}  // namespace sim
