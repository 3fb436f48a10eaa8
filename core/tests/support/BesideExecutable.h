#pragma once
// A path the build gives relative to the folder of the running executable
// (a built tool beside the tests, a tree the build writes), made whole:
//     execl(BesideExecutable("../tools/make-sample-content").c_str(), ...);
// The build names such files this way, not by their absolute paths, so
// that a clone of the tree in another folder compiles the same bytes and
// the compiler cache finds them. When the executable cannot be found the
// path comes back as given (relative to the current folder).

#include <filesystem>
#include <string>
#include <system_error>

namespace qx {
namespace testsupport {

inline std::string BesideExecutable(const std::string& relative)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || self.empty())
        return relative;
    return (self.parent_path() / relative).lexically_normal().string();
}

}  // namespace testsupport
}  // namespace qx
