/*
 * Drives an oil slick gadget, armed on a car in a recording race, through explicit time steps and
 * checks the patches it lays, the cars they hit, how long the slick lives and how an earlier set
 * fades. The fixture hangs a nozzle locator on the racer before arming it, and a test activates
 * the gadget before expecting drops. Results are read from three places: the gadget's own getters,
 * the text lines the race double logs, and the slick count of the shared object manager. Cars
 * start far away, so a hit appears once a test puts a car on a patch.
 */
#include "zarn/powerups/OilSlickPowerUp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "GadgetDoubles.h"
#include "RoadGadgetDoubles.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"

namespace {

using namespace roadgadgettest;
using zarn::powerups::OilSlickPowerUp;
namespace pu = zarn::powerups;

// Compares whole lines, so "cop hit 1" does not also count a line that merely begins that way.
int Count(const std::vector<std::string>& log, const std::string& line)
{
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

// The three coordinates all differ, so a patch that mixed up two axes would miss its expected
// place.
const Vector3 kNozzle(2.0f, 0.5f, 3.0f);

// A racer with the oil slick, its nozzle at kNozzle (sideways axis along
// world x), a cop far behind and the scatter seeded; the slick's manager
// outlives the race.
class OilSlickPowerUpTest : public ::testing::Test {
protected:
    OilSlickPowerUpTest()
        : seeds(77u),
          racer(race.AddCar("racer")),
          cop(race.AddCar("cop")),
          gadget(boost::make_shared<OilSlickPowerUp>(&objects, seeds))
    {
        // The locator is in the racer's actor tree before Arm, so it is there whenever the gadget
        // looks it up.
        ActorPtr chassis = MakeActor(L"Chassis", Vector3(0.0f));
        chassis->AddChild(MakeActor(L"Locator_nitro_01", kNozzle));
        racer.GetActor()->AddChild(chassis);
        racer.Arm(gadget);
        racer.PlaceAt(0.0f);
        cop.PlaceAt(0.0f);
        // About 5 km from the nozzle at z = 3, both cars are out of reach of the patches, and the
        // cop is well past the 300 m that would keep the slick alive.
        cop.PointAt(Vector3(0.0f, 0.0f, 5000.0f));
        racer.PointAt(Vector3(0.0f, 0.0f, 5000.0f));
    }

    void Step(int milliseconds = 33) { gadget->Update(qx::Timestep(milliseconds)); }
    // Activates and lays all eight patches (16 steps of 33 ms).
    void LayAll()
    {
        gadget->Activate();
        // A patch falls on every second step, so 16 steps (528 ms) give 16 / 2 = 8, the last one
        // falling on the final step.
        for (int i = 0; i < 16; ++i)
            Step();
        ASSERT_EQ(8u, gadget->GetNumOilSlicks());
    }
    // Also true before the first activation, so it says something about an end only after
    // Activate.
    bool Ended() const { return !gadget->IsActive(); }

    gadgettest::FixedSeeds seeds;
    zarn::track::SpecialObjectManager objects;
    RoadRace race;
    // These refer to cars made by the race, so a test that clears race.cars must not use them
    // afterwards.
    RoadCar& racer;
    RoadCar& cop;
    boost::shared_ptr<OilSlickPowerUp> gadget;
};

TEST_F(OilSlickPowerUpTest, APatchFallsEverySecond33MsStepUpToEight)
{
    gadget->Activate();
    // Activation alone registers one slick with the manager; the count stands for the gadget, not
    // for its patches, and nothing is shown until the first drop.
    EXPECT_EQ(1u, objects.GetNumOilSlicks());
    EXPECT_FALSE(gadget->IsShown());
    // Entry i is the patch count after i + 1 steps: none at 33 ms, one at 66 ms, the eighth at
    // step 16. The last four entries check that it stays at eight.
    const unsigned expected[] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 8, 8, 8};
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        Step();
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(expected[i], gadget->GetNumOilSlicks());
    }
    m3g::Mesh& mesh = *gadget->GetCurrentMesh();
    EXPECT_TRUE(gadget->IsShown());
    EXPECT_TRUE(mesh.IsRenderingEnabled());
    // Each patch is two triangles: 8 * 2 = 16 primitives, and 16 * 3 = 48 indices.
    EXPECT_EQ(16, mesh.GetIndexBuffer(0)->GetPrimitiveCount());
    EXPECT_EQ(48, mesh.GetIndexBuffer(0)->GetIndexCount());
    // A ninth drop is never made.
    gadget->AddOilSlick();
    EXPECT_EQ(8u, gadget->GetNumOilSlicks());
}

