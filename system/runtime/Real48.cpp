// The 6-byte real: storing an Extended with 40 significant bits, and reading it back exactly.
#include "system/runtime/Real48.h"

#include <cmath>
#include <cstdint>

#include "system/runtime/ExtendedBits.h"

namespace runtime {
namespace {

constexpr int exponent_bias = 129;
constexpr std::uint64_t fraction_mask = (std::uint64_t(1) << 39) - 1;

std::array<Byte, 6> pack(int biased_exponent, std::uint64_t significand40, bool negative) {
    std::array<Byte, 6> b{};
    b[0] = Byte(biased_exponent);
    const std::uint64_t fraction = significand40 & fraction_mask;
    for (int i = 0; i < 5; ++i) b[1 + i] = Byte(fraction >> (8 * i));
    if (negative) b[5] |= 0x80;
    return b;
}

// Out-of-range values have no 6-byte form. The figures never get there, so rather than trap we
// keep the sign and the largest magnitude: what reaches the screen is then plainly absurd instead
// of a wrapped exponent that looks like an ordinary number.
std::array<Byte, 6> largest(bool negative) { return pack(255, (std::uint64_t(1) << 40) - 1, negative); }

}  // namespace
}  // namespace runtime

Real48::Real48(Extended value) {
    using namespace runtime;
    if (std::isnan(value)) return;  // no sign or size to keep: +0, as Round gives 0 for it
    const bool negative = std::signbit(value);
    if (std::isinf(value)) {
        bytes_ = largest(negative);
        return;
    }
    if (value == 0) return;

    const auto [significand, power] = binary_of(value);  // 1.f × 2^(power + 63)
    std::uint64_t kept = significand >> 24;
    if ((significand >> 23) & 1) ++kept;
    int biased = power + 63 + exponent_bias;
    if (kept >> 40) {  // the rounding ran past the top bit
        kept >>= 1;
        ++biased;
    }
    if (biased < 1) return;  // too small: +0
    if (biased > 255) {
        bytes_ = largest(negative);
        return;
    }
    bytes_ = pack(biased, kept, negative);
}

Real48::operator Extended() const {
    if (bytes_[0] == 0) return 0;
    std::uint64_t fraction = 0;
    for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | bytes_[1 + i];
    fraction &= runtime::fraction_mask;
    const Extended magnitude =
        runtime::scaled((std::uint64_t(1) << 39) | fraction, int(bytes_[0]) - runtime::exponent_bias - 39);
    return (bytes_[5] & 0x80) ? -magnitude : magnitude;
}

Real48 Real48::from_bytes(const std::array<Byte, 6>& b) {
    Real48 r;
    r.bytes_ = b;
    return r;
}
