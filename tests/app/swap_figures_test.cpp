// The swap file's location, share and every figure made from it, on the memory disk.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

#include "app/Unit1.h"
#include "system/runtime/Numbers.h"
#include "system/win16/LittleEndian.h"
#include "tests/drivers/headless/memory_disk_fixture.h"

namespace {

// Checks how TForm1 finds the swap file's directory and turns its size and the free space of C:
// into a share, texts, a tray image, a meter value and scale labels, with the files and free space
// set on a memory disk. Most tests go through measure(), which sets the disk, calls
// LocateSwapFile() and then MeasureSwap(); that order is needed because measuring searches the
// directory located. The share stays as last measured, while the scale texts ask the disk again.
// Some tests set SwapPercent directly to try the rounding without any disk figures.
constexpr std::int64_t MiB = 1024 * 1024;

class SwapFigures : public testing_support::MemoryDiskTest {
protected:
    // The base class and its disk exist before the form is made, and the form before this body
    // runs. The directory buffer is allocated here so that each test can call LocateSwapFile() at
    // once.
    SwapFigures() {
        disk.set_windows_directory("C:\\WINDOWS");
        disk.add_folder("C:\\WINDOWS");
        form.AllocDirBuffer();
    }
    // The separator is a global that one test changes to a comma; putting the point back keeps the
    // texts of later tests independent of the order they run in.
    ~SwapFigures() override { DecimalSeparator = '.'; }

    // The swap file in the Windows directory with the free space of C:, located and measured.
    void measure(std::int64_t size, std::optional<std::int64_t> free) {
        // Free space of nullopt makes C: an invalid drive. The expected 10 is the length of
        // "C:\WINDOWS". A failed assertion leaves only this helper, so the calling test goes on
        // without a measurement.
        disk.add_file("C:\\WINDOWS\\win386.swp", size);
        disk.set_free_space('C', free);
        ASSERT_EQ(form.LocateSwapFile(), 10);
        form.MeasureSwap();
    }

    // Made without its description or any window: only the figures' state is used.
    std::unique_ptr<TForm1> made{new TForm1(nullptr)};
    // Declared after the pointer it is bound to, because members are initialised in the order of
    // their declaration.
    TForm1& form = *made;
};

struct ShareCase {
    const char* what;
    std::int64_t size;
    std::optional<std::int64_t> free;
    // The one row marked -1 has a share near a third, which no binary fraction holds exactly; its
    // rounded texts are still checked.
    long double share;  // exact; negative: not checked
    const char* figures;
    const char* image;
    int meter;
    const char* middle;
    const char* right;
};

void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.what; }

// Does not measure by itself. The disk must still hold the free space that was measured, since the
// two scale texts read it anew.
void check_figures(TForm1& form, const ShareCase& c) {
    if (c.share >= 0) {
        EXPECT_EQ(Extended(form.SwapPercent), c.share) << c.what;
    }
    EXPECT_EQ(form.FormatFigures().str(), c.figures) << c.what;
    EXPECT_EQ(form.TipText().str(), std::string("disk space used by swap file: ") + c.figures);
    EXPECT_EQ(form.TrayImageName().str(), c.image) << c.what;
    EXPECT_EQ(form.MeterValue(), c.meter) << c.what;
    EXPECT_EQ(form.MiddleScaleText().str(), c.middle) << c.what;
    EXPECT_EQ(form.RightScaleText().str(), c.right) << c.what;
}

// Figures below 2 GiB come out the same whether DOS has the later calls or not.
class SwapShare : public SwapFigures,
                  public ::testing::WithParamInterface<std::tuple<ShareCase, machine::DosExtensions>> {};

// The extensions are set before measuring because they decide which calls deliver the size and the
// free space.
TEST_P(SwapShare, GivesFiguresImageMeterAndScale) {
    const auto& [c, dos] = GetParam();
    disk.set_dos_extensions(dos);
    measure(c.size, c.free);
    check_figures(form, c);
}

