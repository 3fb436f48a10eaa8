/*
 * Measures when a repeating speaker starts its sound, and checks how its period and deviation are
 * read, refused and kept. The component counts down in its own Update while the audio system moves
 * on in Frame, so PlayTimes steps both by the same 10 ms. Values reach the component through
 * SetPeriod, a single database record or a scene file; a refused value is recognised by its line
 * on stderr.
 */
#include "zarn/sound/RepeatingSoundComponent.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "SoundComponentFixture.h"
#include "support/Captured.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundLoader.h"

namespace zarn {
namespace sound {
namespace {

using qx::testsupport::CapturedStderr;
using testing::SoundComponentFixture;

const char* const kHorn = "effects/car/horn";

class RepeatingSoundComponentTest : public SoundComponentFixture {
protected:
    void SetUp() override
    {
        SoundComponentFixture::SetUp();
        SoundLoader::LoadGameEvents();
    }

    // SetPeriod takes both values in one call and returns false when it refuses them. The check is
    // an EXPECT because gtest's ASSERT macros need a function that returns void.
    RepeatingSoundComponent* Repeater(float period, float deviation)
    {
        auto* component = new RepeatingSoundComponent();
        component->SetEventID(qx::StringFromStdString(kHorn));
        EXPECT_TRUE(component->SetPeriod(period, deviation));
        return PlaceOnActor(component, Vectormath::Aos::Vector3(0.0f, 0.0f, -5.0f));
    }

