// Streams of bytes: the abstract TStream, TMemoryStream and the read-only TResourceStream.
#pragma once

#include <vector>

#include "system/classlib/Classes.h"

BRINDLOW_EXCEPTION_CLASS(EStreamError, Exception);
BRINDLOW_EXCEPTION_CLASS(EWriteError, Exception);  // "Stream write error"
BRINDLOW_EXCEPTION_CLASS(EResNotFound, Exception);  // "Resource NAME not found"

constexpr Word soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2;

class TStream : public TObject {
public:
    const char* ClassName() const override { return "TStream"; }

    // Move up to count bytes and return how many were moved.
    virtual LongInt Read(void* buffer, LongInt count) = 0;
    virtual LongInt Write(const void* buffer, LongInt count) = 0;
    // Returns the new position.
    virtual LongInt Seek(LongInt offset, Word origin) = 0;

    // Exactly count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, LongInt count);
    void WriteBuffer(const void* buffer, LongInt count);
    // Copies count bytes from source's position on; count 0 copies the whole of source.
    LongInt CopyFrom(TStream* source, LongInt count);

    LongInt Position() { return Seek(0, soFromCurrent); }
    void SetPosition(LongInt value) { Seek(value, soFromBeginning); }
    LongInt Size();
};

class TMemoryStream : public TStream {
public:
    const char* ClassName() const override { return "TMemoryStream"; }

    LongInt Read(void* buffer, LongInt count) override;
    LongInt Write(const void* buffer, LongInt count) override;
    LongInt Seek(LongInt offset, Word origin) override;

    void Clear();
    void SetSize(LongInt value);
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream);
    const Byte* Memory() const { return bytes_.data(); }

private:
    std::vector<Byte> bytes_;
    LongInt position_ = 0;
};

// The bytes of a resource of the program, found by name and, when kind is given, by the kind of
// file it is (".bmp", ".ico", ".txt"). Writing raises EStreamError.
class TResourceStream : public TStream {
public:
    // Raises EResNotFound "Resource NAME not found" when the program has no such resource.
    TResourceStream(HINSTANCE instance, LPCSTR name, LPCSTR kind = nullptr);
    const char* ClassName() const override { return "TResourceStream"; }

    LongInt Read(void* buffer, LongInt count) override;
    LongInt Write(const void* buffer, LongInt count) override;
    LongInt Seek(LongInt offset, Word origin) override;

private:
    const Byte* data_ = nullptr;
    LongInt size_ = 0;
    LongInt position_ = 0;
};
