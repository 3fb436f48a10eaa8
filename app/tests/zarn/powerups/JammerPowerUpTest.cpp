/*
 * Drives a jammer gadget through activation, timed updates, cancelling and animation triggers, and
 * checks what it does to the cars around its owner. The fixture puts the owner at the path's
 * origin, and each test adds cars at chosen distances to the same race. The jammer is called
 * directly, not through the owner's manager, so charge and cooldown do not hold it back. Results
 * are read from the recorded voice calls, the owner's posted event ids, the race's HUD log and the
 * effect flags on the cars. A derived fixture also supplies a clip table and a world, so that the
 * jammer's model can be followed.
 */
#include "zarn/powerups/JammerPowerUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "GadgetDoubles.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/World.h"
#include "qx/IEventListener.h"
#include "qx/VFS.h"
#include "support/MemoryFileSystem.h"
#include "support/OldFormatTree.h"
#include "zarn/car/effects/CarEffectStage.h"
#include "zarn/powerups/PowerUpManager.h"

namespace {

namespace pu = zarn::powerups;
using gadgettest::GadgetCars;
using gadgettest::RecordingGadget;
using gadgettest::RecordingRace;
using gadgettest::RecordingVoice;
using gadgettest::TrafficCar;
using pu::JammerPowerUp;
using zarn::car::RaycastDriver;

// A quarter second has an exact binary value, so sixteen steps add up to 4 s without rounding and
// the tests can check the very step on which the activity ends.
constexpr int kStepMilliseconds = 250;

// The ids a driver posted to its listeners.
class PostLog : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return false;
    }
    std::vector<int> ids;
};

// An EMP stand-in that names its target.
class AimedGadget : public RecordingGadget {
public:
    // The inherited finished flag stays false, so this gadget never ends its own activity; when it
    // stops, something else stopped it.
    AimedGadget() : RecordingGadget(pu::EMP) {}
    zarn::car::Driver* GetTarget() const override { return target; }
    zarn::car::Driver* target = nullptr;
};

// The owner, a racer at path distance 0 (the origin) with a voice and the
// jammer; cars are added along the path, their distance in metres.
class JammerPowerUpTest : public ::testing::Test {
protected:
    // The car comes first because the voice is added to its actor and the jammer to its manager.
    // The owner is also entered in the race, as it would be in play, so the jammer meets its own
    // car among the drivers.
    void SetUp() override
    {
        m_Owner = m_Cars.Make(L"owner", 0.0f);
        m_Voice = gadgettest::GiveVoice(*m_Owner);
        m_Owner->AddEventListener(&m_OwnerPosts);
        m_Jammer = boost::make_shared<JammerPowerUp>();
        m_State = gadgettest::GiveGadget(*m_Owner, m_Jammer);
        m_Race.drivers.push_back(m_Owner);
    }
    // The listener is a member declared after the owner and so is destroyed before it; unhooking
    // it here keeps the owner from holding a pointer to a dead object.
    void TearDown() override { m_Owner->RemoveEventListener(&m_OwnerPosts); }

    // The car faces down the path like the owner. It must be in the race's driver list as well as
    // in the scene, since the race is what hands the jammer its drivers.
    template <class D = RaycastDriver>
    boost::shared_ptr<D> Add(const wchar_t* name, float distance, bool cop = false)
    {
        boost::shared_ptr<D> car = m_Cars.Make<D>(name, distance, false, cop);
        m_Race.drivers.push_back(car);
        return car;
    }
    // Updates the jammer alone; other gadgets and the managers stand still meanwhile.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_Jammer->Update(qx::Timestep(kStepMilliseconds));
    }
    bool Posted(int id) const
    {
        for (int each : m_OwnerPosts.ids)
            if (each == id)
                return true;
        return false;
    }

    // Declared before the cars, which take its address on construction, and therefore also
    // destroyed after them.
    RecordingRace m_Race;
    GadgetCars m_Cars{&m_Race};
    boost::shared_ptr<RaycastDriver> m_Owner;
    // Points at the component on the owner's actor, so it can be used only while that actor lives.
    RecordingVoice* m_Voice = nullptr;
    PostLog m_OwnerPosts;
    boost::shared_ptr<JammerPowerUp> m_Jammer;
    boost::shared_ptr<pu::PowerUpState> m_State;
};

