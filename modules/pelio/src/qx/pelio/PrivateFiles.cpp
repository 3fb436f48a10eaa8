#include "qx/pelio/PrivateFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qx {
namespace pelio {

namespace {

std::atomic<unsigned> g_TemporaryCount{0};

}  // namespace

int OpenTemporaryBeside(const std::string& path, std::string& temporary)
{
    // A leftover of an earlier process that had the same id only costs
    // another try.
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = path + ".new." + std::to_string(::getpid()) + "." + std::to_string(g_TemporaryCount++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace pelio
}  // namespace qx
