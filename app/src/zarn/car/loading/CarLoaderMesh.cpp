/*
 * Joins one car mesh into another and reworks vertex data on the way: positions and texture
 * coordinates are refitted to 16-bit values, byte normals and colours are copied end to end, and
 * indices are shifted and concatenated. CombineMesh leads: CanJoin vets both meshes, DecodeArray
 * turns stored values into floats, TransformArray moves the source's points into the target's
 * space, and BoxFit packs the joined values again. The target's vertices come first in each joined
 * array, so its own indices stay valid and just the source's need an offset. Two further methods
 * scale byte normals in place or reuse them as texture coordinates.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "microedition/array.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/MeshUtil.h"
#include "qx/log/Guard.h"
#include "vectormath/Determinant3x3.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/loading/CarLoaderLog.h"

namespace zarn {
namespace car {

using ::m3g::IndexBuffer;
using ::m3g::Mesh;
using ::m3g::VertexArray;
using ::m3g::VertexBuffer;
using qx::m3g::MeshUtil;

namespace {

constexpr int kPositionComponents = 3;
constexpr int kTexCoordComponents = 2;
constexpr int kNormalComponents = 3;

// The values of an attribute in model units (its scale and bias applied),
// keepComponents per vertex; empty when the array cannot be read.
std::vector<float> DecodeArray(const VertexArray* array, const float* scaleAndBias, int keepComponents)
{
    const int count = array->GetVertexCount();
    const int components = array->GetComponentCount();
    midp::array<float> all(count * components);
    if (!MeshUtil::ApplyScaleAndBias(all, MeshUtil::VertexArrayPtr(const_cast<VertexArray*>(array)), scaleAndBias))
        return {};
    // An array may hold more components than are kept. With 3 stored and 2 kept, vertex 1 is read
    // from all[3] and all[4] and lands in kept[2] and kept[3]. keepComponents must not exceed the
    // stored count, or values of the next vertex would be picked up; CanJoin checks this for both
    // callers' arrays.
    std::vector<float> kept(static_cast<size_t>(count) * keepComponents);
    for (int v = 0; v < count; ++v) {
        for (int k = 0; k < keepComponents; ++k)
            kept[static_cast<size_t>(v) * keepComponents + k] = all[v * components + k];
    }
    return kept;
}

// A 16-bit array of the box-fitted values; null when they cannot be fitted.
VertexArray* NewFittedArray(const std::vector<float>& values, int components, int count, float* record)
{
    std::vector<short> fitted(values.size());
    if (!CarLoader::BoxFit(values.data(), fitted.data(), record, components, count))
        return nullptr;
    // Created after the fit has succeeded, so a refusal leaves nothing to free. The caller takes
    // ownership of the raw pointer; CombineMesh wraps it in a counted pointer at once.
    VertexArray* array = new VertexArray(count, components, VertexArray::kShort);
    array->Set(0, count, fitted.data());
    return array;
}

// False for a buffer that names a vertex at or past limit: shifted into a
// joined buffer it would draw another mesh's vertex, or read past the end.
bool IndicesBelow(const IndexBuffer* indices, int limit)
{
    // The limit itself is refused: with 4 vertices the highest index allowed is 3. A buffer
    // without indices passes.
    const midp::array<unsigned short>& values = indices->GetIndexArray();
    for (int i = 0; i < values.length(); ++i) {
        if (values[i] >= limit)
            return false;
    }
    return true;
}

// What a mesh must carry to take part in a join; logs what it lacks.
bool CanJoin(const Mesh* mesh, const char* role, bool mustBeList)
{
    // The order of the checks matters: each one dereferences what an earlier one has shown to be
    // non-null.
    QX_FAIL_COND_V(!mesh, g_CarLoaderWarn, false, role << " mesh missing");
    const VertexBuffer* vertices = mesh->GetVertexBuffer();
    QX_FAIL_COND_V(!vertices, g_CarLoaderWarn, false, role << " mesh without vertices");
    const VertexArray* positions = vertices->GetPositions(nullptr);
    QX_FAIL_COND_V(!positions || positions->GetComponentCount() != kPositionComponents, g_CarLoaderWarn, false,
                   role << " mesh without 3-component positions");
    const int count = positions->GetVertexCount();
    const VertexArray* normals = vertices->GetNormals();
    // One index selects the position, normal, coordinates and colour of a vertex together, so the
    // arrays must agree in length. With unequal lengths the source's part would begin at a
    // different vertex number in each joined array. The byte type is what CombineByteVertexArray
    // accepts.
    QX_FAIL_COND_V(!normals || normals->GetComponentType() != VertexArray::kByte ||
                       normals->GetComponentCount() != kNormalComponents || normals->GetVertexCount() != count,
                   g_CarLoaderWarn, false, role << " mesh without byte normals for every vertex");
    const VertexArray* coords = vertices->GetTexCoords(0, nullptr);
    // More than two components are allowed here, because DecodeArray drops the rest.
    QX_FAIL_COND_V(!coords || coords->GetComponentCount() < kTexCoordComponents || coords->GetVertexCount() != count,
                   g_CarLoaderWarn, false, role << " mesh without unit-0 coordinates for every vertex");
    const VertexArray* colours = vertices->GetColors();
    // Colours are optional; they are checked when present.
    QX_FAIL_COND_V(colours && (colours->GetComponentType() != VertexArray::kByte || colours->GetVertexCount() != count),
                   g_CarLoaderWarn, false, role << " mesh colours not bytes for every vertex");
    const IndexBuffer* indices = mesh->GetIndexBuffer(0);
    QX_FAIL_COND_V(!indices || !indices->IsExplicit() || indices->GetPrimitiveType() != IndexBuffer::kTriangles,
                   g_CarLoaderWarn, false, role << " submesh 0 is no explicit triangle list");
    QX_FAIL_COND_V(mustBeList && indices->GetStripLengths().length() != 0, g_CarLoaderWarn, false,
                   role << " submesh 0 is cut into strips");
    QX_FAIL_COND_V(!IndicesBelow(indices, count), g_CarLoaderWarn, false, role << " indices reach past its vertices");
    return true;
}

}  // namespace

// Appends submesh 0 of the source to submesh 0 of the target. The matrix takes source positions
// into the target's space; null means that both already share one. The source's own buffers are
// read and not rewritten, so the caller decides what becomes of that mesh afterwards.
bool CarLoader::CombineMesh(Mesh* target, Mesh* source, const Vectormath::Aos::Matrix4* matrix)
{
    // Everything is built aside first and installed at the end, so that a
    // refused join leaves the target exactly as it was.
    if (!CanJoin(target, "target", true) || !CanJoin(source, "source", false))
        return false;
    VertexBuffer* a = target->GetVertexBuffer();
    VertexBuffer* b = source->GetVertexBuffer();
    // Each record holds the scale in element 0 and the bias from element 1 on, the layout BoxFit
    // writes and the setters further down take apart.
    float aPositionRecord[4];
    float bPositionRecord[4];
    const VertexArray* aPositions = a->GetPositions(aPositionRecord);
    const VertexArray* bPositions = b->GetPositions(bPositionRecord);
    const int nA = aPositions->GetVertexCount();
    const int nB = bPositions->GetVertexCount();
    const int n = nA + nB;
    QX_FAIL_COND_V(n > kMaxJoinedVertices, g_CarLoaderWarn, false,
                   nA << " + " << nB << " vertices do not fit 16-bit indices");
    QX_FAIL_COND_V(matrix && !qx::IsFinite(matrix->data(), 16), g_CarLoaderWarn, false, "matrix not finite");

    std::vector<float> points = DecodeArray(aPositions, aPositionRecord, kPositionComponents);
    std::vector<float> bPoints = DecodeArray(bPositions, bPositionRecord, kPositionComponents);
    // DecodeArray reports failure with an empty vector, so the size tells an unreadable array from
    // a good one. A mesh with no vertices expects size 0 and passes.
    QX_FAIL_COND_V(points.size() != static_cast<size_t>(nA) * 3 || bPoints.size() != static_cast<size_t>(nB) * 3,
                   g_CarLoaderWarn, false, "positions unreadable");
    if (matrix && nB > 0)
        TransformArray(bPoints.data(), *matrix, nB);
    // Target first, then source: coordinates, colours, normals and indices below follow the same
    // order and must keep doing so.
    points.insert(points.end(), bPoints.begin(), bPoints.end());

    float aCoordRecord[4];
    float bCoordRecord[4];
    const VertexArray* aCoords = a->GetTexCoords(0, aCoordRecord);
    const VertexArray* bCoords = b->GetTexCoords(0, bCoordRecord);
    std::vector<float> coords = DecodeArray(aCoords, aCoordRecord, kTexCoordComponents);
    std::vector<float> bCoordValues = DecodeArray(bCoords, bCoordRecord, kTexCoordComponents);
    QX_FAIL_COND_V(coords.size() != static_cast<size_t>(nA) * 2 || bCoordValues.size() != static_cast<size_t>(nB) * 2,
                   g_CarLoaderWarn, false, "texture coordinates unreadable");
    coords.insert(coords.end(), bCoordValues.begin(), bCoordValues.end());

    // A vertex array has a single scale and bias, and the two meshes come with different ones, so
    // their stored values cannot simply be put side by side. The joined floats are fitted afresh
    // and get a record of their own.
    float positionRecord[4];
    midp::ReferenceCountedPointer<VertexArray> positions(NewFittedArray(points, kPositionComponents, n, positionRecord));
    float coordRecord[4];
    midp::ReferenceCountedPointer<VertexArray> texCoords(NewFittedArray(coords, kTexCoordComponents, n, coordRecord));
    QX_FAIL_COND_V(!positions || !texCoords, g_CarLoaderWarn, false, "joined vertices cannot be fitted");

    VertexArrayPtr colours;
    // Colours survive when both meshes carry them. If either has none, the joined buffer gets no
    // colour array and the target's default colour, copied below, applies to all its vertices.
    if (a->GetColors() && b->GetColors()) {
        colours = CombineByteVertexArray(a->GetColors(), b->GetColors());
        QX_FAIL_COND_V(!colours, g_CarLoaderWarn, false, "colours of different layouts");
    }
    const VertexArrayPtr normals = CombineByteVertexArray(a->GetNormals(), b->GetNormals());
    QX_FAIL_COND_V(!normals, g_CarLoaderWarn, false, "normals cannot be joined");

    // Source vertex 0 becomes vertex nA of the joined arrays. With nA = 100 the source triangle 0,
    // 1, 2 turns into 100, 101, 102.
    MeshUtil::IndexBufferPtr shifted =
        MeshUtil::DuplicateOffsetIndexBuffer(MeshUtil::IndexBufferPtr(source->GetIndexBuffer(0)), nA);
    QX_FAIL_COND_V(!shifted, g_CarLoaderWarn, false, "source indices cannot be shifted by " << nA);
    // A negative determinant marks a mirroring matrix: one that only flips x has determinant -1. A
    // rotation has +1 and leaves the order alone.
    if (matrix && Vectormath::Aos::determinant3x3(*matrix) < 0.0f) {
        // A mirror turns front faces into back faces: reversing the winding
        // keeps them facing out.
        const IndexBufferPtr reversed = ReverseWinding(shifted.get());
        shifted = MeshUtil::IndexBufferPtr(reversed.get());
    }
    const MeshUtil::IndexBufferPtr joined =
        MeshUtil::ConcatIndexBuffers(MeshUtil::IndexBufferPtr(target->GetIndexBuffer(0)), shifted);
    QX_FAIL_COND_V(!joined, g_CarLoaderWarn, false, "index buffers cannot be joined");

    // The joined arrays go into a new vertex buffer rather than the target's old one. It receives
    // coordinates for unit 0 alone.
    midp::ReferenceCountedPointer<VertexBuffer> vertices(new VertexBuffer());
    vertices->SetPositions(positions.get(), positionRecord[0], positionRecord + 1);
    vertices->SetTexCoords(0, texCoords.get(), coordRecord[0], coordRecord + 1);
    vertices->SetNormals(normals.get());
    if (colours)
        vertices->SetColors(colours.get());
    vertices->SetDefaultColor(a->GetDefaultColor());

    // Nothing below this point can refuse the join. Indices and vertices have to be replaced
    // together, since the new indices reach up to n - 1 and the old buffer ends at nA - 1.
    target->SetIndexBuffer(0, joined.get());
    target->SetVertexBuffer(vertices.get());
    target->InvalidateDrawCache();
    return true;
}

// Transforms packed xyz points in place as positions: column 3, the translation, is added in full,
// and the matrix's bottom row is not used. With x mirrored and a move of 5 along x, the point (2,
// 1, 0) becomes (3, 1, 0).
void CarLoader::TransformArray(float* points, const Vectormath::Aos::Matrix4& matrix, int count)
{
    if (!points)
        return;
    for (int i = 0; i < count; ++i) {
        float* p = points + 3 * i;
        // Copied first, because p[0] is overwritten while the rows for y and z still need the old
        // x.
        const float x = p[0], y = p[1], z = p[2];
        for (int r = 0; r < 3; ++r)
            p[r] = matrix.getElem(0, r) * x + matrix.getElem(1, r) * y + matrix.getElem(2, r) * z + matrix.getElem(3, r);
    }
}

// Packs float vectors into shorts so that value = short * scaleAndBias[0] + scaleAndBias[k + 1],
// up to the truncation. The bias is the middle of the box on each axis; the scale is shared by all
// axes and set by the longest. For x from 0 to 4 and y from 1 to 2 the biases are 2 and 1.5 and
// the extent is 4, so x fills the whole range and y a quarter of it.
bool CarLoader::BoxFit(const float* input, short* output, float* scaleAndBias, int componentCount, int vertexCount)
{
    QX_FAIL_COND_V(componentCount < 1 || componentCount > 3, g_CarLoaderWarn, false, "components " << componentCount);
    // Having nothing to fit counts as success, and neither the output nor the record is written.
    if (vertexCount <= 0)
        return true;
    QX_FAIL_COND_V(!input || !output || !scaleAndBias, g_CarLoaderWarn, false);
    const int total = componentCount * vertexCount;
    QX_FAIL_COND_V(!qx::IsFinite(input, total), g_CarLoaderWarn, false, "input not finite");

    float lowest[3];
    float highest[3];
    // Starting from the first vertex, not from zero, keeps the box tight when all values lie on
    // one side of zero.
    for (int k = 0; k < componentCount; ++k)
        lowest[k] = highest[k] = input[k];
    for (int v = 1; v < vertexCount; ++v) {
        for (int k = 0; k < componentCount; ++k) {
            const float value = input[v * componentCount + k];
            lowest[k] = std::min(lowest[k], value);
            highest[k] = std::max(highest[k], value);
        }
    }
    float bias[3];
    float extent = 0.0f;
    for (int k = 0; k < componentCount; ++k) {
        bias[k] = (lowest[k] + highest[k]) / 2.0f;
        extent = std::max(extent, highest[k] - lowest[k]);
    }
    // Finite inputs can still overflow here: -3e38 and 3e38 are valid floats, but their difference
    // is not.
    QX_FAIL_COND_V(!std::isfinite(extent) || !qx::IsFinite(bias, componentCount), g_CarLoaderWarn, false,
                   "extent " << extent << " beyond float range");

    scaleAndBias[2] = 0.0f;
    scaleAndBias[3] = 0.0f;
    for (int k = 0; k < componentCount; ++k)
        scaleAndBias[k + 1] = bias[k];
    // All vectors equal: every value is its bias, so any scale decodes them;
    // 1 keeps the record finite.
    const float f = extent > 0.0f ? kBoxFitRange / extent : 0.0f;
    // The record stores the inverse of the packing factor, since readers multiply by it to get
    // back to model units.
    scaleAndBias[0] = extent > 0.0f ? 1.0f / f : 1.0f;
    for (int v = 0; v < vertexCount; ++v) {
        for (int k = 0; k < componentCount; ++k) {
            const int i = v * componentCount + k;
            const float scaled = f * (input[i] - bias[k]);
            // The cast truncates toward zero; the clamp catches a value that float rounding
            // carried just past the half range.
            output[i] = static_cast<short>(std::clamp(static_cast<int>(scaled), -kBoxFitHalfRange, kBoxFitHalfRange));
        }
    }
    return true;
}

CarLoader::IndexBufferPtr CarLoader::ReverseWinding(const IndexBuffer* indices)
{
    if (!indices)
        return IndexBufferPtr();
    const midp::array<unsigned short>& values = indices->GetIndexArray();
    // Swapping the second and third index of a triple flips its facing: 4, 5, 6 becomes 4, 6, 5.
    // The values are read as a plain triangle list, and one or two indices left over at the end
    // are dropped.
    const int triangles = values.length() / 3;
    midp::array<int> reversed(triangles * 3);
    for (int t = 0; t < triangles; ++t) {
        reversed[3 * t] = values[3 * t];
        reversed[3 * t + 1] = values[3 * t + 2];
        reversed[3 * t + 2] = values[3 * t + 1];
    }
    return IndexBufferPtr(new IndexBuffer(IndexBuffer::kTriangles, triangles, reversed));
}

// Joins the raw bytes without any rescaling, which needs equal component counts; a mismatch gives
// a null pointer that CombineMesh treats as a refusal.
CarLoader::VertexArrayPtr CarLoader::CombineByteVertexArray(const VertexArray* first, const VertexArray* second)
{
    QX_FAIL_COND_V(!first || !second, g_CarLoaderWarn, VertexArrayPtr());
    QX_FAIL_COND_V(first->GetComponentType() != VertexArray::kByte || second->GetComponentType() != VertexArray::kByte,
                   g_CarLoaderWarn, VertexArrayPtr(), "not byte arrays");
    const int components = first->GetComponentCount();
    QX_FAIL_COND_V(second->GetComponentCount() != components, g_CarLoaderWarn, VertexArrayPtr(),
                   components << " and " << second->GetComponentCount() << " components");
    const int firstCount = first->GetVertexCount();
    const int secondCount = second->GetVertexCount();
    // The second array starts right behind the first: after 2 vertices of 3 components it begins
    // at byte 6. An empty side is skipped, so no read or write is asked for zero vertices.
    std::vector<signed char> bytes(static_cast<size_t>(firstCount + secondCount) * components);
    if (firstCount > 0)
        first->Get(0, firstCount, bytes.data());
    if (secondCount > 0)
        second->Get(0, secondCount, bytes.data() + static_cast<size_t>(firstCount) * components);
    VertexArrayPtr joined(new VertexArray(firstCount + secondCount, components, VertexArray::kByte));
    if (!bytes.empty())
        joined->Set(0, firstCount + secondCount, bytes.data());
    return joined;
}

// Rewrites the mesh's own normal array, so a second call scales the already scaled values again.
// Meshes without byte normals are left alone.
void CarLoader::ScaleNormals(Mesh* mesh, float factor)
{
    VertexArray* normals = mesh && mesh->GetVertexBuffer() ? mesh->GetVertexBuffer()->GetNormals() : nullptr;
    if (!normals || normals->GetComponentType() != VertexArray::kByte)
        return;
    // A NaN would pass through the clamp below and has no defined value as a byte.
    QX_FAIL_NOT_FINITE(g_CarLoaderWarn, factor);
    const int count = normals->GetVertexCount();
    std::vector<signed char> bytes(static_cast<size_t>(count) * normals->GetComponentCount());
    if (bytes.empty() || !normals->Get(0, count, bytes.data()))
        return;
    for (signed char& value : bytes) {
        // Truncation toward zero treats both signs alike: at factor 0.5, 127 gives 63 and -127
        // gives -63. The clamp makes a larger factor saturate, so 100 at factor 2 ends at 127
        // instead of leaving the byte range.
        const float scaled = std::trunc(factor * static_cast<float>(value));
        value = static_cast<signed char>(std::clamp(scaled, -128.0f, 127.0f));
    }
    normals->Set(0, count, bytes.data());
}

// Hands the normal array itself to unit 1, with the scale doing the conversion. At 4/255, the
// scale Optimize passes, a byte of 63 reads as about 0.99, while an unhalved 127 would read as
// about 1.99. CombineMesh installs a buffer with unit-0 coordinates alone, so what is set here
// does not outlast a later join.
void CarLoader::ConvertNormalsToTexCoords(Mesh* mesh, float scale)
{
    VertexBuffer* vertices = mesh ? mesh->GetVertexBuffer() : nullptr;
    VertexArray* normals = vertices ? vertices->GetNormals() : nullptr;
    if (!normals || normals->GetComponentCount() != kNormalComponents ||
        normals->GetComponentType() != VertexArray::kByte)
        return;
    const float bias[2] = {0.0f, 0.0f};
    vertices->SetTexCoords(1, normals, scale, bias);
}

}  // namespace car
}  // namespace zarn
