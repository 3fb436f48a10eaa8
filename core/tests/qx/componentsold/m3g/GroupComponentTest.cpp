/*
 * Loads a named node of a model file into a group component and checks what the component takes
 * from it: the placement as one generic matrix, and the animation tracks themselves, with their
 * sequences set to loop. The fixture builds the model in memory and mounts it under /t; a record
 * with a group name and a file name then leads LoadGroup through the asset collection to the node.
 * Further tests put the actor into a scene, where its local pose is copied into the group, and
 * load the component through the deserializer and from a prefab.
 */
#include "qx/componentsold/m3g/GroupComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "microedition/m3g/AnimationTrack.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Transform.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "support/M3GBuilder.h"
#include "support/MemoryFileSystem.h"
#include "support/SceneFileBuilder.h"

namespace {

namespace sb = qx::serialization;
using qx::componentsold::Actor;
using qx::componentsold::AssetCollection;
using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::Scene;
using qx::componentsold::SceneDeserializer;
using qx::componentsold::component_ptr;
using qx::componentsold::m3g::GroupComponent;
using qx::componentsold::transforms::TransformComponent;
using qx::testsupport::M3GBuilder;
using qx::testsupport::M3GRecord;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Type numbers that tag the records handed to M3GBuilder::Add. They are not the object indices:
// those are what Add returns and Ref takes.
enum : uint8_t {
    kTrack = 2,
    kGroup = 9,
    kStrips = 11,
    kMesh = 14,
    kKeyframes = 19,
    kVertexArray = 20,
    kVertexBuffer = 21,
    kSubmesh = 100,
};

// Two keyframes of three values, in constant (non-repeating) mode.
M3GRecord ConstantSequence()
{
    M3GRecord r;
    // The last two integers must agree with the body written next: 3 values per keyframe and 2
    // keyframes. The repeat mode has to start out as something other than looping, or the test for
    // LOOP would pass without LoadGroup doing anything.
    r.Object3D().U8(176).U8(192).U8(0).I32(1000).I32(0).I32(1).I32(3).I32(2);
    // Each keyframe is its time followed by its three values: zeros at 0 and ones at 500.
    r.I32(0).Floats({0, 0, 0}).I32(500).Floats({1, 1, 1});
    return r;
}

// A group "car" with a child group "door" (placed, with two animation
// tracks) and a child mesh "wheel".
std::string CarFile()
{
    // A record can refer to another only by the index that Add returned for it, so the file is
    // built from the leaves up: sequences, tracks, door, mesh parts, wheel and finally the car.
    M3GBuilder file;
    // Each track gets a sequence of its own. With a shared one, switching the first track's
    // sequence to looping would make the check on the second pass as well.
    const uint32_t moveSequence = file.Add(kKeyframes, ConstantSequence());
    const uint32_t scaleSequence = file.Add(kKeyframes, ConstantSequence());
    const uint32_t move = file.Add(kTrack, M3GRecord().Object3D().Ref(moveSequence).Ref(0).I32(275));
    const uint32_t grow = file.Add(kTrack, M3GRecord().Object3D().Ref(scaleSequence).Ref(0).I32(270));
    M3GRecord door;
    door.Object3D(0, {move, grow}, {M3GRecord::Name("door")});
    // The placement is written as components: translation (1, 2, 3), scale (2, 2, 2) and 90
    // degrees about the y axis. The second flag says that no generic matrix follows, so a matrix
    // found in the loaded group was composed from these values.
    door.Bool(true).Floats({1, 2, 3, 2, 2, 2, 90, 0, 1, 0}).Bool(false).NodeFields().U32(0);
    const uint32_t doorIndex = file.Add(kGroup, door);

    const uint32_t positions =
        file.Add(kVertexArray, M3GRecord().Object3D().U8(4).U8(3).U8(0).U16(3).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    M3GRecord vb;
    vb.Object3D().U8(255).U8(255).U8(255).U8(255).Ref(positions).Floats({0, 0, 0}).F32(1.0f).Ref(0).Ref(0).U32(0);
    const uint32_t vertices = file.Add(kVertexBuffer, vb);
    // Three explicit indices, 0, 1 and 2, followed by one strip of length 3: a single triangle.
    const uint32_t strips = file.Add(kStrips, M3GRecord().Object3D().U8(130).U32(3).U16(0).U16(1).U16(2).U32(1).I32(3));
    const uint32_t submesh = file.Add(kSubmesh, M3GRecord().Object3D().Ref(strips).Ref(0));
    M3GRecord wheel;
    wheel.Object3D(0, {}, {M3GRecord::Name("wheel")}).NoTransform().NodeFields().Ref(vertices).U32(1).Ref(submesh);
    const uint32_t wheelIndex = file.Add(kMesh, wheel);

    M3GRecord car;
    car.Object3D(0, {}, {M3GRecord::Name("car")}).NoTransform().NodeFields().U32(2).Ref(doorIndex).Ref(wheelIndex);
    file.Add(kGroup, car);
    return file.Build();
}

class GroupComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Files->AddFile(L"/models/car.m3g", CarFile());
        // The file system is one object for the whole process, so mounts left by another test are
        // dropped before this one is added, and again in TearDown.
        qx::VFS::GetVFS()->Clear();
        // The root of the memory file system appears at /t, so /models/car.m3g is opened as
        // /t/models/car.m3g. Records name the same file without the leading slash.
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/t", qx::VFS::ReadOnly);
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    sb::Object Record(const wchar_t* groupName, const wchar_t* fileName)
    {
        sb::Object record = m_Database.CreateObject();
        // A null argument leaves the key out, while an empty string stores the key with an empty
        // value; the failure cases use both.
        if (groupName)
            record.Set(L"GroupName", qx::String(groupName));
        if (fileName)
            record.Set(L"FileName", qx::String(fileName));
        return record;
    }

    // The file's own door node, for comparison.
    boost::intrusive_ptr<m3g::Object3D> Door() { return m_Assets.GetM3GObject(L"/t/models/car.m3g", L"door"); }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    qx::m3g::ObjectCache m_Cache;
    // Must stay below m_Cache, because members are initialised in the order of their declaration
    // and the collection is given the cache.
    AssetCollection m_Assets{m_Cache};
    sb::Database m_Database;
};

TEST_F(GroupComponentTest, LoadsTheNamedNodesPlacementIntoAnEmptyGroup)
{
    GroupComponent component;
    component.LoadGroup(m_Assets, Record(L"door", L"t/models/car.m3g"));
    ASSERT_TRUE(component.GetGroup());
    EXPECT_FALSE(component.GetNode()) << "the group is not the presented node";
    EXPECT_EQ(0, component.GetGroup()->GetChildCount());

    m3g::Transformable* door = dynamic_cast<m3g::Transformable*>(Door().get());
    ASSERT_NE(nullptr, door);
    m3g::Transform expected;
    door->GetCompositeTransform(&expected);
    // The group's own components stay at rest: the whole placement is in its
    // generic matrix.
    const m3g::Transform* generic = component.GetGroup()->GetTransform();
    ASSERT_NE(nullptr, generic);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(expected.GetMatrix()[i], generic->GetMatrix()[i]) << "element " << i;
    float translation[3], scale[3], orientation[4];
    component.GetGroup()->GetTranslation(translation);
    component.GetGroup()->GetScale(scale);
    component.GetGroup()->GetOrientationQuat(orientation);
    EXPECT_EQ((std::vector<float>{0, 0, 0}), std::vector<float>(translation, translation + 3));
    EXPECT_EQ((std::vector<float>{1, 1, 1}), std::vector<float>(scale, scale + 3));
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), std::vector<float>(orientation, orientation + 4));
    // Shows that the matrices compared above are not both identity: the last column holds the
    // door's translation, 1 in row 0 and 3 in row 2.
    EXPECT_FLOAT_EQ(1.0f, expected.GetElement(0, 3));
    EXPECT_FLOAT_EQ(3.0f, expected.GetElement(2, 3));
}

