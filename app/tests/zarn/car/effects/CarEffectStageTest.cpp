#include "zarn/car/effects/CarEffectStage.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "../../track/SimulationHostDouble.h"
#include "../CarEffectFiles.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"

namespace {

namespace cs = qx::componentsold;

TEST(CarEffectStage, TheStageIsTheOneTheHostOfTheActorsSceneSets)
{
    cartest::RecordingEffectStage stage;
    const boost::shared_ptr<tracktest::SimulationHostDouble> host = boost::make_shared<tracktest::SimulationHostDouble>();
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    scene->SetContext(host);
    const boost::shared_ptr<cs::Actor> car = boost::make_shared<cs::Actor>(L"car");
    scene->AddRootActor(car);
    const boost::shared_ptr<cs::Actor> alone = boost::make_shared<cs::Actor>(L"alone");

    // No host, or a host that sets none: no stage, and no world for the
    // gadgets' models.
    EXPECT_EQ(nullptr, zarn::car::GetCarEffectStage(static_cast<const zarn::track::ISimulationHost*>(nullptr)));
    EXPECT_EQ(nullptr, zarn::car::GetStageRaceWorld(nullptr));
    EXPECT_EQ(nullptr, zarn::car::GetCarEffectStage(car.get()));
    EXPECT_EQ(nullptr, zarn::car::GetStageRaceWorld(host.get()));

    host->effectStage = &stage;
    EXPECT_EQ(&stage, zarn::car::GetCarEffectStage(car.get()));
    EXPECT_EQ(&stage, zarn::car::GetCarEffectStage(host.get()));
    EXPECT_EQ(stage.world.get(), zarn::car::GetStageRaceWorld(host.get()));
    EXPECT_EQ(nullptr, zarn::car::GetCarEffectStage(alone.get()));
    stage.hasWorld = false;
    EXPECT_EQ(nullptr, zarn::car::GetStageRaceWorld(host.get()));

    // The camera-space effects of the car go to that stage; those of a car
    // in no scene go nowhere.
    const boost::shared_ptr<zarn::cameras::CameraSpaceEffect> effect;
    zarn::car::effectmodel::AddCameraSpaceEffect(car.get(), effect);
    zarn::car::effectmodel::AddCameraSpaceEffect(alone.get(), effect);
    EXPECT_EQ(1u, stage.cameraSpaceEffects.size());
    host->effectStage = nullptr;
}

}  // namespace
