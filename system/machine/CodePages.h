// The code pages the core's texts are in, and UTF-8 for the hosts that read it: one table each, for the core and every driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace machine {

// ---- The ANSI code page of the program's texts (Windows-1252) -----------------------------------

// Unicode of the ANSI characters 0x80..0x9F; U+FFFD where the code page leaves a hole. 0xA0..0xFF
// are Latin-1 itself.
inline constexpr char16_t cp1252_c1[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// U+FFFD for the five bytes the code page leaves undefined.
constexpr char32_t cp1252_to_unicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? cp1252_c1[c - 0x80] : c; }

// The ANSI byte of a character, nothing when the code page lacks it.
constexpr std::optional<unsigned char> unicode_to_cp1252(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
    if (u == 0xFFFD) return std::nullopt;
    for (unsigned i = 0; i < 32; ++i)
        if (cp1252_c1[i] == u) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// ---- The OEM code page of the interface (437) --------------------------------------------------

// Unicode of the OEM characters 0x80..0xFF; 0x00..0x7F are ASCII.
inline constexpr char16_t oem437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t oem_to_unicode(unsigned char c) { return c < 0x80 ? c : oem437_high[c - 0x80]; }

// The OEM byte of a character, nothing when the code page lacks it.
constexpr std::optional<unsigned char> unicode_to_oem(char32_t u) {
    if (u < 0x80) return static_cast<unsigned char>(u);
    for (unsigned i = 0; i < 128; ++i)
        if (oem437_high[i] == u) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// Upper case as DOS folds names: ASCII and the accented letters that have both cases in 437.
constexpr unsigned char oem_upper(unsigned char c) {
    switch (c) {
        case 0x87: return 0x80;  // ç
        case 0x81: return 0x9A;  // ü
        case 0x82: return 0x90;  // é
        case 0x84: return 0x8E;  // ä
        case 0x86: return 0x8F;  // å
        case 0x91: return 0x92;  // æ
        case 0x94: return 0x99;  // ö
        case 0xA4: return 0xA5;  // ñ
        default: return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
    }
}

// ---- UTF-8 ------------------------------------------------------------------------------------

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


// A Windows-1252 text in UTF-8, for a terminal, a window title or the session bus.
inline std::string utf8_of_cp1252(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (unsigned char ch : cp1252) append_utf8(out, cp1252_to_unicode(ch));
    return out;
}

}  // namespace machine