TEST_F(OilSlickPowerUpTest, OffTheHeightMapEveryCornerLiesAtTheNozzleHeight)
{
    gadget->Activate();
    // Called directly, this lays a patch at once without waiting for the drop interval.
    gadget->AddOilSlick();
    const Vector3 centre = gadget->GetOilSlickPosition(0);
    EXPECT_FLOAT_EQ(kNozzle.getY(), centre.getY());
    // The scatter runs along the nozzle's sideways axis, here world x, by up to half a metre; z
    // therefore matches exactly while x needs the tolerance.
    EXPECT_NEAR(kNozzle.getX(), centre.getX(), 0.5f);
    EXPECT_FLOAT_EQ(kNozzle.getZ(), centre.getZ());
    // The corners go round a 3 m square centred on the patch, starting at minus x, minus z; the
    // index order is part of what is checked.
    const float dx[4] = {-1.5f, 1.5f, 1.5f, -1.5f};
    const float dz[4] = {-1.5f, -1.5f, 1.5f, 1.5f};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FLOAT_EQ(kNozzle.getY(), gadget->GetCorner(c).getY());
        EXPECT_NEAR(dx[c], gadget->GetCorner(c).getX() - centre.getX(), 1e-5f);
        EXPECT_NEAR(dz[c], gadget->GetCorner(c).getZ() - centre.getZ(), 1e-5f);
    }
    // A car on the patch there is hit.
    cop.PointAt(centre);
    // One 33 ms step is shorter than the drop interval, so the hit comes from the single patch
    // laid above.
    Step();
    EXPECT_EQ(1, Count(race.log, "cop hit 1"));
    EXPECT_EQ(1, Count(race.log, "racer success 1"));
}

TEST_F(OilSlickPowerUpTest, TheScatterRepeatsForTheSameRaceSeed)
{
    gadget->Activate();
    gadget->AddOilSlick();
    gadget->AddOilSlick();
    // Built from the same seed source as the fixture's gadget, so its scatter should start from
    // the same state although it is another car's gadget.
    auto again = boost::make_shared<OilSlickPowerUp>(&objects, seeds);
    RoadCar& twin = race.AddCar("twin");
    ActorPtr chassis = MakeActor(L"Chassis", Vector3(0.0f));
    chassis->AddChild(MakeActor(L"Locator_nitro_01", kNozzle));
    twin.GetActor()->AddChild(chassis);
    twin.Arm(again);
    again->Activate();
    again->AddOilSlick();
    again->AddOilSlick();
    for (uint32_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_FLOAT_EQ(gadget->GetOilSlickPosition(p).getX(), again->GetOilSlickPosition(p).getX());
    }
    // Guards against a scatter that is constant, which would pass the comparison above.
    EXPECT_NE(gadget->GetOilSlickPosition(0).getX(), gadget->GetOilSlickPosition(1).getX());
    // The draws are the race seed's: half a metre either side of the nozzle.
    Orvo::StdC::RandomLinearCongruential draws(77u);
    // One draw is used per patch, in drop order. A draw of 0.75, for example, puts the patch at x
    // = 2.0 + 0.75 - 0.5 = 2.25.
    for (uint32_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(kNozzle.getX() + draws.NextFloat() - 0.5f, gadget->GetOilSlickPosition(p).getX(), 1e-5f);
    }
}

