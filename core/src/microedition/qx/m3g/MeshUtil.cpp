#include "microedition/qx/m3g/MeshUtil.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "qx/log/LogBuffer.h"

namespace qx {
namespace m3g {

namespace {
// Components of a vertex that carry a scale and bias: x, y and z.
constexpr int kScaledComponents = 3;
// Most ints one index array may hold (its storage is counted in 32 bits).
constexpr int64_t kMaxArrayLength = static_cast<int64_t>(midp::array<int>::kMaxStorageBytes / sizeof(int));
}  // namespace

bool MeshUtil::ApplyScaleAndBias(midp::array<float>& output, const VertexArrayPtr& array, const float* scaleAndBias)
{
    if (!array || !scaleAndBias) {
        QX_LOG(qx::log::warn) << "MeshUtil: scale and bias without "
                              << (array ? "its four values" : "a vertex array") << " refused\n";
        return false;
    }
    const int n = array->GetVertexCount();
    const int c = array->GetComponentCount();
    if (n <= 0)
        return true;
    // Get checks the output's length and refuses (with its own line) when it
    // is too short, before anything is written.
    if (!array->Get(0, n, output)) {
        QX_LOG(qx::log::warn) << "MeshUtil: cannot read " << n << " vertices of " << c << " components into "
                              << output.length() << " floats\n";
        return false;
    }
    if (c <= 0)
        return true;

    const float scale = scaleAndBias[0];
    const float* bias = scaleAndBias + 1;
    // Each vertex steps by its own component count, so that arrays of one or
    // four components stay inside the values and keep their vertices apart;
    // only the first three components are positions in model space.
    const int scaled = std::min(c, kScaledComponents);
    float* v = output.data();
    for (int i = 0; i < n; ++i, v += c) {
        for (int k = 0; k < scaled; ++k)
            v[k] = bias[k] + scale * v[k];
    }
    return true;
}

MeshUtil::IndexBufferPtr MeshUtil::ConcatIndexBuffers(const IndexBufferPtr& first, const IndexBufferPtr& second)
{
    if (!first || !second) {
        QX_LOG(qx::log::warn) << "MeshUtil: joining a missing index buffer refused\n";
        return IndexBufferPtr();
    }
    if (!first->IsExplicit() || !second->IsExplicit() || first->GetStripLengths().length() > 0 ||
        second->GetStripLengths().length() > 0 || first->GetPrimitiveType() != second->GetPrimitiveType())
        return IndexBufferPtr();

    const int64_t primitives = static_cast<int64_t>(first->GetPrimitiveCount()) + second->GetPrimitiveCount();
    const midp::array<unsigned short>& a = first->GetIndexArray();
    const midp::array<unsigned short>& b = second->GetIndexArray();
    const int64_t indexCount = static_cast<int64_t>(a.length()) + b.length();
    // A buffer made empty (count -1) has no primitive count to add up.
    if (first->GetPrimitiveCount() < 0 || second->GetPrimitiveCount() < 0 ||
        primitives > std::numeric_limits<int32_t>::max() || indexCount > kMaxArrayLength) {
        QX_LOG(qx::log::warn) << "MeshUtil: joining " << first->GetPrimitiveCount() << " and "
                              << second->GetPrimitiveCount() << " primitives of " << indexCount
                              << " indices refused\n";
        return IndexBufferPtr();
    }

    midp::array<int> joined(static_cast<int32_t>(indexCount));
    int out = 0;
    for (int i = 0; i < a.length(); ++i)
        joined[out++] = a[i];
    for (int i = 0; i < b.length(); ++i)
        joined[out++] = b[i];

    IndexBufferPtr result(
        new ::m3g::IndexBuffer(first->GetPrimitiveType(), static_cast<int32_t>(primitives), joined));
    // The joined buffer draws vertices from both sources, so keep both
    // ranges (in order) rather than one range spanning the gap between them:
    // skinning then touches only the vertices actually drawn.
    ::m3g::IndexBuffer::IndexRanges ranges = first->GetIndexRanges();
    ranges.insert(ranges.end(), second->GetIndexRanges().begin(), second->GetIndexRanges().end());
    result->SetIndexRanges(ranges);
    return result;
}

MeshUtil::IndexBufferPtr MeshUtil::DuplicateOffsetIndexBuffer(const IndexBufferPtr& source, int offset)
{
    if (!source) {
        QX_LOG(qx::log::warn) << "MeshUtil: offsetting a missing index buffer refused\n";
        return IndexBufferPtr();
    }
    const midp::array<unsigned short>& strips = source->GetStripLengths();

    if (!source->IsExplicit()) {
        const int64_t firstVertex = static_cast<int64_t>(source->GetFirstIndex()) + offset;
        if (firstVertex < 0 || firstVertex > std::numeric_limits<int32_t>::max()) {
            QX_LOG(qx::log::warn) << "MeshUtil: first vertex " << source->GetFirstIndex() << " offset by " << offset
                                  << " refused\n";
            return IndexBufferPtr();
        }
        IndexBufferPtr result(new ::m3g::IndexBuffer(source->GetPrimitiveType(), source->GetPrimitiveCount(),
                                                     static_cast<int32_t>(firstVertex)));
        if (strips.length() > 0) {
            midp::array<int> lengths(strips.length());
            std::copy(strips.begin(), strips.end(), lengths.begin());
            result->SetStripLengths(lengths);
        }
        return result;
    }

    const midp::array<unsigned short>& indices = source->GetIndexArray();
    midp::array<int> shifted(indices.length());
    for (int i = 0; i < indices.length(); ++i) {
        const int64_t value = static_cast<int64_t>(indices[i]) + offset;
        // The copy stores 16-bit indices: anything outside would wrap onto
        // some other vertex.
        if (value < 0 || value > kMaxIndex) {
            QX_LOG(qx::log::warn) << "MeshUtil: index " << indices[i] << " offset by " << offset
                                  << " leaves 0 to " << kMaxIndex << "; refused\n";
            return IndexBufferPtr();
        }
        shifted[i] = static_cast<int>(value);
    }

    if (strips.length() == 0) {
        // The source's own type: a line or point list drawn as triangles
        // would read three indices per primitive from a buffer holding fewer.
        return IndexBufferPtr(
            new ::m3g::IndexBuffer(source->GetPrimitiveType(), source->GetPrimitiveCount(), shifted));
    }

    midp::array<int> lengths(strips.length());
    int64_t stripIndices = 0;
    for (int i = 0; i < strips.length(); ++i) {
        lengths[i] = strips[i];
        stripIndices += strips[i];
    }
    if (stripIndices > indices.length()) {
        QX_LOG(qx::log::warn) << "MeshUtil: strips of " << stripIndices << " indices over " << indices.length()
                              << " refused\n";
        return IndexBufferPtr();
    }
    if (source->GetPrimitiveType() == ::m3g::IndexBuffer::kTriangles) {
        // The strip constructor collapses the strips into a triangle list.
        return IndexBufferPtr(new ::m3g::IndexBuffer(::m3g::IndexBuffer::kTriangles, lengths, shifted));
    }
    // Line strips and point runs have no triangle list: keep them as strips.
    IndexBufferPtr result(new ::m3g::IndexBuffer(source->GetPrimitiveType(), source->GetPrimitiveCount(), shifted));
    result->SetStripLengths(lengths);
    return result;
}

}  // namespace m3g
}  // namespace qx
