/*
 * Follows a mesh component from its data record to the scene. The loading tests build a model file
 * in memory and check that LoadData makes a new mesh for each component out of shared vertex,
 * index and appearance objects, and that bad references leave gaps instead of shifting the rest.
 * The scene tests start from a mesh made in code: entering a scene lists the component, binds its
 * mesh to the actor's transform and, if the world matrix mirrors, replaces the appearances with
 * copies whose culling is swapped. That swap stays with the mesh, so entering again or handing the
 * mesh on must not apply it twice.
 */
#include "qx/componentsold/m3g/MeshComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/M3GArray.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SbObjectBuilder.h"

namespace {

namespace sb = qx::serialization;
using qx::componentsold::Actor;
using qx::componentsold::AssetCollection;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::ISceneLookup;
using qx::componentsold::Scene;
using qx::componentsold::SceneDeserializer;
using qx::componentsold::component_ptr;
using qx::componentsold::m3g::MeshComponent;
using qx::componentsold::m3g::m3g_array;
using qx::componentsold::transforms::TransformComponent;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using Vectormath::Aos::Vector3;
using ActorPtr = boost::shared_ptr<Actor>;
using MeshPtr = midp::ReferenceCountedPointer<m3g::Mesh>;

// Type numbers that tag the records handed to M3GBuilder::Add; references between records use the
// indices that Add returns instead.
enum : uint8_t {
    kAppearance = 3,
    kPolygon = 8,
    kGroup = 9,
    kStrips = 11,
    kMesh = 14,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kSubmesh = 100,
};

M3GRecord Strips(uint32_t first)
{
    // Three consecutive indices forming one strip of length 3: Strips(0) holds 0, 1, 2 and
    // Strips(1) holds 1, 2, 3. The vertex array below therefore needs four vertices.
    return M3GRecord().Object3D().U8(130).U32(3).U16(first).U16(first + 1).U16(first + 2).U32(1).I32(3);
}

// A polygonMode of 0 is the null reference and gives an appearance without a polygon mode.
M3GRecord NamedAppearance(const std::string& name, uint32_t polygonMode)
{
    return M3GRecord().Object3D(0, {}, {M3GRecord::Name(name)}).I8(0).Ref(0).Ref(0).Ref(polygonMode).Ref(0).U32(0);
}

// A group "parts" holding a mesh "body" of one vertex buffer and two
// submeshes, drawn with the appearances "back" and "front".
std::string PartsFile()
{
    // Records are added before those that refer to them, because Add returns the index that Ref
    // needs; the group holding everything comes last.
    M3GBuilder file;
    const uint32_t positions = file.Add(
        kVertexArray, M3GRecord().Object3D().U8(4).U8(3).U8(0).U16(4).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    M3GRecord vb;
    vb.Object3D().U8(255).U8(255).U8(255).U8(255).Ref(positions).Floats({0, 0, 0}).F32(1.0f).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    const uint32_t first = file.Add(kStrips, Strips(0));
    const uint32_t second = file.Add(kStrips, Strips(1));
    // Used by "back" only. The mirrored prefab test depends on this mode culling back faces, since
    // it expects to find CULL_FRONT after the swap.
    const uint32_t backMode =
        file.Add(kPolygon, M3GRecord().Object3D().U8(160).U8(165).U8(168).Bool(false).Bool(false).Bool(true));
    const uint32_t back = file.Add(kAppearance, NamedAppearance("back", backMode));
    const uint32_t front = file.Add(kAppearance, NamedAppearance("front", 0));
    const uint32_t s1 = file.Add(kSubmesh, M3GRecord().Object3D().Ref(first).Ref(back));
    const uint32_t s2 = file.Add(kSubmesh, M3GRecord().Object3D().Ref(second).Ref(front));
    M3GRecord body;
    // The submesh count is followed by the submeshes in order: submesh 0 pairs the first strip
    // with "back", submesh 1 the second with "front". BodyRecord lists its references in the same
    // order.
    body.Object3D(0, {}, {M3GRecord::Name("body")}).NoTransform().NodeFields().Ref(vertices).U32(2).Ref(s1).Ref(s2);
    const uint32_t bodyIndex = file.Add(kMesh, body);
    M3GRecord parts;
    parts.Object3D(0, {}, {M3GRecord::Name("parts")}).NoTransform().NodeFields().U32(1).Ref(bodyIndex);
    file.Add(kGroup, parts);
    return file.Build();
}

// The lookup a component's LoadData is given, reduced to its assets.
class AssetLookup final : public ISceneLookup {
public:
    explicit AssetLookup(qx::m3g::ObjectCache& cache) : m_Assets(cache) {}
    AssetCollection& GetAssetCollection() override { return m_Assets; }
    // Finds nothing, as loading a mesh needs only the assets. The using declaration after it keeps
    // the base class's other overloads visible, which this override would otherwise hide.
    component_ptr<Component> FindComponent(const qx::String&, const ComponentType*) override
    {
        return component_ptr<Component>();
    }
    using ISceneLookup::FindComponent;

private:
    AssetCollection m_Assets;
};

class MeshComponentLoading : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Files->AddFile(L"/parts.m3g", PartsFile());
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
        // Fetched through the same collection that LoadData is given later, so both get the same
        // loaded objects and the tests can compare parts by pointer. The file has to be mounted
        // before this lookup.
        m_Body = dynamic_cast<m3g::Mesh*>(m_Lookup.GetAssetCollection().GetM3GObject(L"/t/parts.m3g", L"body").get());
        ASSERT_NE(nullptr, m_Body.get());
        ASSERT_EQ(2, m_Body->GetSubmeshCount());
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Names one object inside the parts file. The asset path has no leading slash, unlike the path
    // passed to GetM3GObject, and both lead to the same file.
    sb::Object Reference(const wchar_t* path)
    {
        sb::Object reference = m_Database.CreateObject();
        reference.Set(L"asset", qx::String(L"t/parts.m3g"));
        reference.Set(L"path", qx::String(path));
        return reference;
    }

    sb::Array References(const std::vector<const wchar_t*>& paths)
    {
        // The array is created with this element type and each slot is addressed and written with
        // it, so the three uses have to agree.
        const sb::FieldType type(sb::FieldType::ObjectRef, 0);
        sb::Array array = m_Database.CreateArray(type, static_cast<int>(paths.size()));
        for (size_t i = 0; i < paths.size(); ++i) {
            // Every entry is a reference record of its own, written into slot i, so the array
            // keeps the order of the paths.
            const sb::Object reference = Reference(paths[i]);
            sb::internal::TypeConversion::Write(&m_Database, array.GetDataForWrite(static_cast<int>(i), type), type,
                                                reference);
        }
        return array;
    }

    // A record with the keys that are given (null leaves a key out).
    sb::Object Record(const wchar_t* vertexBuffer, const std::vector<const wchar_t*>* indexBuffers,
                      const std::vector<const wchar_t*>* appearances)
    {
        // The lists come as pointers so that a missing key (null) can be told from a key holding
        // an empty array.
        sb::Object record = m_Database.CreateObject();
        if (vertexBuffer)
            record.Set(L"VertexBuffer", Reference(vertexBuffer));
        if (indexBuffers)
            record.Set(L"IndexBuffers", References(*indexBuffers));
        if (appearances)
            record.Set(L"Appearances", References(*appearances));
        return record;
    }

    sb::Object BodyRecord()
    {
        // Part names are looked up below the mesh's name; the second index buffer carries the
        // suffix _2. With both lists in submesh order, submesh i of a loaded mesh can be compared
        // with submesh i of m_Body.
        const std::vector<const wchar_t*> indices = {L"body/indices", L"body/indices_2"};
        const std::vector<const wchar_t*> appearances = {L"body/back", L"body/front"};
        return Record(L"body/vertices", &indices, &appearances);
    }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    // Has to follow m_Cache, because its asset collection is constructed with that cache.
    AssetLookup m_Lookup{m_Cache};
    sb::Database m_Database;
    MeshPtr m_Body;
};

TEST_F(MeshComponentLoading, BuildsAMeshOfItsOwnFromTheNamedParts)
{
    MeshComponent component;
    component.LoadData(m_Lookup, BodyRecord());
    const MeshPtr& mesh = component.GetMesh();
    ASSERT_TRUE(mesh);
    // The mesh object is new, while the vertex buffer, index buffers and appearances compared
    // below are the very objects of the file's mesh.
    EXPECT_NE(m_Body, mesh);
    EXPECT_EQ(mesh.get(), component.GetNode().get());
    EXPECT_EQ(m_Body->GetVertexBuffer(), mesh->GetVertexBuffer());
    ASSERT_EQ(2, mesh->GetSubmeshCount());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m_Body->GetIndexBuffer(i), mesh->GetIndexBuffer(i));
        EXPECT_EQ(m_Body->GetAppearance(i), mesh->GetAppearance(i));
    }
}

