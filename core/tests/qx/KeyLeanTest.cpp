/*
 * Exercises the lean that held keys build up and the gravity reading made from it. Advance takes a
 * key mask and a time step and moves the side and forward angles toward a target at a fixed rate;
 * the static Reading turns two angles and a screen rotation into x, y and z in the device's axes.
 * The tests cover the movement over time, the settings that are accepted, and the axis mapping.
 */
#include "qx/KeyLean.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

using qx::KeyLean;

KeyLean::Settings Lean(double fullDegrees, double degreesPerSecond)
{
    KeyLean::Settings settings;
    settings.fullDegrees = fullDegrees;
    settings.degreesPerSecond = degreesPerSecond;
    return settings;
}

// Steps of a held-and-released key: (keys, seconds) in order.
struct Step {
    int keys;
    double seconds;
};

// At 100 degrees a second, a full second of left stops at -30, and 0.4 seconds of right then adds
// 40, which ends at 10. Diagonal keys share the limit: 30 / sqrt(2), about 21.2 on each axis,
// makes a combined lean of 30.
TEST(KeyLeanTest, AHeldKeyLeansAtTheRateUpToTheFullAngleAndComesBackWhenReleased)
{
    const int L = KeyLean::kLeft, R = KeyLean::kRight, F = KeyLean::kForward, B = KeyLean::kBack;
    const struct {
        const char* what;
        std::vector<Step> steps;
        double side, forward;
    } cases[] = {
        // 100 degrees a second, 30 at most.
        {"a tap is a small lean", {{R, 0.05}}, 5.0, 0.0},
        {"held on, more", {{R, 0.05}, {R, 0.15}}, 20.0, 0.0},
        {"held long, the full angle and no more", {{R, 0.2}, {R, 5.0}}, 30.0, 0.0},
        {"left is the other way", {{L, 0.1}}, -10.0, 0.0},
        {"released, back toward level", {{R, 0.2}, {0, 0.05}}, 15.0, 0.0},
        {"released long, level and no further", {{R, 0.2}, {0, 1.0}}, 0.0, 0.0},
        {"the other key swings through level", {{L, 1.0}, {R, 0.4}}, 10.0, 0.0},
        {"opposite keys hold it level", {{L | R, 1.0}}, 0.0, 0.0},
        {"forward and back", {{F, 0.1}, {B, 0.05}}, 0.0, 5.0},
        {"diagonal keys reach the full angle in all", {{R | F, 2.0}}, 30.0 / std::sqrt(2.0), 30.0 / std::sqrt(2.0)},
        {"no time, no lean", {{R, 0.0}}, 0.0, 0.0},
        {"a step back in time moves nothing", {{R, 0.1}, {R, -1.0}}, 10.0, 0.0},
        {"a step that is not a number moves nothing",
         {{R, 0.1}, {R, std::numeric_limits<double>::quiet_NaN()}, {R, std::numeric_limits<double>::infinity()}},
         10.0,
         0.0},
    };
    for (const auto& c : cases) {
        // A new lean for each case, since Advance builds on the angles left by earlier steps.
        KeyLean lean(Lean(30.0, 100.0));
        for (const Step& step : c.steps)
            lean.Advance(step.keys, step.seconds);
        EXPECT_NEAR(c.side, lean.GetSideDegrees(), 1e-9) << c.what;
        EXPECT_NEAR(c.forward, lean.GetForwardDegrees(), 1e-9) << c.what;
    }
}

TEST(KeyLeanTest, NoRateIsTheConstantLeanAndBadSettingsLeaveTheDefaults)
{
    // With a rate of 0 the lean jumps to its target even when the step lasts 0 seconds, and drops
    // to level just as directly on release.
    KeyLean instant(Lean(30.0, 0.0));
    instant.Advance(KeyLean::kLeft, 0.0);
    EXPECT_EQ(-30.0, instant.GetSideDegrees());
    instant.Advance(0, 0.0);
    EXPECT_TRUE(instant.IsLevel());

    // Each entry has one bad value and one good one, yet both settings must fall back to their
    // defaults: a bad pair is dropped as a whole.
    const KeyLean::Settings bad[] = {Lean(-1.0, 100.0), Lean(81.0, 100.0), Lean(30.0, -1.0),
                                     Lean(30.0, 1e6), Lean(std::nan(""), 100.0),
                                     Lean(30.0, std::numeric_limits<double>::infinity())};
    for (const KeyLean::Settings& settings : bad) {
        EXPECT_FALSE(KeyLean::IsValid(settings)) << settings.fullDegrees << " " << settings.degreesPerSecond;
        const KeyLean lean(settings);
        EXPECT_EQ(KeyLean::kDefaultFullDegrees, lean.GetSettings().fullDegrees);
        EXPECT_EQ(KeyLean::kDefaultDegreesPerSecond, lean.GetSettings().degreesPerSecond);
    }
    EXPECT_TRUE(KeyLean::IsValid(KeyLean::Settings()));

    KeyLean held(Lean(30.0, 100.0));
    held.Advance(KeyLean::kRight, 1.0);
    held.Reset();
    EXPECT_TRUE(held.IsLevel());
}

TEST(KeyLeanTest, TheReadingIsGravityTiltedByTheLeanInTheDevicesAxes)
{
    const double s = 0.5;         // sin 30 degrees
    const double c = -0.8660254;  // -cos 30 degrees
    // A level device reads -1 on z. A lean of 30 degrees moves 0.5 onto one screen axis and leaves
    // -0.866 on z, so the length stays 1; the angle decides which device axis gets the 0.5.
    // Leaning left gives +y at 90, -y at -90, -x at 0 and +x at 180.
    const struct {
        double side, forward;
        int32_t angle;
        double x, y, z;
    } cases[] = {
        {0.0, 0.0, 90, 0.0, 0.0, -1.0},
        // Held landscape-left, the screen's left edge is the device's top.
        {-30.0, 0.0, 90, 0.0, s, c},
        {30.0, 0.0, 90, 0.0, -s, c},
        {0.0, 30.0, 90, s, 0.0, c},
        {0.0, -30.0, 90, -s, 0.0, c},
        {-30.0, 0.0, -90, 0.0, -s, c},
        {-30.0, 0.0, 0, -s, 0.0, c},
        {0.0, 30.0, 0, 0.0, s, c},
        {-30.0, 0.0, 180, s, 0.0, c},
        // Half the lean, half the angle.
        {-15.0, 0.0, 0, -std::sin(15.0 * M_PI / 180.0), 0.0, -std::cos(15.0 * M_PI / 180.0)},
        {std::nan(""), 0.0, 90, 0.0, 0.0, -1.0},
    };
    for (const auto& e : cases) {
        // Starts at 9, a value no case expects, so an output that Reading leaves unwritten fails,
        // also for the angle that is not a number.
        double x = 9, y = 9, z = 9;
        KeyLean::Reading(e.side, e.forward, e.angle, x, y, z);
        EXPECT_NEAR(e.x, x, 1e-6) << e.side << " " << e.forward << " at " << e.angle;
        EXPECT_NEAR(e.y, y, 1e-6) << e.side << " " << e.forward << " at " << e.angle;
        EXPECT_NEAR(e.z, z, 1e-6) << e.side << " " << e.forward << " at " << e.angle;
    }
}

}  // namespace
