#pragma once
// A plain skin whose font is a FakeFont (boxes and advances the tests set)
// and a headless GL target its widgets are drawn on through a sprite layer,
// as a UI layer draws them, for pixel checks in layer points. The widget
// kit's test widgets and touch sender come with it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <boost/make_shared.hpp>

#include "qx/GlyphBuffer.h"
#include "qx/SpriteGraphics.h"
#include "qx/scene2d/Node.h"
#include "qx/ui/plain/PlainSkin.h"
#include "support/FakeFont.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

#include "../WidgetTestKit.h"

namespace plaintest {

// 0xRRGGBBAA, as the target reads pixels back.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kDarkGray = 0x404040FFu;
constexpr uint32_t kPaleYellow = 0xFFFFC8FFu;
constexpr uint32_t kLightGray = 0xE6E6E6FFu;

class PlainSkinFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        skin.font = font;
        m_Target = support::GLRendererTarget::Create(kWidth, kHeight);
        ASSERT_TRUE(m_Target) << "no headless GL context";
    }
    void TearDown() override
    {
        m_Target.reset();
        // The shared sprite renderer keeps its glyph pages for the process;
        // the next test's fake font must not find this one's glyphs.
        qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
    }

    // Clears the target to opaque black and draws the node as its layer's
    // tree would; notes the font left current right after it.
    void Draw(qx::scene2d::Node& node)
    {
        support::DrawSpriteLayer(*m_Target, [&](qx::SpriteGraphics& graphics) {
            node.OnDraw(graphics);
            fontAfterDraw = graphics.GetAttribute().font;
        });
    }
    const support::GLRendererTarget& Target() const { return *m_Target; }

    boost::shared_ptr<qx::testsupport::FakeFont> font = boost::make_shared<qx::testsupport::FakeFont>();
    qx::ui::plain::PlainSkin skin;
    boost::shared_ptr<qx::IFont> fontAfterDraw;

private:
    std::unique_ptr<support::GLRendererTarget> m_Target;
};

}  // namespace plaintest
