/*
 * Checks a background's initial clear settings and that its setters store what they are given.
 */
#include "microedition/m3g/Background.h"

#include <gtest/gtest.h>

namespace {

TEST(BackgroundTest, NewBackgroundClearsBothBuffersInBlack)
{
    m3g::Background background;
    EXPECT_EQ(0, background.GetColor());
    EXPECT_TRUE(background.IsColorClearEnabled());
    EXPECT_TRUE(background.IsDepthClearEnabled());

    // Each value differs from the default checked above, so a setter without effect would fail.
    background.SetColor(0x11223344);
    background.SetColorClearEnable(false);
    background.SetDepthClearEnable(false);
    EXPECT_EQ(0x11223344, background.GetColor());
    EXPECT_FALSE(background.IsColorClearEnabled());
    EXPECT_FALSE(background.IsDepthClearEnabled());
}

}  // namespace
