/*
 * Checks a fog's defaults and that its setters keep values without changing them.
 */
#include "microedition/m3g/Fog.h"

#include <gtest/gtest.h>

namespace {

TEST(FogTest, NewFogIsLinearFromZeroToOne)
{
    m3g::Fog fog;
    EXPECT_EQ(m3g::Fog::LINEAR, fog.GetMode());
    // Pins the number behind LINEAR as well as the name.
    EXPECT_EQ(81, fog.GetMode());
    EXPECT_EQ(1.0f, fog.GetDensity());
    EXPECT_EQ(0.0f, fog.GetNearDistance());
    EXPECT_EQ(1.0f, fog.GetFarDistance());
    EXPECT_EQ(0, fog.GetColor());
}

TEST(FogTest, SettersStoreValuesAsGiven)
{
    m3g::Fog fog;
    fog.SetMode(m3g::Fog::EXPONENTIAL);
    fog.SetDensity(0.05f);
    fog.SetLinear(10, 200);
    // The top bit is set, so the word is negative as an int and must come back with the same bits.
    fog.SetColor(static_cast<int>(0xFF8040C0u));
    EXPECT_EQ(80, fog.GetMode());
    EXPECT_EQ(0.05f, fog.GetDensity());
    EXPECT_EQ(10.0f, fog.GetNearDistance());
    EXPECT_EQ(200.0f, fog.GetFarDistance());
    EXPECT_EQ(static_cast<int>(0xFF8040C0u), fog.GetColor());
}

}  // namespace
