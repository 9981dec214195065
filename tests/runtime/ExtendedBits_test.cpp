// Taking the extended format apart and putting it together by its fields, against the maths library.
#include "system/runtime/ExtendedBits.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Compares the field-level routines with frexp, ldexp and nearbyint, on chosen edge values and on
// random ones from fixed seeds, so a failure repeats. Splitting and scaling are checked
// separately, each against its library counterpart.
TEST(ExtendedBits, BinaryAndScaledAgreeWithFrexpAndLdexp) {
    std::mt19937_64 random(7);
    std::vector<Extended> values = {1.0L, 0.5L, 3.0L, 0x1p-16382L, std::numeric_limits<Extended>::max(),
                                    std::numeric_limits<Extended>::denorm_min(), 0x1p-16400L, 0.1L, 1e300L};
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::ldexp(Extended(random() | 1), int(random() % 400) - 200 - 64));
    for (Extended v : values) {
        for (Extended x : {v, -v}) {
            int exp2 = 0;
            const Extended fraction = std::frexp(std::fabs(x), &exp2);
            const auto [significand, power] = runtime::binary_of(x);
            EXPECT_EQ(significand >> 63, 1u) << double(x);
            // frexp's fraction lies in [0.5, 1): 3.0 is 0.75 x 2^2, so the power is 2 - 64 = -62
            // and the significand 3 x 2^62.
            EXPECT_EQ(power, exp2 - 64) << double(x);
            EXPECT_EQ(Extended(significand), std::ldexp(fraction, 64)) << double(x);
        }
    }
    // Every product stays in the normal range, so equality can be exact.
    for (int power : {-16382, -1000, -167, -1, 0, 1, 87, 16000 - 63})
        for (std::uint64_t n : {std::uint64_t(1), std::uint64_t(3), (std::uint64_t(1) << 40) - 1, ~std::uint64_t(0)})
            EXPECT_EQ(runtime::scaled(n, power), std::ldexp(Extended(n), power)) << n << " " << power;
}

TEST(ExtendedBits, RoundToIntegerIsNearbyintInTheDefaultMode) {
    // nearbyint follows the current rounding mode, so the comparison needs round-to-nearest.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    const Extended cases[] = {0.0L, -0.0L, 0.5L, 1.5L, 2.5L, -2.5L, 0.49999999999999999L, 2147483647.5L,
                              -2147483648.5L, 0x1p62L + 0.5L, 0x1p63L - 0.5L, 0x1p63L, 0x1p64L + 2, 1e30L,
                              -1e-30L, std::numeric_limits<Extended>::infinity()};
    for (Extended v : cases) EXPECT_EQ(runtime::round_to_integer(v), std::nearbyint(v)) << double(v);
    std::mt19937_64 random(11);
    for (int i = 0; i < 5000; ++i) {
        const Extended v = std::ldexp(Extended(std::int64_t(random())), -int(random() % 70));
        EXPECT_EQ(runtime::round_to_integer(v), std::nearbyint(v)) << double(v);
        // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign is compared by itself: -0.25 must
        // become -0.0.
        EXPECT_EQ(std::signbit(runtime::round_to_integer(v)), std::signbit(std::nearbyint(v)));
    }
    EXPECT_TRUE(std::isnan(runtime::round_to_integer(std::numeric_limits<Extended>::quiet_NaN())));
}

}  // namespace
