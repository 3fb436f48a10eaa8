/*
 * The path overloads open a file, wrap it in a read buffer and pass it to the stream overload,
 * which parses the top chunk; every failure comes back as an empty pointer.
 */
#include "qx/IFFCodec.h"

#include "qx/BufferedInputStream.h"
#include "qx/DataInputStreamSwapEndian.h"
#include "qx/IFFLog.h"
#include "qx/VFS.h"

namespace qx {

IFFChunk::Ptr IFFCodec::Load(InputStreamPtr stream)
{
    if (!stream) {
        QX_LOG(iff::g_LogWarning) << "IFF: no stream to load from\n";
        return IFFChunk::Ptr();
    }
    // Chunk bodies are copied into the tree, so the stream can be deleted on return.
    DataInputStreamSwapEndian in(*stream);
    bool failed = false;
    IFFChunk::Ptr top = IFFChunk::Load(in, nullptr, failed);
    if (failed)
        return IFFChunk::Ptr();
    return top;
}

IFFChunk::Ptr IFFCodec::Load(const String& path)
{
    VFS* vfs = VFS::GetVFS();
    if (!vfs) {
        QX_LOG(iff::g_LogWarning) << "IFF: no file system to open " << path << "\n";
        return IFFChunk::Ptr();
    }
    return Load(*vfs, path);
}

IFFChunk::Ptr IFFCodec::Load(IFileSystem& fileSystem, const String& path)
{
    InputStreamPtr file = fileSystem.OpenInputStream(path);
    if (!file) {
        QX_LOG(iff::g_LogWarning) << "IFF: cannot open " << path << "\n";
        return IFFChunk::Ptr();
    }
    IFFChunk::Ptr top = Load(InputStreamPtr(new BufferedInputStream(std::move(file), kReadBufferBytes)));
    // The parser has already logged the reason and offset; this adds the path, which it never
    // sees.
    if (!top)
        QX_LOG(iff::g_LogWarning) << "IFF: " << path << " is not a valid chunk file\n";
    return top;
}

}  // namespace qx
