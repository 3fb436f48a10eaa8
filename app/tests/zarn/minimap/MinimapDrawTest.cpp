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
#include "qx/Orientation.h"
#include "support/Captured.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/minimap/CarIcon.h"
#include "zarn/minimap/CheckLineIcon.h"

namespace zarn {
namespace minimap {
namespace {

using Vectormath::Aos::Vector3;
using minimaptest::MinimapFiles;

// A size x size mask, opaque inside the circle touching its edges.
std::string CircleMaskFile(uint32_t size)
{
    std::string pixels;
    const float centre = 0.5f * static_cast<float>(size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x) {
            const float r = std::hypot(static_cast<float>(x) + 0.5f - centre, static_cast<float>(y) + 0.5f - centre);
            pixels += std::string(3, '\xff');
            pixels += r < centre ? '\xff' : '\0';
        }
    return minimaptest::RgbaImageFile(size, size, pixels);
}

// A 16 x 8 image, opaque: its upper half red, its lower half green (rows
// are stored bottom first: rows 4 to 7 are the red ones).
std::string TwoToneArrowFile()
{
    std::string pixels;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x)
            pixels += y >= 4 ? std::string("\xff\x00\x00\xff", 4) : std::string("\x00\xff\x00\xff", 4);
    return minimaptest::RgbaImageFile(16, 8, pixels);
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
        const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        m_SavedIconScale = tweaks->m_MinimapIconScale;
        m_SavedIndicatorScale = tweaks->m_MinimapIndicatorIconScale;
        m_SavedIndicatorDistance = tweaks->m_MinimapIndicatorIconDistance;
    }
    ~MinimapDrawTest() override
    {
        debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        tweaks->m_MinimapIconScale = m_SavedIconScale;
        tweaks->m_MinimapIndicatorIconScale = m_SavedIndicatorScale;
        tweaks->m_MinimapIndicatorIconDistance = m_SavedIndicatorDistance;
    }

    // The map built on the context, with no icon but the gadgets'.
    void BuildEmpty() { BuildOnContext(m_Map); }
    void BuildOnContext(Minimap& map)
    {
        MapCreateTask task(map);
        ASSERT_TRUE(task.Start());
        while (!task.done)
            task.UpdateRender(m_Target->GetRenderer());
        task.Join();
        ASSERT_TRUE(map.IsCreated());
    }

    // The map built for edge arrows on the 64 x 64 screen, the race's view:
    // arrows 21 px from the centre (15 x 1.4) and 24 x 12 px (the two-tone
    // 16 x 8 image x 0.75 x 1.0), their red half the tip.
    void BuildForArrows()
    {
        m_Files.Files().AddFile(MinimapIcon::kIndicatorTextureFile, TwoToneArrowFile());
        BuildEmpty();
        m_Map.SetOrientation(boost::make_shared<qx::Orientation>(64, 64, 0));
        debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
        tweaks->m_MinimapIndicatorIconScale = 1.0f;
        tweaks->m_MinimapIndicatorIconDistance = 15.0f;
    }
    // Another car's white icon, 280 half views (300 m each) from the centre
    // in a direction: far enough off the map for its arrow.
    boost::shared_ptr<CarIcon> AddFarCar(const Vector3& direction)
    {
        const boost::shared_ptr<CarIcon> car = boost::make_shared<CarIcon>(
            kMinimapIconOtherCar, MinimapFiles::kArrow, qx::Color::WHITE, Minimap::kIconsLayer, true);
        car->SetWorldPosition(direction * (300.0f * 280.0f));
        m_Map.AddIcon(car);
        return car;
    }

    // The map built, with one red square filling its whole view.
    void Build()
    {
        BuildEmpty();
        debug::Tweaks::GetInstance()->m_MinimapIconScale = 1000.0f;
        m_Map.AddIcon(boost::make_shared<CheckLineIcon>(kMinimapIconCheckLine, MinimapFiles::kCheckpoint,
                                                        qx::Color(255, 0, 0, 255), Minimap::kIconsLayer, false,
                                                        Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f)));
    }

    // One frame: update, the texture pass, the screen bound again, the draw.
    void Frame(float alpha) { FrameOf(m_Map, alpha); }
    void FrameOf(Minimap& map, float alpha)
    {
        map.SetAlphaFactor(alpha);
        map.OnUpdate(qx::Timestep(16));
        const boost::shared_ptr<qx::m3g::IFrameBuffer> screen = m_Target->GetRenderer()->GetFrameBuffer();
        map.RenderMinimapTexture();
        m_Target->GetRenderer()->Bind(screen);
        support::DrawSpriteLayer(*m_Target, [&map](qx::SpriteGraphics& graphics) { map.OnDraw(graphics); });
    }

