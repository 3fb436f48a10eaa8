/*
 * Holds the indices of a primitive buffer, either listed one by one or as a run starting at
 * m_FirstIndex, and works out the range of vertices they use. A negative m_FirstIndex marks the
 * listed form and decides how the range is found. Indices given as ints are narrowed to 16 bits,
 * and strips are first unrolled into a plain triangle list. Setting indices recomputes the range,
 * except where the caller hands in ranges of its own.
 */
#include "microedition/m3g/IndexBuffer.h"

#include <algorithm>
#include <limits>

#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {
constexpr int kTriangleIndices = 3;
constexpr int32_t kRangeLanes = 8;

midp::array<unsigned short> ToShorts(const midp::array<int>& values)
{
    const int32_t n = values.length();
    midp::array<unsigned short> out = midp::array<unsigned short>::Uninitialized(n);
    const int* from = values.data();
    unsigned short* to = out.data();
    // Only the low 16 bits are kept, so 65536 becomes 0 and -1 becomes 65535.
    for (int32_t i = 0; i < n; ++i)
        to[i] = static_cast<unsigned short>(from[i] & 0xFFFF);
    return out;
}
}  // namespace

IndexBuffer::IndexBuffer() : m_FirstIndex(-1), m_PrimitiveCount(-1), m_Committed(false), m_PrimitiveType(0) {}

IndexBuffer::IndexBuffer(int primitiveType, int primitiveCount, int firstIndex) : IndexBuffer()
{
    m_PrimitiveType = primitiveType;
    m_PrimitiveCount = primitiveCount;
    m_FirstIndex = firstIndex;
}

IndexBuffer::IndexBuffer(int primitiveType, int primitiveCount, const midp::array<int>& indices) : IndexBuffer()
{
    m_PrimitiveType = primitiveType;
    m_PrimitiveCount = primitiveCount;
    SetIndices(indices);
}

// The primitive type passed in is not used, since the result is a triangle list. CollapseStrips
// sets m_PrimitiveCount itself, to 0 with an empty list when it refuses the strips.
IndexBuffer::IndexBuffer(int, const midp::array<int>& stripLengths, const midp::array<int>& indices)
    : IndexBuffer()
{
    const midp::array<int> list = CollapseStrips(stripLengths, indices);
    m_PrimitiveType = kTriangles;
    SetIndices(list);
}

IndexBuffer::~IndexBuffer() {}

IndexBuffer::IndexRange IndexBuffer::InternalRangeOf(int32_t lowest, int32_t highest)
{
    // Computed in 64 bits so that the empty case does not overflow on the
    // way.
    const int64_t count = static_cast<int64_t>(highest) - lowest + 1;
    // Both ends count: 5 to 9 gives a start of 5 and a count of 5.
    return {lowest, static_cast<int32_t>(count)};
}

void IndexBuffer::SetIndices(midp::array<unsigned short>& indices)
{
    m_Indices = indices;
    CalculateIndexRanges();
}

void IndexBuffer::SetIndices(const midp::array<int>& indices)
{
    m_Indices = ToShorts(indices);
    CalculateIndexRanges();
}

void IndexBuffer::SetIndices(midp::array<unsigned short>& indices, const IndexRanges& ranges)
{
    m_Indices = indices;
    // The ranges are stored as given, without a scan, so they must describe these same indices.
    m_IndexRanges = ranges;
}

void IndexBuffer::SetStripLengths(const midp::array<int>& lengths)
{
    m_StripLengths = ToShorts(lengths);
}

int IndexBuffer::GetIndices(int* destination, int count) const
{
    if (count < 1)
        return 0;
    if (count > m_Indices.length()) {
        QX_LOG(qx::log::warn) << "IndexBuffer: asked for " << count << " indices of " << m_Indices.length() << "\n";
        // The request is cut to what exists; the return value tells how many entries of
        // destination were written.
        count = m_Indices.length();
    }
    for (int i = 0; i < count; ++i)
        destination[i] = m_Indices[i];
    return count;
}

