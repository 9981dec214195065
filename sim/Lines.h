// A text cut into its lines, for the scenario reader and the transcript comparison.
#pragma once

#include <string_view>
#include <vector>

namespace sim {

// The lines without their '\n'; a last line without one is a line too, and an empty text has none.
inline std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        out.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace sim
