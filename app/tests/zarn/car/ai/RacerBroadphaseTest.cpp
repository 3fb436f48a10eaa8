/*
 * Checks that the broadphase finds the same nearest racer, bit for bit, as the plain loop over
 * every driver. Scenes are laid out from a seed, a query is built for a car at a lateral shift,
 * and both searches answer it from the same fresh result. The cars move between queries without a
 * new Build, so the broadphase has to notice stale entries itself. Two small scenes pin down the
 * rules for ties and for cars behind, and a seeded race compares whole runs in which each answer
 * affects the steps that follow.
 */
#include "zarn/car/ai/RacerBroadphase.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AIRig.h"
#include "CarRig.h"
#include "zarn/Application.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/debug/Tweaks.h"

namespace cartest {
namespace {

using zarn::car::AICarController;
using zarn::car::RacerBroadphase;
using zarn::car::RacerList;
using zarn::car::RacerQuery;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// Used both for Build and for the queries in the scene tests; the two must agree, since the
// broadphase prepares its bounds for this span.
constexpr float kLookAheadSeconds = 2.0f;

// Each layout strains a different part of the search: sparse bounds, dense overlaps, equal times,
// contact without overlap, and bounds that overlap although the cars may miss each other.
enum class Layout {
    Spread,    // anywhere in a 400 m square, any heading, 0 to 50 m/s
    Packed,    // a grid 3 m by 6 m, one heading, close speeds
    Ties,      // pairs of cars on the same pose at the same speed
    Touching,  // a queue nose to tail, boxes exactly touching, standing
    Crossing,  // two streams at right angles, arriving at one crossing at once or not
};

struct SceneCase {
    const char* name;
    int cars;
    Layout layout;
    uint32_t seed;
};

std::ostream& operator<<(std::ostream& out, const SceneCase& c)
{
    return out << c.name;
}

float Uniform(Orvo::StdC::RandomLinearCongruential& random, float lo, float hi)
{
    return lo + (hi - lo) * random.NextFloat();
}

// At yaw 0 a car heads along -z, at a quarter turn along -x. The velocity follows the heading, so
// a car never slides sideways at the start.
void Place(const ActorPtr& car, float x, float z, float yaw, float speed)
{
    const Matrix4 pose(Quat::rotationY(yaw), Vector3(x, 0.6f, z));
    zarn::physics::RigidBodyComponent& body = *On<zarn::physics::RigidBodyComponent>(car);
    body.SetTransform(pose);
    body.SetLinearVelocity(-pose.getCol(2).getXYZ() * speed);
}

// Draws from the generator in car order, so the car count and the layout, as well as the seed,
// decide the scene.
void Lay(const std::vector<ActorPtr>& cars, Layout layout, Orvo::StdC::RandomLinearCongruential& random)
{
    const float length = zarn::car::CAR_SIZE.getZ();
    for (size_t i = 0; i < cars.size(); ++i) {
        const float n = static_cast<float>(i);
        switch (layout) {
        case Layout::Spread:
            Place(cars[i], Uniform(random, -200.0f, 200.0f), Uniform(random, -200.0f, 200.0f),
                  Uniform(random, -3.14159f, 3.14159f), Uniform(random, 0.0f, 50.0f));
            break;
        case Layout::Packed:
            // Four columns, a new row every four cars: car 5 stands near x = 3, z = -6. The jitter
            // keeps the rows from being exactly regular.
            Place(cars[i], 3.0f * static_cast<float>(i % 4) + Uniform(random, -0.3f, 0.3f),
                  -6.0f * static_cast<float>(i / 4) + Uniform(random, -0.5f, 0.5f), Uniform(random, -0.1f, 0.1f),
                  Uniform(random, 20.0f, 30.0f));
            break;
        case Layout::Ties: {
            if (i % 2 == 1) {
                // Copied from the body of the car before, not computed again, so the pair agrees
                // to the last bit and the times really tie.
                zarn::physics::RigidBodyComponent& previous = *On<zarn::physics::RigidBodyComponent>(cars[i - 1]);
                zarn::physics::RigidBodyComponent& body = *On<zarn::physics::RigidBodyComponent>(cars[i]);
                body.SetTransform(previous.GetWorldTransform());
                body.SetLinearVelocity(previous.GetLinearVelocity());
            } else {
                // Only even cars come here, so the columns are 8 m apart: cars 2 and 3 share x =
                // 8, and car 8 starts the next row at z = -12.
                Place(cars[i], 4.0f * static_cast<float>(i % 8), -12.0f * static_cast<float>(i / 8), 0.0f,
                      Uniform(random, 5.0f, 25.0f));
            }
            break;
        }
        case Layout::Touching:
            // The spacing is exactly one car length and nothing moves, so the answer hangs on how
            // touching faces are treated, which both searches must do alike.
            Place(cars[i], 0.0f, -length * n, 0.0f, 0.0f);
            break;
        case Layout::Crossing: {
            // Their swept bounds all meet at the crossing; only the timing
            // tells which pairs hit.
            const float distance = Uniform(random, 5.0f, 60.0f);
            const float lane = Uniform(random, -1.5f, 1.5f);
            // Even cars come down z and odd cars down x, both towards the origin. Arrival takes
            // from 5 / 30 = 0.17 s to 60 / 10 = 6 s, so some cars get there within the look-ahead
            // and others do not.
            if (i % 2 == 0)
                Place(cars[i], lane, distance, 0.0f, Uniform(random, 10.0f, 30.0f));
            else
                Place(cars[i], distance, lane, 1.5707964f, Uniform(random, 10.0f, 30.0f));
            break;
        }
        }
    }
}

// The query of a car at a lateral shift, as the controller builds it.
RacerQuery QueryOf(const ActorPtr& car, float shift)
{
    const zarn::physics::RigidBodyComponent& body = *On<zarn::physics::RigidBodyComponent>(car);
    RacerQuery query;
    // Names the asker, so that the search can leave it out of its own answer.
    query.self = car.get();
    query.transform = body.GetWorldTransform();
    // The shift runs along the car's own side axis, not the world's, so it stays lateral at any
    // heading.
    query.transform.setTranslation(query.transform.getTranslation() + query.transform.getCol(0).getXYZ() * shift);
    const Vector3 v = body.GetLinearVelocity();
    query.lookAheadSeconds = kLookAheadSeconds;
    // Vertical speed is dropped: the sweep is horizontal, and a bouncing car asks the same
    // question as a level one.
    query.displacement = Vector3(v.getX(), 0.0f, v.getZ()) * kLookAheadSeconds;
    return query;
}

// The result is read as well as written: a hit counts only if it is earlier than the time already
// there. The largest float lets the first hit in.
AICarController::CollisionInfo Fresh()
{
    return AICarController::CollisionInfo{std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f};
}

bool SameBits(const AICarController::CollisionInfo& a, const AICarController::CollisionInfo& b)
{
    // Stricter than comparing the floats: it tells 0 from -0, and it accepts a NaN only when the
    // other side has the same one.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

class SceneTable : public ::testing::TestWithParam<SceneCase> {};

// Every car asks at three offsets, then steps (its velocity changes, and
// every fifth car is put somewhere else, as a respawn would) before the
// next car asks: the broadphase answers bit for bit as the plain loop does.
TEST_P(SceneTable, AnswersAsTheLoopOverEveryDriver)
{
    const SceneCase& c = GetParam();
    CarRig rig(BoxCarOptions(), false, L"t_road_asphalt", c.cars);
    Orvo::StdC::RandomLinearCongruential random(c.seed);
    Lay(rig.CarActors(), c.layout, random);
    RacerList drivers;
    for (const ActorPtr& car : rig.CarActors())
        drivers.push_back(boost::make_shared<zarn::car::RaycastDriver>(car));
    // One car switched off: neither answer may see it.
    boost::static_pointer_cast<zarn::car::RaycastDriver>(drivers[1])->SetEnabled(false);

    RacerBroadphase broadphase;
    // Built once for the whole scene. Everything that moves afterwards must be picked up by the
    // queries themselves.
    broadphase.Build(drivers, kLookAheadSeconds);
    // The driver switched off is still counted; it is left out when a query is answered, not when
    // the list is built.
    ASSERT_EQ(drivers.size(), broadphase.GetDriverCount());
    int hits = 0;
    for (size_t i = 0; i < rig.CarActors().size(); ++i) {
        for (float shift : {-2.5f, 0.0f, 2.5f}) {
            const RacerQuery query = QueryOf(rig.CarActors()[i], shift);
            // Each search gets its own fresh result, otherwise the second would only look for
            // something earlier than the first had found.
            AICarController::CollisionInfo plain = Fresh();
            AICarController::CollisionInfo fast = Fresh();
            const bool plainFound = zarn::car::FindNearestRacerAllPairs(drivers, query, plain);
            const bool fastFound = broadphase.FindNearest(query, fast);
            ASSERT_EQ(plainFound, fastFound) << "car " << i << " shift " << shift;
            ASSERT_TRUE(SameBits(plain, fast)) << "car " << i << " shift " << shift << ": " << plain.time << " vs "
                                               << fast.time;
            hits += plainFound ? 1 : 0;
        }
        zarn::physics::RigidBodyComponent& body = *On<zarn::physics::RigidBodyComponent>(rig.CarActors()[i]);
        // The car has asked already, so this change affects only the cars that ask after it, whose
        // searches meet a speed the build did not see.
        body.SetLinearVelocity(body.GetLinearVelocity() +
                               Vector3(Uniform(random, -3.0f, 3.0f), 0.0f, Uniform(random, -3.0f, 3.0f)));
        if (i % 5 == 4) {
            // Picks some other car: with 8 cars, car 4 goes to car (4 * 7 + 3) % 8 = 7. The counts
            // in the table are even and i * 6 + 3 is odd, so a car never picks itself.
            const size_t other = (i * 7 + 3) % rig.CarActors().size();
            const Matrix4 there = On<zarn::physics::RigidBodyComponent>(rig.CarActors()[other])->GetWorldTransform();
            body.SetTransform(Matrix4(Quat::rotationY(0.0f), there.getTranslation() + Vector3(0.0f, 0.0f, 5.0f)));
        }
    }
    // Makes sure the comparison was not about misses alone. Cars spread over 400 m may well have
    // nobody in their way, so that layout is exempt.
    if (c.layout != Layout::Spread) {
        EXPECT_GT(hits, 0);
    }
    // Shows that the stale entries were really met and renewed during the queries.
    EXPECT_GT(broadphase.GetRefreshCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneTable,
                         ::testing::Values(SceneCase{"Spread8", 8, Layout::Spread, 11u},
                                           SceneCase{"Spread64", 64, Layout::Spread, 12u},
                                           SceneCase{"Packed8", 8, Layout::Packed, 21u},
                                           SceneCase{"Packed16", 16, Layout::Packed, 22u},
                                           SceneCase{"Packed32", 32, Layout::Packed, 23u},
                                           SceneCase{"Packed64", 64, Layout::Packed, 24u},
                                           SceneCase{"Ties16", 16, Layout::Ties, 31u},
                                           SceneCase{"Ties64", 64, Layout::Ties, 32u},
                                           SceneCase{"Touching8", 8, Layout::Touching, 41u},
                                           SceneCase{"Touching64", 64, Layout::Touching, 42u},
                                           SceneCase{"Crossing16", 16, Layout::Crossing, 51u},
                                           SceneCase{"Crossing64", 64, Layout::Crossing, 52u}),
                         [](const ::testing::TestParamInfo<SceneCase>& param) { return std::string(param.param.name); });

// Two cars on one pose: the earlier driver in the list gives the answer.
TEST(RacerBroadphase, ATieKeepsTheEarlierDriver)
{
    // The asker starts 10 m from the twins and closes at 10 m/s. The centres would meet after 1 s,
    // so the boxes touch sooner, which is why the time must be below 1.
    CarRig rig(BoxCarOptions(), false, L"t_road_asphalt", 3);
    Place(rig.CarActors()[0], 0.0f, 10.0f, 0.0f, 10.0f);
    Place(rig.CarActors()[1], 0.0f, 0.0f, 0.0f, 0.0f);
    Place(rig.CarActors()[2], 0.0f, 0.0f, 0.0f, 0.0f);
    RacerList drivers;
    for (const ActorPtr& car : rig.CarActors())
        drivers.push_back(boost::make_shared<zarn::car::RaycastDriver>(car));
    RacerBroadphase broadphase;
    broadphase.Build(drivers, kLookAheadSeconds);
    const RacerQuery query = QueryOf(rig.CarActors()[0], 0.0f);
    AICarController::CollisionInfo plain = Fresh();
    AICarController::CollisionInfo fast = Fresh();
    ASSERT_TRUE(zarn::car::FindNearestRacerAllPairs(drivers, query, plain));
    ASSERT_TRUE(broadphase.FindNearest(query, fast));
    EXPECT_TRUE(SameBits(plain, fast));
    EXPECT_LT(plain.time, 1.0f);
    // The later twin, at the same time, does not replace the earlier.
    AICarController::CollisionInfo second = Fresh();
    // Asked alone, the later twin is a valid hit at the same time. Only the result already held
    // makes the next call refuse it, since an equal time is not earlier.
    ASSERT_TRUE(zarn::car::TestRacerAgainstQuery(*drivers[2], query, second));
    EXPECT_EQ(plain.time, second.time);
    EXPECT_FALSE(zarn::car::TestRacerAgainstQuery(*drivers[2], query, plain));
}

// A car behind the imagined place is not tested: it has it in front.
TEST(RacerBroadphase, ACarBehindIsNotTested)
{
    CarRig rig(BoxCarOptions(), false, L"t_road_asphalt", 2);
    // Both head -Z; the asker is ahead (more negative z), the other behind
    // and faster.
    Place(rig.CarActors()[0], 0.0f, -10.0f, 0.0f, 5.0f);
    Place(rig.CarActors()[1], 0.0f, 0.0f, 0.0f, 30.0f);
    RacerList drivers;
    for (const ActorPtr& car : rig.CarActors())
        drivers.push_back(boost::make_shared<zarn::car::RaycastDriver>(car));
    // The car behind closes 10 m at 25 m/s and would arrive in 0.4 s at the latest, well inside
    // the look-ahead, so the miss comes from its place behind and not from the timing.
    AICarController::CollisionInfo info = Fresh();
    EXPECT_FALSE(zarn::car::FindNearestRacerAllPairs(drivers, QueryOf(rig.CarActors()[0], 0.0f), info));
    // The other way round it is.
    AICarController::CollisionInfo back = Fresh();
    EXPECT_TRUE(zarn::car::FindNearestRacerAllPairs(drivers, QueryOf(rig.CarActors()[1], 0.0f), back));
}

// A digest of a race: every car's inputs and pose after every step.
struct RaceDigest {
    std::vector<float> values;
};

// Four AI racers on the oval for 60 s of fixed steps, each minding the
// others; the same seed, once with the plain loop and once through the
// broadphase built each step.
RaceDigest RunSeededRace(const qx::testsupport::TempDir& dir, bool useBroadphase)
{
    // Returns an empty digest when the track does not load; the caller checks for that, because
    // two empty digests would compare equal.
    constexpr int kCars = 4;
    constexpr int kSteps = 60 * kStepsPerSecond;
    RaceDigest digest;
    DriveHarness drive;
    if (!drive.Load(dir))
        return digest;
    racetest::RaceRig race(0);
    zarn::car::GetAIDecisionRandom(drive.CarActor().get()).ReseedDecisions(77u);
    // This generator belongs to the application and lives on between runs, so each run must seed
    // it again or the second race would start from other draws.
    qx::app::Application::GetRandomFast()->Seed(78u);
    std::vector<ActorPtr> cars{drive.CarActor()};
    const cs::component_ptr<zarn::track::TrackPositionComponent> first =
        On<zarn::track::TrackPositionComponent>(drive.CarActor());
    first->track = drive.Track().get();
    // The path coordinate is read just below to place the other cars, so it must first be brought
    // up to date on the given track.
    first->UpdateFromTransformComponent();
    for (int i = 1; i < kCars; ++i) {
        // The others start 8, 16 and 24 m ahead, alternately 2 m to either side, close enough to
        // have each other in the way.
        const float distance = first->pathCoordinate.distance + 8.0f * static_cast<float>(i);
        const float offset = (i % 2 == 0) ? -2.0f : 2.0f;
        cars.push_back(drive.AddCar(RoadPose(first->currentPath->GetSplinePointInfo({distance, offset}))));
    }
    boost::shared_ptr<RacerBroadphase> broadphase = boost::make_shared<RacerBroadphase>();
    std::vector<boost::shared_ptr<AICarController>> controllers;
    for (const ActorPtr& car : cars)
        controllers.push_back(MakeRacer(car, drive.Track(), race, boost::shared_ptr<zarn::traffic::TrafficManager>(),
                                        useBroadphase ? broadphase : boost::shared_ptr<RacerBroadphase>()));
    // Has to follow the loop: the first driver exists only once the racers have been made.
    race.race->SetLocalDriver(race.race->GetDrivers().front());
    const float lookAhead = zarn::debug::Tweaks::GetInstance()->m_AICollisionLookAheadTime;
    drive.StepWith(
        [&] {
            // Once per step, before any controller runs; the cars updated later in the step share
            // this build.
            if (useBroadphase)
                broadphase->Build(race.race->GetDrivers(), lookAhead);
            for (size_t i = 0; i < cars.size(); ++i) {
                // The controller steers by the track position, so this comes before its update in
                // each step.
                On<zarn::track::TrackPositionComponent>(cars[i])->UpdateFromTransformComponent();
                controllers[i]->Update(qx::Timestep(33));
                const cs::component_ptr<zarn::car::VehicleInputStateComponent> inputs =
                    On<zarn::car::VehicleInputStateComponent>(cars[i]);
                for (int input = 0; input < zarn::car::VehicleInputStateComponent::kInputCount; ++input)
                    digest.values.push_back(
                        inputs->GetInput(static_cast<zarn::car::VehicleInputStateComponent::InputType>(input)));
                const Vector3 at = On<zarn::physics::RigidBodyComponent>(cars[i])->GetWorldTransform().getTranslation();
                digest.values.push_back(at.getX());
                digest.values.push_back(at.getZ());
            }
        },
        kSteps);
    return digest;
}

// One differing answer would change an input, then a pose, then everything after it, so comparing
// the digests covers every query of the minute.
TEST(RacerBroadphase, ASeededMinuteOfRacingIsTheSameEitherWay)
{
    qx::testsupport::TempDir plainDir;
    qx::testsupport::TempDir fastDir;
    const RaceDigest plain = RunSeededRace(plainDir, false);
    const RaceDigest fast = RunSeededRace(fastDir, true);
    ASSERT_FALSE(plain.values.empty());
    ASSERT_EQ(plain.values.size(), fast.values.size());
    EXPECT_EQ(0, std::memcmp(plain.values.data(), fast.values.data(), plain.values.size() * sizeof(float)));
    // The cars went somewhere.
    const float x0 = plain.values[6];
    // A step writes 8 values for each of the 4 cars: six inputs, then x and z. Index 6 is
    // therefore the first car's x in the first step, and this is the same value in the last step.
    // Both indices depend on that layout.
    const float xEnd = plain.values[plain.values.size() - 8 * 4 + 6];
    EXPECT_NE(x0, xEnd);
}

}  // namespace
}  // namespace cartest
