/*
 * Reads and writes a small version text through the virtual file system, converting between wide
 * characters and UTF-8. Writing encodes one character at a time and stops before the byte limit
 * would be passed; reading takes at most the same number of bytes. Failures come back as an empty
 * text or false.
 */
#include "qx/pelio/VersionFile.h"

#include <cstdint>

#include "qx/IInputStream.h"
#include "qx/VFS.h"
#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The bytes of one character into out; how many.
int EncodeCharacter(uint32_t c, char* out)
{
    // A negative wchar_t becomes a huge unsigned value in the caller's cast, so it is replaced
    // here too.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        // U+00E9 shows the split: 0xE9 >> 6 is 3, giving 0xC3, and the low six bits 0x29 give
        // 0xA9.
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

}  // namespace

std::string EncodeVersionUTF8(const String& version, int maxBytes)
{
    std::string out;
    char bytes[4];
    for (const wchar_t w : version) {
        const int n = EncodeCharacter(static_cast<uint32_t>(w), bytes);
        // Tested before appending, so no character is split: with 79 of 80 bytes used, a two-byte
        // character ends the text at 79.
        if (static_cast<int>(out.size()) + n > maxBytes)
            break;
        out.append(bytes, static_cast<size_t>(n));
    }
    return out;
}

String ReadVersion(const String& path)
{
    VFS* vfs = VFS::GetVFS();
    InputStreamPtr in = vfs ? vfs->OpenInputStream(path) : InputStreamPtr();
    if (!in)
        return String();
    char bytes[kMaxVersionBytes];
    const int count = in->Read(bytes, kMaxVersionBytes);
    // Covers both an empty file and a failed read.
    if (count <= 0)
        return String();
    return StringFromUTF8(bytes, count);
}

bool WriteVersion(const String& path, const String& version)
{
    const std::string bytes = EncodeVersionUTF8(version);
    // Fewer bytes than the full UTF-8 size means the text was cut. That is logged, and the
    // shortened text is still written.
    if (static_cast<int32_t>(bytes.size()) < StringGetSizeUTF8(version))
        QX_LOG(g_PELIOWarn) << "PELIO: the version \"" << version << "\" is cut to " << bytes.size()
                            << " bytes in " << path << "\n";
    // Whole or not at all: a write cut short leaves the old file.
    VFS* vfs = VFS::GetVFS();
    return vfs && vfs->WriteFileAtomically(path, bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace pelio
}  // namespace qx