    MinimapFiles m_Files;
    std::unique_ptr<support::GLRendererTarget> m_Target = support::GLRendererTarget::Create(64, 64);
    Minimap m_Map{boost::shared_ptr<layers::ZARNScene>()};
    float m_SavedIconScale = 0.0f;
    float m_SavedIndicatorScale = 0.0f;
    float m_SavedIndicatorDistance = 0.0f;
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

TEST_F(MinimapDrawTest, EdgeArrowsSitAtTheRimTurnedToPointAtTheirCars)
{
    ASSERT_TRUE(m_Target);
    BuildForArrows();
    // Straight ahead (up the map, -z) and to the right (+x).
    const boost::shared_ptr<CarIcon> ahead = AddFarCar(Vector3(0.0f, 0.0f, -1.0f));
    const boost::shared_ptr<CarIcon> right = AddFarCar(Vector3(1.0f, 0.0f, 0.0f));
    Frame(1.0f);
    ASSERT_TRUE(ahead->DrawIndicator() && right->DrawIndicator()) << "both are off the map";
    support::ExpectPixels(
        *m_Target, {
                       // Ahead: centred at (32, 11), unturned, 20..44 across
                       // and 5..17 down, the tip up.
                       {"ahead, tip half", 22, 7, 0xFF0000FFu},
                       {"ahead, tip half, right end", 42, 9, 0xFF0000FFu},
                       {"ahead, tail half", 32, 15, 0x00FF00FFu},
                       {"below the ahead arrow", 32, 19, 0x000000FFu},
                       {"above the ahead arrow", 32, 3, 0x000000FFu},
                       // Right: centred at (53, 32), turned a quarter, 47..59
                       // across and 20..44 down, the tip to the right.
                       {"right, tip half", 57, 23, 0xFF0000FFu},
                       {"right, tip half, low", 56, 42, 0xFF0000FFu},
                       {"right, tail half", 49, 32, 0x00FF00FFu},
                       {"left of the right arrow", 44, 32, 0x000000FFu},
                       {"beyond the right arrow", 62, 32, 0x000000FFu},
                   });
}

TEST_F(MinimapDrawTest, EdgeArrowsFadeWithTheMap)
{
    ASSERT_TRUE(m_Target);
    BuildForArrows();
    const boost::shared_ptr<CarIcon> car = AddFarCar(Vector3(0.0f, 0.0f, -1.0f));
    const struct {
        float alpha;
        uint32_t tip;
    } cases[] = {
        {0.5f, 0x7F0000FFu},  // 127 of 255 over black
        {-0.2f, 0x000000FFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        Frame(c.alpha);
        ASSERT_TRUE(car->DrawIndicator());
        const uint32_t tip = m_Target->PixelAt(22, 7);
        EXPECT_NEAR(static_cast<int>(tip >> 24), static_cast<int>(c.tip >> 24), 1) << std::hex << tip;
        EXPECT_EQ(tip & 0x00FFFF00u, 0u) << std::hex << tip;
    }
}

TEST_F(MinimapDrawTest, WithoutAMaskImageTheMapIsBuiltWithoutItsTargetAndDrawsNothing)
{
    ASSERT_TRUE(m_Target);
    qx::testsupport::M3GBuilder headerOnly;
    headerOnly.AddHeader();
    const struct {
        const char* name;
        bool present;
        std::string bytes;
    } cases[] = {
        {"no file", false, std::string()},
        {"a file of no objects", true, headerOnly.Build()},
        {"an image of no pixels", true, minimaptest::RgbaImageFile(0, 0, std::string())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present)
            m_Files.Files().AddFile(Minimap::kCircleMaskFile, c.bytes);
        else
            m_Files.Files().RemoveFile(Minimap::kCircleMaskFile);
        // Each case its own cache: the mask is read afresh.
        qx::m3g::ObjectCache cache;
        minimap::SetMinimapObjectCache(&cache);
        Minimap map{boost::shared_ptr<layers::ZARNScene>()};
        const std::string log = qx::testsupport::CapturedStderr([&] { BuildOnContext(map); });
        minimap::SetMinimapObjectCache(nullptr);
        EXPECT_NE(log.find("texture_hud_minimap_circle_mask"), std::string::npos) << log;
        EXPECT_FALSE(map.GetRenderTarget());
        EXPECT_EQ(map.GetIcons().size(), 4u) << "the icons are built all the same";
        FrameOf(map, 1.0f);
        support::ExpectPixels(*m_Target, {{"centre", 32, 32, 0x000000FFu}, {"rim", 32, 12, 0x000000FFu}});
    }
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
