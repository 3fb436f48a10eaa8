/*
 * Checks what a gadget works out about its race: distances along the path, which opponent to pick,
 * who drives the wrong way and when a dropped object may go. It also covers the reports sent when
 * a gadget starts, stops or is cancelled. The fixture places an owner at 100 m in a recording
 * race, and tests add cars at chosen distances so that each expected gap can be worked out by
 * hand. Race answers such as rankings, finishers and the local driver are plain fields that a test
 * fills in before asking the gadget, and they stay set until it changes them.
 */
#include "zarn/powerups/PowerUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "GadgetDoubles.h"
#include "qx/debug/LineGraphics.h"
#include "support/Captured.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/PathNodeComponent.h"

namespace {

namespace pu = zarn::powerups;
using gadgettest::GadgetCars;
using gadgettest::RecordingGadget;
using gadgettest::RecordingRace;
using gadgettest::TrafficCar;
using qx::testsupport::CapturedStderr;
using zarn::car::Driver;
using zarn::car::RaycastDriver;

// The owner's jammer-id gadget, at path distance 100 facing down the path,
// in a race that lists the owner first.
class PowerUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Owner = m_Cars.Make(L"owner", 100.0f);
        m_Gadget = boost::make_shared<RecordingGadget>(pu::Jammer);
        m_State = gadgettest::GiveGadget(*m_Owner, m_Gadget);
        // Being first in the list matters beyond the setup: where rankings tie, the earlier driver
        // wins, and here that is the owner.
        m_Race.drivers.push_back(m_Owner);
    }

    // Makes a car and enters it in the race. Cars made directly through m_Cars stay out of the
    // list until a test adds them.
    boost::shared_ptr<RaycastDriver> Add(const wchar_t* name, float distance, bool backwards = false)
    {
        boost::shared_ptr<RaycastDriver> car = m_Cars.Make(name, distance, backwards);
        m_Race.drivers.push_back(car);
        return car;
    }

    // Declared before m_Cars, which is given its address. Members are destroyed in reverse order,
    // so the race also outlives the cars.
    RecordingRace m_Race;
    GadgetCars m_Cars{&m_Race};
    boost::shared_ptr<RaycastDriver> m_Owner;
    boost::shared_ptr<RecordingGadget> m_Gadget;
    boost::shared_ptr<pu::PowerUpState> m_State;
};

TEST_F(PowerUpTest, TheDistanceToAnOpponentIsSignedByTheOwnersDirection)
{
    const boost::shared_ptr<RaycastDriver> ahead = Add(L"ahead", 160.0f);
    const boost::shared_ptr<RaycastDriver> behind = Add(L"behind", 70.0f);
    // This one is the opponent's own position on the path, whereas GetDistanceToOpponent is the
    // gap seen from the owner: 160 - 100 = 60.
    EXPECT_FLOAT_EQ(m_Gadget->GetOpponentDistance(ahead.get()), 160.0f);
    EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(ahead.get()), 60.0f);
    EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(behind.get()), -30.0f);

    // Turned round, the owner has the other car ahead.
    m_Owner->GetTrackPositionComponent()->pointInfo.tangent = Vectormath::Aos::Vector3(0.0f, 0.0f, 1.0f);
    // Only the signs change. The owner still faces -z, but the path now runs towards +z, so the
    // car at 160 m counts as 60 m behind.
    EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(ahead.get()), -60.0f);
    EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(behind.get()), 30.0f);

    // Nothing to measure without a driver or a path.
    EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(m_Gadget->GetOpponentDistance(nullptr), 0.0f);
    ahead->GetTrackPositionComponent()->currentPath = nullptr;
    // Zero is also the answer for a car that is exactly level, so this value alone does not show
    // that a measurement was possible.
    EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(ahead.get()), 0.0f);
}

