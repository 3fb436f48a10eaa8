/*
 * Checks the swept box test that stops fast bodies at their first impact within a step. A State
 * holds a body, its transforms at the start and end of the step, and a time of impact: a fraction
 * of the step, where 1 means no hit. Load places bodies with known velocities, ImpactTimes has the
 * integrator fill in the times, and Update on the world's integrator also moves the bodies.
 * Expected times are the gap divided by the distance closed in a step, or come from a plain search
 * over all pairs that serves as the reference.
 */
#include "zarn/physics/OBBCCDTransformIntegrator.h"

#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "PhysicsSceneBuilder.h"
#include "qx/componentsold/Actor.h"
#include "zarn/physics/CollisionGroup.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace {

using physicstest::ActorData;
using physicstest::BoxCollider;
using physicstest::On;
using physicstest::RigidBody;
using physicstest::Transform;
using Vectormath::Aos::Vector3;
using zarn::physics::OBBCCDTransformIntegrator;
using zarn::physics::PhysicsWorld;
using zarn::physics::RigidBodyComponent;
using BodyPtr = qx::componentsold::component_ptr<RigidBodyComponent>;
using State = OBBCCDTransformIntegrator::State;

// In metres per second. One step of 33 ms covers 60 * 0.033 = 1.98 m, the divisor in the expected
// times where a single car moves.
constexpr float kSpeed = 60.0f;
constexpr int kStepMilliseconds = 33;
// A car's box collider; the swept-test box lies 5 cm inside it: 1.8 m
// wide, 1 m high, 4 m long.
const Vector3 kColliderHalf(0.95f, 0.55f, 2.05f);
const Vector3 kSweptHalf(0.9f, 0.5f, 2.0f);

// The name is the actor's name in the scene and the key by which Body, Z and ImpactTimes find it
// again.
struct Placed {
    std::string name;
    int group;
    Vector3 position;
    Vector3 velocity;
};

// Bodies without gravity, registered with a world, each given its velocity.
class SweptBodies : public ::testing::Test {
protected:
    // Gravity and damping are set to zero so that a body covers velocity times time and the
    // impacts can be worked out by hand. The swept half extents are checked as well, since those
    // sums rest on a box 4 m long and 1.8 m wide.
    void Load(const std::vector<Placed>& placed)
    {
        std::vector<ActorData> actors;
        for (const Placed& p : placed)
            actors.push_back({p.name, {Transform(p.position), RigidBody(1.0f, p.group), BoxCollider(kColliderHalf)}, {}});
        m_Scene = m_Loader.Load(actors);
        ASSERT_TRUE(m_Scene);
        m_World.SetUseReducedPhysics(false);
        m_World.SetGravity(0.0f);
        for (const Placed& p : placed) {
            const BodyPtr body = Body(p.name);
            ASSERT_TRUE(body);
            m_World.AddRigidBody(body);
            ASSERT_NEAR(body->GetCCDHalfExtents().getZ(), kSweptHalf.getZ(), 1e-5f);
            ASSERT_NEAR(body->GetCCDHalfExtents().getX(), kSweptHalf.getX(), 1e-5f);
            body->SetDamping(0.0f, 0.0f);
            body->SetLinearVelocity(p.velocity);
        }
    }
    BodyPtr Body(const std::string& name) const { return On<RigidBodyComponent>(m_Loader.Root(name)); }
    float Z(const std::string& name) const { return Body(name)->GetWorldTransform().getTranslation().getZ(); }
    // Times of impact of the named bodies, in that order.
    std::vector<float> ImpactTimes(const std::vector<std::string>& names)
    {
        // All states are stored before their addresses are taken below, because a growing vector
        // moves its elements and would leave the pointers dangling.
        std::vector<State> states;
        for (const std::string& name : names)
            states.push_back(OBBCCDTransformIntegrator::CreateState(*Body(name), kStepMilliseconds));
        std::vector<State*> list;
        for (State& state : states)
            list.push_back(&state);
        OBBCCDTransformIntegrator::CalculateImpactTimes(list, kStepMilliseconds);
        // Read from states and not from list, so that the results follow the order of the names.
        std::vector<float> times;
        for (const State& state : states)
            times.push_back(state.timeOfImpact);
        return times;
    }

