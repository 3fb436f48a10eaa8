#include "microedition/m3g/TriangleStripArray.h"

#include <algorithm>
#include <cstring>

#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {

// Writes triangle (a, b, c) at out and keeps it by moving out past it unless
// two of its corners are the same vertex; there is no branch to mispredict
// on degenerate triangles. The range is widened only by kept ones.
inline void Emit(int a, int b, int c, unsigned short*& out, int32_t& lo, int32_t& hi)
{
    out[0] = static_cast<unsigned short>(a);
    out[1] = static_cast<unsigned short>(b);
    out[2] = static_cast<unsigned short>(c);
    const bool keep = (a != b) & (b != c) & (a != c);
    const int low = std::min(a, std::min(b, c));
    const int high = std::max(a, std::max(b, c));
    lo = keep && low < lo ? low : lo;
    hi = keep && high > hi ? high : hi;
    out += keep ? 3 : 0;
}

// The triangles of one explicit strip of triangles + 2 indices, appended at
// out; returns the end of what was kept. Triangles go in pairs, an even one
// and the odd one after it; odd triangles swap their last two indices to
// keep facing the same way as the even ones. The strip's last two indices
// are carried along rather than read again, and the loop works on local
// copies so that they all stay in registers.
unsigned short* AppendStrip(const unsigned short* strip, int triangles, unsigned short* out, int32_t& lo,
                            int32_t& hi)
{
    if (triangles <= 0)
        return out;
    int32_t low = lo;
    int32_t high = hi;
    int a = strip[0];
    int b = strip[1];
    int k = 0;
    for (; k + 1 < triangles; k += 2) {
        const int c = strip[k + 2];
        const int d = strip[k + 3];
        Emit(a, b, c, out, low, high);
        Emit(b, d, c, out, low, high);
        a = c;
        b = d;
    }
    if (k < triangles)
        Emit(a, b, strip[k + 2], out, low, high);
    lo = low;
    hi = high;
    return out;
}

}  // namespace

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

    // The list is written once, as 16-bit indices, into room for every
    // triangle the strips could give, while the range of its indices is
    // tracked; only when degenerate triangles were dropped is it copied down
    // to its length.
    int64_t capacity = 0;
    for (int j = 0; j < m_StripLengths.length(); ++j)
        capacity += m_StripLengths[j] > 2 ? m_StripLengths[j] - 2 : 0;
    capacity *= 3;
    if (capacity > INT32_MAX) {
        QX_LOG(qx::log::warn) << "TriangleStripArray: strips of " << total << " indices give too many triangles;"
                              << " refused\n";
        return nullptr;
    }
    midp::array<unsigned short> room = midp::array<unsigned short>::Uninitialized(static_cast<int32_t>(capacity));
    unsigned short* list = room.data();
    const unsigned short* source = m_Indices.data();
    int32_t size = 0;
    int32_t lo = kEmptyLowest;
    int32_t hi = kEmptyHighest;
    int start = 0;
    for (int j = 0; j < m_StripLengths.length(); ++j) {
        const int length = m_StripLengths[j];
        if (isExplicit) {
            size = static_cast<int32_t>(AppendStrip(source + start, length - 2, list + size, lo, hi) - list);
        } else {
            for (int k = 0; k + 2 < length; ++k) {
                const int a = m_FirstIndex + start + k;
                const int corners[3] = {a, (k & 1) ? a + 2 : a + 1, (k & 1) ? a + 1 : a + 2};
                for (const int corner : corners) {
                    const unsigned short index = static_cast<unsigned short>(corner & 0xFFFF);
                    lo = std::min<int32_t>(lo, index);
                    hi = std::max<int32_t>(hi, index);
                    list[size++] = index;
                }
            }
        }
        start += length;
    }

    midp::array<unsigned short> indices = room;
    if (size < room.length()) {
        indices = midp::array<unsigned short>::Uninitialized(size);
        if (size > 0)
            std::memcpy(indices.data(), list, static_cast<size_t>(size) * sizeof(unsigned short));
    }
    IndexBuffer* buffer = new IndexBuffer(kTriangles, size / 3, -1);
    buffer->SetIndices(indices, IndexRanges(1, InternalRangeOf(lo, hi)));
    return buffer;
}

}  // namespace m3g