TEST_F(MeshComponentLoading, TwoLoadsGiveTwoMeshesSharingTheirData)
{
    MeshComponent first;
    MeshComponent second;
    first.LoadData(m_Lookup, BodyRecord());
    second.LoadData(m_Lookup, BodyRecord());
    ASSERT_TRUE(first.GetMesh());
    ASSERT_TRUE(second.GetMesh());
    EXPECT_NE(first.GetMesh(), second.GetMesh());
    EXPECT_EQ(first.GetMesh()->GetVertexBuffer(), second.GetMesh()->GetVertexBuffer());
    EXPECT_EQ(first.GetMesh()->GetIndexBuffer(1), second.GetMesh()->GetIndexBuffer(1));
    EXPECT_EQ(first.GetMesh()->GetAppearance(0), second.GetMesh()->GetAppearance(0));
    // The single open covers the lookup in SetUp as well as both loads, since all three go through
    // the same collection.
    EXPECT_EQ(1, m_Files->GetOpenCount(L"/parts.m3g")) << "one load per collection";

    // Loading again replaces the mesh (and the node with it).
    const MeshPtr before = first.GetMesh();
    // The earlier pointer still holds the first mesh, so a new mesh cannot be allocated at the
    // same address and compare equal by accident.
    first.LoadData(m_Lookup, BodyRecord());
    EXPECT_NE(before, first.GetMesh());
    EXPECT_EQ(first.GetMesh().get(), first.GetNode().get());
}

