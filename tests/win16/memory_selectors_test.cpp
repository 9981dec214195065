// The selector table: bounds-checked host pointers, far aliases and the flat 32-bit view.
#include "system/win16/KernelSelectors.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "system/win16/KernelGlobalMemory.h"
#include "system/win16/Reset.h"

namespace {
// Checks how addresses seen by a 16-bit program are turned into host memory. A FarAlias lends a
// selector to a host buffer for as long as the alias lives. Its far pointer is resolved by
// host_ptr, or turned by flat_of into a 32-bit linear address for flat_read, flat_write and
// flat_string. These routes lead through the one selector table, which global memory blocks also
// use, so it is reset before each test.
class SelectorTest : public ::testing::Test {
protected:
    void SetUp() override { win16::reset_system(); }
};

struct RangeCase {
    Word offset;
    DWORD size;
    bool inside;
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << "offset " << c.offset << " size " << c.size; }
};

class HostPtrRange : public SelectorTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(HostPtrRange, AnswersOnlyInsideTheLimit) {
    std::array<Byte, 100> record{};
    win16::FarAlias alias(record.data(), DWORD(record.size()));
    const RangeCase& c = GetParam();
    // Adding the offset changes only the low word of the far pointer, as the values here stay far
    // below 64 KiB.
    void* p = win16::host_ptr(alias.ptr() + c.offset, c.size);
    EXPECT_EQ(p != nullptr, c.inside) << "offset " << c.offset << " size " << c.size;
    if (c.inside) {
        EXPECT_EQ(p, record.data() + c.offset);
    }
    DWORD flat = win16::flat_of(alias.ptr()) + c.offset;
    std::array<Byte, 128> out{};
    // The size is cut to what out can hold. The outcome does not change: 0xFFFFFFFF at offset 50
    // becomes 128, which still runs past byte 100.
    EXPECT_EQ(win16::flat_read(flat, out.data(), std::min<DWORD>(c.size, 128)), c.inside);
}

// Zero bytes right at the end count as inside. In the last row 50 + 0xFFFFFFFF wraps to 49 in 32
// bits, so a range check that simply adds the two would let it through.
INSTANTIATE_TEST_SUITE_P(Ranges, HostPtrRange,
                         ::testing::Values(RangeCase{0, 100, true}, RangeCase{99, 1, true},
                                           RangeCase{100, 0, true}, RangeCase{100, 1, false},
                                           RangeCase{0, 101, false}, RangeCase{50, 0xFFFFFFFF, false}));

TEST_F(SelectorTest, NullAndDeadSelectorsResolveToNothing) {
    EXPECT_EQ(win16::host_ptr(0, 1), nullptr);
    EXPECT_EQ(win16::flat_of(0), 0u);
    SEGPTR dead = 0;
    {
        Byte b = 0;
        // The inner scope ends the alias and releases its selector, while the far pointer in dead
        // lives on.
        win16::FarAlias alias(&b, 1);
        dead = alias.ptr();
        ASSERT_NE(win16::host_ptr(dead, 1), nullptr);
    }
    EXPECT_EQ(win16::host_ptr(dead, 1), nullptr);
    EXPECT_EQ(win16::flat_of(dead), 0u);
    EXPECT_EQ(win16::live_selector_count(), 0u);
}

TEST_F(SelectorTest, FlatReadsAndWritesReachTheHostBytes) {
    std::array<Byte, 8> record{1, 2, 3, 4, 5, 6, 7, 8};
    win16::FarAlias alias(record.data(), 8);
    DWORD flat = win16::flat_of(alias.ptr());
    EXPECT_GE(flat, win16::LinearDataBase);
    DWORD value = 0;
    ASSERT_TRUE(win16::flat_read(flat + 4, &value, 4));
    // Bytes 5, 6, 7 and 8 read with the lowest first, which is also why 0xD4 is the first byte
    // written below.
    EXPECT_EQ(value, 0x08070605u);
    DWORD written = 0xA1B2C3D4;
    ASSERT_TRUE(win16::flat_write(flat, &written, 4));
    EXPECT_EQ(record[0], 0xD4);
    // 6 + 4 passes the end at 8, and the write is refused whole: record[6] keeps its 7 although it
    // would have fitted.
    EXPECT_FALSE(win16::flat_write(flat + 6, &written, 4));
    EXPECT_EQ(record[6], 7);
}

TEST_F(SelectorTest, AFarPointerTakenForAFlatAddressReadsNothing) {
    std::array<Byte, 64> record{};
    win16::FarAlias alias(record.data(), 64);
    Byte out[4];
    std::memset(out, 0xCC, 4);
    // Selector and offset packed into 32 bits are not a linear address. Mixing up the two forms
    // must fail and leave out untouched rather than read some other block.
    EXPECT_FALSE(win16::flat_read(alias.ptr(), out, 4)) << std::hex << alias.ptr();
    EXPECT_EQ(out[0], 0xCC);
}

