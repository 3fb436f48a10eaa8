// Keyframe tracks: values through each easing played forward and reversed,
// the pace of keyframe changes, the end time and hold of reversed tracks,
// rewinding, empty tracks and refused arguments.

#include "general/animation/KeyframeTrack.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/Captured.h"

namespace {

// Slack for interpolated values; starts, targets and keyframe fields are compared exactly.
const float kTolerance = 1e-5f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// The value after Play, then after each of `updates` steps of `step` ms.
std::vector<float> PlayedValues(KeyframeTrack& track, int step, int updates)
{
    // Play has to come first, because updates do nothing to a stopped track. The result holds
    // updates + 1 values, and the track is left in its last state for the caller to check.
    std::vector<float> values;
    track.Play();
    values.push_back(track.GetValue());
    for (int i = 0; i < updates; ++i) {
        track.OnUpdate(qx::Timestep(step));
        values.push_back(track.GetValue());
    }
    return values;
}

// Updates of `step` ms until the track stops (at most `limit`).
int UpdatesUntilStopped(KeyframeTrack& track, int step, int limit = 1000)
{
    int updates = 0;
    // The limit ends the loop if a track fails to stop, so callers still have to check IsFinished.
    // A track that is already stopped gives 0.
    while (track.IsPlaying() && updates < limit) {
        track.OnUpdate(qx::Timestep(step));
        ++updates;
    }
    return updates;
}

// The size check guards the indexing below. A failed ASSERT leaves just this helper, so the
// calling test carries on. ASSERT macros also need a function that returns void.
void ExpectValues(const std::vector<float>& expected, const std::vector<float>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], kTolerance) << "update " << i;
}

// Compares exactly, because keyframe fields are stored and not interpolated. A keyframe's duration
// is its own length, while AddKeyframe takes a time counted from the start of the track: times 100
// and 300 are stored as 100 and 200.
void ExpectKeyframes(const std::vector<Keyframe>& expected, const std::vector<Keyframe>& actual)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].duration, actual[i].duration) << "keyframe " << i;
        EXPECT_EQ(expected[i].value, actual[i].value) << "keyframe " << i;
        EXPECT_EQ(expected[i].type, actual[i].type) << "keyframe " << i;
    }
}

// 0.5 -> 2.5 over 200 ms.
const float kStart = 0.5f;
// The span is 2, so an eased fraction e reads 0.5 + 2e.
const float kTarget = 2.5f;
const int kLength = 200;
const int kQuarter = kLength / 4;

// Returns a track that has not been played. For a first keyframe the time passed in is also its
// duration.
KeyframeTrack OneKeyframe(InterpolationType type)
{
    KeyframeTrack track(kStart);
    track.AddKeyframe(kLength, kTarget, type);
    return track;
}

struct EasedTrackCase {
    const char* name;
    InterpolationType type;
    // Eased fractions after Play and after 1, 2, 3 quarter steps.
    float eased[4];
    // The fraction after the update that stops the track.
    float afterEnd;
    // The easing g that retraces f backwards, g(t) = 1 - f(1 - t). This swaps the "In" and "Out"
    // types, while linear and smoothstep mirror themselves.
    InterpolationType reversedType;
};

