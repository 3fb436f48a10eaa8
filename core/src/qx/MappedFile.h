#pragma once
// A whole file's bytes mapped read-only into memory, for readers that parse
// a file where it lies instead of copying it through a stream buffer. A file
// system that can map files hands one out (IFileSystem::MapFile); the bytes
// stay valid for the object's life. MappedFileInputStream reads them as a
// stream and keeps the mapping alive until it is destroyed.
//
// PrivateMappedFile is the same file mapped copy-on-write, for a reader
// that keeps working on the bytes in place and may change them: changes
// stay in this process's memory (only the pages changed take memory of
// their own) and never reach the file.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "qx/MemoryInputStream.h"

namespace qx {

class MappedFile {
public:
    virtual ~MappedFile() {}

    virtual const uint8_t* GetBytes() const = 0;
    // Never 0: an empty file is not mapped.
    virtual size_t GetSize() const = 0;
};

using MappedFilePtr = std::unique_ptr<const MappedFile>;

class PrivateMappedFile {
public:
    virtual ~PrivateMappedFile() {}

    virtual uint8_t* GetBytes() const = 0;
    // Never 0: an empty file is not mapped.
    virtual size_t GetSize() const = 0;
};

using PrivateMappedFilePtr = std::unique_ptr<PrivateMappedFile>;

class MappedFileInputStream : public MemoryInputStream {
public:
    // A null file gives an empty stream.
    explicit MappedFileInputStream(MappedFilePtr file);
    ~MappedFileInputStream() override;

private:
    MappedFilePtr m_File;
};

}  // namespace qx
