// The swap in use as the Windows directory's win386.swp, seen through the DOS calls the program makes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "system/machine/Machine.h"
#include "system/drivers/host/HostDisk.h"
#include "system/drivers/host/Meminfo.h"
#include "system/drivers/host/SwapInUseDisk.h"
#include "system/win16/Dos.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t KiB = 1024;

class SwapInUse : public ::testing::Test {
protected:
    SwapInUse() {
        std::string pattern = (fs::temp_directory_path() / "brindlow-swap-XXXXXX").string();
        root = fs::canonical(mkdtemp(pattern.data()));
        fs::create_directories(root / "WINDOWS");
        fs::create_directories(root / "other");
        meminfo = root / "meminfo";
    }
    ~SwapInUse() override {
        machine::install(nullptr);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // The lines of a meminfo file around the two that count, as the kernel writes them.
    void write_meminfo(std::int64_t total_kib, std::int64_t free_kib) {
        write_meminfo(std::to_string(total_kib), std::to_string(free_kib));
    }
    void write_meminfo(const std::string& total_kib, const std::string& free_kib) {
        std::ofstream(meminfo) << "MemTotal:       16318252 kB\nSwapCached:            0 kB\n"
                               << "SwapTotal:      " << total_kib << " kB\nSwapFree:       " << free_kib
                               << " kB\nZswap:                 0 kB\n";
    }

    // The disk the program would run on, installed as the machine's.
    host::SwapInUseDisk& start() {
        host_disk.emplace(host::HostDiskSetup{.drives = {{'C', root.string()}, {'D', (root / "other").string()}},
                                              .windows_folder = (root / "WINDOWS").string()});
        disk.emplace(*host_disk, meminfo.string());
        on_disk.disk = &*disk;
        machine::install(&on_disk);
        return *disk;
    }

    struct Search {
        Word result = 0xFFFF;
        TSearchRec rec{};
        std::string name() const { return std::string(reinterpret_cast<const char*>(rec.name + 1), rec.name[0]); }
        std::int32_t size() const {
            return std::int32_t(std::uint32_t(rec.size[0]) | std::uint32_t(rec.size[1]) << 8 |
                                std::uint32_t(rec.size[2]) << 16 | std::uint32_t(rec.size[3]) << 24);
        }
    };
    static Search find(const char* path, Word mask = faReadOnly) {
        Search s;
        DosSetDTA(&s.rec);
        s.result = DosFindFirst(path, mask);
        DosSetDTA(nullptr);
        return s;
    }

    fs::path root;
    fs::path meminfo;
    std::optional<host::HostDisk> host_disk;
    std::optional<host::SwapInUseDisk> disk;
    machine::Machine on_disk;
};

struct FiguresCase {
    const char* what;
    std::string total_kib, free_kib;      // as the file spells them
    std::int32_t size, free;               // through the first DOS calls
    std::int64_t whole_size, whole_free;  // as the disk gives them
    // No figures at all: the swap file is missing, and the drive has had no free swap yet.
    bool refused = false;
};

void PrintTo(const FiguresCase& c, std::ostream* os) { *os << c.what; }

class SwapInUseFigures : public SwapInUse, public ::testing::WithParamInterface<FiguresCase> {};

TEST_P(SwapInUseFigures, AreTheSizeOfTheSwapFileAndTheFreeSpaceOfItsDrive) {
    const FiguresCase& c = GetParam();
    write_meminfo(c.total_kib, c.free_kib);
    // A swap file of its own in the folder is not what is watched now.
    std::ofstream(root / "WINDOWS" / "win386.swp") << "xyz";
    start();
    for (const char* path : {"C:\\WINDOWS\\win386.swp", "c:\\windows\\WIN386.SWP", "C:\\WINDOWS\\*.swp"}) {
        Search s = find(path);
        if (c.refused) {
            EXPECT_EQ(s.result, Word(machine::DosError::no_more_files)) << path << ": size " << s.size();
            continue;
        }
        ASSERT_EQ(s.result, 0) << path;
        EXPECT_EQ(s.name(), "WIN386.SWP") << path;
        EXPECT_EQ(s.rec.attr, faReadOnly) << path;
        EXPECT_EQ(s.size(), c.size) << path;
    }
    EXPECT_EQ(DosDiskFree(3), c.free);
    EXPECT_EQ(DosDiskFree(0), c.free);  // the current drive is the Windows directory's
    machine::FindResult whole = disk->find_first("C:\\WINDOWS\\win386.swp", faReadOnly);
    EXPECT_EQ(whole.error, c.refused ? machine::DosError::no_more_files : machine::DosError::none);
    EXPECT_EQ(whole.entry.size, c.whole_size);
    EXPECT_EQ(disk->free_space('C'), c.whole_free);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwapInUseFigures,
    ::testing::Values(FiguresCase{"a quarter in use", "4096", "3072", 1024 * KiB, 3072 * KiB, 1024 * KiB, 3072 * KiB},
                      FiguresCase{"no swap at all", "0", "0", 0, 0, 0, 0},
                      FiguresCase{"none in use", "2048", "2048", 0, 2048 * KiB, 0, 2048 * KiB},
                      FiguresCase{"free sampled above the total", "2048", "2050", 0, 2050 * KiB, 0, 2050 * KiB},
                      FiguresCase{"beyond what DOS carries", "8388608", "1048576", 0x7FFFFFFF, 0x40000000,
                                  std::int64_t(7) << 30, std::int64_t(1) << 30},
                      FiguresCase{"2^53 bytes in use, 2^53 free", "17592186044416", "8796093022208", 0x7FFFFFFF,
                                  0x7FFFFFFF, std::int64_t(1) << 53, std::int64_t(1) << 53},
                      // 2^53 - 1 kB is the most whose bytes a signed 64-bit number holds.
                      FiguresCase{"the most bytes 64 bits hold", "9007199254740991", "9007199254740991", 0,
                                  0x7FFFFFFF, 0, (INT64_MAX / KiB) * KiB},
                      FiguresCase{"the most bytes 64 bits hold, all in use", "9007199254740991", "0", 0x7FFFFFFF,
                                  0, (INT64_MAX / KiB) * KiB, 0},
                      // The bytes of these pass 2^63 - 1: they overflowed the multiplication by 1024.
                      FiguresCase{"a total of 2^53 kB", "9007199254740992", "1024", 0, 0, 0, 0, true},
                      FiguresCase{"a free figure of 2^53 kB", "4096", "9007199254740992", 0, 0, 0, 0, true},
                      FiguresCase{"a total ten times 2^53 kB and more", "90071992547409929", "1024", 0, 0, 0, 0, true},
                      FiguresCase{"a total of INT64_MAX kB", "9223372036854775807", "1024", 0, 0, 0, 0, true},
                      FiguresCase{"both INT64_MAX kB", "9223372036854775807", "9223372036854775807", 0, 0, 0, 0, true},
                      FiguresCase{"a total of UINT64_MAX kB", "18446744073709551615", "1024", 0, 0, 0, 0, true}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(SwapInUse, OnlyTheWindowsDirectoryAndItsDriveStandForTheSwap) {
    write_meminfo(4096, 1024);
    std::ofstream(root / "other" / "win386.swp") << "12345";
    start();
    Search elsewhere = find("D:\\win386.swp");
    ASSERT_EQ(elsewhere.result, 0);
    EXPECT_EQ(elsewhere.size(), 5);
    EXPECT_EQ(elsewhere.name(), "win386.swp");
    EXPECT_EQ(find("C:\\other\\win386.swp").size(), 5);
    EXPECT_EQ(find("C:\\WINDOWS\\other.swp").result, Word(machine::DosError::no_more_files));
    auto d_free = std::min<std::uintmax_t>(fs::space(root / "other").available, 0x7FFFFFFF);
    EXPECT_NEAR(double(DosDiskFree(4)), double(d_free), 16.0 * 1024 * 1024);
    EXPECT_EQ(disk->read_file("C:\\WINDOWS\\win386.swp", 65536), std::nullopt);
    EXPECT_EQ(disk->problem(), "");
    EXPECT_EQ(host_disk->problem(), "");
}

TEST_F(SwapInUse, AChangeOfTheSwapInUseIsSeenAtTheNextCheck) {
    write_meminfo(4096, 4096);
    start();
    EXPECT_EQ(find("C:\\WINDOWS\\win386.swp").size(), 0);
    write_meminfo(4096, 1024);
    EXPECT_EQ(find("C:\\WINDOWS\\win386.swp").size(), 3072 * KiB);
    EXPECT_EQ(DosDiskFree(3), 1024 * KiB);
    write_meminfo(8192, 8000);
    EXPECT_EQ(find("C:\\WINDOWS\\win386.swp").size(), 192 * KiB);
    EXPECT_EQ(DosDiskFree(3), 8000 * KiB);
}

// What cannot be read is a swap file gone missing: the program keeps its last figures, the drive
// keeps the last free swap, and the user is told once each time the reading begins to fail.
TEST_F(SwapInUse, AMeminfoThatCannotBeReadIsAMissingSwapFileSaidOnce) {
    struct Step {
        const char* meminfo;  // nullptr: a good one of 4096 kB with the given free
        std::int64_t free_kib;
        Word result;
        std::int32_t free;
        int lines;
    } steps[] = {
        {"missing", 0, Word(machine::DosError::no_more_files), 0, 1},
        {"missing", 0, Word(machine::DosError::no_more_files), 0, 0},
        {nullptr, 1024, 0, 1024 * KiB, 0},
        {"no swap lines", 0, Word(machine::DosError::no_more_files), 1024 * KiB, 1},
        {"a folder", 0, Word(machine::DosError::no_more_files), 1024 * KiB, 0},
        {nullptr, 2048, 0, 2048 * KiB, 0},
        {"unreadable", 0, Word(machine::DosError::no_more_files), 2048 * KiB, 1},
    };
    start();
    for (const Step& s : steps) {
        std::error_code ec;
        fs::remove_all(meminfo, ec);
        std::string what = s.meminfo ? s.meminfo : "good";
        if (!s.meminfo) write_meminfo(4096, s.free_kib);
        if (what == "no swap lines") std::ofstream(meminfo) << "MemTotal: 1 kB\nSwapTotal: lots\n";
        if (what == "a folder") fs::create_directories(meminfo);
        if (what == "unreadable") mkfifo(meminfo.c_str(), 0600);  // neither a plain file nor a blocker
        testing::internal::CaptureStderr();
        Search found = find("C:\\WINDOWS\\win386.swp");
        LongInt free = DosDiskFree(3);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(found.result, s.result) << what;
        EXPECT_EQ(free, s.free) << what;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), s.lines) << what << ": " << err;
        if (s.lines) {
            EXPECT_EQ(err.find("brindlow: " + meminfo.string() + ": "), 0u) << err;
        }
    }
}

// The program weighs the swap file against drive C:; a Windows directory that had to be given a
// letter of its own shows the swap still free on that letter, which the user is told.
TEST_F(SwapInUse, AWindowsDirectoryOffDriveCIsPointedOut) {
    write_meminfo(4096, 1024);
    fs::path far = root / std::string(80, 'w');
    fs::create_directories(far);
    host::HostDisk host_disk({.drives = {{'C', root.string()}}, .windows_folder = far.string()});
    host::SwapInUseDisk disk(host_disk, meminfo.string());
    EXPECT_EQ(disk.windows_directory(), "Z:\\");
    EXPECT_NE(disk.problem().find("the free space of C:"), std::string::npos) << disk.problem();
    EXPECT_EQ(disk.free_space('Z'), 1024 * KiB);
    EXPECT_NE(disk.free_space('C'), 1024 * KiB);
}

}  // namespace