void PrintTo(const EasedTrackCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyframeTrackEasing : public ::testing::TestWithParam<EasedTrackCase> {};

TEST_P(KeyframeTrackEasing, ValuesForwardAtQuarterSteps)
{
    const EasedTrackCase& c = GetParam();
    KeyframeTrack track = OneKeyframe(c.type);
    std::vector<float> expected;
    for (float e : c.eased)
        expected.push_back(kStart + e * (kTarget - kStart));
    // The fourth step lands on 200 ms exactly, which gives the target but does not stop the track.
    // The fifth, at 250 ms, passes the end and stops it. Play and five updates make the six
    // expected values.
    expected.push_back(kTarget);
    expected.push_back(kStart + c.afterEnd * (kTarget - kStart));
    ExpectValues(expected, PlayedValues(track, kQuarter, 5));
    EXPECT_TRUE(track.IsFinished());
    EXPECT_FALSE(track.IsPlaying());
}

// The reverse passes through the forward values in the opposite order; a
// pulse, which no type mirrors, goes back linearly.
TEST_P(KeyframeTrackEasing, ReversedRetracesTheForwardValues)
{
    const EasedTrackCase& c = GetParam();
    const KeyframeTrack forward = OneKeyframe(c.type);
    // A total of 0 asks for no hold, so the result is a single keyframe leading from 2.5 back to
    // 0.5.
    KeyframeTrack reversed = forward.Reverse(0.0f);
    ExpectKeyframes({{kLength, kStart, c.reversedType}}, reversed.GetKeyframes());
    EXPECT_EQ(kTarget, reversed.GetStartValue());
    EXPECT_EQ(kLength, reversed.GetEndTime());

    const std::vector<float> played = PlayedValues(reversed, kQuarter, 4);
    // True for the two pulses alone, whose reverse is linear although they are not. The linear
    // type itself belongs in the other branch.
    if (c.reversedType == kLinear && c.type != kLinear) {
        ExpectValues({2.5f, 2.0f, 1.5f, 1.0f, 0.5f}, played);
    } else {
        // Playing changes a track and forward is const, so a copy is played.
        KeyframeTrack again = forward;
        const std::vector<float> onward = PlayedValues(again, kQuarter, 4);
        // The five samples lie at 0, 1/4, 1/2, 3/4 and 1, evenly around the middle, so sample i of
        // the reverse has to match sample 4 - i of the forward run.
        ExpectValues(std::vector<float>(onward.rbegin(), onward.rend()), played);
    }
    // The four steps above reach 200 ms without passing it, so one more update is needed before
    // the track counts as finished.
    UpdatesUntilStopped(reversed, kQuarter);
    EXPECT_TRUE(reversed.IsFinished());
    EXPECT_EQ(kStart, reversed.GetValue());
}

// The fifth column is the fraction after the stopping update. It is 1 where the tween holds its
// target, and differs for the repeating pulse, which reads 250 ms as 50 ms into a new cycle.
INSTANTIATE_TEST_SUITE_P(
    Types, KeyframeTrackEasing,
    ::testing::Values(EasedTrackCase{"Linear", kLinear, {0.0f, 0.25f, 0.5f, 0.75f}, 1.0f, kLinear},
                      EasedTrackCase{"Smoothstep", kSmoothstep, {0.0f, 0.15625f, 0.5f, 0.84375f}, 1.0f, kSmoothstep},
                      EasedTrackCase{"QuadraticIn", kQuadraticIn, {0.0f, 0.0625f, 0.25f, 0.5625f}, 1.0f, kQuadraticOut},
                      EasedTrackCase{"CubicIn", kCubicIn, {0.0f, 0.015625f, 0.125f, 0.421875f}, 1.0f, kCubicOut},
                      EasedTrackCase{"QuadraticOut", kQuadraticOut, {0.0f, 0.4375f, 0.75f, 0.9375f}, 1.0f, kQuadraticIn},
                      EasedTrackCase{"CubicOut", kCubicOut, {0.0f, 0.578125f, 0.875f, 0.984375f}, 1.0f, kCubicIn},
                      EasedTrackCase{"CosinePulse", kCosinePulse, {1.0f, 0.5f, 0.0f, 0.5f}, 1.0f, kLinear},
                      // Its time runs on past the end: the update that
                      // stops it leaves it a quarter into the next pulse.
                      EasedTrackCase{"RepeatingCosinePulse", kRepeatingCosinePulse, {1.0f, 0.5f, 0.0f, 0.5f}, 0.5f,
                                     kLinear}),
    [](const ::testing::TestParamInfo<EasedTrackCase>& param) { return std::string(param.param.name); });

TEST(KeyframeTrack, QuadraticOutReachesThreeQuartersAtHalfTimeAndFinishesPastItsEnd)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(300, 1.0f, kQuadraticOut);
    EXPECT_EQ(300, track.GetEndTime());
    track.Play();
    track.OnUpdate(qx::Timestep(150));
    EXPECT_NEAR(0.75f, track.GetValue(), kTolerance);
    track.OnUpdate(qx::Timestep(150));
    EXPECT_EQ(1.0f, track.GetValue());
    // Standing on the end time is not finished; the track stops once its time is greater than the
    // end. Code waiting for IsFinished therefore needs one further update, here of just 1 ms.
    EXPECT_FALSE(track.IsFinished());
    EXPECT_TRUE(track.IsPlaying());
    track.OnUpdate(qx::Timestep(1));
    EXPECT_TRUE(track.IsFinished());
    EXPECT_FALSE(track.IsPlaying());
    EXPECT_EQ(1.0f, track.GetValue());
}

