/*
 * Writes small model and texture files in memory, one binary record after another, so that tests
 * need no files from disk. Each builder method fills an M3GRecord in the exact field order a
 * reader expects, hands it to the shared M3GBuilder and returns the index it was given. Later
 * records refer to earlier ones by that index, so parts must be added before whatever uses them:
 * arrays before vertex buffers, meshes before groups. The clip tables are separate files, built as
 * a tree of named values.
 */
#include "ModelFileBuilder.h"

#include "support/OldFormatTree.h"

namespace modeltest {

using qx::testsupport::M3GRecord;
using qx::testsupport::OldFormatTree;

namespace {

// Each value tells a reader how to parse the record it is added with, so it has to agree with the
// field order written by the method that uses it.
enum Type : uint8_t {
    kController = 1,
    kTrack = 2,
    kAppearance = 3,
    kGroup = 9,
    kImage = 10,
    kStrips = 11,
    kMesh = 14,
    kSkinnedMesh = 16,
    kKeyframes = 19,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kSubmesh = 100,
};

// An empty name writes no parameter at all, so the object is unnamed and does not carry an empty
// name.
std::vector<M3GRecord::Parameter> NameParameter(const std::string& name)
{
    if (name.empty())
        return {};
    return {M3GRecord::Name(name)};
}

// The fields that plain and skinned meshes have in common. SkinnedMesh appends its own fields
// after these, so the submesh list must stay last here.
M3GRecord MeshFields(const std::string& name, uint32_t vertices, const std::vector<uint32_t>& submeshes,
                     const std::vector<uint32_t>& tracks)
{
    M3GRecord r;
    r.Object3D(0, tracks, NameParameter(name)).NoTransform().NodeFields().Ref(vertices).U32(
        static_cast<uint32_t>(submeshes.size()));
    for (uint32_t s : submeshes)
        r.Ref(s);
    return r;
}

}  // namespace

ModelFileBuilder::ModelFileBuilder()
{
    m_File.AddHeader();
}

uint32_t ModelFileBuilder::Group(const std::string& name, const std::vector<uint32_t>& children,
                                 const std::vector<uint32_t>& tracks)
{
    M3GRecord r;
    r.Object3D(0, tracks, NameParameter(name)).NoTransform().NodeFields().U32(static_cast<uint32_t>(children.size()));
    for (uint32_t c : children)
        r.Ref(c);
    return m_File.Add(kGroup, r);
}

uint32_t ModelFileBuilder::FloatPositions(const std::vector<float>& xyz)
{
    return FloatArray(3, xyz);
}

// The count written is the number of vertices, not of values: six values with three components
// give 2. The division rounds down while every value is still written, so the size must be a
// multiple of components, which must not be zero.
uint32_t ModelFileBuilder::FloatArray(int components, const std::vector<float>& values)
{
    M3GRecord r;
    r.Object3D().U8(4).U8(static_cast<uint32_t>(components)).U8(0).U16(
        static_cast<uint32_t>(values.size() / static_cast<size_t>(components)));
    for (float v : values)
        r.F32(v);
    return m_File.Add(kVertexArray, r);
}

uint32_t ModelFileBuilder::ShortPositions(const std::vector<int16_t>& xyz)
{
    M3GRecord r;
    r.Object3D().U8(2).U8(3).U8(0).U16(static_cast<uint32_t>(xyz.size() / 3));
    for (int16_t v : xyz)
        r.I16(v);
    return m_File.Add(kVertexArray, r);
}

uint32_t ModelFileBuilder::ByteArray(const std::vector<int8_t>& values)
{
    M3GRecord r;
    r.Object3D().U8(1).U8(1).U8(0).U16(static_cast<uint32_t>(values.size()));
    for (int8_t v : values)
        r.I8(v);
    return m_File.Add(kVertexArray, r);
}

// Readers get position = stored value * scale + bias. The bias is written without a count, so it
// must hold exactly three floats or the fields after it shift.
uint32_t ModelFileBuilder::VertexBuffer(uint32_t positions, float scale, const std::vector<float>& bias)
{
    M3GRecord r;
    r.Object3D().U8(255).U8(255).U8(255).U8(255).Ref(positions);
    for (float b : bias)
        r.F32(b);
    // Reference 0 is null: no normals and no colours, followed by a count of zero texture
    // coordinate arrays.
    r.F32(scale).Ref(0).Ref(0).U32(0);
    return m_File.Add(kVertexBuffer, r);
}

uint32_t ModelFileBuilder::Triangles(const std::vector<uint32_t>& indices)
{
    // One strip per triangle, with explicit 16-bit indices.
    M3GRecord r;
    // Six indices give the count 6, the indices themselves, the strip count 2 and two lengths of
    // 3. The size should be a multiple of three, and each index must fit in 16 bits.
    r.Object3D().U8(130).U32(static_cast<uint32_t>(indices.size()));
    for (uint32_t i : indices)
        r.U16(i);
    r.U32(static_cast<uint32_t>(indices.size() / 3));
    for (size_t i = 0; i < indices.size() / 3; ++i)
        r.I32(3);
    return m_File.Add(kStrips, r);
}

uint32_t ModelFileBuilder::Appearance(const std::string& name, const std::vector<uint32_t>& tracks)
{
    return m_File.Add(kAppearance,
                      M3GRecord().Object3D(0, tracks, NameParameter(name)).I8(0).Ref(0).Ref(0).Ref(0).Ref(0).U32(0));
}

uint32_t ModelFileBuilder::Submesh(uint32_t indices, uint32_t appearance)
{
    return m_File.Add(kSubmesh, M3GRecord().Object3D().Ref(indices).Ref(appearance));
}

uint32_t ModelFileBuilder::Mesh(const std::string& name, uint32_t vertices, const std::vector<uint32_t>& submeshes,
                                const std::vector<uint32_t>& tracks)
{
    return m_File.Add(kMesh, MeshFields(name, vertices, submeshes, tracks));
}

// Appends three records, not one: the bone index array, the weight array and then the mesh, whose
// index is returned. vertexCount must match the number of positions behind vertices.
uint32_t ModelFileBuilder::SkinnedMesh(const std::string& name, uint32_t vertices,
                                       const std::vector<uint32_t>& submeshes, uint32_t skeleton,
                                       const std::vector<uint32_t>& bones, int vertexCount)
{
    // All indices are 0 and all weights 1, so each vertex follows the first bone fully and the
    // other bones move nothing.
    const uint32_t indices = ByteArray(std::vector<int8_t>(static_cast<size_t>(vertexCount), 0));
    const uint32_t weights = FloatArray(1, std::vector<float>(static_cast<size_t>(vertexCount), 1.0f));
    M3GRecord r = MeshFields(name, vertices, submeshes, {});
    r.Ref(skeleton).Ref(indices).Ref(weights).U32(static_cast<uint32_t>(bones.size()));
    for (uint32_t b : bones)
        r.Ref(b);
    return m_File.Add(kSkinnedMesh, r);
}

uint32_t ModelFileBuilder::Controller(const std::string& name)
{
    // Speed 1, weight 1, always active, sequence time 0 at world time 0.
    M3GRecord r;
    // The two integers after speed and weight are the active interval; equal start and end is what
    // makes the controller always active.
    r.Object3D(0, {}, NameParameter(name)).Floats({1.0f, 1.0f}).I32(0).I32(0).F32(0).I32(0);
    return m_File.Add(kController, r);
}

uint32_t ModelFileBuilder::TranslationTrack(uint32_t controller, float to)
{
    M3GRecord sequence;
    // Linear, looping, float keyframes over 1000 ms, both valid.
    sequence.Object3D().U8(176).U8(193).U8(0).I32(1000).I32(0).I32(1).I32(3).I32(2);
    // With to = 10 the x translation at 250 ms is 2.5, and at 1000 ms the sequence starts over.
    sequence.I32(0).Floats({0, 0, 0}).I32(1000).Floats({to, 0, 0});
    // The keyframes must be in the file before the track that refers to them. The caller gets the
    // track's index, to be listed in an object's tracks.
    const uint32_t keyframes = m_File.Add(kKeyframes, sequence);
    return m_File.Add(kTrack, M3GRecord().Object3D().Ref(keyframes).Ref(controller).I32(275));
}

uint32_t ModelFileBuilder::Image(uint8_t value)
{
    // One alpha pixel.
    M3GRecord r;
    r.Object3D().U8(96).Bool(false).U32(1).U32(1).U32(0).U32(1).U8(value);
    return m_File.Add(kImage, r);
}

std::string ClipTable(const std::vector<std::string>& clips, bool blended)
{
    std::vector<OldFormatTree> channels;
    for (const std::string& id : clips) {
        // Each clip differs only in its id. Ten frames at the table's 25 frames per second last
        // 400 ms.
        channels.push_back(OldFormatTree("channel")
                               .Text("id", id)
                               .U16("startframe", 0)
                               .U16("endframe", 10)
                               .Bool("loop", true)
                               .U16("blendTime", 50)
                               .Bool("blendSnap", true));
    }
    OldFormatTree model =
        OldFormatTree("model").F32("fps", 25.0f).Bool("blended", blended).Children("Children", channels);
    // The string is only a byte container here; copying by range keeps zero bytes inside the data.
    const std::vector<uint8_t> bytes = OldFormatTree("root").Children("Children", {model}).BuildFile();
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace modeltest
