// The chase modes' HUD pieces in the sample content that
// make-sample-content writes: the straight health bar's two pictures in the
// in-game pack, found by the bar as the chase HUDs make it, and the speed
// trap's title and these modes' intensity texts in both languages.

#include <gtest/gtest.h>

#include "SampleContentTool.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/layers/OpponentHealthBar.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace {

class SampleHUDChase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleHUDChase, TheInGamePackHoldsTheStraightBarsFrameAndFill)
{
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kInGamePackPath, m_Cache);
    ASSERT_TRUE(pack);
    const zarn::layers::OpponentHealthBar bar(pack);
    for (const auto& image : {bar.GetEmptyImage(), bar.GetFullImage()}) {
        ASSERT_TRUE(image);
        EXPECT_EQ(96, image->GetSourceWidth());
        EXPECT_EQ(12, image->GetSourceHeight());
    }
}

TEST_F(SampleHUDChase, TheScoreTitleAndTheChaseModesIntensityTextsAreInBothLanguages)
{
    zarntest::ExpectTextInBothLanguages({
        L"RACE_SPEED_SCORE",
        L"UI_INTENSITY_1_MIN",
        L"UI_INTENSITY_30_SECS",
        L"UI_INTENSITY_50_HEALTH",
        L"UI_INTENSITY_50_HEALTH_RACER",
        L"UI_INTENSITY_25_HEALTH",
        L"UI_INTENSITY_25_HEALTH_RACER",
        L"UI_INTENSITY_3_SPEEDTRAPS",
        L"UI_INTENSITY_1_SPEEDTRAP",
        L"UI_INTENSITY_1_TARGET",
    });
}

}  // namespace
