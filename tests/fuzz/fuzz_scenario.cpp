// Fuzzes the scenario reader of brindlow-sim: the input is a scenario file, parsed and not run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "sim/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 1;
    for (char c : text) lines += c == '\n';
    auto result = sim::parse_scenario(text, "fuzz.scn");
    if (auto* error = std::get_if<sim::ParseError>(&result)) {
        // An error names a line of the file (or the line after the last, for a missing "start").
        if (error->line < 0 || std::size_t(error->line) > lines || error->message.empty()) __builtin_trap();
        (void)error->describe();
    }
    return 0;
}
