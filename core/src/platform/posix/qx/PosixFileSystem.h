#pragma once
// The device's real file system behind qx::IFileSystem. Paths are absolute
// device paths as wide strings; each is handed to the system as UTF-8,
// unchanged (no relative parts are resolved here; the VFS normalizes).
//
// The files and folders it makes hold the player's data (saves, options,
// credentials), so they are private to the user: folders 0700, files 0600.
//
// Failures to open or list are silent and show only in the result: the VFS
// probes for variant files and missing entries all the time. The crash-safe
// write logs why it failed.
//
// The object has no state; any thread may call it. Two threads writing the
// same file at once are not coordinated here.

#include "qx/IFileSystem.h"

namespace qx {

class PosixFileSystem : public IFileSystem {
public:
    // Permission bits of what this file system creates.
    static constexpr unsigned kDirectoryMode = 0700;
    static constexpr unsigned kFileMode = 0600;

    PosixFileSystem() = default;
    ~PosixFileSystem() override {}

    // Null for a missing entry, a folder or a file that cannot be opened.
    InputStreamPtr OpenInputStream(const String& path) override;
    // Mode "wb" through the two-argument form.
    OutputStreamPtr OpenOutputStream(const String& path) override;
    // Mode "ab" through the two-argument form.
    OutputStreamPtr OpenOutputStreamAppend(const String& path) override;
    // Calls the callback with each entry's name in the system's order,
    // skipping "." and every name that begins with "..".
    void ForEach(const String& path, const ForEachCallback& callback) override;
    bool GetFileInfo(const String& path, FileInfo& info) override;
    // mmap(2) of the whole file, read-only and private, its pages made
    // present at once. Null, as the interface says, for a missing entry, a
    // folder, an empty file or one past the int range; a map that fails is
    // logged.
    MappedFilePtr MapFile(const String& path) override;
    // The same map, then opened to writes in memory (copy-on-write), or
    // null where MapFile is.
    PrivateMappedFilePtr MapFilePrivate(const String& path) override;
    // Makes the parent folder when missing (parents first), then opens with
    // a C library mode ("wb", "ab", "r+b", ...). A new file gets kFileMode.
    // Null when the folder cannot be made, the mode is not one the C library
    // knows, or the open fails.
    virtual OutputStreamPtr OpenOutputStream(const String& path, const char* mode);

    // Writes "<path>.tmp.XXXXXX" beside the target with every write checked,
    // syncs it, renames it over the target and syncs the folder. On any
    // failure (a full disk, a size limit, a missing permission) the
    // temporary file is removed, the old file is untouched and the result is
    // false.
    bool WriteFileAtomically(const String& path, const void* bytes, int count) override;
    // rename(2), then a sync of the target's folder so that the move
    // survives a crash. A missing source is false without a log line (like
    // any missing entry); any other failure is logged.
    bool RenameFile(const String& from, const String& to) override;

    // Makes the folder, and its missing parents first, with kDirectoryMode.
    // False when it exists already, the path has no "/" or a parent cannot
    // be made.
    bool CreateDirectory(const String& path);
};

}  // namespace qx
