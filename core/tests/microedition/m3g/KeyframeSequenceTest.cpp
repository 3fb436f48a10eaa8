/*
 * Checks keyframe sequences by filling them with a few keyframes, sampling at chosen times and
 * comparing with values worked out by hand. A sample finds the two keyframes around the time,
 * subject to repeat mode, duration and valid range, and blends them by the interpolation kind.
 * Storage must be sized before keyframes are set, and its kind, float or 16-bit, is fixed from
 * then on. Refused calls return false and leave the sequence as it was, and a sequence that can't
 * be sampled leaves the output buffer untouched.
 */
#include "microedition/m3g/KeyframeSequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"

namespace {

using m3g::KeyframeSequence;

constexpr float kTolerance = 1e-4f;
// Fills output buffers before sampling; no expected result comes near it, so a slot that still
// holds it was not written.
constexpr float kUntouched = -777.0f;

struct Keyframe {
    int time;
    std::vector<float> values;
};

// The first keyframe sets the component count, so the list must not be empty and all keyframes
// need as many values: SetKeyframe gets a bare pointer and can't check the length.
midp::ReferenceCountedPointer<KeyframeSequence> MakeSequence(int interpolation, int repeatMode, int duration,
                                                             const std::vector<Keyframe>& keyframes)
{
    const int components = static_cast<int>(keyframes.front().values.size());
    midp::ReferenceCountedPointer<KeyframeSequence> sequence(
        new KeyframeSequence(static_cast<int>(keyframes.size()), components, interpolation));
    for (size_t i = 0; i < keyframes.size(); ++i) {
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which does not
        // compile in a function that returns one.
        EXPECT_TRUE(sequence->SetKeyframe(static_cast<int>(i), keyframes[i].time, keyframes[i].values.data()));
    }
    sequence->SetRepeatMode(repeatMode);
    sequence->SetDuration(duration);
    return sequence;
}

struct SampleCase {
    const char* name;
    int interpolation;
    int repeatMode;
    int duration;
    std::vector<Keyframe> keyframes;
    float time;
    std::vector<float> expected;
};

TEST(KeyframeSequenceTest, SamplesInterpolateWithTheirRepeatMode)
{
    const int L = KeyframeSequence::LINEAR, S = KeyframeSequence::STEP, Q = KeyframeSequence::SLERP,
              C = KeyframeSequence::CONSTANT, O = KeyframeSequence::LOOP;
    const std::vector<Keyframe> ramp = {{0, {0}}, {1000, {10}}};
    // Looped over 1000 ms, the stretch after 500 runs back to the first keyframe at 0 + 1000. Time
    // 750 is half way, so 5. Time -250 lies in the same stretch seen one lap earlier, from -500 to
    // 0, and also gives 5. With a duration of 500 that stretch has length 500 - 500 = 0.
    const std::vector<Keyframe> loop = {{0, {0}}, {500, {10}}};
    const std::vector<Keyframe> stairs = {{0, {0}}, {1000, {10}}, {2000, {20}}};
    const std::vector<Keyframe> flip = {{0, {0, 0, 0, 1}}, {1000, {0, 0, 0, -1}}};
    // The half-way blend is 0.5 in both components; a normalised quaternion would have about 0.707
    // there.
    const std::vector<Keyframe> turn = {{0, {0, 0, 0, 1}}, {1000, {0, 0, 1, 0}}};
    const std::vector<Keyframe> pair = {{0, {1, 2}}, {1000, {3, 6}}};
    const SampleCase cases[] = {
        {"constant before the first", L, C, 0, ramp, -5, {0}},
        {"constant half way", L, C, 0, ramp, 500, {5}},
        {"constant at the last", L, C, 0, ramp, 1000, {10}},
        {"constant after the last", L, C, 0, ramp, 2000, {10}},
        {"constant fraction of a millisecond", L, C, 0, ramp, 0.5f, {0.005f}},
        {"two components", L, C, 0, pair, 250, {1.5f, 3}},
        {"loop inside", L, O, 1000, loop, 250, {5}},
        {"loop back to the first", L, O, 1000, loop, 750, {5}},
        {"loop second lap", L, O, 1000, loop, 1250, {5}},
        {"loop at a keyframe", L, O, 1000, loop, 500, {10}},
        {"loop wraps to the start", L, O, 1000, loop, 1000, {0}},
        {"loop negative time is not wrapped", L, O, 1000, loop, -250, {5}},
        // The segment after the last keyframe has no length here: it jumps
        // to its end instead of dividing by zero.
        {"loop segment of no length", L, O, 500, loop, -250, {0}},
        {"step before the next", S, C, 0, stairs, 999, {0}},
        {"step on a keyframe", S, C, 0, stairs, 1000, {10}},
        {"step between", S, C, 0, stairs, 1500, {10}},
        {"step after the last", S, C, 0, stairs, 2500, {20}},
        // q to -q: the negative dot flips B, nothing is normalised.
        {"slerp opposite signs", Q, C, 0, flip, 500, {0, 0, 0, 1}},
        {"slerp blends unnormalised", Q, C, 0, turn, 500, {0, 0, 0.5f, 0.5f}},
        // Fewer than four components: only those are written.
        {"slerp on three components", Q, C, 0, {{0, {0, 0, 1}}, {1000, {0, 1, 0}}}, 500, {0, 0.5f, 0.5f}},
    };
    for (const SampleCase& c : cases) {
        auto sequence = MakeSequence(c.interpolation, c.repeatMode, c.duration, c.keyframes);
        float out[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
        sequence->Sample(c.time, 0, out);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(c.expected[i], out[i], kTolerance) << c.name << " component " << i;
        }
        // The buffer has room for four floats whatever the sequence holds, so writing a full
        // quaternion for a shorter keyframe would be noticed here.
        for (size_t i = c.expected.size(); i < 4; ++i) {
            EXPECT_EQ(kUntouched, out[i]) << c.name << " wrote past its components";
        }
    }
}

TEST(KeyframeSequenceTest, SplinePassesThroughKeyframesWithNeighbourTangents)
{
    const std::vector<Keyframe> line = {{0, {0}}, {1000, {10}}, {2000, {20}}, {3000, {30}}};
    const std::vector<Keyframe> uneven = {{0, {0}}, {100, {10}}, {1100, {20}}};
    struct Case {
        const char* name;
        const std::vector<Keyframe>* keyframes;
        int repeatMode;
        int duration;
        float time;
        float expected;
    };
    // At the middle of a segment the curve is half of each end value, plus an eighth of the
    // outgoing tangent, minus an eighth of the incoming one. A keyframe without a neighbour on one
    // side has tangent 0. At 500 this is 0.5 x 0 + 0.5 x 10 - 0.125 x 10 = 3.75, and at 2500 it is
    // 10 + 0.125 x 10 + 15 = 26.25. In the loop case both ends have neighbours across the seam,
    // the tangents are -10 each and cancel, leaving 15.
    const Case cases[] = {
        {"at a keyframe", &line, KeyframeSequence::CONSTANT, 0, 2000, 20},
        // Inner segments of evenly spaced collinear keys stay on the line.
        {"inner segment", &line, KeyframeSequence::CONSTANT, 0, 1500, 15},
        // No neighbour before the first keyframe: it eases out from rest.
        {"first segment eases", &line, KeyframeSequence::CONSTANT, 0, 500, 3.75f},
        {"last segment eases", &line, KeyframeSequence::CONSTANT, 0, 2500, 26.25f},
        // The tangent at keyframe 1 is scaled to the 1000 ms segment it
        // leaves: (20 - 0) x 1000 / 1100; with none at the end.
        {"uneven spacing", &uneven, KeyframeSequence::CONSTANT, 0, 600,
         0.5f * 10 + 0.125f * (20.0f * 1000 / 1100) + 0.5f * 20},
        {"loop", &line, KeyframeSequence::LOOP, 4000, 3500, 15},
    };
    for (const Case& c : cases) {
        auto sequence = MakeSequence(KeyframeSequence::SPLINE, c.repeatMode, c.duration, *c.keyframes);
        EXPECT_NEAR(c.expected, sequence->Sample(c.time, 0), kTolerance) << c.name;
    }
}

TEST(KeyframeSequenceTest, NarrowValidRangeLoopsBackToItsFirstKeyframe)
{
    // The outer keyframes hold -100, so letting either into a blend would pull the result far from
    // the expected 15 to 20.
    auto sequence = MakeSequence(KeyframeSequence::LINEAR, KeyframeSequence::LOOP, 1000,
                                 {{0, {-100}}, {100, {10}}, {200, {20}}, {300, {-100}}});
    ASSERT_TRUE(sequence->SetValidRange(1, 2));
    struct Case {
        float time;
        float expected;
    };
    // After keyframe 2 the segment runs back to keyframe 1 over
    // 100 + 1000 - 200 = 900 ms; keyframes 0 and 3 are never used.
    const Case cases[] = {
        {150, 15},
        {250, 20 - 10 * 50.0f / 900},
        {50, 20 - 10 * 850.0f / 900},
        {1150, 15},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.expected, sequence->Sample(c.time, 0), kTolerance) << c.time;
    }
}

