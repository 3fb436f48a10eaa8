/*
 * Serves files through POSIX calls: streams for reading and writing, whole-file mappings, folder
 * listing and creation, and saves that replace a file in one step. Paths are turned into native
 * byte strings for the system calls. Opening for writing and atomic saving both make a missing
 * parent folder first, through GetFileInfo and the recursive CreateDirectory. Functions with a
 * result report failure as an empty pointer or false, and some failures are also logged. Both
 * kinds of mapping share MapWholeFile and differ only in whether their pages may be written.
 */
#include "platform/posix/qx/PosixFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "qx/FileInputStream.h"
#include "qx/FileOutputStream.h"
#include "qx/Path.h"
#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

log::LogBuffer g_FileSystemWarn("PosixFileSystem/warn", &log::warn, true, false);

// open(2) flags of a C library mode string, or -1 for a mode fopen would
// refuse.
int FlagsFromMode(const char* mode)
{
    if (!mode || !*mode)
        return -1;
    int flags = 0;
    bool plus = false;
    bool exclusive = false;
    // Suffix letters may come in any order. The letters b and e change nothing, as close-on-exec
    // is added to every mode below. So "r+b" sets plus and gives O_RDWR, while "rw" is refused at
    // its second letter.
    for (const char* c = mode + 1; *c; ++c) {
        if (*c == '+')
            plus = true;
        else if (*c == 'x')
            exclusive = true;
        else if (*c != 'b' && *c != 'e')
            return -1;
    }
    // The stream is later made with fdopen, which neither creates nor truncates a file, so these
    // flags must do that part of what fopen would.
    switch (mode[0]) {
    case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return -1;
    }
    if (exclusive)
        flags |= O_EXCL;
    return flags | O_CLOEXEC;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count, int& error)
{
    // A write may take fewer bytes than offered, so the loop goes on from where it stopped: if
    // 4096 of 10000 bytes are taken, the next call offers 5904. A count of 0 succeeds without
    // touching the bytes.
    size_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd, bytes + done, count - done);
        if (put < 0) {
            // The signal came before any byte was taken, so the same range is offered again.
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        // A result of 0 sets no errno, and trying again might never end, so it is reported as a
        // full disk.
        if (put == 0) {
            error = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// A rename is durable only once the folder that holds the new name is
// synced. The move itself has happened either way, so a failure here is
// only reported.
void SyncFolder(const String& parent, const char* after, const String& path)
{
    // An empty parent stands for the current folder, since open would refuse an empty path.
    const std::string folder = StringToStdString(parent.empty() ? String(L".") : parent);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    if (::fsync(folderFd) != 0)
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: folder sync after " << after << " " << path << " failed: "
                                 << std::strerror(errno) << "\n";
    ::close(folderFd);
}

}  // namespace

InputStreamPtr PosixFileSystem::OpenInputStream(const String& path)
{
    const std::string native = StringToStdString(path);
    struct stat status;
    // Folders are turned away here because fopen can open one for reading on Linux, and the
    // failure would then show only at the first read.
    if (::stat(native.c_str(), &status) != 0 || S_ISDIR(status.st_mode))
        return InputStreamPtr();
    FILE* file = std::fopen(native.c_str(), "rb");
    if (!file)
        return InputStreamPtr();
    // A file past the stream's int range reports an unknown size, so that a
    // read-all takes it in chunks instead of trusting a truncated count.
    const int size = status.st_size <= static_cast<off_t>(INT_MAX) ? static_cast<int>(status.st_size) : -1;
    return InputStreamPtr(new FileInputStream(file, size));
}

namespace {

// Owns the mapping: the pages are unmapped with this object, so pointers from GetBytes must not
// outlive it.
class PosixMappedFile : public MappedFile {
public:
    PosixMappedFile(void* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    ~PosixMappedFile() override { ::munmap(m_Bytes, m_Size); }

    const uint8_t* GetBytes() const override { return static_cast<const uint8_t*>(m_Bytes); }
    size_t GetSize() const override { return m_Size; }

private:
    void* const m_Bytes;
    const size_t m_Size;
};

// Like PosixMappedFile, but its bytes may be changed. The mapping is private, so changes stay in
// memory and do not reach the file.
class PosixPrivateMappedFile : public PrivateMappedFile {
public:
    PosixPrivateMappedFile(void* bytes, size_t size) : m_Bytes(bytes), m_Size(size) {}
    ~PosixPrivateMappedFile() override { ::munmap(m_Bytes, m_Size); }

    uint8_t* GetBytes() const override { return static_cast<uint8_t*>(m_Bytes); }
    size_t GetSize() const override { return m_Size; }

private:
    void* const m_Bytes;
    const size_t m_Size;
};

// The whole regular file mapped private and read-only, its pages present;
// with changeable, then opened to writes, which copy only the pages they
// touch. Null (and size untouched) where the interface says, logged when a
// system call fails.
void* MapWholeFile(const String& path, bool changeable, size_t& mappedSize)
{
    const std::string native = StringToStdString(path);
    // Not waiting on a pipe's writer: only regular files are mapped.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    // The size is the open file's own, so a file replaced meanwhile is
    // mapped as it is.
    struct stat status;
    // An empty file counts as a failure, since mmap refuses a length of 0. The type test also
    // matters for folders, which open accepts for reading.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        status.st_size > static_cast<off_t>(INT_MAX)) {
        ::close(fd);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(status.st_size);
    // Populated read-only: the pages are the page cache's own. Populating a
    // writable private map would copy every page at once.
    void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    // Saved at once, because close may overwrite errno. The mapping itself does not need the
    // descriptor and outlives it.
    const int error = errno;
    ::close(fd);
    if (bytes == MAP_FAILED) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: cannot map " << path << ": " << std::strerror(error) << "\n";
        return nullptr;
    }
    // A private mapping may be made writable although the file was opened read-only. If that
    // fails, the pages are unmapped here, as no object owns them yet.
    if (changeable && ::mprotect(bytes, size, PROT_READ | PROT_WRITE) != 0) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: cannot map " << path
                                 << " for changes: " << std::strerror(errno) << "\n";
        ::munmap(bytes, size);
        return nullptr;
    }
    mappedSize = size;
    return bytes;
}

}  // namespace

