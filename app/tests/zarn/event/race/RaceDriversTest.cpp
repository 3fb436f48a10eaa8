/*
 * Checks how a RaceComponent switches its cars between states, picks the player's car and
 * controllers, sets gadget charge times and takes in loaded cars. Tests build a DriversRig, which
 * holds a race, a scene and recorders, add cars through it, call the race and then read the cars,
 * the scene or the captured log. Table tests build a fresh rig per case where the race keeps
 * state, so one case cannot colour the next. Small doubles stand in for the AI controller, the
 * host and the driver loader. Gadget tests must load the power-ups before the charge times are
 * set, since the times are written into the loaded slots.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../RaceHostDouble.h"
#include "RaceDriversRig.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/ai/MultiplayerTestAIController.h"
#include "zarn/car/control/CutsceneCarController.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/simulation/IPowerUpChargeTimes.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/powerups/EMPPowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/traffic/TrafficDriver.h"

namespace zarn {
namespace event {
namespace {

using racetest::CarOptions;
using racetest::CarParts;
using racetest::DriversRig;

// A bit mask. The tests write most masks as hex literals, so that a case shows exactly which bits
// it sets.
typedef RaceComponent::DriverStateMod Mods;

// Which of a car's controllers is current, as an enum so that a case table can name it without
// holding a pointer to a car that is not built yet.
enum Current { kOwn, kAI, kCutscene, kNoController };

// Turns the enum into text, so that a failed comparison prints words instead of numbers. There is
// no default label, which lets a compiler warn when a new enumerator is left out.
const char* NameOf(Current current)
{
    switch (current) {
    case kOwn:
        return "own";
    case kAI:
        return "AI substitute";
    case kCutscene:
        return "cutscene";
    case kNoController:
        break;
    }
    return "none";
}

// Identifies the current controller by comparing pointers, not types. A null controller and one
// that matches none of the car's known controllers both come out as kNoController.
Current CurrentOf(const CarParts& car)
{
    const car::Driver::ControllerPtr& current = car.driver->GetController();
    // Must come first: a car without a cutscene controller has a null there, and a null current
    // controller would otherwise compare equal to it.
    if (!current)
        return kNoController;
    if (current == car.own)
        return kOwn;
    if (car.ai && current == car.ai)
        return kAI;
    if (current == car.driver->GetCutsceneController())
        return kCutscene;
    return kNoController;
}

// Tests the one bit and not the whole value, so other visibility bits do not change the answer.
bool IsVisible(const CarParts& car)
{
    return (car.driver->GetVisibility() & car::RaycastDriver::VisibilityVisible) != 0;
}

// How a car stands before the switch.
struct Start {
    // The defaults describe an ordinary running car: own controller, active, enabled, shown,
    // dynamic body, group 2. A case changes only what its bits are meant to act on.
    Current current = kOwn;
    bool active = true;
    // Read when the car is built, through CarOptions, and not by Prepare.
    bool aiSubstitute = true;
    bool disabled = false;
    bool hidden = false;
    bool kinematic = false;
    // Group 2 is also what bit 0x0100 sets, so a case for that bit has to start from group 0 to
    // show a change.
    int16_t group = 2;
};

// The complete state after the switch, not only the part a case is about, so a bit that also
// disturbs something else is caught.
struct Expect {
    Current current;
    bool active;
    // Tells the two deactivating bits apart: 0x0004 alone ends at 1.0, while 0x0006 ends at 0.0
    // because 0x0002 comes first in the group.
    float brake;
    // The on and off calls in the order they came. Enabled followed by disabled is a different
    // result from disabled alone, although the car ends up off both times.
    std::vector<std::string> switches;
    bool kinematic;
    int16_t group;
    bool visible;
};

// Brings a freshly added car into the start state. The order matters: the controller is chosen
// before it is activated or not, and the record of switches is cleared last. A start with kAI
// needs a car built with a substitute.
void Prepare(const CarParts& car, const Start& start)
{
    if (start.current == kAI)
        car.driver->SetController(car.ai);
    else if (start.current == kCutscene)
        car.driver->CreateCutsceneControllerAndSetCurrent();
    // Acts on whichever controller was made current above. For the parked start that is the AI
    // substitute.
    car.driver->GetController()->SetActive(start.active);
    if (start.disabled)
        car.driver->SetEnabled(false);
    if (start.hidden)
        car.driver->SetVisibility(false);
    if (start.kinematic)
        car.Body().EnableKinematic();
    // Comes after the enable, visibility and kinematic steps, so the case's group is the one that
    // stands when the race is called.
    car.Body().SetCollisionGroup(start.group);
    // Forgets the disabling done above. Without this, the 0x1000 case would see "disabled" before
    // the "enabled" it expects.
    car.Switches().switches.clear();
}

// Runs one mask per case on one car. The cases show the groups, each with its bits in order of
// precedence: 0x0001, 0x0002, 0x0004 for activity; 0x0008, 0x0010, 0x0020 for the controller;
// 0x0040, 0x0080 for the body; 0x0100, 0x0200 for the collision group. The pair 0x1000 and 0x2000
// is the exception: with both set, both are carried out, enable first.
TEST(RaceDriversTest, EachGroupOfBitsTakesItsFirstBitAndTheDisableBitSkipsTheCarsBody)
{
    Start inactive;
    inactive.active = false;
    // Without a substitute, bit 0x0008 has nothing to switch to, yet it still claims its group.
    // Mask 0x0038 therefore leaves the own controller current, although 0x0010 and 0x0020 are set
    // too.
    Start noSubstitute;
    noSubstitute.aiSubstitute = false;
    Start underAI;
    underAI.current = kAI;
    underAI.active = false;
    // Starts in group 0 so that the group can be seen to change. Enabling with 0x1000 alone is
    // expected to bring it to 2, while 0x3140 ends disabled and stays at 0.
    Start hiddenAndOff;
    hiddenAndOff.disabled = true;
    hiddenAndOff.hidden = true;
    hiddenAndOff.group = 0;
    // The opposite of the racing state in everything the mask sets. 0x15A1 splits into 0x1000
    // (enabled and shown), 0x0400 (no effect), 0x0100 (group 2), 0x0080 (dynamic), 0x0020 (own
    // controller) and 0x0001 (active), so a missed bit among those with an effect leaves a visible
    // difference.
    Start parked = underAI;
    parked.disabled = true;
    parked.hidden = true;
    parked.kinematic = true;
    parked.group = 0;
    Start kinematic;
    kinematic.kinematic = true;
    // Off but still in group 2. Bit 0x0200 would move a running car to group 0; here the group
    // must stay 2 and the car must stay hidden.
    Start offInGroupTwo;
    offInGroupTwo.disabled = true;
    offInGroupTwo.hidden = true;
    Start groupNone;
    groupNone.group = 0;

    const struct {
        const char* name;
        Start start;
        Mods mods;
        Expect expect;
    } cases[] = {
        {"0x0003: activation wins", inactive, 0x0003, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0006: deactivates without braking", Start(), 0x0006, {kOwn, false, 0.0f, {}, false, 2, true}},
        {"0x0004: deactivates and brakes", Start(), 0x0004, {kOwn, false, 1.0f, {}, false, 2, true}},
        {"0x0008 without substitute: nothing changes", noSubstitute, 0x0008, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0038 without substitute: cutscene and own bits unread",
         noSubstitute,
         0x0038,
         {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0008: the AI substitute, activated as it is made current",
         Start(),
         0x0008,
         {kAI, true, 0.0f, {}, false, 2, true}},
        {"0x0018: the AI substitute wins over the cutscene", Start(), 0x0018, {kAI, true, 0.0f, {}, false, 2, true}},
        {"0x0010: the cutscene controller", Start(), 0x0010, {kCutscene, true, 0.0f, {}, false, 2, true}},
        {"0x0020: back to the own controller", underAI, 0x0020, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x1000: enabled and shown", hiddenAndOff, 0x1000, {kOwn, true, 0.0f, {"enabled"}, false, 2, true}},
        {"0x3000 with body bits: enabled, then disabled, body left alone",
         hiddenAndOff,
         0x3000 | 0x0040 | 0x0100,
         {kOwn, true, 0.0f, {"enabled", "disabled"}, false, 0, false}},
        {"0x0040: kinematic", Start(), 0x0040, {kOwn, true, 0.0f, {}, true, 2, true}},
        {"0x0040 on a kinematic body: stays", kinematic, 0x0040, {kOwn, true, 0.0f, {}, true, 2, true}},
        {"0x00C0: kinematic wins", Start(), 0x00C0, {kOwn, true, 0.0f, {}, true, 2, true}},
        {"0x0080: dynamic", kinematic, 0x0080, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0080 on a dynamic body: stays", Start(), 0x0080, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0100: group 2", groupNone, 0x0100, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0300: group 2 wins", groupNone, 0x0300, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"0x0200: group 0", Start(), 0x0200, {kOwn, true, 0.0f, {}, false, 0, true}},
        {"0x0200 on a car that is off: group kept, not shown",
         offInGroupTwo,
         0x0200,
         {kOwn, true, 0.0f, {}, false, 2, false}},
        {"0x0C00: no effect", Start(), 0x0C00, {kOwn, true, 0.0f, {}, false, 2, true}},
        {"in-race 0x15A1 from the parked result state",
         parked,
         RaceComponent::kDriverStateRacing,
         {kOwn, true, 0.0f, {"enabled"}, false, 2, true}},
        {"result 10: the inactive AI substitute",
         Start(),
         RaceComponent::kDriverStateIdleAI,
         {kAI, false, 0.0f, {}, false, 2, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriversRig rig;
        CarOptions options;
        options.aiSubstitute = c.start.aiSubstitute;
        const CarParts car = rig.AddCar(L"car", options);
        Prepare(car, c.start);

        rig.race.race->SetStateForRaycastDriver(car.driver.get(), c.mods);

        EXPECT_EQ(std::string(NameOf(c.expect.current)), NameOf(CurrentOf(car)));
        // The next line dereferences the controller, so a null has to end the test here.
        ASSERT_TRUE(car.driver->GetController());
        EXPECT_EQ(c.expect.active, car.driver->GetController()->IsActive());
        EXPECT_FLOAT_EQ(c.expect.brake, car.Brake());
        EXPECT_EQ(c.expect.switches, car.Switches().switches);
        EXPECT_EQ(c.expect.kinematic, car.Body().IsKinematic());
        EXPECT_EQ(c.expect.group, car.Body().GetCollisionGroup());
        EXPECT_EQ(c.expect.visible, IsVisible(car));
        // A cutscene controller made and then dropped would not show in the current controller, so
        // its absence is checked directly.
        if (!c.start.aiSubstitute) {
            EXPECT_FALSE(car.driver->GetCutsceneController()) << "no cutscene controller was made";
        }
    }
}

// Asks for the cutscene controller several times and compares pointers. A second instance would
// break anything that still holds the first one.
TEST(RaceDriversTest, TheCutsceneControllerIsMadeOnceAndKeptCurrent)
{
    DriversRig rig;
    const CarParts car = rig.AddCar(L"car");
    rig.race.race->SetStateForRaycastDriver(car.driver.get(), 0x0010);
    const boost::shared_ptr<car::CutsceneCarController> cutscene = car.driver->GetCutsceneController();
    ASSERT_TRUE(cutscene);
    // 0x0012 is 0x0010 plus 0x0002: bits of different groups both take effect, so the controller
    // stays current and is then made inactive.
    rig.race.race->SetStateForRaycastDriver(car.driver.get(), 0x0012);
    EXPECT_EQ(cutscene, car.driver->GetController());
    EXPECT_FALSE(cutscene->IsActive()) << "kept current, then deactivated";
    // Goes back to the own controller in between, so the next call has to find the existing
    // cutscene controller when it is not the current one.
    rig.race.race->SetStateForRaycastDriver(car.driver.get(), 0x0020);
    rig.race.race->SetStateForRaycastDriver(car.driver.get(), 0x0010);
    EXPECT_EQ(cutscene, car.driver->GetCutsceneController());

    // A null driver must simply be survived. The capture keeps any message out of the test output,
    // and its text is not checked.
    qx::testsupport::CapturedStderr([&] { rig.race.race->SetStateForRaycastDriver(nullptr, 0x15A1); });
}

// Covers the call that switches the whole race. It picks one of two masks per car by whether the
// car is the local one, passes over drivers of another type, and reports the switch to the hook
// once, not once per car.
TEST(RaceDriversTest, TheLocalDriverTakesTheLocalModsTheOthersTheirsAndOtherDriversAreSkipped)
{
    DriversRig rig;
    CarOptions local;
    local.local = true;
    const CarParts player = rig.AddCar(L"player", local);
    const CarParts rival = rig.AddCar(L"rival");
    const CarParts cop = rig.AddCar(L"cop");
    // A driver of the race that is no raycast driver.
    const boost::shared_ptr<traffic::TrafficDriver> stranger = boost::make_shared<traffic::TrafficDriver>();
    // Added after the cars and never expected to change: its part is to be in the list while the
    // race walks it.
    rig.race.race->AddDriver(stranger);

    rig.race.race->SetDriverStates(RaceComponent::kDriverStateRacing, RaceComponent::kDriverStateIdleAI,
                                   RaceComponent::kTrafficUnchanged);

    EXPECT_EQ(player.own, player.driver->GetController());
    EXPECT_TRUE(player.own->IsActive());
    for (const CarParts* other : {&rival, &cop}) {
        EXPECT_EQ(other->ai, other->driver->GetController()) << other->driver->GetName();
        EXPECT_FALSE(other->ai->IsActive()) << other->driver->GetName();
    }
    ASSERT_EQ(1u, rig.race.recorder.driverStates.size()) << "the hook hears of the switch";
    EXPECT_EQ(RaceComponent::kDriverStateRacing, rig.race.recorder.driverStates[0].local);
    EXPECT_EQ(RaceComponent::kDriverStateIdleAI, rig.race.recorder.driverStates[0].others);

    // Without a scene the cars are still switched.
    rig.race.race->SetZARNScene(boost::shared_ptr<layers::ZARNScene>());
    // 0x0022 is 0x0020 plus 0x0002, own controller and inactive, the reverse of the AI substitute
    // the rival has now. The traffic state asks for a change too, but there is no scene to find
    // traffic in.
    rig.race.race->SetDriverStates(0x0022, 0x0022, RaceComponent::kTrafficOffAndStill);
    EXPECT_EQ(rival.own, rival.driver->GetController());
    EXPECT_FALSE(rival.own->IsActive());
    EXPECT_EQ(2u, rig.race.recorder.driverStates.size());
}

// The traffic state steers two things, whether the cars are on and whether they respawn. States 1
// and 4 set both, 2 and 3 only the respawn switch, and 0 neither. The start values differ from the
// expected ones wherever a state should act.
TEST(RaceDriversTest, TrafficStatesTwoAndThreeTouchOnlyTheRespawnSwitch)
{
    const struct {
        const char* name;
        RaceComponent::TrafficState state;
        bool carsOnBefore;
        bool spawningBefore;
        bool carsOnAfter;
        bool spawningAfter;
    } cases[] = {
        {"0: nothing", 0, false, true, false, true},
        {"1: cars on, respawn on", 1, false, false, true, true},
        {"2: respawn on only", 2, false, false, false, true},
        {"2 with the cars on: they stay on", 2, true, false, true, true},
        {"3: respawn off only", 3, true, true, true, false},
        {"4: cars off, respawn off", 4, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriversRig rig;
        const boost::shared_ptr<traffic::TrafficManager> traffic = rig.AddTraffic();
        // Makes sure the loop over the cars below has something to check; with an empty list it
        // would pass whatever the race did.
        ASSERT_EQ(7u, traffic->GetCars().size());
        traffic->SetTrafficEnabled(c.carsOnBefore);
        traffic->spawningEnabled = c.spawningBefore;

        rig.race.race->SetDriverStates(0, 0, c.state);

        EXPECT_EQ(c.spawningAfter, traffic->spawningEnabled);
        for (const traffic::TrafficManager::CarPtr& car : traffic->GetCars())
            EXPECT_EQ(c.carsOnAfter, car->IsEnabled());
    }
}

// A bad traffic state must cost only the traffic part of the call. The values 5 and -1 lie on
// either side of the known range 0 to 4.
TEST(RaceDriversTest, AnUnknownTrafficStateIsRefusedAndTheCarsAreStillSet)
{
    DriversRig rig;
    const CarParts car = rig.AddCar(L"car");
    const boost::shared_ptr<traffic::TrafficManager> traffic = rig.AddTraffic();
    traffic->spawningEnabled = true;
    for (RaceComponent::TrafficState state : {5, -1}) {
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { rig.race.race->SetDriverStates(0x0002, 0x0002, state); });
        EXPECT_NE(std::string::npos, log.find("traffic state " + std::to_string(state))) << log;
        EXPECT_TRUE(traffic->spawningEnabled);
    }
    EXPECT_FALSE(car.own->IsActive());

    // No traffic in the scene: the traffic part is skipped quietly.
    rig.scene->SetTrafficManager(boost::shared_ptr<traffic::TrafficManager>());
    // State 1 is valid, so the empty log shows that missing traffic is not reported as an error.
    // The car turning active again shows that the rest of the call still ran.
    const std::string log =
        qx::testsupport::CapturedStderr([&] { rig.race.race->SetDriverStates(0x0001, 0x0001, 1); });
    EXPECT_EQ("", log);
    EXPECT_TRUE(car.own->IsActive());
}

// Chooses between two sources of the player's car. A quick race with nothing stored gives null and
// does not fall back to the career car.
TEST(RaceDriversTest, AQuickRaceTakesTheQuickRaceCarAndACareerRaceTheSelectedCar)
{
    car::CarDescriptionComponent quick;
    car::CarDescriptionComponent career;
    const struct {
        const char* name;
        bool quickRace;
        bool hasQuickCar;
        const car::CarDescriptionComponent* expect;
    } cases[] = {
        {"career race", false, true, &career},
        {"quick race", true, true, &quick},
        {"quick race, nothing stored", true, false, nullptr},
    };
    qx::app::Application app;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriversRig rig;
        // The services are taken as a copy, changed and set back as a whole, which keeps the rig's
        // other services. The functions refer to objects declared outside the loop, so these
        // outlive each rig.
        RaceComponent::Services services = rig.race.race->GetServices();
        services.m_GetCareerCar = [&] { return RaceComponent::CarDescriptionPtr(&career); };
        if (c.hasQuickCar)
            services.m_GetQuickRaceCar = [&] { return RaceComponent::CarDescriptionPtr(&quick); };
        rig.race.race->SetServices(services);
        if (c.quickRace) {
            // This call is what makes the race a quick race; without it the selected career car is
            // used, even when a quick race car is on offer.
            EventLoaderTask task(app, EventLoaderTask::RacePointer());
            rig.race.race->InitialiseQuickRace(task);
        }
        EXPECT_EQ(c.expect, rig.race.race->GetPlayerCarDescription().get());
    }
}

// An AI controller as the gadgets' charge times see it: its own times per
// gadget.
class ChargingAI : public cartest::RecordingController, public IPowerUpChargeTimes {
public:
    // Derives the times from the gadget's number, so a value found in the wrong slot gives itself
    // away: gadget 4 gets 104 and 204. The gadget named by broken gets a NaN minimum with a normal
    // maximum.
    void GetPowerUpChargeTimes(powerups::PowerUpID id, float& minimum, float& maximum) const override
    {
        minimum = 100.0f + static_cast<float>(id);
        maximum = 200.0f + static_cast<float>(id);
        if (id == broken) {
            minimum = std::numeric_limits<float>::quiet_NaN();
        }
    }
    // The gadget whose minimum is spoilt; -1 matches none.
    int broken = -1;
};

// One gadget slot's charge times after the race set them.
struct ChargeTimes {
    const CarParts* car;
    powerups::PowerUpID slot;
    float minimum;
    float maximum;
};

// Takes the table by reference, so its length is deduced and a row can be added without changing a
// count. The cars the rows point to must still be alive.
template <size_t N>
void ExpectChargeTimes(const ChargeTimes (&expected)[N])
{
    for (const ChargeTimes& e : expected) {
        SCOPED_TRACE(std::to_string(e.slot));
        const powerups::PowerUpState* state = e.car->driver->GetPowerUpManager()->GetPowerUpState(e.slot);
        // Ends only this helper when it fails, not the test that called it, which goes on after
        // the call. The remaining rows are then not checked.
        ASSERT_TRUE(state);
        EXPECT_FLOAT_EQ(e.minimum, state->GetMinChargeTime());
        EXPECT_FLOAT_EQ(e.maximum, state->GetMaxChargeTime());
    }
}

// One controller serves both cars, so the differences between them come from their gadgets: the
// racer is checked for overdrive, oil slick, jammer and nitro, the police car for nitro,
// roadblock, spike strip and EMP. Nitro stays at 0 on both.
TEST(RaceDriversTest, AnAICarsGadgetsButNitroTakeTheAIsChargeTimes)
{
    DriversRig rig;
    racetest::StubPowerUpFactory stubs;
    rig.race.race->SetPowerUpFactory(stubs.Factory());
    CarOptions cop;
    cop.cop = true;
    const CarParts police = rig.AddCar(L"police", cop);
    const CarParts racer = rig.AddCar(L"racer");
    const boost::shared_ptr<ChargingAI> ai = boost::make_shared<ChargingAI>();
    police.driver->SetRaceController(ai);
    racer.driver->SetRaceController(ai);
    rig.race.race->LoadPowerUps(police.driver, false);
    rig.race.race->LoadPowerUps(racer.driver, false);

    // Makes the spike strip's minimum NaN. The slot is expected to hold 30 and 30, not a maximum
    // of 205: one bad value rejects the pair.
    ai->broken = powerups::SpikeStrip;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        rig.race.race->SetAiPowerupChargeTimes(police.driver);
        rig.race.race->SetAiPowerupChargeTimes(racer.driver);
    });
    EXPECT_NE(std::string::npos, log.find("gadget 5")) << log;

    const ChargeTimes expected[] = {
        {&racer, powerups::Overdrive, 100.0f, 200.0f}, {&racer, powerups::OilSlick, 101.0f, 201.0f},
        {&racer, powerups::Jammer, 102.0f, 202.0f},    {&racer, powerups::Nitro, 0.0f, 0.0f},
        {&police, powerups::Nitro, 0.0f, 0.0f},        {&police, powerups::Roadblock, 104.0f, 204.0f},
        {&police, powerups::SpikeStrip, 30.0f, 30.0f}, {&police, powerups::EMP, 106.0f, 206.0f},
    };
    ExpectChargeTimes(expected);
}

// Uses the real AI controller in place of the double, to check that each gadget reads its own pair
// of fields from the opponent description. The values 11 to 22 are all different, so a swapped
// field or a minimum taken for a maximum shows up.
TEST(RaceDriversTest, TheAICarControllerChargesAnAICarsGadgetsByItsOpponentsTimes)
{
    DriversRig rig;
    racetest::StubPowerUpFactory stubs;
    rig.race.race->SetPowerUpFactory(stubs.Factory());
    OpponentsComponent::OpponentDescription opponent;
    opponent.PowerupOverdriveMinTime = 11.0f;
    opponent.PowerupOverdriveMaxTime = 12.0f;
    opponent.PowerupOilSlickMinTime = 13.0f;
    opponent.PowerupOilSlickMaxTime = 14.0f;
    opponent.PowerupJammerMinTime = 15.0f;
    opponent.PowerupJammerMaxTime = 16.0f;
    opponent.PowerupRoadBlockMinTime = 17.0f;
    opponent.PowerupRoadBlockMaxTime = 18.0f;
    opponent.PowerupSpikeStripMinTime = 19.0f;
    opponent.PowerupSpikeStripMaxTime = 20.0f;
    opponent.PowerupEMPMinTime = 21.0f;
    opponent.PowerupEMPMaxTime = 22.0f;
    const boost::shared_ptr<car::AICarController> ai = boost::make_shared<car::AICarController>(
        boost::shared_ptr<traffic::TrafficManager>(), car::SteeringAssistController::kAlongSpline, true);
    ai->SetOpponentDescription(opponent);
    CarOptions cop;
    cop.cop = true;
    const CarParts police = rig.AddCar(L"police", cop);
    const CarParts racer = rig.AddCar(L"racer");
    for (const CarParts* car : {&police, &racer}) {
        car->driver->SetRaceController(ai);
        rig.race.race->LoadPowerUps(car->driver, false);
        rig.race.race->SetAiPowerupChargeTimes(car->driver);
    }

    const ChargeTimes expected[] = {
        {&racer, powerups::Overdrive, 11.0f, 12.0f},   {&racer, powerups::OilSlick, 13.0f, 14.0f},
        {&racer, powerups::Jammer, 15.0f, 16.0f},      {&racer, powerups::Nitro, 0.0f, 0.0f},
        {&police, powerups::Nitro, 0.0f, 0.0f},        {&police, powerups::Roadblock, 17.0f, 18.0f},
        {&police, powerups::SpikeStrip, 19.0f, 20.0f}, {&police, powerups::EMP, 21.0f, 22.0f},
    };
    ExpectChargeTimes(expected);
    // Nitro charges by its own rules: the AI has no times for it.
    float minimum = -1.0f;
    float maximum = -1.0f;
    // Both outputs went in as -1, so the zeros expected below must have been written by this call.
    ai->GetPowerUpChargeTimes(powerups::Nitro, minimum, maximum);
    EXPECT_EQ(0.0f, minimum);
    EXPECT_EQ(0.0f, maximum);
}

// Keeps the race's own power-up factory instead of setting the stubs, because the lock range is
// read from a real EMP. Both are police cars and go through the same calls; only the controller
// differs.
TEST(RaceDriversTest, AnAIPoliceCarsEMPLocksOnFromTheAIRange)
{
    DriversRig rig;
    CarOptions cop;
    cop.cop = true;
    const CarParts ai = rig.AddCar(L"ai", cop);
    const CarParts player = rig.AddCar(L"player", cop);
    ai.driver->SetRaceController(boost::make_shared<ChargingAI>());
    for (const CarParts* car : {&ai, &player}) {
        rig.race.race->LoadPowerUps(car->driver, false);
        rig.race.race->SetAiPowerupChargeTimes(car->driver);
    }
    // Casts to a reference, so a power-up of another type throws and fails the test instead of
    // yielding a null pointer.
    const auto range = [](const CarParts& car) {
        return dynamic_cast<const powerups::EMPPowerUp&>(
                   *car.driver->GetPowerUpManager()->GetPowerUpUnsafe(powerups::EMP))
            .GetLockRange();
    };
    EXPECT_FLOAT_EQ(40.0f, range(ai));
    EXPECT_FLOAT_EQ(powerups::EMPPowerUp::kDefaultLockRange, range(player));
}

// Covers the ways out before any time is written. The player's oil slick must stay at 25 and 25;
// with the double's times it would read 101 and 201.
TEST(RaceDriversTest, APlayerOrRemoteCarOrACarWithoutGadgetsKeepsItsChargeTimes)
{
    DriversRig rig;
    racetest::StubPowerUpFactory stubs;
    rig.race.race->SetPowerUpFactory(stubs.Factory());
    const CarParts player = rig.AddCar(L"player");
    rig.race.race->LoadPowerUps(player.driver, false);
    rig.race.race->SetAiPowerupChargeTimes(player.driver);
    const powerups::PowerUpState* oil = player.driver->GetPowerUpManager()->GetPowerUpState(powerups::OilSlick);
    ASSERT_TRUE(oil);
    EXPECT_FLOAT_EQ(25.0f, oil->GetMinChargeTime());
    EXPECT_FLOAT_EQ(25.0f, oil->GetMaxChargeTime());

    const CarParts bare = rig.AddCar(L"bare");
    // Gives the car a controller that does offer times, so the missing power-up manager is the
    // only thing left to stop the call. This call and the one with a null driver only have to
    // return.
    bare.driver->SetRaceController(boost::make_shared<ChargingAI>());
    bare.driver->SetPowerUpManager(boost::shared_ptr<powerups::PowerUpManager>());
    rig.race.race->SetAiPowerupChargeTimes(bare.driver);
    rig.race.race->SetAiPowerupChargeTimes(boost::shared_ptr<car::RaycastDriver>());
}

// Checks the concrete types by casting, since both factories return the base controller. The fork
// flag is tried both ways, so a fixed value could not pass.
TEST(RaceDriversTest, TheControllerFactoriesMakeThePlayersAndAnAIControllerSetUpForItsOpponent)
{
    qx::app::Application app;
    EventLoaderTask task(app, EventLoaderTask::RacePointer());
    DriversRig rig;
    EXPECT_TRUE(dynamic_cast<car::PlayerCarController*>(rig.race.race->CreatePlayerController(task).get()));

    OpponentsComponent::OpponentDescription opponent;
    opponent.DriverName = L"Vex";
    opponent.Difficulty = 0.25f;
    for (bool fork : {false, true}) {
        const boost::shared_ptr<car::Controller> controller = rig.race.race->CreateAIController(
            task, opponent, car::SteeringAssistController::kAgainstSpline, true, fork);
        const car::AICarController* ai = dynamic_cast<const car::AICarController*>(controller.get());
        ASSERT_TRUE(ai);
        EXPECT_EQ(fork, ai->GetForkPrediction());
        EXPECT_EQ(qx::String(L"Vex"), ai->GetOpponentDescription().DriverName);
        EXPECT_FLOAT_EQ(0.25f, ai->GetOpponentDescription().Difficulty);
    }
}

// A host with a two-player session: its loads are two-player loads.
class TwoPlayerHost : public eventtest::RaceHostDouble {
public:
    // Enough to make a loader task built on this host count as multiplayer, which the test asserts
    // before relying on it.
    bool HasTwoPlayerSession() const override { return true; }
};

// The test AI needs both conditions, a two-player load and the switch. Each of the other two cases
// drops one of them and must give the normal player controller.
TEST(RaceDriversTest, TheLocalCarOfATwoPlayerRaceIsDrivenByTheTestAIWhenItsDebugSwitchIsOn)
{
    DriversRig rig;
    qx::app::Application app;
    TwoPlayerHost twoPlayerHost;
    EventLoaderTask single(app, EventLoaderTask::RacePointer());
    EventLoaderTask twoPlayer(twoPlayerHost, EventLoaderTask::RacePointer());
    ASSERT_TRUE(twoPlayer.IsMultiplayer());
    // One instance shared by the whole test program, so a changed switch would carry over into
    // later tests.
    multiplayer::Settings& settings = multiplayer::Settings::GetInstance();
    const struct {
        const char* name;
        EventLoaderTask* task;
        bool useAIDriver;
        bool testAI;
    } cases[] = {
        {"two players, switch on", &twoPlayer, true, true},
        {"two players, switch off", &twoPlayer, false, false},
        {"one player, switch on", &single, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.useAIDriver = c.useAIDriver;
        const boost::shared_ptr<car::Controller> controller = rig.race.race->CreatePlayerController(*c.task);
        EXPECT_EQ(c.testAI, dynamic_cast<car::MultiplayerTestAIController*>(controller.get()) != nullptr);
        EXPECT_EQ(!c.testAI, dynamic_cast<car::PlayerCarController*>(controller.get()) != nullptr);
    }
    // Restores the shared settings. The loop above uses only EXPECT checks, which do not leave the
    // test; an ASSERT there could skip this line.
    settings.Reset();
}

// The event loader's driver loading as far as the race sees it: a car
// built in code under the given controller, each call recorded.
struct RecordingDriverLoader {
    struct Call {
        std::wstring name;
        bool local;
        bool cop;
        bool sound;
    };

    // The returned function holds a pointer to this object, so the object must outlive every load
    // made through it. For the same reason, refuse can be changed after the function has been
    // handed over.
    RaceComponent::DriverLoader Loader()
    {
        return [this](EventLoaderTask&, const RaceComponent::CarDescriptionPtr&,
                      const boost::shared_ptr<car::Controller>& controller, const qx::String& name, bool local,
                      bool cop, bool sound, const qx::Color&) {
            const std::wstring wide(name.begin(), name.end());
            // Recorded before the refusal, so a refused load leaves a trace as well.
            calls.push_back(Call{wide, local, cop, sound});
            // A null driver is how a loader reports that the car could not be loaded.
            if (refuse)
                return racetest::RaycastPtr();
            const racetest::RaycastPtr driver = boost::make_shared<car::RaycastDriver>(name, cop);
            driver->SetVehicleActor(racetest::MakeCarActor(wide));
            driver->SetRaceController(controller);
            return driver;
        };
    }

    std::vector<Call> calls;
    bool refuse = false;
};

// Follows two loads from the race's call through the loader into the race's and the scene's lists.
// Only the car loaded as local may become the scene's player and the race's local driver.
TEST(RaceDriversTest, ALoadedLocalCarIsTheScenesPlayerAndEveryLoadedCarJoinsTheRaceAndTheScene)
{
    qx::app::Application app;
    EventLoaderTask task(app, EventLoaderTask::RacePointer());
    DriversRig rig;
    RecordingDriverLoader loader;
    rig.race.race->SetDriverLoader(loader.Loader());
    const boost::shared_ptr<car::Controller> own = rig.race.race->CreatePlayerController(task);
    const boost::shared_ptr<car::Controller> ai = boost::make_shared<ChargingAI>();
    const qx::Color white(255, 255, 255, 255);

    const racetest::RaycastPtr player = rig.race.race->LoadRaycastDriver(
        task, L"player", RaceComponent::CarDescriptionPtr(), own, true, false, white);
    const racetest::RaycastPtr cop =
        rig.race.race->LoadRaycastDriver(task, L"cop", RaceComponent::CarDescriptionPtr(), ai, false, true, white);

    // Guards the dereferences further down, as the count check on the next line guards the
    // indexing into calls.
    ASSERT_TRUE(player && cop);
    ASSERT_EQ(2u, loader.calls.size());
    // The sound flag is not an argument of the call above; the race itself passes true, for the
    // local car and the other one alike.
    EXPECT_TRUE(loader.calls[0].local && !loader.calls[0].cop && loader.calls[0].sound);
    EXPECT_TRUE(!loader.calls[1].local && loader.calls[1].cop && loader.calls[1].sound);
    EXPECT_EQ(player, rig.scene->GetPlayer());
    EXPECT_EQ(player, rig.race.race->GetLocalDriver());
    // The race's list has to keep the order of loading, and the scene's list is checked for the
    // same order.
    const RaceComponent::DriverList expected = {player, cop};
    EXPECT_EQ(expected, rig.race.race->GetDrivers());
    ASSERT_EQ(2u, rig.scene->GetDrivers().size());
    EXPECT_EQ(player, rig.scene->GetDrivers()[0]);
    EXPECT_EQ(cop, rig.scene->GetDrivers()[1]);
    EXPECT_EQ(own, player->GetController()) << "the race made the own controller current";
    EXPECT_EQ(ai, cop->GetController());
}

// Tries both ways to end up without a car: no loader set by the test, then a loader that returns
// null. Both must return null and log the same message with the driver's name.
TEST(RaceDriversTest, ACarThatDoesNotLoadNeverJoinsTheRace)
{
    qx::app::Application app;
    EventLoaderTask task(app, EventLoaderTask::RacePointer());
    DriversRig rig;
    const qx::Color white(255, 255, 255, 255);
    std::string log = qx::testsupport::CapturedStderr([&] {
        EXPECT_FALSE(rig.race.race->LoadRaycastDriver(task, L"ghost", RaceComponent::CarDescriptionPtr(),
                                                      boost::make_shared<ChargingAI>(), false, false, white));
    });
    EXPECT_NE(std::string::npos, log.find("driver ghost did not load")) << log;
    RecordingDriverLoader loader;
    loader.refuse = true;
    rig.race.race->SetDriverLoader(loader.Loader());
    log = qx::testsupport::CapturedStderr([&] {
        // Loaded as the local car this time, so the checks below also show that a failed load sets
        // neither the race's local driver nor the scene's player.
        EXPECT_FALSE(rig.race.race->LoadRaycastDriver(task, L"ghost", RaceComponent::CarDescriptionPtr(),
                                                      boost::make_shared<ChargingAI>(), true, false, white));
    });
    EXPECT_NE(std::string::npos, log.find("driver ghost did not load")) << log;
    EXPECT_TRUE(rig.race.race->GetDrivers().empty());
    EXPECT_FALSE(rig.race.race->GetLocalDriver());
    EXPECT_FALSE(rig.scene->GetPlayer());
}

}  // namespace
}  // namespace event
}  // namespace zarn
