// The 80-bit extended format taken apart and put together by its fields: exact by construction, and
// no call into the maths library (whose pages the program would otherwise keep resident for three
// functions).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#include "system/win16/WinTypes.h"

namespace runtime {

static_assert(std::numeric_limits<Extended>::digits == 64 && std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the 80-bit extended format");

constexpr int extended_bias = 16383;

// |value| = significand × 2^power, the significand's top bit set; for finite values other than 0.
struct Binary {
    std::uint64_t significand;
    int power;
};

inline Binary binary_of(Extended value) {
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &value, sizeof value);
    std::uint64_t significand;
    std::uint16_t sign_exponent;
    std::memcpy(&significand, bytes, 8);
    std::memcpy(&sign_exponent, bytes + 8, 2);
    const int exponent = sign_exponent & 0x7FFF;
    // A subnormal has exponent field 0, the exponent of field 1 and no leading bit.
    const int power = (exponent == 0 ? 1 : exponent) - extended_bias - 63;
    const int lead = std::countl_zero(significand);
    return {significand << lead, power - lead};
}

// integer × 2^power; exact whenever the result is a normal number, as every caller's is.
inline Extended scaled(std::uint64_t integer, int power) {
    const std::uint64_t one = std::uint64_t(1) << 63;
    const std::uint16_t sign_exponent = std::uint16_t(power + extended_bias);
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &one, 8);
    std::memcpy(bytes + 8, &sign_exponent, 2);
    Extended factor;
    std::memcpy(&factor, bytes, sizeof factor);
    return Extended(integer) * factor;
}

// The nearest integer, an exact half to the even neighbour (the default rounding mode): adding 2^63
// leaves no bits below the units, so the addition itself rounds.
inline Extended round_to_integer(Extended value) {
    constexpr Extended two63 = 0x1p63L;
    const Extended magnitude = value < 0 ? -value : value;
    if (!(magnitude < two63)) return value;  // already whole, or NaN
    const Extended r = (magnitude + two63) - two63;
    return value < 0 ? -r : r;
}

}  // namespace runtime