// Who stands where.
enum Kind { Racer, Traffic, Disabled, Player };

struct Car {
    Kind kind;
    float distance;
    // Expected after the activation, not part of the setup.
    bool jammed;
};

struct JamCase {
    const char* name;
    bool ownerIsPlayer;
    std::vector<Car> cars;
    // Expected outcome: true means event 1129 and a 4 s activity, false means event 1130 and no
    // time at all.
    bool success;
    // Whether one minimap event is expected on the HUD.
    bool miniMap;
};

// Both ranges exclude their limit: a racer at exactly 150 m is not jammed, and the player at
// exactly 300 m does not lose the minimap. The two effects are separate, so the player at 200 m
// keeps its gadgets yet counts as a success, while traffic at 100 m is jammed and still leaves a
// failure.
TEST_F(JammerPowerUpTest, CarsWithin150MetresAreJammedAndOnlyRacersOrThePlayerCountAsSuccess)
{
    const JamCase cases[] = {
        {"a racer within range", false, {{Racer, 100.0f, true}}, true, false},
        {"only traffic within range", false, {{Traffic, 100.0f, true}, {Racer, 200.0f, false}}, false, false},
        {"a racer at exactly 150 m", false, {{Racer, 150.0f, false}}, false, false},
        {"a disabled racer", false, {{Disabled, 20.0f, false}}, false, false},
        {"the player at 200 m: its minimap", false, {{Player, 200.0f, false}}, true, true},
        {"the player at exactly 300 m", false, {{Player, 300.0f, false}}, false, false},
        {"the player close by: jammed and its minimap", false, {{Player, 50.0f, true}}, true, true},
        {"the player's own jammer, a racer at 200 m", true, {{Racer, 200.0f, false}}, false, false},
        {"nobody else", false, {}, false, false},
    };
    for (const JamCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the cars of the case before from the race; they would otherwise be jammed again
        // and change this case's outcome.
        m_Race.drivers.assign(1, m_Owner);
        m_Race.hud.clear();
        // A case with a Player car replaces this below; without one and without a player owner,
        // the race has no player.
        m_Race.player = c.ownerIsPlayer ? m_Owner.get() : nullptr;
        m_OwnerPosts.ids.clear();
        m_Voice->calls.clear();
        std::vector<boost::shared_ptr<RaycastDriver>> cars;
        for (const Car& car : c.cars) {
            boost::shared_ptr<RaycastDriver> made =
                car.kind == Traffic ? boost::shared_ptr<RaycastDriver>(Add<TrafficCar>(L"traffic", car.distance))
                                    : Add(L"racer", car.distance);
            // A disabled actor is passed over even at 20 m, well inside the range.
            if (car.kind == Disabled)
                made->GetActor()->SetEnabled(false);
            if (car.kind == Player)
                m_Race.player = made.get();
            cars.push_back(made);
        }

        m_Jammer->Activate();
        for (size_t i = 0; i < cars.size(); ++i)
            EXPECT_EQ(cars[i]->IsPowerUpEffectActive(pu::Jammer), c.cars[i].jammed) << i;
        EXPECT_EQ(Posted(1129), c.success);
        EXPECT_EQ(Posted(1130), !c.success);
        // With 0 s remaining a failed jammer is still active here; its next update ends it.
        EXPECT_FLOAT_EQ(m_Jammer->GetRemaining(), c.success ? 4.0f : 0.0f);
        // Stops the test before the two indexed reads if fewer lines were recorded.
        ASSERT_GE(m_Voice->calls.size(), 2u);
        EXPECT_EQ(m_Voice->calls[0], "StartJammerSound");
        EXPECT_EQ(m_Voice->calls[1], c.success ? "vo jammer/activated 0" : "vo jammer/failed 2");

        // The minimap event is the minimap's class, not the loss of gadgets.
        std::vector<gadgettest::PostedEvent> miniMap;
        for (const gadgettest::PostedEvent& posted : m_Race.hud)
            if (posted.id == 1132)
                miniMap.push_back(posted);
        ASSERT_EQ(miniMap.size(), c.miniMap ? 1u : 0u);
        if (c.miniMap) {
            // Two event classes share the id 1132, so the id alone would also accept the one that
            // disables gadgets.
            EXPECT_EQ(miniMap[0].name, L"_PowerUpDisableMiniMapEvent");
            EXPECT_EQ(miniMap[0].powerUp, pu::Jammer);
            EXPECT_FALSE(miniMap[0].flag);
        }
        // Ends the activity so that the next case begins with a fresh activation; the logs this
        // fills are cleared at the top of the loop.
        m_Jammer->Deactivate();
    }
}