TEST_F(PowerUpTest, DistancesAreMeasuredTheShortWayRoundALoopedMainPathAlsoFromABranch)
{
    namespace cs = qx::componentsold;
    using zarn::track::PathComponent;
    using zarn::track::PathNodeComponent;
    // A looped main path of 1000 m (its one node leads on to itself) and a
    // branch off it that the owner is on, still before the fork, where the
    // branch reads the main path's distances unchanged.
    const boost::shared_ptr<cs::Actor> paths = boost::make_shared<cs::Actor>(L"paths");
    // These plain pointers are handed to the actor just below and used throughout the test, so the
    // actor has to stay alive until the end.
    PathComponent* main = new PathComponent();
    PathComponent* branch = new PathComponent();
    PathNodeComponent* node = new PathNodeComponent();
    for (cs::Component* component : std::initializer_list<cs::Component*>{main, branch, node})
        paths->AddComponent(cs::component_ptr<cs::Component>(component));
    // The node following itself is what closes the loop. Without it the path would have two ends
    // and no short way round.
    node->nextPathNodeInPath = cs::component_ptr<PathNodeComponent>(node, paths);
    main->pathNodes.push_back(cs::component_ptr<PathNodeComponent>(node, paths));
    main->startDistance = 0.0f;
    main->endDistance = 1000.0f;
    // The branch's own distances and its main path distances are the same 2000 to 2100, so
    // converting between them changes nothing. The owner at 950 is well before that stretch.
    branch->startDistance = 2000.0f;
    branch->endDistance = 2100.0f;
    branch->startMainPathDistance = 2000.0f;
    branch->endMainPathDistance = 2100.0f;
    // Ties the branch to the main path, which is how the loop's length can be used for a car on
    // the branch.
    branch->startParent = cs::component_ptr<PathComponent>(main, paths);
    ASSERT_TRUE(main->IsLooped());

    const boost::shared_ptr<RaycastDriver> past = Add(L"past the line", 50.0f);
    past->GetTrackPositionComponent()->currentPath = cs::component_ptr<PathComponent>(main, paths);
    for (PathComponent* own : {main, branch}) {
        SCOPED_TRACE(own == main ? "owner on the main path" : "owner on the branch");
        m_Owner->GetTrackPositionComponent()->currentPath = cs::component_ptr<PathComponent>(own, paths);
        GadgetCars::Place(*m_Owner, 950.0f);
        // Plain subtraction gives 50 - 950 = -900, a car far behind. Across the line of the 1000 m
        // loop it is 100 m ahead, which is the shorter way.
        EXPECT_FLOAT_EQ(m_Gadget->GetDistanceToOpponent(past.get()), 100.0f);
        // An object dropped at 950 lies 100 m behind the car at 50.
        EXPECT_TRUE(m_Gadget->CanDespawnObject(past.get(), 950.0f, 90.0f));
        // The margins of 90 and 110 lie on either side of the 100 m gap. Without the loop the car
        // would seem to be 900 m short of the object, and both answers would be false.
        EXPECT_FALSE(m_Gadget->CanDespawnObject(past.get(), 950.0f, 110.0f));
    }
}

// Why a car is not counted.
enum Kind { Racing, Traffic, Disabled, UnderAI, Inactive, Completed };

// One car of a case. The distance is its place on the path, not its gap to the owner at 100.
struct CarSpec {
    const wchar_t* name;
    float distance;
    Kind kind;
};

// A search and its expected answer. The flags go to the search, except roadRace, which is a
// property of the race and decides whether finishers count.
struct ClosestCase {
    const char* name;
    std::vector<CarSpec> cars;
    bool aheadOnly;
    bool includeTraffic;
    bool roadRace;
    const wchar_t* expected;  // null: nobody
    // The signed gap to the expected car, negative behind, or kNone when nobody is found.
    float distance;
};

