/*
 * Reads and seeks in a C file held until destruction. The size is kept as given, not measured
 * again; without a file it is 0.
 */
#include "qx/FileInputStream.h"

#include <climits>

namespace qx {

FileInputStream::FileInputStream(FILE* file, int size) : m_File(file), m_Size(file ? size : 0) {}

FileInputStream::~FileInputStream()
{
    if (m_File)
        std::fclose(m_File);
}

int FileInputStream::GetSize() const
{
    return m_Size;
}

int FileInputStream::Read(void* buffer, int count)
{
    if (!m_File || !buffer || count <= 0)
        return 0;
    // A short count means end of file or a read error; the two look alike here.
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), m_File));
}

int FileInputStream::GetPosition() const
{
    if (!m_File)
        return 0;
    const long at = std::ftell(m_File);
    // A position past INT_MAX gives -1, like an ftell error.
    return at >= 0 && at <= INT_MAX ? static_cast<int>(at) : -1;
}

bool FileInputStream::SetPosition(int offset, SeekOffset origin)
{
    if (!m_File)
        return false;
    return std::fseek(m_File, offset, static_cast<int>(origin)) == 0;
}

}  // namespace qx
