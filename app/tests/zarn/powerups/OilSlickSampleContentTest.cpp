// The oil slick on the sample content that make-sample-content writes: its
// spray model plays the clips its triggers chain, and the patches carry
// the splat image, drawn and faded on a headless GL ES 1.1 context.

#include <gtest/gtest.h>

#include <memory>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "RoadGadgetDoubles.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "support/GLRendererTarget.h"
#include "support/LookStraightDown.h"
#include "support/TempDir.h"
#include "zarn/powerups/OilSlickPowerUp.h"

namespace {

using namespace roadgadgettest;
using zarn::powerups::OilSlickPowerUp;

// Mounts freshly written sample content for one test. Gadgets are created in the test bodies,
// after SetUp, so their model and images can be loaded from it; the file system is shared by the
// process, so TearDown clears it before m_Dir goes and the next test starts without these mounts.
class OilSlickSampleContentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(zarntest::MountSampleContent(m_Dir)); }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(OilSlickSampleContentTest, TheSprayChainsItsClipsAndHidesItselfAtTheEnd)
{
    zarn::track::SpecialObjectManager objects;
    RoadRace race;
    RoadCar& racer = race.AddCar("racer");
    auto gadget = boost::make_shared<OilSlickPowerUp>(&objects);
    racer.Arm(gadget);

    // These are assertions, not expectations, because the lines below dereference the group and
    // the player.
    const boost::shared_ptr<Model>& spray = gadget->GetEffectModel();
    ASSERT_TRUE(spray->rootGroup);
    ASSERT_GT(spray->rootGroup->GetChildCount(), 0);
    ASSERT_TRUE(spray->animPlayer);

    gadget->Activate();
    // Activation attaches the spray to the race's world, not to the car's actor.
    EXPECT_EQ(race.world.get(), spray->rootGroup->GetParent());
    EXPECT_TRUE(spray->rootGroup->IsRenderingEnabled());
    EXPECT_EQ(qx::String(L"ACTIVATE"), spray->animPlayer->currentAnimId);

    // "EndActivate" (frame 10, 400 ms) switches to the looping "ACTIVE";
    // once eight patches lie the spray plays "DEACTIVATE", whose
    // "EndDeactivate" hides it.
    int activeAt = -1;
    // -1 means not seen yet; each variable keeps the first step at which its change shows.
    int deactivateAt = -1;
    int hiddenAt = -1;
    // 60 steps are an upper limit, and the three changes are expected well before the slick ends:
    // it lives at least a second past the eighth drop at step 16.
    for (int step = 1; step <= 60 && gadget->IsActive(); ++step) {
        gadget->Update(qx::Timestep(33));
        const qx::String& clip = spray->animPlayer->currentAnimId;
        if (activeAt < 0 && clip == L"ACTIVE")
            activeAt = step;
        if (deactivateAt < 0 && clip == L"DEACTIVATE")
            deactivateAt = step;
        if (hiddenAt < 0 && !spray->rootGroup->IsRenderingEnabled())
            hiddenAt = step;
    }
    // 12 steps make 396 ms, just short of the clip's 400, so the change shows at step 13 (429 ms).
    EXPECT_EQ(13, activeAt) << "400 ms of 33 ms steps";
    // The eighth patch falls at step 16 and the drop interval takes two more steps, giving 18.
    EXPECT_EQ(18, deactivateAt) << "once the drop interval has passed after the eighth patch";
    // The closing clip needs 13 steps as well: 18 + 13 = 31.
    EXPECT_EQ(31, hiddenAt) << "400 ms of the closing clip";
    EXPECT_EQ(8u, gadget->GetNumOilSlicks());
}

TEST_F(OilSlickSampleContentTest, ThePatchesCarryTheSplatImage)
{
    // Neither a manager nor a car is needed, as the constructor already builds both meshes with
    // their look.
    OilSlickPowerUp gadget(nullptr);
    // Both are checked because they trade places on reactivation, so either may be the one being
    // drawn.
    for (m3g::Mesh* mesh : {gadget.GetCurrentMesh(), gadget.GetFadingMesh()}) {
        const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
        ASSERT_TRUE(look);
        EXPECT_EQ(50, look->GetLayer());
        ASSERT_TRUE(look->GetTexture(0));
        ASSERT_TRUE(look->GetTexture(0)->GetImage());
        EXPECT_EQ(32, look->GetTexture(0)->GetImage()->GetWidth());
    }
}

// Looks straight down from 10 m above the first patch's centre,
// orthographic over 8 m, world -Z at the top; the road is white.
class OilSlickPixelsTest : public OilSlickSampleContentTest {
protected:
    // 64 pixels over 8 m make 8 pixels per metre.
    static constexpr int kSize = 64;
    static constexpr float kHalfView = 4.0f;

