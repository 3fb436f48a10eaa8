#include "qx/CopyPastCache.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define QX_COPY_WIDE 1
#endif

namespace qx {

namespace {

// Below this a copy stays in the cache: the stores' fence and the partial
// lines at either end would cost more than the lines saved.
constexpr size_t kStreamedBytes = 16 * 1024;

// Copies the bytes before the first multiple of alignment at out plainly
// and moves the three on past them.
inline void CopyHead(uint8_t*& out, const uint8_t*& in, size_t& count, size_t alignment)
{
    size_t head = (alignment - (reinterpret_cast<uintptr_t>(out) & (alignment - 1))) & (alignment - 1);
    head = head < count ? head : count;
    std::memcpy(out, in, head);
    out += head;
    in += head;
    count -= head;
}

#if defined(QX_COPY_WIDE)
// Four lines a step. The instructions are not in the baseline instruction
// set, so this is used only where the processor has them.
__attribute__((target("avx512f"))) void CopyWide(uint8_t* out, const uint8_t* in, size_t count)
{
    CopyHead(out, in, count, 64);
    for (; count >= 256; count -= 256, out += 256, in += 256) {
        const __m512i a = _mm512_loadu_si512(in);
        const __m512i b = _mm512_loadu_si512(in + 64);
        const __m512i c = _mm512_loadu_si512(in + 128);
        const __m512i d = _mm512_loadu_si512(in + 192);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out), a);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 64), b);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 128), c);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(out + 192), d);
    }
    // Later reads and writes of the block see the streamed bytes.
    _mm_sfence();
    std::memcpy(out, in, count);
}

bool ProcessorHasWide()
{
    // Asked from a static initializer, which may run before the compiler's
    // own processor check.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f");
}

const bool kHasWide = ProcessorHasWide();
#endif

}  // namespace

void CopyPastCacheNarrow(void* to, const void* from, size_t count)
{
#if defined(__SSE2__)
    if (count >= kStreamedBytes) {
        uint8_t* out = static_cast<uint8_t*>(to);
        const uint8_t* in = static_cast<const uint8_t*>(from);
        CopyHead(out, in, count, 16);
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
        _mm_sfence();
        std::memcpy(out, in, count);
        return;
    }
#endif
    if (count > 0)
        std::memcpy(to, from, count);
}

void CopyPastCache(void* to, const void* from, size_t count)
{
#if defined(QX_COPY_WIDE)
    if (kHasWide && count >= kStreamedBytes) {
        CopyWide(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), count);
        return;
    }
#endif
    CopyPastCacheNarrow(to, from, count);
}

}  // namespace qx
