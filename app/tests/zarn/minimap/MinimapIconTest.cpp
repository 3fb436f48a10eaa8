// The minimap's icons: the off-map switch and its edge indicator, sizes,
// the ring pulse, the dead tint, placement and the kinds' own enabling.
#include "zarn/minimap/MinimapIcon.h"

#include <gtest/gtest.h>

#include <cmath>

#include <boost/make_shared.hpp>

#include "MinimapIconFixture.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/minimap/CarIcon.h"
#include "zarn/minimap/CheckLineIcon.h"
#include "zarn/minimap/PowerUpIcon.h"
#include "zarn/track/SpecialObjectManager.h"

namespace zarn {
namespace minimap {
namespace {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;
using minimaptest::MinimapFiles;

constexpr float kPi = 3.14159265358979f;

// A car actor with a transform and a health component.
struct IconCar {
    // Both members have their initialisers run before this body, so the health component already
    // exists when it is added. A car starts at full health, 100 of 100, and tests kill it by
    // setting the health to 0.
    IconCar()
    {
        actor->AddComponent(cs::component_ptr<cs::Component>(new cs::transforms::TransformComponent()));
        actor->AddComponent(cs::component_ptr<cs::Component>(health));
        health->SetMaxHealth(100.0f);
        health->SetHealth(100.0f);
    }
    CarIcon::TransformPtr Transform() const { return CarIcon::TransformPtr(actor->GetTransformComponent(), actor); }

    boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(L"car");
    // Kept as a raw pointer so that a test can set the health directly. The constructor hands it
    // to the actor through a component pointer, and this struct does not delete it.
    car::HealthComponent* health = new car::HealthComponent();  // the actor's
};

class MinimapIconTest : public ::testing::Test {
protected:
    // Reads the x scale alone, since the size test compares it with half widths: an icon 150 m
    // wide is expected to give 75 here.
    float Scale(const MinimapIcon& icon) const
    {
        float xyz[3];
        icon.GetIconMesh()->GetScale(xyz);
        return xyz[0];
    }

