// The memory disk: lookups, attribute masks, sizes, free space, reading and removing files.
#include "system/drivers/headless/MemoryDisk.h"

#include <gtest/gtest.h>

#include "tests/machine/disk_printers.h"

using headless::MemoryDisk;
using machine::DosError;

namespace {

// Each test fills a memory disk of its own and then asks it by path, so no state passes between
// tests. A search takes a path and an attribute mask and gives back an error with an entry, and
// the entry counts only when the error is none. These short names for the attribute bits serve
// both as attributes of added entries and as search masks; the parameterized table pairs the two
// to pin down which bits hide an entry.
constexpr std::uint8_t plain = 0, ro = machine::attr_read_only, hid = machine::attr_hidden,
                       sys = machine::attr_system, dir = machine::attr_directory, arc = machine::attr_archive;

TEST(MemoryDisk, FindsNamesWithoutRegardToCaseAndPrefersTheExactSpelling) {
    MemoryDisk disk;
    disk.add_file("C:\\Windows\\win386.swp", 10);
    disk.add_file("C:\\Windows\\Twin.txt", 1);
    disk.add_file("C:\\Windows\\TWIN.TXT", 2);  // replaces the one of the same name
    disk.add_file("D:\\x\\a.b", 3);

    auto found = disk.find_first("c:\\WINDOWS\\WIN386.SWP", plain);
    ASSERT_EQ(found.error, DosError::none);
    EXPECT_EQ(found.entry.name, "win386.swp");
    EXPECT_EQ(found.entry.size, 10);
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\twin.txt", plain).entry.size, 2);
    // The empty and dot parts are skipped and the double dot climbs to the root, so this is the
    // same file again.
    EXPECT_EQ(disk.find_first("C:\\Windows\\\\.\\..\\Windows\\win386.swp", plain).entry.size, 10);
    // A missing last name gives no_more_files; a folder on the way that is missing, or is really a
    // file, gives path_not_found.
    EXPECT_EQ(disk.find_first("C:\\Windows\\nothing", plain).error, DosError::no_more_files);
    EXPECT_EQ(disk.find_first("C:\\Nowhere\\win386.swp", plain).error, DosError::path_not_found);
    EXPECT_EQ(disk.find_first("C:\\Windows\\win386.swp\\x", plain).error, DosError::path_not_found);
    EXPECT_EQ(disk.find_first("C:\\", plain).error, DosError::path_not_found);
    // Failed searches are recorded too, and each path is kept as the caller spelled it.
    EXPECT_EQ(disk.searched_paths().size(), 7u);
    EXPECT_EQ(disk.searched_paths().front(), "c:\\WINDOWS\\WIN386.SWP");
}

TEST(MemoryDisk, PathsWithoutADriveStartAtTheWindowsDrivesRoot) {
    MemoryDisk disk;
    disk.set_windows_directory("D:\\WIN");
    disk.add_file("D:\\swap\\win386.swp", 7);
    // A relative path starts at the root of D:, not in D:\WIN, and a drive letter without a
    // backslash does the same.
    EXPECT_EQ(disk.find_first("swap\\win386.swp", plain).entry.size, 7);
    EXPECT_EQ(disk.find_first("\\swap\\win386.swp", plain).entry.size, 7);
    EXPECT_EQ(disk.find_first("D:swap\\win386.swp", plain).entry.size, 7);
    EXPECT_EQ(disk.find_first("1:\\swap\\win386.swp", plain).error, DosError::path_not_found);
}

// One row of the table: an entry's attributes, the mask of the search, and whether the search
// should find it.
struct MaskCase {
    std::uint8_t attr;
    std::uint8_t mask;
    bool found;
};

// GoogleTest uses this to print a parameter; the casts to int keep the bytes from being printed as
// characters.
void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << "attr " << int(c.attr) << " mask " << int(c.mask);
}

class MemoryDiskMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MemoryDiskMask, HiddenSystemAndFoldersNeedTheirBitReadOnlyAndArchiveNever) {
    MemoryDisk disk;
    const MaskCase& c = GetParam();
    // The folder bit picks the call and is stripped from the argument; the disk must add it back
    // itself, as the attribute check below expects it in the entry.
    if (c.attr & dir)
        disk.add_folder("C:\\E", std::uint8_t(c.attr & ~dir));
    else
        disk.add_file("C:\\E", 1, c.attr);
    auto found = disk.find_first("C:\\E", c.mask);
    EXPECT_EQ(found.error == DosError::none, c.found) << "attr " << int(c.attr) << " mask " << int(c.mask);
    if (c.found) {
        EXPECT_EQ(found.entry.attr, c.attr);
    }
}

// An entry is found when its hidden, system and folder bits are all in the mask: hidden plus
// system fails with hidden alone. Read-only and archive are ignored on the entry's side, and a
// mask bit that the entry lacks does no harm.
INSTANTIATE_TEST_SUITE_P(Table, MemoryDiskMask,
                         ::testing::Values(MaskCase{plain, ro, true}, MaskCase{ro, ro, true},
                                           MaskCase{arc, ro, true}, MaskCase{ro | arc, 0, true},
                                           MaskCase{hid, ro, false}, MaskCase{sys, ro, false},
                                           MaskCase{dir, ro, false}, MaskCase{hid | ro, ro, false},
                                           MaskCase{hid, hid, true}, MaskCase{sys, sys, true},
                                           MaskCase{dir, dir, true}, MaskCase{hid | sys, hid, false},
                                           MaskCase{hid | sys, hid | sys, true}));

