// The selector table: 16:16 far pointers onto host memory, and the one linear space the 32-bit side sees.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "system/win16/WinTypes.h"

// How the table is laid out, since tests and the thunks lean on it:
// - No tiling: one selector covers one block or alias of at most 64 KiB (limit = its size).
// - Selectors look like the LDT selectors of protected-mode Windows, (index << 3) | 7, so they are
//   odd and never 0; an index is not handed out again until every other one has been used.
// - Each selector has a base in ONE linear 32-bit space, 0x80000000 + slot * 0x20000. Slots are
//   twice the largest selector, so no offset inside one selector reaches another's bytes, and a
//   moved block gets a new slot: its base changes while its selector stays.
// - Linear addresses below 0x80000000 are never data, so a far pointer taken for a flat one (a
//   wrong conversion mask) fails its bounds check instead of landing in some other block.
namespace win16 {

constexpr DWORD MaxSelectorLimit = 0x10000;
constexpr DWORD LinearDataBase = 0x80000000;
constexpr DWORD LinearSlotSize = 0x20000;

// Host bytes of a far pointer when [p, p + size) lies inside its selector's limit; nullptr when
// the selector is not live or the range runs past the limit.
void* host_ptr(SEGPTR p, DWORD size);

// The NUL-terminated text at p when its NUL lies inside the selector's limit, else nullptr.
const char* host_string(SEGPTR p);

// Flat address of a far pointer (base + offset); 0 for a null pointer or a selector that is not
// live. The offset is not checked here: the 32-bit side's accesses are.
DWORD flat_of(SEGPTR p);

// The 32-bit side's memory: reads and writes through flat addresses only. Either fails (false,
// nothing copied) when the range is not wholly inside one live selector.
bool flat_read(DWORD address, void* out, DWORD size);
bool flat_write(DWORD address, const void* in, DWORD size);

// Up to max_chars characters of the text at a flat address, stopping at a NUL or at the end of the
// selector; nullopt when the address is not mapped at all.
std::optional<std::string> flat_string(DWORD address, DWORD max_chars);

// A far pointer onto host memory that the program owns (a component's record, a name on the
// stack), valid for the alias's lifetime. Null (ptr() == 0) when size is 0 or over 64 KiB, or
// when the table is full.
class FarAlias {
public:
    FarAlias(void* host, DWORD size);
    FarAlias(const void* host, DWORD size);  // for reading only: the 32-bit side must not write
    ~FarAlias();
    FarAlias(FarAlias&& other) noexcept;
    FarAlias& operator=(FarAlias&& other) noexcept;
    FarAlias(const FarAlias&) = delete;
    FarAlias& operator=(const FarAlias&) = delete;

    SEGPTR ptr() const { return selector_ ? MAKESEGPTR(selector_, 0) : 0; }
    Word selector() const { return selector_; }

private:
    void release();
    Word selector_ = 0;
    unsigned generation_ = 0;
};

// Live selectors (blocks and aliases), for soak tests.
std::size_t live_selector_count();

// --- the table itself, for global memory --------------------------------------------------------

// A new selector over [host, host + limit); 0 when limit is 0 or over 64 KiB or the table is full.
Word allocate_selector(Byte* host, DWORD limit, bool writable = true);
// Points a live selector at new host memory and a new linear base (the block moved).
void move_selector(Word selector, Byte* host, DWORD limit);
// A new limit in place: the base stays (the block shrank).
void resize_selector(Word selector, DWORD limit);
void free_selector(Word selector);
bool selector_live(Word selector);
DWORD selector_base(Word selector);   // linear base, 0 when not live
DWORD selector_limit(Word selector);  // size in bytes, 0 when not live

// The table's generation changes with every reset, so a FarAlias made before a reset does not
// free a selector that now belongs to someone else.
unsigned selector_generation();

}  // namespace win16
