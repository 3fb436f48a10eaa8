/*
 * Checks how a nitro gadget fills, burns and hands the engine back. Idle updates raise its level,
 * an activation turns the level into burn time while the engine's scales ramp up, and the end or a
 * cancel empties the level and restores the scales saved at the start. Most tests update the
 * gadget directly with chosen step lengths; the last one goes through a manager to check the start
 * threshold.
 */
#include "zarn/powerups/NitroPowerUp.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <cmath>

#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/powerups/PowerUpUsageRules.h"

namespace {

using qx::componentsold::component_ptr;
using zarn::car::CarSoundComponent;
using zarn::car::EngineComponent;
using zarn::powerups::NitroPowerUp;
using zarn::powerups::PowerUpManager;
using zarn::powerups::PowerUpState;

constexpr int kStepMilliseconds = 100;

// A racer's nitro on an engine whose scales were not 1 before the burn, so
// a restore that writes 1 instead of the saved values shows.
class NitroPowerUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Engine.SetSpeedScale(1.1f);
        m_Engine.SetAccelerationScale(0.9f);
    }

    void Step(NitroPowerUp& nitro, int milliseconds = kStepMilliseconds) { nitro.Update(qx::Timestep(milliseconds)); }

    // Declared before the nitro, whose initializer takes its address, and so destroyed after it.
    EngineComponent m_Engine;
    boost::shared_ptr<NitroPowerUp> m_Nitro = boost::make_shared<NitroPowerUp>(
        true, component_ptr<EngineComponent>(&m_Engine), component_ptr<CarSoundComponent>());
};

// Ninety steps are 9 s, half of the 18 s fill. The tolerance covers the rounding of ninety small
// additions; the further 20 s would overfill the level if it were not limited to 1.
TEST_F(NitroPowerUpTest, TheLevelFillsInEighteenSecondsUpToFull)
{
    EXPECT_FLOAT_EQ(m_Nitro->GetNitroLevel(), 0.0f);
    for (int i = 0; i < 90; ++i)
        Step(*m_Nitro);
    EXPECT_NEAR(m_Nitro->GetNitroLevel(), 0.5f, 1e-4f);
    for (int i = 0; i < 200; ++i)
        Step(*m_Nitro);
    EXPECT_FLOAT_EQ(m_Nitro->GetNitroLevel(), 1.0f);
}

// The state acts on the gadget it was built with. Without the disabling, these 5 s would add 5/18
// and bring the level to about 0.48.
TEST_F(NitroPowerUpTest, ATutorialDisabledStateKeepsTheLevel)
{
    PowerUpState state(m_Nitro, 0.0f, 0.0f, 0.0f);
    m_Nitro->SetNitroLevel(0.2f);
    state.DisableForTutorial();
    for (int i = 0; i < 50; ++i)
        Step(*m_Nitro);
    EXPECT_FLOAT_EQ(m_Nitro->GetNitroLevel(), 0.2f);
}

TEST_F(NitroPowerUpTest, HalfALevelRampsToTwoThirdsOfTheBoost)
{
    m_Nitro->SetNitroLevel(0.5f);
    m_Nitro->Activate();
    EXPECT_TRUE(m_Engine.IsNitroActive());
    // The burn's starting scales replace the engine's own 1.1 and 0.9 and are not multiplied with
    // them.
    EXPECT_FLOAT_EQ(m_Engine.GetSpeedScale(), 1.125f);
    EXPECT_FLOAT_EQ(m_Engine.GetAccelerationScale(), 1.375f);

    // Two seconds in one step burn the half level exactly; the burn ends on
    // the step that takes the level below empty.
    Step(*m_Nitro, 2000);
    ASSERT_TRUE(m_Nitro->IsActive());
    // The ramp takes 3 s, so 2 s is two thirds of the way: 1.125 + 2/3 of 0.225 is 1.275, and
    // 1.375 + 2/3 of 0.475 is about 1.6917.
    EXPECT_NEAR(m_Engine.GetSpeedScale(), 1.275f, 1e-5f);
    EXPECT_NEAR(m_Engine.GetAccelerationScale(), 1.6916667f, 1e-5f);
    Step(*m_Nitro, 1);
    EXPECT_FALSE(m_Nitro->IsActive());
    EXPECT_FLOAT_EQ(m_Nitro->GetNitroLevel(), 0.0f);
    EXPECT_FALSE(m_Engine.IsNitroActive());
    EXPECT_FLOAT_EQ(m_Engine.GetSpeedScale(), 1.1f);
    EXPECT_FLOAT_EQ(m_Engine.GetAccelerationScale(), 0.9f);
}