// Nine rows run with both sets of calls. An invalid drive counts as -1 bytes free: 2 bytes used
// give 2 / (2 - 1), 200 %, and 1 byte gives a total of 0, for which the share is 0 instead of a
// division by zero. An empty file on a full disk meets the same zero total.
INSTANTIATE_TEST_SUITE_P(
    Table, SwapShare,
    ::testing::Combine(
        ::testing::Values(
            ShareCase{"1 of 32 MiB", 1 * MiB, 31 * MiB, 3.125L, "1.0 MB (3 %)", "ICON_2", 3, "16.0", "32.0"},
            ShareCase{"3 of 32 MiB", 3 * MiB, 29 * MiB, 9.375L, "3.0 MB (9 %)", "ICON_4", 9, "16.0", "32.0"},
            ShareCase{"1 of 8 MiB", 1 * MiB, 7 * MiB, 12.5L, "1.0 MB (13 %)", "ICON_4", 12, "4.0", "8.0"},
            ShareCase{"no free space", 5 * MiB, 0, 100.0L, "5.0 MB (100 %)", "ICON_18", 100, "2.5", "5.0"},
            ShareCase{"a quarter MiB", 262144, 262144 * 3, 25.0L, "0.3 MB (25 %)", "ICON_6", 25, "0.5", "1.0"},
            ShareCase{"10 of 40 MiB", 10 * MiB, 30 * MiB, 25.0L, "10.0 MB (25 %)", "ICON_6", 25, "20.0", "40.0"},
            ShareCase{"nothing at all", 0, 0, 0.0L, "0.0 MB (0 %)", "ICON_2", 0, "0.0", "0.0"},
            ShareCase{"1 byte, C: invalid", 1, std::nullopt, 0.0L, "0.0 MB (0 %)", "ICON_2", 0, "0.0", "0.0"},
            ShareCase{"2 bytes, C: invalid", 2, std::nullopt, 200.0L, "0.0 MB (200 %)", "ICON_34", 200, "0.0",
                      "0.0"}),
        ::testing::Values(machine::DosExtensions::none(), machine::DosExtensions::all())));

// Each row carries its own DOS extensions, since above 2 GiB the expected figures depend on them
// and the rows cannot be combined with both sets.
struct BigCase {
    ShareCase figures;
    machine::DosExtensions dos;
};

void PrintTo(const BigCase& c, std::ostream* os) { *os << c.figures.what; }

class SwapShareBeyond2GiB : public SwapFigures, public ::testing::WithParamInterface<BigCase> {};

// The first calls carry at most 2^31 - 1 of each figure, as they always did; the later ones carry
// them whole. Shares are the 6-byte reals the rule gives.
TEST_P(SwapShareBeyond2GiB, GivesFiguresImageMeterAndScale) {
    const ShareCase& c = GetParam().figures;
    disk.set_dos_extensions(GetParam().dos);
    measure(c.size, c.free);
    check_figures(form, c);
}

constexpr auto old_calls = machine::DosExtensions::none();
constexpr auto later_calls = machine::DosExtensions::all();
constexpr std::int64_t GiB = std::int64_t(1) << 30;

