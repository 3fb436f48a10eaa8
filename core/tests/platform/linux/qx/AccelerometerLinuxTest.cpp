/*
 * Feeds timed readings to AccelerometerLinux and checks the samples that come out of its ring,
 * then reads the device through the qx::Accelerometer front. Readings enter by OnAcceleration;
 * GetSamples hands them out oldest first and takes them out of the ring. The device keeps readings
 * while its frequency is above 0, so the fixture sets one before each test. The last test uses the
 * shared device and the pointer registered in IAccelerometer, so it sets both up itself and
 * unregisters the device at the end.
 */
#include "platform/linux/qx/AccelerometerLinux.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/Accelerometer.h"
#include "qx/Orientation.h"

namespace {

// The time t is in seconds, while samples carry whole milliseconds since the previous reading.
struct Reading {
    double t, x, y, z;
};

class AccelerometerLinuxTest : public testing::Test {
protected:
    // Without a frequency the device would drop what Feed sends, as the stopped case below shows.
    void SetUp() override { acc.SetFrequency(60.0f); }
    void Feed(std::initializer_list<Reading> readings)
    {
        for (const Reading& r : readings)
            acc.OnAcceleration(r.t, r.x, r.y, r.z);
    }
    qx::AccelerometerLinux acc;
};

TEST_F(AccelerometerLinuxTest, RingOfOneKeepsOnlyTheNewestReading)
{
    acc.SetBufferSize(1);
    Feed({{0.1, 1, 0, 0}, {0.2, 2, 0, 0}});
    qx::AccelerationSample s;
    ASSERT_EQ(acc.GetSamples(1, &s), 1);
    EXPECT_FLOAT_EQ(s.acceleration.getX(), 2.0f);
    // The first call took the sample out, so the same reading is not delivered twice.
    EXPECT_EQ(acc.GetSamples(1, &s), 0);
}

// Shrinking drops the newest reading, here 3, the reverse of a full ring, where a new reading
// pushes out the oldest.
TEST_F(AccelerometerLinuxTest, ShrinkingTheRingKeepsTheOldest)
{
    acc.SetBufferSize(3);
    Feed({{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}});
    acc.SetBufferSize(2);
    qx::AccelerationSample s[4];
    ASSERT_EQ(acc.GetSamples(4, s), 2);
    EXPECT_FLOAT_EQ(s[0].acceleration.getX(), 1.0f);
    EXPECT_FLOAT_EQ(s[1].acceleration.getX(), 2.0f);
}

TEST_F(AccelerometerLinuxTest, SampleTimesAreWholeMillisecondsSinceTheReadingBefore)
{
    acc.SetBufferSize(8);
    // The step from 1.0 to 1.0167 is 16.7 ms and is cut to 16, not rounded to 17. A step backwards
    // gives 0 rather than a negative time.
    Feed({{1.0, 0, 0, 0}, {1.0167, 0, 0, 0}, {1.0167, 0, 0, 0}, {1.0, 0, 0, 0}});
    qx::AccelerationSample s[4];
    ASSERT_EQ(acc.GetSamples(4, s), 4);
    EXPECT_EQ(s[0].time, 1000);  // the first reading counts from 0
    EXPECT_EQ(s[1].time, 16);
    EXPECT_EQ(s[2].time, 0);  // equal timestamps
    EXPECT_EQ(s[3].time, 0);  // going backwards
}

TEST_F(AccelerometerLinuxTest, SamplesAreTurnedToTheOrientation)
{
    struct Case {
        int angle;
        float x, y, z;
    };
    // At 90 degrees (x, y) becomes (-y, x), so (0.5, -0.25) turns into (0.25, 0.5); at -90 it
    // becomes (y, -x), and at 180 both change sign. z stays as it is, and 45, not a quarter turn,
    // leaves the axes as at 0.
    const Case cases[] = {
        {0, 0.5f, -0.25f, -1.0f},
        {90, 0.25f, 0.5f, -1.0f},
        {180, -0.5f, 0.25f, -1.0f},
        {-90, -0.25f, -0.5f, -1.0f},
        {45, 0.5f, -0.25f, -1.0f},
    };
    acc.SetBufferSize(1);
    for (const Case& c : cases) {
        acc.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, c.angle));
        Feed({{2.0, 0.5, -0.25, -1.0}});
        qx::AccelerationSample s;
        ASSERT_EQ(acc.GetSamples(1, &s), 1) << c.angle;
        EXPECT_FLOAT_EQ(s.acceleration.getX(), c.x) << c.angle;
        EXPECT_FLOAT_EQ(s.acceleration.getY(), c.y) << c.angle;
        EXPECT_FLOAT_EQ(s.acceleration.getZ(), c.z) << c.angle;
    }
}

