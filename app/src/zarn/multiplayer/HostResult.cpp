/*
 * Decodes a host result from its little-endian bytes, checking pointer and size before the first
 * word is written.
 */
#include "zarn/multiplayer/HostResult.h"

#include "qx/log/Guard.h"
#include "zarn/multiplayer/MultiplayerLog.h"

namespace zarn {
namespace multiplayer {

bool HostResult::Read(const uint8_t* bytes, size_t size, HostResult& out)
{
    QX_FAIL_COND_V(!bytes, g_RaceSyncWarn, false, "no host result bytes");
    QX_FAIL_COND_V(size != kSize, g_RaceSyncWarn, false, "a host result of " << size << " bytes, not " << kSize);
    for (int w = 0; w < kWordCount; ++w) {
        uint32_t word = 0;
        // The lowest byte comes first: bytes 01 02 00 00 give 513. The unsigned word keeps the top
        // byte's shift well defined.
        for (int i = 0; i < 4; ++i)
            word |= static_cast<uint32_t>(bytes[w * 4 + i]) << (8 * i);
        out.m_Words[w] = static_cast<int32_t>(word);
    }
    return true;
}

}  // namespace multiplayer
}  // namespace zarn