TEST_F(MeshComponentLoading, SubmeshesFollowTheIndexBuffersAndPairWithAppearances)
{
    const std::vector<const wchar_t*> twoIndices = {L"body/indices", L"body/indices_2"};
    const std::vector<const wchar_t*> oneAppearance = {L"body/front"};
    const std::vector<const wchar_t*> threeAppearances = {L"body/back", L"body/front", L"body/back"};
    // A vertex buffer where an index buffer is wanted, and a name that is not in the file. Both
    // leave an empty entry, so the mesh still gets two submeshes.
    const std::vector<const wchar_t*> wrongKinds = {L"body/vertices", L"body/missing"};
    const std::vector<const wchar_t*> indicesAsAppearances = {L"body/indices"};
    // The number of index buffers fixes the number of submeshes, and appearances are matched to
    // them by position. Two index buffers with one appearance leave submesh 1 without any, and a
    // third appearance has no submesh to go to.
    const struct {
        const char* what;
        sb::Object record;
        bool vertices;
        int submeshes;
        std::vector<bool> indices;      // per submesh: has an index buffer
        std::vector<int> appearances;   // per submesh: body submesh whose appearance it has, or -1
    } cases[] = {
        {"fewer appearances", Record(L"body/vertices", &twoIndices, &oneAppearance), true, 2, {true, true}, {1, -1}},
        {"extra appearances unused", Record(L"body/vertices", &twoIndices, &threeAppearances), true, 2,
         {true, true}, {0, 1}},
        {"no keys: still a mesh", Record(nullptr, nullptr, nullptr), false, 0, {}, {}},
        {"a vertex buffer of the wrong class", Record(L"body/back", &twoIndices, nullptr), false, 2, {true, true},
         {-1, -1}},
        {"index buffers of the wrong class or missing", Record(L"body/vertices", &wrongKinds, &indicesAsAppearances),
         true, 2, {false, false}, {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MeshComponent component;
        component.LoadData(m_Lookup, c.record);
        const MeshPtr& mesh = component.GetMesh();
        // A mesh is expected even from a record without keys; it then has no vertex buffer and no
        // submeshes.
        ASSERT_TRUE(mesh);
        EXPECT_EQ(c.vertices ? m_Body->GetVertexBuffer() : nullptr, mesh->GetVertexBuffer());
        ASSERT_EQ(c.submeshes, mesh->GetSubmeshCount());
        for (int i = 0; i < c.submeshes; ++i) {
            EXPECT_EQ(c.indices[static_cast<size_t>(i)], mesh->GetIndexBuffer(i) != nullptr) << "submesh " << i;
            // Names the submesh of m_Body to compare with. In the first case the only appearance
            // given is "front", which belongs to submesh 1 of the body, so submesh 0 expects
            // source 1.
            const int source = c.appearances[static_cast<size_t>(i)];
            EXPECT_EQ(source < 0 ? nullptr : m_Body->GetAppearance(source), mesh->GetAppearance(i)) << "submesh " << i;
        }
    }
}

TEST_F(MeshComponentLoading, DeserializeLoadsThroughTheDeserializer)
{
    SceneDeserializer deserializer(boost::make_shared<sb::Database>(), m_Cache);
    const component_ptr<Component> made = MeshComponent::Create();
    MeshComponent::Deserialize(made, BodyRecord(), deserializer);
    MeshComponent* component = static_cast<MeshComponent*>(made.get());
    ASSERT_TRUE(component->GetMesh());
    // The deserializer's collection loads the file for itself.
    const m3g::Mesh* body =
        dynamic_cast<m3g::Mesh*>(deserializer.GetAssetCollection().GetM3GObject(L"/t/parts.m3g", L"body").get());
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(body->GetVertexBuffer(), component->GetMesh()->GetVertexBuffer());
    EXPECT_EQ(2, component->GetMesh()->GetSubmeshCount());
    delete component;  // never attached
}

// A reference record {"asset", "path"} into the parts file.
int PartReference(support::SbObjectBuilder& db, const std::string& path)
{
    // Returns the index of the new record within the builder, which is what Ref and Array take to
    // point at it.
    const int reference = db.Bag();
    db.String(reference, "asset", "t/parts.m3g").String(reference, "path", path);
    return reference;
}

TEST_F(MeshComponentLoading, AMirroredPrefabInstanceIsListedWithSwappedCulling)
{
    // The loader finds component types by the names in the file, so both have to be registered
    // before the prefab is read.
    ComponentType::RegisterComponentType(MeshComponent::Type());
    ComponentType::RegisterComponentType(TransformComponent::Type());
    support::SbObjectBuilder db;
    // The records form a chain: the root's asset holds the prefab as a child, the prefab's data is
    // the actor, and the actor lists its components.
    const int asset = db.Record("PrefabAsset");
    db.Ref(support::SbObjectBuilder::kRoot, "asset", asset);
    const int mesh = db.Record("MeshComponent");
    db.Ref(mesh, "VertexBuffer", PartReference(db, "body/vertices"));
    db.Ref(mesh, "IndexBuffers", db.Array({PartReference(db, "body/indices")}));
    db.Ref(mesh, "Appearances", db.Array({PartReference(db, "body/back")}));
    const int transform = db.Record("TransformComponent");
    const int scale = db.Bag();
    // A scale of (-1, 1, 1) has determinant -1, so the instance is mirrored and its culling has to
    // be swapped.
    db.Float(scale, "x", -1.0f).Float(scale, "y", 1.0f).Float(scale, "z", 1.0f);
    db.Ref(transform, "LocalScale", scale);
    const int actor = db.Record("Actor");
    db.String(actor, "name", "body").Ref(actor, "components", db.Array({mesh, transform}));
    const int prefab = db.Record("Prefab");
    db.String(prefab, "name", "body").Ref(prefab, "data", actor);
    db.Ref(asset, "children", db.Array({prefab}));
    m_Files->AddFile(L"/body.prefabs.sb", db.BuildString());

    const boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    const ActorPtr instance = SceneDeserializer::DeserializePrefab(L"/t/body.prefabs.sb", L"body", scene, m_Cache,
                                                                   AssetCollection::AssetFilter());
    ASSERT_TRUE(instance);
    MeshComponent* component = instance->GetMeshComponent();
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(component, instance->GetNodeComponent());
    // Making the instance also brought it into the scene, as the component is already listed
    // without a call to AddRootActor.
    ASSERT_EQ(1u, scene->GetMeshes().size());
    EXPECT_EQ(component, scene->GetMeshes()[0]);
    ASSERT_TRUE(component->GetMesh());
    ASSERT_EQ(1, component->GetMesh()->GetSubmeshCount());
    m3g::AppearanceBase* appearance = component->GetMesh()->GetAppearance(0);
    ASSERT_NE(nullptr, appearance);
    ASSERT_NE(nullptr, appearance->GetPolygonMode());
    // The file's "back" culls back faces. Mirroring reverses the winding of the triangles, so
    // front culling now hides the same faces.
    EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, appearance->GetPolygonMode()->GetCulling());
    EXPECT_EQ(qx::String(L"back"), appearance->GetName()) << "a copy of the file's appearance";
}

TEST(M3GArray, KeepsLengthAndNullsEntriesOfOtherClasses)
{
    const boost::intrusive_ptr<m3g::Object3D> appearance(new m3g::Appearance());
    const boost::intrusive_ptr<m3g::Object3D> mode(new m3g::PolygonMode());
    const std::vector<boost::intrusive_ptr<m3g::Object3D>> objects = {appearance, nullptr, mode, appearance};
    // Read after the vector has taken its own references, so an unchanged count later means that
    // the array added none.
    const int32_t held = appearance->GetReferenceCount();

    const midp::array<m3g::Appearance*> appearances = m3g_array<m3g::Appearance>(objects);
    ASSERT_EQ(4, appearances.length());
    EXPECT_EQ(appearance.get(), appearances[0]);
    EXPECT_EQ(nullptr, appearances[1]);
    // This entry is a polygon mode. It becomes null but keeps its slot, so the appearance after it
    // stays at index 3.
    EXPECT_EQ(nullptr, appearances[2]);
    EXPECT_EQ(appearance.get(), appearances[3]);
    // The pointers in the array are usable only as long as something else, here the vector, keeps
    // the objects alive.
    EXPECT_EQ(held, appearance->GetReferenceCount()) << "the array does not count its elements";

    const midp::array<m3g::IndexBuffer*> indices = m3g_array<m3g::IndexBuffer>(objects);
    ASSERT_EQ(4, indices.length());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, indices[i]);

    // An empty list gives an array of length 0.
    EXPECT_EQ(0, m3g_array<m3g::IndexBuffer>({}).length());
}

