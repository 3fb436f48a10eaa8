/*
 * Builds test scenes and meshes in memory and loads them through the engine's own deserializer.
 * Functions such as Transform and MeshShape return writers, closures that add one component record
 * when called. Scene runs them while it writes the actor tree and returns the bytes, which
 * SceneLoader stores in a memory file system mounted in the global VFS and reads back from there.
 * GroundFile supplies the M3G file that mesh shapes refer to, and has to be added before a scene
 * that uses it is loaded. Positions and TriangleList create buffers directly, without a file.
 */
#include "PhysicsSceneBuilder.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "microedition/m3g/VertexArray.h"
#include "qx/VFS.h"
#include "zarn/ComponentTypes.h"
#include "support/M3GBuilder.h"

namespace physicstest {

using support::SbObjectBuilder;
using Vectormath::Aos::Vector3;

namespace {

// The keys are passed in because components spell them differently: x, y, z in a transform, but X,
// Y, Z in a box collider's half extents.
int Bag3(SbObjectBuilder& db, const char* x, const char* y, const char* z, const Vector3& v)
{
    const int bag = db.Bag();
    db.Float(bag, x, v.getX()).Float(bag, y, v.getY()).Float(bag, z, v.getZ());
    return bag;
}

int AssetReference(SbObjectBuilder& db, const std::string& asset, const std::string& path)
{
    const int reference = db.Bag();
    db.String(reference, "asset", asset).String(reference, "path", path);
    return reference;
}

// Children are written before the array that lists them, since the array needs their record
// numbers. An actor without children or components gets no such field at all, not an empty array.
int WriteActor(SbObjectBuilder& db, const ActorData& actor)
{
    const int record = db.Record("Actor");
    db.String(record, "name", actor.name);
    if (!actor.children.empty()) {
        std::vector<int> children;
        for (const ActorData& child : actor.children)
            children.push_back(WriteActor(db, child));
        db.Ref(record, "children", db.Array(children));
    }
    if (!actor.components.empty()) {
        std::vector<int> components;
        for (const ComponentWriter& write : actor.components)
            components.push_back(write(db));
        db.Ref(record, "components", db.Array(components));
    }
    return record;
}

// M3G object types and the explicit 16-bit triangle strip encoding.
enum : uint8_t {
    kGroup = 9,
    kStrips = 11,
    kMesh = 14,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kSubmesh = 100,
};
constexpr uint32_t kExplicitShortIndices = 130;

// Expects a multiple of 3 indices, each fitting in 16 bits. Six indices give the encoding, the
// count 6, the six values, then the strip count 2 and the lengths 3 and 3.
qx::testsupport::M3GRecord Triangles(std::initializer_list<uint32_t> indices)
{
    qx::testsupport::M3GRecord record;
    record.Object3D().U8(kExplicitShortIndices).U32(static_cast<uint32_t>(indices.size()));
    for (uint32_t index : indices)
        record.U16(index);
    // One strip of three per triangle.
    record.U32(static_cast<uint32_t>(indices.size() / 3));
    for (size_t i = 0; i < indices.size() / 3; ++i)
        record.I32(3);
    return record;
}

}  // namespace

ComponentWriter Transform(const Vector3& position, float yawDegrees, const Vector3& scale)
{
    // Captures by value, because the closure runs later, inside Scene, when the caller's arguments
    // may be gone.
    return [=](SbObjectBuilder& db) {
        const int record = db.Record("TransformComponent");
        db.Ref(record, "LocalTranslation", Bag3(db, "x", "y", "z", position));
        const int rotation = db.Bag();
        db.Float(rotation, "yaw", yawDegrees).Float(rotation, "pitch", 0.0f).Float(rotation, "roll", 0.0f);
        db.Ref(record, "LocalRotation", rotation);
        db.Ref(record, "LocalScale", Bag3(db, "x", "y", "z", scale));
        return record;
    };
}

// An argument left out writes no field, which is not the same as writing zero.
ComponentWriter RigidBody(std::optional<float> mass, std::optional<int> collisionGroup)
{
    return [=](SbObjectBuilder& db) {
        const int record = db.Record("RigidBodyComponent");
        if (mass)
            db.Float(record, "Mass", *mass);
        if (collisionGroup)
            db.Int(record, "CollisionGroup", *collisionGroup);
        return record;
    };
}

ComponentWriter BoxCollider(std::optional<Vector3> halfExtents)
{
    return [=](SbObjectBuilder& db) {
        const int record = db.Record("BoxColliderComponent");
        if (halfExtents)
            db.Ref(record, "HalfExtents", Bag3(db, "X", "Y", "Z", *halfExtents));
        return record;
    };
}

// Each reference has a path but no asset, as it leads to an actor in the scene and not into a
// file. An empty list still writes an empty array.
ComponentWriter MeshCollider(const std::vector<std::string>& meshShapePaths)
{
    return [=](SbObjectBuilder& db) {
        const int record = db.Record("MeshColliderComponent");
        std::vector<int> references;
        for (const std::string& path : meshShapePaths) {
            const int reference = db.Bag();
            db.String(reference, "path", path);
            references.push_back(reference);
        }
        db.Ref(record, "MeshShapes", db.Array(references));
        return record;
    };
}

ComponentWriter MeshShape(const MeshShapeData& data)
{
    return [=](SbObjectBuilder& db) {
        const int record = db.Record("MeshShapeComponent");
        db.Ref(record, "VertexBuffer", AssetReference(db, data.asset, data.vertexPath));
        std::vector<int> indices;
        for (const std::string& path : data.indexPaths)
            indices.push_back(AssetReference(db, data.asset, path));
        db.Ref(record, "IndexBuffers", db.Array(indices));
        // No list means no MaterialNames field, while an unnamed entry in a list writes an empty
        // bag, so that later names keep their index.
        if (data.materialNames) {
            std::vector<int> names;
            for (const std::optional<std::string>& name : *data.materialNames) {
                const int entry = db.Bag();
                if (name)
                    db.String(entry, "Name", *name);
                names.push_back(entry);
            }
            db.Ref(record, "MaterialNames", db.Array(names));
        }
        return record;
    };
}

ComponentWriter StringField(const std::string& type, const std::string& key, const std::string& value)
{
    return [=](SbObjectBuilder& db) {
        const int record = db.Record(type);
        db.String(record, key, value);
        return record;
    };
}

std::string Scene(const std::vector<ActorData>& actors)
{
    SbObjectBuilder db;
    const int asset = db.Record("Asset");
    // The actor list sits three references deep: root to asset, asset to data, data to actors.
    db.Ref(SbObjectBuilder::kRoot, "asset", asset);
    const int data = db.Bag();
    db.Ref(asset, "data", data);
    std::vector<int> records;
    for (const ActorData& actor : actors)
        records.push_back(WriteActor(db, actor));
    db.Ref(data, "actors", db.Array(records));
    return db.BuildString();
}

// Objects are added from the bottom up, because a reference needs the index that Add returned for
// its target. The result is a flat square of four vertices at y = 0, reaching kGroundHalfSide from
// the origin along x and z.
std::string GroundFile()
{
    using qx::testsupport::M3GRecord;
    const float h = kGroundHalfSide;
    qx::testsupport::M3GBuilder file;
    // Float components (size 4), three per vertex.
    const uint32_t positions = file.Add(kVertexArray, M3GRecord().Object3D().U8(4).U8(3).U8(0).U16(4).Floats(
                                                          {-h, 0, -h, h, 0, -h, -h, 0, h, h, 0, h}));
    M3GRecord vb;
    // White default colour, then the positions with bias 0 and scale 1, so the stored coordinates
    // are the final ones. The zero references stand for absent normals and colours.
    vb.Object3D().U8(255).U8(255).U8(255).U8(255).Ref(positions).Floats({0, 0, 0}).F32(1.0f).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    // (0, 1, 2) and (2, 1, 3): both turn clockwise seen from +y.
    const uint32_t first = file.Add(kStrips, Triangles({0, 1, 2, 2, 1, 3}));
    // The same triangles as the first, but an object of its own, so that a mesh shape can refer to
    // two index buffers.
    const uint32_t second = file.Add(kStrips, Triangles({0, 1, 2, 2, 1, 3}));
    const uint32_t s1 = file.Add(kSubmesh, M3GRecord().Object3D().Ref(first).Ref(0));
    const uint32_t s2 = file.Add(kSubmesh, M3GRecord().Object3D().Ref(second).Ref(0));
    M3GRecord mesh;
    // This name is the first part of paths such as ground/vertices and ground/indices_1.
    mesh.Object3D(0, {}, {M3GRecord::Name("ground")}).NoTransform().NodeFields().Ref(vertices).U32(2).Ref(s1).Ref(s2);
    const uint32_t meshIndex = file.Add(kMesh, mesh);
    M3GRecord group;
    group.Object3D(0, {}, {M3GRecord::Name("meshes")}).NoTransform().NodeFields().U32(1).Ref(meshIndex);
    file.Add(kGroup, group);
    return file.Build();
}

midp::ReferenceCountedPointer<m3g::VertexBuffer> Positions(const std::vector<float>& xyz)
{
    // Three floats make a vertex; one or two left over are not counted.
    const int count = static_cast<int>(xyz.size() / 3);
    m3g::VertexArray* positions = new m3g::VertexArray(count, 3, m3g::VertexArray::kFloat);
    EXPECT_TRUE(positions->Set(0, count, xyz.data()));
    midp::ReferenceCountedPointer<m3g::VertexBuffer> buffer(new m3g::VertexBuffer());
    buffer->SetPositions(positions, 1.0f, static_cast<const float*>(nullptr));
    return buffer;
}

// The count handed on is in triangles, not indices: six indices make two.
midp::ReferenceCountedPointer<m3g::IndexBuffer> TriangleList(const std::vector<int>& indices)
{
    midp::array<int> list(static_cast<int32_t>(indices.size()));
    for (size_t i = 0; i < indices.size(); ++i)
        list[static_cast<int32_t>(i)] = indices[i];
    return midp::ReferenceCountedPointer<m3g::IndexBuffer>(
        new m3g::IndexBuffer(m3g::IndexBuffer::kTriangles, static_cast<int>(indices.size() / 3), list));
}

SceneLoader::SceneLoader() : m_Files(boost::make_shared<qx::testsupport::MemoryFileSystem>())
{
    zarn::RegisterComponentTypes();
    // The VFS is shared by the whole process, so a second loader clears the mount of the first;
    // use one at a time.
    qx::VFS::GetVFS()->Clear();
    qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
}

SceneLoader::~SceneLoader()
{
    // The scene is let go before the deserializer that made it, and both before the mounted files
    // disappear.
    m_Scene.reset();
    m_Deserializer.reset();
    qx::VFS::GetVFS()->Clear();
}

void SceneLoader::AddFile(const qx::String& path, const std::string& bytes)
{
    // The mount shares m_Files, so a file added after construction can be read at once; Load
    // relies on this for the scene itself.
    m_Files->AddFile(path, bytes);
}

boost::shared_ptr<qx::componentsold::Scene> SceneLoader::Load(const std::vector<ActorData>& actors)
{
    // Every call overwrites the same path and ends by replacing m_Scene, whereas m_Cache is kept
    // from one load to the next.
    m_Files->AddFile(L"/scenes/physics.scene.sb", Scene(actors));
    m_Deserializer.reset(qx::componentsold::SceneDeserializer::NewInstance(L"/scenes/physics.scene.sb", m_Cache));
    // A failure is recorded without leaving the function, which then returns a null scene that
    // callers have to check.
    EXPECT_NE(nullptr, m_Deserializer.get());
    m_Scene = m_Deserializer ? m_Deserializer->Deserialize() : boost::shared_ptr<qx::componentsold::Scene>();
    return m_Scene;
}

// Looks at root actors only and returns null if no scene is loaded or no name matches. The name is
// widened character by character, which suits plain ASCII names.
boost::shared_ptr<qx::componentsold::Actor> SceneLoader::Root(const std::string& name) const
{
    if (!m_Scene)
        return boost::shared_ptr<qx::componentsold::Actor>();
    for (const boost::shared_ptr<qx::componentsold::Actor>& actor : m_Scene->GetRootActors()) {
        if (actor->GetName() == qx::String(name.begin(), name.end()))
            return actor;
    }
    return boost::shared_ptr<qx::componentsold::Actor>();
}

}  // namespace physicstest
