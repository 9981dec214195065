// The swap figures read out of a meminfo file: what the kernel writes, what is malformed, what cannot be read.
#include "system/drivers/host/Meminfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr std::int64_t KiB = 1024;

TEST(Meminfo, WhyAReadingFailedIsSaidInPlainWords) {
    EXPECT_EQ(host::read_meminfo_swap("/nonexistent/meminfo").why, "does not exist");
    EXPECT_EQ(host::read_meminfo_swap("/etc/hostname/meminfo").why, "not a folder");
    EXPECT_EQ(host::read_meminfo_swap("/").why, "not a plain file");
    EXPECT_TRUE(host::read_meminfo_swap("/proc/meminfo").swap) << host::read_meminfo_swap("/proc/meminfo").why;
}

// Kibibytes times 1024 must fit 64 bits; a figure that would not is no figure, not an overflow.
TEST(Meminfo, FiguresTooLargeForBytesInSixtyFourBitsReadAsNone) {
    constexpr std::int64_t most = (std::int64_t(1) << 53) - 1;  // kB
    auto largest = host::parse_meminfo_swap("SwapTotal: 9007199254740991 kB\nSwapFree: 1 kB\n");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->in_use, (most - 1) * KiB);
    EXPECT_EQ(largest->free, KiB);
    for (const char* total : {"9007199254740992", "90071992547409920", "92233720368547758"}) {
        std::string text = std::string("SwapTotal: ") + total + " kB\nSwapFree: 1 kB\n";
        EXPECT_EQ(host::parse_meminfo_swap(text), std::nullopt) << total;
    }
}

TEST(Meminfo, MalformedSwapLinesReadAsNoFigures) {
    const char* bad[] = {
        "", "SwapTotal: 10 kB\n", "SwapFree: 10 kB\n", "SwapTotal: 10 MB\nSwapFree: 1 kB\n",
        "SwapTotal: -1 kB\nSwapFree: 1 kB\n", "SwapTotal:  kB\nSwapFree: 1 kB\n",
        "SwapTotal: 99999999999999999999999 kB\nSwapFree: 1 kB\n", "XSwapTotal: 10 kB\nSwapFree: 1 kB\n",
    };
    for (const char* text : bad) EXPECT_EQ(host::parse_meminfo_swap(text), std::nullopt) << text;
    auto good = host::parse_meminfo_swap("SwapTotal:\t 10 kB\nSwapFree: 4 kB");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->in_use, 6 * KiB);
    EXPECT_EQ(good->free, 4 * KiB);
}

}  // namespace
