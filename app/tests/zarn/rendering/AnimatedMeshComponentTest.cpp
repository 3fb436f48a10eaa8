// The animated mesh on model files built from the format tables (a fan
// whose blade's x runs from 0 to 10 over each second of its clip time), read
// from scene files as the game reads them, with a stand-in for the race
// layer's world.

#include "zarn/rendering/AnimatedMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "../../general/models/ModelFileBuilder.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/Captured.h"
#include "support/GLRendererTarget.h"
#include "zarn/rendering/IRaceWorldSource.h"

#include "SceneFileTest.h"

namespace zarn {
namespace rendering {
namespace {

namespace cs = qx::componentsold;
using midp::ReferenceCountedPointer;
using qx::testsupport::CapturedStderr;
using Vectormath::Aos::Vector3;

const char kFan[] = "/published/models/fan.m3g";
const char kFanClips[] = "/published/models/fan.bin";

// The race world the scene's builder hands in, or none.
class RaceWorld : public IRaceWorldSource {
public:
    m3g::World* GetRaceWorld() override { return world.get(); }
    ReferenceCountedPointer<m3g::World> world;
};

// The fan: root group "fan" holding the mesh "blade", whose translation
// track runs x from 0 to 10 over 1000 ms, looping; its clip table holds
// "spin" (frames 0 to 10, 400 ms, looping), not blended.
std::string FanFile()
{
    modeltest::ModelFileBuilder file;
    const uint32_t track = file.TranslationTrack(file.Controller("spin"), 10.0f);
    const uint32_t vertices = file.FloatVertices({-1, -1, 0, 1, -1, 0, 1, 1, 0});
    const uint32_t submesh = file.Submesh(file.Triangles({0, 1, 2}), file.Appearance());
    file.Group("fan", {file.Mesh("blade", vertices, {submesh}, {track})});
    return file.Build();
}

float BladeX(const m3g::Group& mesh)
{
    m3g::Node* copy = mesh.GetChildCount() > 0 ? mesh.GetChild(0) : nullptr;
    const m3g::Transformable* blade =
        copy ? dynamic_cast<const m3g::Transformable*>(copy->Find(qx::String(L"blade"))) : nullptr;
    if (!blade)
        return std::numeric_limits<float>::quiet_NaN();
    float xyz[3];
    blade->GetTranslation(xyz);
    return xyz[0];
}

Vector3 GroupTranslation(const m3g::Group& mesh)
{
    m3g::Transform transform;
    mesh.GetCompositeTransform(&transform);
    float x = 0, y = 0, z = 0;
    transform.GetTranslate(&x, &y, &z);
    return Vector3(x, y, z);
}

class AnimatedMeshComponentTest : public SceneFileTest {
protected:
    AnimatedMeshComponentTest()
        : SceneFileTest({AnimatedMeshComponent::Type(), cs::transforms::TransformComponent::Type()})
    {
    }

    void SetUp() override
    {
        SceneFileTest::SetUp();
        m_Files->AddFile(L"/published/models/fan.m3g", FanFile());
        m_Files->AddFile(L"/published/models/fan.bin", modeltest::ClipTable({"spin"}, false));
        m_Files->AddFile(L"/published/models/broken.bin", "not a clip table");
        m_Race.world = new m3g::World();
        m_Context = boost::shared_ptr<cs::ISceneContext>(&m_Race, [](const void*) {});
    }
    void TearDown() override
    {
        AnimData3D::ClearCache();
        SceneFileTest::TearDown();
    }

    static support::ComponentRecord Record(const std::string& meshFile, const std::string& animationFile)
    {
        support::ComponentRecord record;
        record.type = "AnimatedMeshComponent";
        if (!meshFile.empty())
            record.strings.push_back({"MeshFile", meshFile});
        if (!animationFile.empty())
            record.strings.push_back({"AnimationFile", animationFile});
        return record;
    }

    // Loads one actor per record ("lamp0", "lamp1", ...) as a scene; false
    // when it does not load.
    bool Load(const std::vector<support::ComponentRecord>& records)
    {
        std::vector<support::ActorRecord> actors;
        for (size_t i = 0; i < records.size(); ++i)
            actors.push_back({"lamp" + std::to_string(i), "", {records[i]}, {}});
        return LoadScene(actors);
    }
    AnimatedMeshComponent* Lamp(int index)
    {
        return Find<AnimatedMeshComponent>(qx::String((L"/lamp" + std::to_wstring(index)).c_str()));
    }
    static cs::Actor& ActorOf(AnimatedMeshComponent& lamp) { return *lamp.GetActorPointer(); }

