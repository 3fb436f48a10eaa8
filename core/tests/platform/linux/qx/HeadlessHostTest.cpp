#include "platform/linux/qx/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "qx/EngineClock.h"
#include "qx/IApplication.h"
#include "qx/IPlatformDelegate.h"

namespace {

// A 3 x 2 picture, top row first, each pixel's red byte its label:
//   1 2 3
//   4 5 6
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> rgba;
    for (uint8_t label = 1; label <= 6; ++label) {
        const uint8_t pixel[] = {label, 0, 0, 255};
        rgba.insert(rgba.end(), pixel, pixel + 4);
    }
    return rgba;
}

std::vector<int> Labels(const std::vector<uint8_t>& rgba)
{
    std::vector<int> labels;
    for (size_t i = 0; i < rgba.size(); i += 4)
        labels.push_back(rgba[i]);
    return labels;
}

TEST(HeadlessHostTest, TurnFrameShowsTheScreenAsThePlayerHoldsIt)
{
    const struct {
        int degrees;
        int width, height;
        std::vector<int> labels;
    } cases[] = {
        {0, 3, 2, {1, 2, 3, 4, 5, 6}},
        {90, 2, 3, {3, 6, 2, 5, 1, 4}},    // the device's top edge on the left
        {-90, 2, 3, {4, 1, 5, 2, 6, 3}},   // and on the right
        {270, 2, 3, {4, 1, 5, 2, 6, 3}},
        {180, 3, 2, {6, 5, 4, 3, 2, 1}},
        {45, 3, 2, {1, 2, 3, 4, 5, 6}},    // not a screen position: as it is
    };
    for (const auto& c : cases) {
        int width = 0, height = 0;
        const std::vector<uint8_t> turned = qx::TurnFrame(3, 2, Picture(), c.degrees, width, height);
        EXPECT_EQ(c.width, width) << c.degrees;
        EXPECT_EQ(c.height, height) << c.degrees;
        EXPECT_EQ(c.labels, Labels(turned)) << c.degrees;
    }
}

TEST(HeadlessHostTest, TurnFrameLeavesAPictureOfTheWrongSizeAlone)
{
    int width = 0, height = 0;
    std::vector<uint8_t> shortPicture(5 * 4);
    EXPECT_EQ(shortPicture, qx::TurnFrame(3, 2, shortPicture, 90, width, height));
    EXPECT_EQ(3, width);
    EXPECT_EQ(2, height);
}

// An application of its own kind that draws nothing; it notes what the
// engine's clock and seed read when it becomes active.
class ClockReadingApplication : public qx::IApplication, public qx::IPlatformDelegate {
public:
    qx::IPlatformDelegate* GetPlatformDelegate() override { return this; }
    void OnActivate() override
    {
        activated = true;
        time = qx::EngineClock::GetTime();
        seed = qx::EngineClock::GetSeed();
    }
    void OnCreate() override {}
    void OnDestroy() override {}
    void OnDestroyThreadUnsafe() override {}
    void OnActivateThreadUnsafe() override {}
    void OnDeactivate() override {}
    void OnDeactivateThreadUnsafe() override {}
    void OnSuspend() override {}
    void OnSuspendThreadUnsafe() override {}
    void OnResume() override {}
    void OnResumeThreadUnsafe() override {}
    void OnMemoryWarning() override {}
    void OnOrientationChange() override {}
    void OnMusicPlayerStateChange() override {}

    bool activated = false;
    int64_t time = -1;
    int64_t seed = -1;
};

TEST(HeadlessHostTest, RunGivesTheEngineItsVirtualClockAndSeedAndTakesThemBack)
{
    ClockReadingApplication application;
    qx::HeadlessHost::Options options;
    options.frames = 0;
    options.engineSeed = 31337;
    options.services.getApplication = [&]() -> qx::IApplication* { return &application; };
    options.services.systemInit = [] {};
    options.services.systemShutdown = [] {};
    options.services.restoreScreenDim = [] {};
    options.services.setDeviceToken = [](const std::string&) {};
    qx::HeadlessHost host(options);
    EXPECT_EQ(host.Run(), 0);

    ASSERT_TRUE(application.activated);
    EXPECT_EQ(application.time, 0) << "the virtual clock starts at 0, the machine's clock does not";
    EXPECT_EQ(application.seed, 31337);
    EXPECT_EQ(qx::EngineClock::GetClock(), &qx::EngineClock::GetMonotonicMilliseconds);
    EXPECT_EQ(qx::EngineClock::GetSeed(), qx::EngineClock::kDefaultSeed);
}

}  // namespace
