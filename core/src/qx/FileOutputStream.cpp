/*
 * Writes through a C file and remembers trouble in m_Failed, which nothing here resets. Flush and
 * Close therefore answer for the stream's whole life, not just for their own call.
 */
#include "qx/FileOutputStream.h"

#include <climits>

namespace qx {

FileOutputStream::FileOutputStream(FILE* file) : m_File(file), m_Failed(file == nullptr) {}

FileOutputStream::~FileOutputStream()
{
    if (m_File)
        std::fclose(m_File);
}

int FileOutputStream::Write(const void* bytes, int count)
{
    if (!m_File || !bytes || count <= 0)
        return 0;
    const size_t put = std::fwrite(bytes, 1, static_cast<size_t>(count), m_File);
    if (put != static_cast<size_t>(count))
        m_Failed = true;
    return static_cast<int>(put);
}

bool FileOutputStream::Flush()
{
    if (!m_File)
        return false;
    if (std::fflush(m_File) != 0)
        m_Failed = true;
    // After an earlier short write this is false even when fflush succeeds.
    return !m_Failed;
}

int FileOutputStream::GetPosition() const
{
    if (!m_File)
        return 0;
    const long at = std::ftell(m_File);
    return at >= 0 && at <= INT_MAX ? static_cast<int>(at) : -1;
}

bool FileOutputStream::SetPosition(int offset, SeekOffset origin)
{
    if (!m_File)
        return false;
    return std::fseek(m_File, offset, static_cast<int>(origin)) == 0;
}

bool FileOutputStream::Close()
{
    if (!m_File)
        return !m_Failed;
    if (std::fclose(m_File) != 0)
        m_Failed = true;
    // fclose ends the FILE even when it reports an error, so the pointer is dropped either way;
    // the destructor then cannot close it twice.
    m_File = nullptr;
    return !m_Failed;
}

}  // namespace qx
