/*
 * Checks how a scrolling container limits its scroll position, derives its own size from its
 * content, takes over a finger's drag and hands other events on. SetScroll clamps against both the
 * content's size and the viewport's bounds, so the tests set these up before scrolling. Positions
 * run from 0 down to viewport size minus content size, and the content receives event coordinates
 * with the scroll position subtracted. Much of the evidence comes from a recording content widget
 * that lists the events it saw; the last test reads drawn pixels instead.
 */
#include "qx/ui/ScrollViewport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "WidgetTestKit.h"
#include "qx/Timestep.h"
#include "qx/scene2d/Group.h"
#include "qx/ui/Button.h"
#include "qx/ui/Panel.h"
#include "qx/ui/VBox.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace {

using qx::ui::Constraint;
using qx::ui::ScrollViewport;
using widgettest::Rect;
using widgettest::RecordingWidget;
using widgettest::SeenEvent;

// A viewport at {10, 20, 100, 200} holding one content widget of the given
// size, sized and placed as a container would.
struct Viewed {
    boost::shared_ptr<ScrollViewport> viewport;
    // The test shares ownership of the content with the viewport, to read afterwards what it
    // received.
    boost::shared_ptr<RecordingWidget> content;
};

// Which axes scroll, and the content's size.
struct Scrolling {
    bool horizontal;
    bool vertical;
    int contentWidth;
    int contentHeight;
};

// The content is attached first, then measured, then the viewport gets its bounds, so a following
// SetScroll has both sizes to clamp against.
Viewed MakeViewed(const Scrolling& setup)
{
    // The sizes are narrowed to the sixteen bits of a constraint's field, so a case has to keep
    // them within 0 to 65535.
    Viewed v{boost::make_shared<ScrollViewport>(setup.horizontal, setup.vertical),
             widgettest::Leaf(Constraint(static_cast<uint16_t>(setup.contentWidth), 0),
                              Constraint(static_cast<uint16_t>(setup.contentHeight), 0))};
    v.viewport->AppendChild(v.content);
    v.viewport->UpdateSizeConstraints();
    v.viewport->SetBounds(Rect(10, 20, 100, 200));
    return v;
}

TEST(ScrollViewport, ClampsTheScrollPositionBetweenTheContentsEnds)
{
    struct Case {
        const char* name;
        Scrolling setup;
        int wantedX;
        int wantedY;
        int scrollX;
        int scrollY;
    };
    // Content 500 high in a viewport 200 high can move to 200 - 500 = -300, so a wanted -400 stops
    // there. With content 150 high the same sum gives +50, which must not become a position, so 0
    // is expected. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit
    // an int.
    const Case cases[] = {
        {"past the far end stops where the content's end meets the viewport's", {false, true, 100, 500}, 0, -400, 0,
         -300},
        {"inside the range", {false, true, 100, 500}, 0, -120, 0, -120},
        {"past the near end stops at 0", {false, true, 100, 500}, 0, 50, 0, 0},
        {"content as high as the viewport", {false, true, 100, 200}, 0, -50, 0, 0},
        {"content lower than the viewport", {false, true, 100, 150}, 0, -50, 0, 0},
        {"an axis that does not scroll stays at 0", {true, false, 300, 500}, -70, -70, -70, 0},
        {"both axes", {true, true, 300, 500}, -1000, -1000, -200, -300},
        {"the ends of the int range", {true, true, 300, 500}, -2147483647 - 1, 2147483647, -200, 0},
    };
    for (const Case& c : cases) {
        Viewed v = MakeViewed(c.setup);
        v.viewport->SetScroll(c.wantedX, c.wantedY);
        EXPECT_EQ(v.viewport->GetScrollX(), c.scrollX) << c.name;
        EXPECT_EQ(v.viewport->GetScrollY(), c.scrollY) << c.name;
    }
}

