/*
 * Blends vertex positions or normals by weighted bone matrices on the CPU. SetInput and
 * SetMatrixPalette must come first, in either order; ProcessSkin and ProcessSkinNormal then share
 * one template that validates the input, checks the bone indices and runs the blend. All of it
 * works on static state without a lock, so one caller's sequence of set and process calls has to
 * finish before another's begins. Bone indices already checked are remembered as a vertex run,
 * which lets later calls over the same arrays go straight to the blend. A refused call returns
 * false before any output float is written.
 */
#include "microedition/qx/m3g/OptimizedSkinningEngine.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "qx/log/LogBuffer.h"

namespace qx {

namespace {

// Bits 28 to 30 of an IEEE 754 single: the three highest exponent bits. All
// clear means a magnitude below 2^-95, which the loop treats as no weight.
constexpr uint32_t kWeightExponentTopBits = 0x70000000u;
constexpr unsigned kFloatBytes = 4;

// Component reads go through memcpy: a shared (interleaved) array may place
// its values on any byte, and the compiler turns these into plain loads.
inline float ReadFloat(const unsigned char* p)
{
    float value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// The sign bit is outside the mask, so -0.0 counts as zero too and a negative weight is judged by
// its magnitude alone. Testing bits rather than comparing floats also makes a NaN count as a
// weight, since its exponent bits are all set.
inline bool IsZeroWeight(const unsigned char* p)
{
    uint32_t bits;
    std::memcpy(&bits, p, sizeof bits);
    return (bits & kWeightExponentTopBits) == 0;
}

// r = M x (x, y, z, kTranslate ? 1 : 0), M column by column, summed column
// after column in the order the palette stores them.
template <bool kTranslate>
inline void Apply(const float* m, float x, float y, float z, float* r)
{
    // The brackets fix the order of the additions: float addition is not associative, so
    // regrouping can change the last bits of a result. The fourth row of the matrix (m[3], m[7],
    // m[11], m[15]) is never read, so there is no divide by w.
    r[0] = (m[0] * x + m[4] * y) + m[8] * z;
    r[1] = (m[1] * x + m[5] * y) + m[9] * z;
    r[2] = (m[2] * x + m[6] * y) + m[10] * z;
    // Positions move with the bone, directions only turn and scale with it. With a matrix that
    // only translates by (2, 0, 0), the point (1, 0, 0) becomes (3, 0, 0) while the normal (1, 0,
    // 0) stays as it is.
    if (kTranslate) {
        r[0] += m[12];
        r[1] += m[13];
        r[2] += m[14];
    }
}

}  // namespace

// Plain pointers that hold no reference: the three arrays must stay alive from SetInput until the
// last process call that uses them.
const ::m3g::VertexArray* OptimizedSkinningEngine::s_SourcePositions = nullptr;
const ::m3g::VertexArray* OptimizedSkinningEngine::s_SourceIndices = nullptr;
const ::m3g::VertexArray* OptimizedSkinningEngine::s_SourceWeights = nullptr;
midp::array<float> OptimizedSkinningEngine::s_MatrixPalette(
    static_cast<int32_t>(kInitialPaletteMatrices * kMatrixFloats));
// Matrices in use, which may be fewer than the palette has room for; index checks go by this count
// and not by the storage length.
unsigned OptimizedSkinningEngine::s_MatrixCount = 0;
// Vertex run whose bone indices passed, as a half-open range from first to end, with the input it
// was checked against. The null pointers at the start match no usable input, because
// InternalCheckInput refuses null arrays before this is consulted.
OptimizedSkinningEngine::CheckedBones OptimizedSkinningEngine::s_CheckedBones = {nullptr, nullptr, 0, 0, 0, 0, 0, 0};

// Nothing is validated here; a null or unsuitable array is only refused by the next process call.
// Setting the same arrays again keeps the remembered bone check valid.
void OptimizedSkinningEngine::SetInput(const ::m3g::VertexArray* vectors, const ::m3g::VertexArray* boneIndices,
                                       const ::m3g::VertexArray* boneWeights)
{
    s_SourcePositions = vectors;
    s_SourceIndices = boneIndices;
    s_SourceWeights = boneWeights;
}

// On refusal the previous palette and count stay in force. An empty list is accepted and sets the
// count to 0, after which process calls with vertices are refused.
bool OptimizedSkinningEngine::SetMatrixPalette(const orvostl::vector<::m3g::Transform>* transforms)
{
    if (!transforms) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: missing bone transforms refused\n";
        return false;
    }
    const size_t n = transforms->size();
    // Dividing the limit instead of multiplying n keeps the test itself from overflowing; past it,
    // the float count fits the 32-bit array length.
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()) / kMatrixFloats) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: palette of " << n << " matrices refused\n";
        return false;
    }
    const int32_t floats = static_cast<int32_t>(n * kMatrixFloats);
    // Storage grows but never shrinks, so a smaller palette reuses it without allocating. Older
    // matrices may remain behind the new ones, out of reach because indices are checked against
    // s_MatrixCount.
    if (s_MatrixPalette.length() < floats)
        s_MatrixPalette = midp::array<float>(floats);
    float* palette = s_MatrixPalette.data();
    for (size_t i = 0; i < n; ++i) {
        // A transform keeps its matrix column by column already, which is the
        // palette's layout: the same values its row-order Get gives,
        // transposed.
        std::memcpy(palette + i * kMatrixFloats, (*transforms)[i].GetMatrix(), kMatrixFloats * sizeof(float));
    }
    s_MatrixCount = static_cast<unsigned>(n);
    return true;
}

