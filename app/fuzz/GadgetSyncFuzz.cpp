// The gadget records inside the other player's car-state records as the
// remote copies of the gadgets take them: they are read as they travel (at
// their place in a car-state record), handed to the remote cop's manager
// (roadblock, EMP, spike strip) or the remote racer's (overdrive, jammer,
// oil slick), and the gadgets run on in a small road race with three
// roadblock slots and the local player between the two. Whatever the
// records say, an EMP stays within its steps and its blast time finite, a
// spike strip lies somewhere finite and a standing roadblock stands on the
// slot it names.
//
// The input is a run of frames: a control byte, then the gadgets' 96 bytes
// (four records of a state word and five words). Control bit 0: to the
// racer rather than the cop; bits 1-4: steps of 33 ms after it. A last
// frame cut short is padded with zeros, as the record's reader would never
// see it otherwise.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <boost/make_shared.hpp>

#include "fuzz/support/FuzzTarget.h"
#include "qx/Timestep.h"
#include "zarn/multiplayer/CarStateRecordBuilder.h"
#include "zarn/multiplayer/records/RaycastCarUpdate.h"
#include "zarn/powerups/EMPPowerUp.h"
#include "zarn/powerups/JammerPowerUp.h"
#include "zarn/powerups/OilSlickPowerUp.h"
#include "zarn/powerups/OverdrivePowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpUsageRules.h"
#include "zarn/powerups/RoadBlockPowerUp.h"
#include "zarn/powerups/RoadGadgetDoubles.h"
#include "zarn/powerups/SpikeStripPowerUp.h"

namespace {

namespace mp = zarn::multiplayer;
namespace pu = zarn::powerups;
using mptest::CarStateRecordBuilder;

constexpr size_t kGadgetBytes = mp::PowerupManagerUpdate::kRecordCount * mp::RaycastCarUpdate::kPowerupRecordSize;
constexpr uint8_t kToRacer = 0x01;
constexpr int kStepsShift = 1;
constexpr uint8_t kStepsMask = 0x0F;
constexpr int32_t kStepMilliseconds = 33;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "gadgetsync: %s\n", what);
    std::abort();
}

bool IsFinite(const Vectormath::Aos::Vector3& v)
{
    return std::isfinite(v.getX()) && std::isfinite(v.getY()) && std::isfinite(v.getZ());
}

// The race, its slots and the two remote cars with their gadgets' copies.
struct GadgetRace {
    GadgetRace()
        : player(race.AddCar("player")),
          cop(race.AddCar("cop")),
          racer(race.AddCar("racer")),
          roadblock(boost::make_shared<pu::RoadblockPowerUp>(&slots.manager)),
          emp(boost::make_shared<pu::EMPPowerUp>()),
          strip(boost::make_shared<pu::SpikeStripPowerUp>()),
          overdrive(boost::make_shared<pu::OverdrivePowerUp>()),
          jammer(boost::make_shared<pu::JammerPowerUp>()),
          slick(boost::make_shared<pu::OilSlickPowerUp>(&slots.manager))
    {
        for (float distance : {200.0f, 300.0f, 500.0f})
            slots.AddSlot(distance);
        race.MakeLocal(player);
        player.PlaceAt(100.0f);
        cop.PlaceAt(50.0f);
        racer.PlaceAt(150.0f);
        cop.SetPowerUpManager(boost::make_shared<pu::PowerUpManager>(boost::make_shared<pu::CopPowerUpUsageRules>()));
        racer.SetPowerUpManager(
            boost::make_shared<pu::PowerUpManager>(boost::make_shared<pu::RacerPowerUpUsageRules>()));
        strip->SetSpecialObjectManager(&slots.manager);
        cop.Arm(roadblock);
        cop.Arm(emp);
        cop.Arm(strip);
        racer.Arm(overdrive);
        racer.Arm(jammer);
        racer.Arm(slick);
        for (roadgadgettest::RoadCar* remote : {&cop, &racer})
            remote->GetPowerUpManager()->EnableMultiplayer();
    }
    ~GadgetRace()
    {
        for (roadgadgettest::RoadCar* remote : {&cop, &racer})
            remote->GetPowerUpManager()->CancelAllPowerUps();
    }

    void RequireSane() const
    {
        Require(emp->GetStepsDone() <= emp->GetStepCount(), "the EMP is past its last step");
        Require(std::isfinite(emp->GetBlastTime()), "the EMP's blast time is not finite");
        Require(!strip->HasBeenDeployed() || IsFinite(strip->GetWorldPosition()), "the strip lies nowhere");
        // A roadblock standing on the road stands on the slot it names.
        if (roadblock->IsActive() && roadblock->GetCurrentRoadblock())
            Require(slots.manager.GetRoadBlockActor(roadblock->GetSlotIndex()) == roadblock->GetCurrentRoadblock(),
                    "the roadblock stands on another slot than it names");
        Require(IsFinite(roadblock->GetWorldPosition()), "the roadblock stands nowhere");
    }

