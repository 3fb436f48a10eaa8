#include "microedition/m3g/TriangleStripArray.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#define QX_STRIP_SHUFFLES 1
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#define QX_STRIP_WIDE 1
#endif

#include "microedition/m3g/StripListUnit.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {

// Strips are looked at in windows of this many triangles, one bit each.
constexpr int kWindowTriangles = 64;

// A triangle is dropped when two of its corners are the same vertex.
inline bool IsDropped(int a, int b, int c)
{
    return (a == b) | (b == c) | (a == c);
}

// Bit k set when triangle k of the window at strip (triangles <= 64 of them,
// from indices strip[0] to strip[triangles + 1]) is dropped. Eight triangles
// are compared at once where the vector unit allows, also past the window's
// end while readable indices (those of the strips after it) are there; what
// is compared past the end is masked off.
inline uint64_t DroppedTriangles(const unsigned short* strip, int triangles, int64_t readable)
{
    uint64_t dropped = 0;
    int k = 0;
#if defined(__SSE2__)
    for (; k < triangles && k + 10 <= readable; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + k + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + k + 2));
        const __m128i same = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(a, b), _mm_cmpeq_epi16(b, c)),
                                          _mm_cmpeq_epi16(a, c));
        const uint64_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(same, _mm_setzero_si128())));
        dropped |= bits << k;
    }
#endif
    for (; k < triangles; ++k)
        dropped |= static_cast<uint64_t>(IsDropped(strip[k], strip[k + 1], strip[k + 2])) << k;
    return triangles == kWindowTriangles ? dropped : dropped & ((uint64_t(1) << triangles) - 1);
}

inline int CountBits(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// The kept triangles of an explicit strip of triangles + 2 indices, readable
// indices from its start.
int64_t CountKept(const unsigned short* strip, int triangles, int64_t readable)
{
    int64_t kept = 0;
    for (int w = 0; w < triangles; w += kWindowTriangles) {
        const int n = std::min(kWindowTriangles, triangles - w);
        kept += n - CountBits(DroppedTriangles(strip + w, n, readable - w));
    }
    return kept;
}

// The lowest and highest of the indices it is given, span by span. The
// vector unit has only signed 16-bit minima and maxima, so the indices are
// offset by 0x8000 into the signed range on the way; the lanes are folded
// together once, at the end.
class IndexRangeFinder {
public:
    void Add(const unsigned short* values, int32_t count)
    {
        int32_t i = 0;
#if defined(__SSE2__)
        if (count >= 8) {
            // The last eight are taken in one load that may overlap the one
            // before it: a value seen twice changes neither end.
            for (; i + 8 < count; i += 8)
                AddEight(values + i);
            AddEight(values + count - 8);
            i = count;
        }
#endif
        for (; i < count; ++i) {
            m_Low = values[i] < m_Low ? values[i] : m_Low;
            m_High = values[i] > m_High ? values[i] : m_High;
        }
        m_Empty = m_Empty && count <= 0;
    }

#if defined(__SSE2__)
    void AddEight(const unsigned short* values)
    {
        const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values)), m_Bias);
        m_Lows = _mm_min_epi16(m_Lows, v);
        m_Highs = _mm_max_epi16(m_Highs, v);
    }
#endif

    // Widens [lo, hi] by what was added (left as they are when nothing was).
    void WidenTo(int32_t& lo, int32_t& hi) const
    {
        if (m_Empty)
            return;
        unsigned short low = m_Low;
        unsigned short high = m_High;
#if defined(__SSE2__)
        alignas(16) unsigned short l[8];
        alignas(16) unsigned short h[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(l), _mm_xor_si128(m_Lows, m_Bias));
        _mm_store_si128(reinterpret_cast<__m128i*>(h), _mm_xor_si128(m_Highs, m_Bias));
        for (int k = 0; k < 8; ++k) {
            low = l[k] < low ? l[k] : low;
            high = h[k] > high ? h[k] : high;
        }
#endif
        lo = std::min<int32_t>(lo, low);
        hi = std::max<int32_t>(hi, high);
    }

