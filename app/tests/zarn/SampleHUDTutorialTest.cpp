// The tutorial overlay's layouts as the sample content writes them: every
// entity the overlay drives is there, of its kind, each gesture is drawn
// with a picture of the in-game pack, and the panel slides from just below
// the screen to its place along the bottom edge.

#include <gtest/gtest.h>

#include <vector>

#include "LayoutDataLoad.h"
#include "SampleContentTool.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/BaseRectangle.h"
#include "qx/VFS.h"
#include "support/TempDir.h"
#include "zarn/layers/TutorialHUD.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace {

using zarn::layers::TutorialHUD;

// Each test mounts the sample content afresh and loads its layouts into the LayoutData singleton,
// and Get reads them back from there. The last test makes the overlay change those shared layouts,
// while the first expects the prompts still hidden, so the layouts have to be loaded before every
// test.
class SampleHUDTutorialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The mount comes first, because the layout file's path is looked up in the mounted
        // content. A fatal failure here makes gtest skip the test's body, so no test runs against
        // layouts that failed to load.
        ASSERT_TRUE(zarntest::MountSampleContentAsTheApplication(m_Dir));
        ASSERT_TRUE(zarntest::LoadLayoutData(L"/published/layoutdata/layouts.xml.sb"));
    }
    // The file system is shared by the whole process, so the mounts are dropped here. TearDown
    // runs before the fixture's members are destroyed, so they are gone before m_Dir is.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }
    static boost::shared_ptr<qx::layout::Layout> Get(const wchar_t* id)
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(id);
    }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(SampleHUDTutorialTest, ThePopupHoldsWhatTheOverlayDrives)
{
    const boost::shared_ptr<qx::layout::Layout> popup = Get(L"HUD_TUTORIAL_POPUP");
    ASSERT_TRUE(popup);
    const boost::shared_ptr<qx::layout::SubLayout> panel = popup->GetSubLayout(L"HUD_TUTORIAL");
    ASSERT_TRUE(panel && panel->referencedLayout());
    EXPECT_TRUE(panel->referencedLayout()->GetEntityRef<qx::layout::MutableText>(L"TXT_TUTORIAL"));
    for (const wchar_t* name : {L"STEERING", L"BTN_BRAKE"}) {
        // A missing entity ends the test here, before the next line reads its visible flag.
        ASSERT_TRUE(popup->GetColoredEntity(name)) << qx::StringToStdString(name);
        EXPECT_FALSE(popup->GetEntity(name)->visible) << "hidden until its prompt";
    }
    const struct {
        const wchar_t* layout;
        const wchar_t* icon;
    } gestures[] = {{L"HUD_TUTORIAL_NITRO", L"ICON_NITRO"}, {L"HUD_TUTORIAL_HAND_BRAKE", L"ICON_HAND_BRAKE"}};
    for (const auto& g : gestures) {
        ASSERT_TRUE(popup->GetSubLayout(g.layout)) << qx::StringToStdString(g.layout);
        const boost::shared_ptr<qx::layout::Layout> gesture = Get(g.layout);
        ASSERT_TRUE(gesture);
        // Both gestures name their button BTN_NITRO, the hand brake's too; only the icon differs.
        for (const wchar_t* name : {g.icon, L"RING", L"BTN_NITRO"})
            EXPECT_TRUE(gesture->GetColoredEntity(name)) << qx::StringToStdString(name);
    }
}

TEST_F(SampleHUDTutorialTest, EveryGestureIsDrawnWithAPictureOfTheInGamePack)
{
    // Declared before the pack that is loaded through it, so it is destroyed after the pack.
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kInGamePackPath, cache);
    ASSERT_TRUE(pack);
    const struct {
        const wchar_t* layout;
        std::vector<const wchar_t*> pictures;
    } cases[] = {{L"HUD_TUTORIAL_POPUP", {L"STEERING", L"BTN_BRAKE"}},
                 {L"HUD_TUTORIAL_NITRO", {L"ICON_NITRO", L"RING", L"BTN_NITRO"}},
                 {L"HUD_TUTORIAL_HAND_BRAKE", {L"ICON_HAND_BRAKE", L"RING", L"BTN_NITRO"}}};
    for (const auto& c : cases) {
        const boost::shared_ptr<qx::layout::Layout> layout = Get(c.layout);
        ASSERT_TRUE(layout) << qx::StringToStdString(c.layout);
        for (const wchar_t* name : c.pictures) {
            SCOPED_TRACE(qx::StringToStdString(c.layout) + "/" + qx::StringToStdString(name));
            // The entity's name only finds the region; the pack is then searched by the region's
            // own imageName.
            const boost::shared_ptr<qx::layout::ImageRegion> picture = layout->GetImageRegion(name);
            ASSERT_TRUE(picture);
            EXPECT_TRUE(pack->GetImage(picture->imageName, qx::TexturePack::QUIET))
                << qx::StringToStdString(picture->imageName);
        }
    }
}

TEST_F(SampleHUDTutorialTest, ThePanelSlidesFromBelowTheScreenToTheBottomEdge)
{
    TutorialHUD hud;
    // The hidden offset is a fraction of the screen's height, so the size is set before it is
    // read: 120 / 768 = 0.15625.
    hud.SetScreenSize(1024.0f, 768.0f);
    hud.ResetTutorial();
    // The panel's top is 120 points above the bottom edge.
    EXPECT_FLOAT_EQ(120.0f / 768.0f, hud.GetHiddenOffset());
    hud.ShowTutorialText(L"TUTORIAL_TILT_TO_STEER");
    hud.ShowTutorialSteeringAnimation();
    // Ten steps of 50, with t from 0 to 450, give the slide 500 in all to finish.
    for (int t = 0; t < 500; t += 50)
        hud.Update(qx::Timestep(50));
    EXPECT_EQ(TutorialHUD::kShown, hud.GetMessageState());
    // Compared exactly, so the slide has to end on zero itself and not merely near it.
    EXPECT_EQ(0.0f, hud.GetPanelOffset());
    // Fetched from LayoutData and not from the overlay, so the flags below show that the overlay
    // drives the shared layout and not a copy.
    const boost::shared_ptr<qx::layout::Layout> popup = Get(L"HUD_TUTORIAL_POPUP");
    EXPECT_TRUE(popup->GetEntity(L"HUD_TUTORIAL")->visible);
    EXPECT_TRUE(popup->GetEntity(L"STEERING")->visible);
    // At rest the panel's top lies at 768 - 120 = 648.
    const qx::BaseRectangle<float> box = popup->GetEntityRect(L"HUD_TUTORIAL", 0.0f, 0.0f, 1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(648.0f, box.y);
    // Any text passes; the wording is not compared.
    EXPECT_FALSE(popup->GetSubLayout(L"HUD_TUTORIAL")
                     ->referencedLayout()
                     ->GetEntityRef<qx::layout::MutableText>(L"TXT_TUTORIAL")
                     ->text.empty());
}

}  // namespace
