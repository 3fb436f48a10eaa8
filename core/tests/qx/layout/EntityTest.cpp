// The entity base: the area rule for vertex positions, boxes and their hit
// test, anchor offsets, reset and the copy of the base fields. The base is
// abstract; helper shapes stand in for it where they keep its behaviour.

#include "qx/layout/Entity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/ClipRectangle.h"
#include "qx/layout/HelperPoint.h"
#include "qx/layout/HelperRect.h"
#include "support/Captured.h"
#include "support/LayoutBuilder.h"

namespace {

using qx::BaseRectangle;
using qx::layout::Entity;
using qx::layout::HelperPoint;
using qx::layout::HelperRect;
using qx::layout::Vertex;
using support::At;

// Puts the vertices straight into a helper shape, with no check on their number, so that the tests
// can build entities with none, one or three.
boost::shared_ptr<HelperRect> Box(std::vector<Vertex> vertices)
{
    const auto box = boost::make_shared<HelperRect>();
    box->GetVertices() = vertices;
    return box;
}

// Takes the vertex by value and returns the changed copy, which allows it to be used inside a
// table of cases.
Vertex WithOffset(Vertex v, float offsetX, float offsetY)
{
    v.anchorOffsetX = offsetX;
    v.anchorOffsetY = offsetY;
    return v;
}

// A position is origin + offset + size * (anchor + run-time offset), cut toward zero. In the fifth
// case x is 10 + 100 * (0.25 + 0.5) = 85 and y is 60 * 0.5 = 30. In the first, 0.5 + 1024 * 0.5 =
// 512.5 gives 512.
TEST(Entity, VertexPositionIsOffsetPlusAreaTimesAnchorTruncatedTowardZero)
{
    struct Case {
        const char* name;
        BaseRectangle<float> area;
        Vertex vertex;
        float x;
        float y;
    };
    const Case cases[] = {
        {"a half past the centre of 1024 x 768", {0, 0, 1024, 768}, At(0.5f, 0.5f, 0.5f, 0.5f), 512, 384},
        {"the area's origin is added", {15, 25, 100, 50}, At(3, 4), 18, 29},
        {"anchored right, kept 20 from the edge", {0, 0, 300, 200}, At(-20, -10, 1, 1), 280, 190},
        {"negative positions truncate up, not down", {0, 0, 100, 100}, At(-2.5f, -0.75f), -2, 0},
        {"the run-time offset adds to the anchor", {10, 0, 100, 60}, WithOffset(At(0, 0, 0.25f, 0), 0.5f, 0.5f), 85,
         30},
        {"fractions from the area size truncate too", {0, 0, 33, 33}, At(0, 0, 0.5f, 1.0f / 3.0f), 16, 11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.vertex.GetX(c.area.x, c.area.width), c.x) << c.name;
        EXPECT_EQ(c.vertex.GetY(c.area.y, c.area.height), c.y) << c.name;
        // -1 is not the expected result of any case, so an output that was left unwritten shows
        // up.
        float x = -1, y = -1;
        // The entity has to give the same position as its vertex does when asked directly.
        EXPECT_TRUE(Box({c.vertex})->GetVertexPosition(0, c.area.x, c.area.y, c.area.width, c.area.height, x, y));
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

TEST(Entity, RectangleDependsOnTheNumberOfVertices)
{
    struct Case {
        const char* name;
        std::vector<Vertex> vertices;
        BaseRectangle<float> rect;
    };
    // The area starts at (10, 20), which is added to the vertices. In the normalised case they
    // land on (40, 40) and (15, 22), so the box starts at (15, 22) and is 25 wide and 18 high.
    const Case cases[] = {
        {"no vertex", {}, {0, 0, 0, 0}},
        {"one vertex: a zero-size box at it", {At(7, 9)}, {17, 29, 0, 0}},
        {"two vertices", {At(0, 0), At(30, 20)}, {10, 20, 30, 20}},
        {"vertex 1 left of and above vertex 0: normalised", {At(30, 20), At(5, 2)}, {15, 22, 25, 18}},
        {"a third vertex is ignored", {At(0, 0), At(4, 4), At(90, 90)}, {10, 20, 4, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Box(c.vertices)->GetRect(10, 20, 200, 100), c.rect) << c.name;
}

// The box is half open, 10 <= x < 20, so two boxes that share an edge do not both claim a point on
// it. It also follows that a box of zero width holds no point, not even one on its own edge.
TEST(Entity, ABoxHoldsItsLeftAndTopEdgesButNotItsRightAndBottom)
{
    const auto box = Box({At(10, 10), At(20, 20)});
    layouttest::ExpectContains(*box, 100, 100, {
        {"top-left corner", 10, 10, true},
        {"just inside the bottom-right corner", 19.5f, 19.5f, true},
        {"on the right edge", 20, 15, false},
        {"on the bottom edge", 15, 20, false},
        {"a hair left of the left edge", 9.99f, 15, false},
        {"one pixel above the top edge", 15, 9, false},
    });

    EXPECT_FALSE(Box({At(10, 10), At(10, 20)})->ContainsPoint(0, 0, 100, 100, 10, 15)) << "zero width";
    EXPECT_FALSE(Box({At(10, 10)})->ContainsPoint(0, 0, 100, 100, 10, 10)) << "one vertex";
    // The hit test wants exactly two vertices. GetRect ignores a third one and would give a box
    // from 0 to 9 that contains (5, 5), but ContainsPoint refuses the shape.
    EXPECT_FALSE(Box({At(0, 0), At(9, 9), At(20, 20)})->ContainsPoint(0, 0, 100, 100, 5, 5)) << "three vertices";
}

TEST(Entity, AnAnchorOffsetMovesEveryVertexAndResetBringsThemBack)
{
    const auto box = Box({At(10, 10), At(20, 20)});
    // The offset is a fraction of the area, not a number of pixels: 1 moves the box by the full
    // width of 200, from 10 to 210, and its size stays the same.
    box->SetAnchorOffset(1, 0);
    EXPECT_EQ(box->GetRect(0, 0, 200, 100), BaseRectangle<float>(210, 10, 10, 10));
    EXPECT_EQ(box->GetAnchorOffsetX(), 1.0f);
    EXPECT_EQ(box->GetAnchorOffsetY(), 0.0f);
    box->Reset();
    EXPECT_EQ(box->GetRect(0, 0, 200, 100), BaseRectangle<float>(10, 10, 10, 10));

    // The offset is stored in the vertices, so an entity without them has nowhere to keep it and
    // reads back zero.
    const auto empty = Box({});
    empty->SetAnchorOffset(0.5f, 0.5f);
    EXPECT_EQ(empty->GetAnchorOffsetX(), 0.0f);
    EXPECT_EQ(empty->GetAnchorOffsetY(), 0.0f);
}

TEST(Entity, AnOffsetThatIsNotFiniteIsRefusedWithALogLine)
{
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float value : bad) {
        const auto box = Box({At(10, 10), At(20, 20)});
        box->SetAnchorOffset(0.25f, 0.5f);
        const layouttest::LayoutChannelOn on;
        // The y given here is a valid 0, yet neither value may be stored: the call is refused as a
        // whole, and both old offsets stay on the vertices.
        const std::string log = qx::testsupport::CapturedStderr([&] { box->SetAnchorOffset(value, 0); });
        EXPECT_NE(log.find("SetAnchorOffset: refused, not finite"), std::string::npos) << value << ": " << log;
        EXPECT_EQ(box->GetVertex(1).anchorOffsetX, 0.25f) << value;
        EXPECT_EQ(box->GetVertex(1).anchorOffsetY, 0.5f) << value;
    }
}

TEST(Entity, ResetRestoresVisibilityPivotAndOffsetsAndDropsTheCallbackOnly)
{
    const auto box = Box({At(0, 0), At(10, 10)});
    const auto clip = boost::make_shared<qx::ClipRectangle>(BaseRectangle<float>(0, 0, 5, 5));
    // The two flags differ on purpose: Reset must bring visible back to initiallyVisible, here
    // false, and not simply show the entity.
    box->initiallyVisible = false;
    box->visible = true;
    box->pivotX = 0.1f;
    box->pivotY = 0.9f;
    box->rotation = 1.5f;
    box->scaleX = 2;
    box->scaleY = 3;
    box->transformed = true;
    box->clipRegion = clip;
    box->clipRectSet = true;
    box->flags = 5;
    box->pressedPointer = 2;
    box->onTap = [] {};
    box->SetAnchorOffset(0.5f, 0.5f);

    box->Reset();

    EXPECT_FALSE(box->visible);
    // The pivot goes back to the centre, 0.5 on both axes, whatever it was set to before.
    EXPECT_EQ(box->pivotX, 0.5f);
    EXPECT_EQ(box->pivotY, 0.5f);
    EXPECT_EQ(box->GetAnchorOffsetX(), 0.0f);
    EXPECT_EQ(box->GetVertex(1).anchorOffsetY, 0.0f);
    EXPECT_FALSE(box->onTap);
    // What a screen set up for good stays.
    EXPECT_EQ(box->rotation, 1.5f);
    EXPECT_EQ(box->scaleX, 2.0f);
    EXPECT_EQ(box->scaleY, 3.0f);
    EXPECT_TRUE(box->transformed);
    EXPECT_EQ(box->clipRegion, clip);
    EXPECT_TRUE(box->clipRectSet);
    EXPECT_EQ(box->flags, 5);
    EXPECT_EQ(box->pressedPointer, 2);
}

TEST(Entity, ACopyCarriesTheBaseFieldsButNoCallbackAndNoPress)
{
    const auto box = Box({At(1, 2, 0.5f, 0.25f), At(3, 4)});
    const auto clip = boost::make_shared<qx::ClipRectangle>(BaseRectangle<float>(0, 0, 5, 5));
    box->SetId(L"source");
    box->SetAnchorOffset(0.125f, 0.375f);
    box->pivotX = 0.2f;
    box->pivotY = 0.7f;
    box->rotation = 0.5f;
    box->scaleX = 1.5f;
    box->scaleY = 2.5f;
    box->transformed = true;
    box->clipRegion = clip;
    box->clipRectSet = true;
    box->flags = 9;
    box->visible = false;
    box->initiallyVisible = false;
    box->onTap = [] {};
    box->pressedPointer = 3;

    const boost::shared_ptr<Entity> copy = box->Duplicate();
    ASSERT_TRUE(boost::dynamic_pointer_cast<HelperRect>(copy));
    // Checked with ASSERT because GetVertex answers a missing index with a vertex of zeros, which
    // would blur the comparisons below.
    ASSERT_EQ(copy->GetVertices().size(), 2u);
    EXPECT_EQ(copy->GetVertex(0).x, 1.0f);
    EXPECT_EQ(copy->GetVertex(0).anchorX, 0.5f);
    EXPECT_EQ(copy->GetVertex(0).anchorY, 0.25f);
    EXPECT_EQ(copy->GetVertex(1).anchorOffsetX, 0.125f);
    EXPECT_EQ(copy->GetVertex(1).anchorOffsetY, 0.375f);
    EXPECT_EQ(copy->GetId(), qx::String(L"source"));
    EXPECT_EQ(copy->pivotX, 0.2f);
    EXPECT_EQ(copy->pivotY, 0.7f);
    EXPECT_EQ(copy->rotation, 0.5f);
    EXPECT_EQ(copy->scaleX, 1.5f);
    EXPECT_EQ(copy->scaleY, 2.5f);
    EXPECT_TRUE(copy->transformed);
    // The copy shares the clip region: this compares pointers, so a later change to that region
    // affects both entities.
    EXPECT_EQ(copy->clipRegion, clip);
    EXPECT_TRUE(copy->clipRectSet);
    EXPECT_EQ(copy->flags, 9);
    EXPECT_FALSE(copy->visible);
    EXPECT_FALSE(copy->initiallyVisible);
    EXPECT_FALSE(copy->onTap);
    // -1 stands for no pointer pressing. A press belongs to the entity that was touched, so the
    // copy starts without one.
    EXPECT_EQ(copy->pressedPointer, -1);

    // The vertices are the copy's own.
    copy->SetAnchorOffset(0, 0);
    // Moving the copy must leave the source alone. The offsets are exact binary fractions, so they
    // can be compared for equality.
    EXPECT_EQ(box->GetAnchorOffsetX(), 0.125f);
}

TEST(Entity, CopyingIntoNoEntityIsRefusedWithALogLine)
{
    const auto box = Box({At(0, 0)});
    const layouttest::LayoutChannelOn on;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { box->DuplicateTo(boost::shared_ptr<Entity>()); });
    EXPECT_NE(log.find("DuplicateTo: refused, !target"), std::string::npos) << log;
}

TEST(Entity, AVertexItDoesNotHaveIsRefusedWithALogLineAndReadsAsZero)
{
    const auto point = boost::make_shared<HelperPoint>();
    point->GetVertices() = {At(5, 6)};
    point->SetId(L"marker");
    // The point has one vertex, at index 0, so these are the index just below the range, the one
    // just past it, and one further out.
    for (int index : {-1, 1, 7}) {
        const layouttest::LayoutChannelOn on;
        // GetVertex returns a reference, so its address is carried out of the lambda to be looked
        // at after the capture ends.
        Vertex* got = nullptr;
        const std::string log = qx::testsupport::CapturedStderr([&] { got = &point->GetVertex(index); });
        EXPECT_NE(log.find("GetVertex: refused"), std::string::npos) << index << ": " << log;
        EXPECT_NE(log.find("entity marker has 1 vertices, asked for " + std::to_string(index)), std::string::npos)
            << log;
        EXPECT_EQ(got->x, 0.0f) << index;
        // A caller that writes into what it got changes no entity, and the
        // next refusal hands out zeros again.
        got->x = 99;
        EXPECT_EQ(point->GetVertices().size(), 1u);
        EXPECT_EQ(point->GetVertex(0).x, 5.0f);
    }
    // The outputs start at values other than zero, which shows that a refused GetVertexPosition
    // returns false and leaves them as they were, instead of clearing them.
    float x = 1, y = 2;
    EXPECT_FALSE(point->GetVertexPosition(1, 0, 0, 10, 10, x, y));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
}

}  // namespace