TEST(KeyframeSequenceTest, SixteenBitKeyframesApplyScaleAndBias)
{
    midp::ReferenceCountedPointer<KeyframeSequence> sequence(new KeyframeSequence());
    // Has to come before SetKeyframeSize, which creates the storage; afterwards the kind can't be
    // changed, as the end of this test shows.
    ASSERT_TRUE(sequence->SetShortStorage(true));
    ASSERT_TRUE(sequence->SetKeyframeSize(2, 1));
    sequence->SetValidRange(0, 1);
    sequence->SetInterpolation(KeyframeSequence::LINEAR);
    sequence->SetRepeatMode(KeyframeSequence::CONSTANT);
    const float scale = 0.5f;
    const float bias = 1.0f;
    sequence->SetScaleAndBias(&scale, &bias);
    midp::array<unsigned short> value(1);
    value[0] = 0;
    ASSERT_TRUE(sequence->SetScaleBiasedKeyframe(0, 0, value));
    // The same array is reused for the second keyframe. Keyframe 0 still reads as 1 below, so the
    // value was copied and not shared.
    value[0] = 20;
    ASSERT_TRUE(sequence->SetScaleBiasedKeyframe(1, 1000, value));
    // A stored number reads back as number x scale + bias: 0 gives 1, and 20 gives 20 x 0.5 + 1 =
    // 11. Sampling blends to the scaled middle, 6.
    EXPECT_EQ(1.0f, sequence->GetKeyframeValue(0, 0));
    EXPECT_EQ(11.0f, sequence->GetKeyframeValue(1, 0));
    EXPECT_NEAR(6.0f, sequence->Sample(500, 0), kTolerance);

    // The storage kind is fixed once storage exists.
    EXPECT_FALSE(sequence->SetShortStorage(false));
    const float floats[1] = {3};
    // Float values are refused by 16-bit storage rather than converted.
    EXPECT_FALSE(sequence->SetKeyframe(0, 0, floats));
}

