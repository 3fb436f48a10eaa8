#pragma once
// Typed little-endian reads over another input stream (borrowed). The four
// stream operations forward unchanged. A typed read succeeds only when all
// of the value's bytes arrived; otherwise it returns false and leaves the
// value untouched, so a truncated file never yields half a number.

#include "qx/IInputStream.h"

namespace qx {

class DataInputStream : private IInputStream {
public:
    explicit DataInputStream(IInputStream& source) : m_Source(&source) {}

    int GetSize() const override { return m_Source->GetSize(); }
    int Read(void* buffer, int count) override { return m_Source->Read(buffer, count); }
    int GetPosition() const override { return m_Source->GetPosition(); }
    bool SetPosition(int offset, SeekOffset origin) override { return m_Source->SetPosition(offset, origin); }
    using IInputStream::Read;
    using IInputStream::SeekOffset;
    using IInputStream::SeekStart;
    using IInputStream::SeekCurrent;
    using IInputStream::SeekEnd;

    // The wrapped stream as the plain interface, for code that takes one.
    IInputStream& GetStream() { return *m_Source; }

    bool ReadUInt8(uint8_t& value);
    bool ReadInt8(int8_t& value);
    bool ReadUInt16(uint16_t& value);
    bool ReadInt16(int16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadInt32(int32_t& value);
    bool ReadUInt64(uint64_t& value);
    bool ReadInt64(int64_t& value);
    bool ReadFloat(float& value);
    bool ReadDouble(double& value);

private:
    bool InternalReadExact(uint8_t* bytes, int count);

    IInputStream* m_Source;
};

}  // namespace qx
