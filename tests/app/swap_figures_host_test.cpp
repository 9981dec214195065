// The figures past 2 GiB on the host disk: sparse swap files on a tmpfs of exact size, and the swap in use from a meminfo file, with the old DOS calls and the later ones.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/Unit1.h"
#include "system/machine/Machine.h"
#include "system/drivers/host/HostDisk.h"
#include "system/drivers/host/SwapInUseDisk.h"
#include "system/win16/Reset.h"
#include "tests/machine/disk_printers.h"

namespace fs = std::filesystem;

namespace {

// Runs a TForm1 over a HostDisk and checks the share, texts, tray image and meter value it makes
// from swap sizes of up to 2^53 bytes. A row either mounts a tmpfs holding a sparse win386.swp or
// writes a meminfo file. start() then builds the disk over that folder, installs it in the machine
// and creates the form, so the preparation, which sets the drive path, has to come first. The test
// locates the swap directory, measures once and compares the results with the row. File rows are
// skipped where mounting fails.
constexpr std::int64_t KiB = 1024, GiB = std::int64_t(1) << 30, TiB = std::int64_t(1) << 40;
// Rows one byte or one KiB to either side of 2^31 and 2^32 catch a figure that is cut to a signed
// or unsigned 32-bit number on its way to the form.
constexpr std::int64_t two_31 = std::int64_t(1) << 31, two_32 = std::int64_t(1) << 32,
                       two_53 = std::int64_t(1) << 53;

enum class Source { file, in_use };

// The same sizes can appear with different DOS calls and then expect different results: 3 GiB used
// and 68 GiB free is 3 / 71, about 4.2 %, when both figures arrive whole, but 50 % when both are
// clamped to 2^31 - 1.
struct HostCase {
    const char* what;
    Source source;
    machine::DosExtensions dos;
    std::int64_t size, free;  // the swap file (or the swap in use) and the free space of C:
    // What the rule gives, worked out by hand from the figures the calls carry: the share as the
    // 6-byte real holds it, the texts, the image and the meter.
    long double share;
    // The percentage in the text rounds a half up, while the meter rounds it to even: a share of
    // 12.5 reads "13 %" here but gives a meter value of 12.
    const char* figures;
    // The number is 2 plus the share divided by 6.25 and rounded: 12.5 gives 2 + 2, ICON_4, and
    // 62.5 gives 2 + 10, ICON_12.
    const char* image;
    int meter;
    // Half of size plus free space in MB, with the whole of it in the next field: 3 GiB and 68 GiB
    // make 71 GiB, so 36352.0 and 72704.0.
    const char* middle;
    const char* right;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing row by its text
// instead of dumping the bytes of the struct.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.what; }

class HostFigures : public ::testing::TestWithParam<HostCase> {
protected:
    // mkdtemp replaces the six X in place, so it needs the writable buffer of a string. The
    // canonical path leaves no symbolic link in the folder that is later mounted on and handed to
    // the disk.
    HostFigures() {
        std::string pattern = (fs::temp_directory_path() / "brindlow-figures-XXXXXX").string();
        scratch = fs::canonical(mkdtemp(pattern.data()));
    }
    ~HostFigures() override {
        // Taken down against the order of start(): the form goes while its machine is still
        // installed, the machine is uninstalled before its disk goes, and the swap overlay goes
        // before the HostDisk it was built on.
        made.reset();
        machine::install(nullptr);
        swap_in_use.reset();
        disk.reset();
        // The tmpfs has to be unmounted before the folder is removed, since a mount point cannot
        // be deleted. The flag is set only after a successful mount, so a skipped or meminfo row
        // runs no umount.
        if (mounted && std::system(("umount '" + drive.string() + "'").c_str()) != 0)
            std::fprintf(stderr, "cannot unmount %s\n", drive.c_str());
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor.
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    // Drive C: as a tmpfs of exactly `free` bytes with a sparse swap file of `size`, which takes
    // none of them; nothing when mounting is not allowed here.
    bool tmpfs_with_sparse_file(std::int64_t size, std::int64_t free) {
        drive = scratch / "disk";
        fs::create_directories(drive);
        // tmpfs rounds its size up to whole pages. The free figures of the file rows are whole
        // pages already, so the space is exactly the one asked for; only the file sizes are odd by
        // a byte.
        std::string mount = "mount -t tmpfs -o size=" + std::to_string(free) + " tmpfs '" + drive.string() + "' 2>/dev/null";
        if (std::system(mount.c_str()) != 0) return false;
        mounted = true;
        fs::create_directories(drive / "WINDOWS");
        std::ofstream(drive / "WINDOWS" / "win386.swp").close();
        // Growing the file by its length alone writes no data, which lets a 5 TiB file stand on a
        // disk of 3 TiB and leaves the free space untouched.
        fs::resize_file(drive / "WINDOWS" / "win386.swp", std::uintmax_t(size));
        return true;
    }

    // The swap in use as the kernel would count it: SwapTotal and SwapFree in kB.
    void meminfo_with_swap(std::int64_t in_use, std::int64_t free) {
        // No swap file is made in this folder; the size has to come from the meminfo text. The kB
        // figures divide without remainder because the rows use multiples of 1024: 1 GiB in use
        // and 7 GiB free give a total of 8388608 kB and 7340032 kB free.
        drive = scratch / "c";
        fs::create_directories(drive / "WINDOWS");
        std::ofstream(scratch / "meminfo") << "MemTotal:       16318252 kB\nSwapTotal:      " << (in_use + free) / KiB
                                           << " kB\nSwapFree:       " << free / KiB << " kB\n";
    }

    // Needs the drive path from one of the two functions above. The machine is installed before
    // the form is constructed, and the directory buffer is allocated before the caller locates
    // anything.
    TForm1& start(Source source, machine::DosExtensions dos) {
        disk.emplace(host::HostDiskSetup{.drives = {{'C', drive.string()}},
                                         .windows_folder = (drive / "WINDOWS").string(),
                                         .dos = dos});
        if (source == Source::in_use) swap_in_use.emplace(*disk, (scratch / "meminfo").string());
        // The overlay stands in front of the host disk when there is one. The cast gives both arms
        // of the conditional the common type Disk*.
        on_disk.disk = swap_in_use ? static_cast<machine::Disk*>(&*swap_in_use) : &*disk;
        machine::install(&on_disk);
        win16::reset_system();
        made.reset(new TForm1(nullptr));
        made->AllocDirBuffer();
        return *made;
    }

    fs::path scratch, drive;
    bool mounted = false;
    std::optional<host::HostDisk> disk;
    std::optional<host::SwapInUseDisk> swap_in_use;
    machine::Machine on_disk;
    std::unique_ptr<TForm1> made;
};

TEST_P(HostFigures, AreThoseOfTheWholeFiguresWhereTheLaterCallsCarryThem) {
    const HostCase& c = GetParam();
    if (c.source == Source::file) {
        if (!tmpfs_with_sparse_file(c.size, c.free)) GTEST_SKIP() << "mounting a tmpfs needs root";
        // These two checks separate a disk set up wrongly from a form that counts wrongly.
        ASSERT_EQ(fs::space(drive).available, std::uintmax_t(c.free));
        ASSERT_EQ(fs::file_size(drive / "WINDOWS" / "win386.swp"), std::uintmax_t(c.size));
    } else {
        meminfo_with_swap(c.size, c.free);
    }
    TForm1& form = start(c.source, c.dos);
    ASSERT_EQ(disk->problem(), "");
    // The result is the length of the directory found, here that of the Windows directory as DOS
    // names it, not of the host path.
    ASSERT_EQ(form.LocateSwapFile(), Integer(disk->windows_directory().size()));
    form.MeasureSwap();
    // Compared without tolerance, since both sides are binary fractions; the double is only there
    // to make a failure readable.
    EXPECT_EQ(Extended(form.SwapPercent), c.share) << double(Extended(form.SwapPercent));
    EXPECT_EQ(form.FormatFigures().str(), c.figures);
    EXPECT_EQ(form.TipText().str(), std::string("disk space used by swap file: ") + c.figures);
    EXPECT_EQ(form.TrayImageName().str(), c.image);
    EXPECT_EQ(form.MeterValue(), c.meter);
    EXPECT_EQ(form.MiddleScaleText().str(), c.middle);
    EXPECT_EQ(form.RightScaleText().str(), c.right);
}

constexpr auto file = Source::file, in_use = Source::in_use;
constexpr auto old_calls = machine::DosExtensions::none(), later_calls = machine::DosExtensions::all();

// Shares: 3 / 71 of 100; 1 / 8; 5 / 8; 2^31 - 1 over 2^32 - 1, and so on, each rounded as the
// rule rounds (quotient, product, then 40 bits), in hexadecimal since they are binary fractions.
INSTANTIATE_TEST_SUITE_P(
    Table, HostFigures,
    ::testing::Values(
        HostCase{"3 GiB file on 68 GiB free", file, later_calls, 3 * GiB, 68 * GiB, 0x1.0e6c2b4482000p+2L,
                 "3072.0 MB (4 %)", "ICON_3", 4, "36352.0", "72704.0"},
        HostCase{"1 GiB in use of 8 GiB swap", in_use, later_calls, GiB, 7 * GiB, 12.5L, "1024.0 MB (13 %)", "ICON_4",
                 12, "4096.0", "8192.0"},
        HostCase{"5 TiB sparse file on 3 TiB free", file, later_calls, 5 * TiB, 3 * TiB, 62.5L, "5242880.0 MB (63 %)",
                 "ICON_12", 62, "4194304.0", "8388608.0"},
        HostCase{"size 2^31 - 1 on 2^31 free", file, later_calls, two_31 - 1, two_31, 0x1.8ffffffe70000p+5L,
                 "2048.0 MB (50 %)", "ICON_10", 50, "2048.0", "4096.0"},
        HostCase{"size 2^31 on 2^31 free", file, later_calls, two_31, two_31, 50.0L, "2048.0 MB (50 %)", "ICON_10", 50,
                 "2048.0", "4096.0"},
        HostCase{"size 2^31 + 1 on 2^31 free", file, later_calls, two_31 + 1, two_31, 0x1.9000000190000p+5L,
                 "2048.0 MB (50 %)", "ICON_10", 50, "2048.0", "4096.0"},
        HostCase{"size 2^32 - 1 on 2^32 free", file, later_calls, two_32 - 1, two_32, 0x1.8fffffff38000p+5L,
                 "4096.0 MB (50 %)", "ICON_10", 50, "4096.0", "8192.0"},
        HostCase{"size 2^32 on 2^32 free", file, later_calls, two_32, two_32, 50.0L, "4096.0 MB (50 %)", "ICON_10", 50,
                 "4096.0", "8192.0"},
        HostCase{"size 2^32 + 1 on 2^32 free", file, later_calls, two_32 + 1, two_32, 0x1.90000000c8000p+5L,
                 "4096.0 MB (50 %)", "ICON_10", 50, "4096.0", "8192.0"},
        HostCase{"1 GiB in use, 2^31 - 1 KiB free", in_use, later_calls, GiB, two_31 - KiB, 0x1.0aaab038e4000p+5L,
                 "1024.0 MB (33 %)", "ICON_7", 33, "1536.0", "3072.0"},
        HostCase{"1 GiB in use, 2^31 free", in_use, later_calls, GiB, two_31, 0x1.0aaaaaaaaa000p+5L,
                 "1024.0 MB (33 %)", "ICON_7", 33, "1536.0", "3072.0"},
        HostCase{"1 GiB in use, 2^31 + 1 KiB free", in_use, later_calls, GiB, two_31 + KiB, 0x1.0aaaa51c72000p+5L,
                 "1024.0 MB (33 %)", "ICON_7", 33, "1536.0", "3072.0"},
        HostCase{"1 GiB in use, 2^32 - 1 KiB free", in_use, later_calls, GiB, two_32 - KiB, 0x1.4000040000000p+4L,
                 "1024.0 MB (20 %)", "ICON_5", 20, "2560.0", "5120.0"},
        HostCase{"1 GiB in use, 2^32 free", in_use, later_calls, GiB, two_32, 20.0L, "1024.0 MB (20 %)", "ICON_5", 20,
                 "2560.0", "5120.0"},
        HostCase{"1 GiB in use, 2^32 + 1 KiB free", in_use, later_calls, GiB, two_32 + KiB, 0x1.3ffffc0000000p+4L,
                 "1024.0 MB (20 %)", "ICON_5", 20, "2560.0", "5120.0"},
        HostCase{"2^53 file on 2^53 free", file, later_calls, two_53, two_53, 50.0L, "8589934592.0 MB (50 %)",
                 "ICON_10", 50, "8589934592.0", "17179869184.0"},
        HostCase{"1 GiB file on 2^53 free", file, later_calls, GiB, two_53, 0x1.8ffffce000000p-17L, "1024.0 MB (0 %)",
                 "ICON_2", 0, "4294967808.0", "8589935616.0"},
        HostCase{"2^53 in use, 1 GiB free", in_use, later_calls, two_53, GiB, 0x1.8ffffce000000p+6L,
                 "8589934592.0 MB (100 %)", "ICON_18", 100, "4294967808.0", "8589935616.0"},
        // The size whole, the free space still through 36h: 3 GiB over 5 GiB less a byte.
        HostCase{"3 GiB file on 68 GiB free, long-name find only", file, {.long_find = true}, 3 * GiB, 68 * GiB,
                 0x1.e000000180000p+5L, "3072.0 MB (60 %)", "ICON_12", 60, "2560.0", "5120.0"},
        // What these machines showed before: every figure clamped to 2^31 - 1.
        HostCase{"3 GiB file on 68 GiB free, old calls", file, old_calls, 3 * GiB, 68 * GiB, 50.0L, "2048.0 MB (50 %)",
                 "ICON_10", 50, "2048.0", "4096.0"},
        HostCase{"1 GiB in use of 8 GiB swap, old calls", in_use, old_calls, GiB, 7 * GiB, 0x1.0aaaaaac0e000p+5L,
                 "1024.0 MB (33 %)", "ICON_7", 33, "1536.0", "3072.0"},
        HostCase{"5 TiB sparse file on 3 TiB free, old calls", file, old_calls, 5 * TiB, 3 * TiB, 50.0L,
                 "2048.0 MB (50 %)", "ICON_10", 50, "2048.0", "4096.0"},
        HostCase{"size 2^31 + 1 on 2^31 free, old calls", file, old_calls, two_31 + 1, two_31, 50.0L,
                 "2048.0 MB (50 %)", "ICON_10", 50, "2048.0", "4096.0"},
        HostCase{"2^53 in use, 1 GiB free, old calls", in_use, old_calls, two_53, GiB, 0x1.0aaaaaa9f8000p+6L,
                 "2048.0 MB (67 %)", "ICON_13", 67, "1536.0", "3072.0"}),
    [](const auto& info) {
        std::string n = info.param.what;
        // Test names must be unique and may hold only letters, digits and underscores. Without the
        // words, "2^31 + 1" and "2^31 - 1" would both become "2_31___1" and clash.
        for (auto [sign, word] : {std::pair{" + ", " plus "}, std::pair{" - ", " less "}})
            for (std::size_t at; (at = n.find(sign)) != std::string::npos;) n.replace(at, 3, word);
        // isalnum is undefined for negative values, hence the cast of a char that may be signed.
        for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

}  // namespace