TEST(KeyframeTrack, AKeyframeAtTimeZeroJumpsOnPlay)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(0, 3.0f, kCubicIn);
    // A keyframe at time 0 has no length. Adding it leaves the start value in place; Play then
    // starts a tween of zero duration, which stands on 3 without an update.
    EXPECT_EQ(0, track.GetKeyframes()[0].duration);
    EXPECT_EQ(0.0f, track.GetValue());
    track.Play();
    EXPECT_EQ(3.0f, track.GetValue());
}

// A new keyframe starts from the value the tween stands at, and the step
// that changes keyframe already counts in the new tween (not in the
// keyframe's time): the pace the screens were timed on.
TEST(KeyframeTrack, KeyframesChainFromTheCurrentValue)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(100, 1.0f, kQuadraticOut);
    track.AddKeyframe(300, 0.5f, kCubicIn);
    // The end time is the last keyframe's time, not the sum of the times passed in.
    EXPECT_EQ(300, track.GetEndTime());
    ExpectKeyframes({{100, 1.0f, kQuadraticOut}, {200, 0.5f, kCubicIn}}, track.GetKeyframes());
    // 1 - 0.5 * (50/200)^3, then (100/200)^3, (150/200)^3, held at 200 ms.
    ExpectValues({0.0f, 0.75f, 1.0f, 0.9921875f, 0.9375f, 0.7890625f, 0.5f, 0.5f}, PlayedValues(track, 50, 7));
    // The third step takes the time to 150, past 100, and changes keyframe: the new tween is
    // already at 50 while the keyframe's time restarts at 0. The tween thus stays one step ahead,
    // reaches 0.5 on the sixth step and holds it through the seventh. The eighth step takes the
    // keyframe's time to 250, past 200, and finishes the track.
    EXPECT_EQ(1, track.GetCurrentKeyframe());
    EXPECT_TRUE(track.IsPlaying());
    track.OnUpdate(qx::Timestep(50));
    EXPECT_TRUE(track.IsFinished());
}

TEST(KeyframeTrack, AKeyframeLeftUnfinishedHandsOnItsCurrentValue)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(300, 3.0f, kLinear);
    track.AddKeyframe(600, 0.0f, kLinear);
    track.Play();
    track.OnUpdate(qx::Timestep(200));  // 2
    track.OnUpdate(qx::Timestep(200));  // past 300 ms: the next keyframe starts from 2
    EXPECT_EQ(1, track.GetCurrentKeyframe());
    // The first tween is not brought to its target of 3 before the change; the second takes over
    // at 2, where the last update left it. The 200 ms step then counts in full toward its 300 ms,
    // giving 2 * (1 - 200/300), about 0.667.
    EXPECT_EQ(2.0f, track.GetInterpolator().from);
    EXPECT_NEAR(2.0f * (1.0f - 200.0f / 300.0f), track.GetValue(), kTolerance);
}

TEST(KeyframeTrack, TwoKeyframesOfOneValueHoldIt)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(100, 1.0f, kLinear);
    track.AddKeyframe(300, 1.0f, kCubicOut);
    // The second keyframe asks for the value already targeted, so the tween ignores it and the
    // first linear segment just runs past its end, standing on 1. The cubic easing plays no part.
    ExpectValues({0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, PlayedValues(track, 50, 7));
    EXPECT_EQ(1, track.GetCurrentKeyframe());
}

