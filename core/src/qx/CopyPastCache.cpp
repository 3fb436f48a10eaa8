#include "qx/CopyPastCache.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx {

namespace {

// Below this a copy stays in the cache: the stores' fence and the partial
// lines at either end would cost more than the lines saved.
constexpr size_t kStreamedBytes = 16 * 1024;

}  // namespace

void CopyPastCache(void* to, const void* from, size_t count)
{
#if defined(__SSE2__)
    if (count >= kStreamedBytes) {
        uint8_t* out = static_cast<uint8_t*>(to);
        const uint8_t* in = static_cast<const uint8_t*>(from);
        // Streaming stores want 16-byte aligned destinations.
        const size_t head = (16 - (reinterpret_cast<uintptr_t>(out) & 15)) & 15;
        std::memcpy(out, in, head);
        out += head;
        in += head;
        count -= head;
        for (; count >= 64; count -= 64, out += 64, in += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + 48), d);
        }
        // Later reads and writes of the block see the streamed bytes.
        _mm_sfence();
        std::memcpy(out, in, count);
        return;
    }
#endif
    if (count > 0)
        std::memcpy(to, from, count);
}

}  // namespace qx