// --- scene entry ---------------------------------------------------------------

midp::ReferenceCountedPointer<m3g::Appearance> AppearanceCulling(int culling, int layer)
{
    midp::ReferenceCountedPointer<m3g::Appearance> appearance(new m3g::Appearance());
    // The tests give each appearance a different layer, by which a copy can later be told from a
    // newly made default appearance.
    appearance->SetLayer(layer);
    // A culling of 0 stands for an appearance with no polygon mode at all.
    if (culling != 0) {
        midp::ReferenceCountedPointer<m3g::PolygonMode> mode(new m3g::PolygonMode());
        mode->SetCulling(culling);
        // The local pointer gives up the mode at the end of this block, so the appearance has to
        // hold a reference of its own.
        appearance->SetPolygonMode(mode.get());
    }
    return appearance;
}

class MeshComponentScene : public ::testing::Test {
protected:
    // Build is separate from SetUp because entering a scene can replace the mesh's appearances; a
    // test with several cases calls it again for a fresh mesh.
    void SetUp() override { Build(); }

    // Submeshes culling back, front, none, an appearance without polygon
    // mode (0) and a submesh without appearance.
    void Build()
    {
        m_Sources.clear();
        const int cullings[] = {m3g::PolygonMode::CULL_BACK, m3g::PolygonMode::CULL_FRONT,
                                m3g::PolygonMode::CULL_NONE, 0};
        // Five submeshes, of which the loop fills the first four with layers 1 to 4; submesh 4 is
        // left without an appearance.
        m_Mesh = new m3g::Mesh(5, 0);
        for (int i = 0; i < 4; ++i) {
            m_Sources.push_back(AppearanceCulling(cullings[i], i + 1));
            m_Mesh->SetAppearance(i, m_Sources.back().get());
        }
    }

