#include "platform/linux/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/linux/audio/AudioSystemFixture.h"
#include "support/Captured.h"

namespace qx {
namespace audio {
namespace {

// Sets an environment variable for one test and puts back what was there.
class SdlEnvironmentScope {
public:
    SdlEnvironmentScope(const char* name, const char* value) : m_Name(name)
    {
        const char* old = std::getenv(name);
        m_Had = old != nullptr;
        if (old)
            m_Old = old;
        setenv(name, value, 1);
    }
    ~SdlEnvironmentScope()
    {
        if (m_Had)
            setenv(m_Name.c_str(), m_Old.c_str(), 1);
        else
            unsetenv(m_Name.c_str());
    }
    SdlEnvironmentScope(const SdlEnvironmentScope&) = delete;
    SdlEnvironmentScope& operator=(const SdlEnvironmentScope&) = delete;

private:
    std::string m_Name;
    bool m_Had = false;
    std::string m_Old;
};

// Sets SDL_AUDIODRIVER for one test and puts back what was there.
class AudioDriverScope : public SdlEnvironmentScope {
public:
    explicit AudioDriverScope(const char* driver) : SdlEnvironmentScope("SDL_AUDIODRIVER", driver) {}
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

// Whatever stops the device, the terminal gets our one line with SDL's
// reason in it, and nothing of the sound library's own: SDL's ALSA driver
// asked for a device alsa-lib does not know (AUDIODEV names it) would
// otherwise have alsa-lib print it.
TEST_F(SdlAudioOutputTest, TheFallbackIsOneLineOfOurOwn)
{
    struct Case {
        const char* name;
        const char* driver;
        const char* device;
    };
    const Case cases[] = {
        {"no such driver", "qx-no-such-driver", nullptr},
        {"ALSA without the device", "alsa", "qx-no-such-pcm"},
    };
    const std::string line = "Init: no audio device opened; playing to the null output (SDL audio: ";
    for (const Case& c : cases) {
        AudioDriverScope driver(c.driver);
        std::unique_ptr<SdlEnvironmentScope> device;
        if (c.device)
            device.reset(new SdlEnvironmentScope("AUDIODEV", c.device));
        std::string log;
        AudioSystem* system = MakeDeviceSystem(&log);
        EXPECT_EQ("null", system->Inspect().m_Output) << c.name;
        EXPECT_EQ(0u, log.find(line)) << c.name << ": " << log;
        EXPECT_EQ(1, std::count(log.begin(), log.end(), '\n')) << c.name << ": one line only: " << log;
        EXPECT_EQ(std::string::npos, log.find("ALSA lib")) << c.name << ": " << log;
        EXPECT_EQ(Result::Ok, system->Release());
    }
}

}  // namespace
}  // namespace audio
}  // namespace qx