TEST_F(PowerUpTest, TheClosestOpponentIsTheNearestAheadElseTheNearestBehind)
{
    constexpr float kNone = pu::PowerUp::kNoOpponentDistance;
    // Gaps are the listed distances minus 100. In the second case a is 50 m ahead and b only 5 m
    // behind, and a still wins: cars behind are considered only when there is none ahead.
    const ClosestCase cases[] = {
        {"nobody else", {}, false, true, false, nullptr, kNone},
        {"ahead beats a nearer car behind", {{L"a", 150.0f, Racing}, {L"b", 95.0f, Racing}}, false, true, false, L"a",
         50.0f},
        {"the nearer of two ahead", {{L"a", 150.0f, Racing}, {L"b", 120.0f, Racing}}, false, true, false, L"b", 20.0f},
        {"none ahead: the nearest behind", {{L"a", 50.0f, Racing}, {L"b", 80.0f, Racing}}, false, true, false, L"b",
         -20.0f},
        {"ahead only: behind never counts", {{L"a", 50.0f, Racing}}, true, true, false, nullptr, kNone},
        {"ahead only: level does not count", {{L"a", 100.0f, Racing}}, true, true, false, nullptr, kNone},
        {"level counts as ahead otherwise", {{L"a", 100.0f, Racing}, {L"b", 99.0f, Racing}}, false, true, false, L"a",
         0.0f},
        {"a tie keeps the earlier", {{L"a", 130.0f, Racing}, {L"b", 130.0f, Racing}}, false, true, false, L"a", 30.0f},
        {"a tie behind keeps the earlier", {{L"a", 70.0f, Racing}, {L"b", 70.0f, Racing}}, false, true, false, L"a",
         -30.0f},
        {"traffic left out", {{L"t", 110.0f, Traffic}, {L"a", 150.0f, Racing}}, false, false, false, L"a", 50.0f},
        {"traffic taken in", {{L"t", 110.0f, Traffic}, {L"a", 150.0f, Racing}}, false, true, false, L"t", 10.0f},
        {"a disabled car", {{L"d", 110.0f, Disabled}, {L"a", 150.0f, Racing}}, false, true, false, L"a", 50.0f},
        {"a car under its AI substitute", {{L"d", 110.0f, UnderAI}}, false, true, false, nullptr, kNone},
        {"a car whose controller is off", {{L"d", 110.0f, Inactive}}, false, true, false, nullptr, kNone},
        {"a road-race finisher", {{L"d", 110.0f, Completed}, {L"a", 90.0f, Racing}}, false, true, true, L"a", -10.0f},
        {"a finisher outside road races", {{L"d", 110.0f, Completed}}, false, true, false, L"d", 10.0f},
    };
    for (const ClosestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the cars of the previous case and keeps the owner, whom the search has to pass
        // over. With nobody else in the list the answer is null.
        m_Race.drivers.assign(1, m_Owner);
        m_Race.completed.clear();
        m_Race.roadRace = c.roadRace;
        // Shares ownership of the cars for the whole case, so the pointer that the search returns
        // stays valid while it is examined.
        std::vector<boost::shared_ptr<Driver>> made;
        for (const CarSpec& spec : c.cars) {
            // Both branches have to give the same pointer type, hence the conversion of the
            // traffic car.
            boost::shared_ptr<RaycastDriver> car = spec.kind == Traffic
                                                       ? boost::shared_ptr<RaycastDriver>(
                                                             m_Cars.Make<TrafficCar>(spec.name, spec.distance))
                                                       : m_Cars.Make(spec.name, spec.distance);
            // Each of these kinds is ruled out by a different test in the search: the actor
            // switched off, the AI controller in charge, or the controller not active.
            if (spec.kind == Disabled)
                car->GetActor()->SetEnabled(false);
            if (spec.kind == UnderAI)
                car->SetController(car->GetAIController());
            if (spec.kind == Inactive)
                car->GetController()->SetActive(false);
            // Finishing is recorded with the race and not on the car, so the same car counts again
            // when the race is not a road race.
            if (spec.kind == Completed)
                m_Race.completed.insert(car.get());
            m_Race.drivers.push_back(car);
            made.push_back(car);
        }
        float distance = 0.0f;
        const Driver* found = m_Gadget->GetClosestOpponent(c.aheadOnly, c.includeTraffic, &distance);
        // The search returns the base type and the name is read from the derived one. The
        // assertion below fails both for nobody and for a driver of another type.
        const RaycastDriver* racer = dynamic_cast<const RaycastDriver*>(found);
        if (c.expected) {
            ASSERT_NE(racer, nullptr);
            EXPECT_EQ(racer->GetName(), qx::String(c.expected));
        } else {
            EXPECT_EQ(found, nullptr);
        }
        EXPECT_FLOAT_EQ(distance, c.distance);
        // The distance is optional.
        EXPECT_EQ(m_Gadget->GetClosestOpponent(c.aheadOnly, c.includeTraffic), found);
    }
}