private:
#if defined(__SSE2__)
    // A lane that saw nothing holds the offset form of 0xFFFF (lows) or 0
    // (highs), which widens nothing.
    const __m128i m_Bias = _mm_set1_epi16(static_cast<short>(0x8000));
    __m128i m_Lows = _mm_set1_epi16(0x7FFF);
    __m128i m_Highs = _mm_set1_epi16(static_cast<short>(0x8000));
#endif
    unsigned short m_Low = 0xFFFF;
    unsigned short m_High = 0;
    bool m_Empty = true;
};

// Triangles go in pairs, an even one and the odd one after it; odd triangles
// swap their last two indices to keep facing the same way as the even ones:
// from a b c d come (a b c) and (b d c).

#if defined(QX_STRIP_SHUFFLES)
// Eight triangles (four pairs) at a time from the ten indices at strip, for
// blocks of them: the 24 indices they give are three byte shuffles of two
// loads. The shuffle is not in the baseline instruction set, so it is used
// only where the processor has it.
__attribute__((target("ssse3"))) unsigned short* AppendBlocksShuffled(const unsigned short* __restrict strip,
                                                                      int blocks, unsigned short* __restrict out)
{
    // Index i of a load is bytes 2i and 2i + 1.
    const __m128i first = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 2, 3, 6, 7, 4, 5, 4, 5, 6, 7);
    const __m128i second = _mm_setr_epi8(8, 9, 6, 7, 10, 11, 8, 9, 8, 9, 10, 11, 12, 13, 10, 11);
    const __m128i third = _mm_setr_epi8(10, 11, 8, 9, 8, 9, 10, 11, 12, 13, 10, 11, 14, 15, 12, 13);
    for (int b = 0; b < blocks; ++b, strip += 8, out += 24) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(strip + 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(low, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_shuffle_epi8(low, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(high, third));
    }
    return out;
}

bool ProcessorHasShuffles()
{
    // Asked from a static initializer, which may run before the compiler's
    // own processor check.
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

const bool kHasShuffles = ProcessorHasShuffles();
#endif

// Triangles first to first + count of a strip, none of them dropped,
// appended at out; returns the end of what was written. Nothing is
// compared, so a run costs its stores alone.
inline unsigned short* AppendRun(const unsigned short* __restrict strip, int first, int count,
                                 unsigned short* __restrict out, bool shuffles)
{
    int k = first;
    const int last = first + count;
    if (k < last && (k & 1)) {
        out[0] = strip[k];
        out[1] = strip[k + 2];
        out[2] = strip[k + 1];
        out += 3;
        ++k;
    }
#if !defined(QX_STRIP_SHUFFLES)
    (void)shuffles;
#else
    // The blocks read only the run's own indices (up to strip[k + 9]).
    if (shuffles && last - k >= 8) {
        const int blocks = (last - k) / 8;
        out = AppendBlocksShuffled(strip + k, blocks, out);
        k += blocks * 8;
    }
#endif
    for (; k + 1 < last; k += 2, out += 6) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // a b c d in one load; a b c b and d c in two stores.
        uint64_t abcd;
        std::memcpy(&abcd, strip + k, sizeof abcd);
        const uint64_t abcb = (abcd & 0x0000FFFFFFFFFFFFull) | ((abcd & 0xFFFF0000ull) << 32);
        const uint32_t cd = static_cast<uint32_t>(abcd >> 32);
        const uint32_t dc = (cd >> 16) | (cd << 16);
        std::memcpy(out, &abcb, sizeof abcb);
        std::memcpy(out + 4, &dc, sizeof dc);
#else
        const unsigned short a = strip[k];
        const unsigned short b = strip[k + 1];
        const unsigned short c = strip[k + 2];
        const unsigned short d = strip[k + 3];
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = b;
        out[4] = d;
        out[5] = c;
#endif
    }
    if (k < last) {
        out[0] = strip[k];
        out[1] = strip[k + 1];
        out[2] = strip[k + 2];
        out += 3;
    }
    return out;
}

