#pragma once
// What a file system reports about one entry (qx::IFileSystem::FileInfo).

#include <cstdint>

namespace qx {

struct FileInfo {
    // Byte count of a file: the low 32 bits of what the system reports.
    uint32_t size = 0;
    bool isDirectory = false;
};

}  // namespace qx