    RaceWorld m_Race;
};

TEST_F(AnimatedMeshComponentTest, TheTypeIsAnUpdateComponentInTheAnimationLayer)
{
    const cs::ComponentType* type = AnimatedMeshComponent::Type();
    EXPECT_EQ(type->GetName(), L"AnimatedMeshComponent");
    EXPECT_EQ(type->GetParent(), general::components::UpdateComponent::Type());
    const cs::component_ptr<cs::Component> made = type->Create();
    const AnimatedMeshComponent* component = dynamic_cast<AnimatedMeshComponent*>(made.get());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetLayerName(), L"AnimationComponent");
    EXPECT_FALSE(component->GetMesh());
    ASSERT_TRUE(component->GetAnimPlayer());
    EXPECT_FALSE(component->GetAnimPlayer()->GetNode());
    EXPECT_FALSE(component->IsAddedToWorld());
    delete made.get();  // never attached
}

// The group holds a copy of the file's root with tracks of its own, the
// player is bound to the copy, the actor got a transform, and the group
// joined the race world as the actor entered the scene.
TEST_F(AnimatedMeshComponentTest, LoadingCopiesTheFilesRootAndJoinsTheRaceWorld)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetMeshFile(), L"/published/models/fan.m3g");
    EXPECT_EQ(lamp->GetAnimationFile(), L"/published/models/fan.bin");
    EXPECT_NE(ActorOf(*lamp).GetTransformComponent(), nullptr);

    const ReferenceCountedPointer<m3g::Group>& mesh = lamp->GetMesh();
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->GetChildCount(), 1);
    m3g::Node* copy = mesh->GetChild(0);
    const qx::m3g::ObjectCache::ObjectList roots = m_Cache.GetObjects(L"/published/models/fan.m3g");
    ASSERT_FALSE(roots.empty());
    EXPECT_NE(copy, roots[0].get());
    EXPECT_EQ(copy->GetName(), L"fan");
    m3g::Object3D* blade = copy->Find(qx::String(L"blade"));
    m3g::Object3D* fileBlade = roots[0]->Find(qx::String(L"blade"));
    ASSERT_NE(blade, nullptr);
    ASSERT_NE(fileBlade, nullptr);
    ASSERT_EQ(blade->GetAnimationTrackCount(), 1);
    EXPECT_NE(blade->GetAnimationTrack(0), fileBlade->GetAnimationTrack(0)) << "tracks of its own";
    EXPECT_EQ(lamp->GetAnimPlayer()->GetNode().get(), copy);

    EXPECT_TRUE(lamp->IsAddedToWorld());
    ASSERT_EQ(m_Race.world->GetChildCount(), 1);
    EXPECT_EQ(m_Race.world->GetChild(0), mesh.get());
}

// The layer is the class's own: a "LayerName" in the data is not read.
TEST_F(AnimatedMeshComponentTest, TheDataDoesNotMoveItToAnotherLayer)
{
    support::ComponentRecord record = Record(kFan, kFanClips);
    record.strings.push_back({"LayerName", "Default"});
    ASSERT_TRUE(Load({record}));
    ASSERT_NE(Lamp(0), nullptr);
    EXPECT_EQ(Lamp(0)->GetLayerName(), L"AnimationComponent");
}

// Loading again makes a new group: the old copy leaves the world rather
// than stay drawn where the actor last stood, and the new one joins.
TEST_F(AnimatedMeshComponentTest, ReloadingReplacesTheCopyInTheWorld)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    const ReferenceCountedPointer<m3g::Group> old = lamp->GetMesh();
    ASSERT_EQ(m_Race.world->GetChildCount(), 1);

    qx::serialization::Database database;
    const qx::serialization::Object again = database.CreateObject();
    again.Set(L"MeshFile", qx::String(L"/published/models/fan.m3g"));
    lamp->LoadData(*m_Deserializer, again);
    EXPECT_NE(lamp->GetMesh(), old);
    EXPECT_EQ(old->GetParent(), nullptr);
    EXPECT_FALSE(lamp->IsAddedToWorld());
    EXPECT_EQ(lamp->GetAnimationFile(), L"") << "read afresh";
    lamp->Update(40);
    ASSERT_EQ(m_Race.world->GetChildCount(), 1);
    EXPECT_EQ(m_Race.world->GetChild(0), lamp->GetMesh().get());
}

