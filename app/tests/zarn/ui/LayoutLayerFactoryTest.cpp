#include "zarn/ui/LayoutLayerFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarn {
namespace ui {
namespace {

TEST(LayoutLayerFactoryTest, TheScreenHistoryAppendsNewScreensAndCutsBackToAKnownOne)
{
    const struct {
        const char* name;
        std::vector<int> shown;
        LayoutLayerFactory::ScreenHistory history;
    } cases[] = {
        {"in order", {16, 17, 6}, {16, 17, 6}},
        {"back to the first", {16, 17, 6, 16}, {16}},
        {"back to the middle", {16, 17, 6, 17}, {16, 17}},
        {"the same twice", {16, 16}, {16}},
        {"back then on", {16, 17, 16, 20}, {16, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutLayerFactory factory;
        for (int screen : c.shown)
            factory.ChangedToScreen(screen);
        EXPECT_EQ(c.history, factory.GetScreenHistory());
    }
}

TEST(LayoutLayerFactoryTest, AMissingPackOrLayoutDatabaseLoadsNothing)
{
    LayoutLayerFactory factory;
    EXPECT_FALSE(factory.LoadTexturePack(qx::String(L"/published/texturepacks_ui/none.m3g")));
    EXPECT_FALSE(factory.GetTexturePack(qx::String(L"/published/texturepacks_ui/none.m3g")));
    EXPECT_FALSE(factory.LoadLayoutData(qx::String(L"/published/layoutdata/none.xml.sb")));
}

}  // namespace
}  // namespace ui
}  // namespace zarn