    // Members are destroyed in reverse order, so the scene and its loader go first and the world
    // outlives them.
    PhysicsWorld m_World;
    physicstest::SceneLoader m_Loader;
    boost::shared_ptr<qx::componentsold::Scene> m_Scene;
};

TEST_F(SweptBodies, CarsHeadOnStopAtTheirImpactInsteadOfPassingThrough)
{
    // 3 m between the boxes, closing at 120 m/s.
    Load({{"a", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"b", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f, 0.0f, -kSpeed)}});
    // The boxes have 7 - 4 = 3 m between them and close by 120 * 0.033 = 3.96 m in the step, so
    // they meet at 3 / 3.96 = 0.7576 of it.
    const std::vector<float> times = ImpactTimes({"a", "b"});
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[0], 0.7576f, 1e-3f);
    EXPECT_NEAR(times[1], 0.7576f, 1e-3f);

    // ImpactTimes left the bodies where they were, so Update starts from the same positions and
    // must stop them at the same fraction. Each travels 0.7576 * 1.98 = 1.5 m, which puts them at
    // z = 1.5 and z = 5.5, just touching.
    m_World.GetCCDIntegrator().Update(m_World.GetDynamicsWorld(), kStepMilliseconds);
    const float travel = times[0] * kSpeed * 0.033f;
    EXPECT_NEAR(Z("a"), travel, 1e-3f);
    EXPECT_NEAR(Z("b"), 7.0f - travel, 1e-3f);
    EXPECT_GE(Z("b") - Z("a"), 4.0f - 1e-3f);
    // The bodies covered only part of the step, yet Bullet's hit fraction reads 1 afterwards, so
    // the shortened step leaves no trace in it.
    EXPECT_EQ(Body("a")->GetBody()->getHitFraction(), 1.0f);
    EXPECT_EQ(Body("b")->GetBody()->getHitFraction(), 1.0f);
    // Stopped bodies keep their velocities for the solver of the next step.
    EXPECT_NEAR(Body("a")->GetLinearVelocity().getZ(), kSpeed, 1e-3f);
}

TEST_F(SweptBodies, AFullWorldStepDoesNotLetHeadOnCarsTunnel)
{
    Load({{"a", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"b", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f, 0.0f, -kSpeed)}});
    // Unstopped, the cars would be 3.04 m apart after one step and past each other after two (7 -
    // 7.92 m). The 0.1 m of slack leaves room for what the rest of the world step adds to the
    // swept motion.
    for (int i = 0; i < 3; ++i) {
        m_World.StepSimulation(0.033f);
        EXPECT_GE(Z("b") - Z("a"), 4.0f - 0.1f) << "after step " << i;
    }
}

