// The merge of a model's skinned parts into one skinned mesh, so that a
// character exported as several meshes over one skeleton draws as one.
//
// The parts are the skinned meshes that stand each as the only child of a
// direct child group of the tree's first child group. They are merged when
// they can be without guessing: the same vertex attributes in the same
// formats (positions may differ in format, scale and bias: they are merged
// as plain floats), and bone palettes naming the same bones in the same
// order, so that the skin indices stay valid over the first part's
// skeleton. The part groups are taken to carry no transform of their own.
// Parts that do not fit are left as they are, with a log line.

#include <cstdint>

#include "general/models/Model.h"
#include "general/models/ModelInternal.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexArrayTextureUnit.h"
#include "microedition/m3g/VertexBuffer.h"

namespace {

using MeshList = orvostl::vector<midp::ReferenceCountedPointer<m3g::SkinnedMesh>>;
// Indices are 16-bit.
constexpr int kMaxMergedVertices = 65536;

// Takes the first child that is itself a group, passing over children of other kinds before it.
// Null when the node is no group or has no such child. The pointer is not counted, so it holds
// good only while the tree keeps that child.
m3g::Group* FirstChildGroup(m3g::Node& node)
{
    m3g::Group* group = dynamic_cast<m3g::Group*>(&node);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->GetChildCount(); ++i) {
        if (m3g::Group* child = dynamic_cast<m3g::Group*>(group->GetChild(i)))
            return child;
    }
    return nullptr;
}

// Two absent arrays match, but an absent one does not match a present one, so parts that pass
// either all have the attribute or all lack it. Vertex counts are not compared, as parts may
// differ in size.
bool SameFormat(const m3g::VertexArray* a, const m3g::VertexArray* b)
{
    if (!a || !b)
        return a == b;
    return a->GetComponentCount() == b->GetComponentCount() && a->GetComponentType() == b->GetComponentType();
}

bool SameTextureUnit(const m3g::VertexArrayTextureUnit* a, const m3g::VertexArrayTextureUnit* b)
{
    if (!a || !b)
        return a == b;
    // Scale and bias must be equal here, unlike for positions: the coordinates are joined as
    // stored, and the merged unit has a single scale and bias for all of them.
    return SameFormat(a->GetArray(), b->GetArray()) && a->GetScale() == b->GetScale() &&
           a->GetBiasS() == b->GetBiasS() && a->GetBiasT() == b->GetBiasT();
}

bool SamePalette(const m3g::SkinnedMesh& a, const m3g::SkinnedMesh& b)
{
    const m3g::SkinnedMesh::BonePalette& pa = a.GetBonePalette();
    const m3g::SkinnedMesh::BonePalette& pb = b.GetBonePalette();
    if (pa.size() != pb.size())
        return false;
    // A skin index is a place in the palette, so entry i has to be the same bone in both. Names
    // are compared rather than pointers, so parts over separate copies of one skeleton still
    // match. An entry without a node fails, even when a part is compared with itself.
    for (size_t i = 0; i < pa.size(); ++i) {
        if (!pa[i].node || !pb[i].node || pa[i].node->GetName() != pb[i].node->GetName())
            return false;
    }
    return true;
}

// Why the parts cannot be merged, or null when they can.
const char* InternalMismatch(const MeshList& parts, int& vertexCount)
{
    const m3g::SkinnedMesh& first = *parts[0];
    const m3g::VertexBuffer* base = first.GetVertexBuffer();
    vertexCount = 0;
    for (const midp::ReferenceCountedPointer<m3g::SkinnedMesh>& part : parts) {
        const m3g::VertexBuffer* vertices = part->GetVertexBuffer();
        // The first part goes through this loop too, so a missing base buffer is caught here
        // before the lines below read from base.
        if (!vertices || !vertices->GetPositions(nullptr) || vertices->GetPositions(nullptr)->GetComponentCount() != 3)
            return "a part without three-component positions";
        if (!SameFormat(vertices->GetNormals(), base->GetNormals()) ||
            !SameFormat(vertices->GetColors(), base->GetColors()) ||
            !SameFormat(vertices->GetSkinIndices(), base->GetSkinIndices()) ||
            !SameFormat(vertices->GetSkinWeights(), base->GetSkinWeights()))
            return "parts with different vertex attributes";
        for (int unit = 0; unit < m3g::VertexBuffer::kTextureUnits; ++unit) {
            if (!SameTextureUnit(vertices->GetTextureUnit(unit), base->GetTextureUnit(unit)))
                return "parts with different texture coordinates";
        }
        if (!SamePalette(*part, first))
            return "parts over different bones";
        vertexCount += vertices->GetPositions(nullptr)->GetVertexCount();
        // 65536 vertices still pass, as their highest index is 65535; parts of 40000 and 30000
        // vertices come to 70000 and are refused. The caller can use vertexCount as the total only
        // when the result is null.
        if (vertexCount > kMaxMergedVertices)
            return "more vertices than 16-bit indices reach";
    }
    return nullptr;
}

