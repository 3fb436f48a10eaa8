// The pause screen as the sample content draws it: the screen factory
// builds screen 43 over "HUD_PAUSE" with every entity the screen drives,
// its radial menu's icons are pictures of the in-game pack on
// "UI_RADIAL_BUTTON" (the store joins the sample's two records of it, so
// the menu's ring and fill stay), and its texts are in both languages.

#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

#include "../multiplayer/LoopbackConnection.h"
#include "SampleContentTool.h"
#include "SampleScreenFixture.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/VFS.h"
#include "qx/layout/HelperRect.h"
#include "qx/layout/ImageRegion.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/SubLayout.h"
#include "support/TempDir.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/MultiplayerPauseLayoutLayer.h"
#include "zarn/ui/OpponentInfoBox.h"
#include "zarn/ui/PauseLayoutLayer.h"
#include "zarn/ui/RadialMenu.h"
#include "zarn/ui/ScreenIds.h"

namespace {

using zarn::ui::MultiplayerPauseLayoutLayer;
using zarn::ui::PauseLayoutLayer;

// Both pause screens are prepared here, since they share one layout, HUD_PAUSE, and differ in
// their menus and in whether the two-player panel shows.
class SamplePauseTest : public zarntest::SampleScreenFixture {
protected:
    SamplePauseTest() : SampleScreenFixture({zarn::ui::kPauseScreen, zarn::ui::kMultiplayerPauseScreen}) {}
    // Looks a layout up in the shared LayoutData instance, so tests can inspect it without
    // building a screen.
    static boost::shared_ptr<qx::layout::Layout> Get(const wchar_t* id)
    {
        return qx::layout::LayoutData::GetInstance()->GetLayout(id);
    }
};

TEST_F(SamplePauseTest, TheFactoryBuildsThePauseScreenWithItsMenuOverASampleRace)
{
    // The services stand in for a running race with the local player as a racer, so no race layer
    // has to be built. Register has to precede CreateLayoutLayer, as it tells the factory how to
    // make this screen.
    PauseLayoutLayer::Services services;
    services.m_HasRaceLayer = [] { return true; };
    services.m_GetLocalDriver = [] { return PauseLayoutLayer::kRacerDriver; };
    PauseLayoutLayer::Register(*m_Factory, services);
    const boost::shared_ptr<zarn::ui::LayoutLayer> layer = m_Factory->CreateLayoutLayer(zarn::ui::kPauseScreen);
    // The factory returns the base type. The cast gives null both for a missing screen and for one
    // of another class, so the single assertion below covers both.
    const boost::shared_ptr<PauseLayoutLayer> pause = boost::dynamic_pointer_cast<PauseLayoutLayer>(layer);
    ASSERT_TRUE(pause);
    const boost::shared_ptr<zarn::ui::RadialMenu>& menu = pause->GetRadialMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->HasGeometry());
    // The count is fatal so that the loop after it can't pass on an empty menu.
    ASSERT_EQ(4, menu->GetItemCount());
    for (const zarn::ui::RadialMenuItem& item : menu->GetItems())
        EXPECT_TRUE(item.icon) << qx::StringToStdString(item.label);
    // The ring and the fill of the shared button are still there.
    const boost::shared_ptr<qx::layout::Layout> button = Get(L"UI_RADIAL_BUTTON");
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->GetImageRegion(L"BTN_RADIAL_FILL"));
    EXPECT_TRUE(button->GetImageRegion(L"BTN_RADIAL_RING"));
}

TEST_F(SamplePauseTest, TheLayoutHoldsWhatTheScreenDrivesAndTheIconsAreInGamePictures)
{
    const boost::shared_ptr<qx::layout::Layout> pause = Get(L"HUD_PAUSE");
    ASSERT_TRUE(pause);
    // The lookup is for coloured entities, so an entity of the right name but of another kind
    // fails here as well.
    for (const wchar_t* name : {L"HUD_VIGNETTE", L"BTN_PLAY", L"BTN_PLAY_BG"})
        EXPECT_TRUE(pause->GetColoredEntity(name)) << qx::StringToStdString(name);
    // The two-player screen's panel, hidden until that screen shows it.
    ASSERT_TRUE(pause->GetSubLayout(L"HUD_PAUSE_MULTIPLAYER"));
    // The panel starts hidden because the single-player screen uses this layout too. The
    // two-player test below expects the same entity visible once its screen has been created.
    EXPECT_FALSE(pause->GetEntity(L"HUD_PAUSE_MULTIPLAYER")->visible);
    // The resume button lies where the HUD's pause button does.
    const qx::BaseRectangle<float> resume = pause->GetEntityRect(L"HLP_PAUSE", 0.0f, 0.0f, 1024.0f, 768.0f);
    // Both rectangles are resolved against the same 1024 by 768 area, so their corners can be
    // compared exactly.
    const qx::BaseRectangle<float> hud = Get(L"HUD_MINIMAP")->GetEntityRect(L"HLP_PAUSE", 0.0f, 0.0f, 1024.0f, 768.0f);
    EXPECT_EQ(hud.x, resume.x);
    EXPECT_EQ(hud.y, resume.y);
    // Equal corners alone would also hold for an empty rectangle, which no finger could hit.
    EXPECT_GT(resume.width, 0.0f);
    EXPECT_TRUE(pause->GetSubLayout(L"UI_TITLE"));

    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kInGamePackPath, cache);
    ASSERT_TRUE(pack);
    // Each icon is followed in two steps: its id leads to an image region on the shared button,
    // and that region's imageName must be a picture in the in-game pack. A renamed picture fails
    // the second step though the layout is still complete.
    for (const wchar_t* icon : {L"ICON_OPTIONS", L"ICON_HELP", L"ICON_RESTART", L"ICON_QUIT"}) {
        const boost::shared_ptr<qx::layout::ImageRegion> picture = Get(L"UI_RADIAL_BUTTON")->GetImageRegion(icon);
        // Fatal, since the next line reads the region's imageName.
        ASSERT_TRUE(picture) << qx::StringToStdString(icon);
        EXPECT_TRUE(pack->GetImage(picture->imageName, qx::TexturePack::QUIET)) << qx::StringToStdString(icon);
    }
}

