/*
 * Checks the settings a new PolygonMode reports and that a duplicate takes over changed ones.
 */
#include "microedition/m3g/PolygonMode.h"

#include <gtest/gtest.h>

#include "microedition/ReferenceCountedPointer.h"

namespace {

using ModePtr = midp::ReferenceCountedPointer<m3g::PolygonMode>;

TEST(PolygonModeTest, NewModeCullsBackFacesWoundCounterClockwise)
{
    ModePtr mode(new m3g::PolygonMode());
    // Plain numbers are used instead of the named constants, so renumbering a constant makes this
    // test fail.
    EXPECT_EQ(160, mode->GetCulling());
    EXPECT_EQ(168, mode->GetWinding());
    EXPECT_FALSE(mode->IsTwoSidedLightingEnabled());
    EXPECT_FALSE(mode->IsLocalCameraLightingEnabled());
    EXPECT_FALSE(mode->IsPerspectiveCorrectionEnabled());
    EXPECT_EQ(8, mode->GetM3GUniqueClassID());
    EXPECT_EQ(161, m3g::PolygonMode::CULL_FRONT);
    EXPECT_EQ(162, m3g::PolygonMode::CULL_NONE);
    EXPECT_EQ(169, m3g::PolygonMode::WINDING_CW);
}

TEST(PolygonModeTest, DuplicateCopiesEveryField)
{
    ModePtr mode(new m3g::PolygonMode());
    // Each value set here differs from the default in the test above (162 against 160, 169 against
    // 168, true against false), so a field left out of the copy would show its default.
    mode->SetCulling(162);
    mode->SetWinding(169);
    mode->SetTwoSidedLightingEnable(true);
    mode->SetLocalCameraLightingEnable(true);
    mode->SetPerspectiveCorrectionEnable(true);
    ModePtr copy(static_cast<m3g::PolygonMode*>(mode->Duplicate()));
    EXPECT_EQ(162, copy->GetCulling());
    EXPECT_EQ(169, copy->GetWinding());
    EXPECT_TRUE(copy->IsTwoSidedLightingEnabled());
    EXPECT_TRUE(copy->IsLocalCameraLightingEnabled());
    EXPECT_TRUE(copy->IsPerspectiveCorrectionEnabled());
}

}  // namespace