// With the old calls 4 GiB used and 4 GiB free both become 2^31 - 1, so the share is still 50 %
// but the text says 2048.0 MB and the scale ends at 4096.0. The size and the free space are
// widened separately: with only the long-name find, 3 GiB stands against 2^31 - 1 free and gives
// just over 60 %.
INSTANTIATE_TEST_SUITE_P(
    Table, SwapShareBeyond2GiB,
    ::testing::Values(
        BigCase{{"2 GiB of 4 GiB, old calls", 4 * GiB, 4 * GiB, 50.0L, "2048.0 MB (50 %)", "ICON_10", 50, "2048.0",
                 "4096.0"},
                old_calls},
        BigCase{{"1 GiB with all DOS can tell free, old calls", GiB, 3 * GiB, -1, "1024.0 MB (33 %)", "ICON_7", 33,
                 "1536.0", "3072.0"},
                old_calls},
        BigCase{{"5 GiB, C: invalid, old calls", 5 * GiB, std::nullopt, 0x1.9000000320000p+6L, "2048.0 MB (100 %)",
                 "ICON_18", 100, "1024.0", "2048.0"},
                old_calls},
        BigCase{{"4 GiB of 8 GiB", 4 * GiB, 4 * GiB, 50.0L, "4096.0 MB (50 %)", "ICON_10", 50, "4096.0", "8192.0"},
                later_calls},
        BigCase{{"1 GiB with 3 GiB free", GiB, 3 * GiB, 25.0L, "1024.0 MB (25 %)", "ICON_6", 25, "2048.0", "4096.0"},
                later_calls},
        BigCase{{"5 GiB, C: invalid", 5 * GiB, std::nullopt, 0x1.9000000140000p+6L, "5120.0 MB (100 %)", "ICON_18",
                 100, "2560.0", "5120.0"},
                later_calls},
        // DOS counts 2^32 + 1 free bytes in clusters of 2 bytes: one is not told.
        BigCase{{"2^32 + 1 of each", (std::int64_t(1) << 32) + 1, (std::int64_t(1) << 32) + 1,
                 0x1.90000000c8000p+5L, "4096.0 MB (50 %)", "ICON_10", 50, "4096.0", "8192.0"},
                later_calls},
        BigCase{{"3 GiB with 68 GiB free, long-name find only", 3 * GiB, 68 * GiB, 0x1.e000000180000p+5L,
                 "3072.0 MB (60 %)", "ICON_12", 60, "2560.0", "5120.0"},
                {.long_find = true}},
        BigCase{{"1 GiB with 3 GiB free, free-space call only", GiB, 3 * GiB, 25.0L, "1024.0 MB (25 %)", "ICON_6", 25,
                 "2048.0", "4096.0"},
                {.free_space = true}}));

// Should searches be left open until a later one fails, the form would keep the 3 GiB of the last
// good search. The changed size proves that the search after 40 more ticks still works: 5 of 73
// GiB is 6.8 %, shown as 7.
TEST_F(SwapFigures, LongNameSearchesAreEndedAtEveryTick) {
    measure(3 * GiB, 68 * GiB);
    for (int tick = 0; tick < 40; ++tick) form.MeasureSwap();
    disk.add_file("C:\\WINDOWS\\win386.swp", 5 * GiB);
    form.MeasureSwap();
    EXPECT_EQ(form.FormatFigures().str(), "5120.0 MB (7 %)");
}

TEST_F(SwapFigures, SwapFileThatVanishesKeepsItsLastWholeSize) {
    measure(3 * GiB, 68 * GiB);
    ASSERT_TRUE(disk.remove("C:\\WINDOWS\\win386.swp"));
    form.MeasureSwap();
    EXPECT_EQ(form.FormatFigures().str(), "3072.0 MB (4 %)");
    // The record's 32-bit size field stays at its limit of 2^31 - 1, so the 3072.0 MB above cannot
    // come from it; the whole size has to be kept apart and survive a failed search as well.
    EXPECT_EQ(win16::get_le32(form.SwapFileRec.size), 0x7FFFFFFFu);
}

// With -1 bytes free the total is one byte less than the file: 1048576 / 1048575 is a little over
// 100 %. The text and the image round that away, and half the total still reads 0.5.
TEST_F(SwapFigures, ShareOfAnInvalidDriveIsAbove100) {
    measure(MiB, std::nullopt);
    EXPECT_GT(Extended(form.SwapPercent), 100.0L);
    EXPECT_EQ(form.FormatFigures().str(), "1.0 MB (100 %)");
    EXPECT_EQ(form.TrayImageName().str(), "ICON_18");
    EXPECT_EQ(form.MiddleScaleText().str(), "0.5");
}

