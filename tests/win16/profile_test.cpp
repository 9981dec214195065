// KERNEL's Windows directory and profile reading: lookups, cutting to the buffer, odd files.
#include "system/win16/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/drivers/headless/memory_disk_fixture.h"

namespace {

// Checks how private and Windows profile strings and the Windows directory are read from an
// in-memory disk. The fixture sets a Windows directory, and a test then adds a file to the disk
// before asking for a value. Many tests go through a shared reader that also inspects the buffer
// around the result; those on zero sizes, aliased buffers and name lists call the API directly.
// Two parameterized suites derive from the fixture, one running lookups on a common sample text,
// the other feeding content that must yield the default. The directory tests use a separate
// fixture that sets no directory beforehand.
class Profile : public testing_support::MemoryDiskTest {
protected:
    // Runs before each test body, so a test that needs another directory simply sets it again
    // before its first read.
    Profile() { disk.set_windows_directory("C:\\WINDOWS"); }

    // The value as read into a buffer of the given size, which is checked to end where the
    // result says and to be untouched beyond.
    std::string read(const char* section, const char* key, const char* def, int size = 64,
                     const char* file = "system.ini") {
        // The size passed in must stay within these 128 bytes, and a size of 0 does not belong
        // here because the terminator check below needs a written byte.
        char buffer[128];
        std::memset(buffer, 0xCC, sizeof buffer);
        int n = GetPrivateProfileString(section, key, def, buffer, size, file);
        EXPECT_GE(n, 0);
        // With size 5 the result is at most 4, leaving room for the terminator; with size 1 it can
        // only be 0.
        EXPECT_LT(n, std::max(size, 1));
        EXPECT_EQ(buffer[n], '\0') << "not terminated after " << n;
        // The cast matters: where char is signed, a stored 0xCC compares as a negative number and
        // would not equal the plain literal.
        for (std::size_t i = std::size_t(n) + 1; i < sizeof buffer; ++i)
            if (buffer[i] != char(0xCC)) {
                ADD_FAILURE() << "byte " << i << " written beyond the result of " << n;
                break;
            }
        return std::string(buffer, std::size_t(n));
    }
};

// Each odd line serves a row of the lookup table: padded brackets and keys, an empty value, a
// repeated section, and a last section with bare line feeds and no final newline.
constexpr const char* system_ini =
    "; a comment line\r\n"
    "[boot]\r\n"
    "shell=progman.exe\r\n"
    "  [ 386Enh ]  \r\n"
    "  PagingDrive  =  D:  \r\n"
    "EmptyKey=\r\n"
    ";PagingFile=X:\\commented\r\n"
    "inline = a ; not a comment\r\n"
    "no equals sign here\r\n"
    "\tTabbed\t=\tt\t\r\n"
    "[Other]\r\n"
    "Only=other\r\n"
    "[386enh]\r\n"
    "Later=second section of the same name\r\n"
    "[last]\n"
    "final=no newline";

struct LookupCase {
    const char* section;
    const char* key;
    const char* expected;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct;
// failures then show the section and key.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << "[" << c.section << "] " << c.key; }

class ProfileLookup : public Profile, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ProfileLookup, FindsValuesAsWindowsReadsProfiles) {
    // Stored in upper case but requested as "system.ini", so each row also relies on file names
    // matching regardless of case.
    disk.add_text_file("C:\\WINDOWS\\SYSTEM.INI", system_ini);
    const LookupCase& c = GetParam();
    EXPECT_EQ(read(c.section, c.key, "dflt"), c.expected) << "[" << c.section << "] " << c.key;
}

// Case and padding in the file are ignored, yet the requested name is not trimmed: " 386enh" finds
// nothing. "Later" gives the default because the first section of a name ends the search, and
// "EmptyKey" gives an empty value, not the default.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileLookup,
    ::testing::Values(LookupCase{"386enh", "PagingDrive", "D:"}, LookupCase{"386ENH", "pagingdrive", "D:"},
                      LookupCase{"boot", "shell", "progman.exe"}, LookupCase{"386enh", "EmptyKey", ""},
                      LookupCase{"386enh", "PagingFile", "dflt"}, LookupCase{"386enh", "inline", "a ; not a comment"},
                      LookupCase{"386enh", "no equals sign here", "dflt"}, LookupCase{"386enh", "Tabbed", "t"},
                      LookupCase{"386enh", "Only", "dflt"}, LookupCase{"386enh", "Later", "dflt"},
                      LookupCase{"boot", "PagingDrive", "dflt"}, LookupCase{"missing", "shell", "dflt"},
                      LookupCase{"last", "final", "no newline"}, LookupCase{" 386enh", "PagingDrive", "dflt"}));

