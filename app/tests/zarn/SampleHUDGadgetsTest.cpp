// The gadget buttons, the health arc and the spike strip's guide in the
// sample content that make-sample-content writes: the button layout holds
// every region a button of each gadget needs, the arc's layout its three
// pictures, the guide's its bar and needle, the in-game pack every picture
// the three name, both string tables every gadget
// text the HUD posts, and the effects project the nitro gauge's sounds.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SampleContentTool.h"
#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "support/TempDir.h"
#include "zarn/layers/PowerUpButton.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace {

// The fixture mounts the sample content from a temporary directory and makes its own object cache
// the loader's default, then takes both back after each test. The picture test gathers image names
// from three layouts and looks each one up in the texture pack, so layouts and pack are checked
// against each other. The sound test reads the effects project as plain text from the directory
// itself, not through the mounted file system.
class SampleHUDGadgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test's body, but TearDown still runs.
        ASSERT_TRUE(zarntest::MountSampleContent(m_Dir));
        m3g::Loader::SetDefaultObjectCache(&m_Cache);
    }
    void TearDown() override
    {
        // The loader was given the address of a fixture member, which dies with the fixture, so it
        // must let go of it here.
        m3g::Loader::SetDefaultObjectCache(nullptr);
        qx::VFS::GetVFS()->Clear();
    }

    qx::testsupport::TempDir m_Dir;
    qx::m3g::ObjectCache m_Cache;
};

TEST_F(SampleHUDGadgets, TheLayoutsHoldEveryButtonArcAndGuidePieceAndThePackTheirPictures)
{
    qx::layout::LayoutData data;
    ASSERT_TRUE(data.Load(L"/published/layoutdata/layouts.xml.sb", L"/published/fonts"));
    const boost::shared_ptr<qx::layout::Layout> button = data.GetLayout(L"HUD_POWERUPS");
    const boost::shared_ptr<qx::layout::Layout> arc = data.GetLayout(L"HUD_HEALTH_BAR");
    const boost::shared_ptr<qx::layout::Layout> guide = data.GetLayout(L"HUD_SPIKE_STRIP");
    ASSERT_TRUE(button && arc && guide);
    // A place in a layout of its own, as "HUD_MINIMAP" holds them.
    const auto place = boost::make_shared<qx::layout::SubLayout>(button);
    place->SetId(L"PU_1");
    // Id 3 is not among those tried. A failure prints the id beside what was found missing.
    for (const int id : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(qx::String(), zarn::layers::PowerUpButton::FindMissingRegion(
                                    *place, static_cast<zarn::powerups::PowerUpID>(id)))
            << id;
    std::vector<qx::String> images;
    for (const auto& layout : {button, arc, guide}) {
        for (const auto& entity : layout->GetEntities()) {
            // Entities of other kinds are passed over, and layouts nested inside these three are
            // not entered.
            if (const auto* image = dynamic_cast<const qx::layout::ImageRegion*>(entity.get()))
                images.push_back(image->imageName);
        }
    }
    // 4 + 6 + 3 + 2 = 15. A picture named twice counts twice, and the exact count keeps the pack
    // check below from passing on an empty list.
    EXPECT_EQ(15u, images.size()) << "four button regions, six icons, three arc pictures, the guide's two";
    for (const wchar_t* name : {L"HEALTH_BAR_BG", L"HEALTH_BAR", L"HEALTH_BAR_FLASH"})
        EXPECT_TRUE(arc->GetImageRegion(name)) << qx::StringToStdString(name);
    for (const wchar_t* name : {L"SPIKE_STRIP_FRAME", L"SPIKE_STRIP_GUIDE"})
        EXPECT_TRUE(guide->GetImageRegion(name)) << qx::StringToStdString(name);
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kInGamePackPath, m_Cache);
    ASSERT_TRUE(pack);
    // The pack is asked for the image names the regions carry, not for the regions' own ids.
    for (const qx::String& image : images)
        EXPECT_TRUE(pack->GetImage(image, qx::TexturePack::QUIET)) << qx::StringToStdString(image);
}

TEST_F(SampleHUDGadgets, EveryGadgetTextHasATextInBothLanguages)
{
    // Six gadgets activated by either side make 12 texts, five failures (none for overdrive) and
    // two evasions bring them to 19.
    zarntest::ExpectTextInBothLanguages({
        L"PU_PLAYER_ACTIVATED_OVERDRIVE",   L"PU_PLAYER_ACTIVATED_OILSLICK",   L"PU_PLAYER_ACTIVATED_JAMMER",
        L"PU_PLAYER_ACTIVATED_ROADBLOCK",   L"PU_PLAYER_ACTIVATED_SPIKESTRIP", L"PU_PLAYER_ACTIVATED_EMP",
        L"PU_OPPONENT_ACTIVATED_OVERDRIVE", L"PU_OPPONENT_ACTIVATED_OILSLICK", L"PU_OPPONENT_ACTIVATED_JAMMER",
        L"PU_OPPONENT_ACTIVATED_ROADBLOCK", L"PU_OPPONENT_ACTIVATED_SPIKESTRIP", L"PU_OPPONENT_ACTIVATED_EMP",
        L"PU_PLAYER_FAILED_OILSLICK",       L"PU_PLAYER_FAILED_JAMMER",        L"PU_PLAYER_FAILED_ROADBLOCK",
        L"PU_PLAYER_FAILED_SPIKESTRIP",     L"PU_PLAYER_FAILED_EMP",           L"RACER_ACTION_EMP_EVADED",
        L"RACER_ACTION_SPIKESTRIP_DODGED",
    });
}

TEST_F(SampleHUDGadgets, TheNitroGaugesSoundsAreEventsOfTheEffectsProject)
{
    std::ifstream in(m_Dir.Path("content/published/sounds/effects/effects.fev"));
    ASSERT_TRUE(in);
    std::ostringstream text;
    text << in.rdbuf();
    // The line break ends the match, so a longer event name that merely starts the same does not
    // pass.
    for (const char* event : {"event powerups/nitro_ready\n", "event powerups/nitro_full\n"})
        EXPECT_NE(std::string::npos, text.str().find(event)) << event;
}

}  // namespace
