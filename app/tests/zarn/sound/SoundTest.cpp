/*
 * Plays sounds through the audio engine and compares what Sound reports with the engine's own view
 * of the event instance behind it. The fixture loads the UI, game and v8 engine events before each
 * test, and Instance finds a sound's live instance by the slot and generation of its event handle.
 * Two lifetimes are covered: an owned sound waits for Start and ends with its owner, while a
 * fire-and-forget sound plays from its constructor and frees itself when finished.
 */
#include "zarn/sound/Sound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundFixture.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace sound {
namespace {

using testing::SoundFixture;

const Vectormath::Aos::Vector3 kOrigin(0.0f, 0.0f, 0.0f);

class SoundTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        SoundLoader::LoadUIEvents();
        SoundLoader::LoadGameEvents();
        SoundLoader::LoadEngine(L"v8");
    }

    // Slot and generation must both match, so an instance that has the same slot but another
    // generation is not taken for this sound's. When nothing matches, the failure is recorded and
    // a default value returned, so the calling test carries on with default fields.
    qx::audio::InstanceInspection Instance(const Sound& sound)
    {
        for (const qx::audio::InstanceInspection& i : Inspect().m_Instances) {
            if (i.m_Slot == sound.GetEvent().GetSlot() && i.m_Generation == sound.GetEvent().GetGeneration())
                return i;
        }
        ADD_FAILURE() << "no instance";
        return qx::audio::InstanceInspection();
    }
};

TEST_F(SoundTest, VolumeReadsTheEventsVolumeTimesOnePointOne)
{
    Sound sound(L"effects/car/horn", kOrigin, false);
    EXPECT_FLOAT_EQ(1.0f, sound.GetVolume()) << "a new sound";
    EXPECT_NEAR(1.0f / 1.1f, Instance(sound).m_Volume, 1e-6f);
    // The event holds the set value divided by 1.1, and reading multiplies it back: 0.55 is stored
    // as 0.5 and reads 0.55. A set of 2.0 would give about 1.82, is held at 1, and so reads 1.1.
    const struct {
        float set;
        float reads;
        float event;
    } cases[] = {
        {1.0f, 1.0f, 1.0f / 1.1f},
        {0.55f, 0.55f, 0.5f},
        {1.1f, 1.1f, 1.0f},
        {0.0f, 0.0f, 0.0f},
        {2.0f, 1.1f, 1.0f},  // the layer's limit is 1
    };
    for (const auto& c : cases) {
        sound.SetVolume(c.set);
        EXPECT_NEAR(c.reads, sound.GetVolume(), 1e-6f) << c.set;
        EXPECT_NEAR(c.event, Instance(sound).m_Volume, 1e-6f) << c.set;
    }
}

TEST_F(SoundTest, ASoundWithoutAnEventDoesNothing)
{
    for (const wchar_t* id : {L"", L"effects/car/missing", L"nothing/at/all"}) {
        Sound sound(id, kOrigin, false);
        EXPECT_FALSE(sound.HasEvent());
        sound.Start();
        sound.SetVolume(0.5f);
        sound.SetUserProperty("rpm", 1.0f);
        sound.KeyoffUserProperty("rpm");
        sound.Set3DAttributes(kOrigin, kOrigin, kOrigin);
        sound.Stop();
        EXPECT_FALSE(sound.IsPlaying());
        EXPECT_EQ(0.0f, sound.GetVolume());
        // The id is kept as given, even though no event was found for it.
        EXPECT_EQ(id, sound.GetEventID());
    }
    EXPECT_EQ(0u, Inspect().m_Instances.size());
}

