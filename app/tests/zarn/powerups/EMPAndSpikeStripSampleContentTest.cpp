// The EMP's and spike strip's part of the sample content that
// make-sample-content writes: the two effect models with the clips and
// triggers the gadgets play, the lock-on frame's image, the frame's two
// layout colours and the gadgets' voice-line events.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <boost/make_shared.hpp>

#include "../SampleContentTool.h"
#include "general/animation/AnimData3D.h"
#include "general/animation/AnimPlayer3D.h"
#include "general/models/Model.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Loader.h"
#include "microedition/m3g/Mesh.h"
#include "qx/layout/LayoutData.h"
#include "zarn/powerups/EMPPowerUp.h"
#include "zarn/powerups/SpikeStripPowerUp.h"

namespace {

using zarn::powerups::EMPPowerUp;
using zarn::powerups::SpikeStripPowerUp;

// Mounts the sample content in a temporary directory for each test. The loaders use process-wide
// caches and one virtual file system, so these have to be emptied again before the next test
// mounts its own copy.
class EMPAndSpikeStripSampleContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        // The loader was given the address of m_Cache, which goes away with the fixture, so the
        // pointer is cleared first.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        AnimData3D::ClearCache();
        Model::s_CachedModels.clear();
        Model::s_CachedTextures.clear();
        qx::VFS::GetVFS()->Clear();
    }

    static void ExpectClips(const Model& model, std::initializer_list<const wchar_t*> clips)
    {
        // The fatal checks keep the lines below from following a null pointer. They return from
        // this helper only, and the calling test goes on.
        ASSERT_TRUE(model.rootGroup);
        EXPECT_GT(model.rootGroup->GetChildCount(), 0);
        ASSERT_TRUE(model.animPlayer);
        ASSERT_TRUE(model.animPlayer->GetAnimData());
        for (const wchar_t* clip : clips)
            EXPECT_TRUE(model.animPlayer->GetAnimData()->GetChannelIsValid(clip)) << qx::StringToStdString(clip);
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(EMPAndSpikeStripSampleContent, TheEMPFindsItsBlastAndFrame)
{
    EMPPowerUp emp;
    ExpectClips(*emp.GetBlastModel(), {L"ACTIVATE", L"ACTIVE", L"DEACTIVATE"});
    // The blast runs "ACTIVATE" into "ACTIVE" by its trigger.
    AnimPlayer3D& player = *emp.GetBlastModel()->animPlayer;
    player.SetAnim(L"ACTIVATE", AnimPlayer3D::kPlaySnap | AnimPlayer3D::kPlayRestart);
    // Twenty updates of 40 make 800, which has to be long enough for ACTIVATE to reach its
    // trigger. Small steps play through the clip as a running game would, without one large jump.
    for (int i = 0; i < 20; ++i)
        player.UpdateAnim(40.0f);
    EXPECT_EQ(qx::StringToStdString(player.currentAnimId), "ACTIVE");
    const m3g::Appearance* look = dynamic_cast<const m3g::Appearance*>(emp.GetFrameMesh()->GetAppearance(0));
    // The cast gives null when there is no appearance or it has another type, so this is checked
    // before the texture is read.
    ASSERT_NE(look, nullptr);
    EXPECT_NE(look->GetTexture(0), nullptr) << "the frame image loads from the texture folders";
}

TEST_F(EMPAndSpikeStripSampleContent, TheStripFindsItsModelTwice)
{
    SpikeStripPowerUp strip;
    ExpectClips(*strip.GetCurrentStrip(), {L"ACTIVATE", L"ACTIVE"});
    ExpectClips(*strip.GetFadingStrip(), {L"ACTIVATE", L"ACTIVE"});
    // The two strips need separate node trees, or changing one would change the other too.
    EXPECT_NE(strip.GetCurrentStrip()->rootGroup.get(), strip.GetFadingStrip()->rootGroup.get());
}

TEST_F(EMPAndSpikeStripSampleContent, TheFrameColoursAreRedAndGreen)
{
    qx::layout::LayoutData layouts;
    ASSERT_TRUE(layouts.Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts/"));
    // Looks the colours up by their ids first, so an absent entry is reported as such and not just
    // as an odd colour.
    EXPECT_EQ(layouts.GetColors().count(EMPPowerUp::kOutOfLockColour), 1u);
    EXPECT_EQ(layouts.GetColors().count(EMPPowerUp::kLockColour), 1u);
    const qx::Color red = layouts.GetColorByID(EMPPowerUp::kOutOfLockColour);
    const qx::Color green = layouts.GetColorByID(EMPPowerUp::kLockColour);
    EXPECT_GT(red.GetARGB() & 0x00FF0000u, red.GetARGB() & 0x0000FF00u);
    // Shifting red down by 8 puts it in the place of the green byte, so the two compare on one
    // scale: 0xFF00 against 0x2000 for a green of 255 and a red of 32.
    EXPECT_GT(green.GetARGB() & 0x0000FF00u, (green.GetARGB() & 0x00FF0000u) >> 8);
}

TEST_F(EMPAndSpikeStripSampleContent, EveryVoiceLineOfTheTwoGadgetsIsAnEvent)
{
    // Opened as binary so that line ends reach the search below unchanged.
    std::ifstream file(m_Dir.Path("content/published/sounds/vo/vo.fev"), std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    // Searching for the name with "event " before it and a line end after it keeps a longer name
    // that starts the same from counting as a match.
    for (const char* line : {"cop/emp/activated", "cop/emp/charged", "cop/emp/succeeded", "cop/emp/failed",
                             "cop/spikestrip/activated", "cop/spikestrip/charged", "cop/spikestrip/succeeded",
                             "cop/spikestrip/failed", "racer/spikestrip/activated"})
        EXPECT_NE(text.str().find(std::string("event ") + line + "\n"), std::string::npos) << line;
}

}  // namespace
