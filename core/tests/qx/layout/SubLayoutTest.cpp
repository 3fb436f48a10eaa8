// Sub-layouts: the referenced layout drawn into the box between the two
// vertices (turned, scaled and clipped with it), the inclusive hit box, and
// the copies that keep screens from editing each other's layouts.

#include "qx/layout/SubLayout.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "LayoutTestKit.h"
#include "qx/ClipRectangle.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "support/LayoutBuilder.h"
#include "support/TexturePackBuilder.h"

namespace {

using layouttest::kBlack;
using layouttest::kGreen;
using layouttest::kRed;
using qx::BaseRectangle;
using qx::Color;
using qx::String;
using qx::layout::Layout;
using qx::layout::MutableText;
using qx::layout::SubLayout;
using support::At;
using support::LayoutBuilder;

// The top-left quarter of whatever box it is laid out in, red, and a green
// fill over its bottom-right quarter.
boost::shared_ptr<Layout> Quarters()
{
    // The corners are placed by anchors alone, so the quarters scale with the box: in a 32 x 32
    // box each is 16 x 16. Each call builds a separate layout, so tests do not share one.
    return LayoutBuilder(L"QUARTERS")
        .Fill(L"red", At(0, 0), At(0, 0, 0.5f, 0.5f), Color::RED)
        .Fill(L"green", At(0, 0, 0.5f, 0.5f), At(0, 0, 1, 1), Color::GREEN)
        .Build();
}

class SubLayoutPixels : public layouttest::LayoutPixelTest {
protected:
    // Draws whatever m_Screen holds at the time of the call. Some tests replace it first.
    void DrawScreen()
    {
        Draw([&](qx::SpriteGraphics& graphics) {
            m_Screen->Draw(graphics, boost::shared_ptr<qx::TexturePack>(), 0, 0, kWidth, kHeight, 255);
        });
    }
    // Looks the sub-layout up in the current m_Screen, so a replacement screen must also name it
    // "panel" before this is used.
    SubLayout& Sub() { return *m_Screen->GetSubLayout(L"panel"); }

