// TStream's buffered helpers and TMemoryStream.
#include "system/classlib/Streams.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "system/win16/KernelResources.h"

// Moves bytes between buffers, memory streams and resources, with the shared helpers built on the
// virtual Read, Write and Seek. Those calls may move fewer bytes than asked; ReadBuffer and
// WriteBuffer turn a shortfall into an exception, and the copying, loading and saving code relies
// on that. Each concrete stream keeps its own position, which may stand past the end, where reads
// return 0.
void TStream::ReadBuffer(void* buffer, LongInt count) {
    if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, LongInt count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// A count of 0 rewinds source first, while any other count starts at its current position. 10000
// bytes go as chunks of 4096, 4096 and 1808; if one fails, the chunks before it stay written.
LongInt TStream::CopyFrom(TStream* source, LongInt count) {
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    LongInt left = count;
    Byte chunk[4096];
    while (left > 0) {
        LongInt n = std::min<LongInt>(left, LongInt(sizeof chunk));
        source->ReadBuffer(chunk, n);
        WriteBuffer(chunk, n);
        left -= n;
    }
    return count;
}

LongInt TStream::Size() {
    // Measures by seeking to the end, then puts the position back.
    LongInt here = Seek(0, soFromCurrent);
    LongInt size = Seek(0, soFromEnd);
    Seek(here, soFromBeginning);
    return size;
}

LongInt TMemoryStream::Read(void* buffer, LongInt count) {
    LongInt avail = LongInt(bytes_.size()) - position_;
    // avail is negative when the position is past the end, and the clamp turns that into a read of
    // 0 bytes.
    LongInt n = std::max<LongInt>(0, std::min(count, avail));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, std::size_t(n));
    position_ += n;
    return n;
}

LongInt TMemoryStream::Write(const void* buffer, LongInt count) {
    if (count <= 0) return 0;
    std::size_t end = std::size_t(position_) + std::size_t(count);
    // Grows but never shrinks. Writing 2 bytes at position 10 of a 4-byte stream makes it 12 long,
    // with zeros in bytes 4 to 9.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, std::size_t(count));
    position_ += count;
    return count;
}

LongInt TMemoryStream::Seek(LongInt offset, Word origin) {
    LongInt base = origin == soFromCurrent ? position_ : origin == soFromEnd ? LongInt(bytes_.size()) : 0;
    // Only the lower bound is clamped; going past the end is allowed and changes no size until a
    // write.
    position_ = std::max<LongInt>(0, base + offset);
    return position_;
}

void TMemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}

void TMemoryStream::SetSize(LongInt value) {
    bytes_.resize(std::size_t(std::max<LongInt>(0, value)));
    // Shrinking pulls the position back to the new end; growing leaves it alone and adds zero
    // bytes.
    position_ = std::min(position_, LongInt(bytes_.size()));
}

void TMemoryStream::LoadFromStream(TStream* stream) {
    // Takes the whole source wherever it stood, replacing the old contents.
    stream->SetPosition(0);
    LongInt n = stream->Size();
    bytes_.assign(std::size_t(n), 0);
    if (n > 0) stream->ReadBuffer(bytes_.data(), n);
    position_ = 0;
}

void TMemoryStream::SaveToStream(TStream* stream) {
    // Writes everything from the first byte, whatever position_ is, and leaves position_ unmoved.
    if (!bytes_.empty()) stream->WriteBuffer(bytes_.data(), LongInt(bytes_.size()));
}

TResourceStream::TResourceStream(HINSTANCE instance, LPCSTR name, LPCSTR kind) {
    (void)instance;  // the program has one module
    const win16::Resource* r = win16::find_resource(name, kind ? std::string_view(kind) : std::string_view());
    if (!r) throw EResNotFound(std::string("Resource ") + name + " not found");
    // The bytes are pointed at, not copied, so the resource must outlive the stream.
    data_ = r->bytes.data();
    size_ = LongInt(r->bytes.size());
}

LongInt TResourceStream::Read(void* buffer, LongInt count) {
    LongInt n = std::max<LongInt>(0, std::min(count, size_ - position_));
    if (n > 0) std::memcpy(buffer, data_ + position_, std::size_t(n));
    position_ += n;
    return n;
}

// Throws instead of returning 0, so WriteBuffer with a non-zero count raises this error and not
// its own.
LongInt TResourceStream::Write(const void*, LongInt) { throw EStreamError("Can't write to a read-only resource stream"); }

LongInt TResourceStream::Seek(LongInt offset, Word origin) {
    LongInt base = origin == soFromCurrent ? position_ : origin == soFromEnd ? size_ : 0;
    position_ = std::max<LongInt>(0, base + offset);
    return position_;
}