struct ImageCase {
    long double share;
    const char* image;
};

void PrintTo(const ImageCase& c, std::ostream* os) { *os << double(c.share) << " %"; }

class SwapImage : public SwapFigures, public ::testing::WithParamInterface<ImageCase> {};

// An image with an even number takes both of its boundaries, one with an odd number neither.
TEST_P(SwapImage, IsChosenBySixAndAQuarterPercentSteps) {
    // The image depends on the share alone, so nothing is located or measured here.
    form.SwapPercent = Extended(GetParam().share);
    EXPECT_EQ(form.TrayImageName().str(), GetParam().image) << double(GetParam().share);
}

// The share divided by 6.25 is rounded with halves to even and 2 is added: 9.375 is 1.5 steps,
// rounds to 2 and gives ICON_4, and 15.625 is 2.5 steps and rounds to 2 as well. The number is not
// limited at either end, so 121.875 gives ICON_22 and -21.875 gives ICON_-2.
INSTANTIATE_TEST_SUITE_P(Table, SwapImage,
                         ::testing::Values(ImageCase{0, "ICON_2"}, ImageCase{3.125L, "ICON_2"},
                                           ImageCase{3.126L, "ICON_3"}, ImageCase{9.374L, "ICON_3"},
                                           ImageCase{9.375L, "ICON_4"}, ImageCase{15.625L, "ICON_4"},
                                           ImageCase{21.875L, "ICON_6"}, ImageCase{96.875L, "ICON_18"},
                                           ImageCase{100, "ICON_18"}, ImageCase{121.875L, "ICON_22"},
                                           ImageCase{115.625L, "ICON_20"}, ImageCase{-3.125L, "ICON_2"},
                                           ImageCase{-9.375L, "ICON_0"}, ImageCase{-15.625L, "ICON_0"},
                                           ImageCase{-21.875L, "ICON_-2"}));

// 12.5 goes down to 12 and 13.5 up to 14. The value is not held to 100 either: 150 stays 150.
TEST_F(SwapFigures, MeterRoundsAnExactHalfToEven) {
    struct {
        long double share;
        int meter;
    } table[] = {{12.5L, 12}, {13.5L, 14}, {99.5L, 100}, {0.4999L, 0}, {150, 150}};
    for (auto c : table) {
        form.SwapPercent = Extended(c.share);
        EXPECT_EQ(form.MeterValue(), c.meter) << double(c.share);
    }
}

// The arguments are the meter's left edge, its width and the label's width. The two widths are
// halved separately, each rounding down: 25 + 115 - 20 is 120 for a label of 41, where halving the
// difference of 189 would give 119.
TEST_F(SwapFigures, LabelsAreCentredOnTheMeterAndItsRightEnd) {
    EXPECT_EQ(TForm1::CentredLeft(25, 230, 41), 120);
    EXPECT_EQ(TForm1::CentredLeft(25, 230, 24), 128);
    EXPECT_EQ(TForm1::CentredLeft(25, 231, 0), 140);
    EXPECT_EQ(TForm1::CentredLeft(0, 10, 31), -10);
    // The label is centred on the meter's right end, 25 + 230, so a width of 24 starts at 255 -
    // 12. The last argument is the limit for its right edge: a width of 86 would start at 212 and
    // end at 298, so it moves left to 287 - 86.
    EXPECT_EQ(TForm1::RightEndLeft(25, 230, 24, 287), 243);
    EXPECT_EQ(TForm1::RightEndLeft(25, 230, 25, 287), 243);
    EXPECT_EQ(TForm1::RightEndLeft(25, 230, 64, 287), 223);  // ends at 287 exactly
    // "17179869184.0", the whole of 2^53 bytes twice over, keeps inside the window.
    EXPECT_EQ(TForm1::RightEndLeft(25, 230, 86, 287), 201);
}

