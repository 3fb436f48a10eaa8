#pragma once
// A file system of files held in memory, for tests of loaders that read
// through the virtual file system. Counts every open per path so that tests
// can tell whether a file was tried again. Reading only.

#include <map>
#include <mutex>
#include <string>

#include <boost/shared_ptr.hpp>

#include "qx/IFileSystem.h"

namespace qx {
namespace testsupport {

class MemoryFileSystem : public IFileSystem {
public:
    // Paths are normalised on the way in and on lookup.
    void AddFile(const String& path, const std::string& bytes);
    void RemoveFile(const String& path);
    // Opens of the path so far, found or not.
    int GetOpenCount(const String& path) const;

    InputStreamPtr OpenInputStream(const String& path) override;
    OutputStreamPtr OpenOutputStream(const String& path) override;
    OutputStreamPtr OpenOutputStreamAppend(const String& path) override;
    void ForEach(const String& path, const ForEachCallback& callback) override;
    bool GetFileInfo(const String& path, FileInfo& info) override;

private:
    mutable std::mutex m_Lock;
    std::map<String, std::string> m_Files;
    std::map<String, int> m_Opens;
};

// A fresh memory file system laid over the virtual file system at one
// path for the life of a test: the virtual file system is emptied when it
// is mounted and again when it goes.
class MountedMemoryFileSystem {
public:
    explicit MountedMemoryFileSystem(const String& vfsPath = L"/t");
    ~MountedMemoryFileSystem();
    MountedMemoryFileSystem(const MountedMemoryFileSystem&) = delete;
    MountedMemoryFileSystem& operator=(const MountedMemoryFileSystem&) = delete;

    MemoryFileSystem& Files() { return *m_Files; }

private:
    boost::shared_ptr<MemoryFileSystem> m_Files;
};

}  // namespace testsupport
}  // namespace qx
