/*
 * Serves reads from a map of paths to bytes and counts the attempts to open each path. One lock
 * guards both maps, and paths are normalised before they are used as keys, so spellings that
 * normalise alike meet in one entry. Each stream keeps its own copy of the bytes, so replacing or
 * removing a file does not disturb streams already open.
 */
#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

#include "qx/Path.h"
#include "qx/VFS.h"

namespace qx {
namespace testsupport {

namespace {

// Owns a copy of the file's bytes.
class StringInputStream : public IInputStream {
public:
    using IInputStream::Read;

    explicit StringInputStream(const std::string& bytes) : m_Bytes(bytes), m_Position(0) {}

    int GetSize() const override { return static_cast<int>(m_Bytes.size()); }
    int Read(void* buffer, int count) override
    {
        if (!buffer || count <= 0)
            return 0;
        const int left = static_cast<int>(m_Bytes.size()) - m_Position;
        // A request past the end is cut short: at position 8 of 10 bytes, asking for 5 copies 2.
        // At the end this is 0, which is also the result.
        const int n = std::min(count, std::max(left, 0));
        if (n > 0)
            std::memcpy(buffer, m_Bytes.data() + m_Position, static_cast<size_t>(n));
        m_Position += n;
        return n;
    }
    int GetPosition() const override { return m_Position; }
    bool SetPosition(int offset, SeekOffset origin) override
    {
        long target = offset;
        if (origin == SeekCurrent)
            target += m_Position;
        else if (origin == SeekEnd)
            target += static_cast<long>(m_Bytes.size());
        else if (origin != SeekStart)
            return false;
        if (target < 0)
            return false;
        // A target past the end stops at the end and still succeeds, while one before the start
        // fails and leaves the position alone. From the end of 10 bytes, offset -4 leads to 6.
        m_Position = static_cast<int>(std::min<long>(target, static_cast<long>(m_Bytes.size())));
        return true;
    }

private:
    std::string m_Bytes;
    int m_Position;
};

}  // namespace

void MemoryFileSystem::AddFile(const String& path, const std::string& bytes)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Files[Path::Normalize(path)] = bytes;
}

void MemoryFileSystem::RemoveFile(const String& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Files.erase(Path::Normalize(path));
}

int MemoryFileSystem::GetOpenCount(const String& path) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Uses find rather than the index operator, so asking about a path does not add an entry for
    // it.
    const auto found = m_Opens.find(Path::Normalize(path));
    return found == m_Opens.end() ? 0 : found->second;
}

InputStreamPtr MemoryFileSystem::OpenInputStream(const String& path)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const String key = Path::Normalize(path);
    // Counted before the lookup, so that a failed open counts too.
    ++m_Opens[key];
    const auto found = m_Files.find(key);
    if (found == m_Files.end())
        return InputStreamPtr();
    return InputStreamPtr(new StringInputStream(found->second));
}

OutputStreamPtr MemoryFileSystem::OpenOutputStream(const String&)
{
    // A null stream tells the caller that the file cannot be written.
    return OutputStreamPtr();
}

OutputStreamPtr MemoryFileSystem::OpenOutputStreamAppend(const String&)
{
    return OutputStreamPtr();
}

// Calls nothing back, so a listing looks empty even when files were added.
void MemoryFileSystem::ForEach(const String&, const ForEachCallback&) {}

bool MemoryFileSystem::GetFileInfo(const String& path, FileInfo& info)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto found = m_Files.find(Path::Normalize(path));
    if (found == m_Files.end())
        return false;
    // Filled in only when the file exists; otherwise info stays as the caller passed it. Asking
    // does not count as an open.
    info.size = static_cast<uint32_t>(found->second.size());
    info.isDirectory = false;
    return true;
}

MountedMemoryFileSystem::MountedMemoryFileSystem(const String& vfsPath) : m_Files(new MemoryFileSystem())
{
    VFS::GetVFS()->Clear();
    // The mount and m_Files refer to the same object, so files added through Files() after
    // mounting can be read as well.
    VFS::GetVFS()->Mount(m_Files, L"/", vfsPath, VFS::ReadOnly);
}

MountedMemoryFileSystem::~MountedMemoryFileSystem()
{
    VFS::GetVFS()->Clear();
}

}  // namespace testsupport
}  // namespace qx
