// Round's ties and range, and FormatFloat's digit patterns checked against an exact expansion.
#include "system/runtime/Numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "system/runtime/Real48.h"
#include "system/win16/Reset.h"
#include "tests/runtime/ExactDecimalOracle.h"

namespace {

// Tables of chosen values pin down ties, limits and unusual patterns, while loops over seeded
// random values compare FormatFloat's text with the oracle's digit-by-digit expansion. Round sends
// ties to even; FormatFloat goes to 18 significant digits first, ties to even, and then to the
// pattern's decimals, ties away from zero. The separator is shared runtime state, so the fixture
// resets the runtime on both sides of each test.
class Numbers : public ::testing::Test {
protected:
    void SetUp() override { win16::reset_system(); }
    void TearDown() override { win16::reset_system(); }
};

struct RoundCase {
    long double value;
    LongInt expected;
};

TEST_F(Numbers, RoundTiesToEvenInExtendedPrecisionAndSaturates) {
    const long double inf = std::numeric_limits<long double>::infinity();
    // The offsets 2^-64 and 2^-62 are the last significand bit at 0.5 and 2.5, so those rows sit
    // one step from a tie and would collapse onto it in double. 2147483647.5 would tie to
    // 2147483648, one past the range, and stops at INT32_MAX.
    const RoundCase cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {12.5L, 12}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2},
        {3.125L / 6.25L, 0}, {9.375L / 6.25L, 2}, {15.625L / 6.25L, 2},
        {59.0L / 100.0L * 50.0L, 29},                 // 29.4999… in extended, 29.5 in double
        {0.5L + std::ldexp(1.0L, -64), 1}, {2.5L - std::ldexp(1.0L, -62), 2}, {2.5L + std::ldexp(1.0L, -62), 3},
        {2147483647.4L, INT32_MAX}, {2147483646.5L, 2147483646}, {2147483647.5L, INT32_MAX}, {1e10L, INT32_MAX},
        {-2147483648.5L, INT32_MIN}, {-2147483647.5L, INT32_MIN}, {-1e10L, INT32_MIN},
        {inf, INT32_MAX}, {-inf, INT32_MIN}, {std::nanl(""), 0},
    };
    for (const RoundCase& c : cases) EXPECT_EQ(Round(c.value), c.expected) << "Round(" << double(c.value) << ")";
}

struct FormatCase {
    const char* pattern;
    long double value;
    const char* expected;
};

TEST_F(Numbers, FormatFloatRoundsHalvesAwayFromZeroAfterEighteenDigits) {
    // 123456789012345678.5 has 19 digits: the tie leaves the even 8 alone, while
    // 123456789012345679.5 goes up to ...680. 9.96 keeps the digits 99, drops a 6 and becomes 100,
    // so the integer part grows and the text is 10.0.
    const FormatCase cases[] = {
        {"0.0", 0.25L, "0.3"}, {"0", 12.5L, "13"}, {"0.0", 262144.0L / 1048576.0L, "0.3"},
        {"0", 3.125L, "3"}, {"0", 9.375L, "9"}, {"0.0", 9.96L, "10.0"}, {"0.0", 99.95L, "100.0"},
        {"0", 0.5L, "1"}, {"0", 0.49L, "0"}, {"0", 2.5L, "3"}, {"0", -2.5L, "-3"}, {"0", 1e-7L, "0"},
        // Not exact in binary, but exact halves once written with 18 digits.
        {"0.0", 0.05L, "0.1"}, {"0.0", 0.15L, "0.2"}, {"0.0", 0.35L, "0.4"}, {"0.0", 0.45L, "0.5"},
        {"0.00", 1.005L, "1.01"}, {"0.0", -0.05L, "-0.1"},
        // 0.25 - 2^-65 reads 0.25 at 18 digits; 0.25 - 2^-56 does not.
        {"0.0", 0.25L - std::ldexp(1.0L, -65), "0.3"}, {"0.0", 0.25L - std::ldexp(1.0L, -56), "0.2"},
        // 19-digit values: the 18-digit step ties to even before the pattern cuts.
        {"0", 123456789012345678.5L, "123456789012345678"}, {"0", 123456789012345679.5L, "123456789012345680"},
        {"0", 1000000000000000005.0L, "1000000000000000000"}, {"0", 1000000000000000015.0L, "1000000000000000020"},
        {"0.0", 0.0L, "0.0"}, {"0.0", 31.0L, "31.0"}, {"0.0", 2048.0L, "2048.0"}, {"0.000", 0.0625L, "0.063"},
        {"0.0", 12.0L * 1048576 / 1024.0L / 1024.0L, "12.0"}, {"0.00", 1234567.891L, "1234567.89"},
        // A negative value that rounds to zero is zero.
        {"0.0", -0.04L, "0.0"}, {"0", -0.4L, "0"}, {"0.0", -0.0L, "0.0"},
        {"0.", 2.5L, "3"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value).str(), c.expected)
            << "FormatFloat(\"" << c.pattern << "\", " << double(c.value) << ")";
}