TEST_F(SoundTest, AnOwnedSoundStartsWhenToldAndItsDestructorStopsAtOnce)
{
    auto engine = boost::shared_ptr<Sound>(new Sound(SoundLoader::GetEngineEventID(L"v8"), kOrigin, false));
    ASSERT_TRUE(engine->HasEvent());
    EXPECT_FALSE(engine->IsPlaying()) << "owned sounds wait for Start";
    engine->Start();
    Frame(100);
    EXPECT_TRUE(engine->IsPlaying());

    // Stop lets the event's 0.5 s fade-out play.
    engine->Stop();
    Frame(100);
    EXPECT_TRUE(engine->IsPlaying());
    EXPECT_NE(0u, Instance(*engine).m_State & qx::audio::kEventStopping);
    // Started again so that the destructor also meets a sound that has just been told to play, not
    // only one that is fading out.
    engine->Start();
    engine.reset();
    EXPECT_EQ(0, CountInstances("v8/car/v8/v8_engine")) << "gone at once, fade-out or not";
}

TEST_F(SoundTest, PlacementGoesThroughBulletToFMOD)
{
    // The conversion swaps y and z, so (1, 2, 3) becomes (1, 3, 2).
    const qx::audio::Vector3 swapped = BulletToFMOD(Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(1.0f, swapped.x);
    EXPECT_EQ(3.0f, swapped.y);
    EXPECT_EQ(2.0f, swapped.z);

    Sound engine(SoundLoader::GetEngineEventID(L"v8"), Vectormath::Aos::Vector3(4.0f, 5.0f, 6.0f), false);
    EXPECT_EQ(4.0f, Instance(engine).m_Position.x);
    EXPECT_EQ(6.0f, Instance(engine).m_Position.y);
    EXPECT_EQ(5.0f, Instance(engine).m_Position.z);
    // Position, velocity and orientation all take the same swap: the velocity (0, 10, 20) arrives
    // as (0, 20, 10), and the direction (0, 0, 1) as (0, 1, 0).
    engine.Set3DAttributes(Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f), Vectormath::Aos::Vector3(0.0f, 10.0f, 20.0f),
                           Vectormath::Aos::Vector3(0.0f, 0.0f, 1.0f));
    const qx::audio::InstanceInspection placed = Instance(engine);
    EXPECT_EQ(swapped, placed.m_Position);
    EXPECT_EQ(20.0f, placed.m_Velocity.y);
    EXPECT_EQ(10.0f, placed.m_Velocity.z);
    EXPECT_EQ(1.0f, placed.m_Orientation.y);
}

TEST_F(SoundTest, NamedParametersAreSetAndKeyedOff)
{
    Sound engine(SoundLoader::GetEngineEventID(L"v8"), kOrigin, false);
    engine.SetUserProperty("rpm", 4000.0f);
    engine.KeyoffUserProperty("rpm");
    engine.SetUserProperty("gear", 3.0f);  // the event has none: nothing
    const qx::audio::InstanceInspection i = Instance(engine);
    // One entry proves that "gear" added nothing, and the value below that keying off leaves the
    // 4000 in place.
    ASSERT_EQ(1u, i.m_Parameters.size());
    EXPECT_EQ("rpm", i.m_Parameters[0].m_Name);
    EXPECT_FLOAT_EQ(4000.0f, i.m_Parameters[0].m_Value);
    EXPECT_TRUE(i.m_Parameters[0].m_KeyedOff);
}

TEST_F(SoundTest, AFireAndForgetSoundPlaysAtOnceAndReportsItsIdWhenFinished)
{
    std::vector<qx::String> finished;
    // The third argument makes the sound free itself, so the test never deletes it and must not
    // touch click after the Run below, by which time it has finished.
    Sound* click = new Sound(SoundLoader::GetUISoundBack(), kOrigin, true,
                             [&finished](const qx::String& id) { finished.push_back(id); });
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_TRUE(click->WillFreeItself());
    EXPECT_FLOAT_EQ(1.0f, click->GetVolume());
    Run(200, 50);
    ASSERT_EQ(1u, finished.size());
    EXPECT_EQ(L"ui/generic/back", finished[0]);
    EXPECT_EQ(0, Manager().GetFireAndForgetCount());

    // Without a callback it goes just the same.
    new Sound(SoundLoader::GetUISoundTapToContinue(), kOrigin, true);
    Run(200, 50);
    EXPECT_EQ(0, Manager().GetFireAndForgetCount());
    EXPECT_EQ(0u, Inspect().m_Instances.size());
}

}  // namespace
}  // namespace sound
}  // namespace zarn