TEST_F(SweptBodies, WhoIsSweptAgainstWhom)
{
    // Alongside, the half widths add up to 1.8 m, less than the 2 m between the cars, so they
    // pass. The nearer obstacle leaves a gap of 4.99 - 4 = 0.99 m, half a step's travel, and is
    // listed after the farther one so that list order cannot pick it. In the row of three, back
    // and middle meet at 0.5 / 1.98 = 0.2525; middle and front would meet at 0.7 / 1.98 = 0.3535,
    // but middle then has its time already and front keeps 1.
    const struct {
        const char* name;
        std::vector<Placed> bodies;
        // In the order of bodies. A time of 0 stands for boxes that overlap from the start, as two
        // 4 m long cars with centres 3 m apart do.
        std::vector<float> expected;
    } cases[] = {
        {"a car alongside a traffic car 2 m away sideways",
         {{"car", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"traffic", zarn::CollisionGroup::TrafficCars, Vector3(2.0f, 0.0f, 4.0f), Vector3(0.0f, 0.0f, -kSpeed)}},
         {1.0f, 1.0f}},
        {"two traffic cars head-on are not swept",
         {{"t1", zarn::CollisionGroup::TrafficCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"t2", zarn::CollisionGroup::TrafficCars, Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f, 0.0f, -kSpeed)}},
         {1.0f, 1.0f}},
        {"a car towards two obstacles stops at the nearer; the other keeps moving",
         {{"car", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"far", zarn::CollisionGroup::KnockOverProps, Vector3(0.0f, 0.0f, 5.5f), Vector3(0.0f)},
          {"near", zarn::CollisionGroup::GadgetObjects, Vector3(0.0f, 0.0f, 4.99f), Vector3(0.0f)}},
         {0.99f / (kSpeed * 0.033f), 1.0f, 0.99f / (kSpeed * 0.033f)}},
        {"three cars closing in a row: the first pair to meet takes its time, the third has none left",
         {{"back", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"middle", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 4.5f), Vector3(0.0f)},
          {"front", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 9.2f), Vector3(0.0f, 0.0f, -kSpeed)}},
         {0.5f / (kSpeed * 0.033f), 0.5f / (kSpeed * 0.033f), 1.0f}},
        {"two pairs apart each keep their own time",
         {{"a", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"b", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 4.5f), Vector3(0.0f)},
          {"c", zarn::CollisionGroup::DriverCars, Vector3(20.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"d", zarn::CollisionGroup::TrafficCars, Vector3(20.0f, 0.0f, 5.0f), Vector3(0.0f)}},
         {0.5f / (kSpeed * 0.033f), 0.5f / (kSpeed * 0.033f), 1.0f / (kSpeed * 0.033f), 1.0f / (kSpeed * 0.033f)}},
        {"boxes overlapping at the start, not yet partners",
         {{"car", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f)},
          {"traffic", zarn::CollisionGroup::TrafficCars, Vector3(0.0f, 0.0f, 3.0f), Vector3(0.0f)}},
         {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SweptBodies::TearDown();
        // The world still holds the bodies of the case before, and Load is about to replace the
        // scene they belong to, so they leave the world first.
        m_World.RemoveRigidBodies();
        Load(c.bodies);
        std::vector<std::string> names;
        for (const Placed& p : c.bodies)
            names.push_back(p.name);
        const std::vector<float> times = ImpactTimes(names);
        ASSERT_EQ(times.size(), c.expected.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.expected[i], 1e-4f) << names[i];
    }
}

// The times a search over every pair after every hit hands out: the
// earliest hit between two bodies that have none, the first pair met on a
// tie, until no such pair hits.
std::vector<float> TimesOfRepeatedSearch(std::vector<State> states, float seconds)
{
    // Each round gives a time below 1 to two bodies that had none, and such bodies are skipped
    // from then on. The loop therefore ends after at most half as many hits as there are bodies.
    for (;;) {
        float best = 1.0f;
        // The size is no valid index and marks a round without a hit.
        size_t bestI = states.size();
        size_t bestJ = 0;
        for (size_t i = 0; i < states.size(); ++i) {
            for (size_t j = i + 1; j < states.size(); ++j) {
                const State& a = states[i];
                const State& b = states[j];
                // The body of a disabled actor has group 0 here, which fails the mask test below
                // against every other body.
                const int groupA = OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(*a.body);
                const int groupB = OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(*b.body);
                // Leaves out pairs in which a body already has a time, neither is a driver car,
                // either mask refuses the other's group, or the two are partners already. The
                // sphere sweep then spares distant pairs the box test.
                if (a.timeOfImpact < 1.0f || b.timeOfImpact < 1.0f ||
                    (groupA != zarn::CollisionGroup::DriverCars && groupB != zarn::CollisionGroup::DriverCars) ||
                    !(groupA & b.body->GetCollisionMask()) || !(groupB & a.body->GetCollisionMask()) ||
                    a.body->IsCollidingWith(*b.body) || !OBBCCDTransformIntegrator::CollisionPossible(a, b, seconds))
                    continue;
                float hit = 1.0f;
                // The strict comparison keeps the first pair found on a tie. As best starts at 1,
                // a hit at the very end of the step does not count.
                if (OBBCCDTransformIntegrator::DynamicCollisionTest(a, b, hit) && std::isfinite(hit) && hit >= 0.0f &&
                    hit < best) {
                    best = hit;
                    bestI = i;
                    bestJ = j;
                }
            }
        }
        if (bestI == states.size())
            break;
        states[bestI].timeOfImpact = best;
        states[bestJ].timeOfImpact = best;
    }
    std::vector<float> times;
    for (const State& state : states)
        times.push_back(state.timeOfImpact);
    return times;
}

