/*
 * Checks the container that ties a piece of data to each car actor: insertion order, one entry per
 * actor, lookup by actor pointer and lookup from a collision. The entries don't keep their actors
 * alive, so the tests hold the owning pointers themselves. ImpactSpeed, the helper that measures a
 * hit along its normal, is checked at the end.
 */
#include "zarn/driveractions/TrackedCars.h"

#include <gtest/gtest.h>

#include "ActionRig.h"

namespace da = zarn::driveractions;
namespace cs = qx::componentsold;

namespace {

struct Info {
    int id = 0;
};

boost::shared_ptr<Info> MakeInfo(int id)
{
    auto info = boost::make_shared<Info>();
    info->id = id;
    return info;
}

TEST(TrackedCars, KeepsInsertionOrderAndOneEntryPerActor)
{
    da::TrackedCars<Info> cars;
    // Holds the actors for the whole test, since an entry whose actor is gone can't be found any
    // more.
    std::vector<boost::shared_ptr<cs::Actor>> actors;
    for (int i = 0; i < 6; ++i) {
        actors.push_back(actionstest::MakeCarActor(L"car"));
        EXPECT_TRUE(cars.Add(actors.back(), MakeInfo(i)));
    }
    EXPECT_FALSE(cars.Add(actors[2], MakeInfo(99)));
    EXPECT_FALSE(cars.Add(boost::shared_ptr<cs::Actor>(), MakeInfo(98)));
    ASSERT_EQ(6u, cars.GetCount());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, cars.GetEntries()[static_cast<size_t>(i)].info->id);
    // Still 2 and not 99: a refused second Add leaves the first data in place.
    EXPECT_EQ(2, cars.Find(actors[2].get())->id);
}

TEST(TrackedCars, FindsTheCarOfABodyOnAChildActorAndNotAGoneOne)
{
    da::TrackedCars<Info> cars;
    auto car = boost::make_shared<cs::Actor>(L"car");
    auto chassis = actionstest::MakeCarActor(L"chassis");
    // The collision names the chassis body, but the entry belongs to the parent, so the search has
    // to climb from the child.
    car->AddChild(chassis);
    cars.Add(car, MakeInfo(7));
    auto stranger = actionstest::MakeCarActor(L"stranger");

    zarn::physics::CollisionInfo info;
    info.bodyB = chassis->FindComponent<zarn::physics::RigidBodyComponent>();
    boost::shared_ptr<cs::Actor> found;
    ASSERT_NE(nullptr, cars.FindCollider(info, found));
    EXPECT_EQ(car, found);

    info.bodyB = stranger->FindComponent<zarn::physics::RigidBodyComponent>();
    EXPECT_EQ(nullptr, cars.FindCollider(info, found));
    info.bodyB.reset();
    EXPECT_EQ(nullptr, cars.FindCollider(info, found));

    const cs::Actor* key = car.get();
    // FindCollider left an owning pointer to the car here, which would keep it alive past the
    // resets below.
    found.reset();
    car.reset();
    chassis.reset();
    EXPECT_EQ(nullptr, cars.Find(key));
}

TEST(TrackedCars, ImpactSpeedIsTheSizeAlongTheNormal)
{
    zarn::physics::CollisionInfo info;
    info.normal = Vectormath::Aos::Vector3(0.0f, 0.0f, 1.0f);
    // The dot product with the normal is -3 and its size 3 is expected; the sideways 5 doesn't
    // count. The mirrored velocity below gives the same.
    EXPECT_FLOAT_EQ(3.0f, da::ImpactSpeed(info, Vectormath::Aos::Vector3(5.0f, 0.0f, -3.0f)));
    EXPECT_FLOAT_EQ(3.0f, da::ImpactSpeed(info, Vectormath::Aos::Vector3(-5.0f, 0.0f, 3.0f)));
}

}  // namespace