// Each update puts the group at the actor's world transform and plays the
// clip on the copy alone: a second lamp of the same file stays still.
TEST_F(AnimatedMeshComponentTest, UpdatesFollowTheActorAndPlayTheClipOnTheCopy)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips), Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    AnimatedMeshComponent* other = Lamp(1);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(other, nullptr);
    ActorOf(*lamp).GetTransformComponent()->SetLocalPosition(Vector3(3.0f, 1.0f, -2.0f));
    lamp->GetAnimPlayer()->SetAnim(L"spin", 0);
    other->GetAnimPlayer()->SetAnim(L"spin", 0);

    lamp->Update(100);
    const Vector3 placed = GroupTranslation(*lamp->GetMesh());
    EXPECT_FLOAT_EQ(placed.getX(), 3.0f);
    EXPECT_FLOAT_EQ(placed.getY(), 1.0f);
    EXPECT_FLOAT_EQ(placed.getZ(), -2.0f);
    EXPECT_EQ(lamp->GetAnimPlayer()->GetAnimTime(), 100);
    EXPECT_FLOAT_EQ(BladeX(*lamp->GetMesh()), 1.0f);
    lamp->Update(150);
    EXPECT_FLOAT_EQ(BladeX(*lamp->GetMesh()), 2.5f);
    EXPECT_FLOAT_EQ(BladeX(*other->GetMesh()), 0.0f);
    EXPECT_TRUE(lamp->GetMesh()->IsRenderingEnabled());
    EXPECT_EQ(m_Race.world->GetChildCount(), 2) << "each lamp joined once";
}

// With the actor (or a parent) disabled the mesh stops drawing, still
// follows the actor, and the clip stands; enabling the actor again does not
// switch the mesh back on: its owner does that through GetMesh.
TEST_F(AnimatedMeshComponentTest, ADisabledActorHidesTheMeshWhichStillFollows)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    lamp->GetAnimPlayer()->SetAnim(L"spin", 0);
    lamp->Update(100);
    cs::Actor& actor = ActorOf(*lamp);
    const struct {
        const char* name;
        bool self;
        bool parent;
    } cases[] = {{"actor disabled", false, true}, {"parent disabled", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        actor.SetEnabled(c.self);
        actor.SetParentEnabled(c.parent);
        lamp->GetMesh()->SetRenderingEnable(true);
        actor.GetTransformComponent()->SetLocalPosition(Vector3(5.0f, 0.0f, 0.0f));
        lamp->Update(100);
        EXPECT_FALSE(lamp->GetMesh()->IsRenderingEnabled());
        EXPECT_FLOAT_EQ(GroupTranslation(*lamp->GetMesh()).getX(), 5.0f);
        EXPECT_EQ(lamp->GetAnimPlayer()->GetAnimTime(), 100);
    }
    actor.SetEnabled(true);
    actor.SetParentEnabled(true);
    lamp->Update(100);
    EXPECT_FALSE(lamp->GetMesh()->IsRenderingEnabled());
    EXPECT_EQ(lamp->GetAnimPlayer()->GetAnimTime(), 200);
}

// Loaded while no race layer exists (the track loads before the race layer
// is set), the group joins on the first update of an enabled actor once
// one does, and only once.
TEST_F(AnimatedMeshComponentTest, LoadedBeforeARaceLayerItJoinsOnItsFirstEnabledUpdate)
{
    const ReferenceCountedPointer<m3g::World> later = m_Race.world;
    m_Race.world.reset();
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->IsAddedToWorld());
    lamp->Update(40);
    EXPECT_FALSE(lamp->IsAddedToWorld());

    m_Race.world = later;
    ActorOf(*lamp).SetEnabled(false);
    lamp->Update(40);
    EXPECT_FALSE(lamp->IsAddedToWorld()) << "a disabled actor does not join";
    ActorOf(*lamp).SetEnabled(true);
    lamp->Update(40);
    EXPECT_TRUE(lamp->IsAddedToWorld());
    lamp->Update(40);
    ASSERT_EQ(later->GetChildCount(), 1);
    EXPECT_EQ(later->GetChild(0), lamp->GetMesh().get());

    // A new race layer's world does not take a group that joined already.
    m_Race.world = new m3g::World();
    lamp->Update(40);
    EXPECT_EQ(m_Race.world->GetChildCount(), 0);
}

