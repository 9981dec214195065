// Exact decimal digits of extended values and the rounding to 18 significant digits.
#include "system/runtime/Decimal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/runtime/ExactDecimalOracle.h"

namespace {

using runtime::DecimalDigits;

// The value reads as 0.digits × 10^point, with no zero at either end of digits. Leading zeros move
// the point as they go, trailing ones do not: "0" and "0625" join to "00625" with point 1, and
// dropping two zeros leaves "625" with point -1.
DecimalDigits from_fixed(const oracle::Fixed& f) {
    DecimalDigits d;
    d.negative = f.negative;
    d.digits = f.integer + f.fraction;
    d.point = int(f.integer.size());
    const std::size_t first = d.digits.find_first_not_of('0');
    // Zero has no digit to start from, so it gets one fixed form that keeps the sign.
    if (first == std::string::npos) return {f.negative, "", 0};
    d.digits.erase(0, first);
    d.point -= int(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

// glibc prints long doubles exactly, rounding to nearest with ties to even.
DecimalDigits from_printf(long double x, int significant) {
    // The 32 spare bytes hold the sign, the point, the exponent and the terminating null.
    std::vector<char> buf(std::size_t(significant) + 32);
    // The precision counts only digits after the point, and one more stands before it.
    std::snprintf(buf.data(), buf.size(), "%.*Le", significant - 1, x);
    const std::string s(buf.data());
    DecimalDigits d;
    std::size_t i = 0;
    if (s[0] == '-') {
        d.negative = true;
        ++i;
    }
    const std::size_t e = s.find('e');
    for (; i < e; ++i)
        if (s[i] != '.') d.digits += s[i];
    // printf puts one digit before the point where this form has none, hence the 1: 3.125e+00
    // becomes "3125" with point 1.
    d.point = std::stoi(s.substr(e + 1)) + 1;
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    // For zero the search above returns npos, and npos + 1 wraps to 0, so every digit is erased.
    // The point would stay 1 without this.
    if (d.digits.empty()) d.point = 0;
    return d;
}

std::string show(const DecimalDigits& d) {
    return (d.negative ? "-0." : "0.") + d.digits + "e" + std::to_string(d.point);
}

TEST(ExactDecimal, MatchesDigitByDigitExpansionOverAWideRange) {
    std::mt19937_64 rng(1);
    for (int i = 0; i < 3000; ++i) {
        const long double x = oracle::random_value(rng, -200, 200);
        const DecimalDigits got = runtime::exact_decimal(x);
        const DecimalDigits want = from_fixed(oracle::exact_fixed(x));
        ASSERT_EQ(got, want) << "got " << show(got) << "\nwant " << show(want);
    }
}

TEST(ExactDecimal, ExtremesOfTheFormat) {
    for (long double x : {LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, -LDBL_TRUE_MIN * 12345}) {
        const DecimalDigits got = runtime::exact_decimal(x);
        // More digits than any of these values has (LDBL_TRUE_MIN, 2^-16445, needs about 11,500),
        // so printf rounds nothing and the padding zeros are stripped.
        const DecimalDigits want = from_printf(x, 20000);
        ASSERT_EQ(got, want) << "got " << show(got).substr(0, 60) << " with " << got.digits.size() << " digits";
    }
    EXPECT_EQ(runtime::exact_decimal(LDBL_MAX).point, 4933);
    EXPECT_EQ(runtime::exact_decimal(LDBL_TRUE_MIN).point, -4950);
}

TEST(ExactDecimal, ZeroAndSmallValues) {
    EXPECT_EQ(runtime::exact_decimal(0.0L), (DecimalDigits{false, "", 0}));
    EXPECT_EQ(runtime::exact_decimal(-0.0L), (DecimalDigits{true, "", 0}));
    EXPECT_EQ(runtime::exact_decimal(1.0L), (DecimalDigits{false, "1", 1}));
    EXPECT_EQ(runtime::exact_decimal(3.125L), (DecimalDigits{false, "3125", 1}));
    // Trailing zeros live in the point alone: 1000 is 0.1 × 10^4.
    EXPECT_EQ(runtime::exact_decimal(-1000.0L), (DecimalDigits{true, "1", 4}));
    EXPECT_EQ(runtime::exact_decimal(0.0625L), (DecimalDigits{false, "625", -1}));
}

TEST(RoundSignificant, EighteenDigitsMatchPrintfOnRandomValues) {
    std::mt19937_64 rng(2);
    for (int i = 0; i < 5000; ++i) {
        const long double x = oracle::random_value(rng, -70, 90);
        const DecimalDigits got = runtime::round_significant(runtime::exact_decimal(x), 18);
        const DecimalDigits want = from_printf(x, 18);
        ASSERT_EQ(got, want) << "x = " << show(runtime::exact_decimal(x));
    }
}

// Values whose exact expansion has 19 significant digits, the last one a 5: the 18th digit decides.
TEST(RoundSignificant, ExactHalvesGoToTheEvenDigit) {
    std::mt19937_64 rng(3);
    int up = 0, down = 0;
    for (int fraction_digits = 1; fraction_digits <= 10; ++fraction_digits) {
        const long double scale = std::ldexp(1.0L, fraction_digits);
        for (int i = 0; i < 200; ++i) {
            // 19 - fraction_digits integer digits: [10^(18-k), 10^(19-k)) × 2^k, odd.
            long double low = 1;
            for (int k = 0; k < 18 - fraction_digits; ++k) low *= 10;
            std::uniform_int_distribution<std::uint64_t> pick(std::uint64_t(low * scale), std::uint64_t(low * 10 * scale) - 1);
            // An odd number over 2^k has exactly k decimals, the last a 5. The range's upper bound
            // is odd, so setting the low bit cannot leave it.
            const long double x = std::ldexp((long double)(pick(rng) | 1), -fraction_digits);
            const DecimalDigits exact = runtime::exact_decimal(x);
            // With any other length, dropping to 18 digits would not be a tie.
            ASSERT_EQ(exact.digits.size(), 19u) << show(exact);
            const DecimalDigits got = runtime::round_significant(exact, 18);
            ASSERT_EQ(got, from_printf(x, 18)) << "x = " << show(exact) << " got " << show(got);
            ((exact.digits[17] - '0') % 2 ? up : down)++;
        }
    }
    // An odd 18th digit rounds up and an even one down; both must occur often enough to count.
    EXPECT_GT(up, 100);
    EXPECT_GT(down, 100);
}

TEST(RoundSignificant, CarriesIntoANewLeadingDigit) {
    // The 18th digit is an odd 9, so the tie rounds up and carries through every nine: 99.99…
    // becomes 100, or 0.1 × 10^3.
    const DecimalDigits nines{false, "9999999999999999995", 2};
    EXPECT_EQ(runtime::round_significant(nines, 18), (DecimalDigits{false, "1", 3}));
    // The 2 is even and stays; in the next case the 3 is odd and becomes 4. The sign plays no
    // part.
    EXPECT_EQ(runtime::round_significant({true, "125", 0}, 2), (DecimalDigits{true, "12", 0}));
    EXPECT_EQ(runtime::round_significant({true, "135", 0}, 2), (DecimalDigits{true, "14", 0}));
}

}  // namespace
