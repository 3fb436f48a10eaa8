// The colour picker's gradient bands on real pixels of a headless GL
// context: the painters of CarSelectLayoutLayer drawing straight into it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "qx/SpriteGraphics.h"
#include "qx/SpriteGraphicsLayer.h"
#include "support/GLRendererTarget.h"
#include "zarn/ui/CarSelectLayoutLayer.h"
#include "zarn/ui/Slider.h"

namespace zarn {
namespace ui {
namespace {

constexpr int kBandsWidth = 128;
constexpr int kBandsHeight = 64;

class CarSelectBandsPixelTest : public ::testing::Test {
protected:
    // The layer paints through bound sprite graphics, so the target, its clear colour and a
    // projection of the target's size come first, then the binding. An assertion that fails here
    // ends SetUp, but gtest still calls TearDown.
    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(kBandsWidth, kBandsHeight);
        ASSERT_TRUE(m_Target) << "no headless GL context";
        const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& renderer = m_Target->GetRenderer();
        boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
        // Opaque black as ARGB; PixelAt gives RGBA, so untouched pixels read 0x000000FF.
        background->SetColor(static_cast<int>(0xFF000000u));
        renderer->Clear(background.get());
        m_Camera.reset(new m3g::Camera());
        m_Camera->SetGeneric(qx::SpriteGraphicsLayer::GetProjection(kBandsWidth, kBandsHeight));
        renderer->SetCamera(m_Camera.get(), nullptr);
        m_Sprites.reset(new qx::SpriteGraphics());
        m_Sprites->Bind(renderer);
        CarSelectServices services;
        services.clock = [] { return int64_t(0); };
        m_Layer = boost::make_shared<CarSelectLayoutLayer>(37, services);
    }
    // m_Sprites is null when SetUp stopped for want of a context. Unbinding comes first, while the
    // target whose renderer was bound still exists.
    void TearDown() override
    {
        if (m_Sprites)
            m_Sprites->Unbind();
        m_Target.reset();
        m_Sprites.reset();
    }

    // Each channel within 8 of the expected.
    void ExpectNear(int x, int y, uint32_t rgb) const
    {
        const uint32_t pixel = m_Target->PixelAt(x, y);
        // The pixel is RGBA and rgb has no alpha, so the same channel lies 8 bits lower in rgb:
        // red is at 24 in one and at 16 in the other.
        for (int shift : {24, 16, 8}) {
            const int got = static_cast<int>((pixel >> shift) & 0xFFu);
            const int want = static_cast<int>((rgb >> (shift - 8)) & 0xFFu);
            EXPECT_LE(std::abs(got - want), 8) << "at " << x << ", " << y << ": " << std::hex << pixel;
        }
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
    boost::intrusive_ptr<m3g::Camera> m_Camera;
    std::unique_ptr<qx::SpriteGraphics> m_Sprites;
    boost::shared_ptr<CarSelectLayoutLayer> m_Layer;
};

TEST_F(CarSelectBandsPixelTest, HueBandRunsRedYellowGreenCyanBlueMagentaRedAndOverdraws)
{
    // 100 wide: rectangles of 17, the last reaching 2 past the band.
    m_Layer->DrawHueSlider(*m_Sprites, 0.0f, 0.0f, 100.0f, 10.0f, Slider::Horizontal);
    // Reading back comes after the flush, so that nothing drawn is still waiting.
    m_Sprites->Flush();
    const struct {
        int x;
        uint32_t rgb;
    } probes[] = {{0, 0xFF0000u}, {17, 0xFFFF00u}, {34, 0x00FF00u}, {51, 0x00FFFFu}, {68, 0x0000FFu}, {85, 0xFF00FFu}};
    // Each probe is the first pixel of a rectangle. Its centre lies half a pixel in, which is 0.5
    // / 17 * 255, about 7.5 off the pure colour, so a tolerance much below 8 could fail.
    for (const auto& p : probes)
        ExpectNear(p.x, 5, p.rgb);
    // The six rectangles end at 102, so column 101 is still painted and 102 is the first untouched
    // one.
    EXPECT_NE(0x000000FFu, m_Target->PixelAt(101, 5)) << "the overdraw";
    EXPECT_EQ(0x000000FFu, m_Target->PixelAt(102, 5));
    EXPECT_EQ(0x000000FFu, m_Target->PixelAt(50, 10)) << "the band's height";
}

TEST_F(CarSelectBandsPixelTest, SaturationAndValueBandsRunFromTheirNearToTheirFarColour)
{
    m_Layer->DrawSatSlider(*m_Sprites, 0.0f, 0.0f, 100.0f, 10.0f, Slider::Horizontal);
    m_Layer->DrawValueSlider(*m_Sprites, 0.0f, 20.0f, 100.0f, 10.0f, Slider::Horizontal);
    // Vertical bands run downwards: near colour at row 0, far colour at row 59 of 60.
    m_Layer->DrawValueSlider(*m_Sprites, 110.0f, 0.0f, 10.0f, 60.0f, Slider::Vertical);
    m_Sprites->Flush();
    // The hue is 0: white to red.
    ExpectNear(0, 5, 0xFFFFFFu);
    ExpectNear(99, 5, 0xFF0000u);
    ExpectNear(0, 25, 0x000000u);
    ExpectNear(99, 25, 0xFFFFFFu);
    ExpectNear(115, 0, 0x000000u);
    ExpectNear(115, 59, 0xFFFFFFu);
}

}  // namespace
}  // namespace ui
}  // namespace zarn
