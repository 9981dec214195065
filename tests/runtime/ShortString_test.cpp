// The short string's length byte and its cut at 255 characters.
#include "system/runtime/ShortString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds strings on both sides of the limit and checks that construction and appending keep the
// front and silently drop the rest. The length sits in the first raw byte, and 255 is the most a
// byte can hold.
TEST(ShortString, ConstructionCutsAt255) {
    for (std::size_t n : {0u, 1u, 254u, 255u, 256u, 1000u}) {
        const std::string text(n, 'x');
        const ShortString s(text);
        const std::size_t kept = std::min<std::size_t>(n, 255);
        EXPECT_EQ(s.size(), kept) << "from " << n;
        EXPECT_EQ(s.raw()[0], kept) << "from " << n;
        EXPECT_EQ(s.view(), text.substr(0, kept)) << "from " << n;
        EXPECT_EQ(ShortString(text.c_str()).view(), s.view()) << "from " << n;
    }
    EXPECT_TRUE(ShortString(static_cast<const char*>(nullptr)).empty());
}

TEST(ShortString, AppendingCutsAt255) {
    ShortString s(std::string(250, 'a'));
    s += "bcd";
    EXPECT_EQ(s.view(), std::string(250, 'a') + "bcd");
    // 253 characters are in place, so just e and f still fit.
    s += "efghij";
    EXPECT_EQ(s.size(), 255u);
    EXPECT_EQ(s.view(), std::string(250, 'a') + "bcdef");
    s += "more";
    EXPECT_EQ(s.view(), std::string(250, 'a') + "bcdef");

    const ShortString sum = ShortString("disk space used by swap file: ") + ShortString(std::string(300, '9'));
    EXPECT_EQ(sum.size(), 255u);
    EXPECT_EQ(sum.view().substr(0, 30), "disk space used by swap file: ");
}

TEST(ShortString, AppendingItselfDoublesIt) {
    ShortString s("abc");
    // The argument views the buffer being extended, so appending must not be misled by its own
    // writes.
    s += s.view();
    EXPECT_EQ(s.view(), "abcabc");
    ShortString long_one(std::string(200, 'z'));
    long_one += long_one.view();
    EXPECT_EQ(long_one.view(), std::string(255, 'z'));
}

TEST(ShortString, Left) {
    const ShortString s("C:\\WINDOWS");
    EXPECT_EQ(s.left(2).view(), "C:");
    EXPECT_EQ(s.left(0).view(), "");
    EXPECT_EQ(s.left(300).view(), "C:\\WINDOWS");
}

TEST(ShortString, KeepsEmbeddedBytes) {
    // The explicit length is needed: a view made from the bare literal would end at the zero byte.
    const ShortString s(std::string_view("a\0b\xff", 4));
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(s[1], '\0');
    // Plain char may be signed, and 0xFF would then compare as -1.
    EXPECT_EQ(Byte(s[3]), 0xFF);
}

}  // namespace