// Two races in one process, and a scene built without a source: each lamp
// joins the world of its own scene's source, the one without none.
TEST_F(AnimatedMeshComponentTest, EachSceneJoinsTheWorldOfItsOwnSource)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    const std::unique_ptr<cs::SceneDeserializer> first = std::move(m_Deserializer);
    const boost::shared_ptr<cs::Scene> firstScene = m_Scene;
    AnimatedMeshComponent* firstLamp =
        cs::component_ptr_cast<AnimatedMeshComponent>(first->FindComponent(L"/lamp0", AnimatedMeshComponent::Type()))
            .get();
    ASSERT_NE(firstLamp, nullptr);

    const boost::shared_ptr<RaceWorld> other = boost::make_shared<RaceWorld>();
    other->world = new m3g::World();
    m_Context = other;
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* secondLamp = Lamp(0);
    ASSERT_NE(secondLamp, nullptr);
    firstLamp->Update(40);
    secondLamp->Update(40);
    ASSERT_EQ(m_Race.world->GetChildCount(), 1);
    EXPECT_EQ(m_Race.world->GetChild(0), firstLamp->GetMesh().get());
    ASSERT_EQ(other->world->GetChildCount(), 1);
    EXPECT_EQ(other->world->GetChild(0), secondLamp->GetMesh().get());

    const std::unique_ptr<cs::SceneDeserializer> second = std::move(m_Deserializer);
    const boost::shared_ptr<cs::Scene> secondScene = m_Scene;
    m_Context.reset();
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* loneLamp = Lamp(0);
    ASSERT_NE(loneLamp, nullptr);
    loneLamp->Update(40);
    EXPECT_FALSE(loneLamp->IsAddedToWorld());
    EXPECT_EQ(m_Race.world->GetChildCount(), 1);
    EXPECT_EQ(other->world->GetChildCount(), 1);
}

// Without "AnimationFile" the copy is shown and stays as its file left it;
// the player has nothing bound.
TEST_F(AnimatedMeshComponentTest, WithoutAnAnimationFileTheMeshShowsWithoutClips)
{
    ASSERT_TRUE(Load({Record(kFan, "")}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->GetAnimPlayer()->GetNode());
    ASSERT_EQ(lamp->GetMesh()->GetChildCount(), 1);
    lamp->Update(250);
    EXPECT_TRUE(lamp->GetMesh()->IsRenderingEnabled());
    EXPECT_TRUE(lamp->IsAddedToWorld());
    EXPECT_FLOAT_EQ(BladeX(*lamp->GetMesh()), 0.0f);
}

// Files that give nothing to show or play: the group stays empty or the
// player unbound, with a log line; updates then run without effect.
TEST_F(AnimatedMeshComponentTest, MissingFilesLeaveAnEmptyGroupOrNoClipsWithALogLine)
{
    const struct {
        const char* name;
        const char* meshFile;
        const char* animationFile;
        int children;
        const char* line;
    } cases[] = {
        {"no mesh file", "", kFanClips, 0, "stays empty"},
        {"a mesh file that does not exist", "/published/models/none.m3g", kFanClips, 0, "stays empty"},
        {"a clip table that does not exist", kFan, "/published/models/none.bin", 1, "plays no clips"},
        {"a clip table that does not read", kFan, "/published/models/broken.bin", 1, "plays no clips"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Race.world = new m3g::World();
        std::string log = CapturedStderr([&] { ASSERT_TRUE(Load({Record(c.meshFile, c.animationFile)})); });
        AnimatedMeshComponent* lamp = Lamp(0);
        ASSERT_NE(lamp, nullptr);
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        ASSERT_TRUE(lamp->GetMesh());
        EXPECT_EQ(lamp->GetMesh()->GetChildCount(), c.children);
        EXPECT_FALSE(lamp->GetAnimPlayer()->GetNode());
        lamp->GetAnimPlayer()->SetAnim(L"spin", 0);
        lamp->Update(100);
        EXPECT_TRUE(lamp->IsAddedToWorld());
    }
}

// Bad values at the update: a world transform that is not finite leaves
// the group where it was, a negative step changes nothing, and a
// component without an actor does nothing; each with a log line.
TEST_F(AnimatedMeshComponentTest, BadUpdatesAreRefusedWithALogLine)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    lamp->GetAnimPlayer()->SetAnim(L"spin", 0);
    cs::transforms::TransformComponent* transform = ActorOf(*lamp).GetTransformComponent();
    transform->SetLocalPosition(Vector3(2.0f, 0.0f, 0.0f));
    lamp->Update(100);

    std::string log = CapturedStderr([&] { lamp->Update(-40); });
    EXPECT_NE(log.find("step -40 ms"), std::string::npos) << log;
    EXPECT_EQ(lamp->GetAnimPlayer()->GetAnimTime(), 100);

    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        transform->SetLocalPosition(Vector3(bad, 0.0f, 0.0f));
        log = CapturedStderr([&] { lamp->Update(0); });
        EXPECT_NE(log.find("is not finite"), std::string::npos) << log;
        EXPECT_FLOAT_EQ(GroupTranslation(*lamp->GetMesh()).getX(), 2.0f);
    }

    AnimatedMeshComponent loose;
    log = CapturedStderr([&] { loose.Update(100); });
    EXPECT_NE(log.find("no actor"), std::string::npos) << log;
    EXPECT_FALSE(loose.IsAddedToWorld());
}

