#pragma once
// An output stream over an open C file, which it owns. Write reports the
// bytes the C library accepted; Close reports whether everything reached
// the file (fclose is where a delayed write error shows). The destructor
// closes a file still open, without a report.

#include <cstdio>

#include "qx/IOutputStream.h"

namespace qx {

class FileOutputStream : public IOutputStream {
public:
    // Takes the file over; a null file gives a stream that writes nothing.
    explicit FileOutputStream(FILE* file);
    ~FileOutputStream() override;

    int Write(const void* bytes, int count) override;
    bool Flush() override;
    int GetPosition() const override;
    bool SetPosition(int offset, SeekOffset origin) override;

    // False when any write failed or closing failed. Idempotent.
    bool Close();
    // True once a write came up short or a flush failed.
    bool HasFailed() const { return m_Failed; }
    // The open file, for the platform layer's sync; null once closed.
    FILE* GetFile() const { return m_File; }

private:
    FILE* m_File;
    bool m_Failed;
};

}  // namespace qx
