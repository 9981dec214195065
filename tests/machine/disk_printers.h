// Readable failure output for the disk driver's result types.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "system/machine/Disk.h"

namespace machine {

inline void PrintTo(DosError e, std::ostream* os) { *os << "DOS error " << static_cast<int>(e); }

inline void PrintTo(DosExtensions d, std::ostream* os) {
    *os << (d == DosExtensions::none() ? "old calls"
            : d == DosExtensions::all() ? "later calls"
            : d.long_find                ? "long-name find only"
                                         : "free-space call only");
}

}  // namespace machine

namespace testing_support {

// Bytes outside printable ASCII as \xNN, so names of cases stay readable whatever they hold.
inline std::string escaped(std::string_view bytes) {
    std::string out;
    for (char c : bytes) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

}  // namespace testing_support