TEST(KeyframeSequenceTest, OutOfRangeIndicesAndSizesAreRefused)
{
    auto sequence = MakeSequence(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0, {{0, {1}}, {1000, {2}}});
    const float value[1] = {9};
    // 1 << 30 is included because multiplied by the 4 bytes of a float it wraps to offset 0 in 32
    // bits, so the index itself has to be checked before any such product.
    for (int index : {-1, 2, 1 << 30}) {
        EXPECT_FALSE(sequence->SetKeyframe(index, 0, value)) << index;
    }
    EXPECT_FALSE(sequence->SetKeyframe(0, 0, static_cast<const float*>(nullptr)));
    struct Range {
        int first, last;
    };
    // Both ends are inclusive and must lie in 0 to 1 for two keyframes.
    for (const Range& r : {Range{-1, 0}, Range{0, 2}, Range{2, 2}, Range{0, -1}}) {
        EXPECT_FALSE(sequence->SetValidRange(r.first, r.last)) << r.first << ".." << r.last;
    }
    EXPECT_EQ(0, sequence->GetValidRangeFirst());
    EXPECT_EQ(1, sequence->GetValidRangeLast());
    struct Size {
        int keyframes, components;
    };
    // The last size asks for 2^40 values, whose product doesn't fit in 32 bits.
    for (const Size& s : {Size{-1, 1}, Size{1, -1}, Size{1 << 20, 1 << 20}}) {
        EXPECT_FALSE(sequence->SetKeyframeSize(s.keyframes, s.components));
    }
    EXPECT_EQ(2, sequence->GetKeyframeCount());
    // Sampling still gives the middle of 1 and 2, so the refused calls above changed neither the
    // keyframes nor the range.
    EXPECT_NEAR(1.5f, sequence->Sample(500, 0), kTolerance);

    // Shrinking pulls a range that no longer fits back inside.
    ASSERT_TRUE(sequence->SetKeyframeSize(1, 1));
    EXPECT_EQ(0, sequence->GetValidRangeLast());
    // The result isn't compared; the call is there to run over the single remaining keyframe with
    // the range that was pulled in.
    sequence->Sample(500, 0);
}

