// Skinning on the CPU: the skinned positions of a draw are computed into a
// buffer of the renderer's own, through the optimized engine where the
// arrays suit it and vertex by vertex otherwise.

#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"

#include <algorithm>

#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/OptimizedSkinningEngine.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {

constexpr float kShortWeightScale = 1.5259022e-5f;  // 1 / 65535

}  // namespace

bool OpenGLES11Renderer::SkinVertexBuffer(const VertexBuffer* vertices, const IndexBuffer::IndexRanges& ranges)
{
    float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* positions = vertices->GetPositions(sb);
    if (!positions || !positions->GetData() || positions->GetComponentCount() != 3) {
        QX_LOG(qx::log::warn) << "Renderer: skinned vertex buffer needs three-component positions; draw skipped\n";
        return false;
    }
    const int n = positions->GetVertexCount();
    const size_t floats = static_cast<size_t>(n) * 3;
    if (m_SkinnedPositions.size() < floats)
        m_SkinnedPositions.resize(floats, 0.0f);
    const bool fast = InternalPrepareOptimizedSkinning(positions, sb);
    IndexBuffer::IndexRanges all;
    if (ranges.empty())
        all.push_back(IndexBuffer::IndexRange{0, n});
    for (const IndexBuffer::IndexRange& r : ranges.empty() ? all : ranges) {
        if (fast && InternalSkinRangeOptimized(r.first, r.count, n))
            continue;
        // The per-vertex routine skips a bad bone one vertex at a time
        // rather than drawing stale positions for the whole range.
        SkinRange(positions, sb, r.first, r.count);
    }
    qx::gles::VertexPointer(3, GL_FLOAT, 0, m_SkinnedPositions.data());
    return true;
}

bool OpenGLES11Renderer::InternalPrepareOptimizedSkinning(const VertexArray* positions, const float* sb)
{
    // The engine takes float triples, byte bone indices and float weights,
    // and applies no scale or bias.
    if (!m_SkinIndices || !m_SkinWeights || !m_Bones || positions->GetComponentType() != VertexArray::kFloat ||
        m_SkinWeights->GetComponentType() != VertexArray::kFloat ||
        m_SkinIndices->GetComponentType() != VertexArray::kByte || sb[0] != 1.0f || sb[1] != 0.0f ||
        sb[2] != 0.0f || sb[3] != 0.0f)
        return false;
    // Bone lists are rewritten in place from frame to frame, so the palette
    // is loaded for every skinned draw.
    if (!qx::OptimizedSkinningEngine::SetMatrixPalette(m_Bones))
        return false;
    qx::OptimizedSkinningEngine::SetInput(positions, m_SkinIndices, m_SkinWeights);
    return true;
}

bool OpenGLES11Renderer::InternalSkinRangeOptimized(int first, int count, int vertexCount)
{
    const int influences = std::min(m_SkinIndices->GetComponentCount(), m_SkinWeights->GetComponentCount());
    const int limit = std::min({vertexCount, m_SkinIndices->GetVertexCount(), m_SkinWeights->GetVertexCount()});
    const int begin = std::max(first, 0);
    const int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + count, limit));
    if (end <= begin)
        return true;  // nothing of this range is drawn from these arrays
    return qx::OptimizedSkinningEngine::ProcessSkin(m_SkinnedPositions.data(),
                                                   static_cast<unsigned>(m_SkinnedPositions.size()),
                                                   static_cast<unsigned>(begin), static_cast<unsigned>(end - begin),
                                                   static_cast<unsigned>(influences));
}

void OpenGLES11Renderer::SkinRange(const VertexArray* positions, const float* sb, int first, int count)
{
    const VertexArray* indices = m_SkinIndices;
    const VertexArray* weights = m_SkinWeights;
    if (!indices || !weights || !m_Bones)
        return;
    const int posType = positions->GetComponentType();
    const int weightType = weights->GetComponentType();
    if ((posType != VertexArray::kShort && posType != VertexArray::kFloat) ||
        (weightType != VertexArray::kShort && weightType != VertexArray::kFloat) ||
        indices->GetComponentType() != VertexArray::kByte)
        return;
    const int b = std::min(indices->GetComponentCount(), weights->GetComponentCount());
    if (b <= 0 || b > 16)
        return;
    // Keep within every array: a range the arrays do not cover is cut.
    const int limit = std::min({positions->GetVertexCount(), indices->GetVertexCount(), weights->GetVertexCount()});
    const int begin = std::max(first, 0);
    const int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(first) + count, limit));
    const orvostl::vector<Transform>& bones = *m_Bones;
    signed char boneIndex[16] = {};
    float boneWeight[16] = {};
    for (int v = begin; v < end; ++v) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        if (!positions->Get(v, 1, xyz) || !indices->Get(v, 1, boneIndex))
            continue;
        if (weightType == VertexArray::kFloat) {
            if (!weights->Get(v, 1, boneWeight))
                continue;
        } else {
            short raw[16] = {};
            if (!weights->Get(v, 1, raw))
                continue;
            for (int k = 0; k < b; ++k)
                boneWeight[k] = static_cast<float>(static_cast<uint16_t>(raw[k])) * kShortWeightScale;
        }
        const float p[4] = {sb[0] * xyz[0] + sb[1], sb[0] * xyz[1] + sb[2], sb[0] * xyz[2] + sb[3], 1.0f};
        float out[3] = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < b && boneWeight[k] != 0.0f; ++k) {
            const size_t bone = static_cast<unsigned char>(boneIndex[k]);
            if (bone >= bones.size())
                continue;
            float q[4] = {p[0], p[1], p[2], p[3]};
            bones[bone].TransformVector(q);
            out[0] += boneWeight[k] * q[0];
            out[1] += boneWeight[k] * q[1];
            out[2] += boneWeight[k] * q[2];
        }
        float* dst = &m_SkinnedPositions[static_cast<size_t>(v) * 3];
        dst[0] = out[0];
        dst[1] = out[1];
        dst[2] = out[2];
    }
}

}  // namespace m3g
