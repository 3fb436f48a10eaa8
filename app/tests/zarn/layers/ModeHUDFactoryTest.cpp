// The race layer's HUD by the race component's type: the first of the
// modes' types the component is, or derives from, chooses its HUD; a race
// of no mode with a HUD gets none.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "RaceFakes.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/freedrive/FreeDriveComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/RoadRaceHUDLayer.h"
#include "zarn/layers/TimeAttackHUDLayer.h"

namespace zarn {
namespace layers {
namespace {

class TypedRace : public layerstest::FakeRaceComponent {
public:
    TypedRace(layerstest::Calls& calls, const qx::componentsold::ComponentType* type)
        : FakeRaceComponent(calls), m_Type(type)
    {
    }
    const qx::componentsold::ComponentType* GetType() const override { return m_Type; }

private:
    const qx::componentsold::ComponentType* m_Type;
};

enum class Made { kNone, kTimeAttack, kRoadRace };

Made KindOf(const boost::shared_ptr<HUDLayer>& hud)
{
    if (boost::dynamic_pointer_cast<TimeAttackHUDLayer>(hud))
        return Made::kTimeAttack;
    if (boost::dynamic_pointer_cast<RoadRaceHUDLayer>(hud))
        return Made::kRoadRace;
    return Made::kNone;
}

TEST(ModeHUDFactoryTest, TheRaceComponentsTypeChoosesItsModesHUD)
{
    const struct {
        const char* name;
        const qx::componentsold::ComponentType* type;
        Made made;
    } cases[] = {
        {"time attack", event::TimeAttackComponent::Type(), Made::kTimeAttack},
        {"road race", event::RoadRaceComponent::Type(), Made::kRoadRace},
        {"eliminator", event::EliminatorComponent::Type(), Made::kRoadRace},
        // The time attack's base is no mode of its own.
        {"checkpoint race", event::CheckpointRaceComponent::Type(), Made::kNone},
        {"free drive", event::FreeDriveComponent::Type(), Made::kNone},
        {"no type", nullptr, Made::kNone},
    };
    layerstest::Calls calls;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto race = boost::make_shared<TypedRace>(calls, c.type);
        const boost::shared_ptr<HUDLayer> hud = RaceLayer::CreateModeHUD(boost::shared_ptr<ZARNScene>(), race);
        EXPECT_EQ(c.made, KindOf(hud));
    }
    EXPECT_FALSE(RaceLayer::CreateModeHUD(boost::shared_ptr<ZARNScene>(), boost::shared_ptr<IRaceComponent>()));
}

}  // namespace
}  // namespace layers
}  // namespace zarn
