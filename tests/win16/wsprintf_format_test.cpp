// wvsprintf over word-packed arguments, and lstrlen.
#include "system/win16/UserWsprintf.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>
#include <vector>

#include "system/win16/Reset.h"
#include "system/win16/KernelSelectors.h"

namespace {

// Checks wvsprintf's conversions, padding, output limit and handling of missing or unreadable
// arguments, and lstrlen's count. The table cases share one parameterised body that compares the
// text, the returned length and the byte after the NUL. The far-pointer tests reset the system
// first, then lay a FarAlias over local text and pass its offset and selector as two words.
struct FormatCase {
    const char* format;
    // A 32-bit argument takes two entries, low word first: {0x5678, 0x1234} prints as 12345678
    // under %lx.
    std::vector<WORD> words;
    const char* expected;
    friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << "\"" << c.format << "\""; }
};

class WvsprintfCase : public ::testing::TestWithParam<FormatCase> {};

TEST_P(WvsprintfCase, FormatsAsThe16BitInterfacePacks) {
    const FormatCase& c = GetParam();
    char buffer[256];
    // The fill makes untouched bytes recognisable: the NUL belongs at buffer[n], so buffer[n + 1]
    // must still hold 0xCC.
    std::memset(buffer, 0xCC, sizeof buffer);
    int n = wvsprintf(buffer, c.format, c.words);
    EXPECT_STREQ(buffer, c.expected) << "format " << c.format;
    EXPECT_EQ(n, int(std::strlen(c.expected)));
    EXPECT_EQ(Byte(buffer[n + 1]), 0xCC) << "wrote past its NUL";
}

// Signs and prefixes count towards the width, so -42 under %05d gives -0042. %c takes the low byte
// of its word: 0x4169 prints 'i' (0x69).
INSTANTIATE_TEST_SUITE_P(
    Conversions, WvsprintfCase,
    ::testing::Values(FormatCase{"plain", {}, "plain"}, FormatCase{"%d", {WORD(-42)}, "-42"},
                      FormatCase{"%i|%u", {0xFFFF, 0xFFFF}, "-1|65535"},
                      FormatCase{"%x %X", {0xBEEF, 0xbeef}, "beef BEEF"},
                      FormatCase{"%ld", {0x0000, 0x8000}, "-2147483648"},
                      FormatCase{"%lu", {0xFFFF, 0xFFFF}, "4294967295"},
                      FormatCase{"%lx", {0x5678, 0x1234}, "12345678"},
                      FormatCase{"%lX", {0xabcd, 0x00ef}, "EFABCD"}, FormatCase{"%c%c", {'h', 0x4169}, "hi"},
                      FormatCase{"100%%", {}, "100%"}, FormatCase{"%5d|", {42}, "   42|"},
                      FormatCase{"%-5d|", {42}, "42   |"}, FormatCase{"%05d", {WORD(-42)}, "-0042"},
                      FormatCase{"%#x", {255}, "0xff"}, FormatCase{"%#06X", {255}, "0X00FF"},
                      FormatCase{"%.3d", {7}, "007"}, FormatCase{"%3c|", {'x'}, "  x|"},
                      FormatCase{"%q", {}, "q"}, FormatCase{"ends %", {}, "ends "},
                      FormatCase{"%d@%d", {1}, "1@0"}));

class WvsprintfText : public ::testing::Test {
protected:
    void SetUp() override { win16::reset_system(); }
};

TEST_F(WvsprintfText, TextsComeThroughTheirFarPointer) {
    const char name[] = "Shell_NotifyIcon";
    win16::FarAlias alias(static_cast<const void*>(name), sizeof name);
    std::vector<WORD> words{OFFSETOF(alias.ptr()), SELECTOROF(alias.ptr()), 8};
    char buffer[128];
    wvsprintf(buffer, "_%s@%d", words);
    EXPECT_STREQ(buffer, "_Shell_NotifyIcon@8");
    // Moving the offset on by 6 skips "Shell_"; precision 6 then cuts "NotifyIcon" to "Notify",
    // and width -8 adds two blanks on the right.
    std::vector<WORD> tail{WORD(OFFSETOF(alias.ptr()) + 6), SELECTOROF(alias.ptr())};
    wvsprintf(buffer, "[%-8.6s]", tail);
    EXPECT_STREQ(buffer, "[Notify  ]");
}

TEST_F(WvsprintfText, AnUnreadablePointerPrintsNothing) {
    char buffer[32];
    std::vector<WORD> words{0x0000, 0x1237};
    EXPECT_EQ(wvsprintf(buffer, "<%s>", words), 2);
    EXPECT_STREQ(buffer, "<>");
}

TEST_F(WvsprintfText, ATextWithoutNulStopsAtItsSegmentEnd) {
    char text[3] = {'a', 'b', 'c'};
    // The length of 3 leaves no NUL inside the segment, so only its end can stop %s.
    win16::FarAlias alias(text, 3);
    std::vector<WORD> words{OFFSETOF(alias.ptr()), SELECTOROF(alias.ptr())};
    char buffer[32];
    wvsprintf(buffer, "%s!", words);
    EXPECT_STREQ(buffer, "abc!");
}

TEST(Wvsprintf, WritesAtMost1024BytesWithItsNul) {
    std::string format(3000, 'x');
    // The buffer is larger than the 1024-byte limit so that an overrun would land in checked 0xCC
    // bytes.
    std::vector<char> buffer(1200, char(0xCC));
    EXPECT_EQ(wvsprintf(buffer.data(), format.c_str(), {}), 1023);
    EXPECT_EQ(buffer[1023], '\0');
    for (std::size_t i = 1024; i < buffer.size(); ++i) ASSERT_EQ(Byte(buffer[i]), 0xCC) << "at " << i;
    // Padding falls under the same limit: this width alone asks for 5000 characters.
    std::vector<WORD> wide{5000};
    EXPECT_EQ(wvsprintf(buffer.data(), "%5000d", wide), 1023);
}

TEST(Wvsprintf, MissingArgumentsReadAsZeroNotPastTheBlock) {
    // The span passed on covers just the 7; the other two words would show up in the text if the
    // formatter read past its end.
    std::vector<WORD> block{7, 0xDEAD, 0xBEEF};
    char buffer[64];
    wvsprintf(buffer, "%d %ld %lx", std::span<const WORD>(block).first(1));
    EXPECT_STREQ(buffer, "7 0 0");
}

TEST(Lstrlen, CountsUpToTheNulAndTakesNull) {
    EXPECT_EQ(lstrlen("ip"), 2);
    EXPECT_EQ(lstrlen(""), 0);
    // Unlike std::strlen, where a null pointer is undefined behaviour, lstrlen must return 0.
    EXPECT_EQ(lstrlen(nullptr), 0);
}

}  // namespace