TEST_F(AccelerometerLinuxTest, FrequencyAndStoppedReadings)
{
    EXPECT_NEAR(acc.GetFrequency(), 60.0f, 1e-3f);
    // A frequency of 0 is accepted and means stopped: the reading fed below is dropped although
    // the ring has room for four.
    acc.SetFrequency(0.0f);
    EXPECT_EQ(acc.GetFrequency(), 0.0f);
    acc.SetBufferSize(4);
    Feed({{1, 1, 1, 1}});
    qx::AccelerationSample s;
    EXPECT_EQ(acc.GetSamples(1, &s), 0);
}

TEST_F(AccelerometerLinuxTest, BadRingSizesAndFrequenciesAreRefused)
{
    acc.SetBufferSize(2);
    acc.SetBufferSize(-1);
    // A refused size leaves the ring at 2, so of the three readings two come out.
    acc.SetBufferSize(qx::AccelerometerLinux::kMaxBufferSize + 1);
    Feed({{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}});
    qx::AccelerationSample s[3];
    EXPECT_EQ(acc.GetSamples(3, s), 2);
    // Unlike a bad ring size, which keeps the old value, NaN replaces the 60 with 0.
    acc.SetFrequency(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(acc.GetFrequency(), 0.0f);
}

TEST(AccelerometerTest, FrontSamplesAtTheDeviceRateAndKeepsTheLatest)
{
    {
        // With no device registered the front can still be made and updated, and its value stays
        // zero.
        qx::IAccelerometer::SetAccelerometer(nullptr);
        qx::Accelerometer none(7);
        none.Update();
        EXPECT_FLOAT_EQ(none.GetAcceleration().getX(), 0.0f);
    }
    qx::AccelerometerLinux& device = qx::AccelerometerLinux::GetAccelerometerLinux();
    qx::IAccelerometer::SetAccelerometer(&device);
    {
        // The constructor argument picks the device rate, and constructing the front applies it: 2
        // gives 30 and 7 gives 60.
        qx::Accelerometer slow(2);
        EXPECT_NEAR(device.GetFrequency(), 30.0f, 1e-3f);
    }
    qx::Accelerometer front(7);
    EXPECT_NEAR(device.GetFrequency(), 60.0f, 1e-3f);
    // The device is shared, so an orientation set earlier could still turn its readings. With
    // none, the axes stay as fed: y goes in as 0.5 and comes out as 0.5.
    device.SetOrientation(boost::shared_ptr<qx::Orientation>());

    front.Update();  // nothing read yet: stays zero
    EXPECT_FLOAT_EQ(front.GetAcceleration().getX(), 0.0f);
    device.OnAcceleration(5.0, 0.1, 0.2, 0.3);
    // Two readings wait for one Update, and the front has to take the later one, not the first or
    // a mean.
    device.OnAcceleration(5.1, 0.4, 0.5, 0.6);
    front.Update();
    EXPECT_FLOAT_EQ(front.GetAcceleration().getY(), 0.5f);
    front.Update();  // no new reading: the value stays
    EXPECT_FLOAT_EQ(front.GetAcceleration().getY(), 0.5f);
    qx::IAccelerometer::SetAccelerometer(nullptr);
}

}  // namespace