    // The box runs from (16, 8) to (48, 40).
    boost::shared_ptr<Layout> m_Screen = LayoutBuilder(L"SCREEN").Sub(L"panel", Quarters(), At(16, 8), At(48, 40)).Build();
};

TEST_F(SubLayoutPixels, TheReferencedLayoutIsLaidOutInTheBox)
{
    DrawScreen();
    // The 32 x 32 box is split at (32, 24), which makes (31, 23) the last red pixel. Column 48 is
    // the first one to the right of the box.
    Expect({
        {"red quarter", 17, 9, kRed},
        {"red quarter, last pixel", 31, 23, kRed},
        {"top-right quarter: empty", 40, 12, kBlack},
        {"green quarter", 40, 30, kGreen},
        {"left of the box", 15, 9, kBlack},
        {"right of the box", 48, 30, kBlack},
    });
}

TEST_F(SubLayoutPixels, TheNestedLayoutTurnsAboutThePivotOfTheBoxAndIsClippedToTheRegion)
{
    // Half a turn about the default pivot, the box's centre at (32, 24). The pixel at (40, 30)
    // then shows what was at (24, 18), which is red.
    m_Screen->SetEntityRotation(L"panel", 3.14159265f);
    DrawScreen();
    Expect({
        {"red turned to the bottom-right", 40, 30, kRed},
        {"green turned to the top-left", 20, 12, kGreen},
    });

    // Undoes the turn and moves the pivot to the top-left corner. At half scale the box shrinks to
    // (16, 8) to (32, 24) and its quarters meet at (24, 16), so (20, 12) is red and (28, 20)
    // green.
    m_Screen->SetEntityRotation(L"panel", 0.0f, 0.0f, 0.0f);
    m_Screen->SetEntityScale(L"panel", 0.5f);
    DrawScreen();
    Expect({
        {"half size about the top-left corner: red", 20, 12, kRed},
        {"half size: green", 28, 20, kGreen},
        {"half size: nothing where green was", 40, 30, kBlack},
    });

    // Back at full scale, the red quarter reaches (32, 24) again. The clip ends at (24, 16), so
    // (28, 20) can be black only because of the clip.
    m_Screen->SetEntityScale(L"panel", 1.0f);
    Sub().SetClipRegion(boost::make_shared<qx::ClipRectangle>(BaseRectangle<float>(16, 8, 8, 8)));
    DrawScreen();
    Expect({
        {"inside the clip", 20, 12, kRed},
        {"outside the clip", 28, 20, kBlack},
        {"outside the clip, green", 40, 30, kBlack},
    });
}

TEST_F(SubLayoutPixels, APackListReachesTheImagesOfTheNestedLayout)
{
    const auto icons = LayoutBuilder(L"ICONS").Image(L"icon", L"dot", At(0, 0, 0.5f, 0.5f), 4, 4).Build();
    m_Screen = LayoutBuilder(L"SCREEN").Sub(L"panel", icons, At(16, 8), At(48, 40)).Build();
    // The first pack has no images, so "dot" is found only if the search goes on to the second.
    const qx::layout::Layout::PackList packs = {support::TexturePackBuilder().Build(),
                                                support::TexturePackBuilder().Solid("dot", 4, 4, kGreen).Build()};
    Draw([&](qx::SpriteGraphics& graphics) { m_Screen->Draw(graphics, packs, 0, 0, kWidth, kHeight, 255); });
    Expect({
        {"the image at the centre of the box", 33, 25, kGreen},
        {"past the image", 37, 25, kBlack},
    });
    // The same draw with another mask. The target is cleared first, so green from the previous
    // draw cannot remain.
    Draw([&](qx::SpriteGraphics& graphics) { m_Screen->Draw(graphics, packs, 0, 0, kWidth, kHeight, 2); });
    EXPECT_EQ(PixelAt(33, 25), kBlack) << "the mask goes down with the packs";
}

TEST_F(SubLayoutPixels, ABoxGivenRightToLeftIsNotNormalised)
{
    // From (48, 8) to (16, 40): the width is -32, so the red quarter runs
    // from 48 back to 32.
    m_Screen = LayoutBuilder().Sub(L"panel", Quarters(), At(48, 8), At(16, 40)).Build();
    DrawScreen();
    // Half of -32 is -16, so the green quarter runs on from 32 back to 16 and covers (20, 30). Had
    // the corners been put in order, red would be on the left.
    Expect({
        {"red, mirrored to the right", 40, 12, kRed},
        {"left part of the top: empty", 20, 12, kBlack},
        {"green, mirrored to the left", 20, 30, kGreen},
    });
}

TEST_F(SubLayoutPixels, WithoutALayoutItDrawsAndAnswersNothing)
{
    m_Screen = LayoutBuilder().Sub(L"panel", boost::shared_ptr<Layout>(), At(16, 8), At(48, 40)).Build();
    DrawScreen();
    EXPECT_EQ(PixelAt(20, 12), kBlack);
    // Each of these calls walks into sub-layouts and has to pass over the null one.
    m_Screen->Update(0.1f, true);
    m_Screen->ResetPointerState(0);
    EXPECT_FALSE(m_Screen->Hit(0, 0, kWidth, kHeight, 20, 12));
    EXPECT_FALSE(m_Screen->GetEntity(L"red"));
    m_Screen->SetAlphaFactor(0.5f);
    // Cloning nothing leaves the reference null, and the duplicated screen still keeps its
    // sub-layout entity.
    Sub().CloneReferencedLayout();
    EXPECT_FALSE(Sub().referencedLayout());
    const auto copy = m_Screen->Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetEntities().size(), 1u);
}

TEST(SubLayout, TheHitBoxHoldsAllFourEdges)
{
    const auto sub = boost::make_shared<SubLayout>(Quarters());
    sub->GetVertices() = {At(10, 10), At(20, 20)};
    layouttest::ExpectContains(*sub, 100, 100, {
        {"top-left corner", 10, 10, true},
        {"bottom-right corner", 20, 20, true},
        {"half a pixel right", 20.5f, 15, false},
        {"one pixel above", 15, 9, false},
    });
    EXPECT_EQ(sub->GetWidth(0, 100), 10.0f);
    EXPECT_EQ(sub->GetHeight(0, 100), 10.0f);
    // A box needs both vertices. With one left, the hit test answers no and the width is zero,
    // even for the point where the remaining vertex lies.
    sub->GetVertices().pop_back();
    EXPECT_FALSE(sub->ContainsPoint(0, 0, 100, 100, 10, 10)) << "one vertex";
    EXPECT_EQ(sub->GetWidth(0, 100), 0.0f);
}

