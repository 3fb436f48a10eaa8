// A car's health as its bar reads it: the fraction, the colour, the damage
// flash across hits and repairs, the first reading, and healths that would
// divide by zero.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/layers/HealthBarState.h"

namespace zarn {
namespace layers {
namespace {

using Handle = qx::componentsold::component_ptr<car::HealthComponent>;

// Member order matters: the state is built from a handle to the component, so the component must
// be declared first, and it is then also destroyed last. The handle names no actor, which still
// reads normally. Setting the maximum on a fresh component leaves it at full health, and tests
// that update before any SetHealth rely on that first reading of 100.
class HealthBarStateTest : public ::testing::Test {
protected:
    HealthBarStateTest() { m_Health->SetMaxHealth(100.0f); }

    boost::shared_ptr<car::HealthComponent> m_Health = boost::make_shared<car::HealthComponent>();
    HealthBarState m_State{Handle(m_Health.get())};
};

// Above half, green stays full and red grows as health falls; below half, red stays full and green
// shrinks. At 0.75 red is half of 255, 127.5, cut down to 0x7F. Fractions outside 0..1 are clamped
// and NaN counts as no health. The optional second argument is the alpha, 128 being 0x80.
TEST(HealthBarColourTest, FullIsGreenHalfIsYellowNoneIsRed)
{
    const struct {
        float fraction;
        uint32_t argb;
    } cases[] = {{1.0f, 0xFF00FF00u}, {0.5f, 0xFFFFFF00u}, {0.0f, 0xFFFF0000u}, {0.75f, 0xFF7FFF00u},
                 {0.25f, 0xFFFF7F00u}, {1.5f, 0xFF00FF00u}, {-0.5f, 0xFFFF0000u},
                 {std::numeric_limits<float>::quiet_NaN(), 0xFFFF0000u}};
    for (const auto& c : cases)
        EXPECT_EQ(c.argb, HealthBarState::GetHealthColour(c.fraction).GetARGB()) << c.fraction;
    EXPECT_EQ(0x80FFFF00u, HealthBarState::GetHealthColour(0.5f, 128).GetARGB());
}

TEST(HealthBarFractionTest, AMaximumOfNothingGivesNoFractionRatherThanATrap)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float health, maximum, fraction;
    } cases[] = {{50.0f, 100.0f, 0.5f}, {50.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {50.0f, -10.0f, 0.0f},
                 {50.0f, nan, 0.0f},    {nan, 100.0f, 0.0f}, {50.0f, inf, 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.fraction, HealthBarState::GetFraction(c.health, c.maximum)) << c.health << " / " << c.maximum;

    car::HealthComponent health;
    health.SetMaxHealth(0.0f);
    HealthBarState state{Handle(&health)};
    state.Update(qx::Timestep(16));
    // The first update only takes a baseline and can't flash, so a second is needed to show that a
    // zero maximum starts none.
    state.Update(qx::Timestep(16));
    EXPECT_FLOAT_EQ(0.0f, state.GetFraction());
    EXPECT_FALSE(state.IsFlashing());
}

TEST_F(HealthBarStateTest, TheFirstReadingShowsTheHealthWithoutAFlash)
{
    m_Health->SetHealth(60.0f);
    EXPECT_TRUE(m_State.IsFirstUpdatePending());
    m_State.Update(qx::Timestep(16));
    EXPECT_FLOAT_EQ(0.6f, m_State.GetFraction());
    EXPECT_FALSE(m_State.IsFlashing()) << "the health before it was 0";
    EXPECT_FALSE(m_State.IsFirstUpdatePending());
}

TEST_F(HealthBarStateTest, TwoHitsMakeOneFlashThatEndsASecondAfterTheLast)
{
    // Uses up the first reading at 100, so that the drop to 80 below counts as a hit.
    m_State.Update(qx::Timestep(16));
    // Two clocks run here: the flash time since the first hit sets the blink, and the quiet time
    // since the latest hit ends it. The second hit, at 0.5 s, resets only the quiet time. After
    // 550 and 440 ms that stands at 0.99 s, and 20 ms more passes the limit. The start fraction
    // stays 1.0, from before the first hit, not 0.8.
    const struct {
        int32_t stepMs;
        float health;
        bool flashing;
        float alpha;
        float startFraction;
    } steps[] = {
        {100, 80.0f, true, 1.0f, 1.0f},   // the first hit: on
        {100, 80.0f, true, 0.0f, 1.0f},   // 0.1 s into the flash: off
        {150, 80.0f, true, 1.0f, 1.0f},   // 0.25 s: on
        {250, 70.0f, true, 0.0f, 1.0f},   // 0.5 s, the second hit keeps the start and the phase
        {550, 70.0f, true, 1.0f, 1.0f},   // 1.05 s, 0.55 s quiet
        {440, 70.0f, true, 1.0f, 1.0f},   // 0.99 s quiet
        {20, 70.0f, false, 0.0f, 0.0f},   // past 1 s quiet: over
        {500, 70.0f, false, 0.0f, 0.0f},
    };
    for (const auto& s : steps) {
        // Health is set before the update that reads it. Repeating the same value is no new hit,
        // so those rows just let time pass.
        m_Health->SetHealth(s.health);
        m_State.Update(qx::Timestep(s.stepMs));
        EXPECT_EQ(s.flashing, m_State.IsFlashing()) << s.stepMs << " " << s.health;
        EXPECT_FLOAT_EQ(s.alpha, m_State.GetFlashAlpha()) << m_State.GetFlashTime();
        EXPECT_FLOAT_EQ(s.startFraction, m_State.GetFlashStartFraction());
    }
    EXPECT_FLOAT_EQ(0.7f, m_State.GetFraction());
}

TEST_F(HealthBarStateTest, ARepairEndsTheFlashAtOnce)
{
    m_State.Update(qx::Timestep(16));
    m_Health->SetHealth(50.0f);
    m_State.Update(qx::Timestep(16));
    ASSERT_TRUE(m_State.IsFlashing());
    EXPECT_FLOAT_EQ(100.0f, m_State.GetFlashStartHealth());
    // 60 is still below the 100 the flash started from, but above the last reading of 50. Any rise
    // over the last reading ends the flash, without a full repair.
    m_Health->SetHealth(60.0f);
    m_State.Update(qx::Timestep(16));
    EXPECT_FALSE(m_State.IsFlashing());
    EXPECT_FLOAT_EQ(0.0f, m_State.GetFlashStartHealth());
    EXPECT_FLOAT_EQ(0.6f, m_State.GetFraction());
}

TEST(HealthBarStateGoneTest, NoComponentOrOneWhoseCarHasGoneReadsAsNoHealth)
{
    HealthBarState none{Handle()};
    none.Update(qx::Timestep(16));
    EXPECT_FLOAT_EQ(0.0f, none.GetFraction());

    car::HealthComponent health;
    health.SetMaxHealth(100.0f);
    boost::weak_ptr<qx::componentsold::Actor> gone;
    {
        // The actor dies with this scope, leaving the weak pointer expired while the component
        // itself lives on at full health. The zero read below therefore comes from the lost owner,
        // unlike a handle given no actor at all, which reads its component as usual.
        const auto actor = boost::make_shared<qx::componentsold::Actor>(L"car");
        gone = actor;
    }
    HealthBarState orphan{Handle(&health, gone)};
    orphan.Update(qx::Timestep(16));
    EXPECT_FLOAT_EQ(0.0f, orphan.GetFraction());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