// Fields where many pairs meet in one step, some bodies in more than one
// pair: bunched up, strung out along a straight far from the origin, and
// spread across it.
TEST_F(SweptBodies, AFieldGetsTheTimesOfASearchRepeatedAfterEveryHit)
{
    const struct {
        const char* name;
        Vector3 centre;
        float width;
        float length;
        int bodies;
        // Counts bodies with a time, not pairs: 8 hits are four pairs.
        int minimumHits;
    } cases[] = {
        {"bunched", Vector3(0.0f), 30.0f, 60.0f, 40, 8},
        {"strung out far away", Vector3(900.0f, 5.0f, -1500.0f), 12.0f, 400.0f, 80, 4},
        {"across the x axis", Vector3(-300.0f, 0.0f, 40.0f), 300.0f, 10.0f, 80, 4},
    };
    // Dealt out by index modulo 4, so half of the bodies are driver cars, a quarter traffic cars
    // and a quarter gadget objects.
    const int groups[] = {zarn::CollisionGroup::DriverCars, zarn::CollisionGroup::DriverCars,
                          zarn::CollisionGroup::TrafficCars, zarn::CollisionGroup::GadgetObjects};
    // A fixed seed makes a failing field come up again on the next run. The sequence runs on from
    // case to case.
    uint32_t random = 12345u;
    auto next = [&random](float range) {
        random = random * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly, so the quotient lies in
        // [0, 1). A range of 20 thus gives values from -10 to just below 10.
        return (static_cast<float>(random >> 8) / 16777216.0f - 0.5f) * range;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SweptBodies::TearDown();
        m_World.RemoveRigidBodies();
        std::vector<Placed> placed;
        std::vector<std::string> names;
        for (int i = 0; i < c.bodies; ++i) {
            names.push_back("body" + std::to_string(i));
            // Speeds reach 10 m/s across and 80 m/s along z, the latter being 2.64 m in a step.
            placed.push_back({names.back(), groups[i % 4], c.centre + Vector3(next(c.width), 0.0f, next(c.length)),
                              Vector3(next(20.0f), 0.0f, next(160.0f))});
        }
        Load(placed);
        // Bodies 5, 9 and 13 are driver cars, as their index modulo 4 is 1, so by group they would
        // be candidates. This line makes 5 and 9 partners and the next takes 13 out, which puts
        // both exclusions into the field.
        Body("body5")->GetCollisionPartners()[Body("body9").get()] = 1;
        m_Loader.Root("body13")->SetEnabled(false);

        std::vector<State> states;
        for (const std::string& name : names)
            states.push_back(OBBCCDTransformIntegrator::CreateState(*Body(name), kStepMilliseconds));
        // The search works on its own copy of the states and takes seconds, whereas ImpactTimes
        // builds fresh states and passes milliseconds.
        const std::vector<float> expected = TimesOfRepeatedSearch(states, kStepMilliseconds * 0.001f);
        const std::vector<float> times = ImpactTimes(names);
        ASSERT_EQ(times.size(), expected.size());
        int hits = 0;
        for (size_t i = 0; i < times.size(); ++i) {
            // Compared exactly, since both sides put equal states through the same box test; even
            // a small difference points to another choice of pairs.
            EXPECT_EQ(times[i], expected[i]) << names[i];
            hits += times[i] < 1.0f ? 1 : 0;
        }
        // Enough meetings for the order in which they are handed out to matter.
        EXPECT_GE(hits, c.minimumHits);
    }
}

