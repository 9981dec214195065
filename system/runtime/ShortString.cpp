// The short string: copying into the length-prefixed buffer and cutting at 255 characters.
#include "system/runtime/ShortString.h"

#include <algorithm>
#include <cstring>

ShortString::ShortString(const char* text) : ShortString(text ? std::string_view(text) : std::string_view()) {}

ShortString::ShortString(std::string_view text) {
    const std::size_t n = std::min(text.size(), MaxLength);
    if (n != 0) std::memcpy(bytes_.data() + 1, text.data(), n);
    bytes_[0] = Byte(n);
}

ShortString ShortString::left(std::size_t n) const { return ShortString(view().substr(0, n)); }

ShortString& ShortString::operator+=(std::string_view tail) {
    const std::size_t old = size();
    const std::size_t n = std::min(tail.size(), MaxLength - old);
    // tail may be a view of this very string, so move rather than copy.
    if (n != 0) std::memmove(bytes_.data() + 1 + old, tail.data(), n);
    bytes_[0] = Byte(old + n);
    return *this;
}
