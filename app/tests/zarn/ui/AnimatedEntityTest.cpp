/*
 * Drives AnimatedEntity with fixed time steps and checks the pose it writes into a layout box:
 * anchor offset, alpha and scale. A test picks a slide, target or flags, checks the start pose
 * that is applied at once, then steps time and compares values at chosen moments. Durations derive
 * from one process-wide transition time T, which the fixture sets to 500 ms. Most tables list
 * absolute times or one configuration per row, and the later tests cover looping, delays and
 * giving the pose back.
 */
#include "zarn/ui/AnimatedEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <boost/make_shared.hpp>

#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "zarn/debug/Tweaks.h"

namespace zarn {
namespace ui {
namespace {

using qx::layout::FillRect;

// A 100 x 50 box at the top-left corner.
boost::shared_ptr<FillRect> MakeAnimatedBox()
{
    boost::shared_ptr<FillRect> box = boost::make_shared<FillRect>();
    box->vertices.resize(2);
    box->vertices[1].x = 100.0f;
    box->vertices[1].y = 50.0f;
    box->SetId(qx::String(L"BOX"));
    return box;
}

class AnimatedEntityTest : public ::testing::Test {
protected:
    // The tuning table is a singleton, so the value is set before and after each test to keep a
    // changed time from leaking. The fixture's members are built before SetUp runs, but durations
    // are read when the flags are set, which happens in the test body.
    void SetUp() override { SetTransitionTime(500.0f); }
    void TearDown() override { SetTransitionTime(500.0f); }
    static void SetTransitionTime(float ms) { debug::Tweaks::GetInstance()->m_UITransitionTimeMS = ms; }

    // Steps of stepMs until total milliseconds have passed; the last answer.
    bool Run(int total, int stepMs = 10, int32_t state = kScreenTransitioningIn)
    {
        // Time moves in whole steps, so a total that is no multiple of the step overshoots:
        // Run(25, 10) advances 30 ms. A total of 0 takes no step and returns false.
        bool done = false;
        for (int t = 0; t < total; t += stepMs)
            done = m_Animated.Update(qx::Timestep(stepMs), state);
        return done;
    }
    float OffsetX() const { return m_Box->GetAnchorOffsetX(); }
    float OffsetY() const { return m_Box->GetAnchorOffsetY(); }
    float Alpha() const { return m_Box->alphaFactor; }

