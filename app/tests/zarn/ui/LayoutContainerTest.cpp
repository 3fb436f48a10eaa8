/*
 * Steps a container of layout animators by hand and checks what it reports and where it leaves the
 * boxes. The tests wrap plain fills in linear slide-ins and hand the container a screen state with
 * each update, since that state decides whether the transitioning flag is touched. Delays and
 * slide lengths count in units of the UI transition time, which the fixture pins to 500 ms on a
 * shared singleton. Pointer events go in through the same container, shifted by the origin of its
 * view before they reach the layout.
 */
#include "zarn/ui/LayoutContainer.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/PointerEvent.h"
#include "qx/TexturePack.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/ui/AnimatedEntity.h"

namespace zarn {
namespace ui {
namespace {

using qx::layout::FillRect;

// A box of the 1024 x 768 screen, its corners in pixels.
boost::shared_ptr<FillRect> MakeContainerBox(const wchar_t* id, float x0, float y0, float x1, float y1)
{
    boost::shared_ptr<FillRect> box = boost::make_shared<FillRect>();
    box->vertices.resize(2);
    box->vertices[0].x = x0;
    box->vertices[0].y = y0;
    box->vertices[1].x = x1;
    box->vertices[1].y = y1;
    box->SetId(qx::String(id));
    return box;
}

// The slide is linear, so an offset can be worked out from the elapsed time: it runs from -1 to 0
// in one unit once the delay is over. A delay of 1.0 is 500 ms here, which ends that slide at 1000
// ms.
boost::shared_ptr<AnimatedEntity> SlideIn(const boost::shared_ptr<FillRect>& box, float delayUnits)
{
    boost::shared_ptr<AnimatedEntity> animated = boost::make_shared<AnimatedEntity>(box, qx::BaseRectangle<float>());
    animated->SetTransitionType(kSlideInFromLeft);
    animated->SetTransitionFlags(kTransitionOpaque, kLinear);
    animated->SetInitialDelay(delayUnits);
    return animated;
}

class LayoutContainerTest : public ::testing::Test {
protected:
    void SetUp() override { debug::Tweaks::GetInstance()->m_UITransitionTimeMS = 500.0f; }
};

TEST_F(LayoutContainerTest, TheTransitioningFlagFollowsTheAnimatorsInTheTransitionStatesOnly)
{
    boost::shared_ptr<FillRect> early = MakeContainerBox(L"EARLY", 0, 0, 10, 10);
    boost::shared_ptr<FillRect> late = MakeContainerBox(L"LATE", 0, 0, 10, 10);
    LayoutContainer container(boost::shared_ptr<qx::TexturePack>(), boost::shared_ptr<qx::layout::Layout>(), 0, 0,
                              1024, 768, qx::Color::WHITE);
    // A container without animators that has not been updated yet already counts as animating, but
    // not as transitioning; that flag has to be set from outside.
    EXPECT_TRUE(container.IsAnimating());
    EXPECT_FALSE(container.IsTransitioning());
    container.AddAnimatedEntity(SlideIn(early, 0.0f));
    container.AddAnimatedEntity(SlideIn(late, 1.0f));
    container.SetTransitioning(true);
    const struct {
        int at;
        int32_t state;
        bool animating;
        bool transitioning;
    } rows[] = {
        {500, kScreenTransitioningIn, true, true},    // the early one is in, the late one has not moved
        {990, kScreenTransitioningIn, true, true},
        {1000, kScreenTransitioningIn, false, false},  // both in
        {1010, kScreenActive, false, false},
    };
    int now = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at);
        // The clock runs on from row to row, so the rows must stay in rising order: 50 steps lead
        // to 500 ms, 49 more to 990, and a single one to 1000, where the late slide ends.
        for (; now < row.at; now += 10)
            container.OnUpdate(qx::Timestep(10), row.state);
        EXPECT_EQ(row.animating, container.IsAnimating());
        EXPECT_EQ(row.transitioning, container.IsTransitioning());
    }
    EXPECT_FLOAT_EQ(0.0f, late->GetAnchorOffsetX());
    // Outside the transition states the flag keeps what the layer set.
    container.SetTransitioning(true);
    container.OnUpdate(qx::Timestep(10), kScreenActive);
    EXPECT_TRUE(container.IsTransitioning());
    // Both animators finished long ago, so one step in a transition state is enough to drop the
    // flag.
    container.OnUpdate(qx::Timestep(10), kScreenTransitioningOut);
    EXPECT_FALSE(container.IsTransitioning());
}

TEST_F(LayoutContainerTest, AnEntityKeepsItsFirstAnimatorAndClearingGivesEveryPoseBack)
{
    boost::shared_ptr<FillRect> box = MakeContainerBox(L"BOX", 0, 0, 10, 10);
    LayoutContainer container(boost::shared_ptr<qx::TexturePack>(), boost::shared_ptr<qx::layout::Layout>(), 0, 0,
                              1024, 768, qx::Color::WHITE);
    boost::shared_ptr<AnimatedEntity> first = SlideIn(box, 0.0f);
    container.AddAnimatedEntity(first);
    // Refused, because the box already has an animator. The container keeps no reference, so this
    // one dies at the end of the statement, and its end must not leave the box shifted. The null
    // pointer and the animator without an entity below are ignored too.
    container.AddAnimatedEntity(SlideIn(box, 2.0f));
    container.AddAnimatedEntity(boost::shared_ptr<AnimatedEntity>());
    container.AddAnimatedEntity(boost::make_shared<AnimatedEntity>(boost::shared_ptr<FillRect>(),
                                                                   qx::BaseRectangle<float>()));
    EXPECT_EQ(1u, container.GetAnimatedEntities().size());
    EXPECT_EQ(first, container.GetAnimatedEntity(box));
    EXPECT_FALSE(container.GetAnimatedEntity(MakeContainerBox(L"OTHER", 0, 0, 1, 1)));
    // The refused one gave the box its pose back when it went.
    EXPECT_FLOAT_EQ(0.0f, box->GetAnchorOffsetX());
    // Choosing a slide moves the box to its start pose at once, without an update: -1 is one whole
    // width to the left.
    first->SetTransitionType(kSlideInFromLeft);
    // The container holds its own reference, so the animator and its pose outlive this one.
    first.reset();
    EXPECT_FLOAT_EQ(-1.0f, box->GetAnchorOffsetX());
    // Resetting brings the box home but keeps the animator, which is why it can still be looked up
    // two lines down. Clearing drops it as well.
    container.ResetAnimations();
    EXPECT_FLOAT_EQ(0.0f, box->GetAnchorOffsetX());
    container.GetAnimatedEntity(box)->SetTransitionType(kSlideInFromRight);
    EXPECT_FLOAT_EQ(1.0f, box->GetAnchorOffsetX());
    container.ClearAnimations();
    EXPECT_TRUE(container.GetAnimatedEntities().empty());
    EXPECT_FLOAT_EQ(0.0f, box->GetAnchorOffsetX());
}

TEST_F(LayoutContainerTest, PressesAndReleasesReachTheLayoutInTheViewRectangle)
{
    boost::shared_ptr<qx::layout::Layout> layout = boost::make_shared<qx::layout::Layout>();
    // 100 x 100 at (100, 100) of a view that starts at (50, 0).
    boost::shared_ptr<FillRect> button = MakeContainerBox(L"BUTTON", 100, 100, 200, 200);
    layout->GetEntities().push_back(button);
    int taps = 0;
    layout->RegisterOnTapCallback(L"BUTTON", [&taps] { ++taps; });
    // The view starts at x = 50, so the box covers 150 to 250 on the screen. A press at 160 is 110
    // in the layout and hits; one at 120 is 70 there and misses, although 120 lies between the
    // box's own corners.
    LayoutContainer container(boost::shared_ptr<qx::TexturePack>(), layout, 50, 0, 1024, 768, qx::Color::WHITE);
    const struct {
        const char* name;
        int x, y;
        int taps;
    } rows[] = {
        {"inside, offset by the view", 160, 150, 1},
        {"inside the box but not its place in the view", 120, 150, 0},
        {"outside", 400, 400, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        taps = 0;
        container.OnEvent(qx::PointerPressEvent(row.x, row.y, 1));
        container.OnEvent(qx::PointerMoveEvent(row.x, row.y, 1));
        container.OnEvent(qx::PointerReleaseEvent(row.x, row.y, 1));
        EXPECT_EQ(row.taps, taps);
    }
    // Without a layout nothing is hit, and animators still run.
    LayoutContainer empty(boost::shared_ptr<qx::TexturePack>(), boost::shared_ptr<qx::layout::Layout>(), 0, 0, 1024,
                          768, qx::Color::WHITE);
    empty.OnEvent(qx::PointerPressEvent(160, 150, 0));
    empty.AddAnimatedEntity(SlideIn(button, 0.0f));
    // Half of the 500 ms in a single step: the slide from -1 to 0 stands at -0.5.
    empty.OnUpdate(qx::Timestep(250), kScreenTransitioningIn);
    EXPECT_FLOAT_EQ(-0.5f, button->GetAnchorOffsetX());
}

}  // namespace
}  // namespace ui
}  // namespace zarn
