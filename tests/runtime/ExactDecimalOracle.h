// Test oracle: the exact decimal value of an Extended, worked out digit by digit, and the figure
// text that pattern formatting must make of it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace oracle {

// |value| = integer.fraction in decimal, both written out in full.
struct Fixed {
    bool negative = false;
    std::string integer;   // no leading zeros; "" below 1
    std::string fraction;  // no trailing zeros
};

inline void double_digits(std::string& digits) {
    int carry = 0;
    for (std::size_t i = digits.size(); i-- > 0;) {
        const int v = (digits[i] - '0') * 2 + carry;
        digits[i] = char('0' + v % 10);
        carry = v / 10;
    }
    if (carry) digits.insert(digits.begin(), '1');
}

inline void halve_digits(Fixed& f) {
    std::string all = f.integer + f.fraction;
    int rest = 0;
    for (char& c : all) {
        const int v = rest * 10 + (c - '0');
        c = char('0' + v / 2);
        rest = v % 2;
    }
    if (rest) all += '5';
    f.integer = all.substr(0, f.integer.size());
    f.fraction = all.substr(f.integer.size());
    const std::size_t nonzero = f.integer.find_first_not_of('0');
    f.integer.erase(0, nonzero == std::string::npos ? f.integer.size() : nonzero);
}

// Straight from the 80-bit layout: 64-bit significand with its explicit leading bit, then sign and
// a 15-bit exponent with bias 16383.
inline Fixed exact_fixed(long double x) {
    unsigned char raw[sizeof(long double)] = {};
    std::memcpy(raw, &x, sizeof x);
    std::uint64_t significand = 0;
    std::memcpy(&significand, raw, 8);
    const unsigned sign_exponent = raw[8] | (unsigned(raw[9]) << 8);
    const int exponent = int(sign_exponent & 0x7FFF);
    Fixed f;
    f.negative = (sign_exponent & 0x8000) != 0;
    if (significand == 0) return f;
    f.integer = std::to_string(significand);
    for (int shift = (exponent == 0 ? 1 : exponent) - 16383 - 63; shift != 0;) {
        if (shift > 0) {
            double_digits(f.integer);
            --shift;
        } else {
            halve_digits(f);
            ++shift;
        }
    }
    f.fraction.erase(f.fraction.find_last_not_of('0') + 1);
    return f;
}

// Adds one in the last place; a carry out of the front lengthens the text.
inline bool add_one(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The figure text: 18 significant digits (half to even), then the pattern's decimals (half up).
inline std::string expected_figure(long double x, int decimals, char separator = '.') {
    const Fixed f = exact_fixed(x);
    std::string all = f.integer + f.fraction;  // fixed point after `point` digits
    std::size_t point = f.integer.size();

    const std::size_t first = all.find_first_not_of('0');
    if (first != std::string::npos && all.size() > first + 18) {
        const std::string tail = all.substr(first + 18);
        all.resize(first + 18);
        const bool above_half = tail[0] > '5' || (tail[0] == '5' && tail.find_first_not_of('0', 1) != std::string::npos);
        const bool exactly_half = tail[0] == '5' && !above_half;
        if (above_half || (exactly_half && (all.back() - '0') % 2 == 1)) point += add_one(all);
    }

    const std::size_t keep = point + std::size_t(decimals);
    if (all.size() < keep) all.append(keep - all.size(), '0');
    if (all.size() > keep) {
        const char dropped = all[keep];
        all.resize(keep);
        if (dropped >= '5') point += add_one(all);
    }

    std::string integer = all.substr(0, point);
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    const bool zero = all.find_first_not_of('0') == std::string::npos;
    std::string text = (f.negative && !zero) ? "-" : "";
    text += integer.empty() ? "0" : integer;
    if (decimals > 0) text += separator + all.substr(point, std::size_t(decimals));
    return text;
}

// A value with a random full 64-bit significand and a binary exponent in [min_exp, max_exp].
inline long double random_value(std::mt19937_64& rng, int min_exp, int max_exp, bool any_sign = true) {
    const std::uint64_t significand = rng() | (std::uint64_t(1) << 63);
    const int exponent = std::uniform_int_distribution<int>(min_exp, max_exp)(rng);
    const long double x = std::ldexp((long double)significand, exponent - 63);
    return (any_sign && (rng() & 1)) ? -x : x;
}

}  // namespace oracle
