// Exact decimal expansion of binary values with a small big integer, and decimal rounding.
#include "system/runtime/Decimal.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "system/runtime/ExtendedBits.h"

namespace runtime {
namespace {

// A non-negative integer in base 10^9, least significant limb first. Only multiplication by a
// small factor is needed: m × 2^k for large values, m × 5^k (= m × 10^k / 2^k) for fractions.
class BigDecimal {
public:
    explicit BigDecimal(std::uint64_t v) {
        do {
            limbs_.push_back(std::uint32_t(v % base));
            v /= base;
        } while (v != 0);
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t p = std::uint64_t(limb) * factor + carry;
            limb = std::uint32_t(p % base);
            carry = p / base;
        }
        while (carry != 0) {
            limbs_.push_back(std::uint32_t(carry % base));
            carry /= base;
        }
    }

    // factor^count, applied in steps of factor^per_step, which must fit in 32 bits.
    void multiply_power(std::uint32_t factor, int count, int per_step) {
        std::uint32_t step = 1;
        for (int i = 0; i < per_step; ++i) step *= factor;
        for (; count >= per_step; count -= per_step) multiply(step);
        std::uint32_t rest = 1;
        for (int i = 0; i < count; ++i) rest *= factor;
        if (rest != 1) multiply(rest);
    }

    std::string str() const {
        std::string s = std::to_string(limbs_.back());
        for (std::size_t i = limbs_.size() - 1; i-- > 0;) {
            const std::string limb = std::to_string(limbs_[i]);
            s.append(9 - limb.size(), '0');
            s += limb;
        }
        return s;
    }

private:
    static constexpr std::uint32_t base = 1000000000;
    std::vector<std::uint32_t> limbs_;
};

void strip_trailing_zeros(DecimalDigits& d) {
    const std::size_t end = d.digits.find_last_not_of('0');
    d.digits.erase(end == std::string::npos ? 0 : end + 1);
    if (d.digits.empty()) d.point = 0;
}

// Adds one unit in the last place of d.digits; a carry out of the first digit lengthens the
// integer part.
void increment_last(DecimalDigits& d) {
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i > 0) {
        ++d.digits[i - 1];
    } else {
        d.digits.insert(d.digits.begin(), '1');
        ++d.point;
    }
    strip_trailing_zeros(d);
}

}  // namespace

DecimalDigits exact_decimal(Extended value) {
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (!std::isfinite(value) || value == 0) return d;

    auto [significand, shift] = binary_of(value);  // |value| = significand × 2^shift
    const int zeros = std::countr_zero(significand);
    significand >>= zeros;
    shift += zeros;

    BigDecimal n(significand);
    int decimals = 0;
    if (shift >= 0) {
        n.multiply_power(2, shift, 30);
    } else {
        decimals = -shift;
        n.multiply_power(5, decimals, 13);
    }
    d.digits = n.str();
    d.point = int(d.digits.size()) - decimals;
    strip_trailing_zeros(d);
    return d;
}

DecimalDigits round_significant(DecimalDigits d, int n) {
    if (n < 0) n = 0;
    if (d.digits.size() <= std::size_t(n)) return d;
    const char first_dropped = d.digits[std::size_t(n)];
    // digits never ends in 0, so anything after the first dropped digit makes it more than half.
    const bool more_than_half = d.digits.size() > std::size_t(n) + 1;
    d.digits.resize(std::size_t(n));
    bool up = first_dropped > '5' || (first_dropped == '5' && more_than_half);
    if (first_dropped == '5' && !more_than_half) up = !d.digits.empty() && (d.digits.back() - '0') % 2 == 1;
    if (up) {
        increment_last(d);
    } else {
        strip_trailing_zeros(d);
    }
    return d;
}

DecimalDigits round_decimals(DecimalDigits d, int decimals) {
    const long keep = long(d.point) + decimals;
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return d;
    }
    if (std::size_t(keep) >= d.digits.size()) return d;
    const char first_dropped = d.digits[std::size_t(keep)];
    d.digits.resize(std::size_t(keep));
    if (first_dropped >= '5') {
        increment_last(d);
    } else {
        strip_trailing_zeros(d);
    }
    return d;
}

}  // namespace runtime