// The arrays one after the other, in their own format, copied as stored.
template <class T>
midp::ReferenceCountedPointer<m3g::VertexArray> InternalJoinAs(const orvostl::vector<const m3g::VertexArray*>& arrays,
                                                               int total)
{
    const m3g::VertexArray& first = *arrays[0];
    const int components = first.GetComponentCount();
    midp::array<T> values(total * components);
    int at = 0;
    for (const m3g::VertexArray* array : arrays) {
        const int count = array->GetVertexCount();
        // Each array lands behind the ones before it: with two components and 10 vertices already
        // copied, writing starts at element 20. The counts have to add up to total, which sized
        // the buffer.
        if (count > 0 && !array->Get(0, count, values.data() + at * components))
            return nullptr;
        at += count;
    }
    midp::ReferenceCountedPointer<m3g::VertexArray> joined(
        new m3g::VertexArray(total, components, first.GetComponentType()));
    if (total > 0 && !joined->Set(0, total, values.data()))
        return nullptr;
    return joined;
}

// Picks the element type by the first array's component type, which holds for the rest because
// InternalMismatch compared their formats. An unlisted type gives null.
midp::ReferenceCountedPointer<m3g::VertexArray> InternalJoin(const orvostl::vector<const m3g::VertexArray*>& arrays,
                                                             int total)
{
    if (arrays.empty() || !arrays[0])
        return nullptr;
    switch (arrays[0]->GetComponentType()) {
    case m3g::VertexArray::kByte:
        return InternalJoinAs<signed char>(arrays, total);
    case m3g::VertexArray::kShort:
    // Half floats travel as their 16-bit patterns: nothing is computed with them, so shorts carry
    // them unchanged.
    case m3g::VertexArray::kHalf:
        return InternalJoinAs<short>(arrays, total);
    case m3g::VertexArray::kFixed:
        return InternalJoinAs<int>(arrays, total);
    case m3g::VertexArray::kFloat:
        return InternalJoinAs<float>(arrays, total);
    default:
        return nullptr;
    }
}

template <class Getter>
midp::ReferenceCountedPointer<m3g::VertexArray> InternalJoinAttribute(const MeshList& parts, int total, Getter get)
{
    orvostl::vector<const m3g::VertexArray*> arrays;
    for (const midp::ReferenceCountedPointer<m3g::SkinnedMesh>& part : parts)
        arrays.push_back(get(*part->GetVertexBuffer()));
    // Testing the first part is enough, since InternalMismatch lets through only parts that all
    // have the attribute or all lack it.
    return arrays[0] ? InternalJoin(arrays, total) : nullptr;
}

// Positions of every part as plain floats in model units.
midp::ReferenceCountedPointer<m3g::VertexArray> InternalJoinPositions(const MeshList& parts, int total)
{
    midp::array<float> values(total * 3);
    int at = 0;
    for (const midp::ReferenceCountedPointer<m3g::SkinnedMesh>& part : parts) {
        // The scale comes first, then the bias for x, y and z.
        float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        const m3g::VertexArray* positions = part->GetVertexBuffer()->GetPositions(scaleBias);
        const int count = positions->GetVertexCount();
        if (count > 0 && !positions->Get(0, count, values.data() + at * 3))
            return nullptr;
        // Each part may have its own scale and bias, so they are worked into the values before the
        // parts share one array. With scale 0.5 and an x bias of 10, a stored x of 4 becomes 10 +
        // 0.5 * 4 = 12. i % 3 gives the axis because each part starts at a multiple of three.
        for (int i = at * 3; i < (at + count) * 3; ++i)
            values[i] = scaleBias[1 + i % 3] + scaleBias[0] * values[i];
        at += count;
    }
    midp::ReferenceCountedPointer<m3g::VertexArray> joined(new m3g::VertexArray(total, 3, m3g::VertexArray::kFloat));
    // Set refuses values that overflowed to an infinity; the null result then makes
    // InternalBuildMerged give up the merge.
    if (total > 0 && !joined->Set(0, total, values.data()))
        return nullptr;
    return joined;
}

