// The oil slick on the sample content that make-sample-content writes: its
// spray model plays the clips its triggers chain, and the patches carry
// the splat image.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "RoadGadgetDoubles.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "support/TempDir.h"
#include "zarn/powerups/OilSlickPowerUp.h"

namespace {

using namespace roadgadgettest;
using zarn::powerups::OilSlickPowerUp;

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

    const boost::shared_ptr<Model>& spray = gadget->GetEffectModel();
    ASSERT_TRUE(spray->rootGroup);
    ASSERT_GT(spray->rootGroup->GetChildCount(), 0);
    ASSERT_TRUE(spray->animPlayer);

    gadget->Activate();
    EXPECT_EQ(race.world.get(), spray->rootGroup->GetParent());
    EXPECT_TRUE(spray->rootGroup->IsRenderingEnabled());
    EXPECT_EQ(qx::String(L"ACTIVATE"), spray->animPlayer->currentAnimId);

    // "EndActivate" (frame 10, 400 ms) switches to the looping "ACTIVE";
    // once eight patches lie the spray plays "DEACTIVATE", whose
    // "EndDeactivate" hides it.
    int activeAt = -1;
    int deactivateAt = -1;
    int hiddenAt = -1;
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
    EXPECT_EQ(13, activeAt) << "400 ms of 33 ms steps";
    EXPECT_EQ(18, deactivateAt) << "once the drop interval has passed after the eighth patch";
    EXPECT_EQ(31, hiddenAt) << "400 ms of the closing clip";
    EXPECT_EQ(8u, gadget->GetNumOilSlicks());
}

TEST_F(OilSlickSampleContentTest, ThePatchesCarryTheSplatImage)
{
    OilSlickPowerUp gadget(nullptr);
    for (m3g::Mesh* mesh : {gadget.GetCurrentMesh(), gadget.GetFadingMesh()}) {
        const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(mesh->GetAppearance(0));
        ASSERT_TRUE(look);
        EXPECT_EQ(50, look->GetLayer());
        ASSERT_TRUE(look->GetTexture(0));
        ASSERT_TRUE(look->GetTexture(0)->GetImage());
        EXPECT_EQ(32, look->GetTexture(0)->GetImage()->GetWidth());
    }
}

}  // namespace