// The output is addressed from vertex 0 of the arrays, not from firstVertex. Skinning 5 vertices
// from vertex 10 writes floats 30 to 44, so outputFloats must be at least 45.
bool OptimizedSkinningEngine::ProcessSkin(float* output, unsigned outputFloats, unsigned firstVertex,
                                          unsigned vertexCount, unsigned influences)
{
    return InternalProcess<true>(output, outputFloats, firstVertex, vertexCount, influences, "ProcessSkin");
}

bool OptimizedSkinningEngine::ProcessSkinNormal(float* output, unsigned outputFloats, unsigned firstVertex,
                                                unsigned vertexCount, unsigned influences)
{
    return InternalProcess<false>(output, outputFloats, firstVertex, vertexCount, influences, "ProcessSkinNormal");
}

bool OptimizedSkinningEngine::InternalCheckInput(float* output, unsigned outputFloats, unsigned firstVertex,
                                                 unsigned vertexCount, unsigned influences, const char* what)
{
    const ::m3g::VertexArray* vectors = s_SourcePositions;
    const ::m3g::VertexArray* indices = s_SourceIndices;
    const ::m3g::VertexArray* weights = s_SourceWeights;
    // Must come first, as the tests below dereference all three arrays.
    if (!vectors || !indices || !weights || !output) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " without "
                              << (output ? "its three input arrays" : "an output") << " refused\n";
        return false;
    }
    if (vectors->GetComponentType() != ::m3g::VertexArray::kFloat ||
        vectors->GetComponentCount() != static_cast<int>(kVectorComponents) ||
        indices->GetComponentType() != ::m3g::VertexArray::kByte ||
        weights->GetComponentType() != ::m3g::VertexArray::kFloat) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " needs float triples, byte indices and"
                              << " float weights; got vectors of " << vectors->GetComponentCount() << " x type "
                              << vectors->GetComponentType() << ", indices of type " << indices->GetComponentType()
                              << ", weights of type " << weights->GetComponentType() << "; refused\n";
        return false;
    }
    // Negative component counts are raised to 0 before the cast; otherwise they would turn into
    // huge unsigned limits and let any influence count through.
    if (influences == 0 || influences > static_cast<unsigned>(std::max(indices->GetComponentCount(), 0)) ||
        influences > static_cast<unsigned>(std::max(weights->GetComponentCount(), 0))) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " with " << influences
                              << " influences per vertex over " << indices->GetComponentCount() << " indices and "
                              << weights->GetComponentCount() << " weights refused\n";
        return false;
    }
    // Summed in 64 bits: in 32 bits, 4294967295 + 2 would wrap to 1 and pass the range test.
    const uint64_t end = static_cast<uint64_t>(firstVertex) + vertexCount;
    const int available = std::min({vectors->GetVertexCount(), indices->GetVertexCount(), weights->GetVertexCount()});
    if (available < 0 || end > static_cast<uint64_t>(available)) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " of vertices " << firstVertex << " + "
                              << vertexCount << " past the " << available << " vertices of its arrays refused\n";
        return false;
    }
    if (!vectors->GetData() || !indices->GetData() || !weights->GetData()) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " over an array without storage refused\n";
        return false;
    }
    if (end * kVectorComponents > outputFloats) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " of vertices up to " << end << " into "
                              << outputFloats << " output floats refused\n";
        return false;
    }
    if (s_MatrixCount == 0) {
        QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " without bone matrices refused\n";
        return false;
    }
    return true;
}

