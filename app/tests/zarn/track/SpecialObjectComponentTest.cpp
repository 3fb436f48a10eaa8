/*
 * Loads small scenes of special-object records and checks what the components do as their scene is
 * built. The fixture puts a SpecialObjectManager into a host double and the host into m_Context,
 * which Load gives to the scene, so all of these must be set before Load is called. An object of
 * type 1 reports to the manager as a roadblock slot and has its actor disabled, while one of type
 * 3 does neither. Further tests take away the manager, then the host, and finally load two scenes
 * with a host each.
 */
#include "zarn/track/SpecialObjectComponent.h"

#include <gtest/gtest.h>

#include <memory>

#include <boost/make_shared.hpp>

#include "SimulationHostDouble.h"
#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace track {
namespace {

namespace cs = qx::componentsold;
using support::SceneActor;
using support::SceneRecord;

class SpecialObjectComponentTest : public TrackSceneTest {
protected:
    void SetUp() override
    {
        TrackSceneTest::SetUp();
        // Registered before any Load, so that the type name in the records can be matched to a
        // component.
        cs::ComponentType::RegisterComponentType(SpecialObjectComponent::Type());
        manager = boost::make_shared<SpecialObjectManager>();
        host = boost::make_shared<tracktest::SimulationHostDouble>();
        host->roadObjects = manager;
        m_Context = host;
    }

    static SceneActor Prop(const std::string& name, const SceneRecord& special)
    {
        return SceneActor{name, {special}, {}};
    }

    // Held apart from the host, so that a test can still read it after emptying host->roadObjects.
    boost::shared_ptr<SpecialObjectManager> manager;
    boost::shared_ptr<tracktest::SimulationHostDouble> host;
};

// The untyped record has no Type field and reads as 0. Slot indices follow load order among the
// type 1 objects alone: first is 0 and second is 1, although two other objects stand between them.
TEST_F(SpecialObjectComponentTest, LoadedSlotsRegisterWithTheManagerInOrder)
{
    ASSERT_TRUE(Load({Prop("first", SceneRecord("SpecialObjectComponent").Int("Type", 1)),
                      Prop("other", SceneRecord("SpecialObjectComponent").Int("Type", 3)),
                      Prop("untyped", SceneRecord("SpecialObjectComponent")),
                      Prop("second", SceneRecord("SpecialObjectComponent").Int("Type", 1))}));
    const struct {
        const wchar_t* path;
        int type;
    } cases[] = {{L"/first", 1}, {L"/other", 3}, {L"/untyped", 0}, {L"/second", 1}};
    for (const auto& c : cases) {
        const SpecialObjectComponent* special = Find<SpecialObjectComponent>(c.path);
        ASSERT_NE(nullptr, special);
        EXPECT_EQ(c.type, special->GetObjectType());
    }
    ASSERT_EQ(2u, manager->GetNumSlots());
    EXPECT_EQ(Find<SpecialObjectComponent>(L"/first")->GetActor(), manager->GetRoadBlockActor(0));
    EXPECT_EQ(Find<SpecialObjectComponent>(L"/second")->GetActor(), manager->GetRoadBlockActor(1));
    EXPECT_FALSE(manager->GetRoadBlockActor(0)->IsEnabled());
    EXPECT_TRUE(Find<SpecialObjectComponent>(L"/other")->GetActor()->IsEnabled());
}

TEST_F(SpecialObjectComponentTest, WithoutAManagerLoadingStillWorks)
{
    // The fixture's own pointer keeps the manager alive, so its count of 0 below shows that the
    // slot did not reach it some other way.
    host->roadObjects.reset();
    ASSERT_TRUE(Load({Prop("slot", SceneRecord("SpecialObjectComponent").Int("Type", 1)),
                      Prop("other", SceneRecord("SpecialObjectComponent").Int("Type", 3))}));
    ASSERT_NE(nullptr, Find<SpecialObjectComponent>(L"/slot"));
    EXPECT_EQ(0u, manager->GetNumSlots());
    // No gadget can raise an unmanaged slot's roadblock: it stays off the road.
    EXPECT_FALSE(Find<SpecialObjectComponent>(L"/slot")->GetActor()->IsEnabled());
    EXPECT_TRUE(Find<SpecialObjectComponent>(L"/other")->GetActor()->IsEnabled());
}

TEST_F(SpecialObjectComponentTest, WithoutAHostTheSlotsRegisterNowhere)
{
    // The scene now gets no context at all. The slot is still hidden, so hiding does not depend on
    // having been registered.
    m_Context.reset();
    ASSERT_TRUE(Load({Prop("slot", SceneRecord("SpecialObjectComponent").Int("Type", 1)),
                      Prop("other", SceneRecord("SpecialObjectComponent").Int("Type", 3))}));
    EXPECT_EQ(0u, manager->GetNumSlots());
    EXPECT_FALSE(Find<SpecialObjectComponent>(L"/slot")->GetActor()->IsEnabled());
    EXPECT_TRUE(Find<SpecialObjectComponent>(L"/other")->GetActor()->IsEnabled());
}

// Two races loaded side by side: the slots of each go to the record of its
// own scene's host, none to the other's.
TEST_F(SpecialObjectComponentTest, EachSceneReportsToTheRecordOfItsOwnHost)
{
    ASSERT_TRUE(Load({Prop("a1", SceneRecord("SpecialObjectComponent").Int("Type", 1)),
                      Prop("a2", SceneRecord("SpecialObjectComponent").Int("Type", 1))}));
    // The second Load puts its own loader and scene into the members, so those of the first race
    // are kept here to stay alive and be compared later.
    const std::unique_ptr<cs::SceneDeserializer> first = std::move(m_Deserializer);
    const boost::shared_ptr<cs::Scene> firstScene = m_Scene;
    const boost::shared_ptr<cs::Actor> a1 =
        cs::component_ptr_cast<SpecialObjectComponent>(first->FindComponent(L"/a1", SpecialObjectComponent::Type()))
            ->GetActor();

    const boost::shared_ptr<SpecialObjectManager> other = boost::make_shared<SpecialObjectManager>();
    const boost::shared_ptr<tracktest::SimulationHostDouble> otherHost =
        boost::make_shared<tracktest::SimulationHostDouble>();
    otherHost->roadObjects = other;
    // Applies to scenes loaded from here on; the first scene keeps the host it was loaded with.
    m_Context = otherHost;
    ASSERT_TRUE(Load({Prop("b1", SceneRecord("SpecialObjectComponent").Int("Type", 1))}));

    // Still two after the second load, so b1 did not join the first record.
    ASSERT_EQ(2u, manager->GetNumSlots());
    EXPECT_EQ(a1, manager->GetRoadBlockActor(0));
    ASSERT_EQ(1u, other->GetNumSlots());
    EXPECT_EQ(Find<SpecialObjectComponent>(L"/b1")->GetActor(), other->GetRoadBlockActor(0));
    EXPECT_EQ(host.get(), firstScene->GetContext().get());
    EXPECT_EQ(otherHost.get(), m_Scene->GetContext().get());
}

}  // namespace
}  // namespace track
}  // namespace zarn