TEST(MemoryDisk, WildcardsTakeTheFirstAdmittedEntryInOrder) {
    MemoryDisk disk;
    disk.add_file("C:\\W\\.swp", 1, hid);
    disk.add_file("C:\\W\\b.swp", 2);
    disk.add_file("C:\\W\\a.swp", 3);
    disk.add_file("C:\\W\\a.txt", 4);
    // The hidden .swp is passed over, and b.swp wins over a.swp because order means order of
    // adding, not of the alphabet.
    EXPECT_EQ(disk.find_first("C:\\W\\*.SWP", ro).entry.name, "b.swp");
    EXPECT_EQ(disk.find_first("C:\\W\\?.txt", ro).entry.size, 4);
    // A lone star also matches names with an extension, and this mask admits the hidden entry
    // added first.
    EXPECT_EQ(disk.find_first("C:\\W\\*", hid).entry.size, 1);
    EXPECT_EQ(disk.find_first("C:\\W\\*.bak", ro).error, DosError::no_more_files);
}

// What each DOS call can carry of them is the DOS's business; the disk keeps them whole.
TEST(MemoryDisk, SizesAndFreeSpaceAreKeptWhole) {
    MemoryDisk disk;
    // Five times 2 to the 40th does not fit in 32 bits, so a narrowed size would show.
    disk.add_file("C:\\big", std::int64_t(5) << 40);
    disk.add_file("C:\\less", -5);
    disk.set_free_space('C', std::int64_t(1) << 53);
    disk.set_free_space('d', 12345);
    disk.set_free_space('G', -1);
    disk.add_file("E:\\x", 1);
    EXPECT_EQ(disk.find_first("C:\\big", plain).entry.size, std::int64_t(5) << 40);
    EXPECT_EQ(disk.find_first("C:\\less", plain).entry.size, 0);
    EXPECT_EQ(disk.free_space('C'), std::int64_t(1) << 53);
    EXPECT_EQ(disk.free_space('G'), 0);
    EXPECT_EQ(disk.free_space('D'), 12345);
    EXPECT_EQ(disk.free_space('E'), 0);  // made by its file
    EXPECT_EQ(disk.free_space('F'), std::nullopt);
    // Takes away only the free space figure; the drive's files can still be found.
    disk.set_free_space('C', std::nullopt);
    EXPECT_EQ(disk.free_space('C'), std::nullopt);
    EXPECT_EQ(disk.find_first("C:\\big", plain).error, DosError::none);
}

TEST(MemoryDisk, ReadsTextFilesUpToTheCap) {
    MemoryDisk disk;
    disk.add_text_file("C:\\WIN\\win.ini", "[intl]\nsDecimal=,\n");
    disk.add_file("C:\\WIN\\blank.bin", 3);
    disk.add_folder("C:\\WIN\\sub");
    EXPECT_EQ(disk.read_file("C:\\win\\WIN.INI", 100), "[intl]\nsDecimal=,\n");
    // The text is 18 bytes long, so a cap of 18 just fits; at 17 the read gives nothing, not a
    // cut-off text.
    EXPECT_EQ(disk.read_file("C:\\win\\win.ini", 18), "[intl]\nsDecimal=,\n");
    EXPECT_EQ(disk.read_file("C:\\win\\win.ini", 17), std::nullopt);
    // A file added with only a size reads as that many zero bytes.
    EXPECT_EQ(disk.read_file("C:\\win\\blank.bin", 100), std::string(3, '\0'));
    EXPECT_EQ(disk.read_file("C:\\win\\sub", 100), std::nullopt);
    EXPECT_EQ(disk.read_file("C:\\win\\none.ini", 100), std::nullopt);
}

TEST(MemoryDisk, RemovedFilesAreGone) {
    MemoryDisk disk;
    disk.add_file("C:\\W\\win386.swp", 5);
    EXPECT_TRUE(disk.remove("C:\\w\\WIN386.SWP"));
    EXPECT_FALSE(disk.remove("C:\\w\\WIN386.SWP"));
    // The folder outlives its last file, so the error is about the name; once the folder is
    // removed as well, it is about the path.
    EXPECT_EQ(disk.find_first("C:\\W\\win386.swp", plain).error, DosError::no_more_files);
    EXPECT_TRUE(disk.remove("C:\\W"));
    EXPECT_EQ(disk.find_first("C:\\W\\win386.swp", plain).error, DosError::path_not_found);
}

TEST(MemoryDisk, EntriesCannotBeAddedThroughAFile) {
    MemoryDisk disk;
    EXPECT_TRUE(disk.add_file("C:\\f", 1));
    EXPECT_FALSE(disk.add_file("C:\\f\\g", 1));
    // A bare root leaves no name for the entry, and a question mark below is no drive letter.
    EXPECT_FALSE(disk.add_file("C:\\", 1));
    EXPECT_FALSE(disk.add_folder("?:\\x"));
}

}  // namespace