    // An actor with a mesh component and the given scale, below a parent
    // scaled by parentScale.
    ActorPtr MeshActor(const Vector3& scale, const Vector3& parentScale)
    {
        // Replaces the parent of an earlier call. The parent holds the new actor as its child, so
        // a caller may ignore the returned pointer.
        m_Parent = boost::make_shared<Actor>(L"parent");
        m_Parent->AddComponent(TransformComponent::Create());
        m_Parent->GetTransformComponent()->SetLocalScale(parentScale);
        const ActorPtr actor = boost::make_shared<Actor>(L"body");
        // The actor takes the component over below; this raw pointer is for the tests to look at
        // and is valid only while the component exists.
        m_Component = new MeshComponent(m_Mesh);
        actor->AddComponent(component_ptr<Component>(m_Component));
        // The transform used here was added to the actor along with the mesh component.
        actor->GetTransformComponent()->SetLocalScale(scale);
        m_Parent->AddChild(actor);
        return actor;
    }

    // Returns -1 for a submesh without appearance and 0 for an appearance without polygon mode, so
    // these differ from each other and from the real culling values.
    int Culling(int submesh) const
    {
        m3g::AppearanceBase* appearance = m_Mesh->GetAppearance(submesh);
        if (!appearance)
            return -1;
        return appearance->GetPolygonMode() ? appearance->GetPolygonMode()->GetCulling() : 0;
    }