// Screen 42 over the same layout: its menu of three items, and its info
// panel of the two players' lines with their lights.
TEST_F(SamplePauseTest, TheFactoryBuildsTheTwoPlayerPauseScreenWithItsMenuAndInfoPanel)
{
    // The session runs over a loopback connection, so the screen gets a real multiplayer object
    // without a network or a second player.
    const boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    zarn::multiplayer::ZARNMultiplayer::Services session;
    session.m_Connection = link;
    const boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> flow =
        boost::make_shared<zarn::multiplayer::ZARNMultiplayer>(session);
    MultiplayerPauseLayoutLayer::Services services;
    // The lambda holds its own shared pointer, which keeps the session alive for as long as the
    // services are kept.
    services.m_GetMultiplayer = [flow] { return flow; };
    MultiplayerPauseLayoutLayer::Register(*m_Factory, services);
    const boost::shared_ptr<MultiplayerPauseLayoutLayer> pause = boost::dynamic_pointer_cast<MultiplayerPauseLayoutLayer>(
        m_Factory->CreateLayoutLayer(zarn::ui::kMultiplayerPauseScreen));
    ASSERT_TRUE(pause);
    const boost::shared_ptr<zarn::ui::RadialMenu>& menu = pause->GetRadialMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->HasGeometry());
    ASSERT_EQ(3, menu->GetItemCount());
    for (const zarn::ui::RadialMenuItem& item : menu->GetItems())
        EXPECT_TRUE(item.icon) << qx::StringToStdString(item.label);
    // The panel comes as a plain pointer, so it is tested before its layout is read; the && stops
    // at a null one.
    const MultiplayerPauseLayoutLayer::InfoPanel* panel = pause->GetInfoPanel();
    ASSERT_TRUE(panel && panel->panelLayout);
    // The host's and the client's boxes must be equally complete: a text, and a good and a bad
    // icon for both status and connection. The box is asserted first because the checks after it
    // dereference it.
    for (const boost::shared_ptr<zarn::ui::OpponentInfoBox>& box : {panel->hostInfoBox, panel->clientInfoBox}) {
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->GetTextEntity());
        EXPECT_TRUE(box->GetStatusIcons().m_GoodIcon && box->GetStatusIcons().m_BadIcon);
        EXPECT_TRUE(box->GetConnectionIcons().m_GoodIcon && box->GetConnectionIcons().m_BadIcon);
    }
    // Creating the screen is enough to show the panel; no update is run before this check.
    EXPECT_TRUE(pause->GetLayout(zarn::ui::kMultiplayerPauseScreen)->GetEntity(L"HUD_PAUSE_MULTIPLAYER")->visible);
}

TEST_F(SamplePauseTest, TheScreensTextsAreInBothLanguages)
{
    // One list covers both pause screens: the menu's labels and prompts, then the two-player
    // messages. Each id has to be found in both languages, so a text added to either screen
    // belongs here too.
    zarntest::ExpectTextInBothLanguages({L"UI_PAUSED", L"UI_OPTIONS", L"UI_HELP", L"UI_RESTART", L"UI_QUIT",
                                         L"UI_SKIP_TUTORIAL", L"UI_RESTART_RACE_PROMPT", L"UI_QUIT_RACE_PROMPT_ALT2",
                                         L"UI_SKIP_TUTORIAL_PROMPT", L"MULTI_WAITING", L"MULTI_SYNCHRONISING",
                                         L"MULTI_ERROR", L"MULTI_DISCONNECTED", L"MULTI_YOU_DISCONNECTED"});
}

}  // namespace
