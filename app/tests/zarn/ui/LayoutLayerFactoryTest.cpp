#include "zarn/ui/LayoutLayerFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/IEventListener.h"
#include "zarn/ui/SwipeEvent.h"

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

// Records its calls; may remove a listener (itself or another) when called.
struct RemovingListener : public qx::IEventListener {
    bool OnEvent(const qx::Event&) override
    {
        ++calls;
        if (factory && remove)
            factory->RemoveEventListener(remove);
        return true;
    }
    int calls = 0;
    LayoutLayerFactory* factory = nullptr;
    qx::IEventListener* remove = nullptr;
};

TEST(LayoutLayerFactoryTest, ListenersAddedTwiceAreCalledOnceAndRemovedOnesNoMore)
{
    LayoutLayerFactory factory;
    RemovingListener first;
    RemovingListener second;
    RemovingListener third;
    factory.AddEventListener(&first);
    factory.AddEventListener(&second);
    factory.AddEventListener(&first);
    factory.AddEventListener(&third);
    factory.AddEventListener(nullptr);
    // The first (now second in the list) removes itself and the third.
    first.factory = &factory;
    first.remove = &first;
    const SwipeDownStartedEvent swipe(0, 0.0f, 0.0f);
    factory.PostEvent(swipe);
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ(1, second.calls);
    EXPECT_EQ(1, third.calls);
    // Now before the third, the first removes it: it is not called.
    first.remove = &third;
    factory.AddEventListener(&first);
    factory.AddEventListener(&third);
    factory.PostEvent(swipe);
    EXPECT_EQ(2, first.calls);
    EXPECT_EQ(2, second.calls);
    EXPECT_EQ(1, third.calls);
    factory.RemoveEventListener(&first);
    factory.RemoveEventListener(&second);
    factory.PostEvent(swipe);
    EXPECT_EQ(2, first.calls);
    EXPECT_EQ(2, second.calls);
}

}  // namespace
}  // namespace ui
}  // namespace zarn
