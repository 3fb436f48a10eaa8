/*
 * Checks that a helper point resolves its one vertex to a position in a given area, is never hit
 * there, survives duplication without its callback, and can be asked for by name through a layout.
 */
#include "qx/layout/HelperPoint.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "qx/layout/Layout.h"
#include "support/LayoutBuilder.h"

namespace {

using qx::layout::HelperPoint;
using support::At;

TEST(HelperPoint, IsAPointThatHoldsNoTapAndCopiesAsAPoint)
{
    const auto point = boost::make_shared<HelperPoint>();
    point->GetVertices() = {At(4, -4, 0.5f, 1)};
    point->SetId(L"spot");
    // The callback rules out its absence as the reason for the missed hit below, and gives the
    // copy something to leave behind.
    point->onTap = [] {};

    EXPECT_TRUE(point->IsPoint());
    EXPECT_FALSE(point->IsRectangle());
    // Anchor times size plus offset: 0.5 * 100 + 4 = 54 and 1 * 50 - 4 = 46.
    EXPECT_EQ(point->GetRect(0, 0, 100, 50), qx::BaseRectangle<float>(54, 46, 0, 0));
    EXPECT_FALSE(point->ContainsPoint(0, 0, 100, 50, 54, 46));

    const auto copy = boost::dynamic_pointer_cast<HelperPoint>(point->Duplicate());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetId(), qx::String(L"spot"));
    EXPECT_EQ(copy->GetRect(0, 0, 100, 50), qx::BaseRectangle<float>(54, 46, 0, 0));
    EXPECT_FALSE(copy->onTap);
}

TEST(HelperPoint, ItsPositionComesFromTheLayoutByName)
{
    const auto layout = support::LayoutBuilder().Point(L"corner", At(-8, 8, 1, 0)).Rect(L"box", At(1, 1), At(2, 2)).Build();
    // The area's origin is added too: 10 + 320 - 8 = 322 and 20 + 0 + 8 = 28.
    const auto at = layout->GetHelperPointPosition(L"corner", 10, 20, 320, 240);
    EXPECT_EQ(at.getX(), 322.0f);
    EXPECT_EQ(at.getY(), 28.0f);
    // A rectangle is no helper point; a missing name is the origin.
    EXPECT_EQ(layout->GetHelperPointPosition(L"box", 0, 0, 10, 10).getX(), 0.0f);
    EXPECT_EQ(layout->GetHelperPointPosition(L"nothing", 0, 0, 10, 10).getY(), 0.0f);
}

}  // namespace
