// DOS path splitting, name matching and the OEM code page shared by every disk driver.
#include "system/machine/Disk.h"

#include <gtest/gtest.h>

#include "tests/machine/disk_printers.h"

namespace {

struct SplitCase {
    const char* path;
    char drive;
    std::vector<std::string> components;
};

// GoogleTest finds this by argument lookup and uses it to show the case's parameter.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << testing_support::escaped(c.path); }

class SplitDosPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitDosPath, GivesDriveAndComponentsFromTheRoot) {
    // The default drive is D, which no path in the table names, so a D in a result can only have
    // come from the default.
    auto split = machine::split_dos_path(GetParam().path, 'D');
    ASSERT_TRUE(split) << GetParam().path;
    EXPECT_EQ(split->drive, GetParam().drive) << GetParam().path;
    EXPECT_EQ(split->components, GetParam().components) << GetParam().path;
}

// In the sixth case "." is dropped and ".." takes "b" away, leaving "a" and "c"; a ".." at the
// root stays at the root. Doubled backslashes give no empty component, and forward slashes
// separate too. The drive letter is raised to upper case, while the components keep theirs.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitDosPath,
    ::testing::Values(SplitCase{"C:\\WINDOWS\\win386.swp", 'C', {"WINDOWS", "win386.swp"}},
                      SplitCase{"c:\\\\win386.swp", 'C', {"win386.swp"}},
                      SplitCase{"C:", 'C', {}}, SplitCase{"e:/a/b", 'E', {"a", "b"}},
                      SplitCase{"win386.swp", 'D', {"win386.swp"}},
                      SplitCase{"\\a\\.\\b\\..\\c", 'D', {"a", "c"}},
                      SplitCase{"C:\\..\\..\\x", 'C', {"x"}}, SplitCase{"", 'D', {}}));

// A colon after something other than a letter must fail, not fall back to the default drive.
TEST(SplitDosPath, RefusesADriveThatIsNoLetter) {
    EXPECT_FALSE(machine::split_dos_path("1:\\x", 'C'));
    EXPECT_FALSE(machine::split_dos_path("::\\x", 'C'));
}

struct MatchCase {
    const char* pattern;
    const char* name;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << testing_support::escaped(c.pattern) << " vs " << testing_support::escaped(c.name);
}

class DosNameMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DosNameMatches, MatchesBaseAndExtensionApart) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(machine::dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DosNameMatches,
    ::testing::Values(MatchCase{"WIN386.SWP", "win386.swp", true}, MatchCase{"win386.swp", "win386.sw", false},
                      MatchCase{"*.*", "anything", true}, MatchCase{"*", "a.b", true},
                      MatchCase{"WIN386.*", "win386.swp", true}, MatchCase{"*.SWP", "win386.swp", true},
                      MatchCase{"*.SWP", "win386.txt", false}, MatchCase{"W?N*", "win386.swp", false},
                      MatchCase{"W?N*.*", "win386.swp", true}, MatchCase{"A??", "A", true},
                      MatchCase{"A?C", "AC", false}, MatchCase{"GR\x99SSE", "gr\x94sse", true},
                      MatchCase{"\x80", "\x87", true}, MatchCase{"\xE1", "\xE1", true}));

TEST(OemCodePage, EveryUpperCharacterRoundTripsThroughUnicode) {
    for (int c = 0; c < 256; ++c) {
        auto back = machine::unicode_to_oem(machine::oem_to_unicode(static_cast<unsigned char>(c)));
        // Stops here on a missing character, since the next line reads the optional's value.
        ASSERT_TRUE(back) << c;
        EXPECT_EQ(*back, c);
    }
    EXPECT_EQ(machine::oem_to_unicode(0xE1), U'\u00DF');
    EXPECT_EQ(machine::oem_to_unicode(0x94), U'\u00F6');
    // Code page 437 has no U+00C0, though 850 does; the answer must be empty, not a plain A.
    EXPECT_FALSE(machine::unicode_to_oem(U'\u00C0'));
}

// One past the limit, 2147483648, must give 2147483647; wrapped into 32 signed bits it would turn
// negative.
TEST(ClampDosSize, KeepsSizesWithinTheSigned32BitRange) {
    EXPECT_EQ(machine::clamp_dos_size(-5), 0);
    EXPECT_EQ(machine::clamp_dos_size(0x7FFFFFFF), 0x7FFFFFFF);
    EXPECT_EQ(machine::clamp_dos_size(0x80000000LL), 0x7FFFFFFF);
}

}  // namespace