TEST_F(SelectorTest, AReadOnlyAliasRefusesFlatWrites) {
    const char name[] = "GetCapture";
    // The pointer to const makes the alias read-only: flat_string can read it, but flat_write
    // refuses. The size includes the terminator.
    win16::FarAlias alias(static_cast<const void*>(name), sizeof name);
    DWORD flat = win16::flat_of(alias.ptr());
    EXPECT_EQ(win16::flat_string(flat, 100), std::optional<std::string>("GetCapture"));
    char c = 'x';
    EXPECT_FALSE(win16::flat_write(flat, &c, 1));
    EXPECT_EQ(name[0], 'G');
}

TEST_F(SelectorTest, FlatStringStopsAtTheSegmentEndWithoutANul) {
    std::array<char, 4> text{'a', 'b', 'c', 'd'};
    win16::FarAlias alias(text.data(), 4);
    // The text has no terminator, so reading ends at the segment limit, or at the given maximum if
    // that comes first. host_string, which hands out a bare pointer, needs the terminator and
    // gives null.
    EXPECT_EQ(win16::flat_string(win16::flat_of(alias.ptr()), 100), std::optional<std::string>("abcd"));
    EXPECT_EQ(win16::flat_string(win16::flat_of(alias.ptr()), 2), std::optional<std::string>("ab"));
    EXPECT_EQ(win16::host_string(alias.ptr()), nullptr);
    // An address that belongs to no selector gives no value, which differs from an empty string.
    EXPECT_EQ(win16::flat_string(0x00010000, 10), std::nullopt);
}

TEST_F(SelectorTest, AliasesOfZeroOrOver64KiBAreNull) {
    // Static storage keeps a buffer of over 64 KiB off the stack.
    static std::array<Byte, 0x10001> big;
    EXPECT_EQ(win16::FarAlias(big.data(), 0).ptr(), 0u);
    EXPECT_EQ(win16::FarAlias(big.data(), 0x10001).ptr(), 0u);
    EXPECT_NE(win16::FarAlias(big.data(), 0x10000).ptr(), 0u);
}

TEST_F(SelectorTest, AnAliasFromBeforeAResetDoesNotFreeTheSelectorsNewOwner) {
    Byte old_bytes[4] = {};
    // Held through a pointer so that the alias can be destroyed at a chosen moment, after the
    // reset.
    auto alias = std::make_unique<win16::FarAlias>(old_bytes, 4);
    Word old_sel = alias->selector();
    win16::reset_system();
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 4);
    ASSERT_EQ(static_cast<Word>(h), old_sel) << "a freshly reset table hands out the same first selector";
    // The destructor runs while its old selector number belongs to the new block. It must see that
    // the number is no longer its own, or it would free that block's selector.
    alias.reset();
    EXPECT_NE(win16::host_ptr(MAKESEGPTR(old_sel, 0), 4), nullptr);
}

TEST_F(SelectorTest, MovedAliasesKeepOneSelector) {
    Byte b[2] = {};
    win16::FarAlias a(b, 2);
    SEGPTR p = a.ptr();
    win16::FarAlias moved(std::move(a));
    EXPECT_EQ(moved.ptr(), p);
    // The source is left null, so the one selector is released once, by the object it moved to.
    EXPECT_EQ(a.ptr(), 0u);
    EXPECT_EQ(win16::live_selector_count(), 1u);
}

// A walk round the whole linear space takes every slot in turn, the owners' blocks made and let go
// on the way: each address reads its own alias's bytes, a freed one reads nothing, and an alias
// kept all along keeps its address and bytes.
TEST_F(SelectorTest, AWalkRoundTheWholeLinearSpaceKeepsEveryAddressWithItsOwner) {
    Byte kept = 0x5A;
    win16::FarAlias old(&kept, 1);
    const DWORD old_flat = win16::flat_of(old.ptr());
    // The space from LinearDataBase up to 4 GiB, divided into slots. The bound needs a 64-bit
    // constant because 4 GiB does not fit in 32 bits.
    const unsigned slots = unsigned((0x100000000ull - win16::LinearDataBase) / win16::LinearSlotSize);
    // Two rounds and a little more, so that slots freed in the first round are handed out again.
    for (unsigned n = 0; n < 2 * slots + 7; ++n) {
        // The value changes with each step, so a read that reached the previous alias's byte would
        // be noticed.
        Byte mine = Byte(n), seen = 0;
        DWORD flat = 0;
        {
            win16::FarAlias a(&mine, 1);
            ASSERT_NE(a.ptr(), 0u) << n;
            flat = win16::flat_of(a.ptr());
            ASSERT_NE(flat, old_flat) << n;
            ASSERT_TRUE(win16::flat_read(flat, &seen, 1)) << n;
            ASSERT_EQ(seen, mine) << n;
        }
        ASSERT_FALSE(win16::flat_read(flat, &seen, 1)) << "the freed slot of alias " << n;
        ASSERT_TRUE(win16::flat_read(old_flat, &seen, 1)) << n;
        ASSERT_EQ(seen, 0x5A) << n;
    }
}

}  // namespace
