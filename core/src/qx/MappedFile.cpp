/*
 * Feeds a mapping's bytes to the memory stream base.
 */
#include "qx/MappedFile.h"

namespace qx {

// The base initializes first, reading file before the move empties it.
MappedFileInputStream::MappedFileInputStream(MappedFilePtr file)
    : MemoryInputStream(file ? file->GetBytes() : nullptr, file ? file->GetSize() : 0), m_File(std::move(file))
{
}

MappedFileInputStream::~MappedFileInputStream() {}

}  // namespace qx