TEST_F(JammerPowerUpTest, ASuccessLastsTheDisableTimeAFailureOneStep)
{
    Add(L"racer", 100.0f);
    m_Jammer->Activate();
    // Sixteen steps use up exactly 4 s, and reaching zero is not yet the end. The seventeenth step
    // goes past it.
    Step(16);
    EXPECT_TRUE(m_Jammer->IsActive());
    m_Voice->calls.clear();
    Step();
    EXPECT_FALSE(m_Jammer->IsActive());
    const std::vector<std::string> end = {"StopJammerSound", "vo jammer/succeeded 1"};
    EXPECT_EQ(m_Voice->calls, end);

    // A failure ends on its first step, with the same end.
    m_Race.drivers.assign(1, m_Owner);
    // With the racer out of the race there is nobody to jam, so this activation fails. The log is
    // cleared afterwards to leave out the start sound and the failure line.
    m_Jammer->Activate();
    m_Voice->calls.clear();
    Step();
    EXPECT_FALSE(m_Jammer->IsActive());
    EXPECT_EQ(m_Voice->calls, end);
}

// One activation has to undo three things: the disabled state of the owner's other gadget, the EMP
// effect on the owner, and the EMPs of cops in range.
TEST_F(JammerPowerUpTest, TheOwnerBreaksFreeOfAnEMPAndEarnsTheLockBreak)
{
    // The owner's gadgets are disabled and an EMP holds it.
    const boost::shared_ptr<RecordingGadget> slick = boost::make_shared<RecordingGadget>(pu::OilSlick);
    const boost::shared_ptr<pu::PowerUpState> slickState = gadgettest::GiveGadget(*m_Owner, slick);
    slickState->Disable(10.0f);
    m_Owner->SetPowerUpEffectActive(pu::EMP, true);

    // Two cops with an EMP running, one aimed at the owner.
    const struct {
        const wchar_t* name;
        bool aimedAtOwner;
    } cops[] = {{L"aiming cop", true}, {L"other cop", false}};
    std::vector<boost::shared_ptr<AimedGadget>> emps;
    std::vector<boost::shared_ptr<RaycastDriver>> copCars;
    for (const auto& cop : cops) {
        boost::shared_ptr<RaycastDriver> car = Add(cop.name, 60.0f, true);
        boost::shared_ptr<AimedGadget> emp = boost::make_shared<AimedGadget>();
        // The second EMP aims at its own car, so it is running and in range but holds no lock on
        // the owner.
        emp->target = cop.aimedAtOwner ? m_Owner.get() : car.get();
        const boost::shared_ptr<pu::PowerUpState> state = gadgettest::GiveGadget(*car, emp);
        // The state charges in 10 s, so 100 s is more than enough; the short manager update then
        // comes before the activation is asked for.
        state->AddChargeSeconds(100.0f);
        car->GetPowerUpManager()->Update(qx::Timestep(1));
        ASSERT_TRUE(car->GetPowerUpManager()->ActivatePowerUp(pu::EMP));
        emps.push_back(emp);
        copCars.push_back(car);
    }

    m_Jammer->Activate();
    EXPECT_EQ(slickState->GetState(), pu::PowerUpState::Enabled);
    EXPECT_FALSE(m_Owner->IsAffectedByPowerUp(pu::EMP));
    int lockBreaks = 0;
    for (int id : m_OwnerPosts.ids)
        lockBreaks += id == JammerPowerUp::kEMPLockBrokenEventId ? 1 : 0;
    // Only the EMP aimed at the owner earns a lock break, although both are ended.
    EXPECT_EQ(lockBreaks, 1);
    // Both cops are jammed, which ends their EMPs.
    for (size_t i = 0; i < copCars.size(); ++i) {
        EXPECT_TRUE(copCars[i]->IsPowerUpEffectActive(pu::Jammer)) << i;
        EXPECT_FALSE(emps[i]->IsActive()) << i;
    }
}

