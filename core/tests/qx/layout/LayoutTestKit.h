#pragma once
// What the layout tests share: colours as the frame buffer reads them
// back, a fixture that draws through the sprite renderer onto a headless
// GLES 1.1 target, and a switch that lets the "layout" channel's lines
// reach standard error for the duration of a test.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qx/layout/Entity.h"
#include "qx/layout/LayoutLog.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"

namespace layouttest {

// 0xRRGGBBAA, as the target reads pixels back.
constexpr uint32_t kBlack = 0x000000FFu;
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0x00FF00FFu;
constexpr uint32_t kBlue = 0x0000FFFFu;
constexpr uint32_t kYellow = 0xFFFF00FFu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The channel is off outside its debug-menu switch: tests of refusals
// turn it on while they run.
class LayoutChannelOn {
public:
    LayoutChannelOn() : m_Was(qx::layout::traceLayout.IsEnabled()) { qx::layout::traceLayout.SetEnabled(true); }
    ~LayoutChannelOn() { qx::layout::traceLayout.SetEnabled(m_Was); }

private:
    bool m_Was;
};

// One point of a hit-test table.
struct PointCase {
    const char* name;
    float x;
    float y;
    bool inside;
};

// ContainsPoint of the entity laid out in (0, 0, width, height) at every
// point of the table, each failure named by its label.
inline void ExpectContains(qx::layout::Entity& entity, float width, float height, const std::vector<PointCase>& cases)
{
    for (const PointCase& c : cases)
        EXPECT_EQ(entity.ContainsPoint(0, 0, width, height, c.x, c.y), c.inside) << c.name;
}

class LayoutPixelTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override
    {
        m_Target = support::GLRendererTarget::Create(kWidth, kHeight);
        ASSERT_TRUE(m_Target) << "no headless GL context";
    }

    // Clears to opaque black and draws as a sprite layer does.
    void Draw(const std::function<void(qx::SpriteGraphics&)>& draw) { support::DrawSpriteLayer(*m_Target, draw); }
    void Expect(const std::vector<support::PixelExpectation>& points) const
    {
        support::ExpectPixels(*m_Target, points);
    }
    uint32_t PixelAt(int x, int y) const { return m_Target->PixelAt(x, y); }

    std::unique_ptr<support::GLRendererTarget> m_Target;
};

}  // namespace layouttest
