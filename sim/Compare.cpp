// The first differing line of two transcripts, with its context.
#include "sim/Compare.h"

#include <vector>

#include "sim/Lines.h"

namespace sim {

std::string first_difference(std::string_view expected, std::string_view actual) {
    if (expected == actual) return {};
    std::vector<std::string_view> e = lines_of(expected), a = lines_of(actual);
    std::size_t i = 0;
    while (i < e.size() && i < a.size() && e[i] == a[i]) ++i;
    std::size_t from = i >= 3 ? i - 3 : 0;
    // Appended piece by piece: gcc 12 at -O3 warns of an overlapping copy in a + b + c.
    std::string out = "--- expected\n+++ actual\n@@ line ";
    out += std::to_string(i + 1);
    out += " @@\n";
    auto line = [&out](char mark, std::string_view text) {
        out += mark;
        out += text;
        out += '\n';
    };
    for (std::size_t k = from; k < i; ++k) line(' ', e[k]);
    if (i < e.size()) line('-', e[i]);
    else out += "-(end of the expected transcript)\n";
    if (i < a.size()) line('+', a[i]);
    else out += "+(end of the actual transcript)\n";
    if (i == e.size() && i == a.size()) out += "(the texts differ only in their last line's end)\n";
    return out;
}

}  // namespace sim