TEST(KeyframeTrack, ARepeatingPulseCyclesOnThroughAHold)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(200, 1.0f, kRepeatingCosinePulse);
    track.AddKeyframe(600, 1.0f, kLinear);
    // The hold has the pulse's own target, so the running tween is kept instead of being replaced
    // by a linear one. The pulse goes on from 200 ms and is through a second cycle at 400 ms,
    // although the track is by then in its second keyframe.
    ExpectValues({1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}, PlayedValues(track, 50, 8));
    EXPECT_EQ(1, track.GetCurrentKeyframe());
}

TEST(KeyframeTrack, AStepPastSeveralKeyframesMovesOnByOne)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(10, 1.0f, kLinear);
    track.AddKeyframe(20, 2.0f, kLinear);
    track.AddKeyframe(30, 3.0f, kLinear);
    track.Play();
    // One update advances at most one keyframe, however long its step. The 1000 ms also count in
    // the new 10 ms tween, so it stands on its target of 2 at once. Three keyframes take three
    // such updates to finish.
    track.OnUpdate(qx::Timestep(1000));
    EXPECT_EQ(1, track.GetCurrentKeyframe());
    EXPECT_EQ(2.0f, track.GetValue());
    track.OnUpdate(qx::Timestep(1000));
    EXPECT_EQ(2, track.GetCurrentKeyframe());
    EXPECT_FALSE(track.IsFinished());
    track.OnUpdate(qx::Timestep(1000));
    EXPECT_TRUE(track.IsFinished());
    EXPECT_EQ(3.0f, track.GetValue());
}

TEST(KeyframeTrack, ResetKeepsAStoppedTrackStoppedAtItsStart)
{
    KeyframeTrack track(0.25f);
    track.AddKeyframe(100, 1.0f, kLinear);
    track.Reset();
    EXPECT_FALSE(track.IsPlaying());
    // Reset selects the first keyframe without starting it, so an index of 0 does not mean that
    // the track is playing.
    EXPECT_EQ(0, track.GetCurrentKeyframe());
    // A stopped track ignores the step: neither the value nor the keyframe's time moves.
    track.OnUpdate(qx::Timestep(50));
    EXPECT_EQ(0.25f, track.GetValue());
    EXPECT_EQ(0, track.GetKeyframeTime());

    track.Play();
    track.OnUpdate(qx::Timestep(50));
    // Halfway from 0.25 to 1 is 0.25 + 0.5 * 0.75 = 0.625, so the ignored step was not saved up
    // for Play.
    EXPECT_NEAR(0.625f, track.GetValue(), kTolerance);
}

TEST(KeyframeTrack, ResetPlaysAPlayingTrackAgainFromItsStart)
{
    KeyframeTrack track(0.25f);
    track.AddKeyframe(100, 1.0f, kLinear);
    track.AddKeyframe(200, 2.0f, kLinear);
    track.Play();
    // The 150 ms step passes the first keyframe, and the next 50 ms give the second some time of
    // its own. Both the index and the time are then non-zero before Reset has to clear them.
    track.OnUpdate(qx::Timestep(150));
    track.OnUpdate(qx::Timestep(50));
    ASSERT_EQ(1, track.GetCurrentKeyframe());
    track.Reset();
    EXPECT_TRUE(track.IsPlaying());
    EXPECT_EQ(0, track.GetCurrentKeyframe());
    EXPECT_EQ(0, track.GetKeyframeTime());
    EXPECT_EQ(0.25f, track.GetValue());
    track.OnUpdate(qx::Timestep(50));
    // Had any time from before Reset stayed in the tween, this would be beyond the halfway value
    // of 0.625.
    EXPECT_NEAR(0.625f, track.GetValue(), kTolerance);
}

// Start 0.25, then 1.0 at 100 ms (quadratic out), 0.5 at 300 ms (quadratic
// in), 0 at 400 ms (linear).
KeyframeTrack ThreeKeyframes()
{
    // The durations are 100, 200 and 100 ms. They and the easings are uneven on purpose of order:
    // a reverse that mixed up neighbours would not match.
    KeyframeTrack track(0.25f);
    track.AddKeyframe(100, 1.0f, kQuadraticOut);
    track.AddKeyframe(300, 0.5f, kQuadraticIn);
    track.AddKeyframe(400, 0.0f, kLinear);
    return track;
}

