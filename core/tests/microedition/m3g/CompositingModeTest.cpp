/*
 * Checks a compositing mode's defaults, its list of blending modes, its fixed-point storage and
 * its duplicate. Alpha threshold and depth offset go in as floats, are held as 16.16 numbers and
 * are converted back on reading, so a value read back can differ slightly from the one set.
 */
#include "microedition/m3g/CompositingMode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "microedition/ReferenceCountedPointer.h"

namespace {

using ModePtr = midp::ReferenceCountedPointer<m3g::CompositingMode>;

TEST(CompositingModeTest, NewModeDefaults)
{
    ModePtr mode(new m3g::CompositingMode());
    EXPECT_EQ(68, mode->GetBlending());
    EXPECT_EQ(0.0f, mode->GetAlphaThreshold());
    EXPECT_TRUE(mode->IsDepthTestEnabled());
    EXPECT_TRUE(mode->IsDepthWriteEnabled());
    EXPECT_TRUE(mode->IsColorWriteEnabled());
    EXPECT_TRUE(mode->IsAlphaWriteEnabled());
    EXPECT_EQ(0.0f, mode->GetDepthOffsetFactor());
    EXPECT_EQ(0.0f, mode->GetDepthOffsetUnits());
    EXPECT_EQ(6, mode->GetM3GUniqueClassID());
}

TEST(CompositingModeTest, OnlyTheListedModesBlend)
{
    for (int mode = 60; mode <= 90; ++mode) {
        // The default, 68, is not a blending mode although it lies inside the first range. The
        // loop starts and ends outside both ranges, so their edges are tested from either side.
        const bool listed = (mode >= 64 && mode <= 71 && mode != 68) || (mode >= 80 && mode <= 87);
        EXPECT_EQ(listed, m3g::CompositingMode::IsBlendingMode(mode)) << mode;
    }
    ModePtr mode(new m3g::CompositingMode());
    // The setter stores an unlisted value unchanged; whether it blends is for IsBlendingMode to
    // say.
    mode->SetBlending(75);
    EXPECT_EQ(75, mode->GetBlending());
    EXPECT_FALSE(m3g::CompositingMode::IsBlendingMode(mode->GetBlending()));
}

TEST(CompositingModeTest, FixedPointFieldsTruncateTowardZero)
{
    struct Case {
        float value;
        int fixed;
        float readBack;
    };
    // One third times 65536 is 21845.33 and is stored as 21845. Its negative gives -21845, where
    // rounding down would give -21846. The upper limit reads back as 32768, because INT_MAX
    // becomes 2147483648 as a float.
    const Case cases[] = {
        {0.5f, 32768, 0.5f},
        {0.0f, 0, 0.0f},
        {1.0f, 65536, 1.0f},
        {1.0f / 3.0f, 21845, 21845.0f / 65536.0f},
        {-1.0f / 3.0f, -21845, -21845.0f / 65536.0f},
        // Values no 16.16 number holds stay at the ends of the range (NaN
        // and the infinities are refused: NonFiniteSetterTest).
        {1e20f, std::numeric_limits<int>::max(), static_cast<float>(std::numeric_limits<int>::max()) / 65536.0f},
        {-1e20f, std::numeric_limits<int>::min(), -32768.0f},
    };
    for (const Case& c : cases) {
        ModePtr mode(new m3g::CompositingMode());
        mode->SetAlphaThreshold(c.value);
        EXPECT_EQ(c.fixed, mode->GetAlphaThresholdFixed()) << c.value;
        EXPECT_EQ(c.readBack, mode->GetAlphaThreshold()) << c.value;
        mode->SetDepthOffset(c.value, -c.value);
        EXPECT_EQ(c.readBack, mode->GetDepthOffsetFactor()) << c.value;
    }
}

TEST(CompositingModeTest, DuplicateCopiesEveryField)
{
    ModePtr mode(new m3g::CompositingMode());
    // Every value set here differs from its default, so a field left out of the copy would show.
    mode->SetBlending(82);
    mode->SetAlphaThreshold(0.25f);
    mode->SetDepthTestEnable(false);
    mode->SetDepthWriteEnable(false);
    mode->SetColorWriteEnable(false);
    mode->SetAlphaWriteEnable(false);
    mode->SetDepthOffset(-1.0f, 2.0f);
    ModePtr copy(static_cast<m3g::CompositingMode*>(mode->Duplicate()));
    EXPECT_EQ(82, copy->GetBlending());
    EXPECT_EQ(0.25f, copy->GetAlphaThreshold());
    EXPECT_FALSE(copy->IsDepthTestEnabled());
    EXPECT_FALSE(copy->IsDepthWriteEnabled());
    EXPECT_FALSE(copy->IsColorWriteEnabled());
    EXPECT_FALSE(copy->IsAlphaWriteEnabled());
    EXPECT_EQ(-1.0f, copy->GetDepthOffsetFactor());
    EXPECT_EQ(2.0f, copy->GetDepthOffsetUnits());
}

}  // namespace
