// The game's collision services of a driver read the simulation host of the
// scene its car is in, at every call: the weakest tier outside a race until
// the car is in a race scene, that host's answers while it is, none once it
// has left.

#include "zarn/car/simulation/ICollisionServices.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../track/SimulationHostDouble.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "zarn/car/simulation/RaycastDriver.h"

namespace cartest {
namespace {

namespace cs = qx::componentsold;

class ParkedDriver : public zarn::car::RaycastDriver {
public:
    explicit ParkedDriver(const boost::shared_ptr<cs::Actor>& actor) : RaycastDriver(actor) {}
    void FrameUpdate(const qx::Timestep&) override {}
    void Update(const qx::Timestep&) override {}
    void UpdateSounds(const qx::Timestep&) override {}
    void SetTrackComponent(const TrackPtr&) override {}
};

struct Answers {
    int tier;
    bool reducedPhysics;
    bool running;
};

Answers AnswersOf(const zarn::car::ICollisionServices& services)
{
    return Answers{services.GetTier(), services.UseReducedPhysics(), services.IsRaceRunning()};
}

void ExpectOutsideARace(const zarn::car::ICollisionServices& services, const char* when)
{
    const Answers answers = AnswersOf(services);
    EXPECT_EQ(0, answers.tier) << when;
    EXPECT_FALSE(answers.reducedPhysics) << when;
    EXPECT_FALSE(answers.running) << when;
    EXPECT_FALSE(services.HasRaceScene()) << when;
    EXPECT_TRUE(services.GetRaceDrivers().empty()) << when;
}

TEST(GameCollisionServices, TheyAnswerWithTheHostOfTheCarsSceneAtEveryCall)
{
    const boost::shared_ptr<cs::Actor> car = boost::make_shared<cs::Actor>(L"car");
    ParkedDriver driver(car);
    const std::unique_ptr<zarn::car::ICollisionServices> services = zarn::car::MakeGameCollisionServices(driver);
    ASSERT_TRUE(services);
    ExpectOutsideARace(*services, "a car in no scene");

    const boost::shared_ptr<tracktest::SimulationHostDouble> host = boost::make_shared<tracktest::SimulationHostDouble>();
    host->tier = 3;
    host->reducedPhysics = true;
    const boost::shared_ptr<cs::Scene> scene = boost::make_shared<cs::Scene>();
    scene->SetContext(host);
    scene->AddRootActor(car);
    Answers answers = AnswersOf(*services);
    EXPECT_EQ(3, answers.tier);
    EXPECT_TRUE(answers.reducedPhysics);
    EXPECT_FALSE(answers.running);

    // Asked afresh: the race starts and the device's answers change.
    host->running = true;
    host->tier = 2;
    answers = AnswersOf(*services);
    EXPECT_EQ(2, answers.tier);
    EXPECT_TRUE(answers.running);

    scene->RemoveRootActor(car);
    ExpectOutsideARace(*services, "a car that has left its scene");
}

}  // namespace
}  // namespace cartest