struct LocateCase {
    const char* what;
    bool swap_in_windows;
    const char* system_ini;  // nullptr: no system.ini
    // The length of the directory found, or 0 when none is.
    Integer result;
    const char* swap_dir;
    const char* searched;  // what each tick searches
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.what; }

class SwapLocate : public SwapFigures, public ::testing::WithParamInterface<LocateCase> {};

TEST_P(SwapLocate, FindsTheWindowsDirectoryElseThePagingDrive) {
    const LocateCase& c = GetParam();
    if (c.swap_in_windows) disk.add_file("C:\\WINDOWS\\win386.swp", MiB);
    // This file exists in every row, so finding it depends only on whether PagingDrive is read and
    // names D:.
    disk.add_file("D:\\win386.swp", 2 * MiB);
    if (c.system_ini) disk.add_text_file("C:\\WINDOWS\\SYSTEM.INI", c.system_ini);
    disk.set_free_space('C', 31 * MiB);
    EXPECT_EQ(form.LocateSwapFile(), c.result) << c.what;
    EXPECT_EQ(form.SwapDir.str(), c.swap_dir) << c.what;
    // Without a directory there is nothing for a tick to search.
    if (c.result == 0) return;
    form.MeasureSwap();
    EXPECT_EQ(disk.searched_paths().back(), c.searched) << c.what;
}

// A missing key or file falls back to the Windows directory, but a key that is present and empty
// locates nothing. Names match in either case and blanks around the value are dropped, so the last
// row gives "d:\swap" with its 7 characters.
INSTANTIATE_TEST_SUITE_P(
    Table, SwapLocate,
    ::testing::Values(
        LocateCase{"in the Windows directory", true, "[386enh]\nPagingDrive=D:\n", 10, "C:\\WINDOWS",
                   "C:\\WINDOWS\\win386.swp"},
        LocateCase{"on the paging drive", false, "[386enh]\nPagingDrive=D:\n", 2, "D:", "D:\\win386.swp"},
        LocateCase{"key missing", false, "[386enh]\nother=1\n", 10, "C:\\WINDOWS", "C:\\WINDOWS\\win386.swp"},
        LocateCase{"no system.ini", false, nullptr, 10, "C:\\WINDOWS", "C:\\WINDOWS\\win386.swp"},
        LocateCase{"key empty", false, "[386enh]\nPagingDrive=\n", 0, "", ""},
        LocateCase{"key in lower case", false, "[386ENH]\npagingdrive = d:\\swap \n", 7, "d:\\swap",
                   "d:\\swap\\win386.swp"}));

// The file's presence decides, not the key. The buffer is checked along with SwapDir, since
// reading the key into it would leave D: there.
TEST_F(SwapFigures, PagingDriveIsNotReadWhenTheFileIsInTheWindowsDirectory) {
    disk.add_file("C:\\WINDOWS\\win386.swp", MiB);
    disk.add_text_file("C:\\WINDOWS\\system.ini", "[386enh]\nPagingDrive=D:\n");
    ASSERT_EQ(form.LocateSwapFile(), 10);
    EXPECT_EQ(form.SwapDir.str(), "C:\\WINDOWS");
    EXPECT_STREQ(form.DirBuffer, "C:\\WINDOWS");
}

// A separator is added whatever the directory ends with, so "C:\" leads to two in a row. The file
// is still found, as the 1 of 8 MiB in the figures shows.
TEST_F(SwapFigures, RootWindowsDirectoryIsSearchedWithItsSeparatorDoubled) {
    disk.set_windows_directory("C:\\");
    disk.add_file("C:\\win386.swp", MiB);
    disk.set_free_space('C', 7 * MiB);
    ASSERT_EQ(form.LocateSwapFile(), 3);
    EXPECT_EQ(form.SwapDir.str(), "C:\\");
    form.MeasureSwap();
    EXPECT_EQ(disk.searched_paths().back(), "C:\\\\win386.swp");
    EXPECT_EQ(form.FormatFigures().str(), "1.0 MB (13 %)");
}