bool OptimizedSkinningEngine::InternalCheckBones(unsigned firstVertex, unsigned vertexCount, unsigned influences,
                                                 const char* what)
{
    // Walks the same chain of influences as the blend, so that an index the
    // blend will not use (after a zero weight) is not held against the mesh.
    const unsigned limit = std::min(influences, kMaxInfluences);
    const int indexStride = s_SourceIndices->GetStride();
    const int weightStride = s_SourceWeights->GetStride();
    const signed char* idx =
        static_cast<const signed char*>(s_SourceIndices->GetData()) + static_cast<int64_t>(firstVertex) * indexStride;
    const unsigned char* wgt = static_cast<const unsigned char*>(s_SourceWeights->GetData()) +
                               static_cast<int64_t>(firstVertex) * weightStride;
    // Clamped so that the signed comparison below works: as an unsigned comparison, a negative
    // index would look like a very large one.
    const int matrices = static_cast<int>(std::min<unsigned>(s_MatrixCount, std::numeric_limits<int>::max()));
    for (unsigned v = 0; v < vertexCount; ++v, idx += indexStride, wgt += weightStride) {
        for (unsigned k = 0; k < limit; ++k) {
            // Weight 0 is not tested because the blend uses the first influence regardless. With
            // weights 0.6, 0 and 0.4 the walk ends at the second, so the third index is never
            // looked at.
            if (k > 0 && IsZeroWeight(wgt + k * kFloatBytes))
                break;
            // Indices are signed bytes, so bones 0 to 127 can be named at most; a stored byte of
            // 200 reads as -56 and is refused.
            if (idx[k] < 0 || idx[k] >= matrices) {
                QX_LOG(qx::log::warn) << "OptimizedSkinningEngine: " << what << " vertex " << (firstVertex + v)
                                      << " names bone " << static_cast<int>(idx[k]) << " of a palette of "
                                      << s_MatrixCount << "; refused\n";
                return false;
            }
        }
    }
    return true;
}

// A run counts as checked only when it lies wholly inside the remembered one: after vertices 0 to
// 99, a request for 20 to 49 passes and one for 90 to 109 is walked again in full.
bool OptimizedSkinningEngine::InternalBonesChecked(unsigned firstVertex, unsigned vertexCount, unsigned influences)
{
    const uint64_t end = static_cast<uint64_t>(firstVertex) + vertexCount;
    return InternalSameBoneInput(influences) && firstVertex >= s_CheckedBones.first && end <= s_CheckedBones.end;
}

// Needs non-null source arrays, so it may only run after InternalCheckInput. The revisions are
// compared because equal pointers say nothing about changed contents. Matrix values are left out
// on purpose of the check: a new pose with the same bone count cannot make an index invalid.
bool OptimizedSkinningEngine::InternalSameBoneInput(unsigned influences)
{
    const CheckedBones& c = s_CheckedBones;
    return c.indices == s_SourceIndices && c.weights == s_SourceWeights &&
           c.indicesRevision == s_SourceIndices->GetRevision() &&
           c.weightsRevision == s_SourceWeights->GetRevision() && c.matrices == s_MatrixCount &&
           c.influences == influences;
}

// Call only after the run has passed InternalCheckBones. Runs 0 to 99 and 100 to 149 merge into 0
// to 149; after 0 to 99, a run of 120 to 149 replaces it, since merging would vouch for the
// unchecked vertices 100 to 119.
void OptimizedSkinningEngine::InternalRememberBones(unsigned firstVertex, unsigned vertexCount, unsigned influences)
{
    CheckedBones& c = s_CheckedBones;
    const uint64_t first = firstVertex;
    const uint64_t end = first + vertexCount;
    const bool sameInput = InternalSameBoneInput(influences);
    // A run that touches the one already checked extends it (a mesh skinned
    // range by range); any other replaces it.
    if (sameInput && first <= c.end && end >= c.first) {
        c.first = std::min(c.first, first);
        c.end = std::max(c.end, end);
        return;
    }
    c = CheckedBones{s_SourceIndices,
                     s_SourceWeights,
                     s_SourceIndices->GetRevision(),
                     s_SourceWeights->GetRevision(),
                     s_MatrixCount,
                     influences,
                     first,
                     end};
}