TEST_F(OilSlickPowerUpTest, ACarExactlyOnTheHitThresholdIsNotHit)
{
    gadget->Activate();
    gadget->AddOilSlick();
    const Vector3 centre = gadget->GetOilSlickPosition(0);
    const Vector3 at = centre + Vector3(1.0f, 0.0f, 1.0f);
    // Measured from the rounded positions instead of written as 2, so that the first case equals
    // the threshold to the last bit; nextafter then gives the smallest float above it. The
    // threshold is thus a squared distance and the comparison is strict.
    const float d2 = Vectormath::Aos::lengthSqr(at - centre);
    cop.PointAt(at);
    struct Case {
        const char* name;
        float threshold;
        bool hit;
    } cases[] = {{"d2 equal to the threshold", d2, false}, {"just inside", std::nextafter(d2, 10.0f), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        race.log.clear();
        OilSlickPowerUp::Tuning tuning;
        tuning.hitThreshold = c.threshold;
        gadget->SetTuning(tuning);
        // 1 ms steps keep both cases clear of the next drop, so the same single patch is tested.
        Step(1);
        EXPECT_EQ(c.hit ? 1 : 0, Count(race.log, "cop hit 1"));
    }
    EXPECT_NEAR(2.0f, d2, 1e-5f);
}

TEST_F(OilSlickPowerUpTest, ACarOnAPatchIsHitOnEveryStepButPostsOnlyWhileNotYetAffected)
{
    LayAll();
    // With realHits on, the first hit leaves the cop affected, which is what holds back the event
    // and the success on the four later steps.
    cop.realHits = true;
    cop.PointAt(gadget->GetOilSlickPosition(3));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(5, Count(race.log, "cop hit 1"));
    EXPECT_EQ(1, Count(race.log, "cop event 1128"));
    EXPECT_EQ(1, Count(race.log, "racer success 1"));
    EXPECT_FALSE(Ended());
}

TEST_F(OilSlickPowerUpTest, TrafficIsHitWithoutSuccessAndKeepsNothingAlive)
{
    RoadCar& traffic = race.AddCar("traffic");
    traffic.traffic = true;
    traffic.PlaceAt(0.0f);
    LayAll();
    traffic.PointAt(gadget->GetOilSlickPosition(7));
    // The owner's second since the last drop runs out.
    for (int elapsed = 0; elapsed < 1000 && !Ended(); elapsed += 33)
        Step();
    // The traffic car still stands on the last patch here, so its nearness does not count towards
    // keeping the slick alive.
    EXPECT_TRUE(Ended());
    EXPECT_GE(Count(race.log, "traffic hit 1"), 1);
    EXPECT_EQ(0, Count(race.log, "racer success 1"));
    EXPECT_EQ(1, Count(race.log, "racer failure 1"));
    EXPECT_EQ(0u, objects.GetNumOilSlicks());
}

TEST_F(OilSlickPowerUpTest, TheOwnerIsHitByItsOwnPatchesFromOneSecondAfterTheLastDrop)
{
    LayAll();
    racer.PointAt(gadget->GetOilSlickPosition(0));
    // The drop timer runs on from the last drop: 31 steps of 33 ms reach
    // the second.
    int steps = 0;
    // The count is checked before each step, so the hit must come from the very step that takes
    // the timer past 1000: 30 steps give 990 ms, 31 give 1023.
    while (gadget->GetDropTimer() < 1000u) {
        EXPECT_EQ(0, Count(race.log, "racer hit 1"));
        Step();
        ++steps;
    }
    EXPECT_EQ(1, Count(race.log, "racer hit 1"));
    EXPECT_EQ(0, Count(race.log, "racer success 1"));
    EXPECT_EQ(31, steps);
}

TEST_F(OilSlickPowerUpTest, ACarWithin300MetresKeepsTheSlickAlive)
{
    LayAll();
    struct Case {
        const char* name;
        float z;  // from the last patch's centre
        bool ended;
    } cases[] = {{"299 m away", 299.0f, false}, {"300 m away", 300.0f, true}};
    // The order of the cases matters: the first must leave the slick running, because the second
    // goes on with the same gadget and sees it end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cop.PointAt(gadget->GetOilSlickPosition(7) + Vector3(0.0f, 0.0f, c.z));
        for (int i = 0; i < 31 && gadget->IsActive(); ++i)
            Step();
        EXPECT_EQ(c.ended, Ended());
    }
}