MappedFilePtr PosixFileSystem::MapFile(const String& path)
{
    size_t size = 0;
    void* bytes = MapWholeFile(path, false, size);
    return bytes ? MappedFilePtr(new PosixMappedFile(bytes, size)) : MappedFilePtr();
}

PrivateMappedFilePtr PosixFileSystem::MapFilePrivate(const String& path)
{
    size_t size = 0;
    void* bytes = MapWholeFile(path, true, size);
    return bytes ? PrivateMappedFilePtr(new PosixPrivateMappedFile(bytes, size)) : PrivateMappedFilePtr();
}

OutputStreamPtr PosixFileSystem::OpenOutputStream(const String& path)
{
    return OpenOutputStream(path, "wb");
}

OutputStreamPtr PosixFileSystem::OpenOutputStreamAppend(const String& path)
{
    return OpenOutputStream(path, "ab");
}

OutputStreamPtr PosixFileSystem::OpenOutputStream(const String& path, const char* mode)
{
    // The mode is checked before anything touches the disk, so a refused mode neither makes
    // folders nor truncates a file.
    const int flags = FlagsFromMode(mode);
    if (flags < 0) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: open mode \"" << (mode ? mode : "(null)") << "\" refused for "
                                 << path << "\n";
        return OutputStreamPtr();
    }
    const String parent = Path::Parent(path);
    FileInfo parentInfo;
    if (!GetFileInfo(parent, parentInfo) && !CreateDirectory(parent))
        return OutputStreamPtr();
    const std::string native = StringToStdString(path);
    // The permission bits count only when this call creates the file, and the process umask still
    // narrows them.
    const int fd = ::open(native.c_str(), flags, static_cast<mode_t>(kFileMode));
    if (fd < 0)
        return OutputStreamPtr();
    FILE* file = ::fdopen(fd, mode);
    // The descriptor passes to the FILE only on success; on failure it is still ours to close.
    if (!file) {
        ::close(fd);
        return OutputStreamPtr();
    }
    return OutputStreamPtr(new FileOutputStream(file));
}

bool PosixFileSystem::GetFileInfo(const String& path, FileInfo& info)
{
    const std::string native = StringToStdString(path);
    struct stat status;
    // stat follows symbolic links, so a link to a folder reports as a folder. On failure info is
    // left untouched.
    if (::stat(native.c_str(), &status) != 0)
        return false;
    info.isDirectory = S_ISDIR(status.st_mode);
    // Only the low 32 bits are kept: a file of 5 GiB reports 1 GiB.
    info.size = static_cast<uint32_t>(static_cast<unsigned long long>(status.st_size) & 0xFFFFFFFFull);
    return true;
}

