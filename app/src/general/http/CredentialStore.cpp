/*
 * Keeps short secrets as one file per name in a private folder. Store, Fetch and Remove share one
 * path: the name is checked, the folder is opened and verified, and work on the entry then goes
 * through that open folder descriptor, so a folder renamed or swapped under the path meanwhile is
 * not picked up. A missing folder is made by Store, while Fetch and Remove take it to mean that
 * there is no entry. CreateDefault prefers the Secret Service and falls back to these files.
 */
#include "general/http/CredentialStore.h"

#include "general/http/SecretServiceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace general {
namespace http {

namespace {

// "CredentialStore/warn", on: a refused folder or entry, a failed step.
// Never a value.
qx::log::LogBuffer g_CredentialWarn("CredentialStore/warn", &qx::log::warn, true, false);

// Neither mode has a bit in 077, so whatever Store makes passes IsPrivate later.
constexpr mode_t kFolderMode = 0700;
constexpr mode_t kEntryMode = 0600;

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_Fd(fd) {}
    ~Descriptor()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    // Two copies would close the same descriptor number, the second time perhaps one already
    // reused elsewhere.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_Fd; }
    void Reset(int fd)
    {
        Close();
        m_Fd = fd;
    }
    // Closes now; false when close reports an error (a write it lost).
    bool Close()
    {
        const int fd = m_Fd;
        // Forgotten before the close, so neither a second Close nor the destructor closes the
        // number again, even when this close fails.
        m_Fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_Fd;
};

// The user's own, not a link, nobody else's bits: what both the folder and
// an entry must be. `what` names it in the log line.
bool IsPrivate(const struct stat& st, const std::string& what, bool folder)
{
    const bool kindOk = folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
    QX_FAIL_COND_V(!kindOk, g_CredentialWarn, false, what << " is not a " << (folder ? "folder" : "plain file"));
    QX_FAIL_COND_V(st.st_uid != ::geteuid(), g_CredentialWarn, false,
                   what << " belongs to user " << st.st_uid << ", not to this one");
    // The mask covers the group's and the others' bits: 0640 & 077 leaves 040 and is refused, 0600
    // & 077 leaves 0 and passes.
    QX_FAIL_COND_V((st.st_mode & 077) != 0, g_CredentialWarn, false,
                   what << " is open to others (mode " << std::oct << (st.st_mode & 07777) << std::dec << ")");
    return true;
}

// Makes the path's missing folders, 0700 each.
bool MakeFolders(const std::string& path)
{
    // The search starts at 1 to skip the root slash, which would give an empty part. For "/a/b"
    // the first round makes "/a"; the next finds no slash, takes the whole path and returns. A
    // folder that exists already counts as made and keeps its mode.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) {
            QX_LOG(g_CredentialWarn) << "CredentialStore: cannot make " << part << ": " << std::strerror(errno)
                                     << "\n";
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// Missing is kept apart from Refused because it is no error: Store answers it by making the
// folder, Fetch and Remove by reporting success.
enum class FolderState { Open, Missing, Refused };

// Opens the folder without following a link and checks it on the open
// descriptor, so what is checked is what is used.
FolderState OpenFolder(const std::string& folder, Descriptor& fd)
{
    if (folder.empty() || folder[0] != '/') {
        QX_LOG(g_CredentialWarn) << "CredentialStore: no folder (neither XDG_DATA_HOME nor HOME is set)\n";
        return FolderState::Refused;
    }
    const int opened = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened < 0) {
        if (errno == ENOENT)
            return FolderState::Missing;
        QX_LOG(g_CredentialWarn) << "CredentialStore: refusing the folder " << folder << ": " << std::strerror(errno)
                                 << "\n";
        return FolderState::Refused;
    }
    // Handed over before the checks, so that the caller's Descriptor closes it on a refusal too.
    fd.Reset(opened);
    struct stat st;
    if (::fstat(opened, &st) != 0 || !IsPrivate(st, "the credential folder " + folder, true))
        return FolderState::Refused;
    return FolderState::Open;
}

bool CheckName(const qx::String& name)
{
    QX_FAIL_COND_V(!CredentialStore::IsValidName(name), g_CredentialWarn, false,
                   "entry names are 1 to " << CredentialStore::kMaxNameLength << " of [A-Za-z0-9_]");
    return true;
}

// The name checked, then the folder opened: what every call starts with.
FolderState OpenForEntry(const std::string& path, const qx::String& name, Descriptor& folder)
{
    // A bad name gives Refused, not Missing, so Store makes no folders for it.
    return CheckName(name) ? OpenFolder(path, folder) : FolderState::Refused;
}

// Shared by all stores in the process, so that two writes of one name do not pick the same
// temporary file; the process id in the name keeps processes apart.
std::atomic<unsigned> g_TemporaryCount(0);

// Zeroes through a volatile pointer, which the compiler may not drop.
void WipeBytes(void* data, size_t size)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

}  // namespace

std::string CredentialStore::GetDefaultFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // A relative or empty value counts as unset and HOME is tried next. With HOME at "/home/user"
    // the result is "/home/user/.local/share/zarn/credentials".
    if (data && data[0] == '/')
        return std::string(data) + "/zarn/credentials";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.local/share/zarn/credentials";
    return std::string();
}

