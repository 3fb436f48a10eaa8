/*
 * Drives the SoundManager one step at a time on a clock the tests move, and compares its getters
 * with the audio system's own state. Much of the manager's work completes in an update and not in
 * the call that asks for it, so the usual pattern is call, then Frame or Run, then look. Category
 * fades, finished sounds, the two music slots and requests queued by other threads advance with
 * the frame; interpolated parameters have an update of their own. The device's music player is
 * played by m_Player, whose state decides whether game music may run.
 */
#include "zarn/sound/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixture.h"
#include "qx/MovieSound.h"
#include "support/Captured.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundStartup.h"

namespace zarn {
namespace sound {
namespace {

using qx::testsupport::CapturedStderr;
using testing::SoundFixture;

const Vectormath::Aos::Vector3 kOrigin(0.0f, 0.0f, 0.0f);

class SoundManagerTest : public SoundFixture {
protected:
    // The base set-up must come first, since the loaders work on the manager it prepares. Tests
    // that use the effects project load the game events themselves.
    void SetUp() override
    {
        SoundFixture::SetUp();
        SoundLoader::LoadUIEvents();
        SoundLoader::LoadMusicEventsComposed();
    }
};

// ---- life cycle

TEST_F(SoundManagerTest, InitWritesOneFormatLineAndASecondInitChangesNothing)
{
    // The fixture's manager is already initialised, so it is destroyed first; the one handed out
    // next has yet to see its first Init.
    SoundManager::DestroySoundManager();
    SoundManager* manager = SoundManager::GetSoundManager();
    ASSERT_NE(nullptr, manager);
    SoundManager::InitSettings settings;
    settings.m_Output = qx::audio::AudioOutputKind::Null;
    settings.m_Tier = 0;
    const std::string first = CapturedStderr([&] { manager->Init(settings); });
    ASSERT_TRUE(manager->IsInitialised());
    qx::audio::AudioSystem* system = manager->GetEventSystem();
    const std::string second = CapturedStderr([&] {
        manager->Init(settings);
        manager->Reinit();
    });

    size_t lines = 0;
    // Searching again from one past the last hit counts each occurrence once.
    for (size_t at = first.find("Samplerate: "); at != std::string::npos; at = first.find("Samplerate: ", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines) << first;
    EXPECT_NE(std::string::npos, first.find("Samplerate: 44100, Format: 16, NO: 1, MI: 32, RS: 0\n")) << first;
    EXPECT_EQ(std::string::npos, second.find("Samplerate")) << second;
    // The same pointer shows that neither the second Init nor Reinit replaced the audio system, so
    // handles taken before them stay good.
    EXPECT_EQ(system, manager->GetEventSystem());
}

TEST_F(SoundManagerTest, DestroyingTheManagerReleasesTheAudioSystemAndItsSounds)
{
    boost::shared_ptr<Sound> owned(new Sound(L"ui/generic/back", kOrigin, false));
    int finished = 0;
    // There is no delete for this bare new: a fire-and-forget sound is owned by the manager, which
    // frees it when it finishes or when the manager goes.
    new Sound(L"ui/generic/tap", kOrigin, true, [&finished](const qx::String&) { ++finished; });
    Manager().StartMusic(L"music/music/t1", false);
    // The handle is copied out while its system is alive. Reading Ok first makes the InvalidHandle
    // after the destroy mean something.
    const qx::audio::AudioEvent event = owned->GetEvent();
    unsigned int state = 0;
    ASSERT_EQ(qx::audio::Result::Ok, event.GetState(&state));

    SoundManager::DestroySoundManager();
    // The fixture's pointer would otherwise still name the destroyed manager.
    m_Manager = nullptr;

    // The handles went stale with their system: it was released, and the
    // fire-and-forget click and the music went with the manager (the leak
    // check sees any that stayed). Nobody hears of a finish at shutdown.
    EXPECT_EQ(qx::audio::Result::InvalidHandle, event.GetState(&state));
    EXPECT_EQ(0, finished);
    // A sound held by its caller may outlive the manager. It must then answer as not playing, and
    // its destructor must cope without an audio system.
    EXPECT_FALSE(owned->IsPlaying());
    owned.reset();
}

TEST_F(SoundManagerTest, GetEventResolvesProjectGroupEventIds)
{
    // An id is read as project, group, event. The failing rows break at different points: no id, a
    // known group without that event, and an unknown project.
    const struct {
        const wchar_t* id;
        bool resolves;
    } cases[] = {
        {L"ui/generic/back", true},
        {L"music/music/t1", true},
        {L"", false},
        {L"ui/generic/missing", false},
        {L"nosuchproject/a/b", false},
    };
    for (const auto& c : cases) {
        qx::audio::AudioEvent event = Manager().GetEvent(c.id);
        EXPECT_EQ(c.resolves, event.IsSet()) << qx::StringToStdString(c.id);
        // GetEvent hands out an instance that the caller has to release.
        if (event.IsSet())
            event.Release();
    }
}

// ---- categories

TEST_F(SoundManagerTest, CategoryFadesReachTheirTargetAtTheirSpeed)
{
    // A speed is a rate in volume per second, not a fixed duration: 5, 2, 1, 0.5 and 0.1 for
    // speeds 0 to 4. Speed 2 from 1 to 0.25 thus reads 0.5 after 500 ms, arrives after 750 ms and
    // is held at 0.25 when read at 1000 ms. The first two rows differ only in frame length and
    // must give the same readings.
    const struct {
        const char* name;
        SoundManager::FadeSpeed speed;
        float from;
        float to;
        int32_t step;  // ms a frame
        std::vector<std::pair<int32_t, float>> readings;  // ms since the start, volume
    } cases[] = {
        {"speed 1, 1 to 0, 250 ms frames", SoundManager::kFadeSpeedFast, 1.0f, 0.0f, 250, {{250, 0.5f}, {500, 0.0f}}},
        {"speed 1, 1 to 0, 50 ms frames", SoundManager::kFadeSpeedFast, 1.0f, 0.0f, 50, {{250, 0.5f}, {500, 0.0f}}},
        {"speed 0, 0 to 1", SoundManager::kFadeSpeedFastest, 0.0f, 1.0f, 20, {{100, 0.5f}, {200, 1.0f}}},
        {"speed 2, 1 to 0.25", SoundManager::kFadeSpeedMedium, 1.0f, 0.25f, 100, {{500, 0.5f}, {1000, 0.25f}}},
        {"speed 3, 0 to 1", SoundManager::kFadeSpeedSlow, 0.0f, 1.0f, 100, {{1000, 0.5f}, {2000, 1.0f}}},
        {"speed 4, 1 to 0", SoundManager::kFadeSpeedSlowest, 1.0f, 0.0f, 500, {{5000, 0.5f}, {10000, 0.0f}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one manager, so the start volume is set afresh; the row before left its
        // own target behind.
        Manager().SetCategoryVolume("music", c.from);
        Manager().StartCategoryFade(L"music", c.speed, c.to);
        int32_t elapsed = 0;
        for (const auto& reading : c.readings) {
            // Readings count from the start of the fade while Run takes a span, so only the
            // difference is run: 250 ms more to get from 250 to 500.
            Run(reading.first - elapsed, c.step);
            elapsed = reading.first;
            EXPECT_NEAR(reading.second, CategoryVolume("music"), 1e-5f) << "at " << reading.first << " ms";
        }
        // The step after the target ends the fade: nothing moves it again.
        Frame(c.step);
        EXPECT_TRUE(Manager().GetFaders().empty());
        EXPECT_FLOAT_EQ(c.to, CategoryVolume("music"));
    }
}

// The first fade runs at 2 per second and brings the volume to 0.8 in 100 ms. The second takes
// over from there at 1 per second toward 1, giving 0.9 after another 100 ms. A restart from the
// original volume would read 1, and a second fader would pull against the first.
TEST_F(SoundManagerTest, ASecondFadeOfARunningCategoryOnlyChangesRateAndTarget)
{
    Manager().SetCategoryVolume("music", 1.0f);
    Manager().StartCategoryFade(L"music", SoundManager::kFadeSpeedFast, 0.0f);
    Frame(100);
    Manager().StartCategoryFade(L"music", SoundManager::kFadeSpeedMedium, 1.0f);
    ASSERT_EQ(1u, Manager().GetFaders().size());
    EXPECT_FLOAT_EQ(1.0f, Manager().GetFaders()[0].m_Rate);
    EXPECT_FLOAT_EQ(1.0f, Manager().GetFaders()[0].m_TargetVolume);
    Frame(100);
    EXPECT_NEAR(0.9f, CategoryVolume("music"), 1e-5f);

    // A fade toward the volume a category already has ends on its first step.
    Manager().StartCategoryFade(L"sounds/ui", SoundManager::kFadeSpeedFast, 1.0f);
    ASSERT_EQ(2u, Manager().GetFaders().size());
    // The music fade still has 0.1 to go, which takes 100 ms at its rate, so this 10 ms frame can
    // end only the sounds/ui fade.
    Frame(10);
    ASSERT_EQ(1u, Manager().GetFaders().size());
    EXPECT_EQ(L"music", Manager().GetFaders()[0].m_CategoryName);
    EXPECT_FLOAT_EQ(1.0f, CategoryVolume("sounds/ui"));
}

TEST_F(SoundManagerTest, BadFadesAreRefusedWithALogLine)
{
    // NaN compares false with every number, so a fade toward it could never be seen to arrive.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        const wchar_t* category;
        // Held as an int so that rows can step outside the enumerators, which run from 0 to 4, and
        // cast only at the call.
        int speed;
        float target;
        const char* line;  // empty: dropped without a word
    } cases[] = {
        {"speed below the table", L"music", -1, 0.0f, "refused"},
        {"speed past the table", L"music", 5, 0.0f, "refused"},
        {"NaN target", L"music", 1, nan, "not finite"},
        {"infinite target", L"music", 1, std::numeric_limits<float>::infinity(), "not finite"},
        {"category nobody declared", L"sounds/nowhere", 1, 0.0f, ""},
    };
    for (const auto& c : cases) {
        const std::string log = CapturedStderr([&] {
            Manager().StartCategoryFade(c.category, static_cast<SoundManager::FadeSpeed>(c.speed), c.target);
        });
        EXPECT_TRUE(Manager().GetFaders().empty()) << c.name;
        if (*c.line) {
            EXPECT_NE(std::string::npos, log.find(c.line)) << c.name << ": " << log;
        }
    }
    const std::string log = CapturedStderr([&] { Manager().SetCategoryVolume("music", nan); });
    EXPECT_NE(std::string::npos, log.find("SetCategoryVolume: refused, not finite")) << log;
    // Still the starting volume: none of the refused calls reached the category.
    EXPECT_FLOAT_EQ(1.0f, CategoryVolume("music"));
}

TEST_F(SoundManagerTest, MuteAndMasterPitch)
{
    Manager().SetCategoryMute("music", true);
    const qx::audio::AudioInspection muted = Inspect();
    ASSERT_NE(nullptr, muted.FindCategory("music"));
    EXPECT_TRUE(muted.FindCategory("music")->m_Mute);
    // Muting shows in the gain the system applies. The mute flag is kept apart from the volume, so
    // unmuting needs no remembered value.
    EXPECT_FLOAT_EQ(0.0f, muted.FindCategory("music")->m_Gain);
    Manager().SetCategoryMute("music", false);
    EXPECT_FALSE(Inspect().FindCategory("music")->m_Mute);

    Manager().SetMasterPitch(0.5f);
    EXPECT_FLOAT_EQ(0.5f, Manager().GetMasterPitch());
    CapturedStderr([&] { Manager().SetMasterPitch(std::numeric_limits<float>::quiet_NaN()); });
    // The refused NaN leaves the last good pitch in place, both in the manager's answer and in the
    // system's master category.
    EXPECT_FLOAT_EQ(0.5f, Manager().GetMasterPitch());
    EXPECT_FLOAT_EQ(0.5f, Inspect().FindCategory("master")->m_Pitch);

    // Before Init there is no master category to ask.
    SoundManager::DestroySoundManager();
    m_Manager = SoundManager::GetSoundManager();
    m_Manager->SetMasterPitch(0.25f);
    // Setting a pitch this early is dropped, not kept for later: the answer is 0, not 0.25.
    EXPECT_FLOAT_EQ(0.0f, m_Manager->GetMasterPitch());
}

TEST_F(SoundManagerTest, StartUpSetsTheCategoryVolumesFromTheOptions)
{
    // The music option is scaled by 0.7 while the other two pass through unchanged: an option of
    // 0.5 gives 0.35. The columns follow the order of the options.
    const struct {
        StartupVolumes options;
        float sounds, music, master;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f}, 1.0f, 0.7f, 1.0f},
        {{0.8f, 0.5f, 0.9f}, 0.8f, 0.35f, 0.9f},
        {{0.0f, 0.0f, 0.25f}, 0.0f, 0.0f, 0.25f},
    };
    for (const auto& c : cases) {
        // The fixture is not rebuilt between rows, so each start must overwrite the volumes of the
        // one before.
        StartSound(c.options);
        EXPECT_FLOAT_EQ(c.sounds, CategoryVolume("sounds"));
        EXPECT_FLOAT_EQ(c.music, CategoryVolume("music"));
        EXPECT_FLOAT_EQ(c.master, CategoryVolume("master"));
        // This is the category's own volume, which is why it reads 0.5 even in the row where
        // sounds is 0.
        EXPECT_FLOAT_EQ(0.5f, CategoryVolume("sounds/ui")) << "whatever the options";
    }
    EXPECT_TRUE(Manager().HasEventProject(L"/published/sounds/ui/ui.fev"));
    EXPECT_TRUE(Manager().HasEventProject(L"/published/sounds/music/music.fev"));
}

// ---- parameters

TEST_F(SoundManagerTest, InterpolatedParametersReachANewTargetInAFifthOfASecond)
{
    SoundLoader::LoadGameEvents();
    // A glide takes 200 ms whatever the distance. From 1000 to 5000 that is 20 per millisecond, so
    // 3000 is due at 100 ms. Only the 20 and 50 ms rows stop at that point and check it.
    const struct {
        const char* name;
        int32_t step;  // ms between frames
    } cases[] = {{"20 ms frames", 20}, {"50 ms frames", 50}, {"one 200 ms frame", 200}, {"one long frame", 450}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boost::shared_ptr<Sound> horn(new Sound(L"effects/car/horn", kOrigin, false));
        horn->Start();
        // The slot picks out this horn's instance from whatever else the audio system holds.
        const uint32_t slot = horn->GetEvent().GetSlot();
        auto rpm = [&] {
            for (const qx::audio::InstanceInspection& i : Inspect().m_Instances) {
                if (i.m_Slot == slot)
                    return i.m_Parameters.at(0).m_Value;
            }
            // No expectation uses -1, so a vanished instance fails the check and cannot pass for a
            // value.
            return -1.0f;
        };
        // A new sound and name is set at once.
        Manager().InterpolateUserProperty(horn, "rpm", 1000.0f);
        EXPECT_FLOAT_EQ(1000.0f, rpm());
        // The pair of sound and name is known by now, so this call only sets a new target and the
        // value glides to it.
        Manager().InterpolateUserProperty(horn, "rpm", 5000.0f);
        int32_t elapsed = 0;
        // Only whole steps that fit into 200 ms run here: ten of 20 ms, four of 50 or one of 200.
        while (elapsed + c.step <= 200) {
            MoveClock(c.step);
            Manager().UpdateInterpolatedUserProperties(false);
            elapsed += c.step;
            if (elapsed == 100) {
                EXPECT_NEAR(3000.0f, rpm(), 0.5f) << "half way";
            }
        }
        // The 450 ms row skips the loop and arrives here in a single step. Unclamped, 450 ms at 20
        // per millisecond would carry the value from 1000 to 10000; it has to stop at 5000.
        if (elapsed < 200) {
            MoveClock(c.step);
            Manager().UpdateInterpolatedUserProperties(false);
        }
        EXPECT_FLOAT_EQ(5000.0f, rpm());
        // Arriving does not remove the entry. It stays, at rest, until it is stopped or its sound
        // goes.
        ASSERT_EQ(1u, Manager().GetInterpolatedParameters().size());
        Manager().StopInterpolateUserProperty(horn);
        EXPECT_TRUE(Manager().GetInterpolatedParameters().empty());
    }
}

TEST_F(SoundManagerTest, ThePostRenderUpdateRunsTheAudioSystemOnlyWhenAParameterMovedOrForced)
{
    SoundLoader::LoadGameEvents();
    boost::shared_ptr<Sound> horn(new Sound(L"effects/car/horn", kOrigin, false));
    // A first call sets the value at once, so the parameter starts at rest on 0.
    Manager().InterpolateUserProperty(horn, "rpm", 0.0f);
    // The rows build on each other. The new target of 4000 is half reached after the third row's
    // 100 ms and reached within the fourth row's 300 ms; since the value still moved in that step,
    // the system runs once more. The fifth row finds nothing to do.
    const struct {
        const char* name;
        float target;  // NaN: leave the target as it is
        int32_t milliseconds;
        bool force;
        bool advances;
    } steps[] = {
        {"nothing moved", std::nanf(""), 100, false, false},
        {"forced", std::nanf(""), 100, true, true},
        {"a parameter moved", 4000.0f, 100, false, true},
        {"it arrived", std::nanf(""), 300, false, true},
        {"at rest again", std::nanf(""), 100, false, false},
    };
    for (const auto& step : steps) {
        if (!std::isnan(step.target))
            Manager().InterpolateUserProperty(horn, "rpm", step.target);
        // The system's own time moves only when it is updated, so comparing it before and after
        // tells whether the call ran the audio system.
        const double before = Inspect().m_Seconds;
        MoveClock(step.milliseconds);
        Manager().UpdateInterpolatedUserProperties(step.force);
        EXPECT_EQ(step.advances, Inspect().m_Seconds > before) << step.name;
    }
    Manager().StopInterpolateUserProperty(horn);
}

TEST_F(SoundManagerTest, AnInterpolationWhoseSoundWentIsDropped)
{
    SoundLoader::LoadGameEvents();
    boost::shared_ptr<Sound> kept(new Sound(L"effects/car/horn", kOrigin, false));
    boost::shared_ptr<Sound> lost(new Sound(L"effects/car/horn", kOrigin, false));
    Manager().InterpolateUserProperty(kept, "rpm", 100.0f);
    Manager().InterpolateUserProperty(lost, "rpm", 100.0f);
    // The second target leaves this entry in mid-glide when its sound goes, so the update meets a
    // vanished sound it still has a value for.
    Manager().InterpolateUserProperty(lost, "rpm", 200.0f);
    // The owner forgot StopInterpolateUserProperty.
    lost.reset();
    MoveClock(10);
    Manager().UpdateInterpolatedUserProperties(false);
    ASSERT_EQ(1u, Manager().GetInterpolatedParameters().size());
    // The entry refers to its sound weakly and has to be locked to reach it. That is why the reset
    // above really destroyed the other sound.
    EXPECT_EQ(kept, Manager().GetInterpolatedParameters()[0].m_Sound.lock());

    // A parameter the event lacks, and a sound without an event, add nothing.
    Manager().InterpolateUserProperty(kept, "gear", 1.0f);
    // The event of this sound does not resolve, so there is no parameter to set. The temporary
    // pointer is gone after the statement in any case.
    Manager().InterpolateUserProperty(boost::shared_ptr<Sound>(new Sound(L"ui/none/none", kOrigin, false)), "rpm", 1.0f);
    EXPECT_EQ(1u, Manager().GetInterpolatedParameters().size());
    const std::string log = CapturedStderr(
        [&] { Manager().InterpolateUserProperty(kept, "rpm", std::numeric_limits<float>::quiet_NaN()); });
    EXPECT_NE(std::string::npos, log.find("not finite")) << log;
    // The refused NaN leaves the earlier target of 100 untouched.
    EXPECT_FLOAT_EQ(100.0f, Manager().GetInterpolatedParameters()[0].m_Target);
}

TEST_F(SoundManagerTest, ListenerAttributesReachTheAudioSystem)
{
    // The conversion swaps y and z: (1, 2, 3) becomes (1, 3, 2), and the velocity's y becomes 6.
    // The two null pointers passed below stand for attributes that are not to change.
    const qx::audio::Vector3 position = BulletToFMOD(Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f));
    const qx::audio::Vector3 velocity = BulletToFMOD(Vectormath::Aos::Vector3(4.0f, 5.0f, 6.0f));
    Manager().Set3DListenerAttributes(&position, &velocity, nullptr, nullptr);
    const qx::audio::ListenerInspection listener = Inspect().m_Listener;
    EXPECT_EQ(1.0f, listener.m_Position.x);
    EXPECT_EQ(3.0f, listener.m_Position.y);
    EXPECT_EQ(2.0f, listener.m_Position.z);
    EXPECT_EQ(6.0f, listener.m_Velocity.y);
    EXPECT_EQ(1.0f, listener.m_Forward.z) << "left as it was";
}

// ---- unstarted fire-and-forget sounds

TEST_F(SoundManagerTest, AFireAndForgetSoundThatCannotStartIsFreedAtTheNextUpdate)
{
    const wchar_t* ids[] = {L"", L"ui/generic/missing", L"nosuchproject/group/event"};
    for (const wchar_t* id : ids) {
        SCOPED_TRACE(qx::StringToStdString(id));
        std::vector<qx::String> finished;
        // The constructor cannot report or free a sound that fails to start: the new expression
        // would then yield a dead pointer. So the sound counts as alive until the next update, and
        // only there is its callback given the id.
        new Sound(id, kOrigin, true, [&finished](const qx::String& what) { finished.push_back(what); });
        EXPECT_EQ(1, Manager().GetFireAndForgetCount());
        EXPECT_TRUE(finished.empty());
        Frame(16);
        EXPECT_EQ(0, Manager().GetFireAndForgetCount());
        ASSERT_EQ(1u, finished.size());
        EXPECT_EQ(id, finished[0]);
    }
}

TEST_F(SoundManagerTest, AFireAndForgetSoundFreesItselfWhenItsEventFinishes)
{
    int finished = 0;
    // No Start call is needed: a fire-and-forget sound begins to play when it is constructed.
    new Sound(L"ui/generic/tap", kOrigin, true, [&finished](const qx::String&) { ++finished; });
    // After 50 ms the 0.1 s click is only half through, so it must still play and nothing may be
    // reported yet.
    Frame(50);
    EXPECT_EQ(1, CountPlaying("ui/generic/tap"));
    EXPECT_EQ(0, finished);
    Run(100, 50);  // the 0.1 s click has ended; its finish is reported
    EXPECT_EQ(1, finished);
    EXPECT_EQ(0, Manager().GetFireAndForgetCount());
    EXPECT_EQ(0, CountInstances("ui/generic/tap"));
}

// ---- music

TEST_F(SoundManagerTest, TheDisplacedMusicFadesOutOverOneSecond)
{
    Manager().StartMusic(L"music/music/t1", false);
    // Starting another track moves the current one to the fading slot and puts the new one in its
    // place at full volume. Only the old one is faded.
    Manager().StartMusic(L"music/music/t2", false);
    ASSERT_NE(nullptr, Manager().GetFadingMusic());
    EXPECT_EQ(L"music/music/t1", Manager().GetFadingMusic()->GetEventID());
    EXPECT_EQ(L"music/music/t2", Manager().GetMusic()->GetEventID());
    // The fade has not begun: the volume drops in updates, at 1 per second, which gives 0.5 after
    // the next 500 ms.
    EXPECT_FLOAT_EQ(1.0f, Manager().GetFadingMusic()->GetVolume());

    Run(500, 100);
    ASSERT_NE(nullptr, Manager().GetFadingMusic());
    EXPECT_NEAR(0.5f, Manager().GetFadingMusic()->GetVolume(), 1e-4f);
    EXPECT_EQ(1, CountPlaying("music/music/t1"));

    Run(500, 100);
    EXPECT_EQ(0, CountPlaying("music/music/t1")) << "stopped after one second";
    // Stopping and freeing fall into different frames. The track is stopped when its volume runs
    // out, and the finish that clears the slot is reported by the following update.
    Frame(100);
    EXPECT_EQ(nullptr, Manager().GetFadingMusic()) << "freed by its finish";
    EXPECT_EQ(0, CountInstances("music/music/t1"));
    EXPECT_TRUE(Manager().IsMusicPlaying());
    EXPECT_FLOAT_EQ(1.0f, Manager().GetMusic()->GetVolume());
}

TEST_F(SoundManagerTest, MusicMovedToTheFadingSlotStopsTheOneItDisplaces)
{
    Manager().StartMusic(L"music/music/t1", false);
    Manager().StartMusic(L"music/music/t2", false);
    // There are two slots for three tracks. This start pushes t2 into the fading slot, and t1,
    // which was there, is stopped at once without finishing its fade.
    Manager().StartMusic(L"music/music/t3", false);
    EXPECT_EQ(L"music/music/t2", Manager().GetFadingMusic()->GetEventID());
    EXPECT_EQ(L"music/music/t3", Manager().GetMusic()->GetEventID());
    // Already silent before any frame, though its instance lives until the update reports its
    // finish.
    EXPECT_EQ(0, CountPlaying("music/music/t1"));
    Frame(16);
    EXPECT_EQ(0, CountInstances("music/music/t1")) << "it freed itself";
    int playing = 0;
    for (const char* track : {"music/music/t1", "music/music/t2", "music/music/t3"})
        playing += CountPlaying(track);
    EXPECT_EQ(2, playing);
}

TEST_F(SoundManagerTest, MusicThatEndsRestartsWhileEnabledAndNotAfterKillMusic)
{
    Manager().StartMusic(L"music/music/jingle", false);
    // Kept to tell a restart from a track still running: the id would be the same in both cases,
    // the handle is not.
    const qx::audio::AudioEvent first = Manager().GetMusic()->GetEvent();
    Run(150, 50);  // the 0.1 s jingle ended
    ASSERT_NE(nullptr, Manager().GetMusic());
    EXPECT_NE(first, Manager().GetMusic()->GetEvent()) << "a new instance of the same event";
    EXPECT_EQ(L"music/music/jingle", Manager().GetMusic()->GetEventID());
    EXPECT_TRUE(Manager().IsMusicPlaying());

    Manager().KillMusic();
    EXPECT_EQ(nullptr, Manager().GetMusic());
    // Three times the jingle's length. KillMusic also switches music off, so the end of the track
    // no longer leads to a restart.
    Run(300, 50);
    EXPECT_EQ(nullptr, Manager().GetMusic());
    EXPECT_EQ(0, CountInstances("music/music/jingle"));
    EXPECT_FALSE(Manager().IsMusicEnabled());
}

TEST_F(SoundManagerTest, BothSlotsWithTheSameIdEachClearTheirOwnSlot)
{
    // Both tracks end in the same update, and the layer reports finished
    // instances by slot. Holding a low slot while the first track starts
    // and freeing it for the second makes the newer one report first.
    const struct {
        const char* name;
        bool newerReportsFirst;
    } cases[] = {{"older reported first", false}, {"newer reported first", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qx::audio::AudioEvent placeholder;
        if (c.newerReportsFirst)
            placeholder = Manager().GetEvent(L"ui/generic/back");
        // Force is needed on both starts, because asking for the id already playing is otherwise
        // ignored.
        Manager().StartMusic(L"music/music/jingle", true);
        if (c.newerReportsFirst)
            placeholder.Release();
        Manager().StartMusic(L"music/music/jingle", true);
        ASSERT_NE(nullptr, Manager().GetFadingMusic());
        ASSERT_NE(nullptr, Manager().GetMusic());
        // Checks that the slots really came out in the intended order, as the case would prove
        // nothing otherwise.
        EXPECT_EQ(c.newerReportsFirst,
                  Manager().GetMusic()->GetEvent().GetSlot() < Manager().GetFadingMusic()->GetEvent().GetSlot());
        Run(150, 50);
        // Both sounds carry the same id, so a finish can only be matched to its slot by the object
        // itself. Matched by id, the older track's end could clear or restart the current one.
        EXPECT_EQ(nullptr, Manager().GetFadingMusic());
        ASSERT_NE(nullptr, Manager().GetMusic());
        EXPECT_TRUE(Manager().IsMusicPlaying()) << "the current one started again";
        EXPECT_EQ(1, CountInstances("music/music/jingle"));
        // A fresh manager for the next case.
        TearDown();
        // This leaves a complete fixture behind after the last case too, so the TearDown that the
        // test framework runs at the end has its matching SetUp.
        SetUp();
    }
}

TEST_F(SoundManagerTest, TheSameIdWithoutForceDoesNothingAndForcedItStartsAgain)
{
    Manager().StartMusic(L"music/music/t1", false);
    // Kept to compare objects, since both starts use the same id.
    const Sound* music = Manager().GetMusic();
    Manager().StartMusic(L"music/music/t1", false);
    EXPECT_EQ(music, Manager().GetMusic());
    EXPECT_EQ(nullptr, Manager().GetFadingMusic());

    Manager().StartMusic(L"music/music/t1", true);
    // The very same object moved to the fading slot; it is not copied or started again.
    EXPECT_EQ(music, Manager().GetFadingMusic());
    ASSERT_NE(nullptr, Manager().GetMusic());
    EXPECT_NE(music, Manager().GetMusic());
    EXPECT_EQ(2, CountPlaying("music/music/t1"));
}

// Elsewhere a fire-and-forget sound that cannot start is freed at the next update. In a music slot
// it must stay, or the slot would point at a freed sound.
TEST_F(SoundManagerTest, MusicThatCannotStartIsOwnedByItsSlot)
{
    Manager().StartMusic(L"music/music/missing", false);
    ASSERT_NE(nullptr, Manager().GetMusic());
    EXPECT_FALSE(Manager().GetMusic()->HasEvent());
    EXPECT_FALSE(Manager().IsMusicPlaying());
    Run(200, 50);
    // Kept, not freed at the update, and not restarted every frame.
    ASSERT_NE(nullptr, Manager().GetMusic());
    EXPECT_EQ(L"music/music/missing", Manager().GetMusic()->GetEventID());
    EXPECT_EQ(1, Manager().GetFireAndForgetCount());

    // Displaced into the fading slot, it goes there at once: it never plays.
    Manager().StartMusic(L"music/music/t1", false);
    // There is nothing to fade and no finish will come from an event that does not exist, so the
    // update frees it right away. The one sound still counted is t1.
    Frame(16);
    EXPECT_EQ(nullptr, Manager().GetFadingMusic());
    EXPECT_EQ(1, Manager().GetFireAndForgetCount());

    // After StopMusic the wanted id is empty: enabling plays nothing.
    Manager().StopMusic();
    EXPECT_TRUE(Manager().GetMusicID().empty());
    Manager().ForceEnableMusic();
    // A filled slot does not mean that music plays. Here it holds a Sound without an event, so
    // callers have to ask IsMusicPlaying.
    ASSERT_NE(nullptr, Manager().GetMusic());
    EXPECT_FALSE(Manager().GetMusic()->HasEvent());
    Manager().KillMusic();
    EXPECT_EQ(nullptr, Manager().GetMusic());
    // Longer than the one-second fade, so a track still fading out has gone by the time the sounds
    // are counted.
    Run(1200, 100);
    EXPECT_EQ(0, Manager().GetFireAndForgetCount());
}

TEST_F(SoundManagerTest, MusicStartedWhileDisabledIsRememberedUntilForceEnabled)
{
    m_Player.Play();
    // Looks at the device player, finds it playing and switches game music off. The start that
    // follows then only records the wanted id.
    Manager().KillOrResumeMusicIfUserMusic();
    Manager().StartMusic(L"music/music/main_menu", false);
    EXPECT_EQ(nullptr, Manager().GetMusic());
    EXPECT_EQ(L"music/music/main_menu", Manager().GetMusicID());

    Manager().ForceEnableMusic();
    // Forcing takes the audio away from the device player by pausing it, before the remembered
    // track starts.
    EXPECT_EQ(qx::IMusicPlayer::kPaused, m_Player.GetPlaybackState());
    ASSERT_NE(nullptr, Manager().GetMusic());
    EXPECT_EQ(L"music/music/main_menu", Manager().GetMusic()->GetEventID());
    EXPECT_TRUE(Manager().IsMusicPlaying());
}

TEST_F(SoundManagerTest, TheDevicePlayerPlayingDisablesMusicAndItsStoppingRestartsIt)
{
    Manager().StartMusic(L"music/music/t1", false);
    Frame(16);
    // Playing and seeking count as the user's music being on; paused, interrupted and stopped do
    // not. The rows run in sequence, and the repeated pause checks that a state already handled
    // leaves the music playing.
    const struct {
        const char* name;
        qx::IMusicPlayer::PlaybackState state;
        bool enabled;
        bool playing;
    } steps[] = {
        {"user music plays", qx::IMusicPlayer::kPlaying, false, false},
        {"seeking", qx::IMusicPlayer::kSeekingForward, false, false},
        {"paused", qx::IMusicPlayer::kPaused, true, true},
        {"paused again", qx::IMusicPlayer::kPaused, true, true},
        {"plays again", qx::IMusicPlayer::kPlaying, false, false},
        {"interrupted", qx::IMusicPlayer::kInterrupted, true, true},
        {"stopped", qx::IMusicPlayer::kStopped, true, true},
    };
    for (const auto& step : steps) {
        m_Player.SetPlaybackState(step.state);
        // The player's state is read only when this is called, so a change of state has no effect
        // until then.
        Manager().KillOrResumeMusicIfUserMusic();
        Frame(16);
        EXPECT_EQ(step.enabled, Manager().IsMusicEnabled()) << step.name;
        EXPECT_EQ(step.playing, Manager().IsMusicPlaying()) << step.name;
        if (step.playing && Manager().GetMusic()) {
            EXPECT_EQ(L"music/music/t1", Manager().GetMusic()->GetEventID()) << step.name;
        }
    }
    // Outlasts the one-second fade. The switches restarted t1 twice, and only the latest instance
    // may be left.
    Run(1200, 100);
    EXPECT_EQ(1, CountInstances("music/music/t1")) << "no track left behind by the switches";
}

TEST_F(SoundManagerTest, PlayUserMusicHandsTheAudioBack)
{
    Manager().StartMusic(L"music/music/t1", false);
    Manager().PlayUserMusic();
    EXPECT_EQ(qx::IMusicPlayer::kPlaying, m_Player.GetPlaybackState());
    EXPECT_FALSE(Manager().IsMusicEnabled());
    // The slot is empty straight after the call, without a fade and without waiting for an update.
    EXPECT_EQ(nullptr, Manager().GetMusic());
}

TEST_F(SoundManagerTest, VideoHooksFromTheMainThreadRunOnTheNextUpdate)
{
    Manager().StartMusic(L"music/music/t1", false);
    Frame(16);
    // The player starts but the manager is not asked to look at it, so the game music is still on
    // when the hooks arrive.
    m_Player.Play();
    std::thread mainThread([this] {
        Manager().StartVideo();
        Manager().KillMusic();
    });
    // Joining before the checks makes the outcome certain: both requests have been made, and only
    // the test's own thread, acting as the game thread, goes on.
    mainThread.join();
    // Queued: the game thread's music is untouched until its next update.
    EXPECT_TRUE(Manager().IsMusicEnabled());
    EXPECT_NE(nullptr, Manager().GetMusic());
    Frame(16);
    EXPECT_FALSE(Manager().IsMusicEnabled());
    EXPECT_EQ(nullptr, Manager().GetMusic());

    // While the video plays over user music, no game music starts.
    Manager().ForceEnableMusic();
    // With no video running this call would pause the player and start t1. Now it only keeps the
    // wanted id, which KillMusic had not cleared.
    EXPECT_EQ(nullptr, Manager().GetMusic());
    EXPECT_EQ(L"music/music/t1", Manager().GetMusicID());

    m_Player.Pause();  // the video paused the device player
    std::thread(&SoundManager::StopVideo, m_Manager).join();
    // StopVideo was also called from another thread, so the player stays paused until the next
    // update runs the request.
    EXPECT_EQ(qx::IMusicPlayer::kPaused, m_Player.GetPlaybackState());
    Frame(16);
    // It is resumed because the user's music was playing when StartVideo ran, not because of its
    // state now.
    EXPECT_EQ(qx::IMusicPlayer::kPlaying, m_Player.GetPlaybackState()) << "handed back to the user's music";
    EXPECT_FALSE(Manager().IsMusicEnabled());
    EXPECT_EQ(nullptr, Manager().GetMusic());
}

// StartVideo does not stop the game's music by itself; a caller who wants silence also calls
// KillMusic, as the test before does. The device player was stopped when the video began, so
// StopVideo has nothing to hand back and leaves it stopped.
TEST_F(SoundManagerTest, AVideoWithoutUserMusicLeavesTheGameMusicToItsCaller)
{
    Manager().StartMusic(L"music/music/t1", false);
    Manager().StartVideo();
    Manager().StopVideo();
    Frame(16);
    EXPECT_TRUE(Manager().IsMusicEnabled());
    EXPECT_TRUE(Manager().IsMusicPlaying());
    EXPECT_EQ(qx::IMusicPlayer::kStopped, m_Player.GetPlaybackState());
}

TEST_F(SoundManagerTest, MoviesReachTheManagerThroughTheMovieHooks)
{
    Manager().StartMusic(L"music/music/t1", false);
    Frame(16);
    // The movie code knows nothing of the manager and only sends a notice. Coming from another
    // thread it is queued, so the music goes in the frame below.
    std::thread mainThread([] { qx::NotifyMovieSetUp(); });
    mainThread.join();
    Frame(16);
    EXPECT_FALSE(Manager().IsMusicEnabled()) << "a movie stops the game's music";
    EXPECT_EQ(nullptr, Manager().GetMusic());

    m_Player.Play();
    // Called directly on the game thread, so the playing device music is noted at once, before the
    // pause on the next line hides it.
    Manager().StartVideo();  // the device's music played when this movie began
    m_Player.Pause();
    // The closing notice has the effect of StopVideo: once the frame runs it, the player that was
    // noted as playing is started again.
    std::thread([] { qx::NotifyMovieGone(); }).join();
    Frame(16);
    EXPECT_EQ(qx::IMusicPlayer::kPlaying, m_Player.GetPlaybackState()) << "handed back to the user's music";
}

}  // namespace
}  // namespace sound
}  // namespace zarn