TEST_F(Profile, MissingFileGivesTheDefault) {
    EXPECT_EQ(read("386enh", "PagingDrive", "C:\\WINDOWS"), "C:\\WINDOWS");
    EXPECT_EQ(read("386enh", "PagingDrive", nullptr), "");
    EXPECT_EQ(read("386enh", "PagingDrive", "x", 64, nullptr), "x");
}

TEST_F(Profile, ValuesAndDefaultsAreCutToTheBuffer) {
    disk.add_text_file("C:\\WINDOWS\\system.ini", "[s]\nk=0123456789\n");
    // Ten digits plus the terminator fill 11 bytes exactly; size 5 keeps four digits.
    EXPECT_EQ(read("s", "k", "", 11), "0123456789");
    EXPECT_EQ(read("s", "k", "", 5), "0123");
    EXPECT_EQ(read("s", "k", "", 2), "0");
    EXPECT_EQ(read("s", "k", "", 1), "");
    EXPECT_EQ(read("s", "none", "abcdefgh", 4), "abc");
}

TEST_F(Profile, SizeZeroOrNoBufferWritesNothing) {
    disk.add_text_file("C:\\WINDOWS\\system.ini", "[s]\nk=v\n");
    char buffer[4];
    std::memset(buffer, 0xCC, sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, 0, "system.ini"), 0);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", buffer, -3, "system.ini"), 0);
    EXPECT_EQ(GetPrivateProfileString("s", "k", "d", nullptr, 4, "system.ini"), 0);
    for (char b : buffer) EXPECT_EQ(b, char(0xCC));
}

TEST_F(Profile, DefaultMayBeTheOutputBuffer) {
    disk.add_text_file("C:\\WINDOWS\\system.ini", "[386enh]\nother=1\n");
    char buffer[256] = "C:\\WINDOWS";
    EXPECT_EQ(GetPrivateProfileString("386enh", "PagingDrive", buffer, buffer, 255, "system.ini"), 10);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
    char small[256] = "C:\\WINDOWS";
    // Source and destination are the same memory, so the cut to three characters must also work in
    // place.
    EXPECT_EQ(GetPrivateProfileString("386enh", "PagingDrive", small, small, 4, "system.ini"), 3);
    EXPECT_STREQ(small, "C:\\");
}

struct OddFileCase {
    const char* what;
    std::string content;
    // Zero selects the text in content instead.
    std::int64_t size_only;  // > 0: a file of that size without text
};

void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.what; }

class ProfileOddFile : public Profile, public ::testing::WithParamInterface<OddFileCase> {};

TEST_P(ProfileOddFile, IsNoProfileAndGivesTheDefault) {
    if (GetParam().size_only > 0)
        disk.add_file("C:\\WINDOWS\\system.ini", GetParam().size_only);
    else
        disk.add_text_file("C:\\WINDOWS\\system.ini", GetParam().content);
    EXPECT_EQ(read("386enh", "PagingDrive", "dflt"), "dflt") << GetParam().what;
}

// The binary text needs its explicit length of 27, since construction from a plain literal would
// stop at the embedded null. In the last row the two opening lines take 24 characters, so cap - 24
// + 1 semicolons make cap + 1 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileOddFile,
    ::testing::Values(OddFileCase{"binary", std::string("[386enh]\nPagingDrive=D:\n\0\x01\xFF", 27), 0},
                      OddFileCase{"10 MB", {}, 10 * 1000 * 1000},
                      OddFileCase{"one byte over the cap",
                                  "[386enh]\nPagingDrive=D:\n" +
                                      std::string(win16::profile_size_cap - 24 + 1, ';'),
                                  0}));

TEST_F(Profile, FileAtTheCapIsStillRead) {
    std::string text = "[386enh]\nPagingDrive=D:\n";
    // Padding with semicolons forms one long comment line, so only the size is tested, not the
    // parsing.
    text += std::string(win16::profile_size_cap - text.size(), ';');
    ASSERT_EQ(text.size(), win16::profile_size_cap);
    disk.add_text_file("C:\\WINDOWS\\system.ini", text);
    EXPECT_EQ(read("386enh", "PagingDrive", "dflt"), "D:");
}