boost::shared_ptr<CredentialStore> CredentialStore::CreateDefault()
{
    if (boost::shared_ptr<SecretServiceStore> secrets = SecretServiceStore::Open()) {
        QX_LOG(qx::log::info) << "CredentialStore: the login is kept in the desktop's Secret Service\n";
        return secrets;
    }
    const std::string folder = GetDefaultFolder();
    QX_LOG(qx::log::info) << "CredentialStore: the login is kept in a private file in "
                          << (folder.empty() ? std::string("(no folder)") : folder) << "\n";
    // Made even when the folder is empty: the caller still gets a store, and OpenFolder refuses
    // each call on it.
    return boost::shared_ptr<CredentialStore>(new CredentialStore(folder));
}

void CredentialStore::Wipe(std::string& bytes)
{
    // Wiping must precede clear(), which sets the length to 0 but need not touch the bytes.
    if (!bytes.empty())
        WipeBytes(&bytes[0], bytes.size());
    bytes.clear();
}

void CredentialStore::Wipe(qx::String& text)
{
    if (!text.empty())
        WipeBytes(&text[0], text.size() * sizeof(text[0]));
    text.clear();
}

bool CredentialStore::IsValidName(const qx::String& name)
{
    if (name.empty() || name.size() > static_cast<size_t>(kMaxNameLength))
        return false;
    for (wchar_t c : name) {
        // ASCII ranges rather than a locale's idea of a letter. Without a slash or a dot, a name
        // can be neither a path, nor "..", nor one of Store's temporary files.
        const bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'_';
        if (!ok)
            return false;
    }
    return true;
}

CredentialStore::CredentialStore(const std::string& folder) : m_Folder(folder)
{
    // "/a/b//" becomes "/a/b", while "/" alone stays. A trailing slash would make the system
    // resolve a link at the end of the path in spite of O_NOFOLLOW.
    while (m_Folder.size() > 1 && m_Folder.back() == '/')
        m_Folder.pop_back();
}