    void SetUp() override
    {
        OilSlickSampleContentTest::SetUp();
        // A failed assertion in the base SetUp returns only from that function, so without this
        // check the setup would carry on with no content mounted.
        if (HasFatalFailure())
            return;
        m_Target = support::GLRendererTarget::Create(kSize, kSize);
        ASSERT_TRUE(m_Target) << "no headless GL context";
    }
    void TearDown() override
    {
        // The GL target is released before the content is unmounted, the reverse of SetUp.
        m_Target.reset();
        OilSlickSampleContentTest::TearDown();
    }

    // Clears to white before rendering, so each picture stands alone and an uncovered pixel reads
    // 255.
    void Draw(const m3g::World& world, const Vector3& centre)
    {
        support::LookStraightDown(*m_Target->GetRenderer(), centre, 10.0f, kHalfView);
        midp::ReferenceCountedPointer<m3g::Background> white(new m3g::Background());
        white->SetColor(static_cast<int>(0xFFFFFFFFu));
        m_Target->GetRenderer()->Clear(white.get());
        cs::m3g::Render(*m_Target->GetRenderer(), &world, boost::shared_ptr<cs::Scene>());
    }
    // The red channel of the pixel over a point dx, dz metres off the centre.
    int RedAt(float dx, float dz) const
    {
        // Shifts the offset into 0 to 8 m and scales it to pixels: dx = 0.6 gives 4.6 * 8 = 36.8,
        // column 36. Row 0 is at dz = -4. Offsets must stay below 4, since 4 itself would give 64,
        // one past the edge.
        const uint32_t pixel = m_Target->PixelAt(static_cast<int>((dx + kHalfView) * kSize / (2 * kHalfView)),
                                                 static_cast<int>((dz + kHalfView) * kSize / (2 * kHalfView)));
        // Red is the top byte of the packed pixel.
        return static_cast<int>(pixel >> 24);
    }

    std::unique_ptr<support::GLRendererTarget> m_Target;
};

TEST_F(OilSlickPixelsTest, APatchDarkensTheRoadUnderItAndFadesAwayAfterAReuse)
{
    zarn::track::SpecialObjectManager objects;
    RoadRace race;
    RoadCar& racer = race.AddCar("racer");
    ActorPtr chassis = MakeActor(L"Chassis", Vector3(0.0f));
    ActorPtr nozzle = MakeActor(L"Locator_nitro_01", Vector3(2.0f, 0.0f, 3.0f));
    chassis->AddChild(nozzle);
    racer.GetActor()->AddChild(chassis);
    auto gadget = boost::make_shared<OilSlickPowerUp>(&objects);
    racer.Arm(gadget);
    gadget->Activate();
    gadget->GetEffectModel()->rootGroup->SetRenderingEnable(false);  // the spray is not under test

    // A baseline at the nozzle's own place, showing that activation alone darkens nothing.
    Draw(*race.world, Vector3(2.0f, 0.0f, 3.0f));
    EXPECT_EQ(255, RedAt(0.0f, 0.0f)) << "nothing dropped yet";

    gadget->AddOilSlick();
    const Vector3 centre = gadget->GetOilSlickPosition(0);
    Draw(*race.world, centre);
    // The patch reaches 1.5 m from its centre, so the 1.45 m corner lies inside the square but
    // must stay light, because the splat image does not fill its corners. The point at 2.5 m is
    // outside altogether.
    const struct {
        const char* name;
        float dx, dz;
        bool dark;
    } points[] = {{"centre", 0.0f, 0.0f, true},   {"inside its rim", 0.6f, -0.6f, true},
                  {"a corner", 1.45f, 1.45f, false}, {"beside it", 2.5f, 0.0f, false}};
    for (const auto& p : points)
        EXPECT_EQ(p.dark, RedAt(p.dx, p.dz) < 100) << p.name << ": " << RedAt(p.dx, p.dz);

    // Used again with the nozzle elsewhere: the first patch fades.
    nozzle->GetTransformComponent()->SetLocalPosition(Vector3(100.0f, 0.0f, 0.0f));
    // New patches now fall near x = 100, far outside the 4 m half view, so the pixels below show
    // the old patch alone.
    gadget->Activate();
    // The spray is hidden again because activation shows it again.
    gadget->GetEffectModel()->rootGroup->SetRenderingEnable(false);
    // Read before the next Draw, so this is still the picture of the patch at full strength.
    const int solid = RedAt(0.0f, 0.0f);
    gadget->Update(qx::Timestep(250));
    Draw(*race.world, centre);
    const int half = RedAt(0.0f, 0.0f);
    // At 250 of 500 ms the patch should be clearly lighter than before, yet still short of white.
    EXPECT_GT(half, solid + 40) << "half faded";
    EXPECT_LT(half, 230);
    // 550 ms in total, past the fade. The mesh itself is still enabled, so the white comes from
    // its alpha of 0.
    gadget->Update(qx::Timestep(300));
    Draw(*race.world, centre);
    EXPECT_EQ(255, RedAt(0.0f, 0.0f)) << "transparent from 500 ms on";
}

}  // namespace
