/*
 * Checks where the chase modes' base component sits in the type hierarchy, what it answers when a
 * subclass adds only the two multiplayer hooks, and that calls through a base reference reach a
 * mode's own cop, chopper and state.
 */
#include "zarn/event/InterceptorBaseComponent.h"

#include <gtest/gtest.h>

#include "TestChaseComponent.h"

namespace zarn {
namespace event {
namespace {

using racetest::ChaseRig;
using racetest::TestChaseComponent;

TEST(InterceptorBaseComponentTest, IsARaceComponentTypeWithoutItsOwnCreate)
{
    const qx::componentsold::ComponentType* type = InterceptorBaseComponent::Type();
    EXPECT_TRUE(type->IsOfType(RaceComponent::Type()));
    // A symmetric or always-true IsOfType would pass the line above but fail here.
    EXPECT_FALSE(RaceComponent::Type()->IsOfType(type));
    EXPECT_TRUE(TestChaseComponent::Type()->IsOfType(type));
}

// The base's answers, as the helicopter sees a chase mode that fills in
// neither.
class BareChase : public InterceptorBaseComponent {
public:
    void PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) override {}
    void ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) override {}
};

TEST(InterceptorBaseComponentTest, BaseHasNoCopAndKeepsTheChopperOnPatrol)
{
    BareChase chase;
    EXPECT_FALSE(chase.GetCop());
    EXPECT_FALSE(chase.ChopperShouldLeavePatrol());
    // BareChase declares no type of its own, so the inherited GetType names the base.
    EXPECT_EQ(InterceptorBaseComponent::Type(), chase.GetType());
}

TEST(InterceptorBaseComponentTest, ModesAnswerThroughTheVirtuals)
{
    ChaseRig rig;
    InterceptorBaseComponent& base = *rig.chase;
    rig.chase->cop = boost::make_shared<car::RaycastDriver>(L"cop", true);
    rig.chase->leavePatrol = true;
    EXPECT_EQ(rig.chase->cop, base.GetCop());
    EXPECT_TRUE(base.ChopperShouldLeavePatrol());

    // The same base reference follows the current state: true after inRace, false again after
    // idle.
    rig.chase->SwitchTo(rig.chase->inRace);
    EXPECT_TRUE(base.IsInRaceState());
    rig.chase->SwitchTo(rig.chase->idle);
    EXPECT_FALSE(base.IsInRaceState());
}

}  // namespace
}  // namespace event
}  // namespace zarn