TEST_F(NitroPowerUpTest, HalfALevelBurnsForTwoSeconds)
{
    m_Nitro->SetNitroLevel(0.5f);
    m_Nitro->Activate();
    int milliseconds = 0;
    // The time limit keeps the loop from running forever if the burn never ends.
    while (m_Nitro->IsActive() && milliseconds < 10000) {
        Step(*m_Nitro);
        milliseconds += kStepMilliseconds;
    }
    EXPECT_GE(milliseconds, 2000);
    // One step of slack, as the burn ends only once the level falls below empty.
    EXPECT_LE(milliseconds, 2100);
}

TEST_F(NitroPowerUpTest, AFullRampHoldsTheFinalScales)
{
    m_Nitro->SetNitroLevel(1.0f);
    m_Nitro->Activate();
    // Past the 3 s ramp but within the 4 s burn of a full level, so the scales have stopped rising
    // and the nitro is still on.
    Step(*m_Nitro, 3500);
    ASSERT_TRUE(m_Nitro->IsActive());
    EXPECT_FLOAT_EQ(m_Engine.GetSpeedScale(), 1.35f);
    EXPECT_FLOAT_EQ(m_Engine.GetAccelerationScale(), 1.85f);
}

// Half a second burns an eighth of a full level, so about 0.675 is left when the cancel discards
// it.
TEST_F(NitroPowerUpTest, ACancelMidBurnRestoresTheScalesAndEmptiesTheLevel)
{
    m_Nitro->SetNitroLevel(0.8f);
    m_Nitro->Activate();
    Step(*m_Nitro, 500);
    ASSERT_TRUE(m_Nitro->IsActive());
    m_Nitro->Cancel();
    EXPECT_FALSE(m_Nitro->IsActive());
    EXPECT_FLOAT_EQ(m_Nitro->GetNitroLevel(), 0.0f);
    EXPECT_FALSE(m_Engine.IsNitroActive());
    EXPECT_FLOAT_EQ(m_Engine.GetSpeedScale(), 1.1f);
    EXPECT_FLOAT_EQ(m_Engine.GetAccelerationScale(), 0.9f);
}

TEST_F(NitroPowerUpTest, WithoutAnEngineTheLevelStillBurns)
{
    // Neither an engine nor a sound component is given, so the burn must do without both.
    NitroPowerUp nitro(false, component_ptr<EngineComponent>(), component_ptr<CarSoundComponent>());
    nitro.SetNitroLevel(0.25f);
    nitro.Activate();
    // A quarter level lasts about 1 s, or ten steps. The loop has to stop at the end of the burn,
    // since further idle updates would refill the level.
    for (int i = 0; i < 20 && nitro.IsActive(); ++i)
        Step(nitro);
    EXPECT_FALSE(nitro.IsActive());
    EXPECT_FLOAT_EQ(nitro.GetNitroLevel(), 0.0f);
}

TEST_F(NitroPowerUpTest, LevelsAreLimitedAndNonFiniteOnesRefused)
{
    const struct {
        const char* name;
        float value;
        float expected;
    } cases[] = {
        {"above full", 1.5f, 1.0f},
        {"below empty", -0.5f, 0.0f},
        {"NaN", std::nanf(""), 0.3f},
        {"infinity", INFINITY, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 0.3, so a refused value shows as 0.3 kept, while a limited one
        // moves to the nearer end.
        m_Nitro->SetNitroLevel(0.3f);
        m_Nitro->SetNitroLevel(c.value);
        EXPECT_FLOAT_EQ(m_Nitro->GetNitroLevel(), c.expected);
    }
}

// The nitro as the race loads it: a state with no cooldown or charge time
// in a racer's manager, so only the level and the rules hold it back.
TEST_F(NitroPowerUpTest, ARacersManagerStartsItOnlyAboveTheThreshold)
{
    const struct {
        const char* name;
        float level;
        bool starts;
    } cases[] = {
        {"exactly the threshold", 0.35f, false},
        {"just above", 0.36f, true},
        {"empty", 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PowerUpManager manager(boost::make_shared<zarn::powerups::RacerPowerUpUsageRules>());
        const auto nitro = boost::make_shared<NitroPowerUp>(true, component_ptr<EngineComponent>(&m_Engine),
                                                            component_ptr<CarSoundComponent>());
        manager.AddPowerUp(boost::make_shared<PowerUpState>(nitro, 0.0f, 0.0f, 0.0f));
        // Must come before the level is set: an idle step of 0.1 s adds about 0.0056, which would
        // lift the exact threshold of 0.35 above itself and let that case start.
        manager.Update(qx::Timestep(kStepMilliseconds));
        nitro->SetNitroLevel(c.level);
        EXPECT_EQ(manager.ActivatePowerUp(zarn::powerups::Nitro), c.starts);
        EXPECT_EQ(nitro->IsActive(), c.starts);
        EXPECT_EQ(m_Engine.IsNitroActive(), c.starts);
        // The engine is shared by the cases, so a burn left running would spoil the next one's
        // check and its saved scales.
        manager.CancelAllPowerUps();
        EXPECT_FALSE(m_Engine.IsNitroActive());
    }
}

}  // namespace
