// The 6-byte real: its byte layout, rounding on the first dropped bit, range limits, exact reading.
#include "system/runtime/Real48.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "tests/runtime/ExactDecimalOracle.h"

namespace {

using Bytes = std::array<Byte, 6>;

std::string hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (Byte x : b) {
        std::snprintf(buf, sizeof buf, "%02X ", x);
        s += buf;
    }
    return s;
}

// The layout read bit by bit: 2^(e - 129) × (1 + Σ fraction bit k × 2^(k - 39)).
long double decode(const Bytes& b) {
    if (b[0] == 0) return 0;
    long double fraction = 1;
    for (int k = 0; k < 39; ++k)
        if (b[1 + k / 8] & (1 << (k % 8))) fraction += std::ldexp(1.0L, k - 39);
    const long double v = std::ldexp(fraction, b[0] - 129);
    return (b[5] & 0x80) ? -v : v;
}

// 40 significant bits of x: cut, then one unit up in the last place when the cut-off part is at
// least half a unit. Works with the value, not its bits: both the cut and the rest are exact.
long double expected_stored(long double x) {
    const long double magnitude = std::fabs(x);
    const long double unit = std::ldexp(1.0L, std::ilogb(magnitude) - 39);
    const long double cut = std::trunc(magnitude / unit) * unit;
    const long double stored = (magnitude - cut >= unit / 2) ? cut + unit : cut;
    return x < 0 ? -stored : stored;
}

const Bytes largest_positive = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
const Bytes largest_negative = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes zero = {};

struct LayoutCase {
    long double value;
    Bytes bytes;
};

TEST(Real48, ByteLayout) {
    const LayoutCase cases[] = {
        {1.0L, {0x81, 0, 0, 0, 0, 0}},        {-1.0L, {0x81, 0, 0, 0, 0, 0x80}},
        {0.5L, {0x80, 0, 0, 0, 0, 0}},        {100.0L, {0x87, 0, 0, 0, 0, 0x48}},
        {3.125L, {0x82, 0, 0, 0, 0, 0x48}},   {-12.5L, {0x84, 0, 0, 0, 0, 0xC8}},
        {1.0L + std::ldexp(1.0L, -39), {0x81, 1, 0, 0, 0, 0}},
        {std::ldexp(1.0L, -128), {0x01, 0, 0, 0, 0, 0}},
        {std::ldexp(2.0L - std::ldexp(1.0L, -39), 126), largest_positive},
        {0.0L, zero}, {-0.0L, zero},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(Real48(c.value).bytes(), c.bytes) << double(c.value) << ": " << hex(Real48(c.value).bytes());
}

TEST(Real48, StoresFortyBitsRoundingUpOnTheFirstDroppedBit) {
    std::mt19937_64 rng(8);
    for (int i = 0; i < 20000; ++i) {
        const long double x = i % 2 ? oracle::random_value(rng, -20, 40) : oracle::random_value(rng, -127, 125);
        const Real48 r(x);
        const long double want = expected_stored(x);
        ASSERT_EQ(decode(r.bytes()), want) << "x = " << double(x) << ": " << hex(r.bytes());
        ASSERT_EQ(Extended(r), want) << "x = " << double(x);
    }
}

// 40 kept bits, then a dropped part just below, at and just above half a unit.
TEST(Real48, HalfwayCases) {
    std::mt19937_64 rng(9);
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t kept = (rng() >> 24) | (std::uint64_t(1) << 39);
        const int exponent = std::uniform_int_distribution<int>(-120, 120)(rng);
        const long double unit = std::ldexp(1.0L, exponent - 39);
        const long double base = std::ldexp((long double)kept, exponent - 39);
        const long double tiny = std::ldexp(1.0L, exponent - 63);  // last bit of the 64-bit significand
        const long double sign = (rng() & 1) ? -1.0L : 1.0L;
        const long double half = sign * (base + unit / 2);
        ASSERT_EQ(Extended(Real48(half)), sign * (base + unit)) << "kept " << kept << " exponent " << exponent;
        ASSERT_EQ(Extended(Real48(half - sign * tiny)), sign * base) << "kept " << kept << " exponent " << exponent;
        ASSERT_EQ(Extended(Real48(half + sign * tiny)), sign * (base + unit)) << "kept " << kept << " exponent " << exponent;
    }
}

TEST(Real48, RoundingCarriesIntoTheExponent) {
    const long double all_ones = std::ldexp((long double)~std::uint64_t(0), -64);  // just below 1
    EXPECT_EQ(Real48(all_ones).bytes(), (Bytes{0x81, 0, 0, 0, 0, 0})) << hex(Real48(all_ones).bytes());
    EXPECT_EQ(Real48(-all_ones * 64).bytes(), (Bytes{0x87, 0, 0, 0, 0, 0x80})) << hex(Real48(-all_ones * 64).bytes());
    // Just below the smallest magnitude, rounding up reaches it.
    const long double below_smallest = std::ldexp(all_ones, -128);
    EXPECT_EQ(Real48(below_smallest).bytes(), (Bytes{0x01, 0, 0, 0, 0, 0})) << hex(Real48(below_smallest).bytes());
}

TEST(Real48, TooSmallIsPositiveZero) {
    for (long double x : {std::ldexp(1.0L, -129), -std::ldexp(1.0L, -129), std::ldexp(1.5L, -130), -LDBL_TRUE_MIN, LDBL_MIN})
        EXPECT_EQ(Real48(x).bytes(), zero) << x << ": " << hex(Real48(x).bytes());
}

TEST(Real48, TooLargeSaturatesKeepingTheSign) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double rounds_past_largest = std::ldexp(2.0L - std::ldexp(1.0L, -40), 126);
    for (long double x : {std::ldexp(1.0L, 127), rounds_past_largest, LDBL_MAX, inf}) {
        EXPECT_EQ(Real48(x).bytes(), largest_positive) << x << ": " << hex(Real48(x).bytes());
        EXPECT_EQ(Real48(-x).bytes(), largest_negative) << -x << ": " << hex(Real48(-x).bytes());
    }
    EXPECT_EQ(Real48(std::nanl("")).bytes(), zero) << hex(Real48(std::nanl("")).bytes());
}

TEST(Real48, ReadingBackIsExact) {
    std::mt19937_64 rng(10);
    for (int i = 0; i < 20000; ++i) {
        Bytes b;
        for (Byte& x : b) x = Byte(rng());
        if (b[0] == 0) b[0] = 1;
        const Real48 r = Real48::from_bytes(b);
        ASSERT_EQ(Extended(r), decode(b)) << hex(b);
        ASSERT_EQ(Real48(Extended(r)).bytes(), b) << hex(b);
    }
    // Exponent 0 is zero whatever the other bytes hold.
    EXPECT_EQ(Extended(Real48::from_bytes({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), 0.0L);
    EXPECT_FALSE(std::signbit(Extended(Real48::from_bytes({0, 0, 0, 0, 0, 0x80}))));
}

}  // namespace