    roadgadgettest::RoadRace race;
    roadgadgettest::Slots slots;
    roadgadgettest::RoadCar& player;
    roadgadgettest::RoadCar& cop;
    roadgadgettest::RoadCar& racer;
    boost::shared_ptr<pu::RoadblockPowerUp> roadblock;
    boost::shared_ptr<pu::EMPPowerUp> emp;
    boost::shared_ptr<pu::SpikeStripPowerUp> strip;
    boost::shared_ptr<pu::OverdrivePowerUp> overdrive;
    boost::shared_ptr<pu::JammerPowerUp> jammer;
    boost::shared_ptr<pu::OilSlickPowerUp> slick;
};

bool ReadInput(const uint8_t* data, size_t size)
{
    GadgetRace gadgets;
    // The rest of the car-state record around the gadgets: a car at rest.
    std::vector<uint8_t> record = CarStateRecordBuilder().Bytes();
    bool taken = false;
    size_t at = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        const size_t length = std::min(kGadgetBytes, size - at);
        std::fill(record.begin() + mp::RaycastCarUpdate::kPowerupOffset, record.end(), 0);
        std::copy(data + at, data + at + length, record.begin() + mp::RaycastCarUpdate::kPowerupOffset);
        at += length;
        mp::RaycastCarUpdate update;
        Require(mp::ReadRaycastCarUpdate(record.data(), record.size(), update), "a whole record was refused");
        roadgadgettest::RoadCar& remote = (control & kToRacer) ? gadgets.racer : gadgets.cop;
        remote.GetPowerUpManager()->ApplyUpdate(update.powerups);
        taken = taken || length == kGadgetBytes;
        const int steps = (control >> kStepsShift) & kStepsMask;
        for (int step = 0; step < steps; ++step) {
            for (roadgadgettest::RoadCar* car : {&gadgets.cop, &gadgets.racer})
                car->GetPowerUpManager()->Update(qx::Timestep(kStepMilliseconds));
        }
        gadgets.RequireSane();
    }
    return taken;
}

// The gadget bytes of a record as the builder lays them out.
std::vector<uint8_t> GadgetBytesOf(const CarStateRecordBuilder& record)
{
    const std::vector<uint8_t>& bytes = record.Bytes();
    return std::vector<uint8_t>(bytes.begin() + mp::RaycastCarUpdate::kPowerupOffset, bytes.end());
}

void AddFrame(qx::fuzz::Seed& bytes, uint8_t control, const CarStateRecordBuilder& record)
{
    bytes.push_back(control);
    const std::vector<uint8_t> gadgets = GadgetBytesOf(record);
    bytes.insert(bytes.end(), gadgets.begin(), gadgets.end());
}

qx::fuzz::Seeds GadgetSeeds()
{
    const uint32_t one = 0x3F800000u;  // 1.0f
    const uint32_t minus100 = 0xC2C80000u;  // -100.0f
    // Record 0 carries the roadblock (4) and overdrive (0), 1 the jammer (1)
    // and the spike strip (5), 2 the oil slick (2) and the EMP (6).
    qx::fuzz::Seed cop;
    AddFrame(cop, 3 << kStepsShift,
             CarStateRecordBuilder().Gadget(0, 2, {1, 1, 1, 0, 0}).Gadget(1, 2, {1, 1, 0, 0, minus100}));
    AddFrame(cop, 10 << kStepsShift, CarStateRecordBuilder().Gadget(2, 2, {1, 0, one, 2, 100}));
    AddFrame(cop, 2 << kStepsShift, CarStateRecordBuilder().Gadget(0, 3, {1, 0, 0xFFFFFFFFu, 0, 0}));
    qx::fuzz::Seed racer;
    AddFrame(racer, kToRacer | (4 << kStepsShift),
             CarStateRecordBuilder().Gadget(0, 2, {1, 0, one, one, 0}).Gadget(1, 2, {1, 0, 0, 0, 0}));
    AddFrame(racer, kToRacer | (8 << kStepsShift), CarStateRecordBuilder().Gadget(2, 2, {1, 1, 3, 0, 0}));
    AddFrame(racer, kToRacer, CarStateRecordBuilder().Gadget(2, 7, {0xFFFFFFFFu, 0, 0, 0, 0}));
    return {cop, racer};
}

}  // namespace

QX_FUZZ_TARGET("gadgetsync", ReadInput, GadgetSeeds);
