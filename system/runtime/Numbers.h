// Extended arithmetic helpers of the run time: banker's rounding and pattern formatting.
#pragma once

#include "system/runtime/ShortString.h"
#include "system/win16/WinTypes.h"

// Nearest integer, an exact half to the even neighbour, in extended precision; values beyond the
// 32-bit range saturate instead of wrapping, and a NaN gives 0.
LongInt Round(Extended value);

// The run time's pattern formatting for digit patterns such as "0" and "0.0": the value is first
// written with 18 significant digits, then cut to the pattern's decimals rounding half away from
// zero, with DecimalSeparator between the integer and the decimals. A value that rounds to zero
// is written without "-". Infinities and NaNs give "INF", "-INF" and "NAN". A pattern that is not
// "0" followed by an optional point and zeros gives an empty text.
ShortString FormatFloat(const char* pattern, Extended value);

// The decimal separator of every figure; '.' until init_decimal_separator() has read the profile.
extern char DecimalSeparator;

// Reads section "intl", key "sDecimal" of the Windows profile once, at start-up: its first
// character, '.' when the value is empty or missing.
void init_decimal_separator();