// The kept triangles of an explicit strip, appended at out as the runs
// between dropped ones; returns the end of what was written. Readable as
// for CountKept; firstDropped is DroppedTriangles of the first window. The
// indices a run writes are exactly its triangles' span of the strip, so the
// list's range is found over those spans, a third of what is written.
unsigned short* AppendStrip(const unsigned short* strip, int triangles, int64_t readable, uint64_t firstDropped,
                            unsigned short* out, IndexRangeFinder& range, bool shuffles)
{
    for (int w = 0; w < triangles; w += kWindowTriangles) {
        const int n = std::min(kWindowTriangles, triangles - w);
        const uint64_t all = n == kWindowTriangles ? ~uint64_t(0) : (uint64_t(1) << n) - 1;
        uint64_t kept = ~(w == 0 ? firstDropped : DroppedTriangles(strip + w, n, readable - w)) & all;
        while (kept) {
            const int first = __builtin_ctzll(kept);
            const uint64_t from = kept >> first;
            const int count = ~from ? __builtin_ctzll(~from) : kWindowTriangles - first;
            range.Add(strip + w + first, count + 2);
            out = AppendRun(strip, w + first, count, out, shuffles);
            kept = count + first >= kWindowTriangles ? 0 : kept & ~((uint64_t(1) << (first + count)) - 1);
        }
    }
    return out;
}

#if defined(QX_STRIP_WIDE)
// 32 indices a register. The instructions are not in the baseline
// instruction set, so these are used only where the processor has them.
#define QX_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2,popcnt")))

// The lowest count lanes (or bits) of 32.
QX_WIDE_TARGET inline __mmask32 WideLanes(int64_t count)
{
    if (count >= 32)
        return static_cast<__mmask32>(0xFFFFFFFFu);
    return count <= 0 ? static_cast<__mmask32>(0) : static_cast<__mmask32>((1u << count) - 1u);
}

// Bit j set when triangle j of the 32 from strip is dropped; values holds
// the 32 indices from strip. Only the readable indices are loaded: lanes
// past them are zeros and the triangles over them the caller's to mask off.
QX_WIDE_TARGET inline uint32_t WideDropped(const unsigned short* strip, int64_t readable, __m512i& values)
{
    __m512i b;
    __m512i c;
    if (readable >= 34) {
        // All three loads inside the stored indices: no masks to make.
        values = _mm512_loadu_si512(strip);
        b = _mm512_loadu_si512(strip + 1);
        c = _mm512_loadu_si512(strip + 2);
    } else {
        values = _mm512_maskz_loadu_epi16(WideLanes(readable), strip);
        b = _mm512_maskz_loadu_epi16(WideLanes(readable - 1), strip + 1);
        c = _mm512_maskz_loadu_epi16(WideLanes(readable - 2), strip + 2);
    }
    return _mm512_cmpeq_epi16_mask(values, b) | _mm512_cmpeq_epi16_mask(b, c) |
           _mm512_cmpeq_epi16_mask(values, c);
}

// Up to ten triangles (the most whose 30 indices fit in one register) of
// the 32 indices in values appended at out: one permute puts every
// triangle's corners in place; when some are dropped (kept has bit j for
// triangle j) the rest are squeezed together first. n is 1 to 10.
QX_WIDE_TARGET inline unsigned short* AppendTenWide(__m512i values, __m512i corners, uint32_t kept, int n,
                                                    unsigned short* __restrict out)
{
    const __m512i list = _mm512_permutexvar_epi16(corners, values);
    const uint32_t all = (1u << n) - 1u;
    if ((kept & all) == all) {
        _mm512_mask_storeu_epi16(out, WideLanes(3 * n), list);
        return out + 3 * n;
    }
    // Bit j of the triangles to bits 3j, 3j + 1 and 3j + 2 of the lanes.
    const __mmask32 lanes = static_cast<__mmask32>(_pdep_u32(kept & all, 0x09249249u) * 7u);
    const int written = _mm_popcnt_u32(lanes);
    _mm512_mask_storeu_epi16(out, WideLanes(written), _mm512_maskz_compress_epi16(lanes, list));
    return out + written;
}