TEST(ScrollViewport, NeedsTheContentsRoomOnlyAlongAFixedAxis)
{
    auto viewport = boost::make_shared<ScrollViewport>(false, true);
    auto content = widgettest::Leaf(Constraint(80, 2), Constraint(500, 0));
    // The margin counts towards the content's width: 80 + 5 gives 85, and the stretch stays 2.
    content->leftMargin = Constraint(5, 0);
    viewport->AppendChild(content);
    // A child that is not a widget adds nothing to the measured size.
    viewport->AppendChild(boost::make_shared<qx::scene2d::Group>());
    viewport->UpdateSizeConstraints();
    EXPECT_EQ(viewport->GetContentWidth(), Constraint(85, 2));
    EXPECT_EQ(viewport->GetContentHeight(), Constraint(500, 0));
    EXPECT_EQ(viewport->widthConstraint, Constraint(85, 2));
    // The scrolling axis asks for no room of its own, only a share of what is left, or the
    // content's 500 would force the viewport to that height.
    EXPECT_EQ(viewport->heightConstraint, Constraint(0, 1));

    // The content gets the viewport's own rectangle; the scroll position is
    // not clamped again there.
    viewport->SetBounds(Rect(10, 20, 100, 200));
    viewport->SetScroll(0, -250);
    EXPECT_EQ(content->bounds, Rect(10, 20, 100, 200));

    // After the content shrinks the old position stays until the next
    // request.
    content->heightConstraint = Constraint(300, 0);
    // The new lower end is 200 - 300 = -100, so -250 is now out of range; repacking leaves it
    // alone and the next SetScroll brings it to -100, even though the same value is asked for.
    viewport->Repack();
    EXPECT_EQ(viewport->GetScrollY(), -250);
    viewport->SetScroll(0, -250);
    EXPECT_EQ(viewport->GetScrollY(), -100);

    // Without widget children the sizes stay as they were.
    viewport->RemoveChild(content);
    // Only the group is left as a child. The height kept is the 300 last measured, not the first
    // 500.
    viewport->UpdateSizeConstraints();
    EXPECT_EQ(viewport->GetContentHeight(), Constraint(300, 0));
    EXPECT_EQ(viewport->widthConstraint, Constraint(85, 2));
}

// The first move of a finger inside starts the drag without scrolling;
// later moves scroll, clamped; the release ends it and the content never
// sees it.
TEST(ScrollViewport, OneFingerDragsTheContent)
{
    Viewed v = MakeViewed({false, true, 100, 500});
    EXPECT_TRUE(v.viewport->SendEvent(qx::PointerMoveEvent(50, 150, 1)));
    EXPECT_EQ(v.viewport->GetDragPointerId(), 1);
    EXPECT_EQ(v.viewport->GetScrollY(), 0);
    // The content gets a cancel in place of the move that starts the drag, and nothing else.
    ASSERT_EQ(v.content->seen.size(), 1u);
    EXPECT_EQ(v.content->seen[0], (SeenEvent{qx::kPointerCancelEventId, 50, 150, 1})) << "what the finger held is let go";

    EXPECT_TRUE(v.viewport->SendEvent(qx::PointerMoveEvent(90, 100, 1)));
    // The position follows the finger's way since its last move: 100 - 150 = -50.
    EXPECT_EQ(v.viewport->GetScrollY(), -50);
    EXPECT_EQ(v.viewport->GetScrollX(), 0) << "the fixed axis stays";
    EXPECT_TRUE(v.viewport->SendEvent(qx::PointerMoveEvent(90, -400, 1)));
    // -50 plus a way of -500 would be -550, which is clamped to -300. The next move goes 100 back
    // and gives -200; had the unclamped sum been kept, the content would still stand at -300.
    EXPECT_EQ(v.viewport->GetScrollY(), -300);
    EXPECT_TRUE(v.viewport->SendEvent(qx::PointerMoveEvent(90, -300, 1)));
    EXPECT_EQ(v.viewport->GetScrollY(), -200) << "the way back counts from where the finger is";

    // Another finger meanwhile reaches the content, in its coordinates.
    v.content->seen.clear();
    // Sent with SendEvent, a declined event reaches the content twice, translated and then
    // untranslated, so front() picks the translated move. The press goes through OnEvent, which
    // leaves its translated form last. Both y values are 70 - (-200) = 270.
    EXPECT_FALSE(v.viewport->SendEvent(qx::PointerMoveEvent(60, 70, 2)));
    EXPECT_FALSE(v.viewport->OnEvent(qx::PointerPressEvent(60, 70, 2)));
    EXPECT_EQ(v.content->seen.front(), (SeenEvent{qx::kPointerMoveEventId, 60, 270, 2}));
    EXPECT_EQ(v.content->seen.back(), (SeenEvent{qx::kPointerPressEventId, 60, 270, 2}));

    v.content->seen.clear();
    EXPECT_TRUE(v.viewport->SendEvent(qx::PointerReleaseEvent(90, -300, 1)));
    EXPECT_EQ(v.viewport->GetDragPointerId(), -1);
    EXPECT_TRUE(v.content->seen.empty());

    // A cancel of the dragging finger ends the drag, unconsumed.
    EXPECT_TRUE(v.viewport->SendEvent(qx::PointerMoveEvent(50, 150, 3)));
    // Ending a drag by a cancel differs from a release in its answer: the release was consumed,
    // the cancel is not.
    EXPECT_FALSE(v.viewport->OnEvent(qx::PointerCancelEvent(50, 150, 3)));
    EXPECT_EQ(v.viewport->GetDragPointerId(), -1);
}

