// The stand-in first layer on its own: the start-up task runs on its thread
// while this test's thread plays the game thread, updating the layers until
// the layer hands over (bounded, so a hang fails instead of stalling).

#include "zarn/layers/StartupLayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../gamedata/ContentFixture.h"
#include "qx/LayerStack.h"
#include "qx/Platform.h"
#include "support/TempDir.h"
#include "zarn/Application.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/layers/StartupLoaderTask.h"

namespace zarn {
namespace layers {
namespace {

using qx::app::Application;

class StartupLayerTest : public gamedata::ContentFixture {
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        ASSERT_TRUE(m_Var.IsValid());
    }
    void TearDown() override
    {
        m_App.reset();
        ContentFixture::TearDown();
    }

    // Once the content is written (see MountContentFoldersApart).
    Application& MakeApp()
    {
        MountContentFoldersApart();
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Var.WidePath(), L"/var",
                                 qx::VFS::ReadWrite);
        m_App.reset(new Application([this] { return m_Now; }));
        m_App->GetLayerFactories().m_DebugHUD = Application::LayerFactories().m_DebugHUD;
        // Sound opens on the game thread; here no device is there to open.
        m_App->GetServices().m_StartSound = [this](const sound::StartupVolumes&) { ++m_SoundStarts; };
        m_App->GetLayerFactories().m_EventLoadingScreen = [this](Application&, const Application::RacePointer& race) {
            m_Events.push_back(gamedata::N(race->GetEventID()));
            return Application::LayerPointer();
        };
        return *m_App;
    }

    // Frames of 16 ms until the condition holds; false after a long while.
    bool RunUntil(const std::function<bool()>& condition)
    {
        for (int frame = 0; frame < 20000; ++frame) {
            if (condition())
                return true;
            m_Now += 16;
            m_App->OnUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    qx::testsupport::TempDir m_Var;
    std::unique_ptr<Application> m_App;
    std::vector<std::string> m_Events;
    int m_SoundStarts = 0;
    int64_t m_Now = 1000;
};

TEST_F(StartupLayerTest, AMissingIntroVideoCountsAsFinishedAndStartUpReachesTheTutorial)
{
    AddStandardGame();
    Application& app = MakeApp();
    boost::shared_ptr<StartupLayer> layer(new StartupLayer(app, 0.0f));
    app.GetLayerStack()->Push(layer);
    ASSERT_TRUE(RunUntil([&] { return layer->IsHandedOver(); }));
    EXPECT_TRUE(layer->IsVideoOver());
    EXPECT_TRUE(app.IsSoundInitialised());
    EXPECT_EQ(1, m_SoundStarts);
    EXPECT_TRUE(app.IsStartupComplete());
    EXPECT_FLOAT_EQ(StartupLoaderTask::ProgressComplete, layer->GetTask()->GetProgress());
    EXPECT_EQ(std::vector<std::string>({"cop_e1"}), m_Events);
    EXPECT_EQ(nullptr, layer->GetLayerStack()) << "the layer takes itself off the stack";
}

TEST(StartupLayerVideoTest, OlderDevicesGetTheOlderMovie)
{
    const struct {
        int32_t deviceType;
        const char* file;
    } cases[] = {
        {1, "zarn_intro_iphone.mov"},   {6, "zarn_intro_iphone.mov"},   {16, "zarn_intro_iphone.mov"},
        {7, "zarn_intro_iphone4.mp4"},  {12, "zarn_intro_iphone4.mp4"}, {0, "zarn_intro_iphone4.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceType);
        const std::string path = qx::StringToStdString(StartupLayer::GetIntroVideoPath(c.deviceType));
        EXPECT_NE(std::string::npos, path.find(std::string("published/video/") + c.file)) << path;
    }
}

}  // namespace
}  // namespace layers
}  // namespace zarn
