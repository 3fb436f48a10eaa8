#pragma once
// An input stream over an open C file, which it owns and closes. Made by the
// platform file system with the size it learned when opening.

#include <cstdio>

#include "qx/IInputStream.h"

namespace qx {

class FileInputStream : public IInputStream {
public:
    using IInputStream::Read;

    // Takes the file over; a null file gives an empty stream.
    FileInputStream(FILE* file, int size);
    ~FileInputStream() override;

    int GetSize() const override;
    int Read(void* buffer, int count) override;
    int GetPosition() const override;
    // The C library's seek, origin passed on unchanged; false when it fails
    // (a negative target, an unknown origin).
    bool SetPosition(int offset, SeekOffset origin) override;

private:
    FILE* m_File;
    int m_Size;
};

}  // namespace qx