TEST_F(GroupComponentTest, SharesBothTracksAndMakesTheirSequencesLoop)
{
    GroupComponent component;
    component.LoadGroup(m_Assets, Record(L"door", L"t/models/car.m3g"));
    ASSERT_TRUE(component.GetGroup());
    const boost::intrusive_ptr<m3g::Object3D> door = Door();
    ASSERT_EQ(2, door->GetAnimationTrackCount());
    ASSERT_EQ(2, component.GetGroup()->GetAnimationTrackCount());
    for (int i = 0; i < 2; ++i) {
        m3g::AnimationTrack* track = component.GetGroup()->GetAnimationTrack(i);
        // The tracks are the node's own objects, not copies, so the looping set on their sequences
        // is also seen through the door node of the loaded file.
        EXPECT_EQ(door->GetAnimationTrack(i), track);
        ASSERT_NE(nullptr, track->GetKeyframeSequence());
        EXPECT_EQ(m3g::KeyframeSequence::LOOP, track->GetKeyframeSequence()->GetRepeatMode());
    }
}

TEST_F(GroupComponentTest, RecordsThatNameNoPlaceableNodeLeaveNoGroup)
{
    // A group must be absent whichever step fails: reading the keys, opening the file, finding the
    // node, or casting it. The last case names the wheel's vertex buffer, which exists but is not
    // a node with a placement.
    const struct {
        const char* what;
        const wchar_t* groupName;
        const wchar_t* fileName;
    } cases[] = {
        {"no keys", nullptr, nullptr},
        {"empty file name", L"door", L""},
        {"no group name", nullptr, L"t/models/car.m3g"},
        {"missing node", L"boot", L"t/models/car.m3g"},
        {"missing file", L"door", L"t/models/van.m3g"},
        {"not a transformable", L"wheel/vertices", L"t/models/car.m3g"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"door");
        GroupComponent* component = new GroupComponent();
        // Attaching also gives the actor its transform; no other line here adds the one that is
        // read at the end of the loop.
        actor->AddComponent(component_ptr<Component>(component));
        component->LoadGroup(m_Assets, Record(c.groupName, c.fileName));
        EXPECT_FALSE(component->GetGroup());
        // Scene entry then has nothing to place.
        const boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
        scene->AddRootActor(actor);
        EXPECT_FALSE(component->GetGroup());
        EXPECT_FALSE(actor->GetTransformComponent()->GetOverrideNode());
    }
}