    // Must stay above m_Animated, whose initialiser uses this box; members are built in
    // declaration order.
    boost::shared_ptr<FillRect> m_Box = MakeAnimatedBox();
    AnimatedEntity m_Animated{m_Box, qx::BaseRectangle<float>(0.0f, 0.0f, 100.0f, 50.0f)};
};

TEST_F(AnimatedEntityTest, ASlideInFromTheLeftWithAFadeInArrivesAfterOneTransitionTime)
{
    m_Animated.SetTransitionType(kSlideInFromLeft);
    m_Animated.SetTransitionFlags(kTransitionFadeIn, kLinear);
    // Start values are in the box before any Update, so the first drawn frame does not flash the
    // final pose.
    EXPECT_FLOAT_EQ(-1.0f, OffsetX());
    EXPECT_FLOAT_EQ(0.0f, Alpha());
    // The slide is eased while the fade is linear. At 490 ms the fade is at 490/500 = 0.98. The
    // slide has 0.02 of its time left, and 3 * 0.02^2 - 2 * 0.02^3 = 0.001184 is the distance
    // still to go.
    const struct {
        int at;
        float offset;
        float alpha;
        bool done;
    } rows[] = {
        {250, -0.5f, 0.5f, false},
        {490, -0.001184f, 0.98f, false},
        {500, 0.0f, 1.0f, true},
    };
    // Row times are absolute, so each row runs only the difference: 250, then 240, then 10 ms.
    int now = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        const bool done = Run(row.at - now);
        now = row.at;
        EXPECT_NEAR(row.offset, OffsetX(), 1e-5f);
        EXPECT_FLOAT_EQ(0.0f, OffsetY());
        EXPECT_NEAR(row.alpha, Alpha(), 1e-5f);
        EXPECT_EQ(row.done, done);
    }
    EXPECT_TRUE(m_Animated.IsDone());
}

TEST_F(AnimatedEntityTest, EverySlideTypeStartsAndEndsOnItsAxis)
{
    // Slides in start one unit away and end at 0; slides out do the reverse. The untouched axis
    // stays 0 at both ends.
    const struct {
        TransitionType type;
        float startX, startY, endX, endY;
    } rows[] = {
        {kNoSlide, 0, 0, 0, 0},          {kSlideInFromLeft, -1, 0, 0, 0}, {kSlideInFromRight, 1, 0, 0, 0},
        {kSlideInFromBelow, 0, 1, 0, 0}, {kSlideInFromAbove, 0, -1, 0, 0}, {kSlideOutToLeft, 0, 0, -1, 0},
        {kSlideOutToRight, 0, 0, 1, 0},  {kSlideOutDownwards, 0, 0, 0, 1}, {kSlideOutUpwards, 0, 0, 0, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        // A fresh box and entity for each row, so no pose or progress carries over from the
        // previous type.
        boost::shared_ptr<FillRect> box = MakeAnimatedBox();
        AnimatedEntity animated(box, qx::BaseRectangle<float>());
        animated.SetTransitionType(row.type);
        // Opaque has an alpha duration of 0, so the slide alone decides when the entity is done.
        animated.SetTransitionFlags(kTransitionOpaque, kLinear);
        EXPECT_FLOAT_EQ(row.startX, box->GetAnchorOffsetX());
        EXPECT_FLOAT_EQ(row.startY, box->GetAnchorOffsetY());
        const bool moving = row.type != kNoSlide;
        // Looks at the axis that moves: X if its start and end differ, otherwise Y. With no slide
        // both are equal, so Y is read and its duration must be 0.
        EXPECT_EQ(moving ? 500 : 0, (row.startX != row.endX ? animated.GetOffsetX() : animated.GetOffsetY()).duration);
        for (int t = 0; t < 500; t += 50)
            animated.Update(qx::Timestep(50), kScreenTransitioningIn);
        EXPECT_FLOAT_EQ(row.endX, box->GetAnchorOffsetX());
        EXPECT_FLOAT_EQ(row.endY, box->GetAnchorOffsetY());
        EXPECT_TRUE(animated.IsDone());
    }
}

TEST_F(AnimatedEntityTest, TheAlphaModeIsTheLowestOfTheFirstFiveBits)
{
    // Where two mode bits are set, the rows show which one wins. With none set, as in the last
    // row, the entity behaves as opaque.
    const struct {
        const char* name;
        TransitionFlags flags;
        float from, to;
        int duration;
        bool moves;
    } rows[] = {
        {"hidden", kTransitionHidden, 0, 0, 0, true},
        {"opaque", kTransitionOpaque, 1, 1, 0, true},
        {"fade in", kTransitionFadeIn, 0, 1, 500, true},
        {"fade out", kTransitionFadeOut, 1, 0, 500, true},
        {"blink", kTransitionBlink, 0, 1, 250, false},
        {"hidden wins over fade in", kTransitionHidden | kTransitionFadeIn, 0, 0, 0, true},
        {"fade in wins over blink", kTransitionFadeIn | kTransitionBlink, 0, 1, 500, true},
        {"scale and loop alone", kTransitionScale | kTransitionLoop, 1, 1, 0, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // One entity serves all rows, so each call must replace the whole previous alpha
        // animation. The curve is not the linear one used elsewhere, which shows that the argument
        // is really stored.
        m_Animated.SetTransitionFlags(row.flags, kQuadraticOut);
        EXPECT_FLOAT_EQ(row.from, m_Animated.GetAlpha().from);
        EXPECT_FLOAT_EQ(row.to, m_Animated.GetAlpha().to);
        EXPECT_EQ(row.duration, m_Animated.GetAlpha().duration);
        EXPECT_EQ(kQuadraticOut, m_Animated.GetAlpha().type);
        // Only a blink holds movement back, until its fade in has finished.
        EXPECT_EQ(row.moves, m_Animated.IsMoveEnabled());
        // Applied at once: the start when it runs, the value when it does not.
        EXPECT_FLOAT_EQ(row.duration ? row.from : row.to, Alpha());
    }
}

TEST_F(AnimatedEntityTest, ABlinkingCustomSlideFadesInMovesFadesOutAndKeepsLooping)
{
    m_Animated.SetTransitionType(kCustomSlide);
    // Y travels half as far as X, which is why the loop below can derive the expected Y as offsetX
    // * 0.5.
    m_Animated.SetTargetPosition(0.0f, 0.0f, 0.5f, 0.25f, kLinear);
    m_Animated.SetTransitionFlags(kTransitionBlink | kTransitionLoop, kLinear);
    // One cycle lasts 2T = 1000 ms: T/2 fading in, T sliding, T/2 fading out. At 990 ms, 10 of the
    // last 250 ms remain, so alpha is 10/250 = 0.04.
    const struct {
        int at;
        float alpha;
        float offsetX;
        bool done;
    } rows[] = {
        {125, 0.5f, 0.0f, false},   // fading in, still
        {250, 1.0f, 0.0f, false},   // fully visible: the slide starts
        {500, 1.0f, 0.25f, false},  // half way
        {750, 1.0f, 0.5f, false},   // arrived: the fade out starts
        {875, 0.5f, 0.5f, false},   // fading out where it arrived
        {990, 0.04f, 0.5f, false},
        {1000, 0.0f, 0.0f, true},  // gone: back at the start, the next cycle armed
    };
    int now = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        // Steps of 5 ms land exactly on 125 and 875, which steps of 10 ms would miss.
        const bool done = Run(row.at - now, 5, kScreenActive);
        now = row.at;
        EXPECT_NEAR(row.alpha, Alpha(), 1e-4f);
        EXPECT_NEAR(row.offsetX, OffsetX(), 1e-4f);
        EXPECT_NEAR(row.offsetX * 0.5f, OffsetY(), 1e-4f);
        EXPECT_EQ(row.done, done);
    }
    // The second cycle replays the first; done stays.
    EXPECT_TRUE(Run(500, 5, kScreenActive));
    // 500 ms into the second cycle, 250 went to the fade in and 250 to the slide, so X is half of
    // 0.5.
    EXPECT_NEAR(0.25f, OffsetX(), 1e-4f);
    EXPECT_NEAR(1.0f, Alpha(), 1e-4f);
    EXPECT_TRUE(Run(500, 5, kScreenActive));
    EXPECT_NEAR(0.0f, OffsetX(), 1e-4f);
    EXPECT_NEAR(0.0f, Alpha(), 1e-4f);
    // While the screen is active the finished cycle is re-armed at once, so it does not stay
    // complete.
    EXPECT_FALSE(m_Animated.IsCycleComplete());
}

TEST_F(AnimatedEntityTest, ABlinkThatBecomesVisibleWhileTheScreenLeavesFadesOutAsItMoves)
{
    m_Animated.SetTransitionType(kCustomSlide);
    m_Animated.SetTargetPosition(0.0f, 0.0f, 1.0f, 0.0f, kLinear);
    m_Animated.SetTransitionFlags(kTransitionBlink | kTransitionLoop, kLinear);
    // The fade in takes its usual T/2 = 250 ms even though the screen is leaving, and nothing is
    // done yet.
    EXPECT_FALSE(Run(250, 10, kScreenTransitioningOut));
    // Visible: from here it fades out over T/2 while sliding.
    EXPECT_FALSE(Run(130, 10, kScreenTransitioningOut));
    // After 130 of 250 ms the linear fade is at 1 - 0.52 = 0.48, inside the tolerance. The slide
    // has covered 130/500 = 0.26 in the same time.
    EXPECT_NEAR(0.5f, Alpha(), 0.05f);
    EXPECT_GT(OffsetX(), 0.2f);
    // Now 250 ms have passed since it became visible, so the fade is over. That ends the cycle
    // although the slide is only half way, and the offset returns to its start.
    EXPECT_TRUE(Run(120, 10, kScreenTransitioningOut));
    EXPECT_FLOAT_EQ(0.0f, OffsetX());
    // No new cycle while the screen leaves.
    EXPECT_TRUE(m_Animated.IsCycleComplete());
    // Further updates keep answering done and must not bring the entity back into view.
    EXPECT_TRUE(Run(100, 10, kScreenTransitioningOut));
    EXPECT_FLOAT_EQ(0.0f, Alpha());
}

TEST_F(AnimatedEntityTest, AnUnanimatedEntityFinishesAtOnceAndIsLeftAlone)
{
    // Values that differ from the neutral 0 and 1, so any write by Update would show.
    m_Box->SetAnchorOffset(0.25f, 0.5f);
    m_Box->alphaFactor = 0.5f;
    EXPECT_TRUE(m_Animated.Update(qx::Timestep(16), kScreenTransitioningIn));
    EXPECT_FLOAT_EQ(0.25f, OffsetX());
    EXPECT_FLOAT_EQ(0.5f, Alpha());
}

TEST_F(AnimatedEntityTest, TheDelayHoldsTheStartPoseAndRunsAtTheTimeScale)
{
    // The delay is half a transition, 250 ms of the entity's own time. At half speed that takes
    // 500 ms of real time, while the stored duration stays 250.
    const struct {
        const char* name;
        float timeScale;
        int heldFor;
    } rows[] = {
        {"full speed", 1.0f, 250},
        {"half speed", 0.5f, 500},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        boost::shared_ptr<FillRect> box = MakeAnimatedBox();
        AnimatedEntity animated(box, qx::BaseRectangle<float>());
        animated.SetTimeScale(row.timeScale);
        animated.SetTransitionType(kSlideInFromRight);
        animated.SetTransitionFlags(kTransitionFadeIn, kLinear);
        animated.SetInitialDelay(0.5f);
        EXPECT_EQ(250, animated.GetDelay().duration);
        // Even the step that uses up the delay still shows the start pose; movement begins with
        // the step after the loop.
        for (int t = 0; t < row.heldFor; t += 10) {
            EXPECT_FALSE(animated.Update(qx::Timestep(10), kScreenTransitioningIn));
            EXPECT_FLOAT_EQ(1.0f, box->GetAnchorOffsetX());
            EXPECT_FLOAT_EQ(0.0f, box->alphaFactor);
        }
        animated.Update(qx::Timestep(10), kScreenTransitioningIn);
        EXPECT_LT(box->GetAnchorOffsetX(), 1.0f);
        EXPECT_GT(box->alphaFactor, 0.0f);
    }
}

TEST_F(AnimatedEntityTest, DurationsComeFromTheTuningTableInWholeMilliseconds)
{
    // Fractions are cut off, not rounded. With 333.9 the transition is 333, the blink 333 / 2 =
    // 166, and the delay 1.5 * 333 = 499.5, so 499. The delay thus builds on the whole number: 1.5
    // * 333.9 would have given 500. Negative, NaN and infinite times all count as 0.
    const struct {
        const char* name;
        float tweak;
        int transition;
        int blink;
        int delay;  // of 1.5 units
    } rows[] = {
        {"the default", 500.0f, 500, 250, 750},
        {"a fraction", 333.9f, 333, 166, 499},
        {"none", 0.0f, 0, 0, 0},
        {"negative", -100.0f, 0, 0, 0},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0, 0, 0},
        {"infinite", std::numeric_limits<float>::infinity(), 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The new time shows up in the next setter call, so the same entity can be used for every
        // row.
        SetTransitionTime(row.tweak);
        EXPECT_EQ(row.transition, AnimatedEntity::GetTransitionTimeMilliseconds());
        m_Animated.SetTransitionFlags(kTransitionFadeIn, kLinear);
        EXPECT_EQ(row.transition, m_Animated.GetAlpha().duration);
        m_Animated.SetTransitionFlags(kTransitionBlink, kLinear);
        EXPECT_EQ(row.blink, m_Animated.GetAlpha().duration);
        m_Animated.SetInitialDelay(1.5f);
        EXPECT_EQ(row.delay, m_Animated.GetDelay().duration);
    }
    // The last row left the time infinite, which makes every delay 0. With 500 back in place, the
    // zeros below can only come from the bad delay itself.
    SetTransitionTime(500.0f);
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        m_Animated.SetInitialDelay(bad);
        EXPECT_EQ(0, m_Animated.GetDelay().duration);
    }
}

TEST_F(AnimatedEntityTest, AScalingFadeLoopsAgainAndAgain)
{
    m_Animated.SetTargetScale(0.5f, 0.5f, 1.0f, 1.0f, kCubicOut);
    m_Animated.SetTransitionFlags(kTransitionFadeIn | kTransitionScale | kTransitionLoop, kLinear);
    EXPECT_FLOAT_EQ(0.5f, m_Box->scaleX);
    // The first cycle is not done until its full 500 ms, in contrast to the later ones.
    EXPECT_FALSE(Run(490));
    EXPECT_TRUE(Run(10));
    // Each cycle starts over from the start values.
    for (int cycle = 0; cycle < 3; ++cycle) {
        // The finishing step has already put the start pose back, so these checks hold before any
        // more time passes. Once the first cycle is over, Update keeps returning true, even half
        // way through a cycle.
        SCOPED_TRACE(cycle);
        EXPECT_FLOAT_EQ(0.5f, m_Box->scaleX);
        EXPECT_FLOAT_EQ(0.0f, Alpha());
        EXPECT_TRUE(Run(250));
        EXPECT_NEAR(0.5f, Alpha(), 1e-5f);
        EXPECT_GT(m_Box->scaleY, 0.5f);
        EXPECT_TRUE(Run(250));
    }
}

// Looping must not depend on the scale flag. A fade out that loops shows 1 again right after its
// 500 ms, not the 0 it was heading for.
TEST_F(AnimatedEntityTest, AFadeThatLoopsWithoutScalingKeepsLooping)
{
    m_Animated.SetTransitionFlags(kTransitionFadeOut | kTransitionLoop, kLinear);
    EXPECT_TRUE(Run(500));
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        EXPECT_FLOAT_EQ(1.0f, Alpha());
        Run(250);
        EXPECT_NEAR(0.5f, Alpha(), 1e-5f);
        Run(250);
    }
}

TEST_F(AnimatedEntityTest, ResetAndDestructionGiveTheEntityItsPoseBack)
{
    m_Animated.SetTransitionType(kSlideInFromBelow);
    m_Animated.SetTransitionFlags(kTransitionFadeIn | kTransitionScale, kLinear);
    m_Animated.SetTargetScale(2.0f, 2.0f, 1.0f, 1.0f, kLinear);
    // These animations end at the neutral pose of offset 0, scale 1 and alpha 1. Reset must keep
    // that pose and clear the done state.
    Run(500);
    EXPECT_TRUE(m_Animated.IsDone());
    m_Animated.Reset();
    EXPECT_FALSE(m_Animated.IsDone());
    EXPECT_FLOAT_EQ(0.0f, OffsetY());
    EXPECT_FLOAT_EQ(1.0f, m_Box->scaleX);
    EXPECT_FLOAT_EQ(1.0f, Alpha());

    boost::shared_ptr<FillRect> box = MakeAnimatedBox();
    {
        // The inner scope destroys the entity half way through its animation while the box lives
        // on, so the checks after it see what the destructor restored.
        AnimatedEntity animated(box, qx::BaseRectangle<float>());
        animated.SetTransitionType(kSlideOutToLeft);
        animated.SetTransitionFlags(kTransitionFadeOut, kLinear);
        animated.SetTargetScale(0.5f, 0.5f, 0.25f, 0.25f, kLinear);
        for (int t = 0; t < 250; t += 10)
            animated.Update(qx::Timestep(10), kScreenTransitioningOut);
        // Confirms that the pose really was disturbed; otherwise the restored values would prove
        // nothing.
        EXPECT_LT(box->GetAnchorOffsetX(), 0.0f);
        EXPECT_LT(box->alphaFactor, 1.0f);
    }
    EXPECT_FLOAT_EQ(0.0f, box->GetAnchorOffsetX());
    EXPECT_FLOAT_EQ(1.0f, box->scaleX);
    EXPECT_FLOAT_EQ(1.0f, box->scaleY);
    EXPECT_FLOAT_EQ(1.0f, box->alphaFactor);
}

TEST_F(AnimatedEntityTest, ASubLayoutFadesItsWholeLayout)
{
    boost::shared_ptr<qx::layout::Layout> inner = boost::make_shared<qx::layout::Layout>();
    boost::shared_ptr<FillRect> fill = MakeAnimatedBox();
    // The fill sits inside the inner layout, and only the sub-layout around that is animated. The
    // checks read the fill and the inner layout, so alpha has to be passed down to both.
    inner->GetEntities().push_back(fill);
    boost::shared_ptr<qx::layout::SubLayout> sub = boost::make_shared<qx::layout::SubLayout>(inner);
    sub->vertices.resize(2);
    AnimatedEntity animated(sub, qx::BaseRectangle<float>());
    animated.SetTransitionFlags(kTransitionFadeIn, kLinear);
    // The start alpha reaches the fill as soon as the flags are set, without an Update.
    EXPECT_FLOAT_EQ(0.0f, fill->alphaFactor);
    for (int t = 0; t < 250; t += 10)
        animated.Update(qx::Timestep(10), kScreenTransitioningIn);
    // 250 of 500 ms on a linear fade gives 0.5, the same for the layout and for the entity in it.
    EXPECT_NEAR(0.5f, fill->alphaFactor, 1e-5f);
    EXPECT_NEAR(0.5f, inner->GetAlphaFactor(), 1e-5f);
}

}  // namespace
}  // namespace ui
}  // namespace zarn