// The list as it is written: gathered in a block that stays in the cache
// and sent on to its place a block of lines at a time with streaming
// stores, which do not first read the lines of the list's new memory (on a
// load that is most of what the conversion would wait for). Line k of the
// block falls on the list's line at the same place, so every line goes out
// whole and aligned; the part of the first line before the list and the
// last lines, not yet full, are written plainly.
class WideListWriter {
public:
    QX_WIDE_TARGET explicit WideListWriter(unsigned short* out)
        : m_Out(out),
          m_Lead(static_cast<int>((reinterpret_cast<uintptr_t>(out) & 63) / sizeof *out)),
          m_Line(out - m_Lead),
          m_At(m_Stage + m_Lead)
    {
    }

    // Where the next indices go; there is room for 90 (three parts).
    unsigned short* At() const { return m_At; }

    // The indices up to at are written.
    QX_WIDE_TARGET void Advance(unsigned short* at)
    {
        m_At = at;
        if (m_At - m_Stage < kStage)
            return;
        int line = 0;
        if (m_First) {
            std::memcpy(m_Out, m_Stage + m_Lead, static_cast<size_t>(kLine - m_Lead) * sizeof *m_Out);
            m_First = false;
            line = 1;
        }
        for (; line < kStageLines; ++line)
            _mm512_stream_si512(reinterpret_cast<__m512i*>(m_Line + kLine * line),
                                _mm512_load_si512(m_Stage + kLine * line));
        const int64_t rest = m_At - (m_Stage + kStage);
        std::memcpy(m_Stage, m_Stage + kStage, static_cast<size_t>(rest) * sizeof *m_Out);
        m_At = m_Stage + rest;
        m_Line += kStage;
    }

    // Writes what is left and returns the end of the list.
    QX_WIDE_TARGET unsigned short* Finish()
    {
        // The streamed lines are ordered before anything written after.
        _mm_sfence();
        const unsigned short* from = m_First ? m_Stage + m_Lead : m_Stage;
        unsigned short* to = m_First ? m_Out : m_Line;
        const int64_t count = m_At - from;
        std::memcpy(to, from, static_cast<size_t>(count) * sizeof *m_Out);
        return to + count;
    }

private:
    static constexpr int kLine = 32;  // indices a 64-byte line
    static constexpr int kStageLines = 32;
    static constexpr int kStage = kStageLines * kLine;
    alignas(64) unsigned short m_Stage[kStage + 96];
    unsigned short* const m_Out;
    const int m_Lead;        // the list's first index, within its line
    unsigned short* m_Line;  // the list's line under m_Stage[0]
    unsigned short* m_At;
    bool m_First = true;
};

