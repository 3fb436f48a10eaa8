#include "zarn/track/SpecialObjectComponent.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "TrackSceneTest.h"
#include "qx/componentsold/Actor.h"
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
        cs::ComponentType::RegisterComponentType(SpecialObjectComponent::Type());
        manager = boost::make_shared<SpecialObjectManager>();
        SpecialObjectComponent::SetManager(manager);
    }
    void TearDown() override
    {
        SpecialObjectComponent::SetManager(boost::shared_ptr<SpecialObjectManager>());
        TrackSceneTest::TearDown();
    }

    static SceneActor Prop(const std::string& name, const SceneRecord& special)
    {
        return SceneActor{name, {special}, {}};
    }

    boost::shared_ptr<SpecialObjectManager> manager;
};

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
    SpecialObjectComponent::SetManager(boost::shared_ptr<SpecialObjectManager>());
    ASSERT_TRUE(Load({Prop("slot", SceneRecord("SpecialObjectComponent").Int("Type", 1)),
                      Prop("other", SceneRecord("SpecialObjectComponent").Int("Type", 3))}));
    ASSERT_NE(nullptr, Find<SpecialObjectComponent>(L"/slot"));
    EXPECT_EQ(0u, manager->GetNumSlots());
    // No gadget can raise an unmanaged slot's roadblock: it stays off the road.
    EXPECT_FALSE(Find<SpecialObjectComponent>(L"/slot")->GetActor()->IsEnabled());
    EXPECT_TRUE(Find<SpecialObjectComponent>(L"/other")->GetActor()->IsEnabled());
}

}  // namespace
}  // namespace track
}  // namespace zarn
