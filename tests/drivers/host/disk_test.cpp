// The host disk on temporary folders: drive mapping, attributes, links, names and reading.
#include "system/drivers/host/HostDisk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>

#include "system/machine/Trace.h"

#include "tests/drivers/host/host_disk_fixture.h"
#include "tests/machine/disk_printers.h"

using machine::DosError;

namespace {

// The lines the disk's trace points write while f runs.
template <typename F>
std::string disk_trace(F f) {
    // The topic is set before the capture starts and f runs inside it, so the returned text is
    // what reaches stderr during f alone. Captures cannot nest: f must not capture stderr itself.
    machine::set_trace_topics("disk");
    testing::internal::CaptureStderr();
    f();
    std::string lines = testing::internal::GetCapturedStderr();
    machine::set_trace_topics("");
    return lines;
}

// Moves the folder's modification time an hour back. Without this a folder the test has just
// written to counts as freshly changed, and its listing would not be kept.
void age(const fs::path& folder) {
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

bool says(const std::string& lines, const std::string& what) { return lines.find(what) != std::string::npos; }

// A folder that had to be listed (the name spelled in another case, or missing) is listed again
// only when it has changed; every change of its names is seen at the next check.
TEST_F(HostDiskTest, AFolderListingIsKeptUntilTheFolderChanges) {
    const fs::path win = root / "WINDOWS";
    // The file is spelled differently from the win386.swp that check asks for, so the exact name
    // misses and the folder has to be listed.
    make_file(win / "Win386.Swp", 1);
    for (int i = 0; i < 50; ++i) make_file(win / ("other" + std::to_string(i)), 0);
    // One disk serves all the rows, so what it keeps of the folder carries over from one row to
    // the next.
    host::HostDisk disk = disk_on_root();
    auto check = [&] { return disk.find_first("C:\\WINDOWS\\win386.swp", 1); };
    // The rows run in order, each on the folder as the last one left it: "removed" deletes the
    // WIN386.SWP that "renamed" made. A new row has to fit the names present at its place.
    struct {
        const char* change;
        std::function<void()> make;
        machine::DosError error;
        const char* name;
        std::int32_t size;
    } table[] = {
        {"none", [] {}, DosError::none, "Win386.Swp", 1},
        {"renamed", [&] { fs::rename(win / "Win386.Swp", win / "WIN386.SWP"); }, DosError::none, "WIN386.SWP", 1},
        {"removed", [&] { fs::remove(win / "WIN386.SWP"); }, DosError::no_more_files, "", 0},
        {"added", [&] { make_file(win / "win386.SWP", 2); }, DosError::none, "win386.SWP", 2},
        {"an earlier spelling added", [&] { make_file(win / "WIN386.swp", 3); }, DosError::none, "WIN386.swp", 3},
        {"renamed and its time set back",
         [&] {
             // The rename moves the folder's modification time and the last line puts the old one
             // back, so that time alone cannot give the change away. With WIN386.swp gone,
             // win386.SWP of 2 bytes is the match left.
             auto was = fs::last_write_time(win);
             fs::rename(win / "WIN386.swp", win / "WIN386.old");
             fs::last_write_time(win, was);
         },
         DosError::none, "win386.SWP", 2},
        {"the exact spelling added", [&] { make_file(win / "win386.swp", 4); }, DosError::none, "win386.swp", 4},
    };
    for (const auto& c : table) {
        // A settled folder, listed by the check before the change and then reused.
        age(win);
        // Two checks in one trace: the first may list the folder, the second has to find that
        // listing kept. This shows the change below is made against a kept listing.
        std::string before = disk_trace([&] { check(), check(); });
        c.make();
        machine::FindResult found;
        std::string after = disk_trace([&] { found = check(); });
        EXPECT_EQ(found.error, c.error) << c.change;
        EXPECT_EQ(found.entry.name, c.name) << c.change;
        EXPECT_EQ(found.entry.size, c.size) << c.change;
        EXPECT_TRUE(says(before, "reused")) << c.change << ":\n" << before;
        // The row without a change need not list again; for the others an answer from the old
        // listing would be stale.
        if (std::string(c.change) != "none") {
            EXPECT_TRUE(says(after, "listed")) << c.change << ":\n" << after;
        }
    }
}

// The listing of a folder that has just changed may have missed a change within the same tick
// of the file system's clock; it is not kept.
TEST_F(HostDiskTest, AFolderThatChangedJustNowIsListedAgainAtEachCheck) {
    // The folder is not aged here, so its time is that of this write, a moment before the checks.
    make_file(root / "WINDOWS" / "WIN386.SWP", 1);
    host::HostDisk disk = disk_on_root();
    std::string lines = disk_trace([&] {
        for (int i = 0; i < 3; ++i) disk.find_first("C:\\WINDOWS\\win386.swp", 1);
    });
    EXPECT_FALSE(says(lines, "reused")) << lines;
    std::size_t listed = 0;
    // Stepping one past each hit keeps the search from finding the same place for ever. Three
    // checks have to leave three listings.
    for (std::size_t at = 0; (at = lines.find(" listed: ", at)) != lines.npos; ++at) ++listed;
    EXPECT_EQ(listed, 3u) << lines;
}

// A folder's time was made nanoseconds in 64 bits, which pass 2^63 after the year 2262: a
// folder dated later (any owner may date it so; ext4 holds times to 2446) overflowed, and came
// out as settled long ago. Its listing cannot be known to be whole, so it is not kept.
TEST_F(HostDiskTest, AFolderDatedPastTheYear2262IsListedAgainAtEachCheck) {
    const fs::path win = root / "WINDOWS";
    make_file(win / "WIN386.SWP", 1);
    // 1 January 2400, 00:00 UTC.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {13569465600, 0}};
    // This comes after make_file, which would set the folder's time to now. UTIME_OMIT leaves the
    // access time alone. 13569465600 seconds are about 1.36e19 nanoseconds, past 2^63 (about
    // 9.22e18), so a signed 64-bit count would wrap to a negative one.
    ASSERT_EQ(utimensat(AT_FDCWD, win.c_str(), times, 0), 0);
    struct stat st {};
    ASSERT_EQ(stat(win.c_str(), &st), 0);
    // The call can succeed while the file system stores an earlier time, so the time is read back
    // before the test relies on it.
    if (st.st_mtim.tv_sec != times[1].tv_sec) GTEST_SKIP() << "the file system keeps no time that late";
    host::HostDisk disk = disk_on_root();
    std::string lines = disk_trace([&] {
        for (int i = 0; i < 3; ++i) EXPECT_EQ(disk.find_first("C:\\WINDOWS\\win386.swp", 1).error, DosError::none);
    });
    EXPECT_FALSE(says(lines, "reused")) << lines;
}

TEST_F(HostDiskTest, DriveFolderThatDoesNotExistIsAnInvalidDrive) {
    host::HostDisk disk({{{'C', root.string()}, {'D', (root / "nowhere").string()}}, (root / "WINDOWS").string()});
    // A letter mapped to a missing folder and a letter never mapped, E:, both give no figure, not
    // a size of zero.
    EXPECT_EQ(disk.free_space('D'), std::nullopt);
    EXPECT_EQ(disk.free_space('E'), std::nullopt);
    EXPECT_EQ(disk.find_first("D:\\x", 1).error, DosError::path_not_found);
    EXPECT_NE(disk.problem().find("nowhere"), std::string::npos) << disk.problem();
}

// attr is the attribute byte expected in the entry, mask the one handed to the search. The DOS
// bits used are 1 read-only, 2 hidden, 4 system and 0x10 directory.
struct AttrCase {
    const char* name;
    std::uint8_t attr;
    std::uint8_t mask;
    bool found;
};

// GoogleTest finds this by the argument's type and would otherwise print the case as raw bytes.
// The mask is made an int because a uint8_t is streamed as a character.
void PrintTo(const AttrCase& c, std::ostream* os) { *os << c.name << " mask " << int(c.mask); }

class HostDiskAttributes : public HostDiskTest, public ::testing::WithParamInterface<AttrCase> {};

TEST_P(HostDiskAttributes, FollowFromTheHostsFileKind) {
    make_file(root / "WINDOWS" / "plain.txt", 3);
    make_file(root / "WINDOWS" / ".hidden", 3);
    make_file(root / "WINDOWS" / "locked.txt", 3);
    fs::permissions(root / "WINDOWS" / "locked.txt", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directories(root / "WINDOWS" / "sub");
    // A link to /dev/null gives the folder a device entry without the privilege that making a
    // device node takes.
    fs::create_symlink("/dev/null", root / "WINDOWS" / "device");
    fs::create_symlink(root / "WINDOWS" / "plain.txt", root / "WINDOWS" / "link.txt");
    // Nothing named "gone" is made, so this link has no target.
    fs::create_symlink(root / "WINDOWS" / "gone", root / "WINDOWS" / "dangling");
    host::HostDisk disk = disk_on_root();
    const AttrCase& c = GetParam();
    auto found = disk.find_first(std::string("C:\\WINDOWS\\") + c.name, c.mask);
    ASSERT_EQ(found.error == DosError::none, c.found) << c.name << " mask " << int(c.mask);
    if (c.found) {
        EXPECT_EQ(found.entry.attr, c.attr) << c.name;
        EXPECT_EQ(found.entry.name, c.name);
    }
}

// Hidden, system and directory entries are found only when the mask has their bit: .hidden is
// missed with 1 and found with 2. Read-only does not hide a file, so locked.txt is found even with
// mask 0. The dangling link is missed even with 0x3F, which has all six low bits set.
INSTANTIATE_TEST_SUITE_P(
    Table, HostDiskAttributes,
    ::testing::Values(AttrCase{"plain.txt", 0, 1, true}, AttrCase{".hidden", 2, 1, false},
                      AttrCase{".hidden", 2, 2, true}, AttrCase{"locked.txt", 1, 1, true},
                      AttrCase{"locked.txt", 1, 0, true}, AttrCase{"sub", 0x10, 1, false},
                      AttrCase{"sub", 0x10, 0x10, true}, AttrCase{"device", 4, 1, false},
                      AttrCase{"device", 4, 4, true}, AttrCase{"link.txt", 0, 1, true},
                      AttrCase{"dangling", 0, 0x3F, false}));

TEST_F(HostDiskTest, SymbolicLinksAreFollowedToTheirTarget) {
    make_file(root / "real" / "swapfile", 4096);
    fs::create_symlink(root / "real" / "swapfile", root / "WINDOWS" / "win386.swp");
    host::HostDisk disk = disk_on_root();
    auto found = disk.find_first("C:\\WINDOWS\\win386.swp", 1);
    ASSERT_EQ(found.error, DosError::none);
    // The size is the target's 4096 bytes, not the length of the link.
    EXPECT_EQ(found.entry.size, 4096);
}

TEST_F(HostDiskTest, CaseIsIgnoredOnlyWhereTheExactNameIsMissing) {
    make_file(root / "WINDOWS" / "win386.swp", 1);
    make_file(root / "WINDOWS" / "Mixed.Ini", 2);
    make_file(root / "WINDOWS" / "MIXED.INI", 3);
    host::HostDisk disk = disk_on_root();
    EXPECT_EQ(disk.find_first("c:\\windows\\WIN386.SWP", 1).entry.size, 1);
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\Mixed.Ini", 1).entry.size, 2);
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\MIXED.INI", 1).entry.size, 3);
    // Neither file has this exact spelling. The names first differ at the second letter, where 'I'
    // (0x49) sorts before 'i' (0x69), so MIXED.INI with its 3 bytes wins.
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\mixed.ini", 1).entry.size, 3);  // first in byte order
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\*.swp", 1).entry.name, "win386.swp");
    // A missing name in a folder that exists and a missing folder give different errors.
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\none", 1).error, DosError::no_more_files);
    EXPECT_EQ(disk.find_first("C:\\NOWHERE\\none", 1).error, DosError::path_not_found);
}

TEST_F(HostDiskTest, NamesPassBetweenUtf8AndOem) {
    make_file(root / "WINDOWS" / u8"Größe.txt", 5);
    make_file(root / "WINDOWS" / u8"名前.txt", 6);
    make_file(root / "WINDOWS" / "a-very-long-name.txt", 7);
    make_file(root / "WINDOWS" / "star*.txt", 8);
    make_file(root / "WINDOWS" / "bad\xFF.txt", 9);
    host::HostDisk disk = disk_on_root();
    // In the OEM code page 0x99 is Ö, 0x94 is ö and 0xE1 is ß, so ignoring case has to work beyond
    // ASCII. The literal is split because the E after \xE1 would be read as another hex digit.
    auto found = disk.find_first("C:\\WINDOWS\\GR\x99\xE1" "E.TXT", 1);
    ASSERT_EQ(found.error, DosError::none);
    EXPECT_EQ(found.entry.name, "Gr\x94\xE1" "e.txt");
    EXPECT_EQ(found.entry.size, 5);
    // Names DOS cannot spell, or that do not fit a DOS name, are passed by.
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\a-very-long-name.txt", 1).error, DosError::no_more_files);
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\*.txt", 1).entry.size, 5);
    // The ? would match the * of the host's name if that file were offered; * is a DOS wildcard
    // and cannot stand in a name. The 0xFF in the next one is not valid UTF-8.
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\star?.txt", 1).error, DosError::no_more_files);
    EXPECT_EQ(disk.find_first("C:\\WINDOWS\\bad?.txt", 1).error, DosError::no_more_files);
}

TEST_F(HostDiskTest, ReadsWholePlainFilesUpToTheCap) {
    make_file(root / "WINDOWS" / "system.ini", 100);
    make_file(root / "WINDOWS" / "big.ini", 0);
    fs::resize_file(root / "WINDOWS" / "big.ini", 10 * 1000 * 1000);
    fs::create_symlink("/dev/null", root / "WINDOWS" / "device.ini");
    host::HostDisk disk = disk_on_root();
    // The cap is inclusive: 100 bytes pass a cap of 100. With 99 the result is nothing at all, not
    // the first 99 bytes.
    EXPECT_EQ(disk.read_file("C:\\WINDOWS\\SYSTEM.INI", 100), std::string(100, 'x'));
    EXPECT_EQ(disk.read_file("C:\\WINDOWS\\system.ini", 99), std::nullopt);
    EXPECT_EQ(disk.read_file("C:\\WINDOWS\\big.ini", 65536), std::nullopt);
    EXPECT_EQ(disk.read_file("C:\\WINDOWS\\device.ini", 65536), std::nullopt);
    EXPECT_EQ(disk.read_file("C:\\WINDOWS", 65536), std::nullopt);
    EXPECT_EQ(disk.read_file("C:\\WINDOWS\\*.ini", 65536), std::nullopt);
    EXPECT_EQ(disk.read_file("win.ini", 65536), std::nullopt);
}

TEST_F(HostDiskTest, FreeSpaceIsWhatAnUnprivilegedUserMayWrite) {
    host::HostDisk disk = disk_on_root();
    auto free = disk.free_space('c');
    ASSERT_TRUE(free);
    // The available figure leaves out blocks reserved for the superuser, which the plain free
    // figure would count.
    auto expected = fs::space(root).available;
    // Others may write to the same file system meanwhile.
    EXPECT_NEAR(double(*free), double(expected), 16.0 * 1024 * 1024);
    EXPECT_EQ(disk.free_space('D'), std::nullopt);
}

// Sparse files, so that they take no room: each DOS call carries what it can of the size.
TEST_F(HostDiskTest, SizesAreWholePast2GiB) {
    // The sizes sit at the edges of 32 bits: the largest signed value, one more, and 2^32 + 1,
    // which cut to 32 bits would read as 1. The last is 5 TiB, whose low 32 bits are all zero.
    const std::int64_t sizes[] = {0x7FFFFFFF, std::int64_t(1) << 31, (std::int64_t(1) << 32) + 1,
                                  std::int64_t(5) << 40};
    for (std::int64_t size : sizes) {
        make_file(root / "WINDOWS" / "win386.swp", 0);
        std::error_code ec;
        fs::resize_file(root / "WINDOWS" / "win386.swp", std::uintmax_t(size), ec);
        // The skip ends the whole test, so the larger sizes after a refused one are not tried.
        if (ec) GTEST_SKIP() << "this file system takes no sparse file of " << size << " bytes: " << ec.message();
        host::HostDisk disk = disk_on_root();
        auto found = disk.find_first("C:\\WINDOWS\\win386.swp", 1);
        ASSERT_EQ(found.error, DosError::none) << size;
        EXPECT_EQ(found.entry.size, size);
    }
}

TEST_F(HostDiskTest, RelativePathsStartAtTheRootOfTheWindowsDrive) {
    make_file(root / "swap" / "win386.swp", 11);
    host::HostDisk disk = disk_on_root();
    // Without a drive or leading backslash the path still leads to the swap folder beside WINDOWS,
    // not to one inside it.
    EXPECT_EQ(disk.find_first("swap\\win386.swp", 1).entry.size, 11);
    EXPECT_EQ(disk.find_first("\\WINDOWS\\..\\swap\\win386.swp", 1).entry.size, 11);
}

}  // namespace
