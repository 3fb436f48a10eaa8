/*
 * Gives a test a uniquely named folder on the real file system, using POSIX calls, and deletes it
 * on destruction. The path set by the constructor is the only state; an empty path means that
 * creation failed. The other methods resolve their argument against that path and report failure
 * through their return values.
 */
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx {
namespace testsupport {

namespace {

// Callback for nftw: a zero result continues the walk, a failed remove ends it. Folders can be
// removed only when empty, so the walk must report contents before their folder.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

}  // namespace

TempDir::TempDir()
{
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/qx_test.XXXXXX";
    if (::mkdtemp(pattern))
        m_Path = pattern;
}

TempDir::~TempDir()
{
    if (m_Path.empty())
        return;
    // Depth first, without following links out of the folder. Tests may have
    // taken permissions away; give the owner access back first.
    ::nftw(
        m_Path.c_str(),
        [](const char* path, const struct stat* status, int type, struct FTW*) {
            // Deleting an entry needs write and search rights on its folder, not on the file, so
            // only folders are changed. A folder with mode 0500 becomes 0700 and its other bits
            // are kept.
            if (type == FTW_D || type == FTW_DNR)
                ::chmod(path, (status->st_mode & 07777) | S_IRWXU);
            return 0;
        },
        16, FTW_PHYS);
    ::nftw(m_Path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempDir::Path(const std::string& relative) const
{
    if (relative.empty())
        return m_Path;
    return m_Path + "/" + relative;
}

qx::String TempDir::WidePath() const
{
    return qx::StringFromStdString(m_Path);
}

qx::String TempDir::WidePath(const std::string& relative) const
{
    return qx::StringFromStdString(Path(relative));
}

bool TempDir::MakeDirectory(const std::string& relative) const
{
    if (m_Path.empty())
        return false;
    std::string sofar = m_Path;
    std::stringstream parts(relative);
    std::string part;
    // Builds the path one component at a time: "a//b/" makes a, then a/b, and skips the empty
    // part. A folder that already exists is fine, but anything else in the way is a failure.
    while (std::getline(parts, part, '/')) {
        if (part.empty())
            continue;
        sofar += "/" + part;
        struct stat status;
        if (::stat(sofar.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return false;
            continue;
        }
        if (::mkdir(sofar.c_str(), 0755) != 0)
            return false;
    }
    return true;
}

bool TempDir::WriteFile(const std::string& relative, const std::string& contents) const
{
    // For "var/a.txt" the parent is "var"; a plain "a.txt" has no slash and needs no folder made.
    const std::string::size_type slash = relative.rfind('/');
    if (slash != std::string::npos && !MakeDirectory(relative.substr(0, slash)))
        return false;
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out);
}

std::string TempDir::ReadFile(const std::string& relative, const std::string& missing) const
{
    std::ifstream in(Path(relative), std::ios::binary);
    // Only a failed open yields `missing`; an existing empty file gives an empty string.
    if (!in)
        return missing;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::Exists(const std::string& relative) const
{
    struct stat status;
    // lstat looks at a link itself, so a link whose target is gone still counts as existing.
    return ::lstat(Path(relative).c_str(), &status) == 0;
}

int TempDir::Permissions(const std::string& relative) const
{
    struct stat status;
    if (::lstat(Path(relative).c_str(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

std::string TempDir::ListSorted(const std::string& relative) const
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives the same empty string as an empty one; use Exists to
    // tell them apart.
    if (DIR* directory = ::opendir(Path(relative).c_str())) {
        while (const struct dirent* entry = ::readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(directory);
    }
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

}  // namespace testsupport
}  // namespace qx