TEST_F(JammerPowerUpTest, CancellingAnInactiveJammerStillEndsItsSoundAndPlaysItsLine)
{
    const boost::shared_ptr<RaycastDriver> victim = Add(L"victim", 100.0f);
    // Set by hand, so the cancel has to clear a flag that this jammer did not set through an
    // activation.
    victim->SetPowerUpEffectActive(pu::Jammer, true);
    m_Jammer->Cancel();
    const std::vector<std::string> expected = {"StopJammerSound", "vo jammer/succeeded 1"};
    EXPECT_EQ(m_Voice->calls, expected);
    EXPECT_FALSE(victim->IsPowerUpEffectActive(pu::Jammer));

    // While active the end runs twice: once by the deactivation, once more.
    m_Jammer->Activate();
    m_Voice->calls.clear();
    m_Jammer->Cancel();
    const std::vector<std::string> twice = {"StopJammerSound", "vo jammer/succeeded 1", "StopJammerSound",
                                            "vo jammer/succeeded 1"};
    EXPECT_EQ(m_Voice->calls, twice);
    EXPECT_FALSE(m_Jammer->IsActive());
}

// The activated call adds nothing to the log, because that line depends on the outcome and is
// played by the activation itself.
TEST_F(JammerPowerUpTest, VoiceLinesOfTheChargeCycle)
{
    m_Jammer->PlayChargedVO();
    m_Jammer->PlayRechargingVO();
    m_Jammer->PlayActivatedVO();
    const std::vector<std::string> expected = {"vo jammer/charged 2", "vo jammer/charging 2"};
    EXPECT_EQ(m_Voice->calls, expected);
}

TEST_F(JammerPowerUpTest, AModelThatDidNotLoadChangesNothingElse)
{
    // No clip file is mounted for this fixture, so the model object exists but has no animation
    // player.
    ASSERT_TRUE(m_Jammer->GetEffectModel());
    EXPECT_FALSE(m_Jammer->GetEffectModel()->animPlayer);
    Add(L"racer", 100.0f);
    m_Jammer->Activate();
    // Five seconds, past the 4 s activity, so updates run both while active and after it without a
    // player.
    Step(20);
    m_Jammer->OnAnimTrigger(L"EndActivate", nullptr);
    EXPECT_FALSE(m_Jammer->IsActive());
}

// The model's clip table alone (no mesh file): its "ACTIVATE" clip runs
// frames 0 to 150 at 25 a second, 6 s, and ends with "EndActivate".
std::string RadarJamClipTable()
{
    using qx::testsupport::OldFormatTree;
    // Built from the inside out: the trigger sits in the channel, the channel in the model and the
    // model in the root.
    OldFormatTree channel("channel");
    channel.Text("id", "ACTIVATE")
        .U16("startframe", 0)
        .U16("endframe", 150)
        .Bool("loop", false)
        .U16("blendTime", 0)
        .Bool("blendSnap", true)
        .Children("Children", {OldFormatTree("trigger").Text("id", "EndActivate").U16("atframe", 150)});
    const OldFormatTree model =
        OldFormatTree("model").F32("fps", 25.0f).Bool("blended", false).Children("Children", {channel});
    const std::vector<uint8_t> bytes = OldFormatTree("root").Children("Children", {model}).BuildFile();
    return std::string(bytes.begin(), bytes.end());
}

// Offers the effects a bare world to attach to and drops camera-space effects.
class WorldStage : public zarn::car::ICarEffectStage {
public:
    WorldStage() : world(new m3g::World()) {}
    m3g::World* GetRaceWorld() override { return world.get(); }
    void AddCameraSpaceEffect(const boost::shared_ptr<zarn::cameras::CameraSpaceEffect>&) override {}

