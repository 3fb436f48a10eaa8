/*
 * Drives a positional speaker through activation, updates and deactivation, and checks what the
 * audio system reports for its event. The fixture loads the game events and holds one v8 engine
 * sound for the length of a test. A speaker is either built by Speaker or read from a scene. Frame
 * updates the manager but not the component, so the tests call the speaker's Update themselves
 * after it.
 */
#include "zarn/sound/PositionalSoundComponent.h"

#include <gtest/gtest.h>

#include "SoundComponentFixture.h"
#include "qx/componentsold/ComponentType.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"

namespace zarn {
namespace sound {
namespace {

using testing::SoundComponentFixture;

// An event path is the project name followed by the event name: project "v8" with
// "car/v8/v8_engine", and project "effects" with "car/horn".
const char* const kEngine = "v8/car/v8/v8_engine";
const char* const kHorn = "effects/car/horn";

class PositionalSoundComponentTest : public SoundComponentFixture {
protected:
    void SetUp() override
    {
        // The base set-up writes the project files and starts the sound manager, so it has to come
        // before the loads.
        SoundComponentFixture::SetUp();
        SoundLoader::LoadGameEvents();
        m_Engine = SoundLoader::LoadEngine(L"v8");
    }
    void TearDown() override
    {
        // Released while the sound manager still exists, because the base TearDown destroys it.
        m_Engine.reset();
        SoundComponentFixture::TearDown();
    }

    // Three different coordinates, so that a mixed-up axis shows in the position check. A second
    // call replaces m_Actor, so a test works with one speaker at a time.
    PositionalSoundComponent* Speaker(const char* id, bool looping)
    {
        auto* component = new PositionalSoundComponent();
        component->SetEventID(qx::StringFromStdString(id));
        component->SetLooping(looping);
        return PlaceOnActor(component, Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f));
    }

    boost::shared_ptr<Sound> m_Engine;
};

TEST_F(PositionalSoundComponentTest, ReadsItsKeysFromSceneDataByTypeName)
{
    EXPECT_EQ(L"PositionalSoundComponent", PositionalSoundComponent::Type()->GetName());
    EXPECT_EQ(general::components::UpdateComponent::Type(), PositionalSoundComponent::Type()->GetParent());
    // In a record the list after the type name holds text values and the next one whole numbers.
    // Looping 1 reads as true and 0 as false, while Looping given as the text "yes" stays false.
    const struct {
        const char* name;
        support::ComponentRecord record;
        const wchar_t* id;
        bool looping;
    } cases[] = {
        {"no keys", {"PositionalSoundComponent", {}, {}, {}}, L"", false},
        {"both keys", {"PositionalSoundComponent", {{"EventID", kHorn}}, {{"Looping", 1}}, {}}, L"effects/car/horn", true},
        {"looping 0", {"PositionalSoundComponent", {{"EventID", kEngine}}, {{"Looping", 0}}, {}}, L"v8/car/v8/v8_engine", false},
        {"a looping text does not convert", {"PositionalSoundComponent", {{"Looping", "yes"}}, {}, {}}, L"", false},
    };
    for (const auto& c : cases) {
        // Kept in a local for the whole pass, since component is a raw pointer to something the
        // scene's actor holds.
        const auto scene = LoadScene(c.record);
        auto* component =
            dynamic_cast<PositionalSoundComponent*>(FindOnSpeaker(scene, PositionalSoundComponent::Type()));
        ASSERT_NE(nullptr, component) << c.name;
        EXPECT_EQ(c.id, component->GetEventID()) << c.name;
        EXPECT_EQ(c.looping, component->IsLooping()) << c.name;
        EXPECT_FALSE(component->GetSound()) << c.name << ": no sound before activation";
    }
}

TEST_F(PositionalSoundComponentTest, PlaysOncePerActivationAtItsActorsPosition)
{
    PositionalSoundComponent* speaker = Speaker(kHorn, false);
    speaker->Activate();
    ASSERT_TRUE(speaker->GetSound());
    EXPECT_TRUE(speaker->GetSound()->IsPlaying());
    speaker->Update(16);
    const qx::audio::AudioInspection placed = Inspect();
    ASSERT_NE(nullptr, placed.FindInstance(kHorn));
    // The instance's position is in the audio system's coordinates, so the expected one goes
    // through BulletToFMOD first.
    EXPECT_EQ(BulletToFMOD(Vectormath::Aos::Vector3(1.0f, 2.0f, 3.0f)), placed.FindInstance(kHorn)->m_Position);

    // The 0.1 s click ends and is not played again.
    for (int frame = 0; frame < 10; ++frame) {
        Frame(50);
        speaker->Update(50);
    }
    EXPECT_FALSE(speaker->GetSound()->IsPlaying());

    // A new activation plays it again, with a new sound.
    speaker->OnActorDisabled();
    speaker->OnActorEnabled();
    EXPECT_TRUE(speaker->GetSound()->IsPlaying());
    // One instance, so the sound of the first activation was let go and not left beside the new
    // one.
    EXPECT_EQ(1, CountInstances(kHorn));
}

TEST_F(PositionalSoundComponentTest, ALoopingSpeakerRestartsOnTheFirstFrameAfterItsEventStops)
{
    PositionalSoundComponent* speaker = Speaker(kHorn, true);
    speaker->Activate();
    int restarts = 0;
    bool wasPlaying = true;
    for (int frame = 0; frame < 20; ++frame) {
        Frame(50);
        // Sampled between the manager's frame, which may end the click, and the speaker's Update,
        // which has to start it again.
        const bool playing = speaker->GetSound()->IsPlaying();
        speaker->Update(50);
        // Counts the change from playing to stopped, so two stopped samples in a row count once. A
        // 100 ms click spans two 50 ms frames, which leaves room for about ten restarts in twenty
        // frames; the bound of 4 below allows for stops seen later.
        if (!playing && wasPlaying)
            ++restarts;
        EXPECT_TRUE(speaker->GetSound()->IsPlaying()) << "frame " << frame;
        wasPlaying = playing;
    }
    EXPECT_GE(restarts, 4) << "a 0.1 s click over one second";
}

TEST_F(PositionalSoundComponentTest, DeactivationStopsTheSoundAtOnceEvenWithAFadeOut)
{
    PositionalSoundComponent* speaker = Speaker(kEngine, false);
    speaker->Activate();
    Frame(100);
    // The engine held by the fixture has the same path but was never started, so the one playing
    // is the speaker's.
    EXPECT_EQ(1, CountPlaying(kEngine));
    // The event has a 0.5 s fade-out. No Frame follows this call, so an instance that waited for
    // its fade would still be counted below.
    speaker->OnActorDisabled();
    EXPECT_FALSE(speaker->GetSound());
    // The engine loaded in SetUp stays; the speaker's own instance is gone.
    EXPECT_EQ(1, CountInstances(kEngine));
    EXPECT_EQ(0, CountPlaying(kEngine));

    // Deactivating a component that has no sound does nothing.
    speaker->OnDeactivated();
    EXPECT_FALSE(speaker->GetSound());
}

}  // namespace
}  // namespace sound
}  // namespace zarn