// A stored row layout with a text, shown through two sub-layouts, and a
// button inside the row that is itself a sub-layout of a stored layout.
struct SharedRows {
    // Declared from the inside out, because each layout is passed to the one after it and members
    // are initialised in declaration order.
    boost::shared_ptr<Layout> button = LayoutBuilder(L"BUTTON").Text(L"caption", At(0, 0), At(10, 10), L"OK").Build();
    boost::shared_ptr<Layout> row = LayoutBuilder(L"ROW")
                                        .Text(L"label", At(0, 0), At(10, 10), L"stored")
                                        .Sub(L"button", button, At(0, 0), At(5, 5))
                                        .Build();
    // Both entries refer to the same row object, so an edit made through one would show in the
    // other unless that one has been cloned.
    boost::shared_ptr<Layout> screen = LayoutBuilder(L"LIST")
                                           .Sub(L"first", row, At(0, 0), At(100, 20))
                                           .Sub(L"second", row, At(0, 20), At(100, 40))
                                           .Build();

    // The layout must hold a mutable text named "label", since the result of the lookup is used
    // without a check.
    String Label(const boost::shared_ptr<Layout>& layout) const
    {
        return layout->GetEntity<MutableText>(L"label")->text;
    }
};

TEST(SubLayout, ACloneChangesOnlyThisSubLayout)
{
    SharedRows rows;
    const boost::shared_ptr<SubLayout> first = rows.screen->GetSubLayout(L"first");
    first->CloneReferencedLayout();
    ASSERT_TRUE(first->referencedLayout());
    EXPECT_NE(first->referencedLayout(), rows.row);

    // "first" now shows a layout of its own, so the stored row and "second", which still shares
    // it, keep their text.
    first->referencedLayout()->SetMutableText(L"label", L"mine");
    EXPECT_EQ(rows.Label(first->referencedLayout()), String(L"mine"));
    EXPECT_EQ(rows.Label(rows.row), String(L"stored"));
    EXPECT_EQ(rows.Label(rows.screen->GetSubLayout(L"second")->referencedLayout()), String(L"stored"));

    // The clone's own sub-layouts are private too.
    first->referencedLayout()->SetMutableText(L"caption", L"Go");
    EXPECT_EQ(rows.button->GetEntity<MutableText>(L"caption")->text, String(L"OK"));

    // A second clone copies the first.
    const boost::shared_ptr<Layout> before = first->referencedLayout();
    first->CloneReferencedLayout();
    EXPECT_NE(first->referencedLayout(), before);
    EXPECT_EQ(rows.Label(first->referencedLayout()), String(L"mine"));
}

TEST(SubLayout, DuplicatingLeavesTheSourceAloneAndGivesTheCopyADeepCopy)
{
    SharedRows rows;
    const boost::shared_ptr<SubLayout> first = rows.screen->GetSubLayout(L"first");
    // The callback and the anchor offset are set to show the difference: the copy drops the first
    // and keeps the second.
    first->onTap = [] {};
    first->SetAnchorOffset(0.5f, 0);

    const auto copy = boost::dynamic_pointer_cast<SubLayout>(first->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(first->referencedLayout(), rows.row) << "the source still shows the stored layout";
    ASSERT_TRUE(copy->referencedLayout());
    EXPECT_NE(copy->referencedLayout(), rows.row);
    EXPECT_EQ(copy->referencedLayout()->GetId(), String(L"ROW"));
    EXPECT_FALSE(copy->onTap);
    EXPECT_EQ(copy->GetAnchorOffsetX(), 0.5f);

    // One text is in the row and the other a level deeper, in the button, so both levels of the
    // copy are shown to be separate from the stored layouts.
    copy->referencedLayout()->SetMutableText(L"label", L"copy");
    copy->referencedLayout()->SetMutableText(L"caption", L"copy");
    EXPECT_EQ(rows.Label(rows.row), String(L"stored"));
    EXPECT_EQ(rows.button->GetEntity<MutableText>(L"caption")->text, String(L"OK"));
    EXPECT_EQ(rows.row->GetSubLayout(L"button")->referencedLayout(), rows.button)
        << "nothing under the source was swapped";
}

TEST(SubLayout, ResetLeavesTheReferencedLayoutAlone)
{
    SharedRows rows;
    const boost::shared_ptr<SubLayout> first = rows.screen->GetSubLayout(L"first");
    first->SetAnchorOffset(1, 1);
    // Changes the stored row directly. A Reset that went down into it would make the label visible
    // again and empty its text.
    rows.row->SetEntityVisible(L"label", false);
    first->Reset();
    EXPECT_EQ(first->GetAnchorOffsetX(), 0.0f);
    EXPECT_FALSE(rows.row->GetEntity(L"label")->visible);
    EXPECT_EQ(rows.Label(rows.row), String(L"stored"));
}

}  // namespace