bool CredentialStore::Store(const qx::String& name, const qx::String& value) const
{
    Descriptor folder;
    FolderState state = OpenForEntry(m_Folder, name, folder);
    if (state == FolderState::Missing) {
        if (!MakeFolders(m_Folder))
            return false;
        // Opened through the same checks as any other folder, since another process may have made
        // it first.
        state = OpenFolder(m_Folder, folder);
    }
    if (state != FolderState::Open)
        return false;

    const std::string entry = qx::StringToStdString(name);
    std::string bytes = qx::StringToStdString(value);
    // Declared ahead of the size check, so that every return from here on wipes the converted
    // copy. The caller's own value is left alone.
    struct WipeOnLeave {
        std::string& bytes;
        ~WipeOnLeave() { Wipe(bytes); }
    } wipeBytes{bytes};
    QX_FAIL_COND_V(static_cast<long>(bytes.size()) > kMaxValueBytes, g_CredentialWarn, false,
                   "the value for " << entry << " is over " << kMaxValueBytes << " bytes");

    // A name no entry can have (it starts with a dot); O_EXCL never opens a
    // file someone placed there, and a leftover only costs another try.
    std::string temporary;
    Descriptor out;
    // Only a name already taken is worth another try; any other error would come back each time.
    // For an entry "token" in process 4242 the first name is ".token.4242.0.tmp".
    for (int attempt = 0; attempt < 8 && out.Get() < 0; ++attempt) {
        temporary = "." + entry + "." + std::to_string(::getpid()) + "." + std::to_string(g_TemporaryCount++) + ".tmp";
        const int fd = ::openat(folder.Get(), temporary.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kEntryMode);
        if (fd >= 0)
            out.Reset(fd);
        else if (errno != EEXIST)
            break;
    }
    if (out.Get() < 0) {
        QX_LOG(g_CredentialWarn) << "CredentialStore: cannot make a temporary file in " << m_Folder << ": "
                                 << std::strerror(errno) << "\n";
        return false;
    }
    const auto fail = [&](const char* step) {
        // Saved first, because the close and the unlink below may overwrite errno before it is
        // logged.
        const int error = errno;
        out.Close();
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
        QX_LOG(g_CredentialWarn) << "CredentialStore: " << step << " for " << entry << " in " << m_Folder
                                 << " failed: " << std::strerror(error) << "; the entry is as it was\n";
        return false;
    };
    // The umask may have taken bits off, never added any; set it exactly.
    if (::fchmod(out.Get(), kEntryMode) != 0)
        return fail("fchmod");
    size_t written = 0;
    while (written < bytes.size()) {
        // A write may take only part: if 60 of 100 bytes went, the next round offers the remaining
        // 40 from offset 60. An empty value skips the loop and leaves an empty file.
        const ssize_t n = ::write(out.Get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail("write");
        written += static_cast<size_t>(n);
    }
    // Must come before the rename; otherwise a crash could leave the entry's name on a file whose
    // data never reached the disk.
    if (::fsync(out.Get()) != 0)
        return fail("fsync");
    if (!out.Close())
        return fail("close");
    // The rename replaces the old entry in one step. Up to here it has not been touched, which is
    // why each failure can say that it is as it was.
    if (::renameat(folder.Get(), temporary.c_str(), folder.Get(), entry.c_str()) != 0)
        return fail("rename");
    // Only logged: the new value is already in place, and returning false would claim that the old
    // one still is.
    if (::fsync(folder.Get()) != 0)
        QX_LOG(g_CredentialWarn) << "CredentialStore: the folder " << m_Folder
                                 << " could not be synced after writing " << entry << "\n";
    return true;
}

bool CredentialStore::Fetch(const qx::String& name, qx::String& value) const
{
    value.clear();
    Descriptor folder;
    const FolderState state = OpenForEntry(m_Folder, name, folder);
    // No folder yet: no entry either.
    if (state != FolderState::Open)
        return state == FolderState::Missing;
    const std::string entry = qx::StringToStdString(name);
    // O_NONBLOCK keeps the open from hanging on a pipe with no writer; IsPrivate then refuses it
    // as no plain file.
    const int opened = ::openat(folder.Get(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (opened < 0) {
        if (errno == ENOENT)
            return true;
        QX_LOG(g_CredentialWarn) << "CredentialStore: refusing " << entry << " in " << m_Folder << ": "
                                 << std::strerror(errno) << "\n";
        return false;
    }
    Descriptor in(opened);
    struct stat st;
    if (::fstat(opened, &st) != 0 || !IsPrivate(st, "the credential " + entry + " in " + m_Folder, false))
        return false;
    QX_FAIL_COND_V(st.st_size > kMaxValueBytes, g_CredentialWarn, false,
                   "the credential " << entry << " is " << st.st_size << " bytes, over " << kMaxValueBytes);
    // Sized once and never grown, so no reallocation leaves an unwiped copy behind.
    std::vector<char> bytes(static_cast<size_t>(st.st_size) + 1);
    struct WipeOnLeave {
        std::vector<char>& bytes;
        ~WipeOnLeave() { WipeBytes(bytes.data(), bytes.size()); }
    } wipeBytes{bytes};
    size_t got = 0;
    // One byte more than the size said: a file that grew is read no further.
    while (got < bytes.size()) {
        const ssize_t n = ::read(opened, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            QX_LOG(g_CredentialWarn) << "CredentialStore: cannot read " << entry << " in " << m_Folder << ": "
                                     << std::strerror(errno) << "\n";
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    // With a size of 5 the buffer holds 6: an unchanged file gives 5 and then end of file, a grown
    // one gives 6 and is refused.
    QX_FAIL_COND_V(got > static_cast<size_t>(st.st_size), g_CredentialWarn, false,
                   "the credential " << entry << " changed while it was read");
    std::string text(bytes.data(), got);
    // An empty file gives an empty value and true, so callers cannot tell it from a missing entry.
    value = qx::StringFromStdString(text);
    Wipe(text);
    return true;
}

bool CredentialStore::Remove(const qx::String& name) const
{
    Descriptor folder;
    const FolderState state = OpenForEntry(m_Folder, name, folder);
    // No folder yet: no entry either.
    if (state != FolderState::Open)
        return state == FolderState::Missing;
    const std::string entry = qx::StringToStdString(name);
    // Removes the name without opening the entry, so its owner and mode are not checked; a link is
    // itself removed, not its target.
    if (::unlinkat(folder.Get(), entry.c_str(), 0) != 0 && errno != ENOENT) {
        QX_LOG(g_CredentialWarn) << "CredentialStore: cannot remove " << entry << " in " << m_Folder << ": "
                                 << std::strerror(errno) << "\n";
        return false;
    }
    // Only logged, as in Store: the entry is already gone from the folder.
    if (::fsync(folder.Get()) != 0)
        QX_LOG(g_CredentialWarn) << "CredentialStore: the folder " << m_Folder << " could not be synced after removing "
                                 << entry << "\n";
    return true;
}

}  // namespace http
}  // namespace general
