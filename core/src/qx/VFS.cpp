/*
 * Maps one tree of virtual paths onto several mounted file systems. A tree node either carries a
 * mount, which then answers for everything below it, or is a plain directory whose children are
 * listed one by one; a node with a mount has no children. Lookups walk down to the first node with
 * a mount, turn the rest of the path into a path of that file system and pass the request on.
 * Mounting over existing content breaks a mounted directory into child nodes so that entries of
 * both sides show, the later mount winning. One recursive lock guards the tree, the mount list and
 * the content scale.
 */
#include "qx/VFS.h"

#include <algorithm>
#include <vector>

#include "qx/Path.h"
#include "qx/PathComponentIterator.h"
#include "qx/SystemShutdown.h"

namespace qx {

namespace {
const wchar_t kRootPath[] = L"/";
}

// ---- nodes -----------------------------------------------------------------

VFS::Node::Node(const String& nodeName, Node* parentNode)
    : name(nodeName), parent(parentNode), children(StdAllocator<Node*>("VFS::Node", "vfs")), mount(nullptr)
{
}

VFS::Node::~Node()
{
    // Deletes the whole subtree, since each child's destructor does the same. The mount is left
    // alone: nodes only point at mounts, and m_Mounts owns them.
    ClearChildren();
}

bool VFS::Node::IsNamed(const String& other) const
{
    return name.size() == other.size() && name == other;
}

// Leaves this node's own mount as it is, so callers that empty a node for good reset the mount
// themselves.
void VFS::Node::ClearChildren()
{
    for (Node* child : children)
        delete child;
    children.clear();
}

// ---- life ------------------------------------------------------------------

VFS::VFS() : m_Log("VFS", &log::warn, true, false), m_ContentScale(1), m_Root(String(), nullptr) {}

VFS::~VFS()
{
    Clear();
}

VFS* VFS::GetVFS()
{
    // Loader tasks may ask first, so the making is guarded; the holder
    // deletes the instance at engine shutdown. The lock is never destroyed:
    // static destructors may still ask after this file's statics are gone.
    static ThreadLock* makeLock = new ThreadLock;
    static SystemShutdownPointer<VFS>* holder = nullptr;
    ThreadLockGuard guard(*makeLock);
    if (!holder)
        holder = new SystemShutdownPointer<VFS>(new VFS);
    return holder->Get();
}

void VFS::SetContentScale(int scale)
{
    ThreadLockGuard guard(m_Lock);
    if (scale < 1) {
        QX_LOG(m_Log) << "VFS: content scale " << scale << " refused\n";
        return;
    }
    // A refused scale has returned by now, so the previous scale and its variants stay in force.
    // Scale 1 leaves the variant list empty, and only plain file names are tried; a scale of 2
    // puts a single variant in it.
    m_ContentScale = scale;
    m_Variants.clear();
    if (scale > 1)
        m_Variants.push_back(Path::ScaleVariant(scale));
}

int VFS::GetContentScale() const
{
    ThreadLockGuard guard(m_Lock);
    return m_ContentScale;
}

// Returns a copy, because SetContentScale may refill the list from another thread as soon as the
// lock is released.
orvostl::vector<String> VFS::GetVariants() const
{
    ThreadLockGuard guard(m_Lock);
    return m_Variants;
}

void VFS::Clear()
{
    ThreadLockGuard guard(m_Lock);
    // The nodes go before the mounts, so that no node is left pointing at a deleted mount. The
    // root is a member and cannot be deleted, which is why its mount is reset by hand.
    m_Root.ClearChildren();
    m_Root.mount = nullptr;
    for (MountNode* mount : m_Mounts)
        delete mount;
    m_Mounts.clear();
}

// ---- tree steps (the lock is held) -----------------------------------------

VFS::Node* VFS::FindChild(Node* node, const String& name) const
{
    if (name == L".")
        return node;
    // The root has no parent, so climbing above it yields null and the lookup fails.
    if (name == L"..")
        return node->parent;
    for (Node* child : node->children)
        if (child->IsNamed(name))
            return child;
    return nullptr;
}

// Returns the first node on the path that carries a mount, even when components remain; whether
// those exist is for the file system to say. Without such a node it returns the plain directory at
// the end of the path, or null when a component has no node. Callers must therefore test both the
// node and its mount.
VFS::Node* VFS::FindMountedNode(const String& path) const
{
    Node* node = const_cast<Node*>(&m_Root);
    // The loop tests a node only after stepping to it, so a mount on the root has to be caught
    // here.
    if (node->mount)
        return node;
    PathComponentIterator it(path);
    while (it.HasNext()) {
        node = FindChild(node, it.Next());
        if (!node || node->mount)
            return node;
    }
    return node;
}

// Replaces the mount point at the front of the path with the mount's own directory. With a mount
// of "res" at "/data", "/data/a.png" joins "res" and "/a.png"; with the mount at "/", the path
// "/a.png" joins "res" and "a.png". A path no longer than the mount point gives the mount's
// directory itself.
String VFS::GetFSPath(const MountNode* mount, const String& path) const
{
    if (path == mount->vfsPath || path.size() <= mount->vfsPath.size())
        return mount->fsPath;
    return Path::Join(mount->fsPath, path.substr(mount->vfsPath.size()));
}

// Finds or makes the node for a normalized path, recursing up to the root first. For "/a/b/c" it
// settles "/", "/a" and "/a/b" in that order, splitting each one that carries a mount, because a
// mounted node would hide the child about to be added. The entries already there stay reachable
// through the split.
VFS::Node* VFS::Create(const String& path)
{
    if (path.empty() || path == kRootPath)
        return &m_Root;
    const String parentPath = Path::Parent(path);
    Node* parent = Create(parentPath);
    Split(parent, parentPath);
    return CreateChild(parent, Path::Filename(path));
}

VFS::Node* VFS::CreateChild(Node* node, const String& name)
{
    for (Node* child : node->children)
        if (child->IsNamed(name))
            return child;
    Node* child = new Node(name, node);
    node->children.push_back(child);
    return child;
}

// Turns a mounted directory into a plain one with a child for each entry, all still served by the
// same mount. From then on the tree holds a fixed listing, so a file created there later needs a
// node of its own; InternalAddFileNode sees to that.
void VFS::Split(Node* node, const String& path)
{
    MountNode* former = node->mount;
    if (!former)
        return;
    former->fileSystem->ForEach(GetFSPath(former, path),
                                [this, node, former](const String& name) { SplitChild(node, former, name); });
    node->mount = nullptr;
}

void VFS::SplitChild(Node* node, MountNode* mount, const String& name)
{
    // No search for an existing child is needed, because a node that still carries a mount has no
    // children.
    Node* child = new Node(name, node);
    child->mount = mount;
    node->children.push_back(child);
}

// Lays a directory of the mount over a node. If both sides are directories they are merged entry
// by entry, otherwise the new mount takes the node over. Say "/data" holds a.txt and img/, and the
// new mount holds img/b.png: "/data" and then img are split, a.txt stays with the earlier mount
// and b.png comes from the new one.
void VFS::Overlay(Node* node, MountNode* mount, const String& fsPath, const String& vfsPath)
{
    auto overlayEntries = [&]() {
        mount->fileSystem->ForEach(fsPath, [this, node, mount, &fsPath, &vfsPath](const String& name) {
            OverlayChild(node, mount, fsPath, vfsPath, name);
        });
    };
    if (node->mount) {
        MountNode* earlier = node->mount;
        FileInfo info;
        if (earlier->fileSystem->GetFileInfo(GetFSPath(earlier, vfsPath), info) && info.isDirectory) {
            Split(node, vfsPath);
            overlayEntries();
        } else {
            // The earlier mount has a file here or nothing at all, so there is nothing to merge.
            node->mount = mount;
        }
        return;
    }
    // A plain node without children can be given to the mount whole, which saves listing its
    // directory.
    if (node->children.empty()) {
        node->mount = mount;
        return;
    }
    overlayEntries();
}

void VFS::OverlayChild(Node* node, MountNode* mount, const String& fsDirectory, const String& vfsDirectory,
                       const String& name)
{
    const String fsEntry = Path::Join(fsDirectory, name);
    FileInfo info;
    const bool isDirectory = mount->fileSystem->GetFileInfo(fsEntry, info) && info.isDirectory;
    Node* child = CreateChild(node, name);
    // Recursion goes down only through directories; a file replaces whatever had its name,
    // including a whole directory of earlier mounts.
    if (isDirectory) {
        Overlay(child, mount, fsEntry, Path::Join(vfsDirectory, name));
        return;
    }
    if (!child->mount)
        child->ClearChildren();
    child->mount = mount;
}

bool VFS::InternalCovers(const MountNode* mount, const String& path)
{
    const String& root = mount->vfsPath;
    if (root == kRootPath || path == root)
        return true;
    // The character after the mount point must be a slash: "/data" covers "/data/x" but not
    // "/database".
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == L'/';
}

// Chooses the mount a write goes to. A writable mount that already serves the path comes first;
// otherwise the latest writable mount whose mount point covers it, which is how a file seen in a
// read-only mount gets a writable copy. The node found goes out through resolved, null if there is
// none, so that the caller can tell whether the tree must change.
VFS::MountNode* VFS::InternalFindWriteMount(const String& path, Node*& resolved)
{
    resolved = FindMountedNode(path);
    if (resolved && resolved->mount && resolved->mount->access == ReadWrite)
        return resolved->mount;
    if (resolved && !resolved->mount) {
        QX_LOG(m_Log) << "VFS: cannot write " << path << ", it is a directory\n";
        return nullptr;
    }
    for (auto it = m_Mounts.rbegin(); it != m_Mounts.rend(); ++it) {
        if ((*it)->access == ReadWrite && InternalCovers(*it, path))
            return *it;
    }
    QX_LOG(m_Log) << "VFS: cannot write " << path << ", no writable mount holds it\n";
    return nullptr;
}

// Makes later lookups of the path reach this mount. Create splits the parents, so the other files
// of the directory keep the mounts they had.
void VFS::InternalAddFileNode(const String& path, MountNode* mount)
{
    Node* node = Create(path);
    if (node->mount == mount)
        return;
    node->ClearChildren();
    node->mount = mount;
}

// ---- operations --------------------------------------------------------------

void VFS::Mount(const boost::shared_ptr<IFileSystem>& fileSystem, const String& fsPath, const String& vfsPath,
                MountAccess access)
{
    ThreadLockGuard guard(m_Lock);
    if (!fileSystem) {
        QX_LOG(m_Log) << "VFS: mount of " << fsPath << " at " << vfsPath << " refused, no file system\n";
        return;
    }
    String normalized = Path::Normalize(vfsPath);
    if (normalized.empty())
        normalized = kRootPath;
    // The list owns the mount, and its order is the order of precedence: Unmount lays the tree
    // again in it, and writes search it from the back.
    MountNode* mount = new MountNode{fileSystem, fsPath, normalized, access};
    m_Mounts.push_back(mount);
    Node* node = Create(normalized);
    Overlay(node, mount, fsPath, normalized);
}

// Removes every mount made at exactly this path and returns how many there were. With none, the
// tree is left untouched.
int VFS::Unmount(const String& vfsPath)
{
    ThreadLockGuard guard(m_Lock);
    String normalized = Path::Normalize(vfsPath);
    if (normalized.empty())
        normalized = kRootPath;
    orvostl::vector<MountNode*> kept;
    orvostl::vector<MountNode*> gone;
    for (MountNode* mount : m_Mounts)
        (mount->vfsPath == normalized ? gone : kept).push_back(mount);
    if (gone.empty())
        return 0;
    // Overlays merge directories file by file, so a mount cannot be lifted
    // out of the tree alone: the tree is laid again from the mounts that
    // stay, in their order, listing their directories anew.
    m_Root.ClearChildren();
    m_Root.mount = nullptr;
    m_Mounts = kept;
    for (MountNode* mount : m_Mounts)
        Overlay(Create(mount->vfsPath), mount, mount->fsPath, mount->vfsPath);
    for (MountNode* mount : gone)
        delete mount;
    return static_cast<int>(gone.size());
}

// Null for an unknown path and for a plain directory, neither of which has one file system to ask;
// fsPath is then left unset. The caller holds the lock, since the returned mount may be deleted
// once it is released.
VFS::MountNode* VFS::InternalResolve(const String& path, String& fsPath) const
{
    const String normalized = Path::Normalize(path);
    Node* node = FindMountedNode(normalized);
    if (!node || !node->mount)
        return nullptr;
    fsPath = GetFSPath(node->mount, normalized);
    return node->mount;
}

InputStreamPtr VFS::OpenInputStream(const String& path)
{
    ThreadLockGuard guard(m_Lock);
    String fsPath;
    MountNode* mount = InternalResolve(path, fsPath);
    if (!mount)
        return InputStreamPtr();
    // The plain name decides the mount, and variants are looked for in that mount alone. The plain
    // file is opened when no variant opens.
    for (const String& variant : m_Variants) {
        InputStreamPtr stream = mount->fileSystem->OpenInputStream(Path::Variant(fsPath, variant));
        if (stream)
            return stream;
    }
    return mount->fileSystem->OpenInputStream(fsPath);
}

boost::shared_ptr<IFileSystem> VFS::InternalFileToMap(const String& path, String& fsPath, MountAccess& access)
{
    ThreadLockGuard guard(m_Lock);
    MountNode* mount = InternalResolve(path, fsPath);
    if (!mount)
        return boost::shared_ptr<IFileSystem>();
    // The first variant that is there is the file a stream would read,
    // even where it cannot be mapped.
    for (const String& variant : m_Variants) {
        const String variantPath = Path::Variant(fsPath, variant);
        FileInfo info;
        if (mount->fileSystem->GetFileInfo(variantPath, info) && !info.isDirectory) {
            fsPath = variantPath;
            break;
        }
    }
    // Access is copied and the file system handed out as a shared pointer, because the caller goes
    // on without the lock and an Unmount may delete the mount meanwhile.
    access = mount->access;
    return mount->fileSystem;
}

// Mapping reads the whole file in: other threads' lookups do not wait for
// it.
MappedFilePtr VFS::MapFile(const String& path)
{
    String fsPath;
    MountAccess access = ReadWrite;
    const boost::shared_ptr<IFileSystem> fileSystem = InternalFileToMap(path, fsPath, access);
    return fileSystem ? fileSystem->MapFile(fsPath) : MappedFilePtr();
}

PrivateMappedFilePtr VFS::MapFilePrivate(const String& path)
{
    String fsPath;
    MountAccess access = ReadWrite;
    const boost::shared_ptr<IFileSystem> fileSystem = InternalFileToMap(path, fsPath, access);
    // Only files of read-only mounts are mapped privately; a writable mount gives an empty
    // pointer.
    return fileSystem && access == ReadOnly ? fileSystem->MapFilePrivate(fsPath) : PrivateMappedFilePtr();
}

OutputStreamPtr VFS::OpenOutputStream(const String& path)
{
    return OpenOutputStream(path, false);
}

OutputStreamPtr VFS::OpenOutputStreamAppend(const String& path)
{
    return OpenOutputStream(path, true);
}

OutputStreamPtr VFS::OpenOutputStream(const String& path, bool append)
{
    ThreadLockGuard guard(m_Lock);
    const String normalized = Path::Normalize(path);
    Node* resolved = nullptr;
    MountNode* target = InternalFindWriteMount(normalized, resolved);
    if (!target)
        return OutputStreamPtr();
    const String fsPath = GetFSPath(target, normalized);
    // True when the path is so far served by another mount or by none, so that the tree must be
    // changed once the write has worked.
    const bool redirected = !resolved || resolved->mount != target;

    // Appending to a file that so far exists only in a read-only mount: the
    // writable copy starts with the old contents, as the caller expects.
    std::vector<uint8_t> carried;
    if (append && redirected && resolved && resolved->mount) {
        InputStreamPtr old = resolved->mount->fileSystem->OpenInputStream(GetFSPath(resolved->mount, normalized));
        if (old)
            old->Read(carried);
    }

    // With old contents to carry, the copy is started as a new file and they are written first,
    // leaving the stream at their end. If the old file is empty or does not open, a plain append
    // does.
    OutputStreamPtr stream = append && carried.empty() ? target->fileSystem->OpenOutputStreamAppend(fsPath)
                                                       : target->fileSystem->OpenOutputStream(fsPath);
    if (!stream)
        return stream;
    if (!carried.empty() &&
        stream->Write(carried.data(), static_cast<int>(carried.size())) != static_cast<int>(carried.size())) {
        QX_LOG(m_Log) << "VFS: cannot carry the contents of " << normalized << " over to its writable copy\n";
        // Returning before the node is added leaves readers on the old file rather than on a
        // partial copy.
        return OutputStreamPtr();
    }
    if (redirected)
        InternalAddFileNode(normalized, target);
    return stream;
}

bool VFS::WriteFileAtomically(const String& path, const void* bytes, int count)
{
    ThreadLockGuard guard(m_Lock);
    const String normalized = Path::Normalize(path);
    Node* resolved = nullptr;
    MountNode* target = InternalFindWriteMount(normalized, resolved);
    if (!target)
        return false;
    if (!target->fileSystem->WriteFileAtomically(GetFSPath(target, normalized), bytes, count))
        return false;
    if (!resolved || resolved->mount != target)
        InternalAddFileNode(normalized, target);
    return true;
}

bool VFS::RenameFile(const String& from, const String& to)
{
    ThreadLockGuard guard(m_Lock);
    const String source = Path::Normalize(from);
    const String target = Path::Normalize(to);
    Node* resolved = FindMountedNode(source);
    if (!resolved || !resolved->mount)
        return false;
    Node* targetNode = nullptr;
    MountNode* mount = InternalFindWriteMount(target, targetNode);
    if (!mount)
        return false;
    // The mount found for the target is writable, so this test also refuses a source that lies in
    // a read-only mount.
    if (mount != resolved->mount) {
        QX_LOG(m_Log) << "VFS: cannot rename " << source << " to " << target << ", they are on different mounts\n";
        return false;
    }
    if (!mount->fileSystem->RenameFile(GetFSPath(mount, source), GetFSPath(mount, target)))
        return false;
    if (!targetNode || targetNode->mount != mount)
        InternalAddFileNode(target, mount);
    return true;
}

void VFS::ForEach(const String& path, const ForEachCallback& callback)
{
    if (!callback)
        return;
    // The callbacks run outside the lock, so that one may use the VFS from
    // another thread (or mount) without deadlocking; what they see is the
    // listing as it was when the walk began.
    boost::shared_ptr<IFileSystem> fileSystem;
    String fsPath;
    std::vector<String> names;
    {
        ThreadLockGuard guard(m_Lock);
        const String normalized = Path::Normalize(path);
        Node* node = FindMountedNode(normalized);
        if (!node)
            return;
        // The shared pointer and the copied names outlast the lock; the nodes and the mount may be
        // deleted by another thread as soon as it is released.
        if (node->mount) {
            fileSystem = node->mount->fileSystem;
            fsPath = GetFSPath(node->mount, normalized);
        } else {
            names.reserve(node->children.size());
            for (const Node* child : node->children)
                names.push_back(child->name);
        }
    }
    if (fileSystem) {
        fileSystem->ForEach(fsPath, callback);
        return;
    }
    for (const String& name : names)
        callback(name);
}

bool VFS::GetFileInfo(const String& path, FileInfo& info)
{
    ThreadLockGuard guard(m_Lock);
    const String normalized = Path::Normalize(path);
    Node* node = FindMountedNode(normalized);
    if (!node)
        return false;
    if (node->mount)
        return node->mount->fileSystem->GetFileInfo(GetFSPath(node->mount, normalized), info);
    // A plain directory exists only in the tree, so no file system is asked and nothing else in
    // info is filled in.
    info.isDirectory = true;
    return true;
}

}  // namespace qx