// The kept triangles of the explicit strips appended at out, 30 triangles
// (one load of their indices and one compare) a step, in three parts of
// ten. The range of the kept triangles' indices widens [lo, hi]. Returns the
// end of what was written.
QX_WIDE_TARGET unsigned short* AppendStripsWide(const unsigned short* __restrict source, int64_t readable,
                                                const unsigned short* __restrict lengths, int32_t strips,
                                                unsigned short* __restrict out, int32_t& lo, int32_t& hi)
{
    // Triangle j of a part takes lanes 3j to 3j + 2, odd ones swapped as
    // above; the part's triangles start at lane 0, 10 or 20 of the step's
    // indices. The last two lanes are never stored.
    alignas(64) static const uint16_t kCorners[3][32] = {
        {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4, 4, 5, 6, 5, 7, 6, 6, 7, 8, 7, 9, 8, 8, 9, 10, 9, 11, 10, 0, 0},
        {10, 11, 12, 11, 13, 12, 12, 13, 14, 13, 15, 14, 14, 15, 16, 15,
         17, 16, 16, 17, 18, 17, 19, 18, 18, 19, 20, 19, 21, 20, 0, 0},
        {20, 21, 22, 21, 23, 22, 22, 23, 24, 23, 25, 24, 24, 25, 26, 25,
         27, 26, 26, 27, 28, 27, 29, 28, 28, 29, 30, 29, 31, 30, 0, 0},
    };
    const __m512i first = _mm512_load_si512(kCorners[0]);
    const __m512i second = _mm512_load_si512(kCorners[1]);
    const __m512i third = _mm512_load_si512(kCorners[2]);
    __m512i lows = _mm512_set1_epi16(-1);
    __m512i highs = _mm512_setzero_si512();
    unsigned short* const begin = out;
    WideListWriter writer(out);
    int64_t start = 0;
    for (int32_t j = 0; j < strips; ++j) {
        const int triangles = lengths[j] - 2;
        const unsigned short* strip = source + start;
        for (int k = 0; k < triangles; k += 30) {
            __m512i values;
            const int n = std::min(30, triangles - k);
            const uint32_t kept = ~WideDropped(strip + k, readable - start - k, values) & WideLanes(n);
            // The list holds exactly the indices of the kept triangles:
            // lane i belongs to triangles i - 2 to i.
            const __mmask32 used = static_cast<__mmask32>(kept | (kept << 1) | (kept << 2));
            lows = _mm512_mask_min_epu16(lows, used, lows, values);
            highs = _mm512_mask_max_epu16(highs, used, highs, values);
            unsigned short* at = AppendTenWide(values, first, kept, std::min(n, 10), writer.At());
            if (n > 10)
                at = AppendTenWide(values, second, kept >> 10, std::min(n - 10, 10), at);
            if (n > 20)
                at = AppendTenWide(values, third, kept >> 20, n - 20, at);
            writer.Advance(at);
        }
        start += lengths[j];
    }
    out = writer.Finish();
    if (out != begin) {
        alignas(64) uint16_t l[32];
        alignas(64) uint16_t h[32];
        _mm512_store_si512(l, lows);
        _mm512_store_si512(h, highs);
        for (int k = 0; k < 32; ++k) {
            lo = std::min<int32_t>(lo, l[k]);
            hi = std::max<int32_t>(hi, h[k]);
        }
    }
    return out;
}

bool ProcessorHasWide()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
           __builtin_cpu_supports("popcnt");
}
#endif

// The widest unit of this processor, found once, before any conversion.
StripListUnit WidestUnit()
{
#if defined(QX_STRIP_WIDE)
    if (ProcessorHasWide())
        return StripListUnit::kWide;
#endif
#if defined(QX_STRIP_SHUFFLES)
    if (kHasShuffles)
        return StripListUnit::kShuffles;
#endif
    return StripListUnit::kPortable;
}

const StripListUnit kWidestUnit = WidestUnit();
std::atomic<int> g_UnitLimit{static_cast<int>(StripListUnit::kWide)};

}  // namespace

StripListUnit GetStripListUnit()
{
    return static_cast<StripListUnit>(
        std::min(static_cast<int>(kWidestUnit), g_UnitLimit.load(std::memory_order_relaxed)));
}

StripListUnit SetStripListUnitLimit(StripListUnit limit)
{
    return static_cast<StripListUnit>(g_UnitLimit.exchange(static_cast<int>(limit), std::memory_order_relaxed));
}

TriangleStripArray::TriangleStripArray()
{
    m_PrimitiveType = kTriangles;
}

TriangleStripArray::~TriangleStripArray() {}