    MeshPtr m_Mesh;
    std::vector<midp::ReferenceCountedPointer<m3g::Appearance>> m_Sources;
    ActorPtr m_Parent;
    MeshComponent* m_Component = nullptr;
    boost::shared_ptr<Scene> m_Scene = boost::make_shared<Scene>();
};

TEST_F(MeshComponentScene, ConstructedComponentSharesTheCallersMesh)
{
    MeshComponent component(m_Mesh);
    EXPECT_EQ(m_Mesh, component.GetMesh());
    EXPECT_EQ(m_Mesh.get(), component.GetNode().get());
    // The braces matter: with parentheses this line would declare a function and not a component.
    MeshComponent empty{MeshPtr()};
    EXPECT_FALSE(empty.GetMesh());
    EXPECT_FALSE(empty.GetNode());
}

TEST_F(MeshComponentScene, JoinsTheMeshListWhileInTheSceneAndBindsItsNode)
{
    MeshActor(Vector3(1, 1, 1), Vector3(1, 1, 1));
    m_Scene->AddRootActor(m_Parent);
    ASSERT_EQ(1u, m_Scene->GetMeshes().size());
    EXPECT_EQ(m_Component, m_Scene->GetMeshes()[0]);
    // Entering the scene binds the mesh to the transform as its override node, so the mesh takes
    // its place from the actor.
    EXPECT_EQ(m_Mesh.get(), m_Component->GetActorPointer()->GetTransformComponent()->GetOverrideNode().get());

    m_Scene->RemoveRootActor(m_Parent);
    EXPECT_TRUE(m_Scene->GetMeshes().empty());
}

