/*
 * Builds car actors with or without a body and an engine and checks the figures that a
 * CarStatsCalculator takes from them when it is constructed. Mass and gravity come from the body,
 * the top speed from the engine after its scale of 0.79. The figures are a snapshot, so world, EMP
 * and scales have to be set before the calculator is made, and later changes must not show in it.
 * A missing part or a null actor gives zeros.
 */
#include "zarn/car/simulation/CarStatsCalculator.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace car {
namespace {

namespace cs = qx::componentsold;

// A car root as the prefab makes it, with a body and an engine each when
// asked for; the body is not in a world until a test puts it there.
struct CarActor {
    CarActor(bool withBody, bool withEngine) : actor(boost::make_shared<cs::Actor>(L"car"))
    {
        if (withBody) {
            // The actor is handed the component while the raw pointer stays here for the tests, so
            // body and engine may be used just as long as the actor holds them.
            body = new physics::RigidBodyComponent();
            actor->AddComponent(cs::component_ptr<cs::Component>(body));
            body->SetMass(1200.0f);
        }
        if (withEngine) {
            engine = new EngineComponent();
            actor->AddComponent(cs::component_ptr<cs::Component>(engine));
            engine->SetGears({{8.0f, 6.0f}, {20.0f, 10.0f}, {40.0f, 8.0f}});
            engine->SetTopSpeed(40.0f);
        }
    }

    boost::shared_ptr<cs::Actor> actor;
    physics::RigidBodyComponent* body = nullptr;
    EngineComponent* engine = nullptr;
};

TEST(CarStatsCalculatorTest, TakesTheBodysGravityAndMassAndTheScaledTopSpeed)
{
    CarActor car(true, true);
    physics::PhysicsWorld world;
    world.AddRigidBody(cs::component_ptr_cast<physics::RigidBodyComponent>(
        car.actor->GetComponent(physics::RigidBodyComponent::Type())));

    const CarStatsCalculator stats(car.actor);
    EXPECT_EQ(car.actor, stats.carActor);
    EXPECT_EQ(car.engine, stats.engine.get());
    // The world gives the body its -10; a body that was not added to one reads 0, as the next test
    // shows.
    EXPECT_FLOAT_EQ(-10.0f, stats.gravity);
    EXPECT_FLOAT_EQ(1200.0f, stats.mass);
    EXPECT_FLOAT_EQ(40.0f * 0.79f, stats.topSpeed);
    // The world is declared after the car and so is destroyed first; the body is taken out while
    // both still exist.
    world.RemoveRigidBodies();
}

TEST(CarStatsCalculatorTest, FiguresAreFrozenWhenMade)
{
    CarActor car(true, true);
    car.engine->SetEMPActive(true);
    const CarStatsCalculator hit(car.actor);
    car.engine->SetEMPActive(false);
    const CarStatsCalculator recovered(car.actor);
    // Read live, the boost would turn 31.6 m/s into 47.4 and the mass would be 900.
    car.engine->SetSpeedScale(1.5f);
    car.body->SetMass(900.0f);

    EXPECT_FLOAT_EQ(40.0f * 0.079f, hit.topSpeed) << "an EMP at creation stays for life";
    EXPECT_FLOAT_EQ(40.0f * 0.79f, recovered.topSpeed) << "a later boost does not reach it";
    EXPECT_FLOAT_EQ(1200.0f, recovered.mass);
    EXPECT_EQ(0.0f, recovered.gravity) << "a body in no world has no gravity yet";
}

TEST(CarStatsCalculatorTest, AnActorWithoutBodyOrEngineGivesZeros)
{
    struct Case {
        const char* name;
        bool body;
        bool engine;
        float mass;
        float topSpeed;
    };
    const Case cases[] = {
        {"no body", false, true, 0.0f, 40.0f * 0.79f},
        {"no engine", true, false, 1200.0f, 0.0f},
        {"neither", false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CarActor car(c.body, c.engine);
        const CarStatsCalculator stats(car.actor);
        EXPECT_FLOAT_EQ(c.mass, stats.mass) << c.name;
        EXPECT_FLOAT_EQ(c.topSpeed, stats.topSpeed) << c.name;
        EXPECT_EQ(0.0f, stats.gravity) << c.name;
        EXPECT_EQ(c.engine, static_cast<bool>(stats.engine)) << c.name;
        EXPECT_FALSE(stats.raycastCar) << c.name;
    }

    // Braces are needed: with round brackets the line would declare a function instead of a
    // calculator.
    const CarStatsCalculator none{boost::shared_ptr<cs::Actor>()};
    EXPECT_EQ(0.0f, none.mass);
    EXPECT_EQ(0.0f, none.topSpeed);
    EXPECT_FALSE(none.engine);
}

}  // namespace
}  // namespace car
}  // namespace zarn