IndexBuffer* TriangleStripArray::CommitDuplicate() const
{
    const bool isExplicit = m_FirstIndex == -1;
    int64_t total = 0;
    for (int j = 0; j < m_StripLengths.length(); ++j)
        total += m_StripLengths[j];
    if (isExplicit && total > m_Indices.length()) {
        QX_LOG(qx::log::warn) << "TriangleStripArray: strips of " << total << " indices over " << m_Indices.length()
                              << " refused\n";
        return nullptr;
    }

    // The list is written once, as 16-bit indices, into an array of its exact
    // length: the kept triangles of every strip are counted first, so that
    // nothing is copied down afterwards (the second read of the indices
    // finds them in the cache).
    int64_t capacity = 0;
    for (int j = 0; j < m_StripLengths.length(); ++j)
        capacity += m_StripLengths[j] > 2 ? m_StripLengths[j] - 2 : 0;
    capacity *= 3;
    if (capacity > INT32_MAX) {
        QX_LOG(qx::log::warn) << "TriangleStripArray: strips of " << total << " indices give too many triangles;"
                              << " refused\n";
        return nullptr;
    }
    const unsigned short* source = m_Indices.data();
    const StripListUnit unit = isExplicit ? GetStripListUnit() : StripListUnit::kPortable;
    const auto makeList = [](midp::array<unsigned short>& indices, int64_t size, int32_t lo, int32_t hi) {
        IndexBuffer* buffer = new IndexBuffer(kTriangles, static_cast<int>(size / 3), -1);
        buffer->SetIndices(indices, IndexRanges(1, InternalRangeOf(lo, hi)));
        return buffer;
    };
#if defined(QX_STRIP_WIDE)
    // Here the triangles are not counted first: the list is written into a
    // block for every triangle of the strips, which then gives back the
    // part that dropped triangles left over.
    if (unit == StripListUnit::kWide) {
        midp::array<unsigned short> indices =
            midp::array<unsigned short>::Uninitialized(static_cast<int32_t>(capacity));
        int32_t lo = kEmptyLowest;
        int32_t hi = kEmptyHighest;
        int64_t size = 0;
        if (capacity > 0)
            size = AppendStripsWide(source, m_Indices.length(), m_StripLengths.data(), m_StripLengths.length(),
                                    indices.data(), lo, hi) -
                   indices.data();
        indices.ShrinkTo(static_cast<int32_t>(size));
        return makeList(indices, size, lo, hi);
    }
#endif
    const bool shuffles = unit != StripListUnit::kPortable;
    int64_t size = capacity;
    // The dropped triangles of each strip's first window, found while
    // counting, so that the writing does not compare them again (most strips
    // are one window long).
    orvostl::vector<uint64_t> firstDropped;
    if (isExplicit) {
        firstDropped.resize(static_cast<size_t>(m_StripLengths.length()));
        size = 0;
        int start = 0;
        for (int j = 0; j < m_StripLengths.length(); ++j) {
            const int length = m_StripLengths[j];
            if (length > 2) {
                const int n = std::min(kWindowTriangles, length - 2);
                const uint64_t dropped = DroppedTriangles(source + start, n, m_Indices.length() - start);
                firstDropped[static_cast<size_t>(j)] = dropped;
                size += n - CountBits(dropped);
                if (length - 2 > n)
                    size += CountKept(source + start + n, length - 2 - n, m_Indices.length() - start - n);
            }
            start += length;
        }
        size *= 3;
    }

    midp::array<unsigned short> indices = midp::array<unsigned short>::Uninitialized(static_cast<int32_t>(size));
    unsigned short* out = indices.data();
    int32_t lo = kEmptyLowest;
    int32_t hi = kEmptyHighest;
    IndexRangeFinder range;
    int start = 0;
    for (int j = 0; j < m_StripLengths.length(); ++j) {
        const int length = m_StripLengths[j];
        if (isExplicit) {
            if (length > 2)
                out = AppendStrip(source + start, length - 2, m_Indices.length() - start,
                                  firstDropped[static_cast<size_t>(j)], out, range, shuffles);
        } else {
            for (int k = 0; k + 2 < length; ++k) {
                const int a = m_FirstIndex + start + k;
                const int corners[3] = {a, (k & 1) ? a + 2 : a + 1, (k & 1) ? a + 1 : a + 2};
                for (const int corner : corners) {
                    const unsigned short index = static_cast<unsigned short>(corner & 0xFFFF);
                    lo = std::min<int32_t>(lo, index);
                    hi = std::max<int32_t>(hi, index);
                    *out++ = index;
                }
            }
        }
        start += length;
    }
    // The range of the list's own indices: an index found only in dropped
    // triangles stays out of it.
    if (isExplicit)
        range.WidenTo(lo, hi);

    return makeList(indices, size, lo, hi);
}

}  // namespace m3g
