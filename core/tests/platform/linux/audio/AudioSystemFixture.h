#pragma once
// An initialised audio system on a settable clock, with a small project
// ("fx") and its sample bank ("fx.fsb") written into a temporary folder:
//
//   clip "tick"  8000 Hz, 800 frames (0.1 s)
//   clip "hum"   8000 Hz, 8000 frames (1 s), looping frames 2000 to 6000
//   clip "long"  8000 Hz, 16000 frames (2 s)
//
//   "fx/ui/tick"                2d, sounds/ui, one tick
//   "fx/deep/group/sub/event"   2d, master, one tick
//   "fx/car/engine"             3d inverse 2..50 m, looping hum, fade-out
//                               0.5 s, sounds/in_game/engine, "rpm" 0..8000
//                               with volume 0.5..1 and pitch 0..1 octave
//   "fx/car/horn"               3d linear 10..110 m, long, sounds/in_game
//   "fx/car/skid"               2d looping hum, sounds/in_game/tyres,
//                               "slide" 0..1 moving 2 a second with a
//                               sustain at 0.5, volume curve 0:0 1:1
//   "fx/music/theme"            2d looping long, music, fade-out 1 s

#include <gtest/gtest.h>

#include <string>

#include "qx/audio/AudioSystem.h"
#include "support/AudioProjectBuilder.h"
#include "support/FakeEngineClock.h"
#include "support/SampleBankBuilder.h"
#include "support/TempDir.h"

namespace qx {
namespace audio {

class AudioSystemFixture : public ::testing::Test {
public:
    static constexpr int64_t kStartMs = 10000;

    static std::string StandardBank()
    {
        testsupport::SampleBankBuilder bank;
        bank.ConstantClip("tick", 8000, 800, 1000);
        bank.ConstantClip("hum", 8000, 8000, 2000).Loop(2000, 6000);
        bank.ConstantClip("long", 8000, 16000, 3000);
        return bank.Text();
    }

    static std::string StandardProject()
    {
        testsupport::AudioProjectBuilder p("fx");
        p.Category("sounds/ui").Category("sounds/in_game/engine").Category("sounds/in_game/tyres").Category("music");
        p.Event("ui/tick").Line("category sounds/ui").Line("layer fx.fsb tick").End();
        p.Event("deep/group/sub/event").Line("layer fx.fsb tick").End();
        p.Event("car/engine")
            .Line("category sounds/in_game/engine")
            .Line("mode 3d")
            .Line("distance 2 50")
            .Line("loop on")
            .Line("fadeout 0.5")
            .Line("parameter rpm 0 8000")
            .Line("layer fx.fsb hum")
            .Line("curve rpm volume 0:0.5 8000:1")
            .Line("curve rpm pitch 0:0 8000:1")
            .End();
        p.Event("car/horn")
            .Line("category sounds/in_game")
            .Line("mode 3d")
            .Line("distance 10 110")
            .Line("rolloff linear")
            .Line("layer fx.fsb long")
            .End();
        p.Event("car/skid")
            .Line("category sounds/in_game/tyres")
            .Line("loop on")
            .Line("parameter slide 0 1 velocity 2 sustain 0.5")
            .Line("layer fx.fsb hum")
            .Line("curve slide volume 0:0 1:1")
            .End();
        p.Event("music/theme").Line("category music").Line("loop on").Line("fadeout 1").Line("layer fx.fsb long").End();
        return p.Text();
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        ASSERT_TRUE(m_Dir.WriteFile("sounds/fx/fx.fsb", StandardBank()));
        ASSERT_TRUE(m_Dir.WriteFile("sounds/fx/fx.fev", StandardProject()));
        ASSERT_EQ(Result::Ok, AudioSystem::Create(&m_System));
        AudioInitSettings settings;
        settings.m_Clock = testsupport::FakeEngineClock::GetClock();
        ASSERT_EQ(Result::Ok, m_System->Init(32, settings));
        ASSERT_EQ(Result::Ok, m_System->LoadProject(Path("sounds/fx/fx.fev").c_str(), &m_Project));
    }

    void TearDown() override
    {
        if (m_System)
            m_System->Release();
    }

    std::string Path(const std::string& relative) const { return m_Dir.Path(relative); }

    // A new idle instance; fails the test when the path does not resolve.
    AudioEvent Event(const char* path)
    {
        AudioEvent event;
        EXPECT_EQ(Result::Ok, m_System->GetEvent(path, &event)) << path;
        return event;
    }
    AudioEvent Started(const char* path)
    {
        AudioEvent event = Event(path);
        EXPECT_EQ(Result::Ok, event.Start()) << path;
        return event;
    }
    AudioCategory Category(const char* path)
    {
        AudioCategory category;
        EXPECT_EQ(Result::Ok, m_System->GetCategory(path, &category)) << path;
        return category;
    }

    // Moves the clock on and runs one Update.
    void Advance(int64_t milliseconds)
    {
        m_Now += milliseconds;
        m_Clock.Set(m_Now);
        ASSERT_EQ(Result::Ok, m_System->Update());
    }
    // Moves the clock without an Update: a call made between frames.
    void MoveClock(int64_t milliseconds)
    {
        m_Now += milliseconds;
        m_Clock.Set(m_Now);
    }

    InstanceInspection Inspect(const AudioEvent& event) const
    {
        const AudioInspection all = m_System->Inspect();
        for (const InstanceInspection& i : all.m_Instances) {
            if (i.m_Slot == event.GetSlot() && i.m_Generation == event.GetGeneration())
                return i;
        }
        ADD_FAILURE() << "no such instance";
        return InstanceInspection();
    }

    static unsigned int State(const AudioEvent& event)
    {
        unsigned int state = 0xFFu;
        EXPECT_EQ(Result::Ok, event.GetState(&state));
        return state;
    }

    testsupport::TempDir m_Dir;
    int64_t m_Now = kStartMs;
    testsupport::FakeEngineClock m_Clock{kStartMs};
    AudioSystem* m_System = nullptr;
    AudioProject m_Project;
};

}  // namespace audio
}  // namespace qx
