// The minimap's frame: the camera's view of the other cars and the zoom,
// the roadblock's ring, the timed layer disabling, the draw alpha and the
// edge arrows' direction.
#include "zarn/minimap/Minimap.h"

#include <gtest/gtest.h>

#include <cmath>

#include <boost/make_shared.hpp>

#include "MinimapIconFixture.h"
#include "microedition/m3g/Camera.h"
#include "qx/componentsold/Actor.h"
#include "qx/math/math.h"
#include "zarn/minimap/CarIcon.h"
#include "zarn/minimap/PowerUpIcon.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace minimap {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector2;
using Vectormath::Aos::Vector3;
using minimaptest::MinimapFiles;

// Another car's icon at a fixed place (no transform: its update leaves its
// enabled state alone).
boost::shared_ptr<CarIcon> StillCar(const Vector3& position, int layer = Minimap::kIconsLayer)
{
    boost::shared_ptr<CarIcon> icon =
        boost::make_shared<CarIcon>(kMinimapIconOtherCar, MinimapFiles::kArrow, qx::Color::RED, layer, true);
    icon->SetWorldPosition(position);
    return icon;
}

class MinimapTest : public ::testing::Test {
protected:
    float ViewHeight() const { return m_Map.GetCamera()->GetFovy(); }

    MinimapFiles m_Files;
    Minimap m_Map{boost::shared_ptr<layers::ZARNScene>()};
};

TEST_F(MinimapTest, ViewHeightStaysAtTheMinimumUnlessACarIsFarOff)
{
    const struct {
        float squared;
        float height;
    } cases[] = {
        {0.0f, 600.0f},        // sqrt(900) x 2.2 = 66, clamped up
        {74000.0f, 600.0f},    // 598.5
        {74400.0f, 600.08f},   // between the bounds
        {78400.0f, 600.1f},    // 616, clamped down
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Minimap::GetViewHeight(c.squared), c.height, 0.01f) << c.squared;
}

TEST_F(MinimapTest, OtherCarsAreMeasuredInViewUnitsAndZoomTheMap)
{
    // The camera looks down on the origin, "up" along -z; half the view is
    // 300 m.
    const boost::shared_ptr<CarIcon> near = StillCar(Vector3(0.0f, 9.0f, -150.0f));
    const boost::shared_ptr<CarIcon> far = StillCar(Vector3(0.0f, 0.0f, -300.0f * 280.0f));
    m_Map.AddIcon(near);
    m_Map.OnUpdate(qx::Timestep(33));
    EXPECT_NEAR(near->GetSquaredMapDistance(), 0.25f, 1e-4f);
    EXPECT_NEAR(ViewHeight(), 600.0f, 1e-3f);
    const Vector3 s = qx::math::worldToScreen(Vector3(0.0f, 0.0f, -150.0f), 200, 200, m_Map.GetViewProjection());
    EXPECT_NEAR(s.getX(), 100.0f, 1e-3f);
    EXPECT_NEAR(s.getY(), 50.0f, 1e-3f);  // ahead is up the map

    m_Map.AddIcon(far);
    m_Map.OnUpdate(qx::Timestep(33));
    EXPECT_NEAR(far->GetSquaredMapDistance(), 78400.0f, 1.0f);
    EXPECT_NEAR(ViewHeight(), 600.1f, 1e-3f);
    EXPECT_FALSE(far->GetIconMesh()->IsRenderingEnabled());
    EXPECT_TRUE(far->DrawIndicator());
}

// A gadget's object that lies at a fixed place.
class FixedRoadObject : public track::IRoadObjectGadget {
public:
    const void* GetDriver() const override { return nullptr; }
    bool GetWorldPlacement(Vector3& position, Vector3& facing) const override
    {
        position = Vector3(70.0f, 0.0f, 80.0f);
        facing = Vector3(0.0f, 0.0f, -1.0f);
        return true;
    }
};

TEST_F(MinimapTest, RoadblockRingShowsWithTheRoadblockWhereItIs)
{
    const boost::shared_ptr<track::SpecialObjectManager> manager = boost::make_shared<track::SpecialObjectManager>();
    // The map keys on the icon's kind; the object comes from the oil slick
    // list, which a test can fill without a track.
    const boost::shared_ptr<PowerUpIcon> roadblock = boost::make_shared<PowerUpIcon>(
        kMinimapIconRoadblock, L"/published/ui/texture_hud_minimap_roadblock.m3g", qx::Color::WHITE,
        Minimap::kIconsLayer, false, track::SpecialObjectManager::kOilSlick, manager);
    const boost::shared_ptr<CarIcon> ring =
        boost::make_shared<CarIcon>(kMinimapIconRoadblockRing, MinimapFiles::kRing, qx::Color::BLUE, 1, false);
    m_Map.AddIcon(roadblock);
    m_Map.AddIcon(ring);

    m_Map.OnUpdate(qx::Timestep(33));
    EXPECT_FALSE(roadblock->IsEnabled());
    EXPECT_FALSE(ring->IsEnabled());

    FixedRoadObject object;
    manager->TriggerOilSlick(&object);
    m_Map.OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(ring->IsEnabled());
    EXPECT_FLOAT_EQ(ring->GetIconMesh()->GetXTranslation(), 70.0f);
    EXPECT_FLOAT_EQ(ring->GetIconMesh()->GetZTranslation(), 80.0f);

    manager->EndOilSlick(&object);
    m_Map.OnUpdate(qx::Timestep(33));
    EXPECT_FALSE(ring->IsEnabled());
}