// The part's index buffer moved by offset vertices, as a triangle list when
// it was strips.
midp::ReferenceCountedPointer<m3g::IndexBuffer> InternalOffsetIndices(const m3g::IndexBuffer& source, int offset,
                                                                      int vertexCount)
{
    const midp::array<unsigned short>& stripLengths = source.GetStripLengths();
    midp::array<int> indices;
    if (source.IsExplicit()) {
        indices = midp::array<int>(source.GetIndexCount());
        source.GetIndices(indices.data(), indices.length());
    } else {
        int count = 0;
        for (int i = 0; i < stripLengths.length(); ++i)
            count += stripLengths[i];
        if (stripLengths.length() == 0) {
            // Implicit lists keep their own form.
            return midp::ReferenceCountedPointer<m3g::IndexBuffer>(new m3g::IndexBuffer(
                source.GetPrimitiveType(), source.GetPrimitiveCount(), source.GetFirstIndex() + offset));
        }
        // Implicit strips run through consecutive vertices, so they are written out as indices:
        // lengths 3 and 4 from first index 5 give 5 to 11. From here on they are handled like
        // explicit ones.
        indices = midp::array<int>(count);
        for (int i = 0; i < count; ++i)
            indices[i] = source.GetFirstIndex() + i;
    }
    for (int i = 0; i < indices.length(); ++i) {
        // Checked before the offset is added and against this part's own vertices, since an index
        // past them would otherwise reach into the next part. With 50 vertices and offset 100,
        // index 49 becomes 149, while 50 refuses the buffer.
        if (indices[i] < 0 || indices[i] >= vertexCount)
            return nullptr;
        indices[i] += offset;
    }
    if (stripLengths.length() > 0) {
        // Moving the vertices changes no strip's length, so the lengths are only copied into the
        // int array that is passed on with the indices.
        midp::array<int> lengths(stripLengths.length());
        for (int i = 0; i < lengths.length(); ++i)
            lengths[i] = stripLengths[i];
        return midp::ReferenceCountedPointer<m3g::IndexBuffer>(new m3g::IndexBuffer(0, lengths, indices));
    }
    return midp::ReferenceCountedPointer<m3g::IndexBuffer>(
        new m3g::IndexBuffer(source.GetPrimitiveType(), source.GetPrimitiveCount(), indices));
}

