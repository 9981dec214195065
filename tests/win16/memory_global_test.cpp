// Global memory: allocation, locking, reallocation that moves, freeing and forced failures.
#include "system/win16/KernelGlobalMemory.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <set>
#include <vector>

#include "system/win16/Reset.h"
#include "system/win16/KernelSelectors.h"

namespace {
// Exercises the Win16 global heap from both ends: through the API calls a program makes, and
// through the selector table beneath them. A handle becomes usable by way of GlobalLock, which
// gives a far pointer; host_ptr then checks the range and turns that pointer into a host address.
// Blocks and selectors live in state shared by the whole process, so the fixture resets the system
// before each test, and the live counts can be compared with exact numbers.
class GlobalMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { win16::reset_system(); }
};

// Locks the block and takes offset 0 of its selector, with size checked against the limit. It
// never unlocks, so each call adds a lock, and a block passed through here cannot be freed until
// those are undone.
Byte* bytes_of(HGLOBAL h, DWORD size) {
    return static_cast<Byte*>(win16::host_ptr(MAKESEGPTR(SELECTOROF(GlobalLock(h)), 0), size));
}

struct SizeCase {
    DWORD bytes;
    bool ok;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }
};

class GlobalAllocSize : public GlobalMemoryTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(GlobalAllocSize, GivesABlockOnlyForOneByteTo64KiB) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, GetParam().bytes);
    EXPECT_EQ(h != HGLOBAL{}, GetParam().ok) << "bytes " << GetParam().bytes;
    if (GetParam().ok) {
        // The size comes back as asked for, not rounded up: 200 stays 200.
        EXPECT_EQ(GlobalSize(h), GetParam().bytes);
    }
}

// 0x10000 is the most that one selector with a 16-bit offset can reach; one byte more is refused,
// as is zero.
INSTANTIATE_TEST_SUITE_P(Sizes, GlobalAllocSize,
                         ::testing::Values(SizeCase{0, false}, SizeCase{1, true}, SizeCase{200, true},
                                           SizeCase{0x10000, true}, SizeCase{0x10001, false}));

TEST_F(GlobalMemoryTest, ZeroInitZeroesAndOtherwiseTheBytesAreNotZero) {
    HGLOBAL zeroed = GlobalAlloc(GHND, 64);
    HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE, 64);
    std::vector<Byte> z(bytes_of(zeroed, 64), bytes_of(zeroed, 64) + 64);
    std::vector<Byte> f(bytes_of(fresh, 64), bytes_of(fresh, 64) + 64);
    EXPECT_EQ(z, std::vector<Byte>(64, 0));
    // Without the zero flag a new block is filled with 0xCD, so a caller that forgets
    // GMEM_ZEROINIT does not get zeros by luck.
    EXPECT_EQ(f, std::vector<Byte>(64, 0xCD));
}

TEST_F(GlobalMemoryTest, HandlesAreTheSelectorForFixedAndOneBelowItForMoveable) {
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 16);
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 16);
    Word fixed_sel = SELECTOROF(GlobalLock(fixed));
    Word moveable_sel = SELECTOROF(GlobalLock(moveable));
    EXPECT_EQ(static_cast<Word>(fixed), fixed_sel);
    // A moveable handle differs from its selector: selector 0x000F would have handle 0x000E. Code
    // that uses such a handle as a segment is therefore wrong, while for fixed blocks the two are
    // equal.
    EXPECT_EQ(static_cast<Word>(moveable), Word(moveable_sel - 1));
    EXPECT_NE(fixed_sel, 0);
    // The selector sits in the high word and the handle in the low one. Widening to DWORD first
    // keeps the shift out of signed int. An unknown selector gives 0.
    EXPECT_EQ(GlobalHandle(moveable_sel), (DWORD(moveable_sel) << 16) | static_cast<Word>(moveable));
    EXPECT_EQ(GlobalHandle(0x1234), 0u);
}

TEST_F(GlobalMemoryTest, LockGivesSelectorZeroOffsetAndCountsLocks) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    SEGPTR p = GlobalLock(h);
    EXPECT_EQ(OFFSETOF(p), 0);
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(win16::global_lock_count(h), 2u);
    // The result says whether the block is still locked: the count goes from 2 to 1 and gives
    // TRUE, then to 0 and gives FALSE.
    EXPECT_EQ(GlobalUnlock(h), TRUE);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalUnlock(h), FALSE);  // not below zero
    EXPECT_EQ(win16::global_lock_count(h), 0u);
}

TEST_F(GlobalMemoryTest, FreeRefusesALockedBlockAndForgetsAFreedOne) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    Word sel = SELECTOROF(GlobalLock(h));
    // GlobalFree hands the handle back when it refuses and gives null on success, the reverse of
    // what a success flag would suggest.
    EXPECT_EQ(GlobalFree(h), h);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), HGLOBAL{});
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalLock(h), 0u);
    // The selector dies with the block, so a far pointer kept from before resolves to nothing.
    EXPECT_EQ(win16::host_ptr(MAKESEGPTR(sel, 0), 1), nullptr);
    EXPECT_EQ(GlobalFree(h), h);  // a second free is refused, not a crash
}

