#include "platform/linux/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/linux/audio/AudioSystemFixture.h"
#include "support/Captured.h"

namespace qx {
namespace audio {
namespace {

// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class AudioDriverScope {
public:
    explicit AudioDriverScope(const char* driver)
    {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverScope()
    {
        if (m_Had)
            setenv("SDL_AUDIODRIVER", m_Old.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    bool m_Had = false;
    std::string m_Old;
};

class SdlAudioOutputTest : public AudioSystemFixture {
protected:
    // A second system asking for the device output.
    AudioSystem* MakeDeviceSystem(std::string* log)
    {
        AudioSystem* system = nullptr;
        EXPECT_EQ(Result::Ok, AudioSystem::Create(&system));
        AudioInitSettings settings;
        settings.m_Output = AudioOutputKind::Device;
        settings.m_Clock = testsupport::FakeEngineClock::GetClock();
        *log = testsupport::CapturedStderr([&] { EXPECT_EQ(Result::Ok, system->Init(8, settings)); });
        return system;
    }
};

TEST_F(SdlAudioOutputTest, TheDeviceOutputMixesThroughSDL)
{
    AudioDriverScope driver("dummy");
    std::string log;
    AudioSystem* system = MakeDeviceSystem(&log);
    EXPECT_EQ("sdl", system->Inspect().m_Output) << log;
    AudioFormat format;
    ASSERT_EQ(Result::Ok, system->GetFormat(&format));
    EXPECT_GT(format.m_SampleRate, 0);
    EXPECT_EQ(2, format.m_Channels);

    // Playing through it behaves as through the null output: the clock
    // decides, not the device.
    AudioProject project;
    ASSERT_EQ(Result::Ok, system->LoadProject(Path("sounds/fx/fx.fev").c_str(), &project));
    AudioEvent theme;
    ASSERT_EQ(Result::Ok, system->GetEvent("fx/music/theme", &theme));
    ASSERT_EQ(Result::Ok, theme.Start());
    for (int frame = 1; frame <= 5; ++frame) {
        m_Clock.Set(kStartMs + 16 * frame);
        ASSERT_EQ(Result::Ok, system->Update());
    }
    EXPECT_NEAR(0.08, system->Inspect().m_Instances[0].m_SecondsPlayed, 1e-9);
    EXPECT_EQ(Result::Ok, system->Release());
}

TEST_F(SdlAudioOutputTest, WithoutADeviceTheSystemFallsBackToTheNullOutputWithALine)
{
    AudioDriverScope driver("qx-no-such-driver");
    std::string log;
    AudioSystem* system = MakeDeviceSystem(&log);
    EXPECT_EQ("null", system->Inspect().m_Output);
    EXPECT_NE(std::string::npos, log.find("SDL audio: cannot start")) << log;
    EXPECT_NE(std::string::npos, log.find("no audio device opened; playing to the null output")) << log;
    EXPECT_EQ(Result::Ok, system->Update());
    EXPECT_EQ(Result::Ok, system->Release());
}

}  // namespace
}  // namespace audio
}  // namespace qx
