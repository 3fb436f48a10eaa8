#pragma once
// One tree of absolute "/"-separated paths over several real file systems.
// A mount attaches a directory (or a file) of a file system at a VFS path; a
// later mount at the same or an overlapping place is laid over the earlier
// ones file by file: its files replace files of the same name, directories
// present in both are merged, recursively. Each directory is listed once, at
// mount time, where mounts overlap; elsewhere a lookup walks the explicit
// part of the tree and hands the rest of the path to the real file system.
//
// Reading tries resolution variants first: with a content scale of 2,
// "/pub/i.png" is looked for as "i~2x.png" in the mount that resolves the
// path, then as "i.png". Variants are never looked for in other mounts.
//
// Writing goes to the mount that resolves the path when that mount is
// writable. When it is read-only (the defaults shipped in the bundle), or
// the path is new under a merged directory, the write goes to the latest
// writable mount laid over that place (the documents folder), and the new
// file joins the tree so that it can be read back at once. A read-only
// mount is never written. The start-up mounts read:
//     vfs->Mount(fs, bundle + "/published/var", L"/var", qx::VFS::ReadOnly);
//     vfs->Mount(fs, documents + "/var", L"/var", qx::VFS::ReadWrite);
//     vfs->Mount(fs, bundle, L"/", qx::VFS::ReadOnly);
//     vfs->Mount(fs, bundle + "/published_ipad", L"/published", qx::VFS::ReadOnly);
// Saves go through WriteFileAtomically (see qx::IFileSystem).
//
// Mounting, lookups and writes may come from the game thread, loader tasks
// and the start-up task at once, so every public operation holds the
// tree's lock (ForEach calls its callback after letting go of it).

#include <boost/shared_ptr.hpp>

#include "qx/IFileSystem.h"
#include "qx/OrvoSTL.h"
#include "qx/ThreadLock.h"
#include "qx/log/LogBuffer.h"

namespace qx {

class VFS : public IFileSystem {
public:
    enum MountAccess {
        ReadWrite = 0,
        ReadOnly = 1,
    };

    VFS();
    ~VFS() override;

    // The one instance, made on first use and deleted by qx::System::Shutdown;
    // null once shutdown has deleted it.
    static VFS* GetVFS();

    // Lays the file system's directory (or file) at fsPath over the tree at
    // vfsPath. A vfsPath that normalizes to nothing means the root. A null
    // file system is refused with a log line.
    void Mount(const boost::shared_ptr<IFileSystem>& fileSystem, const String& fsPath, const String& vfsPath,
               MountAccess access = ReadWrite);
    // Takes away every mount made at exactly vfsPath (as normalized), so
    // that what they laid over shows again; the others stay, in their
    // order. The number of mounts taken away.
    int Unmount(const String& vfsPath);

    InputStreamPtr OpenInputStream(const String& path) override;
    // The file OpenInputStream would open (variants first), mapped by its
    // mount's file system, outside the tree's lock (mapping reads the file
    // in); null when that file system does not map it.
    MappedFilePtr MapFile(const String& path) override;
    // The same file mapped copy-on-write by its mount's file system, where
    // that mount is read-only; null for a file of a writable mount. A map
    // kept for long must not lose its pages: a file this process may write
    // could be cut short under it by a plain stream, which truncates.
    PrivateMappedFilePtr MapFilePrivate(const String& path) override;
    OutputStreamPtr OpenOutputStream(const String& path) override;
    OutputStreamPtr OpenOutputStreamAppend(const String& path) override;
    OutputStreamPtr OpenOutputStream(const String& path, bool append);
    // A C mode string would silently convert to the append flag.
    OutputStreamPtr OpenOutputStream(const String& path, const char* mode) = delete;
    void ForEach(const String& path, const ForEachCallback& callback) override;
    bool GetFileInfo(const String& path, FileInfo& info) override;
    // Crash-safe replacement of a whole file, on the mount a write would use.
    bool WriteFileAtomically(const String& path, const void* bytes, int count) override;
    // Within one writable mount only: the file must resolve to the mount the
    // new name would be written to (a move between file systems is refused
    // with a log line).
    bool RenameFile(const String& from, const String& to) override;

    // Drops every mount and every node below the root; the content scale
    // stays.
    void Clear();

    // The content scale whose variant files are preferred; 1 (the default)
    // prefers none. The platform sets the device's scale once it exists.
    // Values below 1 are refused with a log line.
    void SetContentScale(int scale);
    int GetContentScale() const;
    orvostl::vector<String> GetVariants() const;

private:
    struct MountNode {
        boost::shared_ptr<IFileSystem> fileSystem;
        String fsPath;
        String vfsPath;
        MountAccess access;
    };

    struct Node {
        using Children = std::vector<Node*, StdAllocator<Node*>>;

        Node(const String& nodeName, Node* parentNode);
        ~Node();
        bool IsNamed(const String& other) const;
        void ClearChildren();

        String name;
        Node* parent;
        Children children;
        MountNode* mount;
    };

    Node* FindMountedNode(const String& path) const;
    Node* FindChild(Node* node, const String& name) const;
    String GetFSPath(const MountNode* mount, const String& path) const;
    // The mount that holds a file to read at path (normalized here) and the
    // file's path in its file system; null when none does.
    MountNode* InternalResolve(const String& path, String& fsPath) const;
    // The mount's file system and its path of the file OpenInputStream
    // would open, for mapping; null when no mount holds the path.
    boost::shared_ptr<IFileSystem> InternalFileToMap(const String& path, String& fsPath, MountAccess& access);
    Node* Create(const String& path);
    Node* CreateChild(Node* node, const String& name);
    void Split(Node* node, const String& path);
    void SplitChild(Node* node, MountNode* mount, const String& name);
    void Overlay(Node* node, MountNode* mount, const String& fsPath, const String& vfsPath);
    void OverlayChild(Node* node, MountNode* mount, const String& fsDirectory, const String& vfsDirectory,
                      const String& name);

    // The mount a write of the normalized path goes to, or null (logged).
    MountNode* InternalFindWriteMount(const String& path, Node*& resolved);
    // Points the path's node at the mount that now holds its file.
    void InternalAddFileNode(const String& path, MountNode* mount);
    static bool InternalCovers(const MountNode* mount, const String& path);

    log::LogBuffer m_Log;
    orvostl::vector<String> m_Variants;
    int m_ContentScale;
    orvostl::vector<MountNode*> m_Mounts;
    Node m_Root;
    mutable ThreadLock m_Lock;
};

}  // namespace qx
