/*
 * Checks the value that carries a light's colour together with a weight saying how far the
 * environment's tint applies to it. Such a point is made from a node or blended from two, and then
 * turned into a final colour by applying a tint.
 */
#include "zarn/track/AmbientLightingPointInfo.h"

#include <gtest/gtest.h>

#include "zarn/track/AmbientLightingNodeComponent.h"

namespace zarn {
namespace lighting {
namespace {

using LightPtr = qx::componentsold::component_ptr<AmbientLightingNodeComponent>;

TEST(AmbientLightingPointInfoTest, NodesBlendTheirColoursAndTintWeights)
{
    AmbientLightingNodeComponent untinted;
    untinted.colour = qx::Color(0, 100, 200, 255);
    untinted.noEnvironmentTint = true;
    AmbientLightingNodeComponent tinted;
    tinted.colour = qx::Color(100, 100, 0, 255);

    // A quarter of the way from the first node to the second: red 0 to 100 gives 25, blue 200 to 0
    // gives 150, equal greens stay at 100, and the weight goes from 0 to 0.25.
    const AmbientLightingPointInfo quarter =
        AmbientLightingPointInfo::Lerp(LightPtr(&untinted), LightPtr(&tinted), 0.25f);
    EXPECT_FLOAT_EQ(0.25f, quarter.tint);
    EXPECT_EQ(qx::Color(25, 100, 150, 255), quarter.colour);

    // A single node gives weight 0 when it refuses the tint and 1 otherwise.
    EXPECT_FLOAT_EQ(0.0f, AmbientLightingPointInfo(&untinted).tint);
    EXPECT_FLOAT_EQ(1.0f, AmbientLightingPointInfo(&tinted).tint);
    EXPECT_EQ(tinted.colour, AmbientLightingPointInfo(&tinted).colour);
}

TEST(AmbientLightingPointInfoTest, TheEnvironmentTintAppliesByTheTintWeight)
{
    const qx::Color grey(128, 128, 128, 255);
    // The weight blends between the plain colour and the fully tinted one. Blue shows the
    // rounding: midway between 50 and 25 is 37.5, which is cut to 37.
    const struct {
        float tint;
        qx::Color expected;
    } cases[] = {{0.5f, qx::Color(150, 75, 37, 255)},
                 {0.0f, qx::Color(200, 100, 50, 255)},
                 {1.0f, qx::Color(100, 50, 25, 255)}};
    for (const auto& c : cases) {
        const AmbientLightingPointInfo point(qx::Color(200, 100, 50, 255), c.tint);
        EXPECT_EQ(c.expected.GetARGB(), point.ApplyEnvironmentTint(grey).GetARGB()) << c.tint;
    }
    EXPECT_EQ(qx::String(L"R 200 G 100 B 50 T 0.500000"),
              AmbientLightingPointInfo(qx::Color(200, 100, 50, 255), 0.5f).ToDebugString());
}

}  // namespace
}  // namespace lighting
}  // namespace zarn
