// The run time's 6-byte real: 40 significant bits, stored from Extended by cutting and rounding up
// on the first dropped bit; read back exactly.
#pragma once

#include <array>

#include "system/win16/WinTypes.h"

class Real48 {
public:
    Real48() = default;  // +0
    // Below the smallest magnitude (2^-128) the value is stored as +0; above the largest, and for
    // infinities, as the largest magnitude with the sign kept; a NaN as +0.
    Real48(Extended value);  // NOLINT: assignment from a computed figure reads naturally
    operator Extended() const;  // NOLINT

    // Byte 0: exponent with bias 129 (0: the number is 0); bytes 1..5: 39-bit fraction below an
    // implicit 1, least significant byte first, sign in the top bit of byte 5.
    const std::array<Byte, 6>& bytes() const { return bytes_; }
    static Real48 from_bytes(const std::array<Byte, 6>& b);

private:
    std::array<Byte, 6> bytes_{};
};
