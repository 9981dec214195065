// brindlow-sim: Brindlow on the headless machine, driven by a scenario file, printing what a user would observe.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/Program.h"
#include "sim/Runner.h"

namespace {

// Turns the command line into one scenario path and an optional output folder, then passes both to
// sim::run_scenario_file with RunBrindlow as the program to run. A repeated --out, one without a
// folder, an unknown option, a second path or no path at all ends in usage(), whose result main
// returns as the exit status.
int usage() {
    std::fprintf(stderr, "usage: brindlow-sim SCENARIO [--out DIR]\n"
                         "  DIR: where the scenario's snapshots go (default: the scenario's folder)\n");
    return sim::status_bad_scenario;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path scenario;
    std::filesystem::path out_dir;
    bool have_out = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--out") {
            if (i + 1 >= argc || have_out) return usage();
            out_dir = argv[++i];
            have_out = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return usage();
        } else if (scenario.empty()) {
            scenario = arg;
        } else {
            return usage();
        }
    }
    if (scenario.empty()) return usage();
    sim::RunOptions options;
    options.out_dir = have_out ? out_dir : scenario.parent_path();
    // A bare name such as demo.txt has an empty parent path, so the current directory stands in.
    if (options.out_dir.empty()) options.out_dir = ".";
    int status = sim::run_scenario_file(scenario, options, RunBrindlow, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