struct ReverseCase {
    const char* name;
    float total;
    // -1 for no hold.
    int hold;
    // Whether Reverse should write a refusal to the log; the reversed track is returned either
    // way.
    bool logged;
};

void PrintTo(const ReverseCase& c, std::ostream* os)
{
    *os << c.name;
}

class KeyframeTrackReverse : public ::testing::TestWithParam<ReverseCase> {};

TEST_P(KeyframeTrackReverse, LeadsBackToTheStartAfterAnyHold)
{
    const ReverseCase& c = GetParam();
    const KeyframeTrack source = ThreeKeyframes();
    KeyframeTrack reversed;
    // The result is assigned inside the lambda so that the log written by Reverse is captured
    // while the track outlives the call.
    const std::string logged = qx::testsupport::CapturedStderr([&] { reversed = source.Reverse(c.total); });
    EXPECT_EQ(c.logged, logged.find("refused") != std::string::npos) << logged;

    // Each step back takes the duration and mirrored easing of the keyframe it undoes, and the
    // value of the one before it. The last forward keyframe, 100 ms to 0, becomes 100 ms to 0.5;
    // the first becomes 100 ms to the start value, 0.25, with quadratic out turned into quadratic
    // in.
    std::vector<Keyframe> expected = {{100, 0.5f, kLinear}, {200, 1.0f, kQuadraticOut}, {100, 0.25f, kQuadraticIn}};
    // The hold is a leading keyframe on the reversed start value, 0, so nothing moves while it
    // lasts. A hold of 0 is still a keyframe, which is why -1 stands for none.
    if (c.hold >= 0)
        expected.insert(expected.begin(), Keyframe{c.hold, 0.0f, kLinear});
    ExpectKeyframes(expected, reversed.GetKeyframes());
    EXPECT_EQ(400 + (c.hold > 0 ? c.hold : 0), reversed.GetEndTime());
    EXPECT_EQ(0.0f, reversed.GetStartValue());
    // A reversed track comes back rewound to its first keyframe but stopped, unlike the source,
    // which was not played or reset and still has index -1.
    EXPECT_EQ(0, reversed.GetCurrentKeyframe());
    EXPECT_FALSE(reversed.IsPlaying());
    EXPECT_EQ(0.0f, reversed.GetValue());

    reversed.Play();
    // Steps of 33 ms do not divide the durations, so keyframe ends are overshot. The track must
    // still finish exactly on 0.25.
    UpdatesUntilStopped(reversed, 33);
    EXPECT_TRUE(reversed.IsFinished());
    EXPECT_EQ(0.25f, reversed.GetValue());

    // The source is untouched.
    ExpectKeyframes({{100, 1.0f, kQuadraticOut}, {200, 0.5f, kQuadraticIn}, {100, 0.0f, kLinear}},
                    source.GetKeyframes());
    EXPECT_EQ(400, source.GetEndTime());
    EXPECT_EQ(-1, source.GetCurrentKeyframe());
}

// A hold is added when the total is greater than the 400 ms track, and its fraction is dropped:
// 1000.5 gives 600. A shorter or equal total is accepted quietly with no hold. Non-finite and
// negative totals, and 1e12, which is beyond an int of milliseconds, are logged and then treated
// as no total.
INSTANTIATE_TEST_SUITE_P(
    Totals, KeyframeTrackReverse,
    ::testing::Values(ReverseCase{"NoTotal", 0.0f, -1, false}, ReverseCase{"ShorterThanTheTrack", 250.0f, -1, false},
                      ReverseCase{"AsLongAsTheTrack", 400.0f, -1, false},
                      // The whole part of the 0.9 ms beyond the track.
                      ReverseCase{"JustLonger", 400.9f, 0, false}, ReverseCase{"Longer", 1000.5f, 600, false},
                      ReverseCase{"NaN", kNaN, -1, true}, ReverseCase{"Infinity", kInfinity, -1, true},
                      ReverseCase{"MinusInfinity", -kInfinity, -1, true}, ReverseCase{"Negative", -1.0f, -1, true},
                      ReverseCase{"PastTheLongestTrack", 1e12f, -1, true}),
    [](const ::testing::TestParamInfo<ReverseCase>& param) { return std::string(param.param.name); });

