// Comparing a transcript with the one expected: the first line where they part, in the form of a unified diff.
#pragma once

#include <string>
#include <string_view>

namespace sim {

// Empty when the texts are equal; otherwise a hunk header, up to three lines of shared context,
// the expected line with "-" and the actual one with "+" (or the end of either text).
std::string first_difference(std::string_view expected, std::string_view actual);

}  // namespace sim
