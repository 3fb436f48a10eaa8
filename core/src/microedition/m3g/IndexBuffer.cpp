#include "microedition/m3g/IndexBuffer.h"

#include <algorithm>
#include <limits>

#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {
constexpr int kTriangleIndices = 3;

midp::array<unsigned short> ToShorts(const midp::array<int>& values)
{
    midp::array<unsigned short> out(values.length());
    for (int i = 0; i < values.length(); ++i)
        out[i] = static_cast<unsigned short>(values[i] & 0xFFFF);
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

IndexBuffer::IndexBuffer(int, const midp::array<int>& stripLengths, const midp::array<int>& indices)
    : IndexBuffer()
{
    const midp::array<int> list = CollapseStrips(stripLengths, indices);
    m_PrimitiveType = kTriangles;
    SetIndices(list);
}

IndexBuffer::~IndexBuffer() {}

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
        used += length;
        triangles += std::max(0, length - 2);
    }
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
        int32_t lo = std::numeric_limits<int32_t>::max();
        int32_t hi = 0;
        for (int i = 0; i < m_Indices.length(); ++i) {
            lo = std::min<int32_t>(lo, m_Indices[i]);
            hi = std::max<int32_t>(hi, m_Indices[i]);
        }
        // With no indices this is a range that covers no vertex; computed in
        // 64 bits so that the empty case does not overflow on the way.
        const int64_t count = static_cast<int64_t>(hi) - lo + 1;
        m_IndexRanges.push_back({lo, static_cast<int32_t>(count)});
    } else {
        m_IndexRanges.push_back(
            {m_FirstIndex, static_cast<int32_t>(static_cast<int64_t>(kTriangleIndices) * m_PrimitiveCount)});
    }
}

}  // namespace m3g
