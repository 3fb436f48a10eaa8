// The race layer's HUD by the race component's type: the first of the
// modes' types the component is, or derives from, chooses its HUD; a race
// of no mode with a HUD gets none.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "RaceFakes.h"
#include "zarn/event/checkpoint/CheckpointRaceComponent.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/eliminator/EliminatorComponent.h"
#include "zarn/event/freedrive/FreeDriveComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/layers/CrackdownHUDLayer.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/InterceptorHUDLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/RoadRaceHUDLayer.h"
#include "zarn/layers/SirenrunHUDLayer.h"
#include "zarn/layers/SpeedTrapHUDLayer.h"
#include "zarn/layers/TimeAttackHUDLayer.h"

namespace zarn {
namespace layers {
namespace {

// A fake race reports whatever component type a case gives it, and the race layer's factory is
// asked for a HUD from it. The layer that comes back is reduced by dynamic casts to one enum
// value, which is compared with the case's expected one. As the fake's C++ class is the same in
// each case, only the reported type can make the results differ.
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

// kNone stands both for a null HUD and for a layer of none of the six classes.
enum class Made { kNone, kTimeAttack, kInterceptor, kRoadRace, kSpeedTrap, kSirenrun, kCrackdown };

// A cast also succeeds for a class derived from its target, so the first match wins. If one HUD
// class derives from another, the derived one has to be tested first. A null pointer fails each
// cast and falls through to kNone.
Made KindOf(const boost::shared_ptr<HUDLayer>& hud)
{
    if (boost::dynamic_pointer_cast<TimeAttackHUDLayer>(hud))
        return Made::kTimeAttack;
    if (boost::dynamic_pointer_cast<InterceptorHUDLayer>(hud))
        return Made::kInterceptor;
    if (boost::dynamic_pointer_cast<RoadRaceHUDLayer>(hud))
        return Made::kRoadRace;
    if (boost::dynamic_pointer_cast<SpeedTrapHUDLayer>(hud))
        return Made::kSpeedTrap;
    if (boost::dynamic_pointer_cast<SirenrunHUDLayer>(hud))
        return Made::kSirenrun;
    if (boost::dynamic_pointer_cast<CrackdownHUDLayer>(hud))
        return Made::kCrackdown;
    return Made::kNone;
}

TEST(ModeHUDFactoryTest, TheRaceComponentsTypeChoosesItsModesHUD)
{
    // Eliminator shares the road race's HUD, so two rows expect kRoadRace. The last row is a race
    // that exists but reports a null type.
    const struct {
        const char* name;
        const qx::componentsold::ComponentType* type;
        Made made;
    } cases[] = {
        {"time attack", event::TimeAttackComponent::Type(), Made::kTimeAttack},
        {"road race", event::RoadRaceComponent::Type(), Made::kRoadRace},
        {"eliminator", event::EliminatorComponent::Type(), Made::kRoadRace},
        {"interceptor", event::InterceptorComponent::Type(), Made::kInterceptor},
        {"speed trap", event::SpeedTrapComponent::Type(), Made::kSpeedTrap},
        {"Sirenrun", event::SirenrunComponent::Type(), Made::kSirenrun},
        {"crackdown", event::CrackdownComponent::Type(), Made::kCrackdown},
        // The time attack's base is no mode of its own.
        {"checkpoint race", event::CheckpointRaceComponent::Type(), Made::kNone},
        {"free drive", event::FreeDriveComponent::Type(), Made::kNone},
        {"no type", nullptr, Made::kNone},
    };
    // Declared outside the loop because each race takes it by reference.
    layerstest::Calls calls;
    for (const auto& c : cases) {
        // Names the row in a failure message, since the rows share one expectation.
        SCOPED_TRACE(c.name);
        const auto race = boost::make_shared<TypedRace>(calls, c.type);
        const boost::shared_ptr<HUDLayer> hud = RaceLayer::CreateModeHUD(boost::shared_ptr<ZARNScene>(), race);
        EXPECT_EQ(c.made, KindOf(hud));
    }
    // Here the race pointer itself is null, unlike the row with no type, and the result has to be
    // a null HUD.
    EXPECT_FALSE(RaceLayer::CreateModeHUD(boost::shared_ptr<ZARNScene>(), boost::shared_ptr<IRaceComponent>()));
}

}  // namespace
}  // namespace layers
}  // namespace zarn
