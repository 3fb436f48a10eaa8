#include "microedition/m3g/TriangleStripArray.h"

#include "qx/log/LogBuffer.h"

namespace m3g {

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

    orvostl::vector<int> list;
    list.reserve(static_cast<size_t>(total) * 3);
    int start = 0;
    for (int j = 0; j < m_StripLengths.length(); ++j) {
        const int length = m_StripLengths[j];
        for (int k = 0; k + 2 < length; ++k) {
            int a, b, c;
            if (isExplicit) {
                a = m_Indices[start + k];
                b = m_Indices[start + k + 1];
                c = m_Indices[start + k + 2];
                if (a == b || b == c || a == c)
                    continue;
            } else {
                a = m_FirstIndex + start + k;
                b = a + 1;
                c = a + 2;
            }
            // Odd triangles swap their last two indices to keep facing the
            // same way as the even ones.
            list.push_back(a);
            list.push_back((k & 1) ? c : b);
            list.push_back((k & 1) ? b : c);
        }
        start += length;
    }

    midp::array<int> indices(static_cast<int32_t>(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        indices[static_cast<int32_t>(i)] = list[i];
    return new IndexBuffer(kTriangles, static_cast<int>(list.size() / 3), indices);
}

}  // namespace m3g
