#pragma once
// Which vertices of a vertex buffer form the primitives of one submesh: a
// primitive type and count with either a run of consecutive vertices from a
// first index (implicit) or 16-bit vertex indices (explicit), optionally cut
// into strips. Explicit buffers keep the vertex ranges their indices touch,
// so that skinning can be limited to the vertices a draw needs.

#include <cstdint>

#include "microedition/array.h"
#include "microedition/m3g/Object3D.h"
#include "qx/OrvoSTL.h"

namespace m3g {

class IndexBuffer : public Object3D {
public:
    enum PrimitiveType {
        kTriangles = 8,
        kLines = 9,
        // Any other value draws points.
    };

    struct IndexRange {
        int32_t first;
        int32_t count;
    };
    using IndexRanges = orvostl::vector<IndexRange>;

    IndexBuffer();
    // Implicit: count primitives over the vertices from firstIndex.
    IndexBuffer(int primitiveType, int primitiveCount, int firstIndex);
    // Explicit, ranges computed.
    IndexBuffer(int primitiveType, int primitiveCount, const midp::array<int>& indices);
    // Triangle strips collapsed into a triangle list; the first argument is
    // not used.
    IndexBuffer(int unused, const midp::array<int>& stripLengths, const midp::array<int>& indices);
    ~IndexBuffer() override;

    void SetPrimitiveType(int type) { m_PrimitiveType = type; }
    void SetPrimitiveCount(int count) { m_PrimitiveCount = count; }
    void SetFirstIndex(int first) { m_FirstIndex = first; }
    int GetPrimitiveType() const { return m_PrimitiveType; }
    int GetPrimitiveCount() const { return m_PrimitiveCount; }
    int GetFirstIndex() const { return m_FirstIndex; }
    bool IsExplicit() const { return m_FirstIndex < 0; }
    bool IsCommitted() const { return m_Committed; }

    // Shares the array's block (not copied), then recomputes the ranges.
    void SetIndices(midp::array<unsigned short>& indices);
    // Copies the values keeping the low 16 bits of each, then recomputes
    // the ranges.
    void SetIndices(const midp::array<int>& indices);
    // Shares the array's block with ranges its builder tracked while it
    // wrote the indices, so that they need not be walked again.
    void SetIndices(midp::array<unsigned short>& indices, const IndexRanges& ranges);
    void SetStripLengths(const midp::array<int>& lengths);
    const midp::array<unsigned short>& GetIndexArray() const { return m_Indices; }
    const midp::array<unsigned short>& GetStripLengths() const { return m_StripLengths; }
    int GetIndexCount() const { return m_Indices.length(); }

    // The first count indices widened to 32 bits; a count beyond the stored
    // indices is cut to them with a log line. Returns the number copied.
    int GetIndices(int* destination, int count) const;

    // The triangle list of the strips; sets the primitive count to its
    // triangles. Strips reaching past the indices are refused with a log
    // line: empty result, primitive count 0.
    midp::array<int> CollapseStrips(const midp::array<int>& stripLengths, const midp::array<int>& indices);

    void CalculateIndexRanges();
    const IndexRanges& GetIndexRanges() const { return m_IndexRanges; }
    // Used when joining buffers, which keeps the ranges of both in order.
    void SetIndexRanges(const IndexRanges& ranges) { m_IndexRanges = ranges; }

    virtual void Commit() { m_Committed = true; }
    // The triangle list to draw this buffer as: a plain buffer is its own.
    virtual IndexBuffer* CommitDuplicate() const { return const_cast<IndexBuffer*>(this); }

    Object3D* NewInstance() const override { return new IndexBuffer(); }
    int GetM3GUniqueClassID() const override { return kClassIndexBuffer; }

protected:
    // The range an explicit buffer gets from the lowest and highest index it
    // holds. An empty buffer starts its walk from kEmptyLowest and
    // kEmptyHighest, which give a range that covers no vertex.
    static constexpr int32_t kEmptyLowest = INT32_MAX;
    static constexpr int32_t kEmptyHighest = 0;
    static IndexRange InternalRangeOf(int32_t lowest, int32_t highest);

    int32_t m_FirstIndex;
    int32_t m_PrimitiveCount;
    midp::array<unsigned short> m_Indices;
    midp::array<unsigned short> m_StripLengths;
    bool m_Committed;
    int32_t m_PrimitiveType;
    IndexRanges m_IndexRanges;
};

}  // namespace m3g