// The Windows directory is returned although no swap file is in it. The size then counts as 0 and
// the scale covers just the free space.
TEST_F(SwapFigures, MissingSwapFileShowsNothingUsed) {
    disk.set_free_space('C', 31 * MiB);
    ASSERT_EQ(form.LocateSwapFile(), 10);
    form.MeasureSwap();
    EXPECT_EQ(form.FormatFigures().str(), "0.0 MB (0 %)");
    EXPECT_EQ(form.TrayImageName().str(), "ICON_2");
    EXPECT_EQ(form.RightScaleText().str(), "31.0");
}

TEST_F(SwapFigures, SwapFileThatVanishesKeepsItsLastSize) {
    measure(MiB, 31 * MiB);
    ASSERT_TRUE(disk.remove("C:\\WINDOWS\\win386.swp"));
    disk.set_free_space('C', 7 * MiB);
    form.MeasureSwap();
    EXPECT_EQ(form.FormatFigures().str(), "1.0 MB (13 %)");
    // The first byte of the name is its length, 10 for "win386.swp": the failed search left the
    // old record in place. Only the free space is new, so the share becomes 1 / 8.
    EXPECT_EQ(form.SwapFileRec.name[0], 10);
}

// The 25 % comes from the last measurement, while the scale adds the stored 10 MiB to the 50 MiB
// free now. Between ticks the two can therefore disagree.
TEST_F(SwapFigures, ScaleAsksForTheFreeSpaceAnew) {
    measure(10 * MiB, 30 * MiB);
    disk.set_free_space('C', 50 * MiB);
    EXPECT_EQ(form.FormatFigures().str(), "10.0 MB (25 %)");
    EXPECT_EQ(form.MiddleScaleText().str(), "30.0");
    EXPECT_EQ(form.RightScaleText().str(), "60.0");
}

// Locating does not check that the directory exists; the search that follows finds no file and the
// size stays 0.
TEST_F(SwapFigures, WindowsDirectoryThatDoesNotExistIsStillTheLocation) {
    disk.set_windows_directory("C:\\NOWHERE");
    disk.set_free_space('C', MiB);
    ASSERT_EQ(form.LocateSwapFile(), 10);
    EXPECT_EQ(form.SwapDir.str(), "C:\\NOWHERE");
    form.MeasureSwap();
    EXPECT_EQ(form.FormatFigures().str(), "0.0 MB (0 %)");
}

TEST_F(SwapFigures, NoWindowsDirectoryLocatesNothing) {
    disk.set_windows_directory("");
    EXPECT_EQ(form.LocateSwapFile(), 0);
    EXPECT_EQ(form.SwapDir.str(), "");
}

// GetWindowsDirectory answers a buffer that is too small with the length it needs, so a result
// above 0 alone does not mean that the text was copied. These 303 characters must give 0, not a
// length.
TEST_F(SwapFigures, WindowsDirectoryTooLongForTheBufferLocatesNothing) {
    disk.set_windows_directory("C:\\" + std::string(300, 'W'));
    disk.add_file("C:\\win386.swp", MiB);  // what a search of the empty text would find
    EXPECT_EQ(form.LocateSwapFile(), 0);
    EXPECT_EQ(form.SwapDir.str(), "");
}

TEST_F(SwapFigures, FiguresUseTheProfilesDecimalSeparator) {
    disk.add_text_file("C:\\WINDOWS\\WIN.INI", "[intl]\r\niCountry=49\r\nsDecimal=,\r\n");
    // The profile is read only at this call, so WIN.INI has to be written first. Both kinds of
    // text use the comma: 0.25 MB reads "0,3" and the total of 31.25 MB reads "31,3".
    init_decimal_separator();
    measure(262144, 31 * MiB);
    EXPECT_EQ(form.FormatFigures().str(), "0,3 MB (1 %)");
    EXPECT_EQ(form.RightScaleText().str(), "31,3");
}

}  // namespace
