/*
 * Checks which gadgets LoadPowerUps gives a car, in which slots and with which times. The result
 * depends on the car's side, the nitro-only flag, the switches in the race description and whether
 * the race was set up for two players. Some tests install a stub factory that notes the slots it
 * is asked for and the gadgets it makes; the others use the race's own factory to check the real
 * classes. The filled slots are then read back from the driver's PowerUpManager, mostly as one
 * line of text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "RaceDriversRig.h"
#include "support/Captured.h"
#include "zarn/Application.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/powerups/EMPPowerUp.h"
#include "zarn/powerups/JammerPowerUp.h"
#include "zarn/powerups/NitroPowerUp.h"
#include "zarn/powerups/OilSlickPowerUp.h"
#include "zarn/powerups/OverdrivePowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/RoadBlockPowerUp.h"
#include "zarn/powerups/SpikeStripPowerUp.h"

namespace zarn {
namespace event {
namespace {

using racetest::CarOptions;
using racetest::CarParts;
using racetest::DriversRig;
using racetest::StubPowerUpFactory;

typedef description::RaceDescriptionComponent::Gadgets Gadgets;

// "slot cooldown/charge" for every filled slot, in slot order; the charge
// is written once when minimum and maximum agree.
std::string Loadout(const car::RaycastDriver& driver)
{
    // A full racer gives "0 6/35 1 1/25 2 1/20 3 0/0": slot 0 has a cooldown of 6 and a charge of
    // 35, and so on. Empty slots are skipped, and a car without gadgets gives an empty string.
    std::ostringstream out;
    for (int slot = 0; slot < powerups::PowerUpManager::kSlotCount; ++slot) {
        const powerups::PowerUpState* state =
            driver.GetPowerUpManager()->GetPowerUpState(static_cast<powerups::PowerUpID>(slot));
        if (!state)
            continue;
        // The stream position is still 0 before the first filled slot, so the separating space
        // appears only between slots, even when the low slots are empty.
        out << (out.tellp() > 0 ? " " : "") << slot << " " << state->GetCooldown() << "/" << state->GetMinChargeTime();
        if (state->GetMaxChargeTime() != state->GetMinChargeTime())
            out << "-" << state->GetMaxChargeTime();
    }
    return out.str();
}

template <class T>
bool Is(const powerups::PowerUp* gadget)
{
    return dynamic_cast<const T*>(gadget) != nullptr;
}

// A default Gadgets has its switches on; the helpers below rely on this and only turn some off.
Gadgets AllOn()
{
    return Gadgets();
}

// None of these six switches covers nitro, which is why slot 3 still fills in the rows where all
// are off.
Gadgets AllOff()
{
    Gadgets gadgets;
    gadgets.m_Overdrive = gadgets.m_OilSlick = gadgets.m_Jammer = false;
    gadgets.m_RoadBlock = gadgets.m_SpikeStrip = gadgets.m_EMP = false;
    return gadgets;
}

Gadgets JammerOff()
{
    Gadgets gadgets;
    gadgets.m_Jammer = false;
    return gadgets;
}

Gadgets SpikeStripAndOverdriveOff()
{
    Gadgets gadgets;
    gadgets.m_SpikeStrip = false;
    gadgets.m_Overdrive = false;
    return gadgets;
}

TEST(PowerUpLoadingTest, EachSideGetsItsSlotsInOrderAsTheSwitchesAllowWithTheSinglePlayerTimes)
{
    const struct {
        const char* name;
        bool cop;
        bool nitroOnly;
        Gadgets gadgets;
        // A gadget is made before its switch is looked at, so the asked slots do not depend on the
        // switches. With the jammer off a racer is still asked for 0, 1, 2, 3, but slot 2 stays
        // empty.
        std::vector<int> asked;
        std::string loadout;
    } cases[] = {
        {"police, all on", true, false, AllOn(), {3, 4, 5, 6}, "3 0/0 4 1/25 5 1/30 6 1/30"},
        {"racer, all on", false, false, AllOn(), {0, 1, 2, 3}, "0 6/35 1 1/25 2 1/20 3 0/0"},
        {"racer, jammer off", false, false, JammerOff(), {0, 1, 2, 3}, "0 6/35 1 1/25 3 0/0"},
        {"police, spike strip and overdrive off", true, false, SpikeStripAndOverdriveOff(), {3, 4, 5, 6},
         "3 0/0 4 1/25 6 1/30"},
        {"racer, all off: nitro stays", false, false, AllOff(), {0, 1, 2, 3}, "3 0/0"},
        {"police, all off: nitro stays", true, false, AllOff(), {3, 4, 5, 6}, "3 0/0"},
        {"racer, nitro only", false, true, AllOn(), {3}, "3 0/0"},
        {"police, nitro only", true, true, AllOn(), {3}, "3 0/0"},
        {"police, nitro only, all off", true, true, AllOff(), {3}, "3 0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new rig and new stubs, so slots asked for in one row cannot leak into
        // the next.
        DriversRig rig;
        StubPowerUpFactory stubs;
        rig.race.race->SetPowerUpFactory(stubs.Factory());
        rig.description.SetGadgets(c.gadgets);
        CarOptions options;
        options.cop = c.cop;
        options.local = true;
        const CarParts car = rig.AddCar(L"car", options);

        rig.race.race->LoadPowerUps(car.driver, c.nitroOnly);

        EXPECT_EQ(c.asked, stubs.asked);
        EXPECT_EQ(c.loadout, Loadout(*car.driver));
        // A switched-off slot's gadget is let go at once.
        size_t alive = 0;
        // The stubs keep only weak pointers, so a gadget counts as alive only while something
        // else, such as the manager, holds it. With the jammer off, four are made and three must
        // remain.
        for (const boost::weak_ptr<powerups::PowerUp>& made : stubs.made)
            alive += made.expired() ? 0 : 1;
        size_t filled = 0;
        for (int slot = 0; slot < powerups::PowerUpManager::kSlotCount; ++slot)
            filled += car.driver->GetPowerUpManager()->GetPowerUpState(static_cast<powerups::PowerUpID>(slot)) ? 1 : 0;
        EXPECT_EQ(filled, alive);
    }
}

TEST(PowerUpLoadingTest, ATwoPlayerRaceTakesTheTwoPlayerTimesAndSwitchesOnlyTheRemoteCarsManager)
{
    qx::app::Application app;
    DriversRig rig;
    StubPowerUpFactory stubs;
    rig.race.race->SetPowerUpFactory(stubs.Factory());
    EventLoaderTask task(app, EventLoaderTask::RacePointer());
    // Has to come before the gadgets are loaded, because it selects the two-player times. Slot 0
    // of a racer then charges in 40 instead of 35, and slot 1 in 15 instead of 25.
    rig.race.race->InitializeMultiplayer(task);
    CarOptions local;
    local.local = true;
    const CarParts player = rig.AddCar(L"player", local);
    CarOptions remote;
    remote.cop = true;
    const CarParts peer = rig.AddCar(L"peer", remote);

    rig.race.race->LoadPowerUps(player.driver, false);
    rig.race.race->LoadPowerUps(peer.driver, false);

    EXPECT_EQ("0 6/40 1 1/15 2 1/30 3 0/0", Loadout(*player.driver));
    EXPECT_EQ("3 0/0 4 1/20 5 1/15 6 1/25", Loadout(*peer.driver));
    for (int slot = 0; slot < powerups::PowerUpManager::kSlotCount; ++slot) {
        const powerups::PowerUpID id = static_cast<powerups::PowerUpID>(slot);
        // Empty slots give null and are passed over. The loadouts checked above already show that
        // each car has four filled slots, so the loop does test something.
        if (powerups::PowerUp* gadget = player.driver->GetPowerUpManager()->GetPowerUpUnsafe(id)) {
            EXPECT_FALSE(gadget->IsRemote()) << "local slot " << slot;
        }
        if (powerups::PowerUp* gadget = peer.driver->GetPowerUpManager()->GetPowerUpUnsafe(id)) {
            EXPECT_TRUE(gadget->IsRemote()) << "remote slot " << slot;
        }
    }
}

TEST(PowerUpLoadingTest, ADriverWithoutGadgetManagerOrNoDriverGetsNothing)
{
    DriversRig rig;
    StubPowerUpFactory stubs;
    rig.race.race->SetPowerUpFactory(stubs.Factory());
    const CarParts car = rig.AddCar(L"car");
    // The car is otherwise complete, so the missing manager alone must stop the loading. The call
    // with a null driver asks for nitro only, to cover that path as well.
    car.driver->SetPowerUpManager(boost::shared_ptr<powerups::PowerUpManager>());
    rig.race.race->LoadPowerUps(car.driver, false);
    rig.race.race->LoadPowerUps(boost::shared_ptr<car::RaycastDriver>(), true);
    EXPECT_TRUE(stubs.asked.empty()) << "no gadget is even made";
}

TEST(PowerUpLoadingTest, ARaceWithoutDescriptionAllowsNitroAlone)
{
    DriversRig rig;
    StubPowerUpFactory stubs;
    rig.race.race->SetPowerUpFactory(stubs.Factory());
    // Without a description there are no switches to read, so the switched slots count as off and
    // nitro, which has no switch, is left.
    rig.race.race->SetRaceDescription(RaceComponent::DescriptionPtr());
    const CarParts car = rig.AddCar(L"car");
    rig.race.race->LoadPowerUps(car.driver, false);
    EXPECT_EQ("3 0/0", Loadout(*car.driver));
}

TEST(PowerUpLoadingTest, TheGameMakesEachSlotsOwnGadget)
{
    // No stub factory is installed in this test, so the classes come from the race's own factory.
    const struct {
        powerups::PowerUpID slot;
        bool (*isA)(const powerups::PowerUp*);
    } expected[] = {
        {powerups::Overdrive, &Is<powerups::OverdrivePowerUp>},
        {powerups::OilSlick, &Is<powerups::OilSlickPowerUp>},
        {powerups::Jammer, &Is<powerups::JammerPowerUp>},
        {powerups::Nitro, &Is<powerups::NitroPowerUp>},
        {powerups::Roadblock, &Is<powerups::RoadblockPowerUp>},
        {powerups::SpikeStrip, &Is<powerups::SpikeStripPowerUp>},
        {powerups::EMP, &Is<powerups::EMPPowerUp>},
    };
    DriversRig rig;
    const CarParts racer = rig.AddCar(L"racer");
    CarOptions cop;
    cop.cop = true;
    const CarParts police = rig.AddCar(L"police", cop);
    rig.race.race->LoadPowerUps(racer.driver, false);
    rig.race.race->LoadPowerUps(police.driver, false);
    for (const auto& e : expected) {
        SCOPED_TRACE(std::to_string(e.slot));
        // Slots below nitro are filled only on a racer and those above it only on a police car.
        // Both sides have nitro, and here it is taken from the police car.
        const CarParts& car = e.slot < powerups::Nitro ? racer : police;
        const powerups::PowerUp* gadget = car.driver->GetPowerUpManager()->GetPowerUpUnsafe(e.slot);
        ASSERT_TRUE(gadget);
        EXPECT_TRUE(e.isA(gadget));
        // The class alone is not enough: the gadget must also report the slot it sits in.
        EXPECT_EQ(e.slot, gadget->GetID());
    }
}

TEST(PowerUpLoadingTest, TheGameMakesTheNitroOfTheCarsSide)
{
    for (bool cop : {false, true}) {
        SCOPED_TRACE(cop ? "police" : "racer");
        DriversRig rig;
        CarOptions options;
        options.cop = cop;
        const CarParts car = rig.AddCar(L"car", options);
        rig.race.race->LoadPowerUps(car.driver, false);
        // Nitro is the one slot that both sides get, so the gadget itself has to know which side
        // it was made for.
        const powerups::NitroPowerUp* nitro = dynamic_cast<const powerups::NitroPowerUp*>(
            car.driver->GetPowerUpManager()->GetPowerUpUnsafe(powerups::Nitro));
        ASSERT_TRUE(nitro);
        EXPECT_EQ(!cop, nitro->IsRacer());
        const powerups::PowerUpState* state = car.driver->GetPowerUpManager()->GetPowerUpState(powerups::Nitro);
        EXPECT_FLOAT_EQ(0.0f, state->GetCooldown());
        EXPECT_FLOAT_EQ(0.0f, state->GetMaxChargeTime());
    }
}

TEST(PowerUpLoadingTest, AGadgetMadeForAnotherSlotIsRefused)
{
    DriversRig rig;
    // This factory ignores the requested slot and returns an EMP gadget each time.
    rig.race.race->SetPowerUpFactory([](powerups::PowerUpID, car::RaycastDriver&) {
        return boost::shared_ptr<powerups::PowerUp>(new racetest::StubPowerUp(powerups::EMP));
    });
    const CarParts car = rig.AddCar(L"car");
    const std::string log =
        qx::testsupport::CapturedStderr([&] { rig.race.race->LoadPowerUps(car.driver, true); });
    EXPECT_NE(std::string::npos, log.find("made for slot 3")) << log;
    // The refused gadget must not end up in its own slot either, so the car is left with nothing.
    EXPECT_EQ("", Loadout(*car.driver));
}

}  // namespace
}  // namespace event
}  // namespace zarn
