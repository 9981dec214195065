// DOS functions 714Eh, 71A1h and 7303h: whole sizes in the long-name find data, the search handles, free space in double words, and machines without them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/win16/Dos.h"
#include "system/win16/LittleEndian.h"
#include "tests/drivers/headless/memory_disk_fixture.h"

namespace {

using testing_support::MemoryDiskTest;

// Checks the long-name search and the extended free space call against a disk held in memory. Each
// test gives the disk files or a free space figure, makes the call and compares the result bytes,
// with numbers decoded from little-endian fields. Records are usually prefilled with 0xCC by
// sentinel, so that all_cc can show that a failed call wrote nothing and stale bytes show up after
// a successful one. A search that hands out a handle has to be paired with DosLongFindClose,
// because the handles are limited. The older calls are run beside the new ones to show that their
// clamped answers stay the same.
template <class Rec>
Rec sentinel() {
    Rec rec;
    std::memset(&rec, 0xCC, sizeof rec);
    return rec;
}

// Looks at the raw bytes of the record, so a write to any field shows, unless the value written is
// itself 0xCC.
template <class Rec>
bool all_cc(const Rec& rec) {
    const auto* p = reinterpret_cast<const Byte*>(&rec);
    for (std::size_t i = 0; i < sizeof rec; ++i)
        if (p[i] != 0xCC) return false;
    return true;
}

// Takes the length explicitly because the fields contain zero bytes, which would end a plain C
// string early.
std::string bytes_of(const Byte* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

// Joins the two halves after widening the high one; shifting a 32-bit value by 32 would be
// undefined. High 5 and low 0x01020304 give 0x0000000501020304.
std::uint64_t size_of(const TLongSearchRec& rec) {
    return std::uint64_t(win16::get_le32(rec.size_high)) << 32 | win16::get_le32(rec.size_low);
}

class DosLongFind : public MemoryDiskTest {};

TEST_F(DosLongFind, FillsTheWholeFindDataAsDosLaysItOut) {
    // 14:35:08 on 24 August 1995
    headless::DosStamp stamp{std::uint16_t(14 << 11 | 35 << 5 | 4), std::uint16_t(15 << 9 | 8 << 5 | 24)};
    // The file also has the archive attribute, while the search below asks only for faReadOnly; it
    // must be found all the same, and despite the different case of its name.
    disk.add_file("C:\\WINDOWS\\win386.swp", 0x0000000501020304, faReadOnly | faArchive, stamp);
    TLongSearchRec rec = sentinel<TLongSearchRec>();
    Word handle = 0xCCCC;
    ASSERT_EQ(DosLongFindFirst("C:\\WINDOWS\\WIN386.SWP", faReadOnly, &rec, &handle), 0);
    EXPECT_NE(handle, 0xCCCC);

    // 0x21 is read-only (0x01) plus archive (0x20): the file's own attributes, not the search
    // mask.
    EXPECT_EQ(bytes_of(rec.attr, 4), std::string("\x21\0\0\0", 4));
    EXPECT_EQ(bytes_of(rec.created, 16), std::string(16, '\0'));
    // The time word comes first, then the date word, each low byte first. 14:35:08 packs to
    // 0x7464, with seconds counted in twos, and the date to 0x1F18, with years counted from 1980;
    // the upper four bytes stay 0.
    EXPECT_EQ(bytes_of(rec.written, 8), std::string("\x64\x74\x18\x1F\0\0\0\0", 8));
    EXPECT_EQ(bytes_of(rec.size_high, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(bytes_of(rec.size_low, 4), "\x04\x03\x02\x01");
    EXPECT_EQ(bytes_of(rec.reserved, 8), std::string(8, '\0'));
    // Ten characters and 250 zeros fill the field, so no 0xCC may remain behind the name.
    EXPECT_EQ(bytes_of(rec.long_name, 260), "win386.swp" + std::string(250, '\0'));
    EXPECT_EQ(bytes_of(rec.short_name, 14), std::string(14, '\0'));
    EXPECT_EQ(DosLongFindClose(handle), 0);
}

// The record of the first find keeps its 32 bits, clamped; the long-name find carries the rest.
TEST_F(DosLongFind, SizesAtAndAround2To31And2To32AreWhole) {
    // The values lie on both sides of the limits where a signed or unsigned 32-bit size would
    // break. For 0x80000000 the long-name find must return the figure itself, while the older find
    // returns 0x7FFFFFFF.
    const std::int64_t sizes[] = {0, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFF, 0x100000000, 0x100000001,
                                  std::int64_t(5) << 40, std::int64_t(1) << 53, INT64_MAX};
    for (std::int64_t size : sizes) {
        disk.add_file("C:\\win386.swp", size);
        TLongSearchRec rec = sentinel<TLongSearchRec>();
        Word handle = 0;
        ASSERT_EQ(DosLongFindFirst("C:\\win386.swp", faReadOnly, &rec, &handle), 0) << size;
        EXPECT_EQ(size_of(rec), std::uint64_t(size));
        EXPECT_EQ(DosLongFindClose(handle), 0);
        TSearchRec first{};
        // The older find writes to the address set here, so it has to be set before the search,
        // and again in each round because first is a new local.
        DosSetDTA(&first);
        ASSERT_EQ(DosFindFirst("C:\\win386.swp", faReadOnly), 0);
        EXPECT_EQ(win16::get_le32(first.size), DWORD(std::min<std::int64_t>(size, 0x7FFFFFFF))) << size;
    }
}

TEST_F(DosLongFind, FailedSearchLeavesDataAndHandleUntouched) {
    disk.add_file("C:\\WINDOWS\\hidden.swp", 10, faHidden);
    disk.add_folder("C:\\WINDOWS\\folder");
    const std::string too_long = "C:\\" + std::string(256, 'W');  // 259 characters are the most
    // The paths fail for different reasons, among them a missing file, folder or drive, a hidden
    // file the mask does not ask for, and a folder where a file is wanted. Only failure is
    // required here, not a particular code.
    for (const char* path : {"C:\\WINDOWS\\win386.swp", "C:\\NOWHERE\\win386.swp", "Q:\\win386.swp",
                             "C:\\WINDOWS\\hidden.swp", "C:\\WINDOWS\\folder", "", too_long.c_str()}) {
        TLongSearchRec rec = sentinel<TLongSearchRec>();
        Word handle = 0xCCCC;
        EXPECT_NE(DosLongFindFirst(path, faReadOnly, &rec, &handle), 0) << path;
        EXPECT_TRUE(all_cc(rec)) << path;
        EXPECT_EQ(handle, 0xCCCC) << path;
    }
    Word handle = 0xCCCC;
    // A null path is answered with 3, path not found, even when there is no record to fill.
    EXPECT_EQ(DosLongFindFirst(nullptr, faReadOnly, nullptr, &handle), 3);
}

// Unlike the first find, which takes 79 characters, the long-name find takes the path whole.
TEST_F(DosLongFind, TakesPathsOf259CharactersWhole) {
    // 3 + 245 characters of folder and 11 of backslash and file name make exactly 259.
    const std::string folder = "C:\\" + std::string(245, 'D');
    const std::string file = folder + "\\win386.swp";
    ASSERT_EQ(file.size(), 259u);
    disk.add_file(file, 7);
    TLongSearchRec rec{};
    Word handle = 0;
    ASSERT_EQ(DosLongFindFirst(file.c_str(), faReadOnly, &rec, &handle), 0);
    // The disk keeps the paths it was asked for, so this shows that nothing was cut off on the
    // way.
    EXPECT_EQ(disk.searched_paths().back(), file);
    EXPECT_EQ(size_of(rec), 7u);
    EXPECT_EQ(DosLongFindClose(handle), 0);
}

TEST_F(DosLongFind, ConvertsThePathToOemAndTheFoundNameBackToAnsi) {
    // The literal is split before the e because a hex escape would otherwise take it in as another
    // digit.
    disk.add_file("C:\\Gr\x94\xE1" "e.txt", 9);  // "Größe" in OEM
    TLongSearchRec rec{};
    ASSERT_EQ(DosLongFindFirst("C:\\gr\xF6\xDF" "e.TXT", faReadOnly, &rec, nullptr), 0);  // ANSI
    // Only the code page changes; upper and lower case reach the disk as typed, and the disk
    // matches them regardless.
    EXPECT_EQ(disk.searched_paths().back(), "C:\\gr\x94\xE1" "e.TXT");
    EXPECT_EQ(bytes_of(rec.long_name, 10), std::string("Gr\xF6\xDF" "e.txt\0", 10));
}

// DOS has few search handles: one that is never ended is lost to every later search.
TEST_F(DosLongFind, SearchHandlesRunOutUnlessEnded) {
    disk.add_file("C:\\win386.swp", 1);
    std::vector<Word> open;
    Word handle = 0;
    while (DosLongFindFirst("C:\\win386.swp", faReadOnly, nullptr, &handle) == 0) {
        // Ends the loop with a failure if handles never run out.
        ASSERT_LT(open.size(), 1000u);
        open.push_back(handle);
    }
    EXPECT_EQ(open.size(), 16u);
    EXPECT_EQ(DosLongFindFirst("C:\\win386.swp", faReadOnly, nullptr, &handle), 4);  // too many open files
    // A search asked for no handle takes none.
    EXPECT_EQ(DosLongFindFirst("C:\\win386.swp", faReadOnly, nullptr, nullptr), 0);
    ASSERT_EQ(DosLongFindClose(open[3]), 0);
    // Ending a search twice must fail, otherwise a stale handle could end a search that took the
    // number over later.
    EXPECT_EQ(DosLongFindClose(open[3]), 6);  // invalid handle
    EXPECT_EQ(DosLongFindClose(0), 6);
    EXPECT_EQ(DosLongFindClose(0xFFFF), 6);
    ASSERT_EQ(DosLongFindFirst("C:\\win386.swp", faReadOnly, nullptr, &handle), 0);
    // The freed handle is given out again, so every entry of open is valid once more and the last
    // loop can close them all.
    EXPECT_EQ(handle, open[3]);
    for (Word h : open) EXPECT_EQ(DosLongFindClose(h), 0);
}

// A free space figure and the cluster layout expected for it.
struct FreeCase {
    std::int64_t bytes;
    DWORD sectors_per_cluster, bytes_per_sector, clusters;
};

void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }

class DosExtFree : public MemoryDiskTest, public ::testing::WithParamInterface<FreeCase> {};

// Sectors of 512 bytes where they divide the figure, clusters grown by halves until their count
// fits a double word; whole when the figure's odd part fits 32 bits.
TEST_P(DosExtFree, CountsTheFreeSpaceInDoubleWords) {
    const FreeCase& c = GetParam();
    disk.set_free_space('C', c.bytes);
    TExtFreeSpace data = sentinel<TExtFreeSpace>();
    ASSERT_EQ(DosExtFreeSpace("C:\\", &data, sizeof data), 0);
    // 0x2C is 44, the size of the whole record.
    EXPECT_EQ(bytes_of(data.size, 4), std::string("\x2C\0\0\0", 4));
    EXPECT_EQ(win16::get_le32(data.sectors_per_cluster), c.sectors_per_cluster);
    EXPECT_EQ(win16::get_le32(data.bytes_per_sector), c.bytes_per_sector);
    EXPECT_EQ(win16::get_le32(data.free_clusters), c.clusters);
    EXPECT_EQ(win16::get_le32(data.total_clusters), c.clusters);
    EXPECT_EQ(win16::get_le32(data.free_units), c.clusters);
    const std::uint64_t sectors = std::uint64_t(c.clusters) * c.sectors_per_cluster;
    // The sector count can exceed 32 bits even when the cluster count fits. For 3 x 2^40 bytes it
    // is 2 x 3 x 2^30, which is clamped to 0xFFFFFFFF.
    EXPECT_EQ(win16::get_le32(data.free_sectors), DWORD(std::min<std::uint64_t>(sectors, 0xFFFFFFFF)));
    EXPECT_EQ(bytes_of(data.reserved, 8), std::string(8, '\0'));
    // What is lost is less than one cluster.
    const std::uint64_t counted = sectors * c.bytes_per_sector;
    EXPECT_LE(counted, std::uint64_t(c.bytes));
    // For INT64_MAX, 0xFFFFFFFF clusters of 2^31 bytes leave 2^31 - 1 bytes uncounted, just under
    // one cluster.
    EXPECT_LT(std::uint64_t(c.bytes) - counted, std::uint64_t(c.sectors_per_cluster) * c.bytes_per_sector);
    // The first call still gives what it always gave.
    EXPECT_EQ(DosDiskFree(3), LongInt(std::min<std::int64_t>(c.bytes, 0x7FFFFFFF)));
}

// 1000 is 8 x 125, so the sector shrinks to 8 bytes. 3 x 2^40 bytes make 3 x 2^31 sectors of 512,
// too many for a double word, so two sectors per cluster halve the count to 3 x 2^30.
INSTANTIATE_TEST_SUITE_P(
    Table, DosExtFree,
    ::testing::Values(FreeCase{0, 1, 512, 0}, FreeCase{1000, 1, 8, 125}, FreeCase{0x7FFFFFFF, 1, 1, 0x7FFFFFFF},
                      FreeCase{0x80000000, 1, 512, 0x400000}, FreeCase{0x80000001, 1, 1, 0x80000001},
                      FreeCase{0xFFFFFFFF, 1, 1, 0xFFFFFFFF}, FreeCase{0x100000000, 1, 512, 0x800000},
                      // One byte past what a cluster count of one byte can hold: 2^32 is told.
                      FreeCase{0x100000001, 2, 1, 0x80000000}, FreeCase{0x100000200, 1, 512, 0x800001},
                      FreeCase{std::int64_t(68) << 30, 1, 512, 68 << 21},
                      FreeCase{std::int64_t(3) << 40, 2, 512, 3u << 30},
                      FreeCase{std::int64_t(1) << 53, 8192, 512, 0x80000000},
                      // 2^41 - 1 blocks of 4 KiB: 2 MiB less 4 KiB are not told.
                      FreeCase{(std::int64_t(1) << 53) - 4096, 4096, 512, 0xFFFFFFFF},
                      FreeCase{INT64_MAX, 0x80000000, 1, 0xFFFFFFFF}));

class DosExtFreeErrors : public MemoryDiskTest {};

TEST_F(DosExtFreeErrors, LeaveTheDataUntouched) {
    disk.set_free_space('C', 1000);
    disk.set_free_space('D', std::nullopt);
    // Code 15 is for a drive without a free space figure, 3 for a root not written as letter,
    // colon and backslash, and 24 for a buffer shorter than 44 bytes.
    struct {
        const char* root;
        Word length;
        Word error;
    } table[] = {{"D:\\", 44, 15},  {"E:\\", 44, 15}, {"C:", 44, 3},     {"C", 44, 3},     {"", 44, 3},
                 {nullptr, 44, 3}, {"1:\\", 44, 3},  {"C:\\X", 44, 3}, {"C:\\", 43, 24}, {"C:\\", 0, 24}};
    for (const auto& c : table) {
        TExtFreeSpace data = sentinel<TExtFreeSpace>();
        EXPECT_EQ(DosExtFreeSpace(c.root, &data, c.length), c.error) << (c.root ? c.root : "null");
        EXPECT_TRUE(all_cc(data)) << (c.root ? c.root : "null");
    }
    EXPECT_EQ(DosExtFreeSpace("C:\\", nullptr, 44), 24);
    TExtFreeSpace data{};
    // A lower-case letter and a buffer longer than needed are both accepted.
    EXPECT_EQ(DosExtFreeSpace("c:\\", &data, 200), 0);
    EXPECT_EQ(win16::get_le32(data.free_clusters), 125u);
}

// A DOS without them answers with the function's number, leaves everything as it was, and the
// first calls go on as before.
TEST_F(DosLongFind, AMachineWithoutTheLaterCallsSaysSo) {
    // Each row offers neither call, only the search, or only the free space, so one being absent
    // must not affect the other.
    struct {
        machine::DosExtensions offered;
        Word find, close, free;
    } table[] = {{machine::DosExtensions::none(), dosNoLongFind, dosNoLongFind, dosNoExtFreeSpace},
                 {{.long_find = true}, 0, 0, dosNoExtFreeSpace},
                 {{.free_space = true}, dosNoLongFind, dosNoLongFind, 0}};
    disk.add_file("C:\\win386.swp", std::int64_t(3) << 30);
    disk.set_free_space('C', std::int64_t(68) << 30);
    for (const auto& c : table) {
        disk.set_dos_extensions(c.offered);
        TLongSearchRec rec = sentinel<TLongSearchRec>();
        Word handle = 0xCCCC;
        EXPECT_EQ(DosLongFindFirst("C:\\win386.swp", faReadOnly, &rec, &handle), c.find);
        // The record must stay untouched exactly when the search is not offered.
        EXPECT_EQ(all_cc(rec), c.find != 0);
        EXPECT_EQ(DosLongFindClose(handle), c.close);
        TExtFreeSpace data = sentinel<TExtFreeSpace>();
        EXPECT_EQ(DosExtFreeSpace("C:\\", &data, sizeof data), c.free);
        EXPECT_EQ(all_cc(data), c.free != 0);
        TSearchRec first{};
        DosSetDTA(&first);
        EXPECT_EQ(DosFindFirst("C:\\win386.swp", faReadOnly), 0);
        // 3 x 2^30 bytes are above the signed 32-bit limit, so the older find clamps them
        // whichever calls are offered.
        EXPECT_EQ(win16::get_le32(first.size), 0x7FFFFFFFu);
        EXPECT_EQ(DosDiskFree(3), 0x7FFFFFFF);
    }
}

}  // namespace