TEST_F(Numbers, FormatFloatMatchesTheExactExpansionOnRandomValues) {
    std::mt19937_64 rng(4);
    // Indices 0 to 2 equal the number of decimals, but index 3 has six, so the oracle call turns 3
    // into 6.
    const char* patterns[] = {"0", "0.0", "0.00", "0.000000"};
    for (int i = 0; i < 20000; ++i) {
        // Figures live between 1e-6 and 1e12 (2^-20 .. 2^40); a spread beyond that.
        const long double x = i % 4 == 0 ? oracle::random_value(rng, -80, 120) : oracle::random_value(rng, -20, 40);
        const int decimals = int(rng() % 4);
        const std::string got = FormatFloat(patterns[decimals], x).str();
        ASSERT_EQ(got, oracle::expected_figure(x, decimals == 3 ? 6 : decimals)) << "x = " << double(x);
    }
}

// Decimal fractions computed in extended lie just beside the x.x5 boundaries.
TEST_F(Numbers, FormatFloatMatchesTheExactExpansionNearHalves) {
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        // Multiples of 0.01 below 20000, with 0.005 added on even rounds. 0.25 sits at a tie for
        // one decimal, while 0.245 must give 0.2; rounding it to two decimals first would give
        // 0.25 and then 0.3.
        const long double x = (long double)(rng() % 2000000) / 100.0L + (i % 2 ? 0.0L : 0.005L);
        // A whole number over 2^20 is exact in binary, so real ties can occur here, not just
        // values beside them.
        const long double s = std::ldexp((long double)(rng() % 2147483648u), -20);
        ASSERT_EQ(FormatFloat("0.0", x).str(), oracle::expected_figure(x, 1)) << "x = " << double(x);
        ASSERT_EQ(FormatFloat("0", x).str(), oracle::expected_figure(x, 0)) << "x = " << double(x);
        ASSERT_EQ(FormatFloat("0.0", s).str(), oracle::expected_figure(s, 1)) << "s = " << double(s);
    }
}

TEST_F(Numbers, FormatFloatOfStoredSharesMatchesTheExactExpansion) {
    std::mt19937_64 rng(6);
    for (int i = 0; i < 20000; ++i) {
        const LongInt size = LongInt(rng() % 2000000000);
        // The largest total is 1999999999 + 99999999 + 1 = 2099999999, which still fits LongInt.
        // The added 1 keeps the divisor above zero.
        const LongInt total = size + LongInt(rng() % 100000000) + 1;
        // Going through Real48 rounds the share to 40 significant bits. The oracle gets that
        // stored value too, since the unrounded share could fall on the other side of a half.
        const long double share = Real48((long double)size / total * 100.0L);
        ASSERT_EQ(FormatFloat("0", share).str(), oracle::expected_figure(share, 0)) << size << " / " << total;
    }
}

TEST_F(Numbers, FormatFloatWritesTheDecimalSeparator) {
    DecimalSeparator = ',';
    EXPECT_EQ(FormatFloat("0.0", 12.25L).str(), "12,3");
    // Without decimals there is no separator to write.
    EXPECT_EQ(FormatFloat("0", 12.25L).str(), "12");
    EXPECT_EQ(FormatFloat("0.00", -0.125L).str(), "-0,13");
    std::mt19937_64 rng(7);
    for (int i = 0; i < 1000; ++i) {
        const long double x = oracle::random_value(rng, -20, 40);
        ASSERT_EQ(FormatFloat("0.0", x).str(), oracle::expected_figure(x, 1, ',')) << "x = " << double(x);
    }
    win16::reset_system();
    EXPECT_EQ(DecimalSeparator, '.');
}

TEST_F(Numbers, FormatFloatOutsideTheFiguresRange) {
    // LDBL_MAX has 4933 integer digits, so the text is cut at 255. Its first 18 digits survive the
    // rounding, and zeros fill the rest.
    const std::string biggest = FormatFloat("0", LDBL_MAX).str();
    EXPECT_EQ(biggest.size(), 255u);
    EXPECT_EQ(biggest.substr(0, 19), "1189731495357231770");
    EXPECT_EQ(biggest.find_first_not_of('0', 18), std::string::npos) << biggest;
    EXPECT_EQ(FormatFloat("0.0", LDBL_TRUE_MIN).str(), "0.0");
    EXPECT_EQ(FormatFloat("0.0", -LDBL_TRUE_MIN).str(), "0.0");
    const long double inf = std::numeric_limits<long double>::infinity();
    // Infinities and NaN become words, and the pattern's decimal leaves no trace.
    EXPECT_EQ(FormatFloat("0.0", inf).str(), "INF");
    EXPECT_EQ(FormatFloat("0.0", -inf).str(), "-INF");
    EXPECT_EQ(FormatFloat("0.0", std::nanl("")).str(), "NAN");
}

TEST_F(Numbers, FormatFloatGivesAnEmptyTextForPatternsItDoesNotKnow) {
    // The value is the same throughout, so an empty text can come only from the pattern.
    for (const char* pattern : {"", "#", "00", "0.#", "0.0#", "#,##0", "0,0", "0.0;-0.0", "0.0 MB", ".0"})
        EXPECT_EQ(FormatFloat(pattern, 12.5L).str(), "") << "pattern \"" << pattern << "\"";
    EXPECT_EQ(FormatFloat(nullptr, 12.5L).str(), "");
}

TEST_F(Numbers, FormatFloatCutsLongTextsAt255Characters) {
    const std::string pattern = "0." + std::string(300, '0');
    // The full text would take 302 characters; the cut leaves 0.5 and 252 zeros.
    const std::string text = FormatFloat(pattern.c_str(), 0.5L).str();
    EXPECT_EQ(text, "0.5" + std::string(252, '0'));
}

}  // namespace