TEST_F(MeshComponentScene, RemovingTheComponentInASceneTakesItOffTheList)
{
    const ActorPtr actor = MeshActor(Vector3(1, 1, 1), Vector3(1, 1, 1));
    m_Scene->AddRootActor(m_Parent);
    ASSERT_EQ(1u, m_Scene->GetMeshes().size());
    // The actor itself stays in the scene, so it is the removal of the component that has to
    // update the list.
    EXPECT_TRUE(actor->RemoveComponent(m_Component));
    EXPECT_TRUE(m_Scene->GetMeshes().empty());
}

TEST_F(MeshComponentScene, AComponentWithoutMeshStaysOffTheList)
{
    // Two ways to have no mesh: a component from the factory that was never loaded, and one
    // constructed with a null pointer.
    for (const component_ptr<Component>& made :
         {MeshComponent::Create(), component_ptr<Component>(new MeshComponent(MeshPtr()))}) {
        const ActorPtr actor = boost::make_shared<Actor>(L"empty");
        actor->AddComponent(made);
        m_Scene->AddRootActor(actor);
        EXPECT_TRUE(m_Scene->GetMeshes().empty());
        m_Scene->RemoveRootActor(actor);
    }
}

TEST_F(MeshComponentScene, MirroringWorldMatricesGetCullingSwappedCopies)
{
    // What counts is the sign of the world matrix's determinant, the product of both scales here.
    // The parent's -2 alone mirrors; -1 times -1 gives 1 and does not; the flat case gives 0,
    // which counts as not mirrored.
    const struct {
        const char* what;
        Vector3 scale;
        Vector3 parentScale;
        bool mirrored;
    } cases[] = {
        {"mirrored", Vector3(-1, 1, 1), Vector3(1, 1, 1), true},
        {"mirrored by the parent", Vector3(1, 1, 1), Vector3(1, 1, -2), true},
        {"mirrored twice", Vector3(-1, 1, 1), Vector3(1, -1, 1), false},
        {"plain", Vector3(2, 2, 2), Vector3(1, 1, 1), false},
        {"flat (determinant 0)", Vector3(0, 1, 1), Vector3(1, 1, 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A previous mirrored case has replaced the appearances of its mesh, so each case starts
        // from a new one.
        Build();
        MeshActor(c.scale, c.parentScale);
        m_Scene->AddRootActor(m_Parent);
        if (!c.mirrored) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(m_Sources[static_cast<size_t>(i)].get(), m_Mesh->GetAppearance(i)) << "submesh " << i;
            // Without mirroring, a submesh that had no appearance is not given one.
            EXPECT_EQ(nullptr, m_Mesh->GetAppearance(4));
        } else {
            EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(0));
            EXPECT_EQ(m3g::PolygonMode::CULL_BACK, Culling(1));
            EXPECT_EQ(m3g::PolygonMode::CULL_NONE, Culling(2));
            // An appearance without polygon mode culls back faces by M3G's default, so its swapped
            // copy needs a mode that culls front faces.
            EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(3));
            EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(4)) << "a new default appearance";
            for (int i = 0; i < 4; ++i) {
                const m3g::Appearance* source = m_Sources[static_cast<size_t>(i)].get();
                const m3g::AppearanceBase* copy = m_Mesh->GetAppearance(i);
                EXPECT_NE(source, copy) << "submesh " << i;
                // The layer came along, which a default appearance would not show for sources with
                // layers 1 to 4.
                EXPECT_EQ(source->GetLayer(), copy->GetLayer()) << "a copy, not a new appearance";
            }
            // The shared appearances and polygon modes keep their culling.
            EXPECT_EQ(m3g::PolygonMode::CULL_BACK, m_Sources[0]->GetPolygonMode()->GetCulling());
            EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, m_Sources[1]->GetPolygonMode()->GetCulling());
            // The polygon mode needed for the swap was given to the copy; the source still has
            // none.
            EXPECT_EQ(nullptr, m_Sources[3]->GetPolygonMode());
            EXPECT_EQ(m_Sources[2]->GetPolygonMode(), m_Mesh->GetAppearance(2)->GetPolygonMode())
                << "culling none keeps its polygon mode";
        }
        // Leaves the scene empty, so that the next case adds its parent to a scene without the old
        // actors.
        m_Scene->RemoveRootActor(m_Parent);
    }
}

