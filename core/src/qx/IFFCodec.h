#pragma once
// Loads whole IFF files into chunk trees (qx::IFFChunk). The engine's older
// binary files (particle effects, animation clip tables) are one "FORM"
// chunk each; callers find chunks by name and read them through memory
// streams.

#include "qx/IFFChunk.h"
#include "qx/IFileSystem.h"
#include "qx/IInputStream.h"
#include "qx/QXString.h"

namespace qx {

class IFFCodec {
public:
    // The top chunk, or empty when the stream does not hold a valid chunk
    // tree (the reason goes to the "qx::IFF" warning channel). The top chunk
    // must be a group; bytes after it are ignored. The stream is deleted
    // when loading ends.
    static IFFChunk::Ptr Load(InputStreamPtr stream);
    // Opens the path in the virtual file system and reads it through a
    // read buffer of kReadBufferBytes; empty when the file cannot be opened
    // or is not a valid chunk tree.
    static IFFChunk::Ptr Load(const String& path);
    // The same through another file system.
    static IFFChunk::Ptr Load(IFileSystem& fileSystem, const String& path);

    // Files are read in 4 KiB pieces: the many 4-byte header reads then
    // cost a memory copy each rather than a C library call.
    static constexpr int kReadBufferBytes = 4096;

    IFFCodec() = delete;
};

}  // namespace qx
