/*
 * Checks how volume, mute and pitch set on a category reach the categories below it and the
 * playing instances. Volumes multiply along the path from master, pitches add up, and a mute
 * anywhere on the path gives a gain of zero. The tests set values through category handles, then
 * read the results from inspection snapshots, both for the category and for an event in it. The
 * skid event sits in sounds/in_game/tyres and the theme in music, which hangs directly under
 * master, so one change can be seen to touch one and not the other.
 */
#include "qx/audio/AudioCategory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/linux/audio/AudioSystemFixture.h"
#include "support/Captured.h"

namespace qx {
namespace audio {
namespace {

using AudioCategoryTest = AudioSystemFixture;
using testsupport::CapturedStderr;

TEST_F(AudioCategoryTest, GainIsEveryVolumeUpToMasterAndAMuteAnywhereSilences)
{
    struct Case {
        const char* name;
        float master;
        float sounds;
        float inGame;
        float tyres;
        const char* muted;
        float tyresGain;
        float musicGain;
    };
    // In the second row the tyres get 0.5 * 0.8 * 0.5 * 0.6 = 0.12, while music has only master
    // above it and gets 0.5. Muting sounds silences the skid but leaves the theme at 1.
    const Case cases[] = {
        {"all at 1", 1.0f, 1.0f, 1.0f, 1.0f, nullptr, 1.0f, 1.0f},
        {"each level scales", 0.5f, 0.8f, 0.5f, 0.6f, nullptr, 0.5f * 0.8f * 0.5f * 0.6f, 0.5f},
        {"in-game silent until faded in", 1.0f, 1.0f, 0.0f, 0.6f, nullptr, 0.0f, 1.0f},
        {"muted master", 0.5f, 1.0f, 1.0f, 1.0f, "master", 0.0f, 0.0f},
        {"muted parent", 1.0f, 1.0f, 1.0f, 1.0f, "sounds", 0.0f, 1.0f},
        {"muted leaf", 1.0f, 1.0f, 1.0f, 1.0f, "sounds/in_game/tyres", 0.0f, 1.0f},
    };
    AudioEvent skid = Started("fx/car/skid");
    AudioEvent theme = Started("fx/music/theme");
    // Both events keep playing through all rows. Each row writes all four volumes and all four
    // mutes, so no mute from the row before lingers.
    for (const Case& c : cases) {
        const char* paths[] = {"master", "sounds", "sounds/in_game", "sounds/in_game/tyres"};
        const float volumes[] = {c.master, c.sounds, c.inGame, c.tyres};
        for (int i = 0; i < 4; ++i) {
            AudioCategory category = Category(paths[i]);
            ASSERT_EQ(Result::Ok, category.SetVolume(volumes[i]));
            ASSERT_EQ(Result::Ok, category.SetMute(c.muted && std::string(c.muted) == paths[i]));
        }
        const AudioInspection view = m_System->Inspect();
        EXPECT_NEAR(c.tyresGain, view.FindCategory("sounds/in_game/tyres")->m_Gain, 1e-6) << c.name;
        EXPECT_NEAR(c.musicGain, view.FindCategory("music")->m_Gain, 1e-6) << c.name;
        EXPECT_NEAR(c.tyresGain, Inspect(skid).m_CategoryGain, 1e-6) << c.name;
        EXPECT_NEAR(c.tyresGain, Inspect(skid).m_Gain, 1e-6) << c.name;
        EXPECT_NEAR(c.musicGain, Inspect(theme).m_Gain, 1e-6) << c.name;
    }
}

// The theme fades out over 1 s, so 250 ms after the stop the fade stands at 0.75 and the gain is
// 0.5 * 0.7 * 0.75 = 0.2625. The immediate stop then cuts the running fade to zero without waiting
// for an update.
TEST_F(AudioCategoryTest, AnInstanceIsHeardAtItsVolumesTimesItsCategoriesAndFade)
{
    AudioEvent theme = Started("fx/music/theme");
    ASSERT_EQ(Result::Ok, theme.SetVolume(0.5f));
    ASSERT_EQ(Result::Ok, Category("music").SetVolume(0.7f));
    ASSERT_EQ(Result::Ok, theme.Stop(false));
    Advance(250);
    const InstanceInspection view = Inspect(theme);
    EXPECT_EQ("music", view.m_Category);
    EXPECT_NEAR(0.5f * 0.7f * 0.75f, view.m_Gain, 1e-6);
    ASSERT_EQ(Result::Ok, theme.Stop(true));
    EXPECT_EQ(0.0f, Inspect(theme).m_Gain);
}

// Pitch is in octaves, so speed is 2 to the power of the total. The skid has 1 - 0.5 - 0.5 = 0 and
// moves 0.1 s in 100 ms; the theme has only master's 1 and moves 0.2 s.
TEST_F(AudioCategoryTest, PitchesAddUpAlongTheRoadAndSpeedPlayback)
{
    ASSERT_EQ(Result::Ok, Category("master").SetPitch(1.0f));
    ASSERT_EQ(Result::Ok, Category("sounds").SetPitch(-0.5f));
    ASSERT_EQ(Result::Ok, Category("sounds/in_game/tyres").SetPitch(-0.5f));
    AudioEvent skid = Started("fx/car/skid");
    AudioEvent theme = Started("fx/music/theme");
    EXPECT_FLOAT_EQ(0.0f, Inspect(skid).m_Pitch);
    EXPECT_FLOAT_EQ(1.0f, Inspect(theme).m_Pitch);
    Advance(100);
    EXPECT_NEAR(0.1, Inspect(skid).m_Layers[0].m_Position, 1e-9);
    EXPECT_NEAR(0.2, Inspect(theme).m_Layers[0].m_Position, 1e-9);
    EXPECT_FLOAT_EQ(0.0f, m_System->Inspect().FindCategory("sounds/in_game/tyres")->m_TotalPitch);
}

TEST_F(AudioCategoryTest, SettersClampAndRefuseNonFiniteValues)
{
    AudioCategory master = Category("master");
    struct Case {
        const char* name;
        Result (AudioCategory::*set)(float);
        Result (AudioCategory::*get)(float*) const;
        float value;
        Result result;
        float read;
    };
    // Row order matters, because a refused value must leave the one before it in place: NaN
    // follows the clamped -1 and still reads 0, and -inf follows the clamped 10 and still reads 4.
    const Case cases[] = {
        {"volume 0.25", &AudioCategory::SetVolume, &AudioCategory::GetVolume, 0.25f, Result::Ok, 0.25f},
        {"volume 2", &AudioCategory::SetVolume, &AudioCategory::GetVolume, 2.0f, Result::Ok, 1.0f},
        {"volume -1", &AudioCategory::SetVolume, &AudioCategory::GetVolume, -1.0f, Result::Ok, 0.0f},
        {"volume NaN", &AudioCategory::SetVolume, &AudioCategory::GetVolume, NAN, Result::InvalidParam, 0.0f},
        {"pitch -1", &AudioCategory::SetPitch, &AudioCategory::GetPitch, -1.0f, Result::Ok, -1.0f},
        {"pitch 10", &AudioCategory::SetPitch, &AudioCategory::GetPitch, 10.0f, Result::Ok, 4.0f},
        {"pitch -inf", &AudioCategory::SetPitch, &AudioCategory::GetPitch, -INFINITY, Result::InvalidParam, 4.0f},
    };
    for (const Case& c : cases) {
        Result result = Result::Ok;
        const std::string log = CapturedStderr([&] { result = (master.*c.set)(c.value); });
        EXPECT_EQ(c.result, result) << c.name;
        if (c.result != Result::Ok) {
            EXPECT_NE(std::string::npos, log.find("refused, not finite")) << c.name << ": " << log;
        }
        // Lies outside both ranges, so a getter that wrote nothing would be noticed.
        float read = -99.0f;
        ASSERT_EQ(Result::Ok, (master.*c.get)(&read));
        EXPECT_FLOAT_EQ(c.read, read) << c.name;
    }
    bool mute = true;
    ASSERT_EQ(Result::Ok, master.GetMute(&mute));
    EXPECT_FALSE(mute);
    AudioCategory none;
    CapturedStderr([&] { EXPECT_EQ(Result::InvalidHandle, none.SetMute(true)); });
}

}  // namespace
}  // namespace audio
}  // namespace qx