    // Made before any icon, because an icon's textures are loaded while it is constructed. Icons
    // are locals of the test bodies, so they are gone before this object takes its cache and files
    // away.
    MinimapFiles m_Files;
    IconCar m_Car;
};

TEST_F(MinimapIconTest, OffMapThresholdsComeFromTheMetreTunings)
{
    // (600.1 / 2.2)^2 and 12.5 more: arrows leave the map only ~273 view
    // half-heights out.
    EXPECT_NEAR(MinimapIcon::GetInnerOffMapDistance(), 74404.9f, 0.1f);
    // Both thresholds are squared distances, so the gap of 12.5 is thin: at about 272.8 from the
    // centre it comes to only 12.5 / (2 x 272.8), or roughly 0.02.
    EXPECT_NEAR(MinimapIcon::GetOuterOffMapDistance(), 74417.4f, 0.1f);
}

// Two thresholds give the switch a memory: between them the icon keeps whatever state the previous
// update left. The rows therefore give a distance before and a distance now, and the two rows at
// 74410 differ only in where the icon came from.
TEST_F(MinimapIconTest, OffMapSwitchHoldsBetweenTheThresholds)
{
    const float inner = MinimapIcon::GetInnerOffMapDistance();
    const struct {
        const char* name;
        // A value of 0 leaves the icon on the map after the first update, and 80000 leaves it off,
        // being past the outer threshold of about 74417.
        float before;  // the distance of the update before
        // At exactly the inner value an icon that was off comes back, so that bound is inclusive.
        // The 74417.6 row lies just past the outer one.
        float now;
        bool dead;
        bool shown;
        bool indicator;
    } cases[] = {
        {"on the map", 0.0f, 100.0f, false, true, false},
        {"at the inner value", 80000.0f, inner, false, true, false},
        {"between, was shown", 0.0f, 74410.0f, false, true, false},
        {"between, was off", 80000.0f, 74410.0f, false, false, true},
        {"past the outer value", 0.0f, 74417.6f, false, false, true},
        {"past it, dead", 0.0f, 80000.0f, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the icon's updates. A dead car that is off the map shows neither its icon nor
        // an arrow, which is why the last row expects false twice.
        m_Car.health->SetHealth(c.dead ? 0.0f : 100.0f);
        // A fresh icon for each row keeps the state of one row out of the next. The tests here
        // that expect an edge indicator pass true for the argument before the transform.
        CarIcon icon(kMinimapIconOtherCar, MinimapFiles::kArrow, qx::Color::RED, 4, true, m_Car.Transform());
        icon.SetSquaredMapDistance(c.before);
        // This first update only sets up the remembered state; the expectations look at the second
        // one.
        icon.OnUpdate(qx::Timestep(33));
        icon.SetSquaredMapDistance(c.now);
        icon.OnUpdate(qx::Timestep(33));
        EXPECT_EQ(icon.GetIconMesh()->IsRenderingEnabled(), c.shown);
        EXPECT_EQ(icon.DrawIndicator(), c.indicator);
    }
}

TEST_F(MinimapIconTest, EnablingShowsTheIconButLeavesTheIndicatorDown)
{
    CarIcon icon(kMinimapIconOtherCar, MinimapFiles::kArrow, qx::Color::RED, 4, true, m_Car.Transform());
    // Checked first because an icon without an indicator image does not draw its indicator, and
    // the false answers below would then prove nothing.
    ASSERT_NE(icon.GetIndicatorIconTextureImage(), nullptr);
    // 1e6 is 1000 squared, far beyond the outer threshold of about 74417, and it stays set for the
    // rest of the test.
    icon.SetSquaredMapDistance(1e6f);
    icon.OnUpdate(qx::Timestep(33));
    ASSERT_TRUE(icon.DrawIndicator());

    // Disabling takes the indicator down at once, with no update in between. Enabling again
    // restores the icon alone; the indicator waits until OnUpdate next compares the stored
    // distance with the thresholds.
    icon.SetEnabled(false);
    EXPECT_FALSE(icon.IsEnabled());
    EXPECT_FALSE(icon.DrawIndicator());
    icon.SetEnabled(true);
    EXPECT_TRUE(icon.IsEnabled());
    EXPECT_FALSE(icon.DrawIndicator());
    icon.OnUpdate(qx::Timestep(33));  // the next off-map test raises it again
    EXPECT_TRUE(icon.DrawIndicator());
}

TEST_F(MinimapIconTest, SizesFollowTheKindAndTheRace)
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    const struct {
        MinimapIconType type;
        bool twoPlayer;
        // Half of the icon's width in metres: 75 stands for 150 m across, and the car ring grows
        // from 300 m to 500 m across in a two player race. The roadblock ring is expected to match
        // the tuning value, so its row follows a change of that tuning.
        float halfWidth;
    } cases[] = {
        {kMinimapIconOwnCar, false, 75.0f},  // 150 m wide
        {kMinimapIconOtherCar, false, 50.0f},
        {kMinimapIconCarRing, false, 150.0f},
        {kMinimapIconCarRing, true, 250.0f},
        {kMinimapIconRoadblockRing, false, tweaks->m_PowerUpsRoadblockRadius},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        CarIcon icon(c.type, MinimapFiles::kArrow, qx::Color::WHITE, 3, false, m_Car.Transform());
        // Has to come before the update, since the scale is read from the mesh after OnUpdate.
        icon.SetTwoPlayerRace(c.twoPlayer);
        icon.OnUpdate(qx::Timestep(16));
        EXPECT_FLOAT_EQ(Scale(icon), c.halfWidth);
    }
}

TEST_F(MinimapIconTest, RingsPulseRedAndBlueForTheWholeRace)
{
    // Built blue, yet the first expected colour is red: the pulse replaces the colour given here.
    CarIcon ring(kMinimapIconCarRing, MinimapFiles::kRing, qx::Color::BLUE, 1, false, m_Car.Transform());
    const uint32_t red = qx::Color::RED.GetARGB();
    const uint32_t blue = qx::Color::BLUE.GetARGB();
    const uint32_t expected[] = {red, blue, red, blue, red};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame * 250);
        // The first step is 0 ms, so the samples fall at 0, 250, 500, 750 and 1000 ms. Red at 0,
        // 500 and 1000 with blue between them means a full pulse takes 500 ms.
        ring.OnUpdate(qx::Timestep(frame == 0 ? 0 : 250));
        EXPECT_EQ(static_cast<uint32_t>(ring.GetIconMesh()->GetColor()), expected[frame]);
    }
}

TEST_F(MinimapIconTest, CarIconFollowsTheCarAndGreysWhenItDies)
{
    CarIcon icon(kMinimapIconOtherCar, MinimapFiles::kArrow, qx::Color(200, 10, 10, 255), 4, true, m_Car.Transform());
    cs::transforms::TransformComponent* transform = m_Car.actor->GetTransformComponent();
    // The height of 3 is there to be dropped: the mesh is expected at y = 0, with x and z taken
    // over unchanged.
    transform->SetLocalPosition(Vector3(12.0f, 3.0f, -40.0f));
    transform->SetLocalRotation(Vectormath::Aos::Quat::rotationY(kPi / 2.0f));
    icon.OnUpdate(qx::Timestep(16));
    // The pointer is taken once and read again after the car's death, so the test relies on the
    // tint being applied to the same mesh.
    m3g::Mesh* mesh = icon.GetIconMesh();
    EXPECT_FLOAT_EQ(mesh->GetXTranslation(), 12.0f);
    EXPECT_FLOAT_EQ(mesh->GetYTranslation(), 0.0f);
    EXPECT_FLOAT_EQ(mesh->GetZTranslation(), -40.0f);
    EXPECT_NEAR(icon.GetYaw(), kPi / 2.0f, 1e-5f);
    // The colour 200, 10, 10 with alpha 255 packed as ARGB: 200 is C8 and 10 is 0A.
    EXPECT_EQ(static_cast<uint32_t>(mesh->GetColor()), 0xFFC80A0Au);

    m_Car.health->SetHealth(0.0f);
    icon.OnUpdate(qx::Timestep(16));
    EXPECT_TRUE(icon.IsDead());
    EXPECT_EQ(static_cast<uint32_t>(mesh->GetColor()), minimaptest::kGrey2ARGB);

    // A hidden car takes its icon with it, and brings it back.
    m_Car.actor->SetEnabled(false);
    // The icon picks up the actor's enabled state in its update, so an update follows each change
    // below.
    icon.OnUpdate(qx::Timestep(16));
    EXPECT_FALSE(icon.IsEnabled());
    m_Car.actor->SetEnabled(true);
    icon.OnUpdate(qx::Timestep(16));
    EXPECT_TRUE(icon.IsEnabled());
}

TEST_F(MinimapIconTest, CarIconWithoutTransformStaysWherePut)
{
    // Built without the transform argument. With no car to follow, the icon keeps the position it
    // was given, a yaw of 0, and does not count as dead.
    CarIcon ring(kMinimapIconRoadblockRing, MinimapFiles::kRing, qx::Color::BLUE, 1, false);
    ring.SetWorldPosition(Vector3(5.0f, 9.0f, 6.0f));
    ring.OnUpdate(qx::Timestep(16));
    EXPECT_FLOAT_EQ(ring.GetIconMesh()->GetXTranslation(), 5.0f);
    EXPECT_FLOAT_EQ(ring.GetIconMesh()->GetZTranslation(), 6.0f);
    EXPECT_EQ(ring.GetYaw(), 0.0f);
    EXPECT_FALSE(ring.IsDead());
}

TEST_F(MinimapIconTest, CheckLineTurnsAcrossItsDirectionAndComesBack)
{
    const struct {
        Vector3 direction;
        // The expected yaws equal atan2(x, z) of the direction: (1, 0, 0) gives a quarter turn,
        // (0, 0, -1) a half turn.
        float yaw;
    } cases[] = {
        {Vector3(1.0f, 0.0f, 0.0f), kPi / 2.0f},
        {Vector3(0.0f, 0.0f, -1.0f), kPi},
        {Vector3(0.0f, 0.0f, 1.0f), 0.0f},
    };
    for (const auto& c : cases) {
        CheckLineIcon line(kMinimapIconCheckLine, MinimapFiles::kCheckpoint, qx::Color::WHITE, 4, false,
                           Vector3(1.0f, 2.0f, 3.0f), c.direction);
        // The yaw is known straight after construction; the mesh's orientation is looked at after
        // an update.
        EXPECT_NEAR(line.GetYaw(), c.yaw, 1e-6f);
        line.OnUpdate(qx::Timestep(16));
        float q[4];
        line.GetIconMesh()->GetOrientationQuat(q);
        // A turn about y has sin(yaw / 2) as its y part and cos(yaw / 2) as its w part, so the
        // half turn gives 1 and 0.
        EXPECT_NEAR(q[1], std::sin(c.yaw / 2.0f), 1e-5f);
        EXPECT_NEAR(q[3], std::cos(c.yaw / 2.0f), 1e-5f);
    }
    // A disabled line is back after its own update.
    CheckLineIcon line(kMinimapIconCheckLine, MinimapFiles::kCheckpoint, qx::Color::WHITE, 4, false,
                       Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    line.SetEnabled(false);
    line.OnUpdate(qx::Timestep(16));
    EXPECT_TRUE(line.IsEnabled());
}

TEST_F(MinimapIconTest, AlphaInterpolatorFadesTheIconMesh)
{
    CheckLineIcon line(kMinimapIconCheckLine, MinimapFiles::kCheckpoint, qx::Color::WHITE, 4, false,
                       Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
    // With both ends equal the interpolated value is 0.25 at any time, so the length of the step
    // has no bearing on the result.
    line.GetAlphaInterpolator().from = line.GetAlphaInterpolator().to = 0.25f;
    line.OnUpdate(qx::Timestep(16));
    EXPECT_NEAR(line.GetIconMesh()->GetAlphaFactor(), 0.25f, 1e-3f);
}

// A gadget's object that says where it lies.
class PlacedObject : public track::IRoadObjectGadget {
public:
    const void* GetDriver() const override { return nullptr; }
    bool GetWorldPlacement(Vector3& position, Vector3& facing) const override
    {
        position = Vector3(30.0f, 1.0f, 40.0f);
        // Faces -x, and the icon is expected at a yaw of +pi/2. The check line gets that same yaw
        // from +x, so a gadget icon is turned by the reverse of its facing.
        facing = Vector3(-1.0f, 0.0f, 0.0f);
        return true;
    }
};

TEST_F(MinimapIconTest, PowerUpIconShowsWhileItsGadgetsObjectIsOut)
{
    const boost::shared_ptr<track::SpecialObjectManager> manager = boost::make_shared<track::SpecialObjectManager>();
    PowerUpIcon slick(kMinimapIconOilSlick, L"/published/ui/texture_hud_minimap_icon_oilslick.m3g",
                      qx::Color::WHITE, 4, false, track::SpecialObjectManager::kOilSlick, manager);
    // Nothing has been triggered yet. The icon asks the manager at each update, so it disables
    // itself here without being told to.
    slick.OnUpdate(qx::Timestep(16));
    EXPECT_FALSE(slick.IsEnabled());

    PlacedObject object;
    ASSERT_TRUE(manager->TriggerOilSlick(&object));
    slick.OnUpdate(qx::Timestep(16));
    EXPECT_TRUE(slick.IsEnabled());
    EXPECT_FLOAT_EQ(slick.GetIconMesh()->GetXTranslation(), 30.0f);
    EXPECT_FLOAT_EQ(slick.GetIconMesh()->GetZTranslation(), 40.0f);
    EXPECT_NEAR(slick.GetYaw(), kPi / 2.0f, 1e-6f);  // atan2(1, 0)

    // The slick is ended with the same address that started it, and the icon disappears at the
    // update after that.
    ASSERT_TRUE(manager->EndOilSlick(&object));
    slick.OnUpdate(qx::Timestep(16));
    EXPECT_FALSE(slick.IsEnabled());
    // Queries for ids or indices with no object answer false.
    Vector3 position;
    // The first query asks for a slick that has just ended, the second for a gadget that was not
    // triggered at all, and the third uses 99 as an id that has no object.
    EXPECT_FALSE(manager->GetPowerUpWorldPosition(track::SpecialObjectManager::kOilSlick, 0, position));
    EXPECT_FALSE(manager->GetPowerUpWorldPosition(track::SpecialObjectManager::kRoadblock, 0, position));
    EXPECT_FALSE(manager->GetPowerUpFacing(99, 0, position));
}

TEST_F(MinimapIconTest, MissingTextureLeavesAPlainIconWithoutIndicator)
{
    // Removed before the icon is built, because construction loads the indicator image. The object
    // cache belongs to this test's fixture, so no earlier test can have left the image in it.
    m_Files.Files().RemoveFile(L"/published/ui/texture_hud_minimap_arrow_follow.m3g");
    CarIcon icon(kMinimapIconOtherCar, L"/published/ui/no_such.m3g", qx::Color::RED, 4, true, m_Car.Transform());
    icon.SetSquaredMapDistance(1e6f);
    icon.OnUpdate(qx::Timestep(16));
    EXPECT_EQ(icon.GetIndicatorIconTextureImage(), nullptr);
    EXPECT_FALSE(icon.DrawIndicator());
    // The mesh exists even though its texture file does not. It is hidden because the icon is off
    // the map, and no arrow takes its place.
    EXPECT_FALSE(icon.GetIconMesh()->IsRenderingEnabled());
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