    midp::ReferenceCountedPointer<m3g::World> world;
};

class JammerModelTest : public JammerPowerUpTest {
protected:
    // The file and the stage must be in place before the base SetUp, which creates the jammer
    // whose model needs them.
    void SetUp() override
    {
        m_Files = boost::make_shared<qx::testsupport::MemoryFileSystem>();
        m_Files->AddFile(L"/published/models/cars/fx_radarjam.bin", RadarJamClipTable());
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(m_Files, L"/", L"/", qx::VFS::ReadOnly);
        m_Cars.host->effectStage = &m_Stage;
        JammerPowerUpTest::SetUp();
    }
    void TearDown() override
    {
        JammerPowerUpTest::TearDown();
        m_Jammer.reset();
        m_State.reset();
        // The stage belongs to this derived fixture and is destroyed before the base's cars and
        // their host, so the host must let go of it first.
        m_Cars.host->effectStage = nullptr;
        // The cache and the file system outlive the fixture; left filled, they could give the clip
        // to a test that expects no model.
        AnimData3D::ClearCache();
        qx::VFS::GetVFS()->Clear();
    }
    Model& TheModel() { return *m_Jammer->GetEffectModel(); }
    // The root group hangs directly in the world, so its own translation is its place there: a car
    // at path distance 30 gives -30.
    float ModelZ()
    {
        m3g::Transform transform;
        TheModel().rootGroup->GetCompositeTransform(&transform);
        float x = 0.0f, y = 0.0f, z = 0.0f;
        transform.GetTranslate(&x, &y, &z);
        return z;
    }
    bool Shown() { return zarn::car::effectmodel::IsShown(&TheModel()); }

    boost::shared_ptr<qx::testsupport::MemoryFileSystem> m_Files;
    WorldStage m_Stage;
};

// Timeline: the first step reaches 0.25 s, sixteen more 4.25 s, when the activity is over, one
// more 4.5 s, and the last eight 6.5 s, past the clip's end at 6 s.
TEST_F(JammerModelTest, TheModelFollowsTheCarAndPlaysItsClipOutAfterTheActivity)
{
    ASSERT_TRUE(TheModel().animPlayer);
    // The clip's end reaches the jammer through this listener, which is how it learns when to hide
    // the model.
    EXPECT_EQ(TheModel().animPlayer->triggerListener, m_Jammer.get());
    EXPECT_FALSE(Shown());

    Add(L"racer", 100.0f);
    m_Jammer->Activate();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(TheModel().rootGroup->GetParent(), m_Stage.world.get());
    EXPECT_EQ(std::string(TheModel().animPlayer->currentAnimId.begin(), TheModel().animPlayer->currentAnimId.end()),
              "ACTIVATE");

    // The car moves on; the model goes with it.
    GadgetCars::Place(*m_Owner, 30.0f);
    Step();
    EXPECT_FLOAT_EQ(ModelZ(), -30.0f);

    // The activity ends after 4 s; the 6 s clip plays on, then hides it.
    Step(16);
    EXPECT_FALSE(m_Jammer->IsActive());
    EXPECT_TRUE(Shown());
    GadgetCars::Place(*m_Owner, 60.0f);
    Step();
    // The model is still moved with the car by updates after the activity has ended.
    EXPECT_FLOAT_EQ(ModelZ(), -60.0f);
    Step(8);
    EXPECT_FALSE(Shown());

    // Another activation shows it again, in the world once.
    m_Jammer->Activate();
    EXPECT_TRUE(Shown());
    // The model was already put in the world by the first activation and must not be added twice.
    EXPECT_EQ(m_Stage.world->GetChildCount(), 1);
    // Other triggers are no end; a cancel hides it at once.
    m_Jammer->OnAnimTrigger(L"EndLoop", TheModel().animPlayer.get());
    EXPECT_TRUE(Shown());
    m_Jammer->Cancel();
    EXPECT_FALSE(Shown());
}

}  // namespace
