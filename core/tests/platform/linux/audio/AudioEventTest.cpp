/*
 * Follows events through their life: started, advanced on a clock the test moves, stopped or
 * faded, and released. Results are read from the state flags, from the inspection snapshot and
 * from finished callbacks, which arrive during an update and not inside the stop itself. Further
 * tests cover the inputs that shape the sound: volume, pitch, parameters with their curves, loop
 * ranges and 3D position. Clock steps are in milliseconds while positions are in seconds, so
 * advancing by 100 moves an unpitched clip by 0.1.
 */
#include "qx/audio/AudioEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/linux/audio/AudioSystemFixture.h"
#include "support/Captured.h"

namespace qx {
namespace audio {
namespace {

using AudioEventTest = AudioSystemFixture;
using testsupport::CapturedStderr;

// What finished callbacks saw, and what they should do to their instance.
struct CallbackLog {
    std::vector<AudioEvent> m_Finished;
    bool m_ReleaseSelf = false;
    // Left unset, it names no instance and the callback releases nothing further.
    AudioEvent m_ReleaseOther;

    // The log arrives as the user data pointer, so it has to stay alive for as long as an update
    // may still call back. The event is recorded before any release, which keeps the handle
    // comparable afterwards even though it no longer works.
    static Result OnEvent(AudioEvent event, EventCallbackType type, void* userData)
    {
        CallbackLog& log = *static_cast<CallbackLog*>(userData);
        EXPECT_EQ(EventCallbackType::Finished, type);
        log.m_Finished.push_back(event);
        if (log.m_ReleaseSelf) {
            EXPECT_EQ(Result::Ok, event.Release());
        }
        if (log.m_ReleaseOther.IsSet()) {
            EXPECT_EQ(Result::Ok, log.m_ReleaseOther.Release());
        }
        return Result::Ok;
    }
};

TEST_F(AudioEventTest, AnEventPlaysUntilItsClipEndsAndReportsFinishedOnce)
{
    CallbackLog log;
    AudioEvent tick = Event("fx/ui/tick");
    ASSERT_EQ(Result::Ok, tick.SetCallback(&CallbackLog::OnEvent, &log));
    EXPECT_EQ(kEventIdle, State(tick));
    ASSERT_EQ(Result::Ok, tick.Start());
    EXPECT_EQ(kEventPlaying, State(tick));

    // The tick's clip lasts 100 ms: at 99 ms it still plays, and one more millisecond ends it. The
    // callback comes in that same update, and the later 100 ms must not bring a second one.
    Advance(99);
    EXPECT_EQ(kEventPlaying, State(tick));
    EXPECT_NEAR(0.099, Inspect(tick).m_Layers[0].m_Position, 1e-9);
    Advance(1);
    EXPECT_EQ(kEventIdle, State(tick));
    ASSERT_EQ(1u, log.m_Finished.size());
    EXPECT_EQ(tick, log.m_Finished[0]);
    Advance(100);
    EXPECT_EQ(1u, log.m_Finished.size());

    // Still valid: it starts over from the beginning.
    ASSERT_EQ(Result::Ok, tick.Start());
    Advance(50);
    EXPECT_NEAR(0.05, Inspect(tick).m_Layers[0].m_Position, 1e-9);
}

// The clock moves 10 ms past the last update before the event starts, then 6 ms more. Counting
// from the previous update would give 0.016 s; only the 6 ms since the start belong to the event.
TEST_F(AudioEventTest, PlaybackCountsFromTheStartNotFromThePreviousUpdate)
{
    Advance(16);
    MoveClock(10);
    AudioEvent tick = Started("fx/ui/tick");
    Advance(6);
    EXPECT_NEAR(0.006, Inspect(tick).m_SecondsPlayed, 1e-9);
}

TEST_F(AudioEventTest, StopsEndImmediatelyOrFadeOutOnTheClock)
{
    struct Case {
        const char* name;
        const char* path;
        bool immediate;
        // Fade gain after each of the steps, -1 once finished.
        std::vector<std::pair<int, float>> steps;
    };
    // The engine's steps add up to 125, 375, 499 and 500 ms of a 500 ms fade, giving 1 - 125/500 =
    // 0.75, then 0.25, 0.002 and the end. A step of 0 checks the state right after the stop,
    // before an update has run.
    const Case cases[] = {
        {"immediate stop of a fading event", "fx/car/engine", true, {{0, -1.0f}}},
        {"engine fades over 0.5 s", "fx/car/engine", false, {{0, 1.0f}, {125, 0.75f}, {250, 0.25f}, {124, 0.002f}, {1, -1.0f}}},
        {"music fades over 1 s", "fx/music/theme", false, {{500, 0.5f}, {500, -1.0f}}},
        {"an event without fade-out stops at once", "fx/car/skid", false, {{0, -1.0f}}},
    };
    for (const Case& c : cases) {
        CallbackLog log;
        AudioEvent event = Started(c.path);
        ASSERT_EQ(Result::Ok, event.SetCallback(&CallbackLog::OnEvent, &log));
        Advance(100);
        ASSERT_EQ(Result::Ok, event.Stop(c.immediate));
        for (const auto& step : c.steps) {
            if (step.first > 0)
                Advance(step.first);
            if (step.second < 0.0f) {
                EXPECT_EQ(kEventIdle, State(event)) << c.name;
            } else {
                // A fading event counts as both playing and stopping, so code that tests for
                // playing still sees it until the fade is over.
                EXPECT_EQ(kEventPlaying | kEventStopping, State(event)) << c.name;
                EXPECT_NEAR(step.second, Inspect(event).m_FadeGain, 1e-4) << c.name;
            }
        }
        // The callback follows the stop in the next Update, once.
        Advance(16);
        Advance(16);
        EXPECT_EQ(1u, log.m_Finished.size()) << c.name;
        // Stopping an idle instance changes nothing.
        EXPECT_EQ(Result::Ok, event.Stop(false));
        Advance(16);
        EXPECT_EQ(1u, log.m_Finished.size()) << c.name;
        EXPECT_EQ(Result::Ok, event.Release());
    }
}

// The fade has run 350 of its 500 ms, which leaves 0.3. Had the second stop begun the fade anew,
// only 100 ms would have passed and the gain would be 0.8.
TEST_F(AudioEventTest, ASecondStopDuringAFadeLetsItRunOnAndAnImmediateOneCutsIt)
{
    AudioEvent engine = Started("fx/car/engine");
    ASSERT_EQ(Result::Ok, engine.Stop(false));
    Advance(250);
    ASSERT_EQ(Result::Ok, engine.Stop(false));
    Advance(100);
    EXPECT_NEAR(0.3f, Inspect(engine).m_FadeGain, 1e-4);
    ASSERT_EQ(Result::Ok, engine.Stop(true));
    EXPECT_EQ(kEventIdle, State(engine));
}

TEST_F(AudioEventTest, ACallbackMayReleaseItsOwnInstanceAndOthers)
{
    CallbackLog selfLog;
    selfLog.m_ReleaseSelf = true;
    AudioEvent a = Started("fx/ui/tick");
    ASSERT_EQ(Result::Ok, a.SetCallback(&CallbackLog::OnEvent, &selfLog));

    // b's callback releases c, which has finished too and is owed a
    // callback of its own: c must then get none.
    CallbackLog otherLog;
    CallbackLog cLog;
    AudioEvent b = Started("fx/ui/tick");
    AudioEvent c = Started("fx/ui/tick");
    otherLog.m_ReleaseOther = c;
    ASSERT_EQ(Result::Ok, b.SetCallback(&CallbackLog::OnEvent, &otherLog));
    ASSERT_EQ(Result::Ok, c.SetCallback(&CallbackLog::OnEvent, &cLog));
    // The case needs b's callback to run before c's, so b must hold the lower slot; in the other
    // order c would already have had its callback when b released it.
    ASSERT_LT(b.GetSlot(), c.GetSlot());

    // 200 ms is past the tick's 100 ms, so all three instances finish in one update and their
    // callbacks are due together.
    Advance(200);
    EXPECT_EQ(1u, selfLog.m_Finished.size());
    EXPECT_EQ(1u, otherLog.m_Finished.size());
    EXPECT_TRUE(cLog.m_Finished.empty());
    CapturedStderr([&] {
        EXPECT_EQ(Result::InvalidHandle, a.Start());
        EXPECT_EQ(Result::InvalidHandle, c.Start());
    });
    EXPECT_EQ(kEventIdle, State(b));
    // The freed slots are reused under new generations.
    const AudioEvent d = Event("fx/ui/tick");
    // Even if d sits in a's old slot, its generation differs, so the stale handle cannot reach the
    // new instance.
    EXPECT_NE(a, d);
    // Only b and d remain, since a released itself and c was released by b's callback.
    EXPECT_EQ(2u, m_System->Inspect().m_Instances.size());
}

// An immediate stop leaves the callback due for the next update. Taking the callback away or
// releasing the instance before then must cancel it, so user data can be freed after either step.
TEST_F(AudioEventTest, ReleasingOrClearingTheCallbackOwesNothing)
{
    CallbackLog log;
    AudioEvent cleared = Started("fx/ui/tick");
    ASSERT_EQ(Result::Ok, cleared.SetCallback(&CallbackLog::OnEvent, &log));
    ASSERT_EQ(Result::Ok, cleared.Stop(true));
    ASSERT_EQ(Result::Ok, cleared.SetCallback(nullptr, nullptr));
    AudioEvent released = Started("fx/ui/tick");
    ASSERT_EQ(Result::Ok, released.SetCallback(&CallbackLog::OnEvent, &log));
    ASSERT_EQ(Result::Ok, released.Stop(true));
    ASSERT_EQ(Result::Ok, released.Release());
    Advance(16);
    EXPECT_TRUE(log.m_Finished.empty());
}

TEST_F(AudioEventTest, UpdateFromInsideACallbackIsRefused)
{
    struct Reentry {
        AudioSystem* m_System;
        // Starts as Ok, so the InvalidParam expected later shows both that the callback ran and
        // that the nested update was turned down.
        Result m_Result = Result::Ok;
        static Result OnEvent(AudioEvent, EventCallbackType, void* userData)
        {
            Reentry& self = *static_cast<Reentry*>(userData);
            self.m_Result = self.m_System->Update();
            return Result::Ok;
        }
    } reentry{m_System};
    AudioEvent tick = Started("fx/ui/tick");
    ASSERT_EQ(Result::Ok, tick.SetCallback(&Reentry::OnEvent, &reentry));
    const std::string log = CapturedStderr([&] { Advance(200); });
    EXPECT_EQ(Result::InvalidParam, reentry.m_Result);
    EXPECT_NE(std::string::npos, log.find("called from inside a finished callback")) << log;
}

// Volume is held to 0 through 1 and pitch to -4 through 4 octaves. NaN and infinity are refused,
// not clamped, and the pitch row with NaN expects -4 because the row before it left that value.
TEST_F(AudioEventTest, VolumeAndPitchAreClampedAndNonFiniteValuesRefused)
{
    AudioEvent tick = Event("fx/ui/tick");
    struct Case {
        float set;
        Result result;
        float read;
    };
    const Case volumes[] = {{1.0f, Result::Ok, 1.0f}, {0.909091f, Result::Ok, 0.909091f}, {1.1f, Result::Ok, 1.0f},
                            {-0.5f, Result::Ok, 0.0f}, {NAN, Result::InvalidParam, 0.0f},  {INFINITY, Result::InvalidParam, 0.0f}};
    float volume = -1.0f;
    ASSERT_EQ(Result::Ok, tick.GetVolume(&volume));
    EXPECT_FLOAT_EQ(1.0f, volume);
    for (const Case& c : volumes) {
        CapturedStderr([&] { EXPECT_EQ(c.result, tick.SetVolume(c.set)) << c.set; });
        ASSERT_EQ(Result::Ok, tick.GetVolume(&volume));
        if (c.result == Result::Ok) {
            EXPECT_FLOAT_EQ(c.read, volume) << c.set;
        }
    }
    const Case pitches[] = {{1.0f, Result::Ok, 1.0f}, {9.0f, Result::Ok, 4.0f}, {-9.0f, Result::Ok, -4.0f}, {NAN, Result::InvalidParam, -4.0f}};
    for (const Case& c : pitches) {
        CapturedStderr([&] { EXPECT_EQ(c.result, tick.SetPitch(c.set)) << c.set; });
        EXPECT_FLOAT_EQ(c.read, Inspect(tick).m_Pitch) << c.set;
    }
    const Vector3 bad{NAN, 0.0f, 0.0f};
    CapturedStderr([&] { EXPECT_EQ(Result::InvalidParam, tick.Set3DAttributes(&bad, nullptr, nullptr)); });
    CapturedStderr([&] {
        AudioEvent none;
        EXPECT_EQ(Result::InvalidHandle, none.SetVolume(1.0f));
        EXPECT_EQ(Result::InvalidParam, tick.GetVolume(nullptr));
    });
}

TEST_F(AudioEventTest, ParametersDriveTheLayerCurvesAndAreClampedToTheirRange)
{
    AudioEvent engine = Started("fx/car/engine");
    AudioParameter rpm;
    ASSERT_EQ(Result::Ok, engine.GetParameter("rpm", &rpm));
    AudioParameter missing;
    // A name the event does not have is reported as NotFound, and the handle passed in stays
    // unset.
    EXPECT_EQ(Result::NotFound, engine.GetParameter("gear", &missing));
    EXPECT_FALSE(missing.IsSet());
    float low = 0.0f;
    float high = 0.0f;
    ASSERT_EQ(Result::Ok, rpm.GetRange(&low, &high));
    EXPECT_FLOAT_EQ(0.0f, low);
    EXPECT_FLOAT_EQ(8000.0f, high);

    struct Case {
        float set;
        float value;
        float curveVolume;
        float curvePitch;
    };
    // Volume runs from 0.5 to 1 and pitch from 0 to 1 octave over 0 to 8000 rpm, so 4000 gives
    // 0.75 and 0.5. A value of 9000 is held at 8000 and -5 at 0, and the curves are read at the
    // held value.
    const Case cases[] = {
        {0.0f, 0.0f, 0.5f, 0.0f},      {4000.0f, 4000.0f, 0.75f, 0.5f}, {8000.0f, 8000.0f, 1.0f, 1.0f},
        {9000.0f, 8000.0f, 1.0f, 1.0f}, {-5.0f, 0.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Result::Ok, rpm.SetValue(c.set));
        float value = -1.0f;
        ASSERT_EQ(Result::Ok, rpm.GetValue(&value));
        EXPECT_FLOAT_EQ(c.value, value) << c.set;
        const InstanceInspection view = Inspect(engine);
        EXPECT_FLOAT_EQ(c.curveVolume, view.m_Layers[0].m_CurveVolume) << c.set;
        EXPECT_FLOAT_EQ(c.curvePitch, view.m_Layers[0].m_CurvePitch) << c.set;
        EXPECT_EQ("rpm", view.m_Parameters[0].m_Name);
    }
    CapturedStderr([&] { EXPECT_EQ(Result::InvalidParam, rpm.SetValue(NAN)); });

    // The pitch curve speeds the clip: an octave up plays twice as fast.
    ASSERT_EQ(Result::Ok, rpm.SetValue(8000.0f));
    // The clock has not moved since the start, so the position begins at 0 and 100 ms at double
    // speed gives 0.2 s.
    Advance(100);
    EXPECT_NEAR(0.2, Inspect(engine).m_Layers[0].m_Position, 1e-9);
}

// The slide parameter climbs by 2 per second and waits at its sustain point of 0.5. After 300 ms
// it would be at 0.6 but is held at 0.5, however long it waits. Keying off changes no value by
// itself; it lets the climb go on, to 0.7 after 100 ms and then to the maximum of 1.
TEST_F(AudioEventTest, AMovingParameterHoldsAtItsSustainUntilKeyedOff)
{
    AudioEvent skid = Started("fx/car/skid");
    AudioParameter slide;
    ASSERT_EQ(Result::Ok, skid.GetParameter("slide", &slide));
    const struct {
        int ms;
        bool keyOff;
        float value;
    } steps[] = {{100, false, 0.2f}, {200, false, 0.5f}, {500, false, 0.5f}, {0, true, 0.5f}, {100, false, 0.7f}, {500, false, 1.0f}};
    for (const auto& step : steps) {
        if (step.keyOff) {
            ASSERT_EQ(Result::Ok, slide.KeyOff());
        }
        if (step.ms > 0)
            Advance(step.ms);
        float value = -1.0f;
        ASSERT_EQ(Result::Ok, slide.GetValue(&value));
        EXPECT_NEAR(step.value, value, 1e-5) << step.ms;
    }
    EXPECT_TRUE(Inspect(skid).m_Parameters[0].m_KeyedOff);
    EXPECT_NEAR(1.0f, Inspect(skid).m_Layers[0].m_CurveVolume, 1e-5);
    // A new start runs the parameter from its minimum again.
    ASSERT_EQ(Result::Ok, skid.Start());
    float value = -1.0f;
    ASSERT_EQ(Result::Ok, slide.GetValue(&value));
    EXPECT_FLOAT_EQ(0.0f, value);
    EXPECT_FALSE(Inspect(skid).m_Parameters[0].m_KeyedOff);
}

TEST_F(AudioEventTest, LoopingEventsRepeatTheirClipsLoopRange)
{
    // hum: 1 s at 8000 Hz, looping frames 2000 to 6000 (0.25 s to 0.75 s).
    AudioEvent skid = Started("fx/car/skid");
    const struct {
        int ms;
        // Playback enters from 0 and reaches the loop end at 750 ms, where it returns to 0.25.
        // Another 600 ms would lead to 0.85, which wraps by the 0.5 s loop length to 0.35. The
        // last 4000 ms are exactly eight loops, so the position is unchanged even though a single
        // update crosses the loop end many times.
        double position;
    } steps[] = {{500, 0.5}, {250, 0.25}, {600, 0.35}, {4000, 0.35}};
    for (const auto& step : steps) {
        Advance(step.ms);
        EXPECT_NEAR(step.position, Inspect(skid).m_Layers[0].m_Position, 1e-9) << step.ms;
        EXPECT_EQ(kEventPlaying, State(skid));
    }
}

TEST_F(AudioEventTest, ThreeDEventsAttenuateWithDistanceAndPanAcrossTheListener)
{
    // Listener at the origin facing -z with y up: +x is to its right.
    const Vector3 forward{0.0f, 0.0f, -1.0f};
    const Vector3 up{0.0f, 1.0f, 0.0f};
    ASSERT_EQ(Result::Ok, m_System->Set3DListenerAttributes(0, nullptr, nullptr, &forward, &up));
    struct Case {
        const char* path;
        Vector3 position;
        float gain;
        float pan;
    };
    // The inverse rolloff is 2 divided by the distance: 4 m gives 0.5, 8 m gives 0.25, and from 50
    // m on it stays at 0.04. The linear one at 60 m is (110 - 60) / 100 = 0.5. Pan is the sideways
    // part of the direction, so a source straight ahead, above or behind gets 0. For the horn at x
    // -3 and z -92 it is -3 / 92.05, about -0.03.
    const Case cases[] = {
        // Inverse rolloff from 2 m, held at its 50 m value beyond.
        {"fx/car/engine", {0.0f, 0.0f, -1.0f}, 1.0f, 0.0f},
        {"fx/car/engine", {0.0f, 0.0f, -2.0f}, 1.0f, 0.0f},
        {"fx/car/engine", {4.0f, 0.0f, 0.0f}, 0.5f, 1.0f},
        {"fx/car/engine", {-8.0f, 0.0f, 0.0f}, 0.25f, -1.0f},
        {"fx/car/engine", {0.0f, 50.0f, 0.0f}, 0.04f, 0.0f},
        {"fx/car/engine", {0.0f, 0.0f, 500.0f}, 0.04f, 0.0f},
        // Linear rolloff from 10 m to silence at 110 m.
        {"fx/car/horn", {0.0f, 0.0f, -10.0f}, 1.0f, 0.0f},
        {"fx/car/horn", {60.0f, 0.0f, 0.0f}, 0.5f, 1.0f},
        {"fx/car/horn", {-3.0f, 0.0f, 4.0f * -23.0f / 1.0f}, 1.0f - (std::sqrt(9.0f + 92.0f * 92.0f) - 10.0f) / 100.0f,
         -3.0f / std::sqrt(9.0f + 92.0f * 92.0f)},
        {"fx/car/horn", {0.0f, 0.0f, 110.0f}, 0.0f, 0.0f},
        // A 2D event ignores where it is put.
        {"fx/ui/tick", {400.0f, 0.0f, 0.0f}, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AudioEvent event = Started(c.path);
        ASSERT_EQ(Result::Ok, event.Set3DAttributes(&c.position, nullptr, nullptr));
        const InstanceInspection view = Inspect(event);
        // The engine's layer curve is at 0.5 with rpm at 0, which is a layer
        // gain, not part of the instance's.
        EXPECT_NEAR(c.gain, view.m_DistanceGain, 1e-5) << c.path << " at " << c.position.x << "," << c.position.y << "," << c.position.z;
        EXPECT_NEAR(c.pan, view.m_Pan, 1e-5) << c.path << " at " << c.position.x << "," << c.position.z;
        ASSERT_EQ(Result::Ok, event.Release());
    }
    // Moving the listener moves what is near.
    const Vector3 there{100.0f, 0.0f, 0.0f};
    ASSERT_EQ(Result::Ok, m_System->Set3DListenerAttributes(0, &there, nullptr, nullptr, nullptr));
    AudioEvent horn = Started("fx/car/horn");
    // It is 5 m from the moved listener, inside the horn's 10 m of full gain. Measured from the
    // origin it would be 105 m away and nearly silent, at 0.05.
    const Vector3 near{105.0f, 0.0f, 0.0f};
    ASSERT_EQ(Result::Ok, horn.Set3DAttributes(&near, nullptr, nullptr));
    EXPECT_FLOAT_EQ(1.0f, Inspect(horn).m_DistanceGain);
}

// The axis convention is given to Init, so this test builds a system of its own and releases it at
// the end. A horn at +x, which pans to 1 with right-handed axes and the same forward direction,
// must pan to -1 here.
TEST_F(AudioEventTest, LeftHandedAxesPutTheRightOnTheOtherSide)
{
    AudioSystem* left = nullptr;
    ASSERT_EQ(Result::Ok, AudioSystem::Create(&left));
    AudioInitSettings settings;
    settings.m_RightHanded = false;
    ASSERT_EQ(Result::Ok, left->Init(8, settings));
    AudioProject project;
    ASSERT_EQ(Result::Ok, left->LoadProject(Path("sounds/fx/fx.fev").c_str(), &project));
    AudioEvent horn;
    ASSERT_EQ(Result::Ok, left->GetEvent("fx/car/horn", &horn));
    ASSERT_EQ(Result::Ok, horn.Start());
    const Vector3 forward{0.0f, 0.0f, -1.0f};
    ASSERT_EQ(Result::Ok, left->Set3DListenerAttributes(0, nullptr, nullptr, &forward, nullptr));
    const Vector3 position{20.0f, 0.0f, 0.0f};
    ASSERT_EQ(Result::Ok, horn.Set3DAttributes(&position, nullptr, nullptr));
    EXPECT_FLOAT_EQ(-1.0f, left->Inspect().m_Instances[0].m_Pan);
    EXPECT_EQ(Result::Ok, left->Release());
}

}  // namespace
}  // namespace audio
}  // namespace qx
