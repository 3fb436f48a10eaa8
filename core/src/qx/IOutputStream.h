#pragma once
// The engine's byte sink. Streams handed out by file systems are owned by the
// receiver (qx::OutputStreamPtr).
//
// Write returns the bytes actually written; anything less than the count
// means the sink failed (a full disk, a size limit) and the caller must not
// treat the data as saved. Flush reports whether buffered bytes reached the
// underlying file. For a save that must survive a crash or a full disk use
// qx::IFileSystem::WriteFileAtomically instead of a plain output stream.

#include <memory>

namespace qx {

class IOutputStream {
public:
    // Same values as qx::IInputStream::SeekOffset and the C library.
    enum SeekOffset : int {
        SeekStart = 0,
        SeekCurrent = 1,
        SeekEnd = 2,
    };

    virtual ~IOutputStream() {}

    // Writes count bytes and returns how many were written (0..count).
    virtual int Write(const void* bytes, int count) = 0;
    // True when everything written so far has been handed to the sink.
    virtual bool Flush() = 0;
    virtual int GetPosition() const = 0;
    virtual bool SetPosition(int offset, SeekOffset origin) = 0;

    IOutputStream() = default;
    IOutputStream(const IOutputStream&) = delete;
    IOutputStream& operator=(const IOutputStream&) = delete;
};

using OutputStreamPtr = std::unique_ptr<IOutputStream>;

}  // namespace qx
