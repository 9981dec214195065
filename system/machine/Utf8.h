// One character in UTF-8, for the drivers that hand the core's 8-bit texts to a host that reads UTF-8.
#pragma once

#include <string>

namespace machine {

// Characters of the code pages the core uses lie in the Basic Multilingual Plane: three bytes at most.
inline void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace machine