// On the device, through the race world alone, with an identity camera:
// the fan's white blade is the triangle (-1, -1), (1, -1), (1, 1) moved by
// the actor's place and by its clip.
class AnimatedMeshPixels : public AnimatedMeshComponentTest {
protected:
    void SetUp() override
    {
        AnimatedMeshComponentTest::SetUp();
        m_Target = support::GLRendererTarget::Create(32, 32);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        m_Target->GetRenderer()->SetCamera(nullptr, nullptr);
    }
    void TearDown() override
    {
        m_Target.reset();
        AnimatedMeshComponentTest::TearDown();
    }

    void Draw()
    {
        ReferenceCountedPointer<m3g::Background> black(new m3g::Background());
        black->SetColor(static_cast<int>(0xFF000000u));
        m_Target->GetRenderer()->Clear(black.get());
        cs::m3g::Render(*m_Target->GetRenderer(), m_Race.world.get(), boost::shared_ptr<cs::Scene>());
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
};

TEST_F(AnimatedMeshPixels, TheCopyDrawsWhereTheActorStandsAndTheClipMovesIt)
{
    ASSERT_TRUE(Load({Record(kFan, kFanClips)}));
    AnimatedMeshComponent* lamp = Lamp(0);
    ASSERT_NE(lamp, nullptr);
    lamp->GetAnimPlayer()->SetAnim(L"spin", 0);
    ActorOf(*lamp).GetTransformComponent()->SetLocalPosition(Vector3(-1.0f, 0.0f, 0.0f));

    lamp->Update(0);
    Draw();
    support::ExpectPixels(*m_Target, {
                                         {"lower left: the blade, moved left with the actor", 8, 28, 0xFFFFFFFFu},
                                         {"lower right: empty", 24, 28, 0x000000FFu},
                                     });
    // 100 ms into the clip the blade has moved right by 1.
    lamp->Update(100);
    Draw();
    support::ExpectPixels(*m_Target, {
                                         {"lower right: the blade, moved by the clip", 24, 28, 0xFFFFFFFFu},
                                         {"upper left: empty", 4, 4, 0x000000FFu},
                                     });
    ActorOf(*lamp).SetEnabled(false);
    lamp->Update(100);
    Draw();
    support::ExpectPixels(*m_Target, {
                                         {"lower left: hidden with its actor", 8, 28, 0x000000FFu},
                                         {"lower right: hidden with its actor", 24, 28, 0x000000FFu},
                                     });
}

}  // namespace
}  // namespace rendering
}  // namespace zarn