midp::array<int> IndexBuffer::CollapseStrips(const midp::array<int>& stripLengths, const midp::array<int>& indices)
{
    // Strips shorter than three indices make no triangles; counting them as
    // negative would undersize the list for the strips that follow.
    int64_t triangles = 0;
    int64_t used = 0;
    for (int j = 0; j < stripLengths.length(); ++j) {
        const int length = stripLengths[j];
        if (length < 0) {
            QX_LOG(qx::log::warn) << "IndexBuffer: negative strip length " << length << " refused\n";
            m_PrimitiveCount = 0;
            return midp::array<int>();
        }
        // A strip uses up its indices even when too short for a triangle: lengths 2 and 4 use 6
        // indices and make 0 + 2 triangles.
        used += length;
        triangles += std::max(0, length - 2);
    }
    // This bound keeps the reads of the loop below inside indices; the sums are 64-bit so that
    // large lengths cannot wrap past it.
    if (used > indices.length() || triangles * kTriangleIndices > std::numeric_limits<int32_t>::max()) {
        QX_LOG(qx::log::warn) << "IndexBuffer: strips of " << used << " indices over " << indices.length()
                              << " refused\n";
        m_PrimitiveCount = 0;
        return midp::array<int>();
    }

    midp::array<int> list(static_cast<int32_t>(triangles * kTriangleIndices));
    int out = 0;
    int start = 0;
    for (int j = 0; j < stripLengths.length(); ++j) {
        const int length = stripLengths[j];
        // The strip 0, 1, 2, 3 gives 0, 1, 2 for k = 0 and 2, 1, 3 for k = 1.
        for (int k = 0; k + 2 < length; ++k) {
            const int a = indices[start + k];
            const int b = indices[start + k + 1];
            const int c = indices[start + k + 2];
            // Odd triangles swap their first two indices to keep facing the
            // same way as the even ones.
            list[out++] = (k & 1) ? b : a;
            list[out++] = (k & 1) ? a : b;
            list[out++] = c;
        }
        start += length;
    }
    m_PrimitiveCount = static_cast<int32_t>(triangles);
    return list;
}

void IndexBuffer::CalculateIndexRanges()
{
    m_IndexRanges.clear();
    if (m_FirstIndex < 0) {
        int32_t lo = kEmptyLowest;
        int32_t hi = kEmptyHighest;
        const int32_t n = m_Indices.length();
        if (n > 0) {
            // Eight running minima and maxima over blocks of eight, which
            // the compiler keeps in one vector register each.
            const unsigned short* indices = m_Indices.data();
            unsigned short lows[kRangeLanes];
            unsigned short highs[kRangeLanes];
            for (int32_t k = 0; k < kRangeLanes; ++k) {
                // 65535 and 0 are neutral starts for minimum and maximum, so with fewer than eight
                // indices the untouched lanes do not affect the result.
                lows[k] = 0xFFFF;
                highs[k] = 0;
            }
            int32_t i = 0;
            for (; i + kRangeLanes <= n; i += kRangeLanes) {
                for (int32_t k = 0; k < kRangeLanes; ++k) {
                    const unsigned short index = indices[i + k];
                    lows[k] = index < lows[k] ? index : lows[k];
                    highs[k] = index > highs[k] ? index : highs[k];
                }
            }
            unsigned short low = 0xFFFF;
            unsigned short high = 0;
            for (int32_t k = 0; k < kRangeLanes; ++k) {
                low = lows[k] < low ? lows[k] : low;
                high = highs[k] > high ? highs[k] : high;
            }
            // Takes the rest that fills no block, with i carried over: of 20 indices the blocks
            // cover 16 and this loop 4.
            for (; i < n; ++i) {
                low = indices[i] < low ? indices[i] : low;
                high = indices[i] > high ? indices[i] : high;
            }
            lo = low;
            hi = high;
        }
        m_IndexRanges.push_back(InternalRangeOf(lo, hi));
    } else {
        // A run needs no scan: first index 6 with 4 triangles gives start 6 and count 12.
        m_IndexRanges.push_back(
            {m_FirstIndex, static_cast<int32_t>(static_cast<int64_t>(kTriangleIndices) * m_PrimitiveCount)});
    }
}

}  // namespace m3g
