/*
 * Checks a layer on its own, without a stack: its default answers, and how an orientation sets its
 * size. SetOrientation works out width and height from the screen size and the angle, stores them
 * and sends the layer a resize event with the same numbers; an empty orientation changes nothing.
 */
#include "qx/Layer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/EngineEvents.h"
#include "qx/LayerResizeEvent.h"
#include "qx/Orientation.h"

namespace {

class PlainLayer : public qx::Layer {
public:
    PlainLayer() : Layer("plain") {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override {}
};

// Keeps the sizes carried by resize events, in order of arrival, and lets other events pass
// without recording them.
class ResizeRecordingLayer : public PlainLayer {
public:
    bool OnEvent(const qx::Event& event) override
    {
        if (const auto* resize = dynamic_cast<const qx::LayerResizeEvent*>(&event))
            sizes.push_back({resize->GetWidth(), resize->GetHeight()});
        return false;
    }
    std::vector<std::pair<int32_t, int32_t>> sizes;
};

TEST(LayerTest, DefaultsLeaveEverythingToOtherLayers)
{
    PlainLayer layer;
    EXPECT_STREQ(layer.GetName(), "plain");
    EXPECT_FALSE(layer.OnEvent(qx::LayerExposeEvent()));
    EXPECT_FALSE(layer.OnUpdate(qx::Timestep(16)));
    EXPECT_FALSE(layer.IsOpaque());
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_TRUE(layer.ReceivesEvents());
    EXPECT_EQ(layer.GetWidth(), 0);
    EXPECT_EQ(layer.GetHeight(), 0);
    EXPECT_EQ(layer.GetLayerStack(), nullptr);

    layer.SetVisible(false);
    EXPECT_FALSE(layer.IsVisible());
    // Hiding alone is enough to stop events, as the default answer follows visibility.
    EXPECT_FALSE(layer.ReceivesEvents());
}

TEST(LayerTest, AnOrientationResizesTheLayerAndTellsIt)
{
    ResizeRecordingLayer layer;
    // 768 by 1024 at 90 degrees is swapped to 1024 by 768; at 180 it is back to 768 by 1024.
    layer.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 90));
    layer.SetOrientation(boost::make_shared<qx::Orientation>(768, 1024, 180));
    EXPECT_EQ(layer.GetWidth(), 768);
    EXPECT_EQ(layer.GetHeight(), 1024);
    EXPECT_EQ(layer.sizes, (std::vector<std::pair<int32_t, int32_t>>{{1024, 768}, {768, 1024}}));

    // No orientation yet: the size stays and nothing is sent.
    layer.SetOrientation(boost::shared_ptr<qx::Orientation>());
    EXPECT_EQ(layer.GetWidth(), 768);
    EXPECT_EQ(layer.sizes.size(), 2u);
}

}  // namespace
