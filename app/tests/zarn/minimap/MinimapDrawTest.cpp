// The minimap on screen: its scene rendered into its texture on the
// headless context and drawn through the circle mask, faded by its alpha.
#include "zarn/minimap/Minimap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <boost/make_shared.hpp>

#include "MinimapIconFixture.h"
#include "general/rendering/RenderToImage.h"
#include "qx/Task.h"
#include "support/GLRendererTarget.h"
#include "support/SpriteLayerDrawing.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/minimap/CheckLineIcon.h"

namespace zarn {
namespace minimap {
namespace {

using Vectormath::Aos::Vector3;
using minimaptest::MinimapFiles;

// A size x size mask, opaque inside the circle touching its edges.
std::string CircleMaskFile(uint32_t size)
{
    qx::testsupport::M3GBuilder file;
    file.AddHeader();
    std::string pixels;
    const float centre = 0.5f * static_cast<float>(size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float r = std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
            pixels += std::string(3, '\xff');
            pixels += r < centre ? '\xff' : '\0';
        }
    file.Add(10, qx::testsupport::M3GRecord()
                     .Object3D()
                     .U8(100)
                     .Bool(false)
                     .U32(size)
                     .U32(size)
                     .U32(0)
                     .U32(size * size * 4)
                     .Bytes(pixels));
    return file.Build();
}

// Create on a worker; its render job runs here with the context's renderer.
class MapCreateTask : public qx::Task {
public:
    explicit MapCreateTask(Minimap& map) : Task(0.0f), m_Map(map) {}
    void Run() override
    {
        m_Map.Create(*this, qx::componentsold::component_ptr<event::RaceComponent>(), false);
        done = true;
    }
    std::atomic<bool> done{false};

private:
    Minimap& m_Map;
};

class MinimapDrawTest : public ::testing::Test {
protected:
    MinimapDrawTest()
    {
        m_Files.Files().AddFile(Minimap::kCircleMaskFile, CircleMaskFile(32));
        m_SavedIconScale = debug::Tweaks::GetInstance()->m_MinimapIconScale;
    }
    ~MinimapDrawTest() override { debug::Tweaks::GetInstance()->m_MinimapIconScale = m_SavedIconScale; }

    // The map built, with one red square filling its whole view.
    void Build()
    {
        MapCreateTask task(m_Map);
        ASSERT_TRUE(task.Start());
        while (!task.done)
            task.UpdateRender(m_Target->GetRenderer());
        task.Join();
        ASSERT_TRUE(m_Map.IsCreated());
        debug::Tweaks::GetInstance()->m_MinimapIconScale = 1000.0f;
        m_Map.AddIcon(boost::make_shared<CheckLineIcon>(kMinimapIconCheckLine, MinimapFiles::kCheckpoint,
                                                        qx::Color(255, 0, 0, 255), Minimap::kIconsLayer, false,
                                                        Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
    }

    // One frame: update, the texture pass, the screen bound again, the draw.
    void Frame(float alpha)
    {
        m_Map.SetAlphaFactor(alpha);
        m_Map.OnUpdate(qx::Timestep(16));
        const boost::shared_ptr<qx::m3g::IFrameBuffer> screen = m_Target->GetRenderer()->GetFrameBuffer();
        m_Map.RenderMinimapTexture();
        m_Target->GetRenderer()->Bind(screen);
        support::DrawSpriteLayer(*m_Target, [this](qx::SpriteGraphics& graphics) { m_Map.OnDraw(graphics); });
    }

    MinimapFiles m_Files;
    std::unique_ptr<support::GLRendererTarget> m_Target = support::GLRendererTarget::Create(64, 64);
    Minimap m_Map{boost::shared_ptr<layers::ZARNScene>()};
    float m_SavedIconScale = 0.0f;
};

TEST_F(MinimapDrawTest, CreateSizesTheTargetToTheMaskAndPlacesTheMap)
{
    ASSERT_TRUE(m_Target);
    Build();
    ASSERT_TRUE(m_Map.GetRenderTarget());
    EXPECT_EQ(m_Map.GetRenderTarget()->GetWidth(), 32);
    EXPECT_EQ(m_Map.GetRenderTarget()->GetHeight(), 32);
    EXPECT_FLOAT_EQ(m_Map.GetCentreX(), 32.0f);
    EXPECT_FLOAT_EQ(m_Map.GetCentreY(), 32.0f);
    EXPECT_FLOAT_EQ(m_Map.GetDiameter(), 48.0f);
    // Without a race: the three gadget icons and the roadblock's ring.
    ASSERT_EQ(m_Map.GetIcons().size(), 5u);
    EXPECT_EQ(m_Map.GetIcons()[0]->GetType(), kMinimapIconRoadblock);
    EXPECT_EQ(m_Map.GetIcons()[1]->GetType(), kMinimapIconRoadblockRing);
    EXPECT_EQ(m_Map.GetIcons()[2]->GetType(), kMinimapIconOilSlick);
    EXPECT_EQ(m_Map.GetIcons()[3]->GetType(), kMinimapIconSpikeStrip);
}

TEST_F(MinimapDrawTest, TheSceneShowsInsideTheCircleOnly)
{
    ASSERT_TRUE(m_Target);
    Build();
    Frame(1.7f);  // drawn opaque
    support::ExpectPixels(*m_Target, {
                                         {"centre", 32, 32, 0xFF0000FFu},
                                         {"near the top of the circle", 32, 12, 0xFF0000FFu},
                                         {"near its right", 52, 32, 0xFF0000FFu},
                                         {"square's corner, outside the circle", 10, 10, 0x000000FFu},
                                         {"outside the map", 62, 2, 0x000000FFu},
                                     });
}

TEST_F(MinimapDrawTest, BelowZeroAlphaDrawsNothing)
{
    ASSERT_TRUE(m_Target);
    Build();
    Frame(-0.2f);
    support::ExpectPixels(*m_Target, {{"centre", 32, 32, 0x000000FFu}});
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