TEST_F(SweptBodies, PartnersAndDisabledActorsAreNotSwept)
{
    Load({{"a", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"b", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f, 0.0f, -kSpeed)}});
    // Entered on one side only, which is enough to keep the pair from being swept.
    Body("a")->GetCollisionPartners()[Body("b").get()] = 1;
    EXPECT_EQ(ImpactTimes({"a", "b"}), (std::vector<float>{1.0f, 1.0f}));
    // Emptied again so that only the disabled actor can account for the result below.
    Body("a")->GetCollisionPartners().clear();

    m_Loader.Root("b")->SetEnabled(false);
    EXPECT_EQ(OBBCCDTransformIntegrator::GetEffectiveCollisionGroup(*Body("b")), 0);
    EXPECT_EQ(ImpactTimes({"a", "b"}), (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(SweptBodies, ASleepingCarStaysButStopsTheOneRunningIntoIt)
{
    Load({{"moving", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f, 0.0f, kSpeed)},
          {"asleep", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 5.0f), Vector3(0.0f)}});
    Body("asleep")->GetBody()->setActivationState(ISLAND_SLEEPING);
    // The gap is 5 - 4 = 1 m, so the moving car covers 1 m of its 1.98 m. The sleeping one takes
    // part in the sweep as an obstacle but is not moved.
    m_World.GetCCDIntegrator().Update(m_World.GetDynamicsWorld(), kStepMilliseconds);
    EXPECT_NEAR(Z("moving"), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Z("asleep"), 5.0f);
}

// A displacement that is not a number must not pass for an impact: the
// search would find a hit without a time to assign and never end.
TEST_F(SweptBodies, AnImpactTimeThatIsNotFiniteIsNoHitAndTheSearchEnds)
{
    Load({{"a", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f)},
          {"b", zarn::CollisionGroup::DriverCars, Vector3(0.0f, 0.0f, 7.0f), Vector3(0.0f)}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Built by hand from a start and an end transform, because the bodies' own zero velocities
    // would not give such a displacement. The other body closes in from 7 to 5 m.
    State a(*Body("a"), Vectormath::Aos::Matrix4::identity(),
            Vectormath::Aos::Matrix4::translation(Vector3(0.0f, 0.0f, nan)));
    State b(*Body("b"), Vectormath::Aos::Matrix4::translation(Vector3(0.0f, 0.0f, 7.0f)),
            Vectormath::Aos::Matrix4::translation(Vector3(0.0f, 0.0f, 5.0f)));
    std::vector<State*> list = {&a, &b};
    OBBCCDTransformIntegrator::CalculateImpactTimes(list, kStepMilliseconds);
    EXPECT_EQ(a.timeOfImpact, 1.0f);
    EXPECT_EQ(b.timeOfImpact, 1.0f);
}

// With the closest approach of the origins against the sum of the
// horizontal radii (2 m each here), strictly.
TEST_F(SweptBodies, TheSphereSweepComparesTheClosestApproach)
{
    // Where the bodies stand in the scene has no bearing here: they give the states their size,
    // and the matrices give the positions.
    Load({{"a", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f)},
          {"b", zarn::CollisionGroup::DriverCars, Vector3(0.0f), Vector3(0.0f)}});
    const State a(*Body("a"), Vectormath::Aos::Matrix4::identity(), Vectormath::Aos::Matrix4::identity());
    // One body rests at the origin, so the other's path alone decides. Moving from x = 3 to 9
    // counts as possible because the closest point is the start, 3 m away, while going from 20 to
    // 5 does not get below 4 m.
    const struct {
        const char* name;
        Vector3 start;
        Vector3 end;
        bool possible;
    } cases[] = {
        {"passing 3.9 m away", Vector3(3.9f, 0.0f, -10.0f), Vector3(3.9f, 0.0f, 10.0f), true},
        {"passing exactly 4 m away", Vector3(4.0f, 0.0f, -10.0f), Vector3(4.0f, 0.0f, 10.0f), false},
        {"moving away", Vector3(3.0f, 0.0f, 0.0f), Vector3(9.0f, 0.0f, 0.0f), true},
        {"stopping short", Vector3(20.0f, 0.0f, 0.0f), Vector3(5.0f, 0.0f, 0.0f), false},
        {"ending near", Vector3(20.0f, 0.0f, 0.0f), Vector3(3.0f, 0.0f, 0.0f), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const State b(*Body("b"), Vectormath::Aos::Matrix4::translation(c.start),
                      Vectormath::Aos::Matrix4::translation(c.end));
        EXPECT_EQ(OBBCCDTransformIntegrator::CollisionPossible(a, b, 0.033f), c.possible);
    }
}

}  // namespace
