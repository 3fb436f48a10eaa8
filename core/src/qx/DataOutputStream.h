#pragma once
// Typed little-endian writes over another output stream (borrowed). The
// four stream operations forward unchanged. Each typed write returns true
// only when all of the value's bytes were written, so a save can stop at the
// first failure instead of reporting a truncated file as written.

#include "qx/IOutputStream.h"

#include <cstdint>

namespace qx {

class DataOutputStream : private IOutputStream {
public:
    explicit DataOutputStream(IOutputStream& sink) : m_Sink(&sink) {}

    int Write(const void* bytes, int count) override { return m_Sink->Write(bytes, count); }
    bool Flush() override { return m_Sink->Flush(); }
    int GetPosition() const override { return m_Sink->GetPosition(); }
    bool SetPosition(int offset, SeekOffset origin) override { return m_Sink->SetPosition(offset, origin); }
    using IOutputStream::SeekOffset;
    using IOutputStream::SeekStart;
    using IOutputStream::SeekCurrent;
    using IOutputStream::SeekEnd;

    IOutputStream& GetStream() { return *m_Sink; }

    // True when all count bytes were written.
    bool WriteBytes(const void* bytes, int count);
    bool WriteUInt8(uint8_t value);
    bool WriteInt8(int8_t value);
    bool WriteUInt16(uint16_t value);
    bool WriteInt16(int16_t value);
    bool WriteUInt32(uint32_t value);
    bool WriteInt32(int32_t value);
    bool WriteUInt64(uint64_t value);
    bool WriteInt64(int64_t value);
    bool WriteFloat(float value);
    bool WriteDouble(double value);

private:
    IOutputStream* m_Sink;
};

}  // namespace qx
