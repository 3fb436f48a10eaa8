#pragma once
// A private temporary folder for one test, made with mkdtemp under /tmp and
// removed with everything in it when the object goes. Paths handed in are
// relative to the folder; the helpers make missing parent folders.
//
//     qx::testsupport::TempDir dir;
//     dir.WriteFile("var/a.txt", "A");
//     fs.OpenInputStream(dir.WidePath("var/a.txt"));

#include <string>

#include "qx/QXString.h"

namespace qx {
namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // False when the folder could not be made (the test should stop).
    bool IsValid() const { return !m_Path.empty(); }
    // The folder itself, without a trailing "/".
    const std::string& Path() const { return m_Path; }
    std::string Path(const std::string& relative) const;
    qx::String WidePath() const;
    qx::String WidePath(const std::string& relative) const;

    // Makes the folder and its parents (0755 for test fixtures).
    bool MakeDirectory(const std::string& relative) const;
    // Writes the file whole, replacing it, making its parent folders.
    bool WriteFile(const std::string& relative, const std::string& contents) const;
    // The whole file, or `missing` when it cannot be read.
    std::string ReadFile(const std::string& relative, const std::string& missing = "<missing>") const;
    bool Exists(const std::string& relative) const;
    // Permission bits (mode & 07777) of the entry, -1 when missing.
    int Permissions(const std::string& relative) const;
    // Entry names of a folder, sorted, "." and ".." left out.
    std::string ListSorted(const std::string& relative) const;

private:
    std::string m_Path;
};

}  // namespace testsupport
}  // namespace qx
