#include "zarn/car/control/KeyDriver.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace zarn {
namespace car {
namespace {

constexpr int32_t kFrame = 33;

KeyDriverView Road(float bearing, float speed)
{
    KeyDriverView view;
    for (int i = 0; i < KeyDriverView::kPointCount; ++i)
        view.bearings[i] = bearing;
    view.speed = speed;
    return view;
}

qx::KeyLean::Settings Lean(double degrees, double rate)
{
    qx::KeyLean::Settings settings;
    settings.fullDegrees = degrees;
    settings.degreesPerSecond = rate;
    return settings;
}

// One key's state over time, a sample each millisecond.
struct Timeline {
    std::vector<int> keys;
    std::vector<bool> brake;
};

// The road as a function of the time in milliseconds, seen every step for
// that long.
template <class RoadAt>
Timeline Drive(KeyDriver& driver, RoadAt road, int32_t milliseconds, int32_t step)
{
    Timeline timeline;
    for (int32_t t = 0; t < milliseconds; t += step) {
        driver.Update(road(t), step);
        for (int32_t ms = 0; ms < step; ++ms) {
            timeline.keys.push_back(driver.GetSteeringKeys());
            timeline.brake.push_back(driver.IsBraking());
        }
    }
    return timeline;
}

TEST(KeyDriverTest, ItActsOnWhatItSawAReactionTimeLater)
{
    // A bend to the left comes into view at once; nothing is pressed for
    // the first 150 ms, then the left key.
    KeyDriver driver(Lean(36.0, 150.0));
    std::vector<int> keys;
    for (int ms = 0; ms < 400; ++ms) {
        driver.Update(Road(10.0f, 20.0f), 1);
        keys.push_back(driver.GetSteeringKeys());
    }
    for (int ms = 0; ms < KeyDriver::kReactionMilliseconds - 1; ++ms)
        ASSERT_EQ(0, keys[ms]) << ms;
    EXPECT_EQ(qx::KeyLean::kLeft, keys[KeyDriver::kReactionMilliseconds]);
    EXPECT_GT(driver.GetSteeringDegrees(), 0.0f);

    // A bend to the right the other way, with the right key only.
    KeyDriver right(Lean(36.0, 150.0));
    int pressed = 0;
    for (int frame = 0; frame < 30; ++frame) {
        right.Update(Road(-10.0f, 20.0f), kFrame);
        pressed |= right.GetSteeringKeys();
    }
    EXPECT_EQ(qx::KeyLean::kRight, pressed);
    EXPECT_LT(right.GetSteeringDegrees(), 0.0f);
}

TEST(KeyDriverTest, AStraightRoadIsDrivenWithNoKeyAtAll)
{
    KeyDriver driver(Lean(36.0, 150.0));
    const Timeline timeline = Drive(driver, [](int32_t) { return Road(0.0f, 40.0f); }, 10000, kFrame);
    for (size_t ms = 0; ms < timeline.keys.size(); ++ms) {
        ASSERT_EQ(0, timeline.keys[ms]) << ms;
        ASSERT_FALSE(timeline.brake[ms]) << ms;
    }
    EXPECT_EQ(0, driver.GetPresses());
    EXPECT_EQ(0.0f, driver.GetSteeringDegrees());
}

TEST(KeyDriverTest, KeysAreHeldAtLeastTheShortestHoldAndChangeNoFasterThanItDecides)
{
    // A road that weaves, a bend each way every three seconds, with a
    // jitter: the keys go down and up many times.
    const auto weave = [](int32_t t) {
        return Road(12.0f * std::sin(t * 0.0021f) + 3.0f * std::sin(t * 0.05f), 25.0f);
    };
    for (int32_t step : {1, kFrame, 50}) {
        KeyDriver driver(Lean(36.0, 150.0));
        const Timeline timeline = Drive(driver, weave, 20000, step);
        EXPECT_GT(driver.GetPresses(), 10) << step;
        int run = 1;
        for (size_t ms = 1; ms < timeline.keys.size(); ++ms) {
            if (timeline.keys[ms] == timeline.keys[ms - 1]) {
                ++run;
                continue;
            }
            // A key let go (or swapped) after a hold of at least 80 ms.
            if (timeline.keys[ms - 1] != 0)
                ASSERT_GE(run, KeyDriver::kMinimumHoldMilliseconds) << "step " << step << " at " << ms;
            run = 1;
        }
    }
}

TEST(KeyDriverTest, ItBrakesForABendTooFastToTakeAndNotForOneItCan)
{
    const struct {
        float bearing;
        float speed;
        bool brakes;
    } cases[] = {
        {0.0f, 60.0f, false},   // straight, any speed
        {20.0f, 45.0f, true},   // a sharp bend at 160 km/h
        {20.0f, 10.0f, false},  // the same bend slowly
        {-20.0f, 45.0f, true},  // either way
        {3.0f, 30.0f, false},   // a gentle bend at speed
    };
    for (const auto& c : cases) {
        KeyDriver driver(Lean(36.0, 150.0));
        bool braked = false;
        for (int frame = 0; frame < 10; ++frame) {
            driver.Update(Road(c.bearing, c.speed), kFrame);
            braked = braked || driver.IsBraking();
        }
        EXPECT_EQ(c.brakes, braked) << c.bearing << " at " << c.speed;
    }
}

TEST(KeyDriverTest, TheSteeringIsTheLeanOfTheWindowsKeysAndBadViewsSteerNowhere)
{
    // The constant lean: the key's full angle as soon as it acts (for a
    // sharp bend: a gentle one is not worth the full lean).
    KeyDriver constant(Lean(30.0, 0.0));
    for (int frame = 0; frame < 6; ++frame)
        constant.Update(Road(40.0f, 10.0f), kFrame);
    EXPECT_NEAR(30.0f, constant.GetSteeringDegrees(), 1e-3f);

    // A gradual lean gets there a step at a time.
    KeyDriver gradual(Lean(36.0, 150.0));
    for (int frame = 0; frame < 6; ++frame)
        gradual.Update(Road(15.0f, 20.0f), kFrame);
    EXPECT_GT(gradual.GetSteeringDegrees(), 0.0f);
    EXPECT_LT(gradual.GetSteeringDegrees(), 36.0f);

    KeyDriverView bad;
    for (float& bearing : bad.bearings)
        bearing = std::nanf("");
    bad.speed = std::nanf("");
    KeyDriver driver(Lean(36.0, 150.0));
    for (int frame = 0; frame < 30; ++frame)
        driver.Update(bad, kFrame);
    EXPECT_EQ(0, driver.GetSteeringKeys());
    EXPECT_FALSE(driver.IsBraking());
    driver.Update(Road(0.0f, 0.0f), -100);
    EXPECT_EQ(0, driver.GetSteeringKeys());
}

}  // namespace
}  // namespace car
}  // namespace zarn
