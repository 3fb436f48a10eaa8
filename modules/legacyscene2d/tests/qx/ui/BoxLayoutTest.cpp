// The horizontal and the vertical box are one algorithm over two
// orientations; every case here is written along a main and a cross axis
// and runs through both boxes, mirrored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/LayerResizeEvent.h"
#include "qx/scene2d/Group.h"
#include "qx/ui/HBox.h"
#include "qx/ui/Panel.h"
#include "qx/ui/VBox.h"

namespace {

using qx::BaseRectangle;
using qx::ui::Constraint;
using qx::ui::Widget;
using widgettest::Rect;

enum class Axis { Horizontal, Vertical };

const char* AxisName(Axis axis)
{
    return axis == Axis::Horizontal ? "HBox" : "VBox";
}

boost::shared_ptr<qx::ui::ILayoutAlgorithm> BoxOf(Axis axis)
{
    return axis == Axis::Horizontal ? qx::ui::Hbox() : qx::ui::Vbox();
}

// A child's constraints along the box's main axis (lead margin, size, trail
// margin) and across it.
struct ChildPlan {
    // A Constraint is written as {base, stretch}: the base is a fixed amount, the stretch a weight
    // in sharing out the room that the bases leave over.
    Constraint mainLead, mainSize, mainTrail;
    Constraint crossLead, crossSize, crossTrail;
};

// A rectangle as main position, main extent, cross position, cross extent.
struct Placed {
    int mainPosition, mainExtent, crossPosition, crossExtent;
};

// Each conditional yields the member itself, not a copy, so one set of assignments serves both
// boxes. The main lead margin is the left one in a horizontal box and the top one in a vertical
// box.
void Configure(Widget& w, Axis axis, const ChildPlan& c)
{
    const bool h = axis == Axis::Horizontal;
    (h ? w.leftMargin : w.topMargin) = c.mainLead;
    (h ? w.widthConstraint : w.heightConstraint) = c.mainSize;
    (h ? w.rightMargin : w.bottomMargin) = c.mainTrail;
    (h ? w.topMargin : w.leftMargin) = c.crossLead;
    (h ? w.heightConstraint : w.widthConstraint) = c.crossSize;
    (h ? w.bottomMargin : w.rightMargin) = c.crossTrail;
}

// Rect takes x, y, width, height, whereas Placed pairs a position with its extent. {10, 200, 20,
// 60} becomes Rect(10, 20, 200, 60) horizontally and Rect(20, 10, 60, 200) vertically.
BaseRectangle<int> Oriented(Axis axis, const Placed& p)
{
    return axis == Axis::Horizontal ? Rect(p.mainPosition, p.crossPosition, p.mainExtent, p.crossExtent)
                                    : Rect(p.crossPosition, p.mainPosition, p.crossExtent, p.mainExtent);
}

// The expected list has one entry per child in append order, in the same coordinates as the box
// and not relative to its origin.
struct PlacementCase {
    const char* name;
    Placed box;  // the rectangle the box is given
    std::vector<ChildPlan> children;
    std::vector<Placed> expected;
};

// Neither base nor stretch: takes no room and no share of it.
const Constraint k0;

// Along the main axis, room minus all bases, divided by the sum of the stretches, gives the
// factor; a part's extent is base + stretch * factor. In the first case 300 - 150 leaves 150, so
// the child gets 50 + 150 = 200. In the second, 100 - 150 is -50 and the same child shrinks to 0.
// Without any stretch nothing adapts, which is why the third case overruns.
std::vector<PlacementCase> PlacementCases()
{
    // In the case with margins, the main bases add up to 90 of 200 and the stretches to 2, so the
    // factor is 55: the second child starts at 60 + 55 = 115 and is 30 + 55 = 85 long. Across, (60
    // - 12) / 2 = 24 makes it 34. The last case shows that the main factor keeps its fraction,
    // unlike the cross factor: -25 / 2 is -12.5, so 100 becomes 87.5 and then 87, where a factor
    // of -12 would give 88. Extents may turn out negative.
    return {
        {"spare room goes to the stretchable child",
         {0, 300, 0, 50},
         {{k0, {50, 1}, k0, k0, {20, 0}, k0}, {k0, {100, 0}, k0, k0, {20, 0}, k0}},
         {{0, 200, 0, 20}, {200, 100, 0, 20}}},
        {"too little room shrinks the stretchable child below its base",
         {0, 100, 0, 50},
         {{k0, {50, 1}, k0, k0, {20, 0}, k0}, {k0, {100, 0}, k0, k0, {20, 0}, k0}},
         {{0, 0, 0, 20}, {0, 100, 0, 20}}},
        {"children that need more than the room run past the far edge",
         {10, 100, 0, 50},
         {{k0, {80, 0}, k0, k0, k0, k0}, {k0, {80, 0}, k0, k0, k0, k0}},
         {{10, 80, 0, 0}, {90, 80, 0, 0}}},
        {"the cross factor is an integer quotient: 101 / 2 is 50, so the extent is 100",
         {0, 30, 0, 101},
         {{k0, {30, 0}, k0, k0, {0, 2}, k0}},
         {{0, 30, 0, 100}}},
        {"the cross lead margin takes its share of the cross factor",
         {0, 30, 0, 101},
         {{k0, {30, 0}, k0, {0, 1}, {0, 2}, k0}},
         {{0, 30, 33, 66}}},
        {"margins, an origin and shares of both axes",
         {10, 200, 20, 60},
         {{{5, 0}, {40, 0}, {5, 0}, {3, 0}, {10, 0}, k0}, {{0, 1}, {30, 1}, {10, 0}, k0, {10, 1}, {2, 1}}},
         {{15, 40, 23, 10}, {115, 85, 20, 34}}},
        {"a fractional share is truncated at every step",
         {0, 100, 0, 10},
         {{k0, {0, 1}, k0, k0, k0, k0}, {k0, {0, 1}, k0, k0, k0, k0}, {k0, {0, 1}, k0, k0, k0, k0}},
         {{0, 33, 0, 0}, {33, 33, 0, 0}, {66, 33, 0, 0}}},
        {"a negative share truncates toward zero",
         {0, 75, 0, 10},
         {{k0, {100, 1}, k0, k0, k0, k0}, {k0, {0, 1}, k0, k0, k0, k0}},
         {{0, 87, 0, 0}, {87, -12, 0, 0}}},
    };
}

TEST(BoxLayout, PlacesChildrenAlongTheMainAxisAndAcrossTheCrossAxis)
{
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        for (const PlacementCase& c : PlacementCases()) {
            auto panel = boost::make_shared<qx::ui::Panel>(BoxOf(axis), L"box");
            std::vector<boost::shared_ptr<Widget>> children;
            for (const ChildPlan& plan : c.children) {
                auto child = boost::make_shared<widgettest::RecordingWidget>();
                Configure(*child, axis, plan);
                panel->AppendChild(child);
                children.push_back(child);
            }
            // Setting the bounds is what places the children, so they must be configured and
            // appended by now.
            panel->SetBounds(Oriented(axis, c.box));
            // An assertion and not an expectation, because the loop indexes the expected list by
            // child.
            ASSERT_EQ(children.size(), c.expected.size()) << c.name;
            for (std::size_t i = 0; i < children.size(); ++i)
                EXPECT_EQ(children[i]->bounds, Oriented(axis, c.expected[i]))
                    << AxisName(axis) << ", " << c.name << ", child " << i;
        }
    }
}

