// Exact decimal digits of an Extended and the two roundings that pattern formatting applies to them.
#pragma once

#include <string>

#include "system/win16/WinTypes.h"

namespace runtime {

// A decimal number as 0.digits × 10^point, sign apart. digits has no leading or trailing zeros;
// it is empty for zero, and then point is 0.
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int point = 0;
    friend bool operator==(const DecimalDigits&, const DecimalDigits&) = default;
};

// Every digit of a finite value: a binary fraction always ends in decimal, so nothing is rounded.
// The sign of a zero is kept. Infinities and NaNs have no digits and give zero.
DecimalDigits exact_decimal(Extended value);

// At most n significant digits, rounded to nearest with an exact half going to the even digit.
DecimalDigits round_significant(DecimalDigits d, int n);

// Cut after the given number of decimals; a first dropped digit of 5 or more raises the last kept
// digit, carrying as far as needed. What rounds away entirely becomes zero (the sign is kept).
DecimalDigits round_decimals(DecimalDigits d, int decimals);

}  // namespace runtime
