// DOS functions 1Ah, 4Eh and 36h: the search record, the path handed to the disk, free space.
#include "system/win16/Dos.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/drivers/headless/memory_disk_fixture.h"

namespace {

using testing_support::MemoryDiskTest;

// Checks the older DOS search, the path and name conversion between ANSI and OEM, and the free
// space call, all but the bare conversions on a disk held in memory. A search test adds files,
// points DosSetDTA at a record and only then calls DosFindFirst, which writes its result there.
// The record starts out as 0xCC bytes, so all_cc can tell a failed search from one that wrote
// something. The disk also keeps the paths it was handed, which shows cutting and conversion
// separately from the result.
TSearchRec sentinel_record() {
    TSearchRec rec;
    std::memset(&rec, 0xCC, sizeof rec);
    return rec;
}

// Compares raw bytes, so a single changed byte anywhere in the record counts as a write.
bool all_cc(const TSearchRec& rec) {
    const auto* p = reinterpret_cast<const Byte*>(&rec);
    for (std::size_t i = 0; i < sizeof rec; ++i)
        if (p[i] != 0xCC) return false;
    return true;
}

// The explicit length keeps zero bytes inside a field in the comparison.
std::string bytes_of(const Byte* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

class DosFind : public MemoryDiskTest {};

TEST_F(DosFind, FillsTheWholeRecordAsDosLaysItOut) {
    // 14:35:08 on 24 August 1995
    headless::DosStamp stamp{std::uint16_t(14 << 11 | 35 << 5 | 4), std::uint16_t(15 << 9 | 8 << 5 | 24)};
    disk.add_file("C:\\WINDOWS\\win386.swp", 0x01020304, faReadOnly | faArchive, stamp);
    TSearchRec rec = sentinel_record();
    DosSetDTA(&rec);
    ASSERT_EQ(DosFindFirst("C:\\WINDOWS\\WIN386.SWP", faReadOnly), 0);

    // The reserved area holds the search itself: drive number (C: is 3), name pattern, attribute
    // mask, then zeros.
    EXPECT_EQ(rec.reserved[0], 3) << "drive number";
    // The name is padded with blanks to 8 characters, followed by the 3 of the extension, in upper
    // case and without the dot.
    EXPECT_EQ(bytes_of(rec.reserved + 1, 11), "WIN386  SWP");
    // This is the mask passed to the search; attr below holds what the file itself has.
    EXPECT_EQ(rec.reserved[12], faReadOnly);
    EXPECT_EQ(bytes_of(rec.reserved + 13, 8), std::string(8, '\0'));
    EXPECT_EQ(rec.attr, faReadOnly | faArchive);
    // Time 0x7464 and date 0x1F18, each stored low byte first.
    EXPECT_EQ(bytes_of(rec.time, 4), bytes_of(reinterpret_cast<const Byte*>("\x64\x74\x18\x1F"), 4));
    EXPECT_EQ(bytes_of(rec.size, 4), "\x04\x03\x02\x01");
    // The name starts with its length, 0x0A for ten characters, and zeros fill the 13 bytes.
    EXPECT_EQ(bytes_of(rec.name, 13), std::string("\x0Awin386.swp\0\0", 13));
}

TEST_F(DosFind, LargestSizeIsWrittenAsTheSigned32BitMaximum) {
    disk.add_file("C:\\huge", std::int64_t(5) << 30);
    TSearchRec rec = sentinel_record();
    DosSetDTA(&rec);
    ASSERT_EQ(DosFindFirst("C:\\huge", faReadOnly), 0);
    // 5 x 2^30 does not fit the field, so it holds 0x7FFFFFFF, low byte first.
    EXPECT_EQ(bytes_of(rec.size, 4), "\xFF\xFF\xFF\x7F");
    EXPECT_EQ(bytes_of(rec.name, 13), std::string("\x04huge\0\0\0\0\0\0\0\0", 13));
}

TEST_F(DosFind, FailedSearchLeavesTheRecordUntouched) {
    disk.add_file("C:\\WINDOWS\\hidden.swp", 10, faHidden);
    disk.add_folder("C:\\WINDOWS\\folder");
    for (const char* path : {"C:\\WINDOWS\\win386.swp", "C:\\NOWHERE\\win386.swp", "Q:\\win386.swp",
                             "C:\\WINDOWS\\hidden.swp", "C:\\WINDOWS\\folder", ""}) {
        TSearchRec rec = sentinel_record();
        DosSetDTA(&rec);
        EXPECT_NE(DosFindFirst(path, faReadOnly), 0) << path;
        EXPECT_TRUE(all_cc(rec)) << path;
    }
}

TEST_F(DosFind, SearchWithoutADataAreaWritesNothing) {
    disk.add_file("C:\\x", 1);
    // No data area is set in this test, and the search still reports that it found the file.
    EXPECT_EQ(DosFindFirst("C:\\x", faReadOnly), 0);
    EXPECT_EQ(DosFindFirst(nullptr, faReadOnly), 3);
}

// The length of the path asked for, how many of its characters reach the disk, and whether a file
// is found.
struct LengthCase {
    std::size_t length;
    std::size_t passed;
    bool found;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.length << " characters"; }

class DosFindLength : public MemoryDiskTest, public ::testing::WithParamInterface<LengthCase> {};

// The file sits at a path of exactly 79 characters; a longer path loses what lies beyond.
TEST_P(DosFindLength, PassesAtMostTheFirst79Characters) {
    // 3 + 65 characters of folder and 11 of backslash and file name give 79.
    const std::string folder = "C:\\" + std::string(65, 'D');
    const std::string file = folder + "\\win386.swp";
    ASSERT_EQ(file.size(), 79u);
    disk.add_file(file, 1);
    // A second file sits at the 78-character path, so cutting one character too many would find
    // this one, with size 2, instead of failing.
    disk.add_file(folder + "\\win386.sw", 2);
    // Shorter lengths cut the file's path; longer ones append X characters. A length of 200 gives
    // the 79 characters and 121 times X, which must not reach the disk.
    std::string path = file.substr(0, std::min<std::size_t>(GetParam().length, 79)) +
                       std::string(GetParam().length > 79 ? GetParam().length - 79 : 0, 'X');
    ASSERT_EQ(path.size(), GetParam().length);
    TSearchRec rec = sentinel_record();
    DosSetDTA(&rec);
    Word error = DosFindFirst(path.c_str(), faReadOnly);
    ASSERT_EQ(disk.searched_paths().size(), 1u);
    EXPECT_EQ(disk.searched_paths()[0], path.substr(0, GetParam().passed));
    EXPECT_EQ(error == 0, GetParam().found) << error;
    if (GetParam().found) {
        // The size tells the two files apart: 2 for the 78-character path, 1 for the others.
        EXPECT_EQ(rec.size[0], GetParam().length == 78 ? 2 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DosFindLength,
                         ::testing::Values(LengthCase{78, 78, true}, LengthCase{79, 79, true},
                                           LengthCase{80, 79, true}, LengthCase{200, 79, true}));

TEST_F(DosFind, ConvertsThePathToOemAndTheFoundNameBackToAnsi) {
    disk.add_file("C:\\Gr\x94\xE1" "e\\Gr\x94\xE1" "e.txt", 9);  // "Größe" in OEM
    TSearchRec rec = sentinel_record();
    DosSetDTA(&rec);
    ASSERT_EQ(DosFindFirst("C:\\GR\xD6\xDF" "E\\gr\xF6\xDF" "e.TXT", faReadOnly), 0);  // ANSI
    // Capital and small letters convert separately, 0xD6 to 0x99 and 0xF6 to 0x94, in the folder
    // part as well.
    EXPECT_EQ(disk.searched_paths()[0], "C:\\GR\x99\xE1" "E\\gr\x94\xE1" "e.TXT");
    // The length byte 9 counts the converted characters.
    EXPECT_EQ(bytes_of(rec.name, 10), "\x09Gr\xF6\xDF" "e.txt");
}

struct CodePageCase {
    const char* ansi;
    const char* oem;
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << testing_support::escaped(c.ansi); }

class AnsiToOem : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(AnsiToOem, MapsLettersAndNeverMakesAWildcard) {
    EXPECT_EQ(win16::ansi_to_oem(GetParam().ansi), GetParam().oem) << GetParam().ansi;
}

// Characters without an OEM equivalent become a plain letter, as 0xC0 becomes A, or an underscore.
// Wildcards already in the text pass through.
INSTANTIATE_TEST_SUITE_P(Table, AnsiToOem,
                         ::testing::Values(CodePageCase{"plain ASCII\\*?", "plain ASCII\\*?"},
                                           CodePageCase{"\xE9\xC4\xFC\xDF", "\x82\x8E\x81\xE1"},
                                           CodePageCase{"\xC0\xC8\xD8\xE3\xFD", "AEOay"},
                                           CodePageCase{"\x80\x81\xAE", "___"},
                                           CodePageCase{"\x83\xA3\xB0", "\x9F\x9C\xF8"}));

TEST(OemToAnsi, MapsWhatAnsiHasAndMarksTheRest) {
    EXPECT_EQ(win16::oem_to_ansi("a\x82\x8E\x81\xE1\x9F"), "a\xE9\xC4\xFC\xDF\x83");
    EXPECT_EQ(win16::oem_to_ansi("\xC4\xB3\xE0"), "___");  // box drawing and Greek
}

class DosFree : public MemoryDiskTest {};

TEST_F(DosFree, NumbersDrivesFromOneAndZeroIsTheCurrentDrive) {
    // The Windows directory decides the current drive, so drive 0 must give the figure of D:.
    disk.set_windows_directory("D:\\WIN");
    disk.set_free_space('C', 1000);
    disk.set_free_space('D', 2000);
    disk.set_free_space('A', 3000);
    disk.set_free_space('Z', std::int64_t(1) << 40);
    // Drive 2 has no figure, and 27 and 255 lie past Z:, so they give -1; Z: holds 2^40 bytes and
    // is clamped.
    struct {
        Byte drive;
        LongInt free;
    } table[] = {{0, 2000}, {1, 3000}, {2, -1}, {3, 1000}, {4, 2000}, {26, 0x7FFFFFFF}, {27, -1}, {255, -1}};
    for (auto c : table) EXPECT_EQ(DosDiskFree(c.drive), c.free) << "drive " << int(c.drive);
}

TEST_F(DosFree, InvalidDriveIsMinusOne) {
    // Having a file does not make the drive valid for this call; without a free space figure it
    // still gives -1.
    disk.add_file("C:\\win386.swp", 1);
    disk.set_free_space('C', std::nullopt);
    EXPECT_EQ(DosDiskFree(3), -1);
    EXPECT_EQ(DosDiskFree(0), -1);  // no Windows directory: the current drive is C:
}

}  // namespace