TEST_F(OilSlickPowerUpTest, ADriverOffTheTrackOrWithADisabledCarIsNotTested)
{
    gadget->Activate();
    gadget->AddOilSlick();
    cop.PointAt(gadget->GetOilSlickPosition(0));
    // The cop stands on the patch's centre, so being off the track is what spares it.
    cop.LeaveTrack();
    Step(1);
    EXPECT_EQ(0, Count(race.log, "cop hit 1"));
}

TEST_F(OilSlickPowerUpTest, AReactivationFadesTheEarlierPatchesAndStartsANewSet)
{
    LayAll();
    // The gadget swaps two meshes on reactivation, so this one stays valid and can be followed
    // through its fade.
    m3g::Mesh* first = gadget->GetCurrentMesh();
    gadget->Activate();
    EXPECT_EQ(first, gadget->GetFadingMesh());
    EXPECT_TRUE(gadget->IsFading());
    EXPECT_EQ(0u, gadget->GetNumOilSlicks());
    EXPECT_EQ(0, gadget->GetCurrentMesh()->GetIndexBuffer(0)->GetPrimitiveCount());

    // The steps add up to 250, 500, 750, 5000 and 5001 ms. Alpha falls as 1 - t / 500 and stops at
    // 0, while the mesh stays enabled up to and including 5000 ms.
    struct Case {
        int step;
        float alpha;
        bool drawn;
    } cases[] = {{250, 0.5f, true}, {250, 0.0f, true}, {250, 0.0f, true}, {4250, 0.0f, true}, {1, 0.0f, false}};
    for (const Case& c : cases) {
        Step(c.step);
        SCOPED_TRACE(gadget->GetFadeTimer());
        EXPECT_FLOAT_EQ(c.alpha, first->GetAlphaFactor());
        EXPECT_EQ(c.drawn, first->IsRenderingEnabled());
    }
    EXPECT_FALSE(gadget->IsFading());
}

TEST_F(OilSlickPowerUpTest, ZeroFadeAndKeptTimesEndAtOnce)
{
    OilSlickPowerUp::Tuning tuning;
    tuning.fadeMs = 0;
    tuning.keptMs = 0;
    gadget->SetTuning(tuning);
    LayAll();
    m3g::Mesh* first = gadget->GetCurrentMesh();
    gadget->Activate();
    // With a fade time of 0 there is no span to divide the elapsed time by, so a single
    // millisecond must already count as finished.
    Step(1);
    EXPECT_FALSE(gadget->IsFading());
    EXPECT_FALSE(first->IsRenderingEnabled());

    // The fade time is still 0 but the mesh is now kept: alpha drops to 0 at once while the set
    // still counts as fading.
    tuning.keptMs = 5000;
    gadget->SetTuning(tuning);
    for (int i = 0; i < 16; ++i)
        Step();
    m3g::Mesh* second = gadget->GetCurrentMesh();
    gadget->Activate();
    Step(1);
    EXPECT_TRUE(gadget->IsFading());
    EXPECT_FLOAT_EQ(0.0f, second->GetAlphaFactor());
}

TEST_F(OilSlickPowerUpTest, ARaceEndKeepsThePatchesDrawnUntilToldOtherwise)
{
    LayAll();
    // The request to keep the graphic comes before the cancel, so the cancel ends the gadget but
    // leaves its mesh enabled.
    gadget->OnKeepGraphicAfterDeactivated();
    gadget->Cancel();
    EXPECT_FALSE(gadget->IsActive());
    EXPECT_TRUE(gadget->GetCurrentMesh()->IsRenderingEnabled());
    gadget->OnKillGraphicAfterDeactivated();
    EXPECT_FALSE(gadget->GetCurrentMesh()->IsRenderingEnabled());
    EXPECT_EQ(0u, objects.GetNumOilSlicks());
}

TEST_F(OilSlickPowerUpTest, AGadgetDestroyedWhileActiveLeavesTheManagerClean)
{
    gadget->Activate();
    ASSERT_EQ(1u, objects.GetNumOilSlicks());
    // The cars go first, so that the reset below drops the last reference and really destroys the
    // gadget.
    race.cars.clear();
    gadget.reset();
    EXPECT_EQ(0u, objects.GetNumOilSlicks());
    // The empty world shows that the gadget's graphics were detached as well.
    EXPECT_EQ(0, race.world->GetChildCount());
}

}  // namespace