TEST(ScrollViewport, MovesThatCannotScrollGoToTheContent)
{
    struct Case {
        const char* name;
        Scrolling setup;
        int x;
        int y;
    };
    const Case cases[] = {
        {"content that fits", {true, true, 100, 200}, 50, 100},
        {"content larger only along an axis that does not scroll", {true, false, 100, 500}, 50, 100},
        {"a move outside the viewport", {false, true, 100, 500}, 200, 100},
    };
    for (const Case& c : cases) {
        Viewed v = MakeViewed(c.setup);
        // OnEvent is called directly so that the content sees the move once. The scroll position
        // is still 0, so the translated coordinates equal the ones sent.
        EXPECT_FALSE(v.viewport->OnEvent(qx::PointerMoveEvent(c.x, c.y, 1))) << c.name;
        EXPECT_EQ(v.viewport->GetDragPointerId(), -1) << c.name;
        ASSERT_EQ(v.content->seen.size(), 1u) << c.name;
        EXPECT_EQ(v.content->seen[0], (SeenEvent{qx::kPointerMoveEventId, c.x, c.y, 1})) << c.name;
    }
}

TEST(ScrollViewport, PassesPressesTranslatedWhereverTheyLand)
{
    Viewed v = MakeViewed({false, true, 100, 500});
    v.viewport->SetScroll(0, -40);
    // With the content consuming presses, the true returned below is the content's answer handed
    // back by the viewport.
    v.content->consumes = {qx::kPointerPressEventId};
    EXPECT_TRUE(v.viewport->OnEvent(qx::PointerPressEvent(500, 5, 1))) << "far outside the viewport";
    // The translated y is 5 - (-40) = 45; x is unchanged because the horizontal position is 0.
    EXPECT_EQ(v.content->seen.back(), (SeenEvent{qx::kPointerPressEventId, 500, 45, 1}));
    EXPECT_EQ(v.viewport->GetDragPointerId(), -1);
}

// A finger that pressed a button in the content and then moves cancels the
// button: no click, and its release is the viewport's.
TEST(ScrollViewport, ADragCancelsTheButtonTheFingerPressed)
{
    auto viewport = boost::make_shared<ScrollViewport>(false, true);
    auto list = boost::make_shared<qx::ui::Panel>(qx::ui::Vbox(), L"list");
    auto button = boost::make_shared<qx::ui::Button>(L"item");
    button->heightConstraint = Constraint(400, 0);
    button->widthConstraint = Constraint(0, 1);
    int clicks = 0;
    button->SetClickHandler([&clicks] { ++clicks; });
    list->AppendChild(button);
    viewport->AppendChild(list);
    viewport->UpdateSizeConstraints();
    viewport->SetBounds(Rect(0, 0, 100, 200));
    viewport->SetScroll(0, -100);
    // Bounds stay in content coordinates: scrolling to -100 does not move the button's rectangle.
    ASSERT_EQ(button->bounds, Rect(0, 0, 100, 400));

    EXPECT_TRUE(viewport->SendEvent(qx::PointerPressEvent(50, 150, 1)));
    EXPECT_EQ(button->GetPointerId(), 1);
    // This move only starts the drag and cancels the button. Scrolling counts from y = 120, so the
    // next move to 100 gives -100 - 20 = -120, not the -150 that counting from the press would
    // give.
    EXPECT_TRUE(viewport->SendEvent(qx::PointerMoveEvent(50, 120, 1)));
    EXPECT_EQ(button->GetPointerId(), -1);
    EXPECT_TRUE(viewport->SendEvent(qx::PointerMoveEvent(50, 100, 1)));
    EXPECT_EQ(viewport->GetScrollY(), -120);
    EXPECT_TRUE(viewport->SendEvent(qx::PointerReleaseEvent(50, 100, 1)));
    // A click would be reported by the second frame after a release, so three frames are enough to
    // catch one that survived the cancel.
    for (int frame = 0; frame < 3; ++frame) {
        viewport->OnUpdate(qx::Timestep(16));
        EXPECT_EQ(button->GetState(), qx::ui::Button::Normal) << "frame " << frame;
    }
    EXPECT_EQ(clicks, 0);
}