// Builds the merged mesh wholly from new objects and a copy of the first part, so the parts and
// the tree are untouched when it returns null. InternalMismatch has to come first: the joins below
// rely on its checks and on the total it counts.
midp::ReferenceCountedPointer<m3g::SkinnedMesh> InternalBuildMerged(const MeshList& parts)
{
    int total = 0;
    if (const char* mismatch = InternalMismatch(parts, total)) {
        QX_LOG(modellog::perfHi) << "Model: skinned meshes not merged: " << mismatch << "\n";
        return nullptr;
    }
    const m3g::VertexBuffer& base = *parts[0]->GetVertexBuffer();
    midp::ReferenceCountedPointer<m3g::VertexBuffer> vertices(new m3g::VertexBuffer());
    midp::ReferenceCountedPointer<m3g::VertexArray> positions = InternalJoinPositions(parts, total);
    if (!positions) {
        QX_LOG(modellog::perfHi) << "Model: skinned meshes not merged: positions out of range\n";
        return nullptr;
    }
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    // The joined positions already have each part's scale and bias applied, so the buffer must add
    // none of its own.
    vertices->SetPositions(positions.get(), 1.0f, zero);
    vertices->SetNormals(
        InternalJoinAttribute(parts, total, [](const m3g::VertexBuffer& v) { return v.GetNormals(); }).get());
    vertices->SetColors(
        InternalJoinAttribute(parts, total, [](const m3g::VertexBuffer& v) { return v.GetColors(); }).get());
    vertices->SetDefaultColor(base.GetDefaultColor());
    for (int unit = 0; unit < m3g::VertexBuffer::kTextureUnits; ++unit) {
        const m3g::VertexArrayTextureUnit* first = base.GetTextureUnit(unit);
        // A unit the first part lacks is lacking in every part, and one it has is present in all,
        // which is why the getter below can use the unit without a null test.
        if (!first)
            continue;
        midp::ReferenceCountedPointer<m3g::VertexArray> coords =
            InternalJoinAttribute(parts, total, [unit](const m3g::VertexBuffer& v) {
                return v.GetTextureUnit(unit)->GetArray();
            });
        const float bias[2] = {first->GetBiasS(), first->GetBiasT()};
        vertices->SetTexCoords(unit, coords.get(), first->GetScale(), bias);
    }
    vertices->SetBoneInfluences(
        InternalJoinAttribute(parts, total, [](const m3g::VertexBuffer& v) { return v.GetSkinIndices(); }).get(),
        InternalJoinAttribute(parts, total, [](const m3g::VertexBuffer& v) { return v.GetSkinWeights(); }).get());

    // A copy of the first part brings the skeleton and the palette over it.
    midp::ReferenceCountedPointer<m3g::SkinnedMesh> merged(
        static_cast<m3g::SkinnedMesh*>(parts[0]->Duplicate(nullptr)));
    // CacheRestore and CacheCreateNode find the merged mesh again by this name.
    merged->SetName(Model::kMergedMeshName);
    int submeshes = 0;
    for (const midp::ReferenceCountedPointer<m3g::SkinnedMesh>& part : parts)
        submeshes += part->GetSubmeshCount();
    // The copy arrives with the first part's submeshes only; the count is raised before the loop
    // below fills each slot anew.
    merged->SetSubmeshCount(submeshes);
    int offset = 0;
    int index = 0;
    for (const midp::ReferenceCountedPointer<m3g::SkinnedMesh>& part : parts) {
        const int count = part->GetVertexBuffer()->GetPositions(nullptr)->GetVertexCount();
        // The slot number runs on across parts: with 2 submeshes in the first part, the second
        // part's submesh 0 goes to slot 2. MergeSkinnedMeshes lists its names in this same order.
        for (int i = 0; i < part->GetSubmeshCount(); ++i, ++index) {
            const m3g::IndexBuffer* source = part->GetIndexBuffer(i);
            midp::ReferenceCountedPointer<m3g::IndexBuffer> moved =
                source ? InternalOffsetIndices(*source, offset, count) : nullptr;
            if (source && !moved) {
                QX_LOG(modellog::perfHi) << "Model: skinned meshes not merged: " << part->GetName()
                                         << " indexes past its vertices\n";
                return nullptr;
            }
            merged->SetIndexBuffer(index, moved.get());
            merged->SetAppearanceBase(index, part->GetAppearance(i));
        }
        // Raised only after all submeshes of the part, which share its vertices: parts of 100 and
        // 50 vertices get offsets 0 and 100.
        offset += count;
    }
    // Replaces the vertex buffer that came with the copy of the first part, to which the moved
    // indices do not apply.
    merged->SetVertexBuffer(vertices.get());
    vertices->Commit();
    return merged;
}

}  // namespace

// Changes the given tree in place, so CacheCreateNode hands it a fresh copy of the master. The
// result has one name per submesh of the gathered parts, so entry i names the mesh that merged
// submesh i came from. The names are returned even when the parts could not be merged.
orvostl::vector<qx::String> Model::MergeSkinnedMeshes(m3g::Node& node)
{
    orvostl::vector<qx::String> names;
    m3g::Group* parts = FirstChildGroup(node);
    if (!parts)
        return names;
    MeshList gathered;
    for (int i = 0; i < parts->GetChildCount(); ++i) {
        m3g::Group* holder = dynamic_cast<m3g::Group*>(parts->GetChild(i));
        m3g::SkinnedMesh* mesh =
            holder && holder->GetChildCount() == 1 ? dynamic_cast<m3g::SkinnedMesh*>(holder->GetChild(0)) : nullptr;
        if (!mesh)
            continue;
        // The counted pointer keeps the mesh alive after its holder has left the tree.
        gathered.push_back(midp::ReferenceCountedPointer<m3g::SkinnedMesh>(mesh));
        for (int s = 0; s < mesh->GetSubmeshCount(); ++s)
            names.push_back(mesh->GetName());
    }
    // A single part is enough to go on: it too is rebuilt with float positions and takes the
    // merged name.
    if (gathered.empty())
        return names;
    midp::ReferenceCountedPointer<m3g::SkinnedMesh> merged = InternalBuildMerged(gathered);
    if (!merged)
        return names;
    // Empties the group of all its children, not just the gathered holders. Child 0 is taken each
    // time because the rest move up, and a refused removal ends the loop, which would otherwise
    // never finish.
    while (parts->GetChildCount() > 0) {
        if (!parts->RemoveChild(parts->GetChild(0)))
            break;
    }
    parts->AddChild(merged.get());
    return names;
}