TEST(KeyframeTrack, ReversedTracksOfDifferentLengthsEndTogether)
{
    KeyframeTrack shortTrack(0.0f);
    shortTrack.AddKeyframe(200, 1.0f, kCubicIn);
    KeyframeTrack longTrack(0.0f);
    longTrack.AddKeyframe(400, 2.0f, kCubicOut);
    KeyframeTrack shortBack = shortTrack.Reverse(600.0f);
    KeyframeTrack longBack = longTrack.Reverse(600.0f);
    // The holds fill the difference: 400 ms before the 200 ms track and 200 ms before the 400 ms
    // one.
    EXPECT_EQ(600, shortBack.GetEndTime());
    EXPECT_EQ(600, longBack.GetEndTime());
    shortBack.Play();
    longBack.Play();
    // Each track has two keyframes and so loses one step at its single change. With 25 ms steps
    // the short one needs 17 + 9 updates and the long one 9 + 17, so both stop on the 26th. The
    // cap ends the loop if one does not stop.
    for (int update = 0; update < 100 && (shortBack.IsPlaying() || longBack.IsPlaying()); ++update) {
        shortBack.OnUpdate(qx::Timestep(25));
        longBack.OnUpdate(qx::Timestep(25));
        ASSERT_EQ(shortBack.IsFinished(), longBack.IsFinished()) << "update " << update;
    }
    EXPECT_TRUE(shortBack.IsFinished());
    EXPECT_EQ(0.0f, shortBack.GetValue());
    EXPECT_EQ(0.0f, longBack.GetValue());
}

TEST(KeyframeTrack, AnEmptyTrackDoesNothing)
{
    KeyframeTrack track(0.75f);
    // With no keyframes there is nothing to select, so even index 0 is refused. The calls share
    // one capture, and each is then looked for by its own name in the log.
    std::string logged = qx::testsupport::CapturedStderr([&] {
        track.Play();
        track.Reset();
        track.SetCurrentKeyframe(0);
        track.OnUpdate(qx::Timestep(100));
    });
    EXPECT_NE(std::string::npos, logged.find("Play: refused")) << logged;
    EXPECT_NE(std::string::npos, logged.find("Reset: refused")) << logged;
    EXPECT_NE(std::string::npos, logged.find("SetCurrentKeyframe: refused")) << logged;
    EXPECT_FALSE(track.IsPlaying());
    // An empty track is not finished either, so code that waits for IsFinished would wait forever
    // on one.
    EXPECT_FALSE(track.IsFinished());
    EXPECT_EQ(-1, track.GetCurrentKeyframe());
    EXPECT_EQ(0.75f, track.GetValue());
    EXPECT_EQ(0, track.GetEndTime());

    KeyframeTrack reversed;
    logged = qx::testsupport::CapturedStderr([&] { reversed = track.Reverse(500.0f); });
    EXPECT_NE(std::string::npos, logged.find("Reverse: refused")) << logged;
    EXPECT_TRUE(reversed.GetKeyframes().empty());
    // The refused reverse still carries over the source's start value. The default-constructed
    // track was replaced, not left alone.
    EXPECT_EQ(0.75f, reversed.GetValue());
    EXPECT_EQ(0, reversed.GetEndTime());
    EXPECT_FALSE(reversed.IsFinished());
}

struct RefusedCall {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the table capture nothing and
    // convert to it.
    void (*call)(KeyframeTrack&);
};

void PrintTo(const RefusedCall& c, std::ostream* os)
{
    *os << c.name;
}

class KeyframeTrackRefuses : public ::testing::TestWithParam<RefusedCall> {};

