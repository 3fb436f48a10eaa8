/*
 * Checks which driver the controller takes as its rubber-banding target while drivers join a race
 * one by one: the last one that is not itself, kept once found.
 */
#include "zarn/car/ai/MultiplayerTestAIController.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "../event/TestRaceComponent.h"
#include "AIRig.h"

namespace cartest {
namespace {

using zarn::car::MultiplayerTestAIController;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

TEST(MultiplayerTestAIController, BandsAgainstTheLastOtherRacerFixedAtItsFirstLook)
{
    qx::testsupport::TempDir dir;
    AIRig rig;
    ASSERT_TRUE(rig.Load(dir));
    Vector3 p = rig.Position()->pointInfo.position;
    // Raised 0.6 m above the road point; the player's car stands 5 m to the side in z, turned a
    // quarter.
    p.setY(p.getY() + 0.6f);
    rig.AddRace(Matrix4(Quat::rotationY(-1.5707963f), p + Vector3(0.0f, 0.0f, 5.0f)));

    // A race of its own: a driver without a car, the rival, and this car.
    racetest::RaceRig race(0);
    MultiplayerTestAIController::Services services;
    // Looks the race up at each call, so drivers added later are seen.
    services.getRace = [&race]() -> zarn::event::RaceComponent* { return race.race; };
    auto controller = boost::make_shared<MultiplayerTestAIController>(
        boost::shared_ptr<zarn::traffic::TrafficManager>(), services);
    controller->SetVehicle(rig.Drive().CarActor());
    controller->SetTrackComponent(rig.Drive().Track());

    // A look that finds nobody is not kept, or the next check would fail.
    EXPECT_FALSE(controller->GetRubberBandingTarget()) << "no drivers yet";
    auto early = boost::make_shared<zarn::car::RaycastDriver>(qx::String(L"early"), false);
    race.race->AddDriver(early);
    race.race->AddDriver(rig.player);
    race.race->AddDriver(rig.self);
    // This car's own driver is last in the list and is passed over.
    EXPECT_EQ(controller->GetRubberBandingTarget(), rig.player);

    auto late = boost::make_shared<zarn::car::RaycastDriver>(rig.Drive().AddCar(Matrix4::identity()));
    race.race->AddDriver(late);
    EXPECT_EQ(controller->GetRubberBandingTarget(), rig.player) << "kept from the first look";
}

}  // namespace
}  // namespace cartest
