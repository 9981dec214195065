// Words and double words in memory as the platform lays them out: little-endian, whatever the host.
#pragma once

#include "system/win16/WinTypes.h"

namespace win16 {

inline DWORD get_le32(const Byte* p) {
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

inline void put_le32(Byte* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = Byte(v >> (8 * i));
}

inline void put_le16(Byte* p, Word v) {
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
}

}  // namespace win16