TEST_F(MinimapTest, DisabledLayerComesBackWhenItsTimeRunsOut)
{
    const boost::shared_ptr<CarIcon> jammed = StillCar(Vector3(0.0f, 0.0f, 0.0f));
    const boost::shared_ptr<CarIcon> own = StillCar(Vector3(0.0f, 0.0f, 0.0f), Minimap::kOwnCarLayer);
    m_Map.AddIcon(jammed);
    m_Map.AddIcon(own);
    m_Map.DisableLayer(Minimap::kIconsLayer, 1.0f);
    EXPECT_FALSE(jammed->IsEnabled());
    EXPECT_TRUE(own->IsEnabled());
    for (int update = 1; update <= 4; ++update) {
        m_Map.OnUpdate(qx::Timestep(250));
        SCOPED_TRACE(update);
        EXPECT_EQ(m_Map.IsLayerDisabled(), update < 4);
        EXPECT_EQ(jammed->IsEnabled(), update == 4);
    }
    EXPECT_EQ(m_Map.GetDisabledLayerTime(), 0.0f);
}

TEST_F(MinimapTest, DisablingForNoTimeNeverEnds)
{
    const boost::shared_ptr<CarIcon> jammed = StillCar(Vector3(0.0f, 0.0f, 0.0f));
    m_Map.AddIcon(jammed);
    m_Map.DisableLayer(Minimap::kIconsLayer, 0.0f);
    for (int update = 0; update < 10; ++update)
        m_Map.OnUpdate(qx::Timestep(250));
    EXPECT_TRUE(m_Map.IsLayerDisabled());
    EXPECT_FALSE(jammed->IsEnabled());
}

TEST_F(MinimapTest, CarsOwnUpdateBringsADisabledIconBackAtOnce)
{
    const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"car");
    actor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
    const boost::shared_ptr<CarIcon> car = boost::make_shared<CarIcon>(
        kMinimapIconOtherCar, MinimapFiles::kArrow, qx::Color::RED, Minimap::kIconsLayer, true,
        CarIcon::TransformPtr(actor->GetTransformComponent(), actor));
    m_Map.AddIcon(car);
    m_Map.DisableLayer(Minimap::kIconsLayer, 5.0f);
    EXPECT_FALSE(car->IsEnabled());
    m_Map.OnUpdate(qx::Timestep(33));
    EXPECT_TRUE(car->IsEnabled());
    EXPECT_TRUE(m_Map.IsLayerDisabled());
}

TEST_F(MinimapTest, DrawAlphaIsClamped)
{
    const struct {
        float factor;
        int alpha;
    } cases[] = {{1.7f, 255}, {1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {-0.2f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Minimap::GetDrawAlpha(c.factor), c.alpha) << c.factor;
}

TEST_F(MinimapTest, EdgeArrowPointsFromTheCentreAndNeverFromIt)
{
    Vector2 dir;
    // Straight ahead, far up the map: straight above the centre, so the
    // sprite's rotation atan2(-x, -y) is 0.
    ASSERT_TRUE(Minimap::GetEdgeDirection(Vector3(160.0f, -5000.0f, 0.0f), 320.0f, 240.0f, 100.0f, dir));
    EXPECT_FLOAT_EQ(dir.getX(), 0.0f);
    EXPECT_FLOAT_EQ(dir.getY(), -1.0f);
    EXPECT_EQ(std::atan2(-dir.getX(), -dir.getY()), 0.0f);
    // To the right.
    ASSERT_TRUE(Minimap::GetEdgeDirection(Vector3(1000.0f, 120.0f, 0.0f), 320.0f, 240.0f, 100.0f, dir));
    EXPECT_FLOAT_EQ(dir.getX(), 1.0f);
    // On the centre there is no direction: no arrow.
    EXPECT_FALSE(Minimap::GetEdgeDirection(Vector3(160.0f, 120.0f, 0.0f), 320.0f, 240.0f, 100.0f, dir));
    EXPECT_FALSE(Minimap::GetEdgeDirection(Vector3(160.0f, 0.0f, 0.0f), 0.0f, 240.0f, 100.0f, dir));
}

TEST_F(MinimapTest, RenderingWithoutATargetDoesNothing)
{
    EXPECT_FALSE(m_Map.IsCreated());
    m_Map.RenderMinimapTexture();
    EXPECT_FALSE(m_Map.GetRenderTarget());
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
