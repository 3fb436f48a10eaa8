#pragma once
// A fresh sound manager on the null output and a settable clock, with small
// projects and banks under the platform's resource folder, written by the
// audio test builders from the layer's documented formats:
//
//   "/published/sounds/ui/ui.fev" (project "ui", bank "ui.fsb")
//     "ui/generic/back", "ui/generic/tap"      2d, sounds/ui, 0.1 s click
//   "/published/sounds/music/music.fev" (project "music", "music.fsb")
//     "music/music/t1", "t2", "main_menu"      2d, music, 2 s, looping
//     "music/music/jingle"                     2d, music, 0.1 s, once
//   "/published/sounds/effects/effects.fev"    categories of the race,
//     "effects/car/horn"                       3d, sounds/in_game, 2 s,
//                                              "rpm" 0..8000
//   "/published/sounds/vo/vo.fev"              "vo/lines/go"
//   "/published/sounds/engine/v8.fev", "v8.fsb"
//     "v8/car/v8/v8_engine"                    3d looping hum, fade-out
//                                              0.5 s, "rpm" 0..8000
//
// The platform is configured once per test program with one resource
// folder; every test rewrites the files it needs.

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/qx/MusicPlayerLinux.h"
#include "qx/audio/AudioSystem.h"
#include "support/FakeEngineClock.h"
#include "support/TempDir.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {
namespace testing {

class SoundFixture : public ::testing::Test {
public:
    static constexpr int64_t kStartMs = 50000;

    // The shared resource folder, made and handed to the platform on first
    // use.
    static const qx::testsupport::TempDir& Resources();
    static void WriteContent();

protected:
    void SetUp() override;
    void TearDown() override;

    SoundManager& Manager() { return *m_Manager; }
    qx::audio::AudioSystem& System() { return *m_Manager->GetEventSystem(); }
    qx::audio::AudioInspection Inspect() { return System().Inspect(); }

    // One frame: the clock moves on and the manager updates with the step.
    void Frame(int32_t milliseconds);
    // Frames of `step` until `total` milliseconds have passed.
    void Run(int32_t total, int32_t step);
    // Moves the clock without an update.
    void MoveClock(int32_t milliseconds);

    // Live instances of the event path, and how many of them play.
    int CountInstances(const std::string& path);
    int CountPlaying(const std::string& path);
    float CategoryVolume(const char* path);

    qx::testsupport::FakeEngineClock m_Clock{kStartMs};
    int64_t m_Now = kStartMs;
    qx::MusicPlayerLinux m_Player;
    SoundManager* m_Manager = nullptr;
};

}  // namespace testing
}  // namespace sound
}  // namespace zarn
