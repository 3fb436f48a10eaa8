#include "qx/ui/Widget.h"

#include <gtest/gtest.h>

#include <memory>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/LayerResizeEvent.h"
#include "qx/Timestep.h"
#include "qx/scene2d/Animation.h"
#include "qx/scene2d/Keyframe.h"
#include "qx/ui/Panel.h"
#include "qx/ui/VBox.h"

namespace {

using qx::BaseRectangle;
using qx::ui::Constraint;
using qx::ui::Widget;
using widgettest::Rect;
using widgettest::RecordingWidget;

// Remembers its own bounds at the moment it is asked to place its
// children.
class PlacementProbe : public Widget {
public:
    PlacementProbe() : Widget(L"probe") {}
    void OnRepack(const BaseRectangle<int>& r) override
    {
        repackedWith.push_back(r);
        boundsWhenRepacked.push_back(bounds);
    }
    std::vector<BaseRectangle<int>> repackedWith;
    std::vector<BaseRectangle<int>> boundsWhenRepacked;
};

TEST(Widget, HitTestTakesTheLeftAndTopEdgesAndLeavesTheRightAndBottomOnes)
{
    Widget w(L"w");
    w.bounds = Rect(10, 20, 30, 40);
    struct Case {
        const char* name;
        int x;
        int y;
        bool inside;
    };
    const Case cases[] = {
        {"top-left corner", 10, 20, true},
        {"last point inside", 39, 59, true},
        {"right edge", 40, 30, false},
        {"bottom edge", 15, 60, false},
        {"left of it", 9, 30, false},
        {"above it", 15, 19, false},
        {"far off, past the int range of a difference", -2147483647, 2147483647, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.HitTest(c.x, c.y), c.inside) << c.name;

    w.bounds = Rect(0, 0, 0, 10);
    EXPECT_FALSE(w.HitTest(0, 5)) << "an empty widget holds no point";
}

TEST(Widget, FrameConstraintsAddTheMarginsOfEachAxis)
{
    Widget w(L"w");
    w.widthConstraint = Constraint(100, 1);
    w.leftMargin = Constraint(5, 0);
    w.rightMargin = Constraint(7, 2);
    w.heightConstraint = Constraint(20, 0);
    w.topMargin = Constraint(65535, 0);
    w.bottomMargin = Constraint(3, 1);
    const qx::ui::FrameConstraints frame = w.GetFrameConstraints();
    EXPECT_EQ(frame.horizontal, Constraint(112, 3));
    EXPECT_EQ(frame.vertical, Constraint(22, 1)) << "the base wraps at 16 bits";
}

TEST(Widget, ALayerResizeLaysTheWidgetOutAtTheLayerSizeAndStopsThere)
{
    auto panel = boost::make_shared<qx::ui::Panel>(qx::ui::Vbox(), L"root");
    auto child = widgettest::Leaf(Constraint(50, 0), Constraint(20, 1));
    panel->AppendChild(child);

    EXPECT_TRUE(panel->SendEvent(qx::LayerResizeEvent(300, 200)));
    EXPECT_EQ(panel->bounds, Rect(0, 0, 300, 200));
    EXPECT_EQ(panel->heightConstraint, Constraint(20, 1)) << "the subtree was sized first";
    EXPECT_EQ(child->bounds, Rect(0, 0, 50, 200));
    for (const widgettest::SeenEvent& e : child->seen)
        EXPECT_NE(e.id, qx::kLayerResizeEventId) << "the children never see the resize";

    // Whatever widget receives it takes it, not only a root.
    auto leaf = boost::make_shared<RecordingWidget>();
    leaf->bounds = Rect(5, 5, 5, 5);
    EXPECT_TRUE(leaf->SendEvent(qx::LayerResizeEvent(64, 48)));
    EXPECT_EQ(leaf->bounds, Rect(0, 0, 64, 48));
}

TEST(Widget, ConsumesNoOtherEvent)
{
    // An id-11 event that is not a layer resize is not taken for one.
    using Impostor = widgettest::ImpostorEvent<qx::kLayerResizeEventId>;
    Widget w(L"w");
    w.bounds = Rect(1, 2, 3, 4);
    EXPECT_FALSE(w.OnEvent(Impostor()));
    EXPECT_FALSE(w.OnEvent(qx::PointerPressEvent(2, 3, 0)));
    EXPECT_FALSE(w.OnEvent(qx::LayerExposeEvent()));
    EXPECT_EQ(w.bounds, Rect(1, 2, 3, 4));
}

TEST(Widget, SetBoundsPlacesTheChildrenBeforeTheWidgetTakesItsBounds)
{
    PlacementProbe probe;
    probe.bounds = Rect(1, 1, 1, 1);
    probe.SetBounds(Rect(0, 0, 80, 60));
    ASSERT_EQ(probe.repackedWith.size(), 1u);
    EXPECT_EQ(probe.repackedWith[0], Rect(0, 0, 80, 60));
    EXPECT_EQ(probe.boundsWhenRepacked[0], Rect(1, 1, 1, 1));
    EXPECT_EQ(probe.bounds, Rect(0, 0, 80, 60));

    // An animation without keyframes changes nothing: the bounds are set
    // at once.
    probe.SetAnimation(std::make_unique<qx::scene2d::Animation>());
    probe.SetBounds(Rect(2, 2, 10, 10));
    EXPECT_EQ(probe.bounds, Rect(2, 2, 10, 10));

    // Repack places the children again inside the bounds as they are.
    probe.Repack();
    ASSERT_EQ(probe.repackedWith.size(), 3u);
    EXPECT_EQ(probe.repackedWith[2], Rect(2, 2, 10, 10));
}

boost::shared_ptr<qx::scene2d::Keyframe> LinearKeyframe(float seconds)
{
    return boost::make_shared<qx::scene2d::Keyframe>(&qx::scene2d::Keyframe::Linear, seconds);
}

// A bounds change while the playing keyframe is the last one restarts it
// from where the widget is; the children are placed for the new bounds at
// once.
TEST(Widget, SetBoundsOnThePlayingKeyframeMovesFromWhereTheWidgetIs)
{
    auto probe = boost::make_shared<PlacementProbe>();
    probe->bounds = Rect(0, 0, 100, 100);
    auto animation = std::make_unique<qx::scene2d::Animation>();
    auto only = LinearKeyframe(1.0f);
    animation->GetKeyframeList().push_back(only);
    probe->SetAnimation(std::move(animation));
    only->Begin();
    probe->OnUpdate(qx::Timestep(400));
    ASSERT_FLOAT_EQ(only->GetCurrentTime(), 0.4f);

    probe->SetBounds(Rect(100, 200, 300, 400));
    EXPECT_EQ(probe->repackedWith.back(), Rect(100, 200, 300, 400));
    EXPECT_EQ(probe->bounds, Rect(0, 0, 100, 100)) << "the change waits for the keyframe";
    EXPECT_EQ(only->GetCurrentTime(), 0.0f) << "the keyframe begins again";
    ASSERT_EQ(only->GetValues().size(), 1u);

    probe->OnUpdate(qx::Timestep(500));
    EXPECT_EQ(probe->bounds, Rect(50, 100, 200, 250));
    probe->OnUpdate(qx::Timestep(500));
    EXPECT_EQ(probe->bounds, Rect(100, 200, 300, 400));
    EXPECT_TRUE(probe->GetAnimation()->GetKeyframeList().empty());

    // Once the animation has run out, bounds are set at once again.
    probe->SetBounds(Rect(1, 2, 3, 4));
    EXPECT_EQ(probe->bounds, Rect(1, 2, 3, 4));
}

// With a later keyframe queued, the bounds value goes to the last one and
// takes its start when that keyframe begins; the playing one goes on.
TEST(Widget, SetBoundsOnALaterKeyframeStartsWhenThatKeyframeBegins)
{
    auto probe = boost::make_shared<PlacementProbe>();
    probe->bounds = Rect(0, 0, 10, 10);
    auto animation = std::make_unique<qx::scene2d::Animation>();
    auto first = LinearKeyframe(1.0f);
    auto second = LinearKeyframe(1.0f);
    animation->GetKeyframeList().push_back(first);
    animation->GetKeyframeList().push_back(second);
    probe->SetAnimation(std::move(animation));
    first->Begin();
    probe->OnUpdate(qx::Timestep(500));

    probe->SetBounds(Rect(0, 0, 110, 210));
    EXPECT_TRUE(first->GetValues().empty());
    EXPECT_EQ(second->GetValues().size(), 1u);
    EXPECT_FLOAT_EQ(first->GetCurrentTime(), 0.5f) << "the playing keyframe is not restarted";

    // The widget is moved meanwhile by someone else; the tween starts from
    // there when the second keyframe begins.
    probe->bounds = Rect(10, 10, 10, 10);
    probe->OnUpdate(qx::Timestep(500));
    EXPECT_EQ(probe->bounds, Rect(10, 10, 10, 10));
    probe->OnUpdate(qx::Timestep(500));
    EXPECT_EQ(probe->bounds, Rect(5, 5, 60, 110));
    probe->OnUpdate(qx::Timestep(500));
    EXPECT_EQ(probe->bounds, Rect(0, 0, 110, 210));
}

}  // namespace