// Each refused call leaves a playing track exactly as it stood.
TEST_P(KeyframeTrackRefuses, WithALogLineAndNoChange)
{
    KeyframeTrack track = ThreeKeyframes();
    track.Play();
    // At 60 ms the track is inside its first keyframe with a value, tween time and keyframe time
    // that are all non-zero, so a call that reset or advanced one of them would be noticed.
    track.OnUpdate(qx::Timestep(60));
    const std::vector<Keyframe> keyframes = track.GetKeyframes();
    const float value = track.GetValue();
    const int elapsed = track.GetInterpolator().elapsed;

    const std::string logged = qx::testsupport::CapturedStderr([&] { GetParam().call(track); });
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    ExpectKeyframes(keyframes, track.GetKeyframes());
    EXPECT_EQ(400, track.GetEndTime());
    EXPECT_EQ(0, track.GetCurrentKeyframe());
    EXPECT_EQ(60, track.GetKeyframeTime());
    EXPECT_EQ(elapsed, track.GetInterpolator().elapsed);
    // Exact equality is right here: with unchanged state the same calculation is repeated.
    EXPECT_EQ(value, track.GetValue());
    EXPECT_TRUE(track.IsPlaying());
}

// Time 500 is after the last keyframe at 400, so in the first three rows the value alone is
// refused. 399 is just too early, and index 3 is one past the last of three keyframes.
INSTANTIATE_TEST_SUITE_P(
    Calls, KeyframeTrackRefuses,
    ::testing::Values(RefusedCall{"NaNValue", [](KeyframeTrack& track) { track.AddKeyframe(500, kNaN, kLinear); }},
                      RefusedCall{"InfiniteValue", [](KeyframeTrack& track) { track.AddKeyframe(500, kInfinity, kLinear); }},
                      RefusedCall{"MinusInfiniteValue",
                                  [](KeyframeTrack& track) { track.AddKeyframe(500, -kInfinity, kLinear); }},
                      RefusedCall{"NegativeTime", [](KeyframeTrack& track) { track.AddKeyframe(-1, 1.0f, kLinear); }},
                      RefusedCall{"TimeBeforeTheLastKeyframe",
                                  [](KeyframeTrack& track) { track.AddKeyframe(399, 1.0f, kLinear); }},
                      RefusedCall{"NegativeStep", [](KeyframeTrack& track) { track.OnUpdate(qx::Timestep(-16)); }},
                      RefusedCall{"KeyframeBelowZero", [](KeyframeTrack& track) { track.SetCurrentKeyframe(-1); }},
                      RefusedCall{"KeyframePastTheLast", [](KeyframeTrack& track) { track.SetCurrentKeyframe(3); }}),
    [](const ::testing::TestParamInfo<RefusedCall>& param) { return std::string(param.param.name); });

TEST(KeyframeTrack, ANonFiniteStartIsReadAsZero)
{
    KeyframeTrack track;
    // A constructor has no earlier state to keep, so the bad start is replaced by 0 and logged.
    // Otherwise NaN would spread into every value interpolated from it.
    const std::string logged = qx::testsupport::CapturedStderr([&] { track = KeyframeTrack(kNaN); });
    EXPECT_NE(std::string::npos, logged.find("refused")) << logged;
    EXPECT_EQ(0.0f, track.GetStartValue());
    EXPECT_EQ(0.0f, track.GetValue());
}

// A pulse's time grows while it is held; the longest steps pin the
// counters instead of wrapping them negative.
TEST(KeyframeTrack, TheLongestStepsPinTheTime)
{
    KeyframeTrack track(0.0f);
    track.AddKeyframe(200, 1.0f, kRepeatingCosinePulse);
    track.AddKeyframe(INT_MAX, 1.0f, kLinear);
    track.Play();
    // The first step passes 200 ms and moves to the hold, whose equal target keeps the pulse
    // running with INT_MAX already elapsed. The second step would overflow that counter, so it has
    // to stay at INT_MAX.
    track.OnUpdate(qx::Timestep(INT_MAX));
    track.OnUpdate(qx::Timestep(INT_MAX));
    EXPECT_EQ(INT_MAX, track.GetInterpolator().elapsed);
    // The second keyframe lasts INT_MAX - 200, so a keyframe time pinned at INT_MAX is still
    // greater and the track can finish.
    EXPECT_TRUE(track.IsFinished());
    EXPECT_TRUE(std::isfinite(track.GetValue()));
    // Where in its cycle the pulse stands at INT_MAX is not checked, just that it remains between
    // its start and its target.
    EXPECT_GE(track.GetValue(), 0.0f);
    EXPECT_LE(track.GetValue(), 1.0f);
}

}  // namespace
