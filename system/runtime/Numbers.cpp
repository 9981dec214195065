// Round and FormatFloat: the run time's two ways of turning an extended value into a figure.
#include "system/runtime/Numbers.h"

#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "system/runtime/Decimal.h"
#include "system/runtime/ExtendedBits.h"
#include "system/win16/Reset.h"

char DecimalSeparator = '.';

namespace runtime {
namespace {

const win16::ResetHook reset_numbers{[] { DecimalSeparator = '.'; }};

// The number of decimals of a digit pattern: "0", optionally followed by the decimal point and
// zeros. Patterns with grouping, sections, literals or several integer zeros are not supported.
std::optional<int> pattern_decimals(const char* pattern) {
    if (pattern == nullptr || pattern[0] != '0') return std::nullopt;
    if (pattern[1] == '\0') return 0;
    if (pattern[1] != '.') return std::nullopt;
    int decimals = 0;
    for (const char* p = pattern + 2; *p != '\0'; ++p) {
        if (*p != '0') return std::nullopt;
        // Beyond this nothing of the text survives the 255-character cut anyway.
        if (decimals < int(ShortString::MaxLength)) ++decimals;
    }
    return decimals;
}

std::string write_fixed(const DecimalDigits& d, int decimals) {
    auto digit_at = [&d](long i) { return i < 0 || std::size_t(i) >= d.digits.size() ? '0' : d.digits[std::size_t(i)]; };
    std::string text;
    // A figure that rounds to zero is zero, whatever side it came from: no "-0.0".
    if (d.negative && !d.digits.empty()) text += '-';
    if (d.point <= 0) {
        text += '0';
    } else {
        for (long i = 0; i < d.point && text.size() <= ShortString::MaxLength; ++i) text += digit_at(i);
    }
    if (decimals > 0) {
        text += DecimalSeparator;
        for (long i = d.point; i < long(d.point) + decimals; ++i) text += digit_at(i);
    }
    return text;
}

}  // namespace
}  // namespace runtime

LongInt Round(Extended value) {
    if (std::isnan(value)) return 0;
    const Extended r = runtime::round_to_integer(value);
    if (r >= Extended(INT32_MAX)) return INT32_MAX;
    if (r <= Extended(INT32_MIN)) return INT32_MIN;
    return LongInt(r);
}

ShortString FormatFloat(const char* pattern, Extended value) {
    const std::optional<int> decimals = runtime::pattern_decimals(pattern);
    if (!decimals) return {};
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    const runtime::DecimalDigits shown =
        runtime::round_decimals(runtime::round_significant(runtime::exact_decimal(value), 18), *decimals);
    return ShortString(runtime::write_fixed(shown, *decimals));
}
