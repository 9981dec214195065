// Global memory blocks over the selector table.
#include "system/win16/KernelGlobalMemory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "system/win16/Reset.h"
#include "system/win16/KernelSelectors.h"

namespace {

// Hands out blocks of host memory that 16-bit code reaches through a selector. Allocation creates
// the storage and a selector over it, then files the block under its handle, by which later calls
// find it. The selector table holds a raw pointer into that storage, so outside a reset the
// storage must not be replaced without moving the selector, nor dropped without freeing it. Locks
// keep a block from being freed, but not from being resized or moved.
constexpr Byte FreshByte = 0xCD;

struct Block {
    std::unique_ptr<Byte[]> storage;
    DWORD size = 0;
    Word selector = 0;
    bool moveable = false;
    unsigned locks = 0;
};

struct Heap {
    std::map<Word, Block> blocks;  // by handle
    unsigned failures_pending = 0;
};

Heap& heap() {
    static Heap h;
    return h;
}

// Selectors go with the selector table's own reset, so only the blocks are dropped here.
const win16::ResetHook reset_heap{[] { heap() = Heap{}; }};

Block* block_of(HGLOBAL handle) {
    auto it = heap().blocks.find(static_cast<Word>(handle));
    return it == heap().blocks.end() ? nullptr : &it->second;
}

// Uses up one pending failure per refusal, so callers test it only after their arguments have
// passed: a call rejected for its size or handle does not count.
bool allocation_refused() {
    if (heap().failures_pending == 0) return false;
    --heap().failures_pending;
    return true;
}

// The first keep_from bytes are left uninitialised, and the caller must copy the old contents over
// them.
std::unique_ptr<Byte[]> fresh_storage(DWORD bytes, DWORD keep_from, bool zero) {
    auto storage = std::make_unique_for_overwrite<Byte[]>(bytes);
    std::memset(storage.get() + keep_from, zero ? 0 : FreshByte, bytes - keep_from);
    return storage;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    if (bytes == 0 || bytes > win16::MaxSelectorLimit || allocation_refused()) return HGLOBAL{};
    Block block;
    block.storage = fresh_storage(bytes, 0, flags & GMEM_ZEROINIT);
    block.size = bytes;
    block.moveable = flags & GMEM_MOVEABLE;
    block.selector = win16::allocate_selector(block.storage.get(), bytes);
    if (!block.selector) return HGLOBAL{};
    // Selectors end in three set bits, so selector 0x1237 gives handle 0x1236, which cannot equal
    // another block's selector.
    Word handle = block.moveable ? Word(block.selector - 1) : block.selector;
    heap().blocks.emplace(handle, std::move(block));
    return HGLOBAL{handle};
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, DWORD bytes, UINT flags) {
    Block* block = block_of(handle);
    if (!block || bytes == 0 || bytes > win16::MaxSelectorLimit) return HGLOBAL{};
    if (allocation_refused()) return HGLOBAL{};
    // Shrinking leaves the storage and base alone, so far pointers into the remaining bytes still
    // work.
    if (bytes <= block->size) {
        block->size = bytes;
        win16::resize_selector(block->selector, bytes);
        return handle;
    }
    if (!block->moveable && !(flags & GMEM_MOVEABLE)) return HGLOBAL{};
    auto storage = fresh_storage(bytes, block->size, flags & GMEM_ZEROINIT);
    // The copy must come before the assignment below, which releases the old storage.
    std::memcpy(storage.get(), block->storage.get(), block->size);
    block->storage = std::move(storage);
    block->size = bytes;
    win16::move_selector(block->selector, block->storage.get(), bytes);
    return handle;
}

SEGPTR GlobalLock(HGLOBAL handle) {
    Block* block = block_of(handle);
    if (!block) return 0;
    ++block->locks;
    return MAKESEGPTR(block->selector, 0);
}

BOOL GlobalUnlock(HGLOBAL handle) {
    Block* block = block_of(handle);
    if (!block || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
    Block* block = block_of(handle);
    if (!block || block->locks > 0) return handle;
    win16::free_selector(block->selector);
    heap().blocks.erase(static_cast<Word>(handle));
    return HGLOBAL{};
}

DWORD GlobalSize(HGLOBAL handle) {
    Block* block = block_of(handle);
    return block ? block->size : 0;
}

DWORD GlobalHandle(UINT selector) {
    // Blocks are keyed by handle, so finding one by its selector takes a scan.
    for (const auto& [handle, block] : heap().blocks) {
        if (block.selector == selector) return (DWORD(selector) << 16) | handle;
    }
    return 0;
}

namespace win16 {

void fail_next_global_allocations(unsigned n) { heap().failures_pending = n; }

unsigned global_lock_count(HGLOBAL handle) {
    Block* block = block_of(handle);
    return block ? block->locks : 0;
}

std::size_t live_block_count() { return heap().blocks.size(); }

}  // namespace win16