TEST_F(PowerUpTest, TheBestRankedOpponentOfARoadRaceMayBeTheOwner)
{
    m_Race.roadRace = true;
    const boost::shared_ptr<RaycastDriver> second = Add(L"second", 90.0f);
    const boost::shared_ptr<RaycastDriver> finished = Add(L"finished", 300.0f);
    const boost::shared_ptr<TrafficCar> traffic = m_Cars.Make<TrafficCar>(L"traffic", 120.0f);
    m_Race.drivers.push_back(traffic);
    // Lower is better and 0 leads. The finisher and the traffic car both have the best ranking, so
    // finding second at 1 shows that they are left out.
    m_Race.rankings = {{m_Owner.get(), 2u}, {second.get(), 1u}, {finished.get(), 0u}, {traffic.get(), 0u}};
    m_Race.completed.insert(finished.get());

    std::string log = CapturedStderr([&] { EXPECT_EQ(m_Gadget->GetBestRankedOpponent(), second.get()); });
    EXPECT_EQ(log.find("its own driver"), std::string::npos) << log;

    // The owner leads: it is the answer, with a log line.
    m_Race.rankings[m_Owner.get()] = 0u;
    // The owner takes part in this search, unlike in the closest-opponent one, so callers have to
    // be ready to get their own driver back. The 2 in the log line is the jammer's id.
    log = CapturedStderr([&] { EXPECT_EQ(m_Gadget->GetBestRankedOpponent(), m_Owner.get()); });
    EXPECT_NE(log.find("GetBestRankedOpponent: gadget 2 answers its own driver"), std::string::npos) << log;

    // Ties keep the earlier; the ranking compares unsigned.
    m_Race.rankings[m_Owner.get()] = 1u;
    EXPECT_EQ(m_Gadget->GetBestRankedOpponent(), m_Owner.get());
    // As an unsigned number this is 4294967295, the worst possible ranking. A signed comparison
    // would put the owner in front.
    m_Race.rankings[m_Owner.get()] = static_cast<uint32_t>(-1);
    EXPECT_EQ(m_Gadget->GetBestRankedOpponent(), second.get());

    // Outside road races: the closest either way, traffic included.
    m_Race.roadRace = false;
    // The traffic car is 20 m ahead and the finisher 200 m. The car named second is only 10 m
    // away, but behind, so it loses.
    EXPECT_EQ(m_Gadget->GetBestRankedOpponent(), traffic.get());
}

