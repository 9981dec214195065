// The selector table and the linear space behind it.
#include "system/win16/KernelSelectors.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "system/win16/Reset.h"

namespace win16 {
namespace {

constexpr unsigned IndexCount = 8192;  // an LDT's entries
constexpr unsigned FirstIndex = 0x246;  // the first selector is 0x1237, as on a freshly booted system
constexpr unsigned SlotCount = unsigned((0x100000000ull - LinearDataBase) / LinearSlotSize);

// All zero bits when unused: the descriptors come from calloc, above its mapping threshold, whose
// untouched pages are never made resident, so a program with a handful of blocks pays for a page
// or two instead of 192 KB.
struct Descriptor {
    Byte* host;
    DWORD limit;
    unsigned slot;
    bool live;
    bool writable;
};

template <typename T>
    requires std::is_trivial_v<T>
struct ZeroedArray {
    explicit ZeroedArray(std::size_t n) : items(static_cast<T*>(std::calloc(n, sizeof(T)))) {
        if (!items) throw std::bad_alloc();
    }
    ZeroedArray(ZeroedArray&& o) noexcept : items(std::exchange(o.items, nullptr)) {}
    ZeroedArray& operator=(ZeroedArray&& o) noexcept {
        std::swap(items, o.items);
        return *this;
    }
    ~ZeroedArray() { std::free(items); }
    T& operator[](std::size_t i) { return items[i]; }
    T* items;
};

// Which descriptor owns each slot of the linear space: index + 1, or 0 when free. In blocks made
// when a slot of theirs is taken and let go when their last one is freed: the table as one array
// (64 KB) would be below calloc's mapping threshold, and calloc clears, so touches, the heap it
// reuses; a program with a handful of blocks has a block or two.
class SlotOwners {
public:
    static constexpr unsigned BlockSize = 1024;
    unsigned operator[](unsigned slot) const {
        const auto& b = blocks_[slot / BlockSize];
        return b ? b[slot % BlockSize] : 0;
    }
    void set(unsigned slot, unsigned owner) {
        auto& b = blocks_[slot / BlockSize];
        unsigned& taken = taken_[slot / BlockSize];
        if (!b) {
            if (owner == 0) return;
            b = std::make_unique<unsigned[]>(BlockSize);
        }
        unsigned& entry = b[slot % BlockSize];
        taken += unsigned(owner != 0) - unsigned(entry != 0);
        entry = owner;
        if (taken == 0) b.reset();
    }

private:
    static_assert(SlotCount % BlockSize == 0);
    std::unique_ptr<unsigned[]> blocks_[SlotCount / BlockSize];
    unsigned taken_[SlotCount / BlockSize] = {};
};

struct Table {
    ZeroedArray<Descriptor> descriptors{IndexCount};
    SlotOwners slot_owner;
    unsigned next_index = FirstIndex;
    unsigned next_slot = 0;
    std::size_t live = 0;
    unsigned generation = 0;
};

Table& table() {
    static Table t;
    return t;
}

const ResetHook reset_selectors{[] {
    unsigned generation = table().generation + 1;
    table() = Table{};
    table().generation = generation;
}};

unsigned index_of(Word selector) { return selector >> 3; }

Descriptor* descriptor(Word selector) {
    if ((selector & 7) != 7) return nullptr;
    Descriptor& d = table().descriptors[index_of(selector)];
    return d.live ? &d : nullptr;
}

// Round-robin, so a freed slot is the last to be reused.
std::optional<unsigned> take_slot(unsigned index) {
    Table& t = table();
    for (unsigned n = 0; n < SlotCount; ++n) {
        unsigned slot = (t.next_slot + n) % SlotCount;
        if (t.slot_owner[slot] == 0) {
            t.slot_owner.set(slot, index + 1);
            t.next_slot = (slot + 1) % SlotCount;
            return slot;
        }
    }
    return std::nullopt;
}

DWORD base_of(const Descriptor& d) { return LinearDataBase + d.slot * LinearSlotSize; }

// The descriptor and offset of a flat range, when the whole range lies inside one selector.
Descriptor* resolve_flat(DWORD address, DWORD size, DWORD& offset) {
    if (address < LinearDataBase) return nullptr;
    unsigned slot = (address - LinearDataBase) / LinearSlotSize;
    unsigned owner = table().slot_owner[slot];
    if (owner == 0) return nullptr;
    Descriptor& d = table().descriptors[owner - 1];
    offset = (address - LinearDataBase) % LinearSlotSize;
    if (!d.live || offset > d.limit || size > d.limit - offset) return nullptr;
    return &d;
}

}  // namespace

Word allocate_selector(Byte* host, DWORD limit, bool writable) {
    if (limit == 0 || limit > MaxSelectorLimit) return 0;
    Table& t = table();
    for (unsigned n = 0; n < IndexCount; ++n) {
        unsigned index = (t.next_index + n) % IndexCount;
        if (index == 0 || t.descriptors[index].live) continue;
        std::optional<unsigned> slot = take_slot(index);
        if (!slot) return 0;
        t.descriptors[index] = Descriptor{host, limit, *slot, true, writable};
        t.next_index = (index + 1) % IndexCount;
        ++t.live;
        return Word((index << 3) | 7);
    }
    return 0;
}

void move_selector(Word selector, Byte* host, DWORD limit) {
    Descriptor* d = descriptor(selector);
    if (!d || limit == 0 || limit > MaxSelectorLimit) return;
    std::optional<unsigned> slot = take_slot(index_of(selector));
    if (slot) {
        table().slot_owner.set(d->slot, 0);
        d->slot = *slot;
    }
    d->host = host;
    d->limit = limit;
}

void resize_selector(Word selector, DWORD limit) {
    Descriptor* d = descriptor(selector);
    if (d && limit > 0 && limit <= MaxSelectorLimit) d->limit = limit;
}

void free_selector(Word selector) {
    Descriptor* d = descriptor(selector);
    if (!d) return;
    table().slot_owner.set(d->slot, 0);
    *d = Descriptor{};
    --table().live;
}

bool selector_live(Word selector) { return descriptor(selector) != nullptr; }

DWORD selector_base(Word selector) {
    Descriptor* d = descriptor(selector);
    return d ? base_of(*d) : 0;
}

DWORD selector_limit(Word selector) {
    Descriptor* d = descriptor(selector);
    return d ? d->limit : 0;
}

unsigned selector_generation() { return table().generation; }

std::size_t live_selector_count() { return table().live; }

void* host_ptr(SEGPTR p, DWORD size) {
    Descriptor* d = descriptor(SELECTOROF(p));
    DWORD offset = OFFSETOF(p);
    if (!d || offset > d->limit || size > d->limit - offset) return nullptr;
    return d->host + offset;
}

const char* host_string(SEGPTR p) {
    Descriptor* d = descriptor(SELECTOROF(p));
    DWORD offset = OFFSETOF(p);
    if (!d || offset >= d->limit) return nullptr;
    const char* text = reinterpret_cast<const char*>(d->host + offset);
    return std::memchr(text, 0, d->limit - offset) ? text : nullptr;
}

DWORD flat_of(SEGPTR p) {
    if (p == 0) return 0;
    Descriptor* d = descriptor(SELECTOROF(p));
    return d ? base_of(*d) + OFFSETOF(p) : 0;
}

bool flat_read(DWORD address, void* out, DWORD size) {
    DWORD offset = 0;
    Descriptor* d = resolve_flat(address, size, offset);
    if (!d) return false;
    if (size) std::memcpy(out, d->host + offset, size);
    return true;
}

bool flat_write(DWORD address, const void* in, DWORD size) {
    DWORD offset = 0;
    Descriptor* d = resolve_flat(address, size, offset);
    if (!d || !d->writable) return false;
    if (size) std::memcpy(d->host + offset, in, size);
    return true;
}

std::optional<std::string> flat_string(DWORD address, DWORD max_chars) {
    DWORD offset = 0;
    Descriptor* d = resolve_flat(address, 0, offset);
    if (!d) return std::nullopt;
    const char* text = reinterpret_cast<const char*>(d->host + offset);
    std::size_t room = std::min<std::size_t>(d->limit - offset, max_chars);
    const void* nul = std::memchr(text, 0, room);
    return std::string(text, nul ? static_cast<const char*>(nul) - text : room);
}

FarAlias::FarAlias(void* host, DWORD size)
    : selector_(allocate_selector(static_cast<Byte*>(host), size, true)),
      generation_(selector_generation()) {}

// The descriptor is read-only, so the host bytes are never written through it.
FarAlias::FarAlias(const void* host, DWORD size)
    : selector_(allocate_selector(const_cast<Byte*>(static_cast<const Byte*>(host)), size, false)),
      generation_(selector_generation()) {}

FarAlias::~FarAlias() { release(); }

FarAlias::FarAlias(FarAlias&& other) noexcept
    : selector_(other.selector_), generation_(other.generation_) {
    other.selector_ = 0;
}

FarAlias& FarAlias::operator=(FarAlias&& other) noexcept {
    if (this != &other) {
        release();
        selector_ = other.selector_;
        generation_ = other.generation_;
        other.selector_ = 0;
    }
    return *this;
}

void FarAlias::release() {
    if (selector_ && generation_ == selector_generation()) free_selector(selector_);
    selector_ = 0;
}

}  // namespace win16