TEST(KeyframeSequenceTest, SequencesThatCannotBeSampledWriteNothing)
{
    midp::ReferenceCountedPointer<KeyframeSequence> empty(new KeyframeSequence());
    midp::ReferenceCountedPointer<KeyframeSequence> five(new KeyframeSequence(1, 5, KeyframeSequence::LINEAR));
    auto squad = MakeSequence(KeyframeSequence::SQUAD, KeyframeSequence::CONSTANT, 0,
                              {{0, {0, 0, 0, 1}}, {1000, {0, 0, 1, 0}}});
    auto ramp = MakeSequence(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0, {{0, {0}}, {1000, {10}}});
    struct Case {
        const char* name;
        KeyframeSequence* sequence;
        float time;
    };
    // Five components are refused even though the keyframe exists, and squad sequences can be
    // filled but not sampled. NaN compares false with everything, so a search through the keyframe
    // times can't be relied on to place it.
    const Case cases[] = {
        {"no keyframes", empty.get(), 0},
        {"five components", five.get(), 0},
        {"squad", squad.get(), 500},
        {"NaN time", ramp.get(), std::nanf("")},
    };
    for (const Case& c : cases) {
        float out[5] = {kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
        c.sequence->Sample(c.time, 0, out);
        for (float v : out) {
            EXPECT_EQ(kUntouched, v) << c.name;
        }
    }
    // A buffer shorter than the components is refused, not overrun.
    midp::array<float> none;
    ramp->Sample(500, 0, none);
    // 1e12 is beyond the range of a 32-bit int, and converting it to one would be undefined; the
    // sample must still settle on the last keyframe.
    EXPECT_NEAR(10.0f, ramp->Sample(1e12f, 0), kTolerance);
}

TEST(KeyframeSequenceTest, SequencesAreNotAnimatableAndDuplicateEmpty)
{
    auto sequence = MakeSequence(KeyframeSequence::LINEAR, KeyframeSequence::CONSTANT, 0, {{0, {4}}});
    EXPECT_EQ(19, sequence->GetM3GUniqueClassID());
    midp::ReferenceCountedPointer<KeyframeSequence> copy(static_cast<KeyframeSequence*>(sequence->Duplicate()));
    // The copy gets neither keyframes nor component count, so it has to be sized again before use.
    EXPECT_EQ(0, copy->GetKeyframeCount());
    EXPECT_EQ(0, copy->GetComponentCount());
}

}  // namespace
