/*
 * Defaults for file systems lacking an optional operation: writing and renaming are refused with a
 * warning, while mapping returns null without a log line, since callers can still read through a
 * stream.
 */
#include "qx/IFileSystem.h"

#include "qx/log/LogBuffer.h"

namespace qx {

bool IFileSystem::WriteFileAtomically(const String& path, const void* /*bytes*/, int /*count*/)
{
    QX_LOG(log::warn) << "FileSystem: crash-safe write not offered here, refusing " << path << "\n";
    return false;
}

bool IFileSystem::RenameFile(const String& from, const String& /*to*/)
{
    QX_LOG(log::warn) << "FileSystem: renaming not offered here, refusing " << from << "\n";
    return false;
}

MappedFilePtr IFileSystem::MapFile(const String& /*path*/)
{
    return MappedFilePtr();
}

PrivateMappedFilePtr IFileSystem::MapFilePrivate(const String& /*path*/)
{
    return PrivateMappedFilePtr();
}

}  // namespace qx