template <bool kTranslate>
bool OptimizedSkinningEngine::InternalProcess(float* output, unsigned outputFloats, unsigned firstVertex,
                                              unsigned vertexCount, unsigned influences, const char* what)
{
    // An empty run succeeds before any check, even with null arrays or a null output.
    if (vertexCount == 0)
        return true;
    if (!InternalCheckInput(output, outputFloats, firstVertex, vertexCount, influences, what))
        return false;
    if (!InternalBonesChecked(firstVertex, vertexCount, influences)) {
        if (!InternalCheckBones(firstVertex, vertexCount, influences, what))
            return false;
        InternalRememberBones(firstVertex, vertexCount, influences);
    }

    // Everything the loop needs is fetched once here; the loop itself makes
    // no calls and allocates nothing.
    const unsigned limit = std::min(influences, kMaxInfluences);
    // Each array advances by its own stride in bytes, which is what lets interleaved and separate
    // arrays go through the same loop.
    const int vectorStride = s_SourcePositions->GetStride();
    const int indexStride = s_SourceIndices->GetStride();
    const int weightStride = s_SourceWeights->GetStride();
    const unsigned char* src = static_cast<const unsigned char*>(s_SourcePositions->GetData()) +
                               static_cast<int64_t>(firstVertex) * vectorStride;
    const signed char* idx =
        static_cast<const signed char*>(s_SourceIndices->GetData()) + static_cast<int64_t>(firstVertex) * indexStride;
    const unsigned char* wgt = static_cast<const unsigned char*>(s_SourceWeights->GetData()) +
                               static_cast<int64_t>(firstVertex) * weightStride;
    float* out = output + static_cast<size_t>(firstVertex) * kVectorComponents;
    const float* palette = s_MatrixPalette.data();

    for (unsigned v = 0; v < vertexCount;
         ++v, src += vectorStride, idx += indexStride, wgt += weightStride, out += kVectorComponents) {
        const float x = ReadFloat(src);
        const float y = ReadFloat(src + kFloatBytes);
        const float z = ReadFloat(src + 2 * kFloatBytes);
        float r[3];

        // Influence 1 counts even with a zero weight.
        Apply<kTranslate>(palette + static_cast<unsigned>(idx[0]) * kMatrixFloats, x, y, z, r);
        // Weights are used as stored and not normalised. For the point (1, 0, 0), a bone moving it
        // to x = 3 with weight 0.75 and an identity bone with weight 0.25 give 2.25 + 0.25 = 2.5.
        float w = ReadFloat(wgt);
        float sx = r[0] * w;
        float sy = r[1] * w;
        float sz = r[2] * w;

        // The limit is tested before the weight, so no weight beyond the requested influences is
        // read. The nesting makes the first negligible weight end the chain, exactly as
        // InternalCheckBones walks it; the two must change together, or an unchecked index could
        // reach the palette.
        if (limit > 1 && !IsZeroWeight(wgt + kFloatBytes)) {
            // The cast keeps the index's value, because negative ones were refused by the bone
            // check.
            Apply<kTranslate>(palette + static_cast<unsigned>(idx[1]) * kMatrixFloats, x, y, z, r);
            w = ReadFloat(wgt + kFloatBytes);
            sx += r[0] * w;
            sy += r[1] * w;
            sz += r[2] * w;
            if (limit > 2 && !IsZeroWeight(wgt + 2 * kFloatBytes)) {
                Apply<kTranslate>(palette + static_cast<unsigned>(idx[2]) * kMatrixFloats, x, y, z, r);
                w = ReadFloat(wgt + 2 * kFloatBytes);
                sx += r[0] * w;
                sy += r[1] * w;
                sz += r[2] * w;
                // The last influence the blend can take; higher ones in the arrays are ignored.
                if (limit > 3 && !IsZeroWeight(wgt + 3 * kFloatBytes)) {
                    Apply<kTranslate>(palette + static_cast<unsigned>(idx[3]) * kMatrixFloats, x, y, z, r);
                    w = ReadFloat(wgt + 3 * kFloatBytes);
                    sx += r[0] * w;
                    sy += r[1] * w;
                    sz += r[2] * w;
                }
            }
        }
        // Blended normals are stored without being brought back to unit length.
        out[0] = sx;
        out[1] = sy;
        out[2] = sz;
    }
    return true;
}

}  // namespace qx
