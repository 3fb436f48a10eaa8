#pragma once
// The engine's byte source. Everything read from a file or a block of memory
// comes through this interface; streams handed out by file systems are owned
// by the receiver (qx::InputStreamPtr).
//
// Streams report no errors other than through their counts: a short or empty
// Read is the only sign of an exhausted or failed source, so callers check
// the counts they need.
//
// Derived classes that override Read(void*, int) should add
// `using qx::IInputStream::Read;` so that the read-all overload stays visible.

#include <cstdint>
#include <memory>
#include <vector>

namespace qx {

class IInputStream {
public:
    // Seek origins; the values equal the C library's SEEK_SET, SEEK_CUR and
    // SEEK_END so that file streams pass them on unchanged.
    enum SeekOffset : int {
        SeekStart = 0,
        SeekCurrent = 1,
        SeekEnd = 2,
    };

    // Size of one pass of the read-all helper when the size is unknown.
    static constexpr int kReadAllChunkBytes = 4096;

    virtual ~IInputStream() {}

    // Total length in bytes, or -1 when the stream cannot tell.
    virtual int GetSize() const = 0;
    // Copies up to count bytes to buffer and advances by the number copied,
    // which it returns: 0 at the end, never negative. A negative count or a
    // null buffer copies nothing.
    virtual int Read(void* buffer, int count) = 0;
    // Byte offset from the start, or -1 when unknown.
    virtual int GetPosition() const = 0;
    // Moves the position; false when the move was refused (an unknown origin,
    // a target the stream cannot reach). Memory streams clamp into range.
    virtual bool SetPosition(int offset, SeekOffset origin) = 0;

    // Reads the rest of the stream. When size and position are known the
    // vector is replaced by the remaining bytes (one allocation); otherwise
    // the bytes are appended to what the vector held. Either way the vector
    // ends exactly after the last byte that arrived, so a short read never
    // leaves zero padding that looks like data. Returns the bytes read.
    template <class Allocator>
    int Read(std::vector<uint8_t, Allocator>& out);

    IInputStream() = default;
    IInputStream(const IInputStream&) = delete;
    IInputStream& operator=(const IInputStream&) = delete;
};

using InputStreamPtr = std::unique_ptr<IInputStream>;

template <class Allocator>
int IInputStream::Read(std::vector<uint8_t, Allocator>& out)
{
    const int size = GetSize();
    const int position = GetPosition();
    if (size >= 0 && position >= 0) {
        const int remaining = position < size ? size - position : 0;
        std::vector<uint8_t, Allocator> fresh(out.get_allocator());
        fresh.reserve(static_cast<size_t>(remaining));
        fresh.resize(static_cast<size_t>(remaining));
        // A file can shrink under us or fail part-way: keep what arrived.
        int total = 0;
        while (total < remaining) {
            const int wanted = remaining - total;
            const int got = Read(fresh.data() + total, wanted);
            if (got <= 0)
                break;
            total += got < wanted ? got : wanted;
        }
        fresh.resize(static_cast<size_t>(total));
        out.swap(fresh);
        return total;
    }

    int total = 0;
    for (;;) {
        // Growth is left to the vector (geometric), so a long stream of
        // unknown size is not copied once per chunk.
        const size_t start = out.size();
        out.resize(start + kReadAllChunkBytes);
        int got = Read(out.data() + start, kReadAllChunkBytes);
        if (got < 0)
            got = 0;
        if (got > kReadAllChunkBytes)
            got = kReadAllChunkBytes;
        out.resize(start + static_cast<size_t>(got));
        total += got;
        if (got != kReadAllChunkBytes)
            break;
    }
    return total;
}

// Reads exactly `count` bytes, going on after short reads; false when the
// stream ends or fails first (what arrived stays in `bytes`).
inline bool ReadExact(IInputStream& source, void* bytes, int count)
{
    uint8_t* out = static_cast<uint8_t*>(bytes);
    int total = 0;
    while (total < count) {
        const int got = source.Read(out + total, count - total);
        if (got <= 0)
            return false;
        total += got;
    }
    return true;
}

}  // namespace qx