// A content widget that an earlier one takes out of the viewport during
// the translated walk is not offered the event any more, nor afterwards the
// untranslated one.
TEST(ScrollViewport, AContentWidgetRemovedDuringTheWalkIsNotCalled)
{
    auto viewport = boost::make_shared<ScrollViewport>(false, true);
    auto first = boost::make_shared<RecordingWidget>();
    auto second = boost::make_shared<RecordingWidget>();
    viewport->AppendChild(first);
    viewport->AppendChild(second);
    // The callback runs while the viewport is walking its children, so the list changes under the
    // walk. It runs again on the untranslated offer, when second is already gone.
    first->onEvent = [&](const qx::Event&) { viewport->RemoveChild(second); };
    viewport->SetBounds(Rect(0, 0, 100, 100));

    EXPECT_FALSE(viewport->SendEvent(qx::PointerPressEvent(10, 10, 1)));
    EXPECT_EQ(first->seen.size(), 2u) << "translated, then untranslated";
    // The test's own pointer keeps second alive after its removal, so it can still be examined.
    EXPECT_TRUE(second->seen.empty());
    EXPECT_EQ(second->GetParent(), nullptr);
}

// Real pixels: the content is drawn offset by the scroll position, and
// nothing clips it to the viewport.
TEST(ScrollViewport, DrawsTheContentOffsetByTheScrollPosition)
{
    auto target = support::GLRendererTarget::Create(64, 64);
    ASSERT_TRUE(target) << "no headless GL context";
    auto viewport = boost::make_shared<ScrollViewport>(false, true);
    auto top = widgettest::Leaf(Constraint(0, 1), Constraint(20, 0));
    auto bottom = widgettest::Leaf(Constraint(0, 1), Constraint(40, 0));
    top->fill = true;
    top->fillColor = qx::Color::RED;
    bottom->fill = true;
    bottom->fillColor = qx::Color::WHITE;
    auto list = boost::make_shared<qx::ui::Panel>(qx::ui::Vbox(), L"list");
    list->AppendChild(top);
    list->AppendChild(bottom);
    viewport->AppendChild(list);
    viewport->UpdateSizeConstraints();
    viewport->SetBounds(Rect(8, 8, 32, 30));
    viewport->SetScroll(0, -12);
    // The rows checked below hold only for this position. The parts are 20 + 40 = 60 high in a
    // viewport of 30, so the lower end is -30 and -12 passes unclamped.
    ASSERT_EQ(viewport->GetScrollY(), -12);

    support::DrawSpriteLayer(*target, [&](qx::SpriteGraphics& graphics) { viewport->OnDraw(graphics); });
    // Red covers rows 8 - 12 = -4 up to 16 and white the 40 rows from 16 up to 56. The viewport
    // itself ends at row 38, so white at row 55 shows that nothing was clipped. Across, the
    // content covers x from 8 up to 40, with 40 already outside.
    support::ExpectPixels(*target, {
                                       {"red part, moved up from 8 to -4", 20, 2, 0xFF0000FF},
                                       {"red part's last row", 20, 15, 0xFF0000FF},
                                       {"white part from 16", 20, 16, 0xFFFFFFFF},
                                       {"white part past the viewport's bottom, unclipped", 20, 55, 0xFFFFFFFF},
                                       {"below the content", 20, 57, 0x000000FF},
                                       {"left of the content", 7, 20, 0x000000FF},
                                       {"right of the content", 40, 20, 0x000000FF},
                                   });
}

}  // namespace
