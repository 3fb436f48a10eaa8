#pragma once
// A tree of files reached by "/"-separated wide-string paths: the platform's
// real file system (qx::PosixFileSystem) and the virtual one over it
// (qx::VFS). Streams come back under unique ownership, null on failure.
//
// Saving data that must survive a crash or a full disk: call
// WriteFileAtomically with the complete contents (for example bytes
// gathered in a qx::MemoryBuffer through a qx::MemoryBufferStream). It
// writes a temporary file beside the target, checks every write, flushes and
// syncs it, and only then renames it over the target; on any failure it
// returns false and the old file is left as it was. A plain
// OpenOutputStream truncates the target at once and is not safe for saves.

#include <boost/function.hpp>

#include "qx/FileInfo.h"
#include "qx/IInputStream.h"
#include "qx/IOutputStream.h"
#include "qx/MappedFile.h"
#include "qx/QXString.h"

namespace qx {

class IFileSystem {
public:
    using FileInfo = qx::FileInfo;
    // Receives the bare name (not the path) of one directory entry.
    using ForEachCallback = boost::function<void(const String& name)>;

    virtual ~IFileSystem() {}

    virtual InputStreamPtr OpenInputStream(const String& path) = 0;
    // Replaces the file's contents.
    virtual OutputStreamPtr OpenOutputStream(const String& path) = 0;
    // Writes after the existing contents.
    virtual OutputStreamPtr OpenOutputStreamAppend(const String& path) = 0;
    // One call per entry of the directory, in the file system's listing
    // order; none for a missing directory.
    virtual void ForEach(const String& path, const ForEachCallback& callback) = 0;
    // True and the record filled when the entry exists; false and the record
    // untouched otherwise.
    virtual bool GetFileInfo(const String& path, FileInfo& info) = 0;

    // Crash-safe replacement of a whole file (see above). True only when the
    // new contents are completely on disk under the path. A file system that
    // cannot do this refuses with a log line; this default does.
    virtual bool WriteFileAtomically(const String& path, const void* bytes, int count);
    // Moves a file to another name of this file system in one step,
    // replacing a file already there. False when the file is missing or the
    // move cannot be made; this default refuses with a log line.
    virtual bool RenameFile(const String& from, const String& to);
    // The whole file mapped read-only into memory, for readers that parse
    // it in place; null where it cannot be (a file system that does not map
    // files, as this default, a missing or empty file, one past the streams'
    // int range). A caller falls back to OpenInputStream, which reads the
    // same file.
    virtual MappedFilePtr MapFile(const String& path);
    // The whole file mapped copy-on-write (MappedFile.h): the caller may
    // change the bytes in memory, the file never sees it. Null wherever
    // MapFile would be, and in this default.
    virtual PrivateMappedFilePtr MapFilePrivate(const String& path);

    IFileSystem() = default;
    IFileSystem(const IFileSystem&) = delete;
    IFileSystem& operator=(const IFileSystem&) = delete;
};

}  // namespace qx