TEST_F(GlobalMemoryTest, ReAllocKeepsContentsAndSelectorWhileTheBaseMoves) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 200);
    SEGPTR p = GlobalLock(h);
    for (int i = 0; i < 200; ++i) static_cast<Byte*>(win16::host_ptr(p, 200))[i] = Byte(i);
    DWORD base_before = win16::selector_base(SELECTOROF(p));
    GlobalUnlock(h);

    ASSERT_EQ(GlobalReAlloc(h, 400, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    SEGPTR q = GlobalLock(h);
    // The far pointer outlives the move because only the base behind the selector changes. Host
    // addresses have no such promise, which is why b is fetched again below.
    EXPECT_EQ(q, p);
    EXPECT_NE(win16::selector_base(SELECTOROF(q)), base_before);
    EXPECT_EQ(GlobalSize(h), 400u);
    const Byte* b = static_cast<const Byte*>(win16::host_ptr(q, 400));
    ASSERT_NE(b, nullptr);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(b[i], Byte(i)) << "at " << i;
    // GMEM_ZEROINIT clears only the part that was added, bytes 200 to 399.
    for (int i = 200; i < 400; ++i) ASSERT_EQ(b[i], 0) << "at " << i;
}

TEST_F(GlobalMemoryTest, ShrinkingKeepsTheBaseAndCutsTheLimit) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 400);
    Word sel = SELECTOROF(GlobalLock(h));
    DWORD base = win16::selector_base(sel);
    ASSERT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE), h);
    EXPECT_EQ(win16::selector_base(sel), base);
    EXPECT_NE(win16::host_ptr(MAKESEGPTR(sel, 99), 1), nullptr);
    // The limit follows the new size at once: offset 99 is the last valid byte and 100 is already
    // outside.
    EXPECT_EQ(win16::host_ptr(MAKESEGPTR(sel, 100), 1), nullptr);
}

TEST_F(GlobalMemoryTest, AFixedBlockGrowsOnlyWhenAllowedToMove) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
    // With no flags a fixed block may not move, so growing fails and the size stays 16.
    // GMEM_MOVEABLE permits the move, and the handle still stays the same.
    EXPECT_EQ(GlobalReAlloc(h, 32, 0), HGLOBAL{});
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 32u);
}

TEST_F(GlobalMemoryTest, ForcedFailuresHitTheNextCallsAndLeaveTheBlockAlone) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 20);
    SEGPTR p = GlobalLock(h);
    std::memset(win16::host_ptr(p, 20), 0x5A, 20);
    // Allocation and reallocation draw on the same counter: the next two calls use it up, and the
    // third allocation succeeds.
    win16::fail_next_global_allocations(2);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 20), HGLOBAL{});
    EXPECT_EQ(GlobalReAlloc(h, 40, GMEM_MOVEABLE), HGLOBAL{});
    EXPECT_EQ(GlobalSize(h), 20u);
    EXPECT_EQ(win16::global_lock_count(h), 1u);
    EXPECT_EQ(static_cast<Byte*>(win16::host_ptr(p, 20))[19], 0x5A);
    EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 20), HGLOBAL{});
}

TEST_F(GlobalMemoryTest, SoakLeavesNoBlockOrSelectorBehindAndDoesNotReuseAtOnce) {
    std::set<Word> recent;
    for (int i = 0; i < 20000; ++i) {
        // Sizes run from 1 to 300, so the growth to 500 in odd rounds is a real one each time.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1 + i % 300);
        ASSERT_NE(h, HGLOBAL{}) << "round " << i;
        Word sel = SELECTOROF(GlobalLock(h));
        if (i < 100) {
            // Each selector is freed before the next is handed out, yet the first hundred must
            // differ, so that a stale pointer does not soon land in another block.
            EXPECT_TRUE(recent.insert(sel).second) << "selector " << sel << " reused at " << i;
        }
        GlobalUnlock(h);
        if (i % 2) {
            ASSERT_EQ(GlobalReAlloc(h, 500, GMEM_MOVEABLE), h);
        }
        ASSERT_EQ(GlobalFree(h), HGLOBAL{});
    }
    EXPECT_EQ(win16::live_block_count(), 0u);
    EXPECT_EQ(win16::live_selector_count(), 0u);
}

TEST_F(GlobalMemoryTest, ResetDropsEveryBlock) {
    GlobalAlloc(GMEM_MOVEABLE, 10);
    GlobalAlloc(GMEM_FIXED, 10);
    EXPECT_EQ(win16::live_block_count(), 2u);
    win16::reset_system();
    EXPECT_EQ(win16::live_block_count(), 0u);
    EXPECT_EQ(win16::live_selector_count(), 0u);
}

}  // namespace