// Sizing: main-axis frames add up, the cross base is the largest, the box's
// cross stretch is its owner's; subtrees are sized bottom-up, non-widget
// children take no room.
TEST(BoxLayout, SizesTheWholeSubtreeBottomUp)
{
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        const bool h = axis == Axis::Horizontal;
        // The bases of 999 must be overwritten by the computed sums. Of the stretches, the cross
        // one, 4, survives, while the main one, 9, is replaced by the children's total.
        auto outer = boost::make_shared<qx::ui::Panel>(BoxOf(axis), L"outer");
        (h ? outer->heightConstraint : outer->widthConstraint) = Constraint(999, 4);
        (h ? outer->widthConstraint : outer->heightConstraint) = Constraint(999, 9);

        auto inner = boost::make_shared<qx::ui::Panel>(BoxOf(axis), L"inner");
        auto a = boost::make_shared<widgettest::RecordingWidget>();
        // Along the main axis a takes 2 + 10 + 3 = 15 and b takes 5, giving inner 20 with stretch
        // 1 + 2 = 3. Across, a needs 1 + 20 + 1 = 22 and b 40, so 40 wins; b's cross stretch of 1
        // is not passed up.
        Configure(*a, axis, {{2, 0}, {10, 1}, {3, 0}, {1, 0}, {20, 0}, {1, 0}});
        auto b = boost::make_shared<widgettest::RecordingWidget>();
        Configure(*b, axis, {k0, {5, 2}, k0, k0, {40, 1}, k0});
        inner->AppendChild(a);
        inner->AppendChild(b);
        (h ? inner->leftMargin : inner->topMargin) = Constraint(4, 0);

        auto c = boost::make_shared<widgettest::RecordingWidget>();
        // With inner's margin, outer's main base is 4 + 20 + 7 = 31. Across, c needs 5 + 50 + 6 =
        // 61, more than inner's 40.
        Configure(*c, axis, {k0, {7, 0}, k0, {5, 0}, {50, 0}, {6, 0}});
        outer->AppendChild(inner);
        outer->AppendChild(boost::make_shared<qx::scene2d::Group>());
        outer->AppendChild(c);

        // One call on the outer panel is enough, but inner has to be sized first, because outer's
        // sums use inner's computed values.
        outer->UpdateSizeConstraints();
        // These are references to the widgets' members, so the checks after the second sizing
        // below read the new values without fetching them again.
        const Constraint& innerMain = h ? inner->widthConstraint : inner->heightConstraint;
        const Constraint& innerCross = h ? inner->heightConstraint : inner->widthConstraint;
        const Constraint& outerMain = h ? outer->widthConstraint : outer->heightConstraint;
        const Constraint& outerCross = h ? outer->heightConstraint : outer->widthConstraint;
        EXPECT_EQ(innerMain, Constraint(20, 3)) << AxisName(axis);
        EXPECT_EQ(innerCross, Constraint(40, 0)) << AxisName(axis);
        EXPECT_EQ(outerMain, Constraint(31, 3)) << AxisName(axis);
        EXPECT_EQ(outerCross, Constraint(61, 4)) << AxisName(axis) << ": the cross stretch is kept";

        // Sizing starts from nothing each time: the earlier 31 and 61 must not linger once the
        // children are gone.
        outer->ClearChildren();
        outer->UpdateSizeConstraints();
        EXPECT_EQ(outerMain, Constraint(0, 0)) << AxisName(axis) << ": no widget children";
        EXPECT_EQ(outerCross, Constraint(0, 4)) << AxisName(axis) << ": no widget children";
    }
}

