/*
 * Tests the background layer at two levels: its background object's properties, and what OnDraw
 * sends to a renderer. One test draws into a 16 x 8 GL target and reads pixels back; the others
 * use a recording renderer whose call list shows order. The minimap renderer is set through a
 * static function, so tests share it and must put it back.
 */
#include "zarn/layers/ZARNBackgroundLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "microedition/m3g/Background.h"
#include "support/GLRendererTarget.h"
#include "support/RecordingRenderer.h"

namespace {

using zarn::layers::ZARNBackgroundLayer;

// Restores the process's minimap renderer when a test ends.
struct MinimapRendererScope {
    // Sets an empty function, not a remembered one. The test's lambda captures locals by
    // reference, so leaving it installed would let a later OnDraw call into a finished test.
    ~MinimapRendererScope() { ZARNBackgroundLayer::SetMinimapRenderer(ZARNBackgroundLayer::MinimapRenderer()); }
};

TEST(ZARNBackgroundLayer, IsABackgroundLayerOfItsColourThatClearsDepth)
{
    ZARNBackgroundLayer layer(qx::Color(255, 128, 0, 255));
    EXPECT_STREQ(layer.GetName(), "BackgroundLayer");
    // The colour packs as ARGB, while the pixel checks further down expect the same colour as
    // RGBA, 0xFF8000FF.
    EXPECT_EQ(static_cast<uint32_t>(layer.GetBackground()->GetColor()), 0xFFFF8000u);
    EXPECT_TRUE(layer.GetBackground()->IsDepthClearEnabled());
}

TEST(ZARNBackgroundLayer, ClearsTheFrameBufferToItsColour)
{
    auto target = support::GLRendererTarget::Create(16, 8);
    ASSERT_TRUE(target) << "no headless GL context";
    ZARNBackgroundLayer(qx::Color(255, 128, 0, 255)).OnDraw(target->GetRenderer());
    support::ExpectPixels(*target, {{"top left", 0, 0, 0xFF8000FFu},
                                    {"centre", 8, 4, 0xFF8000FFu},
                                    {"bottom right", 15, 7, 0xFF8000FFu}});
    ZARNBackgroundLayer(qx::Color::BLACK).OnDraw(target->GetRenderer());
    support::ExpectPixels(*target, {{"black", 3, 3, 0x000000FFu}});
}

// The HUD's minimap is rendered into its texture before the frame is
// cleared, with the renderer the frame draws with.
TEST(ZARNBackgroundLayer, RendersTheMinimapTextureBeforeClearing)
{
    MinimapRendererScope scope;
    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    const m3g::Renderer* handed = nullptr;
    ZARNBackgroundLayer::SetMinimapRenderer([&](const boost::intrusive_ptr<m3g::Renderer>& r) {
        handed = r.get();
        renderer->calls.push_back("minimap");
    });
    ZARNBackgroundLayer(qx::Color::BLACK).OnDraw(renderer);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"minimap", "clear"}));
    EXPECT_EQ(handed, renderer.get());
}

TEST(ZARNBackgroundLayer, WithoutARaceOnlyClears)
{
    // Relies on no minimap renderer being set, which the scope in the test above ensures.
    boost::intrusive_ptr<support::RecordingRenderer> renderer(new support::RecordingRenderer());
    ZARNBackgroundLayer(qx::Color::BLACK).OnDraw(renderer);
    EXPECT_EQ(renderer->calls, (std::vector<std::string>{"clear"}));
}

}  // namespace
