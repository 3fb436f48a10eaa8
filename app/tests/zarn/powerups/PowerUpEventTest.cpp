/*
 * Pins each gadget event class to its numeric id and its text name, then checks which race the
 * gadgets talk to with and without a host. The event test pushes each class through one template,
 * so its calls form the whole expected mapping. The race test compares addresses, because what
 * matters is which object answers and not what it says.
 */
#include "zarn/powerups/PowerUpEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "GadgetDoubles.h"

namespace {

namespace pu = zarn::powerups;

// E needs a static kEventId beside the virtual-style getter, and both have to agree with the
// expected id.
template <class E>
void ExpectEvent(int id, const std::wstring& name)
{
    const E event(pu::Jammer, true);
    EXPECT_EQ(event.GetEventId(), id);
    EXPECT_EQ(E::kEventId, id);
    const qx::String text = event.ToString();
    EXPECT_EQ(std::wstring(text.begin(), text.end()), name);
    EXPECT_EQ(event.GetPowerUp(), pu::Jammer);
    EXPECT_TRUE(event.GetFlag());
}

TEST(PowerUpEvent, EachEventHasItsIdAndName)
{
    ExpectEvent<pu::ActivatedPowerUpEvent>(1124, L"_ActivatedPowerUpEvent");
    ExpectEvent<pu::DeactivatedPowerUpEvent>(1125, L"_DeactivatedPowerUpEvent");
    ExpectEvent<pu::BecamePowerUpTargetEvent>(1126, L"_BecamePowerupTargetEvent");
    ExpectEvent<pu::EvadedPowerUpEvent>(1127, L"_EvadedPowerupEvent");
    ExpectEvent<pu::HitByPowerUpEvent>(1128, L"_HitByPowerupEvent");
    ExpectEvent<pu::PowerUpSuccessEvent>(1129, L"_PowerupSuccessEvent");
    ExpectEvent<pu::PowerUpFailureEvent>(1130, L"_PowerupFailureEvent");
    ExpectEvent<pu::StoppedBeingPowerUpTargetEvent>(1131, L"_StoppedBeingPowerUpTargetEvent");
    ExpectEvent<pu::PowerUpDisablePowerUpsEvent>(1132, L"_PowerUpDisablePowerUpsEvent");
    // Shares 1132 with the event above, so a receiver can tell the two apart by class or name but
    // not by id.
    ExpectEvent<pu::PowerUpDisableMiniMapEvent>(1132, L"_PowerUpDisableMiniMapEvent");
}

// Without a host the gadgets' race has nobody and drops what it is handed.
TEST(PowerUpRace, OutsideARaceThereIsNobodyAndNothingIsDelivered)
{
    pu::IPowerUpRace& race = pu::GetPowerUpRace(nullptr);
    EXPECT_TRUE(race.GetDrivers().empty());
    EXPECT_EQ(race.GetLocalDriver(), nullptr);
    EXPECT_EQ(race.GetPlayerDriver(), nullptr);
    EXPECT_FALSE(race.IsRoadRace());
    EXPECT_FALSE(race.DriverGoingWrongWay(nullptr));
    EXPECT_EQ(race.GetRanking(nullptr), 0u);
    race.PostToHUD(pu::ActivatedPowerUpEvent(pu::Nitro, true));
    race.PostToCameras(pu::ActivatedPowerUpEvent(pu::Nitro, true));
    race.ApplyScreenShake(0.05f, 0.65f);

    // One a host hands in takes over, and leaves again.
    tracktest::SimulationHostDouble host;
    {
        gadgettest::RecordingRace installed;
        host.powerUpRace = &installed;
        EXPECT_EQ(&pu::GetPowerUpRace(&host), &installed);
        // Cleared while the race it points to is still alive, so the host is not left with a
        // dangling pointer when the block ends.
        host.powerUpRace = nullptr;
    }
    EXPECT_EQ(&pu::GetPowerUpRace(&host), &race);
}

}  // namespace
