// Memory streams: sizing, clearing, loading from and saving to another stream, and CopyFrom.
#include <gtest/gtest.h>

#include <string>

#include "system/classlib/Streams.h"
#include "tests/support/HeadlessTest.h"

namespace {

std::string bytes_of(const TMemoryStream& s, LongInt size) {
    return std::string(reinterpret_cast<const char*>(s.Memory()), std::size_t(size));
}

TMemoryStream* filled(TMemoryStream& s, const std::string& text) {
    s.WriteBuffer(text.data(), LongInt(text.size()));
    return &s;
}

using MemoryStreams = HeadlessTest;

// SetSize keeps the bytes it still holds and zero-fills what it adds; the position never lies
// past a shortened end. Clear leaves nothing and the position at 0.
TEST_F(MemoryStreams, SetSizeAndClearKeepPositionAndBytesConsistent) {
    TMemoryStream s;
    filled(s, "win386.swp");
    EXPECT_EQ(s.Position(), 10);
    s.SetSize(6);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(bytes_of(s, 6), "win386");
    s.SetSize(8);
    EXPECT_EQ(bytes_of(s, 8), std::string("win386\0\0", 8));
    EXPECT_EQ(s.Position(), 6) << "growing does not move it";
    s.SetSize(-3);
    EXPECT_EQ(s.Size(), 0);
    filled(s, "abc");
    s.Clear();
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Position(), 0);
}

// LoadFromStream takes the whole source, from its start whatever its position, and leaves this
// stream at 0; SaveToStream writes every byte at the target's position.
TEST_F(MemoryStreams, LoadFromStreamTakesAllAndSaveToStreamWritesAll) {
    TMemoryStream source, s;
    filled(source, "0123456789");
    source.SetPosition(7);
    filled(s, "old contents that are longer");
    s.LoadFromStream(&source);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Position(), 0);
    EXPECT_EQ(bytes_of(s, 10), "0123456789");

    TMemoryStream target;
    filled(target, "ab");
    s.SaveToStream(&target);
    EXPECT_EQ(target.Size(), 12);
    EXPECT_EQ(bytes_of(target, 12), "ab0123456789");
    EXPECT_EQ(s.Position(), 0) << "saving does not read through the stream's own position";

    TMemoryStream empty;
    empty.SaveToStream(&target);
    EXPECT_EQ(target.Size(), 12);
}

// CopyFrom copies count bytes from the source's position; 0 means the whole source from its start.
// A source that runs short raises the read error and reports it as such.
TEST_F(MemoryStreams, CopyFromCopiesCountBytesOrTheWholeSourceForZero) {
    TMemoryStream source, target;
    filled(source, "ABCDEFGH");
    source.SetPosition(2);
    EXPECT_EQ(target.CopyFrom(&source, 3), 3);
    EXPECT_EQ(bytes_of(target, 3), "CDE");
    EXPECT_EQ(source.Position(), 5);
    EXPECT_EQ(target.CopyFrom(&source, 0), 8);
    EXPECT_EQ(target.Size(), 11);
    EXPECT_EQ(bytes_of(target, 11), "CDEABCDEFGH");
    source.SetPosition(6);
    EXPECT_THROW(target.CopyFrom(&source, 5), EReadError);

    std::string big(10000, 'x');
    big[9999] = 'y';
    TMemoryStream large, copy;
    filled(large, big);
    EXPECT_EQ(copy.CopyFrom(&large, 0), 10000) << "more than one chunk";
    EXPECT_EQ(bytes_of(copy, 10000), big);
}

}  // namespace