TEST_F(GroupComponentTest, SceneEntryCopiesTheActorsLocalPoseIntoTheGroup)
{
    const boost::shared_ptr<Actor> actor = boost::make_shared<Actor>(L"door");
    GroupComponent* component = new GroupComponent();
    actor->AddComponent(component_ptr<Component>(component));
    component->LoadGroup(m_Assets, Record(L"door", L"t/models/car.m3g"));
    ASSERT_TRUE(component->GetGroup());
    TransformComponent* transform = actor->GetTransformComponent();
    // The pose is set before the actor enters the scene, since entry is the moment at which it is
    // copied into the group.
    transform->SetLocalPosition(Vector3(4, 5, 6));
    // A unit quaternion, as 0.36 + 0.64 = 1, so normalising it on the way would not alter the
    // expected values.
    transform->SetLocalRotation(Quat(0, 0.6f, 0, 0.8f));
    transform->SetLocalScale(Vector3(1, 2, 3));

    const boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    scene->AddRootActor(actor);
    float t[3] = {}, q[4] = {}, s[3] = {};
    component->GetGroup()->GetTranslation(t);
    component->GetGroup()->GetOrientationQuat(q);
    component->GetGroup()->GetScale(s);
    EXPECT_FLOAT_EQ(4, t[0]);
    EXPECT_FLOAT_EQ(5, t[1]);
    EXPECT_FLOAT_EQ(6, t[2]);
    EXPECT_NEAR(0.0f, q[0], 1e-6f);
    EXPECT_NEAR(0.6f, q[1], 1e-6f);
    EXPECT_NEAR(0.0f, q[2], 1e-6f);
    EXPECT_NEAR(0.8f, q[3], 1e-6f);
    EXPECT_FLOAT_EQ(1, s[0]);
    EXPECT_FLOAT_EQ(2, s[1]);
    EXPECT_FLOAT_EQ(3, s[2]);
    // The group is not bound to the transform: it is not drawn.
    EXPECT_FALSE(transform->GetOverrideNode());
}

TEST_F(GroupComponentTest, DeserializeReadsTheRecordThroughTheDeserializersAssets)
{
    // The deserializer has an empty database of its own; the record comes from the fixture's, so
    // what is found in the model file is reached through the deserializer's asset collection.
    SceneDeserializer deserializer(boost::make_shared<sb::Database>(), m_Cache);
    const component_ptr<Component> made = GroupComponent::Create();
    GroupComponent::Deserialize(made, Record(L"door", L"t/models/car.m3g"), deserializer);
    GroupComponent* component = static_cast<GroupComponent*>(made.get());
    ASSERT_TRUE(component->GetGroup());
    EXPECT_EQ(2, component->GetGroup()->GetAnimationTrackCount());
    delete component;  // never attached
}

TEST_F(GroupComponentTest, APrefabInstanceGetsItsGroupAndATransform)
{
    // The loader finds a component's type by the name in the record, so the type has to be
    // registered before the prefab is read.
    ComponentType::RegisterComponentType(GroupComponent::Type());
    support::ComponentRecord group;
    group.type = "GroupComponent";
    group.strings = {{"GroupName", "door"}, {"FileName", "t/models/car.m3g"}};
    support::PrefabRecord prefab;
    prefab.name = "door";
    prefab.data.name = "door";
    prefab.data.components = {group};
    // Added after mounting, yet still reached as /t/door.prefabs.sb. The prefab lists no
    // transform, so the one found below was supplied during loading.
    m_Files->AddFile(L"/door.prefabs.sb", support::SceneFileBuilder::Prefabs({prefab}));

    const boost::shared_ptr<Scene> scene = boost::make_shared<Scene>();
    const boost::shared_ptr<Actor> actor = SceneDeserializer::DeserializePrefab(
        L"/t/door.prefabs.sb", L"door", scene, m_Cache, AssetCollection::AssetFilter());
    ASSERT_TRUE(actor);
    GroupComponent* component = actor->GetGroupComponent();
    ASSERT_NE(nullptr, component);
    // The group component also counts as the actor's node component, although its GetNode is
    // empty.
    EXPECT_EQ(component, actor->GetNodeComponent());
    ASSERT_NE(nullptr, actor->GetTransformComponent()) << "added after loading";
    ASSERT_TRUE(component->GetGroup());
    EXPECT_EQ(2, component->GetGroup()->GetAnimationTrackCount());
}

}  // namespace