TEST_F(PowerUpTest, TheWrongWayIsTheRoadRacesForRacersAndTheDirectionOtherwise)
{
    // In each case the race's word and the car's direction disagree, so the answer shows which of
    // the two was used.
    const struct {
        const char* name;
        bool roadRace;
        bool traffic;
        bool raceSaysWrongWay;
        bool backwards;
        bool expected;
    } cases[] = {
        {"road race: the race says so", true, false, true, false, true},
        {"road race: the race says not, facing back", true, false, false, true, false},
        {"road race traffic: its direction", true, true, true, false, false},
        {"road race traffic facing back", true, true, false, true, true},
        {"another race: its direction", false, false, true, false, false},
        {"another race, facing back", false, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Race.roadRace = c.roadRace;
        // The set holds plain pointers. A new car could get the address of an earlier one and
        // inherit its entry.
        m_Race.wrongWay.clear();
        const boost::shared_ptr<RaycastDriver> car =
            c.traffic ? boost::shared_ptr<RaycastDriver>(m_Cars.Make<TrafficCar>(L"car", 50.0f, c.backwards))
                      : m_Cars.Make(L"car", 50.0f, c.backwards);
        if (c.raceSaysWrongWay)
            m_Race.wrongWay.insert(car.get());
        EXPECT_EQ(m_Gadget->IsOpponentGoingTheWrongWay(car.get()), c.expected);
    }
    EXPECT_FALSE(m_Gadget->IsOpponentGoingTheWrongWay(nullptr));
}

TEST_F(PowerUpTest, AnObjectMayGoOnceTheDriverIsPastItByTheMargin)
{
    // The gap is counted in the driver's own direction and has to be greater than the margin. A
    // car at 200 is 50 m past an object at 150: enough for 40, not for 50 or 60. Driving
    // backwards, the car at 100 is the one that is 50 m past.
    const struct {
        const char* name;
        float driverAt;
        bool backwards;
        float objectAt;
        float margin;
        bool expected;
    } cases[] = {
        {"past by more than the margin", 200.0f, false, 150.0f, 40.0f, true},
        {"past by less than the margin", 200.0f, false, 150.0f, 60.0f, false},
        {"past by exactly the margin", 200.0f, false, 150.0f, 50.0f, false},
        {"still before it", 100.0f, false, 150.0f, 10.0f, false},
        {"wrong way, past it backwards", 100.0f, true, 150.0f, 40.0f, true},
        {"wrong way, not yet there", 200.0f, true, 150.0f, 40.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const boost::shared_ptr<Driver> car = m_Cars.Make(L"car", c.driverAt, c.backwards);
        // The shared and the plain pointer versions have to agree on every case.
        EXPECT_EQ(m_Gadget->CanDespawnObject(car, c.objectAt, c.margin), c.expected);
        EXPECT_EQ(m_Gadget->CanDespawnObject(car.get(), c.objectAt, c.margin), c.expected);
    }
    // Nobody to wait for.
    EXPECT_TRUE(m_Gadget->CanDespawnObject(boost::shared_ptr<Driver>(), 0.0f, 1000.0f));
    // A driver that was never placed on a path does not keep the object either, whatever the
    // margin.
    const boost::shared_ptr<RaycastDriver> bare = boost::make_shared<RaycastDriver>(L"bare", false);
    EXPECT_TRUE(m_Gadget->CanDespawnObject(bare.get(), 0.0f, 1000.0f));
}

TEST_F(PowerUpTest, AnObjectMayGoOnceTheDriversBodyIsOutsideTheRadius)
{
    const boost::shared_ptr<Driver> car = Add(L"car", 0.0f);
    // A 3-4-5 triangle puts the body exactly 5 m from the origin. A radius of 4.9 leaves it
    // outside, while 5.0 does not, since standing on the edge still counts as inside.
    car->GetRigidBody()->SetPosition(Vectormath::Aos::Vector3(3.0f, 0.0f, 4.0f));
    const Vectormath::Aos::Vector3 origin(0.0f);
    EXPECT_TRUE(m_Gadget->CanDespawnObject(car, origin, 4.9f));
    EXPECT_FALSE(m_Gadget->CanDespawnObject(car, origin, 5.0f));
    EXPECT_FALSE(m_Gadget->CanDespawnObject(car, origin, 6.0f));
    // As with path distances, no driver means nothing to wait for, even with a radius that would
    // have kept the object.
    EXPECT_TRUE(m_Gadget->CanDespawnObject(boost::shared_ptr<Driver>(), origin, 6.0f));
}

TEST_F(PowerUpTest, TheOwnersPositionFacingAndAnOpponentsTransform)
{
    const Vectormath::Aos::Vector3 position = m_Gadget->GetWorldPosition();
    EXPECT_FLOAT_EQ(position.getZ(), m_Owner->GetTrackPositionComponent()->worldPosition.getZ());
    const Vectormath::Aos::Vector3 facing = m_Gadget->GetWorldFacing();
    EXPECT_FLOAT_EQ(facing.getZ(), -1.0f);
    // Path distance runs along -z in these tests, so the owner at 100 m sits at z = -100.
    EXPECT_FLOAT_EQ(pu::PowerUp::GetOpponentTransform(m_Owner.get()).getTranslation().getZ(), -100.0f);
    EXPECT_FLOAT_EQ(pu::PowerUp::GetOpponentTransform(nullptr).getTranslation().getZ(), 0.0f);

    // A gadget nobody owns, in the race of the cars' host.
    RecordingGadget loose(pu::Jammer);
    // Without an owner the gadget has no car to find its race through, so it is given the host
    // directly.
    loose.host = m_Cars.host.get();
    EXPECT_FLOAT_EQ(loose.GetWorldPosition().getX(), 0.0f);
    EXPECT_FLOAT_EQ(loose.GetWorldFacing().getZ(), -1.0f);
    EXPECT_FALSE(loose.GetAllDrivers().empty());
    // With no owner to leave out, the fixture's own car is an ordinary candidate and becomes the
    // answer.
    EXPECT_EQ(loose.GetClosestOpponent(false, true), m_Owner.get());
}

TEST_F(PowerUpTest, TheLocalDriversGadgetTellsTheHUDAndTheCameras)
{
    // The HUD hears about each start, with a flag that tells whether it is the local driver's. The
    // cameras hear only about the local driver, at the start and again at the end, which gives the
    // counts 1 and 2.
    const struct {
        const char* name;
        bool local;
        size_t hudAfterStart;
        size_t camerasAfterStart;
        size_t camerasAfterEnd;
    } cases[] = {
        {"the local driver's", true, 1, 1, 2},
        {"another driver's", false, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Race.hud.clear();
        m_Race.cameras.clear();
        // Set before Activate, because the start report already depends on who the local driver
        // is.
        m_Race.local = c.local ? m_Owner.get() : nullptr;
        m_Gadget->Activate();
        ASSERT_EQ(m_Race.hud.size(), c.hudAfterStart);
        EXPECT_EQ(m_Race.hud[0].id, 1124);
        EXPECT_EQ(m_Race.hud[0].powerUp, pu::Jammer);
        EXPECT_EQ(m_Race.hud[0].flag, c.local);
        ASSERT_EQ(m_Race.cameras.size(), c.camerasAfterStart);
        m_Gadget->Deactivate();
        // A second call (the state's) reports nothing more.
        m_Gadget->Deactivate();
        ASSERT_EQ(m_Race.cameras.size(), c.camerasAfterEnd);
        if (c.local) {
            EXPECT_EQ(m_Race.cameras[0].id, 1124);
            EXPECT_TRUE(m_Race.cameras[0].flag);
            EXPECT_EQ(m_Race.cameras[1].id, 1125);
            EXPECT_EQ(m_Race.cameras[1].name, L"_DeactivatedPowerUpEvent");
            EXPECT_TRUE(m_Race.cameras[1].flag);
        }
        // The end of the effect is not reported to the HUD, so its count is the same as after the
        // start.
        EXPECT_EQ(m_Race.hud.size(), c.hudAfterStart);
        // Starting the gadget directly does not count as an activation; the count becomes 1 when
        // it is started through its PowerUpState.
        EXPECT_EQ(m_Gadget->GetActivationCount(), 0);
    }
    // The hooks ran in order around the reports.
    const std::vector<std::string> expected = {"activate", "activated vo", "deactivate"};
    // The list has grown over both cases, so only the last round is compared. Had the repeated
    // Deactivate reached the hook, the round would end with two entries for it.
    const std::vector<std::string> last(m_Gadget->calls.end() - 3, m_Gadget->calls.end());
    EXPECT_EQ(last, expected);
}

TEST_F(PowerUpTest, ACancelEndsTheGadgetsEffectOnEveryDriverOwnerIncluded)
{
    const boost::shared_ptr<RaycastDriver> other = Add(L"other", 150.0f);
    for (const boost::shared_ptr<RaycastDriver>& driver : {m_Owner, other}) {
        // The effects are set by hand on both drivers, the slick's as a control that has to
        // survive the cancel.
        driver->SetPowerUpEffectActive(pu::Jammer, true);
        driver->SetPowerUpEffectActive(pu::OilSlick, true);
    }
    m_Gadget->Activate();
    m_Gadget->Cancel();
    for (const boost::shared_ptr<RaycastDriver>& driver : {m_Owner, other}) {
        SCOPED_TRACE(std::string(driver->GetName().begin(), driver->GetName().end()));
        EXPECT_FALSE(driver->IsPowerUpEffectActive(pu::Jammer));
        // Only this gadget's id.
        EXPECT_TRUE(driver->IsPowerUpEffectActive(pu::OilSlick));
    }
    EXPECT_FALSE(m_Gadget->IsActive());
    EXPECT_EQ(m_Gadget->calls.back(), "deactivate");

    // Outside a race the owner still drops its own effect.
    m_Race.drivers.clear();
    m_Owner->SetPowerUpEffectActive(pu::Jammer, true);
    // The owner is no longer in the race's list and the gadget is already inactive. The effect is
    // cleared all the same, so a cancel must not stop early for either reason.
    m_Gadget->Cancel();
    EXPECT_FALSE(m_Owner->IsPowerUpEffectActive(pu::Jammer));
}

TEST(PowerUpDebugLines, ALineGoesIntoTheSharedBatch)
{
    qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(pu::PowerUp::kDebugLineCapacity);
    ASSERT_NE(lines, nullptr);
    // The batch is shared and may already hold lines, so the check looks at the difference and not
    // at the total.
    const int before = lines->GetCount();
    pu::PowerUp::DrawLine(Vectormath::Aos::Vector3(0.0f), Vectormath::Aos::Vector3(1.0f), qx::Color());
    // One line adds two to the count, one for each of its ends.
    EXPECT_EQ(lines->GetCount(), before + 2);
}

}  // namespace