TEST_F(MeshComponentScene, EnteringASceneAgainSwapsOnlyWhenTheMirroringChanged)
{
    const ActorPtr actor = MeshActor(Vector3(-1, 1, 1), Vector3(1, 1, 1));
    m_Scene->AddRootActor(m_Parent);
    ASSERT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(0));

    m_Scene->RemoveRootActor(m_Parent);
    // A swap on every entry would turn submesh 0 back to CULL_BACK here, so the component has to
    // know that its mesh is already swapped.
    m_Scene->AddRootActor(m_Parent);
    EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(0)) << "still mirrored";
    EXPECT_EQ(m3g::PolygonMode::CULL_BACK, Culling(1));
    EXPECT_EQ(1u, m_Scene->GetMeshes().size());

    m_Scene->RemoveRootActor(m_Parent);
    // Changed while the actor is outside the scene. The next entry finds a matrix that no longer
    // mirrors and a mesh that is still swapped, and swaps it back.
    actor->GetTransformComponent()->SetLocalScale(Vector3(1, 1, 1));
    m_Scene->AddRootActor(m_Parent);
    EXPECT_EQ(m3g::PolygonMode::CULL_BACK, Culling(0));
    EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(1));
    EXPECT_EQ(m3g::PolygonMode::CULL_NONE, Culling(2));
}

// A mirrored road takes the mesh of a mirrored alternative that was drawn
// with swapped culling: it is drawn the same way, in the road's place, and
// entering the scene again does not swap it back.
TEST_F(MeshComponentScene, ATakenMeshKeepsTheDonorsCullingAndIsPlacedByTheTaker)
{
    // MeshActor leaves the donor's component in m_Component, which is used below as the source of
    // the mesh.
    const ActorPtr donor = MeshActor(Vector3(-1, 1, 1), Vector3(1, 1, 1));
    m_Scene->AddRootActor(m_Parent);
    ASSERT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(0));
    const ActorPtr road = boost::make_shared<Actor>(L"road");
    // The taker starts with a mesh of its own with one submesh, so the check after TakeMesh shows
    // a real replacement.
    MeshComponent* taker = new MeshComponent(MeshPtr(new m3g::Mesh(1, 0)));
    road->AddComponent(component_ptr<Component>(taker));
    // The road mirrors just as the donor does, so the culling the mesh already has is the right
    // one for it.
    road->GetTransformComponent()->SetLocalScale(Vector3(-1, 1, 1));
    m_Parent->AddChild(road);

    taker->TakeMesh(*m_Component);
    EXPECT_EQ(m_Mesh, taker->GetMesh());
    EXPECT_EQ(m_Mesh.get(), taker->GetNode().get());
    // The taker is already in the scene, so its transform has to be bound to the new mesh at once
    // and not at the next entry.
    EXPECT_EQ(m_Mesh.get(), road->GetTransformComponent()->GetOverrideNode().get());
    taker->TakeMesh(*taker);
    EXPECT_EQ(m_Mesh, taker->GetMesh()) << "taking its own mesh changes nothing";

    // With the donor's component gone, the taker alone handles the mesh on the next entry and is
    // the single one listed.
    ASSERT_TRUE(donor->RemoveComponent(m_Component));
    m_Scene->RemoveRootActor(m_Parent);
    m_Scene->AddRootActor(m_Parent);
    // The taker has to take over the knowledge that the mesh was swapped. If it saw only its own
    // mirrored matrix, this entry would swap again and give CULL_BACK.
    EXPECT_EQ(m3g::PolygonMode::CULL_FRONT, Culling(0)) << "swapped back";
    EXPECT_EQ(m3g::PolygonMode::CULL_BACK, Culling(1));
    ASSERT_EQ(1u, m_Scene->GetMeshes().size());
    EXPECT_EQ(taker, m_Scene->GetMeshes()[0]);
}

}  // namespace