void PosixFileSystem::ForEach(const String& path, const ForEachCallback& callback)
{
    if (!callback)
        return;
    const std::string native = StringToStdString(path);
    DIR* directory = ::opendir(native.c_str());
    if (!directory)
        return;
    while (const struct dirent* entry = ::readdir(directory)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || name[1] == '.'))
            continue;
        // The callback gets the bare entry name, without the folder's path, in whatever order the
        // system lists them. The folder stays open while it runs.
        callback(StringFromCString(name));
    }
    ::closedir(directory);
}

bool PosixFileSystem::CreateDirectory(const String& path)
{
    // A path without "/" has no parent to stand on; the root needs none.
    if (path.empty() || path.find(L'/') == String::npos)
        return false;
    const String parent = Path::Parent(path);
    // Missing parents are made from the top down: for /a/b/c with only /a present, the inner call
    // makes /a/b before this one makes /a/b/c. A path that is its own parent ends the recursion.
    if (parent != path) {
        FileInfo parentInfo;
        if (!GetFileInfo(parent, parentInfo) && !CreateDirectory(parent))
            return false;
    }
    const std::string native = StringToStdString(path);
    // A folder that already exists gives false as well, which is why the callers here ask
    // GetFileInfo first.
    return ::mkdir(native.c_str(), static_cast<mode_t>(kDirectoryMode)) == 0;
}

bool PosixFileSystem::WriteFileAtomically(const String& path, const void* bytes, int count)
{
    // Null bytes with a count of 0 are allowed and save an empty file.
    if (count < 0 || (count > 0 && !bytes)) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: save of " << path << " refused, " << count
                                 << " bytes at " << (bytes ? "data" : "null") << "\n";
        return false;
    }
    const String name = Path::Filename(path);
    if (name.empty()) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: save refused, " << path << " names no file\n";
        return false;
    }
    const String parent = Path::Parent(path);
    FileInfo parentInfo;
    if (!GetFileInfo(parent, parentInfo) && !CreateDirectory(parent)) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: save of " << path << " failed, cannot make its folder\n";
        return false;
    }

    const std::string target = StringToStdString(path);
    // The temporary file lies beside the target, because rename cannot move a file across file
    // systems. The call below writes the chosen name over the six X's in this string, so later
    // steps use the real name.
    std::string temporary = target + ".tmp.XXXXXX";
    // mkstemp makes the file 0600 and opens it exclusively.
    const int fd = ::mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: save of " << path << " failed, no temporary file: "
                                 << std::strerror(errno) << "\n";
        return false;
    }

    int error = 0;
    const char* step = "write";
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), static_cast<size_t>(count), error);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // a file with missing contents.
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        step = "sync";
        ok = false;
    }
    // The descriptor is closed whatever happened before, but an earlier error is kept as the one
    // to report.
    if (::close(fd) != 0 && ok) {
        error = errno;
        step = "close";
        ok = false;
    }
    // Replaces the target in one step: anyone opening it finds either the whole old file or the
    // whole new one.
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        step = "rename";
        ok = false;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: save of " << path << " failed at " << step << ": "
                                 << std::strerror(error) << "; the old file is kept\n";
        return false;
    }

    SyncFolder(parent, "saving", path);
    return true;
}

bool PosixFileSystem::RenameFile(const String& from, const String& to)
{
    if (Path::Filename(from).empty() || Path::Filename(to).empty()) {
        QX_LOG(g_FileSystemWarn) << "PosixFileSystem: rename of " << from << " to " << to
                                 << " refused, names no file\n";
        return false;
    }
    if (::rename(StringToStdString(from).c_str(), StringToStdString(to).c_str()) != 0) {
        const int error = errno;
        // A missing file is an expected answer, so it returns false without a log line. The same
        // error comes back when the target's folder does not exist, as none is made here.
        if (error != ENOENT)
            QX_LOG(g_FileSystemWarn) << "PosixFileSystem: rename of " << from << " to " << to
                                     << " failed: " << std::strerror(error) << "\n";
        return false;
    }
    // Only the folder that receives the new name is synced, and the result is true even if that
    // sync fails.
    SyncFolder(Path::Parent(to), "renaming", from);
    return true;
}

}  // namespace qx
