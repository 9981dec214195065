// KERNEL's global memory: blocks reached through selectors, locked into far pointers.
#pragma once

#include <cstddef>

#include "system/win16/WinTypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block holds 1 byte to 64 KiB (one selector each, no tiling); 0 bytes or more than 64 KiB
// gives 0. A fixed block's handle is its selector; a moveable block's handle is its selector - 1,
// as in protected-mode Windows. Bytes not asked to be zeroed start as 0xCD, so code that relies
// on fresh memory being zero shows.
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);

// Keeps the contents (up to the smaller size) and the handle and selector. A block that grows
// gets new storage at a new linear base, so its selector's base changes; a fixed block may grow
// only when flags include GMEM_MOVEABLE, otherwise the call gives 0 and the block stays as it
// was. GMEM_ZEROINIT zeroes the bytes gained. 0 on failure, the block unchanged.
HGLOBAL GlobalReAlloc(HGLOBAL block, DWORD bytes, UINT flags);

// The far pointer selector:0 of the block, and one more lock; 0 for a handle that is not a block.
SEGPTR GlobalLock(HGLOBAL block);

// One lock less; TRUE while the block stays locked, FALSE once unlocked (or not a block).
BOOL GlobalUnlock(HGLOBAL block);

// 0 on success. A block that is still locked is not freed: the call returns its handle, as it
// does for a handle that is not a block.
HGLOBAL GlobalFree(HGLOBAL block);

// The block's size in bytes, 0 for a handle that is not a block.
DWORD GlobalSize(HGLOBAL block);

// Low word: the handle of the block that selector belongs to; high word: the selector. 0 when
// the selector is not a block's.
DWORD GlobalHandle(UINT selector);

namespace win16 {

// The next n calls of GlobalAlloc or GlobalReAlloc fail, as on a system out of memory.
void fail_next_global_allocations(unsigned n);

// Locks held on a block, 0 for a handle that is not a block.
unsigned global_lock_count(HGLOBAL block);

// Live blocks, for soak tests.
std::size_t live_block_count();

}  // namespace win16
