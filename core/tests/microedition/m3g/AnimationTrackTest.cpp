/*
 * Checks that a track turns world time into a sample: the controller maps the time to a sequence
 * position, the sequence interpolates there, and the controller's weight scales the result.
 * GetSampleValue returns a reference to a buffer kept by the track, so several tests look at that
 * buffer's length, contents and address. The last test covers references, search and duplication.
 */
#include "microedition/m3g/AnimationTrack.h"

#include <gtest/gtest.h>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/AnimationController.h"
#include "microedition/m3g/KeyframeSequence.h"

namespace {

using midp::ReferenceCountedPointer;

// Only x moves, from 0 to 10 over 1000 time units, so position 500 samples as (5, 2, 4). The
// controller is created but not attached; each test does that itself.
class AnimationTrackFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        sequence = new m3g::KeyframeSequence(2, 3, m3g::KeyframeSequence::LINEAR);
        const float from[3] = {0, 2, 4};
        const float to[3] = {10, 2, 4};
        sequence->SetKeyframe(0, 0, from);
        sequence->SetKeyframe(1, 1000, to);
        controller = new m3g::AnimationController();
        track = new m3g::AnimationTrack(sequence.get(), m3g::Object3D::TRANSLATION);
    }

    ReferenceCountedPointer<m3g::KeyframeSequence> sequence;
    ReferenceCountedPointer<m3g::AnimationController> controller;
    ReferenceCountedPointer<m3g::AnimationTrack> track;
};

TEST_F(AnimationTrackFixture, SampleIsEmptyWithoutController)
{
    EXPECT_EQ(0, track->GetSampleValue(500).length());
    track->SetController(controller.get());
    // Either missing part is enough for an empty sample: here the controller is present and the
    // sequence is gone.
    track->SetKeyframeSequence(nullptr);
    EXPECT_EQ(0, track->GetSampleValue(500).length());
}

TEST_F(AnimationTrackFixture, SampleFollowsTheControllerAndItsWeight)
{
    track->SetController(controller.get());
    struct Case {
        float weight;
        float speed;
        int world;
        float expected[3];
    };
    // Weight 0.5 turns (5, 2, 4) into (2.5, 1, 2), and speed 2 reaches position 500 at world time
    // 250. Weights are not clamped, so -1 negates the sample.
    const Case cases[] = {
        {1.0f, 1, 500, {5, 2, 4}},
        {0.5f, 1, 500, {2.5f, 1, 2}},
        {1.0f, 2, 250, {5, 2, 4}},
        {-1.0f, 1, 1000, {-10, -2, -4}},
    };
    for (const Case& c : cases) {
        controller->m_Weight = c.weight;
        // The controller is shared by the cases, so its reference point is put back to zero before
        // each new speed.
        controller->SetPosition(0, 0);
        controller->SetSpeed(c.speed, 0);
        const midp::array<float>& sample = track->GetSampleValue(c.world);
        ASSERT_EQ(3, sample.length());
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(c.expected[i], sample[i]) << "weight " << c.weight << " component " << i;
        }
    }
}

TEST_F(AnimationTrackFixture, SampleBufferFollowsAResizedSequence)
{
    track->SetController(controller.get());
    // The track was made for three components; its buffer must grow to four before the sample is
    // written.
    sequence->SetKeyframeSize(1, 4);
    const float q[4] = {1, 2, 3, 4};
    sequence->SetKeyframe(0, 0, q);
    const midp::array<float>& sample = track->GetSampleValue(0);
    ASSERT_EQ(4, sample.length());
    EXPECT_EQ(4.0f, sample[3]);
}

TEST_F(AnimationTrackFixture, UnsampledInterpolationYieldsZerosNotStaleValues)
{
    track->SetController(controller.get());
    controller->m_Weight = 0.5f;
    // Leaves a nonzero value in the buffer, so the zeros expected below must really be written.
    EXPECT_EQ(2.5f, track->GetSampleValue(500)[0]);
    sequence->SetInterpolation(m3g::KeyframeSequence::SQUAD);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(0.0f, track->GetSampleValue(500)[0]);
    }
}

TEST_F(AnimationTrackFixture, ReferencesAreSequenceThenControllerAndShared)
{
    track->SetController(controller.get());
    midp::array<m3g::Object3D*> refs(2);
    ASSERT_EQ(2, track->GetReferences(refs));
    EXPECT_EQ(sequence.get(), refs[0]);
    EXPECT_EQ(controller.get(), refs[1]);

    controller->SetUserID(77);
    EXPECT_EQ(controller.get(), track->Find(77));

    ReferenceCountedPointer<m3g::AnimationTrack> copy(static_cast<m3g::AnimationTrack*>(track->Duplicate()));
    EXPECT_EQ(sequence.get(), copy->GetKeyframeSequence());
    EXPECT_EQ(controller.get(), copy->GetController());
    EXPECT_EQ(m3g::Object3D::TRANSLATION, copy->GetProperty());
    // The sequence and controller are shared, but each track needs its own buffer, or sampling one
    // would overwrite the other's result.
    EXPECT_NE(&track->GetSampleValue(0), &copy->GetSampleValue(0));
    // The three holders are the fixture, the track and its copy.
    EXPECT_EQ(3, sequence->GetReferenceCount());
    copy.reset();
    EXPECT_EQ(2, sequence->GetReferenceCount());
}

}  // namespace