    // Milliseconds after activation at which the component started its
    // sound, over `total` ms of 10 ms frames: the frames after which its
    // instance plays from the start.
    std::vector<int> PlayTimes(RepeatingSoundComponent* repeater, int total)
    {
        // The first update comes with no frame before it, so a play on it is recorded as 0. A
        // total of 200 gives updates at 0, 10, up to 190, twenty in all, which is why the case
        // with period 0 can ask for 20 plays.
        std::vector<int> plays;
        for (int t = 0; t < total; t += 10) {
            if (t > 0)
                Frame(10);
            repeater->Update(10);
            const qx::audio::AudioInspection now = Inspect();
            const qx::audio::InstanceInspection* horn = now.FindInstance(kHorn);
            // An instance started by this Update has not been through a Frame yet, so its played
            // time is exactly 0. One started earlier has moved on with the frames and is not
            // counted again. m_State is a set of flags, so the playing bit is tested by itself.
            if (horn && (horn->m_State & qx::audio::kEventPlaying) && horn->m_SecondsPlayed == 0.0)
                plays.push_back(t);
        }
        return plays;
    }
};

TEST_F(RepeatingSoundComponentTest, ReadsItsKeysFromDataWithZeroDefaults)
{
    EXPECT_EQ(L"RepeatingSoundComponent", RepeatingSoundComponent::Type()->GetName());
    EXPECT_EQ(general::components::UpdateComponent::Type(), RepeatingSoundComponent::Type()->GetParent());
    // The 10 s period comes from construction alone: reading a record without keys sets it to 0,
    // as the first case shows.
    const RepeatingSoundComponent made;
    EXPECT_FLOAT_EQ(10.0f, made.GetPeriodSeconds()) << "only a component made in code";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The two flags tell a missing key from a key written as 0; only a refused value is logged,
    // not a missing one. Period and deviation are judged apart: a NaN period reads as 0 while its
    // deviation of 0.5 is kept, and an infinite deviation reads as 0 beside a period of 3.
    const struct {
        const char* name;
        bool hasPeriod;
        float period;
        bool hasDeviation;
        float deviation;
        float readPeriod;
        float readDeviation;
        bool logged;
    } cases[] = {
        {"no keys", false, 0, false, 0, 0.0f, 0.0f, false},
        {"both", true, 2.0f, true, 0.5f, 2.0f, 0.5f, false},
        {"period only", true, 7.5f, false, 0, 7.5f, 0.0f, false},
        {"NaN period", true, nan, true, 0.5f, 0.0f, 0.5f, true},
        {"infinite deviation", true, 3.0f, true, inf, 3.0f, 0.0f, true},
        {"negative period", true, -1.0f, false, 0, 0.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        // A new builder for each case, so that the root refers to this case's record and no other.
        support::SbObjectBuilder db;
        const int record = db.Record("RepeatingSoundComponent");
        db.String(record, "EventID", kHorn);
        if (c.hasPeriod)
            db.Float(record, "PeriodSeconds", c.period);
        if (c.hasDeviation)
            db.Float(record, "DeviationSeconds", c.deviation);
        // Declared outside the lambda so that it outlasts the capture. TearDown deletes the
        // component through m_Loose.
        qx::componentsold::component_ptr<qx::componentsold::Component> read;
        // The first call also loads a scene inside the capture, to get a deserializer, so the
        // check below searches for the refusal text and does not expect an empty log.
        const std::string log = CapturedStderr([&] { read = Deserialize(RepeatingSoundComponent::Type(), db, record); });
        auto* component = dynamic_cast<RepeatingSoundComponent*>(read.get());
        ASSERT_NE(nullptr, component) << c.name;
        EXPECT_EQ(L"effects/car/horn", component->GetEventID()) << c.name;
        EXPECT_FLOAT_EQ(c.readPeriod, component->GetPeriodSeconds()) << c.name;
        EXPECT_FLOAT_EQ(c.readDeviation, component->GetDeviationSeconds()) << c.name;
        EXPECT_EQ(c.logged, log.find("Deserialize: refused") != std::string::npos) << c.name << ": " << log;
    }

    // Through a scene file, by type name, with whole-number values.
    const auto scene = LoadScene(
        {"RepeatingSoundComponent", {{"EventID", kHorn}}, {{"PeriodSeconds", 4}, {"DeviationSeconds", 1}}, {}});
    auto* fromScene = dynamic_cast<RepeatingSoundComponent*>(FindOnSpeaker(scene, RepeatingSoundComponent::Type()));
    ASSERT_NE(nullptr, fromScene);
    EXPECT_FLOAT_EQ(4.0f, fromScene->GetPeriodSeconds());
    EXPECT_FLOAT_EQ(1.0f, fromScene->GetDeviationSeconds());
}

TEST_F(RepeatingSoundComponentTest, PlaysAtIntervalsWithinTheDeviationFirstOnTheFirstUpdate)
{
    // minPlays follows from the longest interval. With period 2 and deviation 0.5 a play comes at
    // most 2.51 s after the last, frame included, so seven more fit after the one at 0 within 20
    // s: 7 times 2.51 is 17.57. With period 1 the plays fall near 0, 1, 2, 3 and 4 s, five in 5 s.
    const struct {
        const char* name;
        float period;
        float deviation;
        int total;  // ms
        size_t minPlays;
    } cases[] = {
        {"period 0, deviation 0: every update", 0.0f, 0.0f, 200, 20},
        {"period 2, deviation 0.5", 2.0f, 0.5f, 20000, 8},
        {"period 1, deviation 0", 1.0f, 0.0f, 5000, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Placing the new speaker replaces the actor of the case before, so each case starts with
        // its own countdown.
        RepeatingSoundComponent* repeater = Repeater(c.period, c.deviation);
        repeater->Activate();
        ASSERT_TRUE(repeater->GetSound());
        EXPECT_FALSE(repeater->GetSound()->IsPlaying()) << "made, not started";
        const std::vector<int> plays = PlayTimes(repeater, c.total);
        // Asserted, because the next line reads plays[0] and an empty list must stop the test
        // here.
        ASSERT_GE(plays.size(), c.minPlays);
        EXPECT_EQ(0, plays[0]) << "the first update plays";
        for (size_t i = 1; i < plays.size(); ++i) {
            const int interval = plays[i] - plays[i - 1];
            // Whole 10 ms frames: an interval is the first frame at or past it.
            EXPECT_GE(interval, static_cast<int>((c.period - c.deviation) * 1000.0f)) << "play " << i;
            // For period 2 and deviation 0.5 the interval must lie between 1500 and 2510 ms. The
            // extra 10 is one frame, since a countdown that runs out inside a frame is seen at the
            // frame's end.
            EXPECT_LE(interval, static_cast<int>((c.period + c.deviation) * 1000.0f) + 10) << "play " << i;
            EXPECT_GT(interval, 0);
        }
    }
}

TEST_F(RepeatingSoundComponentTest, StartsItsSoundAtItsActorAndStopsItOnDeactivation)
{
    RepeatingSoundComponent* repeater = Repeater(5.0f, 0.0f);
    repeater->Activate();
    repeater->Update(10);
    ASSERT_TRUE(repeater->GetSound()->IsPlaying());
    const qx::audio::AudioInspection placed = Inspect();
    ASSERT_NE(nullptr, placed.FindInstance(kHorn));
    EXPECT_EQ(BulletToFMOD(Vectormath::Aos::Vector3(0.0f, 0.0f, -5.0f)), placed.FindInstance(kHorn)->m_Position);

    // No Frame runs here, so the countdown moves but the audio does not. From a period of 5 s
    // without deviation it comes to about 4 s, well short of the next play.
    repeater->Update(1000);
    const float countdown = repeater->GetTimeToNext();
    repeater->OnActorDisabled();
    EXPECT_FALSE(repeater->GetSound());
    // This fixture holds no other horn, so the count falls to 0 with the repeater's sound.
    EXPECT_EQ(0, CountInstances(kHorn));

    // Reactivation keeps the running countdown: no play on its first update.
    repeater->OnActorEnabled();
    repeater->Update(10);
    // Update takes milliseconds and the countdown is in seconds, so an update of 10 takes off
    // 0.01. The tolerance covers float rounding.
    EXPECT_NEAR(countdown - 0.01f, repeater->GetTimeToNext(), 1e-5f);
    EXPECT_FALSE(repeater->GetSound()->IsPlaying());
}

TEST_F(RepeatingSoundComponentTest, RefusesABadPeriod)
{
    // Needs no actor or data: it starts with the 10 s period and 0 deviation that the last two
    // checks expect to find unchanged.
    RepeatingSoundComponent repeater;
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), -0.5f, std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        const std::string log = CapturedStderr([&] {
            EXPECT_FALSE(repeater.SetPeriod(value, 0.0f));
            // A good period with a bad deviation is refused as a whole. Had the 1.0 been taken,
            // the period check after the loop would fail.
            EXPECT_FALSE(repeater.SetPeriod(1.0f, value));
        });
        EXPECT_NE(std::string::npos, log.find("SetPeriod: refused")) << value;
    }
    EXPECT_FLOAT_EQ(10.0f, repeater.GetPeriodSeconds());
    EXPECT_FLOAT_EQ(0.0f, repeater.GetDeviationSeconds());
}

}  // namespace
}  // namespace sound
}  // namespace zarn
