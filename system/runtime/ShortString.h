// The run time's short string: a length byte and at most 255 characters, cut silently when longer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "system/win16/WinTypes.h"

class ShortString {
public:
    static constexpr std::size_t MaxLength = 255;

    ShortString() = default;
    ShortString(const char* text);      // NOLINT: implicit, as string literals convert in the language
    ShortString(std::string_view text);  // NOLINT

    std::size_t size() const { return bytes_[0]; }
    bool empty() const { return bytes_[0] == 0; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data() + 1), size()}; }
    std::string str() const { return std::string(view()); }
    char operator[](std::size_t i) const { return char(bytes_[1 + i]); }  // 0-based

    // The stored form: length byte first, as the program's records hold it.
    const Byte* raw() const { return bytes_.data(); }

    // The first n characters (all of them when n is larger), as Copy(s, 1, n).
    ShortString left(std::size_t n) const;

    ShortString& operator+=(std::string_view tail);
    friend ShortString operator+(ShortString a, std::string_view b) { return a += b; }
    friend ShortString operator+(ShortString a, const ShortString& b) { return a += b.view(); }
    friend ShortString operator+(ShortString a, const char* b) { return a += std::string_view(b); }
    friend bool operator==(const ShortString& a, const ShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortString& a, const char* b) { return a.view() == std::string_view(b); }

private:
    std::array<Byte, 256> bytes_{};
};
