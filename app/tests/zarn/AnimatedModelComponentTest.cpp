// The sample model's component on the content the real make-sample-content
// writes: ticked in its update layer, it plays the beacon's clips and poses
// its actor as the lamp stands; clips the table lacks are refused.

#include "zarn/AnimatedModelComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/components/ComponentUpdateManager.h"
#include "general/models/Model.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "support/TempDir.h"
#include "support/VectormathNear.h"

#include "SampleContentTool.h"

namespace {

namespace cs = qx::componentsold;
using general::components::ComponentUpdateManager;
using Vectormath::Aos::Vector3;

const wchar_t kBeacon[] = L"/published/models/beacon.m3g";

class AnimatedModelComponentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
        m_Updates.AddLayer(zarn::AnimatedModelComponent::kLayerName, 5, ComponentUpdateManager::kPerFrame);
    }
    void TearDown() override
    {
        m3g::Loader::SetDefaultObjectCache(nullptr);
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
    }

    // An actor with a transform and the component on the beacon, following
    // the node of that name; registered with the manager, not activated.
    zarn::AnimatedModelComponent* MakeLamp(const qx::String& followed)
    {
        boost::shared_ptr<Model> model = boost::make_shared<Model>();
        model->Load(kBeacon, 0);
        m_Actor.reset(new cs::Actor(L"Lamp"));
        m_Actor->AddComponent(cs::transforms::TransformComponent::Create());
        auto* component = new zarn::AnimatedModelComponent(model, followed);
        m_Actor->AddComponent(cs::component_ptr<cs::Component>(component));
        m_Updates.AddActor(m_Actor);
        return component;
    }
    Vector3 Position() const { return m_Actor->GetTransformComponent()->GetLocalPosition(); }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
    // Before the actor: the layers point at its component.
    ComponentUpdateManager m_Updates;
    boost::shared_ptr<cs::Actor> m_Actor;
};

TEST_F(AnimatedModelComponentTest, ItsLayerIsTheAnimationLayer)
{
    zarn::AnimatedModelComponent* lamp = MakeLamp(L"lamp");
    EXPECT_EQ(L"AnimationComponent", lamp->GetLayerName());
    ComponentUpdateManager::ComponentLayer* layer = m_Updates.GetLayer(L"AnimationComponent");
    ASSERT_NE(nullptr, layer);
    ASSERT_EQ(1u, layer->GetComponents().size());
    EXPECT_TRUE(m_Updates.GetLayer(L"Default")->GetComponents().empty());
    ASSERT_TRUE(lamp->GetFollowedNode());
    EXPECT_EQ(L"lamp", lamp->GetFollowedNode()->GetName());
}

// The first clip alone (it starts at full weight): the lamp's offset is the
// actor's position after each tick, from -0.2 up to +0.2 by 800 ms and
// down again.
TEST_F(AnimatedModelComponentTest, TicksPoseTheActorAsTheClipMovesTheLamp)
{
    zarn::AnimatedModelComponent* lamp = MakeLamp(L"lamp");
    ASSERT_TRUE(lamp->Play(L"bob"));
    qx::testsupport::ExpectNear(Position(), Vector3(0.0f, -0.2f, 0.0f));
    // Not yet active: the manager passes it over.
    m_Updates.FrameUpdate(200);
    qx::testsupport::ExpectNear(Position(), Vector3(0.0f, -0.2f, 0.0f));
    m_Updates.Activate();
    const struct {
        int step;
        float y;
    } ticks[] = {{200, -0.1f}, {600, 0.2f}, {400, 0.0f}, {400, -0.2f}, {200, -0.1f}};
    int total = 0;
    for (const auto& t : ticks) {
        m_Updates.FrameUpdate(t.step);
        total += t.step;
        SCOPED_TRACE(testing::Message() << total << " ms");
        qx::testsupport::ExpectNear(Position(), Vector3(0.0f, t.y, 0.0f));
    }
    // The fixed-step walk does not reach a per-frame layer.
    m_Updates.FixedUpdate(400);
    qx::testsupport::ExpectNear(Position(), Vector3(0.0f, -0.1f, 0.0f));
}

// Half a second after the second clip was chosen the cross-fade has covered
// 90 % of its way, and after two seconds it is over: the lamp sweeps and
// no longer bobs.
TEST_F(AnimatedModelComponentTest, ASecondClipCrossFadesInOverItsBlendTime)
{
    zarn::AnimatedModelComponent* lamp = MakeLamp(L"lamp");
    ASSERT_TRUE(lamp->Play(L"bob"));
    m_Updates.Activate();
    m_Updates.FrameUpdate(400);  // the bob at 0
    ASSERT_TRUE(lamp->Play(L"sweep"));
    EXPECT_EQ(L"sweep", lamp->GetModel()->animPlayer->currentAnimId);
    // Still the bob: the fade has not begun to move.
    qx::testsupport::ExpectNear(Position(), Vector3(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 20; ++i)
        m_Updates.FrameUpdate(100);
    // 2000 ms into the sweep, which repeats every 1600: 400 ms in.
    qx::testsupport::ExpectNear(Position(), Vector3(0.0f, 0.0f, 0.0f), 1e-3f);
    m_Updates.FrameUpdate(400);
    qx::testsupport::ExpectNear(Position(), Vector3(0.3f, 0.0f, 0.0f), 1e-3f);
}

TEST_F(AnimatedModelComponentTest, ClipsTheTableLacksAreRefusedAndTheClipPlaysOn)
{
    zarn::AnimatedModelComponent* lamp = MakeLamp(L"lamp");
    ASSERT_TRUE(lamp->Play(L"bob"));
    for (const wchar_t* clip : {L"", L"wave", L"Bob", L"AC_bob"}) {
        EXPECT_FALSE(lamp->Play(clip)) << qx::StringToStdString(clip);
        EXPECT_EQ(L"bob", lamp->GetModel()->animPlayer->currentAnimId);
    }
}

// A model that did not load, no model at all, and a followed node the tree
// lacks: ticks change nothing in the actor, and nothing fails.
TEST_F(AnimatedModelComponentTest, WithoutAModelOrItsNodeTheActorStaysWhereItIs)
{
    zarn::AnimatedModelComponent* missing = MakeLamp(L"no such node");
    EXPECT_FALSE(missing->GetFollowedNode());
    ASSERT_TRUE(missing->Play(L"bob"));
    m_Updates.Activate();
    m_Updates.FrameUpdate(200);
    qx::testsupport::ExpectNear(Position(), Vector3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(200, missing->GetModel()->animPlayer->GetAnimTime()) << "the clip plays on";

    boost::shared_ptr<Model> unloaded = boost::make_shared<Model>();
    unloaded->Load(L"/published/models/none.m3g", 0);
    for (zarn::AnimatedModelComponent* component :
         {new zarn::AnimatedModelComponent(), new zarn::AnimatedModelComponent(unloaded, L"lamp")}) {
        boost::shared_ptr<cs::Actor> actor(new cs::Actor(L"Other"));
        actor->AddComponent(cs::transforms::TransformComponent::Create());
        actor->AddComponent(cs::component_ptr<cs::Component>(component));
        EXPECT_FALSE(component->Play(L"bob"));
        component->Activate();
        component->Update(200);
        qx::testsupport::ExpectNear(actor->GetTransformComponent()->GetLocalPosition(), Vector3(0.0f, 0.0f, 0.0f));
    }
}

}  // namespace