TEST(BoxLayout, NonWidgetChildrenAreNeitherPlacedNorCounted)
{
    auto panel = boost::make_shared<qx::ui::Panel>(qx::ui::Hbox(), L"box");
    auto a = widgettest::Leaf(Constraint(10, 1), k0);
    auto b = widgettest::Leaf(Constraint(10, 1), k0);
    panel->AppendChild(boost::make_shared<qx::scene2d::Group>());
    panel->AppendChild(a);
    panel->AppendChild(boost::make_shared<qx::scene2d::Group>());
    panel->AppendChild(b);
    // The bases leave 100 - 20 = 80, shared by two stretches, so each widget gets 10 + 40 = 50.
    // The groups add no gap before a or between a and b.
    panel->SetBounds(Rect(0, 0, 100, 10));
    EXPECT_EQ(a->bounds, Rect(0, 0, 50, 0));
    EXPECT_EQ(b->bounds, Rect(50, 0, 50, 0));
}

// The whole tree from one layer resize: a vertical root holding a fixed
// header and a horizontal row that takes the rest, whose own children
// share its width.
TEST(BoxLayout, ALayerResizeLaysOutNestedBoxesDownToTheLeaves)
{
    auto root = boost::make_shared<qx::ui::Panel>(qx::ui::Vbox(), L"root");
    auto header = widgettest::Leaf(Constraint(0, 1), Constraint(40, 0));
    auto row = boost::make_shared<qx::ui::Panel>(qx::ui::Hbox(), L"row");
    // Sizing works out the row's height base from its children, here 30, but keeps this stretch.
    // The root can therefore give the row the remaining 240 - 40 - 30 = 170 on top, 200 in all.
    row->heightConstraint.stretch = 1;
    auto left = widgettest::Leaf(Constraint(100, 0), Constraint(0, 1));
    auto right = widgettest::Leaf(Constraint(0, 1), Constraint(30, 0));
    right->leftMargin = Constraint(8, 0);
    row->AppendChild(left);
    row->AppendChild(right);
    root->AppendChild(header);
    root->AppendChild(row);

    // The root takes the layer's size as its bounds and reports the event as consumed. In the row,
    // left has its fixed 100, the margin 8 follows, and right stretches over the remaining 212
    // while its height stays at 30.
    EXPECT_TRUE(root->SendEvent(qx::LayerResizeEvent(320, 240)));
    EXPECT_EQ(root->bounds, Rect(0, 0, 320, 240));
    EXPECT_EQ(header->bounds, Rect(0, 0, 320, 40));
    EXPECT_EQ(row->bounds, Rect(0, 40, 320, 200));
    EXPECT_EQ(left->bounds, Rect(0, 40, 100, 200));
    EXPECT_EQ(right->bounds, Rect(108, 40, 212, 30));

    // A child added later is placed by Repack within unchanged bounds.
    auto extra = widgettest::Leaf(Constraint(20, 0), Constraint(0, 1));
    // The 20 for the new child come from right, the one child that stretches along the row: 212
    // shrinks to 192, and extra starts at 108 + 192 = 300.
    row->AppendChild(extra);
    row->Repack();
    EXPECT_EQ(row->bounds, Rect(0, 40, 320, 200));
    EXPECT_EQ(right->bounds, Rect(108, 40, 192, 30));
    EXPECT_EQ(extra->bounds, Rect(300, 40, 20, 200));
}

}  // namespace