TEST_F(Profile, NamesWithAFolderAreTakenAsTheyAre) {
    disk.add_text_file("C:\\OTHER\\my.ini", "[s]\nk=other\n");
    disk.add_text_file("C:\\my.ini", "[s]\nk=root\n");
    disk.add_text_file("C:\\WINDOWS\\my.ini", "[s]\nk=windows\n");
    // Three files share a name but hold different values, so the value returned tells which path
    // was opened.
    EXPECT_EQ(read("s", "k", "d", 64, "my.ini"), "windows");
    EXPECT_EQ(read("s", "k", "d", 64, "C:\\OTHER\\MY.INI"), "other");
    EXPECT_EQ(read("s", "k", "d", 64, "\\my.ini"), "root");
    EXPECT_EQ(read("s", "k", "d", 64, "C:my.ini"), "root");
}

TEST_F(Profile, BareNameInARootWindowsDirectoryHasOneSeparator) {
    disk.set_windows_directory("C:\\");
    disk.add_text_file("C:\\win.ini", "[intl]\nsDecimal=,\n");
    char buffer[8];
    EXPECT_EQ(GetProfileString("intl", "sDecimal", ".", buffer, 8), 1);
    EXPECT_STREQ(buffer, ",");
}

TEST_F(Profile, NoWindowsDirectoryMeansNoBareNamedProfile) {
    disk.set_windows_directory("");
    disk.add_text_file("C:\\win.ini", "[intl]\nsDecimal=,\n");
    char buffer[8];
    // Both "," and "." have length 1, so only the string comparison below shows that the file in
    // the root was not used.
    EXPECT_EQ(GetProfileString("intl", "sDecimal", ".", buffer, 8), 1);
    EXPECT_STREQ(buffer, ".");
}

TEST_F(Profile, NullKeyListsKeysAndNullSectionListsSections) {
    disk.add_text_file("C:\\WINDOWS\\win.ini", "[a]\nx=1\n y =2\n[b]\n[c]\nz=3\n");
    char buffer[32];
    std::memset(buffer, 0xCC, sizeof buffer);
    // Names are each followed by a null and the list by one more, which the result leaves out:
    // "x", "y" and their nulls make 4.
    EXPECT_EQ(GetProfileString("A", nullptr, "d", buffer, 32), 4);
    EXPECT_EQ(std::string(buffer, 5), std::string("x\0y\0\0", 5));
    EXPECT_EQ(GetProfileString(nullptr, nullptr, "d", buffer, 32), 6);
    EXPECT_EQ(std::string(buffer, 7), std::string("a\0b\0c\0\0", 7));
    std::memset(buffer, 0xCC, sizeof buffer);
    // The full list needs 7 bytes. Cut to 5, the result is size - 2 = 3, and both closing nulls
    // still fit; the sixth byte stays untouched.
    EXPECT_EQ(GetProfileString(nullptr, nullptr, "d", buffer, 5), 3);
    EXPECT_EQ(std::string(buffer, 6), std::string("a\0b\0\0\xCC", 6));
}

class WindowsDirectory : public testing_support::MemoryDiskTest {};

TEST_F(WindowsDirectory, IsWrittenInAnsiWithItsLength) {
    // The literal is split because the "e" would otherwise be read as a further hex digit. The two
    // OEM bytes come back as their ANSI counterparts, one byte each, so the length stays 16.
    disk.set_windows_directory("C:\\WINDOWS\\Gr\x94\xE1" "e");
    char buffer[32];
    std::memset(buffer, 0xCC, sizeof buffer);
    EXPECT_EQ(GetWindowsDirectory(buffer, 32), 16);
    EXPECT_EQ(std::string(buffer, 18), std::string("C:\\WINDOWS\\Gr\xF6\xDF" "e\0\xCC", 18));
}

TEST_F(WindowsDirectory, TooSmallBufferIsLeftAloneAndTheNeededSizeReturned) {
    disk.set_windows_directory("C:\\WINDOWS");
    char buffer[16];
    std::memset(buffer, 0xCC, sizeof buffer);
    // A failed call counts the terminator (11), a successful one does not (10), so a result below
    // the buffer size means success.
    EXPECT_EQ(GetWindowsDirectory(buffer, 10), 11);
    EXPECT_EQ(GetWindowsDirectory(nullptr, 100), 11);
    for (char b : buffer) EXPECT_EQ(b, char(0xCC));
    EXPECT_EQ(GetWindowsDirectory(buffer, 11), 10);
    EXPECT_STREQ(buffer, "C:\\WINDOWS");
}

TEST_F(WindowsDirectory, NoneGivesZero) {
    char buffer[8];
    std::memset(buffer, 0xCC, sizeof buffer);
    EXPECT_EQ(GetWindowsDirectory(buffer, 8), 0);
    for (char b : buffer) EXPECT_EQ(b, char(0xCC));
}

}  // namespace
