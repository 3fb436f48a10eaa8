/*
 * Checks how a controller maps world time to a sequence position, and how it is duplicated.
 * SetPosition and SetSpeed both move the reference point that GetPosition measures from, so the
 * order of the two calls matters.
 */
#include "microedition/m3g/AnimationController.h"

#include <gtest/gtest.h>

#include <climits>

#include "microedition/ReferenceCountedPointer.h"

namespace {

TEST(AnimationControllerTest, PositionRunsFromTheReferencePointAtSpeed)
{
    struct Case {
        float referenceSequence;
        int referenceWorld;
        float speed;
        int world;
        float expected;
    };
    // The position is referenceSequence + speed * (world - referenceWorld). The third case gives
    // 100 + 2 * (500 - 1000) = -900.
    const Case cases[] = {
        {0, 0, 1, 250, 250},
        {100, 1000, 1, 1500, 600},
        {100, 1000, 2, 500, -900},
        {0, 0, -0.5f, 1000, -500},
        // Far-apart times: the difference does not overflow.
        {0, INT_MIN, 1, INT_MAX, 4294967295.0f},
    };
    for (const Case& c : cases) {
        m3g::AnimationController controller;
        controller.SetPosition(c.referenceSequence, c.referenceWorld);
        // Setting the speed at the reference world time itself leaves the position just stored as
        // it is.
        controller.SetSpeed(c.speed, c.referenceWorld);
        EXPECT_FLOAT_EQ(c.expected, controller.GetPosition(c.world)) << c.world;
    }
}

TEST(AnimationControllerTest, SpeedChangesKeepThePositionContinuous)
{
    m3g::AnimationController controller;
    // At the initial speed of 1 the position at world time 1000 is 1000. That becomes the new
    // reference, so time 2000 gives 1000 + 2 * 1000 = 3000.
    controller.SetSpeed(2, 1000);
    EXPECT_EQ(1000.0f, controller.GetReferenceSequenceTime());
    EXPECT_EQ(1000, controller.GetReferenceWorldTime());
    EXPECT_EQ(3000.0f, controller.GetPosition(2000));
    EXPECT_EQ(1000.0f, controller.GetPosition(1000));
}

TEST(AnimationControllerTest, DuplicateCopiesEveryFieldOutsideTheContext)
{
    midp::ReferenceCountedPointer<m3g::AnimationController> source(new m3g::AnimationController());
    source->SetActiveInterval(10, 20);
    source->SetPosition(5, 7);
    source->SetSpeed(3, 7);
    source->m_Weight = 0.25f;
    source->SetUserID(12);

    m3g::Object3D::DuplicateContext context;
    midp::ReferenceCountedPointer<m3g::AnimationController> a(source->Duplicate(&context));
    midp::ReferenceCountedPointer<m3g::AnimationController> b(source->Duplicate(&context));
    EXPECT_NE(a.get(), b.get());
    // No copy is recorded in the context, which is why two runs with one context give two objects.
    EXPECT_EQ(nullptr, context.GetCopy(source.get()));
    EXPECT_EQ(10, a->GetActiveIntervalStart());
    EXPECT_EQ(20, a->GetActiveIntervalEnd());
    EXPECT_EQ(0.25f, a->m_Weight);
    EXPECT_EQ(3.0f, a->GetSpeed());
    EXPECT_EQ(source->GetPosition(1234), a->GetPosition(1234));
    EXPECT_EQ(12, a->GetUserID());
}

}  // namespace
