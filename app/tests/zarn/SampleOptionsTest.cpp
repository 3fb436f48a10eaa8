// The options screens as the sample content lays them out: the factory
// builds each variant over its two pages with every row set up (each
// widget bound to its row's own layout), the music's plus under a finger
// where the script's "tap" puts it previews the music, the in-race panel is
// shorter than its second page's, and the pages' texts are in both
// languages.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "SampleContentTool.h"
#include "SampleScreenFixture.h"
#include "platform/linux/qx/HostScript.h"
#include "qx/PointerEvent.h"
#include "qx/VFS.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/serialization/Database.h"
#include "support/TempDir.h"
#include "zarn/gamedata/Options.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"
#include "zarn/ui/OptionsLayoutLayer.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/Slider.h"

namespace {

using zarn::ui::OptionsLayoutLayer;

// The options under test are real ones over an in-memory database, while volume changes are only
// recorded as text. m_Database is declared before m_Options, so it outlives the fixture's own hold
// on the options, whose getter returns its address.
class SampleOptionsTest : public zarntest::SampleScreenFixture {
protected:
    SampleOptionsTest() : SampleScreenFixture({28, 29, 48, 49}) {}
    void SetUp() override
    {
        // The base fixture's set-up goes first, because Register below uses m_Factory.
        SampleScreenFixture::SetUp();
        qx::serialization::Database* db = &m_Database;
        zarn::gamedata::DeviceLocale locale;
        // The locale decides the language the options start with; the row test expects index 0 for
        // en_GB.
        locale.m_CurrentLocale = "en_GB";
        m_Options = boost::make_shared<zarn::gamedata::Options>([db] { return db; }, locale);
        OptionsLayoutLayer::Services services;
        // The local copy lets the lambda hold the options themselves rather than the fixture. The
        // volume callback does capture the fixture, so it must not be called once the test object
        // is gone.
        const boost::shared_ptr<zarn::gamedata::Options> options = m_Options;
        services.m_GetOptions = [options] { return options; };
        services.m_IsGameMusicEnabled = [] { return true; };
        services.m_SetCategoryVolume = [this](const char* category, float volume) {
            // std::to_string writes six decimals, so a music volume of 0.56 is recorded as "music
            // 0.560000".
            m_Volumes.push_back(std::string(category) + " " + std::to_string(volume));
        };
        OptionsLayoutLayer::Register(*m_Factory, services);
    }
    boost::shared_ptr<OptionsLayoutLayer> Build(int screen)
    {
        // Clearing the stack lets one test build several variants without the earlier one showing
        // through. The screen the options are opened from is then set: the main menu for ids below
        // 40, the pause screen for the rest. The result is null if the factory made no options
        // screen, so callers assert on it.
        m_Factory->ClearScreenStack();
        m_Factory->ChangedToScreen(screen < 40 ? zarn::ui::kMainMenuScreen : zarn::ui::kPauseScreen);
        return boost::dynamic_pointer_cast<OptionsLayoutLayer>(m_Factory->CreateLayoutLayer(screen));
    }

    qx::serialization::Database m_Database;
    boost::shared_ptr<zarn::gamedata::Options> m_Options;
    std::vector<std::string> m_Volumes;
};

TEST_F(SampleOptionsTest, EveryRowOfBothVariantsIsSetUp)
{
    // The flag says whether the variant has a language row: the main menu's options do, the
    // in-race ones don't.
    const struct {
        int screen;
        bool language;
    } cases[] = {{zarn::ui::kOptionsScreen, true}, {zarn::ui::kPauseOptionsScreen, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const boost::shared_ptr<OptionsLayoutLayer> screen = Build(c.screen);
        ASSERT_TRUE(screen);
        // Both variants have the arrow box object; what differs is whether it was bound to a
        // layout. Its items are therefore read only in the variant with the row.
        EXPECT_EQ(c.language, static_cast<bool>(screen->GetLanguageArrowBox()->GetLayout()));
        if (c.language) {
            EXPECT_EQ(OptionsLayoutLayer::kLanguageCount, screen->GetLanguageArrowBox()->GetItemCount());
            EXPECT_EQ(0, screen->GetLanguageArrowBox()->GetCurrentIndex());
        }
        for (const auto& slider : {screen->GetSoundsSlider(), screen->GetMusicSlider(), screen->GetMasterSlider(),
                                   screen->GetTiltSensitivitySlider()}) {
            EXPECT_TRUE(slider->GetPlusButton());
            EXPECT_TRUE(slider->GetMinusButton());
            EXPECT_TRUE(slider->GetBar());
        }
        for (const auto& toggle :
             {screen->GetHorizonTiltToggle(), screen->GetAccelerationToggle(), screen->GetSpeedUnitsToggle()}) {
            EXPECT_TRUE(toggle->GetLeftButton());
            EXPECT_TRUE(toggle->GetRightButton());
        }
        // The music starts at 0.75 with nothing saved in the database. The tap test below counts
        // on the same start.
        EXPECT_FLOAT_EQ(0.75f, screen->GetMusicSlider()->GetNormalisedSliderPosition());
    }
}

TEST_F(SampleOptionsTest, ATapOnTheMusicsPlusPreviewsTheMusic)
{
    const boost::shared_ptr<OptionsLayoutLayer> screen = Build(zarn::ui::kOptionsScreen);
    ASSERT_TRUE(screen);
    // The screen is updated until it has finished opening. The limit of 600 updates turns a screen
    // that never becomes active into a failed assertion instead of an endless loop.
    for (int frame = 0; frame < 600 && screen->GetCurrentScreenState() != zarn::ui::kScreenActive; ++frame)
        screen->OnUpdate(qx::Timestep(17));
    ASSERT_EQ(zarn::ui::kScreenActive, screen->GetCurrentScreenState());
    float x = 0.0f, y = 0.0f;
    // The centre is worked out for a 1024 by 768 screen and written to x and y, which are then cut
    // to whole pixels for the pointer events.
    ASSERT_TRUE(zarn::ui::FindEntityCentre(*screen->GetCurrentLayout(), L"UI_BUTTON_LEFT_RIGHT_FILL_2/BTN_PLUS",
                                           qx::BaseRectangle<float>(0, 0, 1024, 768), x, y));
    // Volumes set while the screen was built or opened are dropped, so the count of one below
    // covers just the press and release together.
    m_Volumes.clear();
    screen->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
    screen->OnEvent(qx::PointerReleaseEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
    // One tap moves the slider by 0.05, from 0.75 to 0.8. The volume passed on is the position
    // times 0.7, here 0.56. Comparing it as text hides differences past the sixth decimal.
    EXPECT_FLOAT_EQ(0.8f, screen->GetMusicSlider()->GetNormalisedSliderPosition());
    ASSERT_EQ(1u, m_Volumes.size());
    EXPECT_EQ("music " + std::to_string(0.8f * 0.7f), m_Volumes[0]);
}

TEST_F(SampleOptionsTest, TheInRacePanelIsShorterThanItsSecondPage)
{
    // Measures the BG entity as laid out on a 1024 by 768 screen, so heights from different
    // layouts can be compared directly.
    const auto height = [](const wchar_t* layout) {
        return qx::layout::LayoutData::GetInstance()->GetLayout(layout)->GetEntityRect(L"BG", 0, 0, 1024, 768).height;
    };
    EXPECT_LT(height(L"HUD_PAUSE_OPTIONS_1"), height(L"HUD_PAUSE_OPTIONS_2"));
    EXPECT_EQ(height(L"UI_OPTIONS_1"), height(L"UI_OPTIONS_2"));
}

TEST_F(SampleOptionsTest, ThePagesTextsAreInBothLanguages)
{
    // The language names come from the screen's own array, so a language added there is checked
    // without a change here. The other ids are listed by hand and must be kept in step with the
    // pages.
    std::vector<qx::String> ids;
    for (const wchar_t* id : OptionsLayoutLayer::kLanguageItems)
        ids.push_back(id);
    for (const wchar_t* id : {L"UI_OPTIONS", L"UI_LANGUAGE", L"UI_SOUND_FX", L"UI_MUSIC", L"UI_MASTER",
                              L"UI_SENSITIVITY", L"UI_HORIZON_TILT", L"UI_ACCELERATION", L"UI_SPEED_UNITS", L"UI_ON",
                              L"UI_OFF", L"UI_MANUAL", L"UI_AUTO", L"UI_MPH", L"UI_KPH", L"UI_RESET_DATA",
                              L"UI_TUTORIAL", L"UI_OK", L"UI_RESET_DATA_PROMPT", L"UI_TUTORIAL_PROMPT"})
        ids.push_back(id);
    zarntest::ExpectTextInBothLanguages(ids);
}

// The menus run opens the options through the main menu's radial menu,
// snapshots both pages and leaves by OK, before the showroom's turn.
TEST(SampleMenusRunOptions, TheOptionsAreOpenedFromTheRadialMenuAndLeftByOK)
{
    qx::testsupport::TempDir dir;
    ASSERT_EQ(0, zarntest::RunSampleContentTool(dir.Path("content")));
    qx::HostScript script;
    ASSERT_TRUE(script.Load(dir.Path("content/scripts/menus.script")));
    std::vector<std::string> steps;
    // Holds how many options steps had been seen when the showroom's snapshot came. It stays -1 if
    // there is none, which can never equal the number of steps.
    int showroom = -1;
    for (const qx::HostScriptCommand& command : script.GetCommands()) {
        // The lengths 12 and 11 are those of "menu_options" and "UI_OPTIONS_", which makes these
        // prefix tests: "menu_options_2" matches too. A changed prefix needs its length changed
        // with it.
        if (command.kind == qx::HostScriptCommand::kSnapshot && command.text.compare(0, 12, "menu_options") == 0)
            steps.push_back("snapshot " + command.text);
        else if (command.kind == qx::HostScriptCommand::kWaitScreen &&
                 (command.screenId == 28 || command.screenId == 29))
            steps.push_back("wait " + std::to_string(command.screenId));
        else if (command.kind == qx::HostScriptCommand::kTap && command.text.compare(0, 11, "UI_OPTIONS_") == 0)
            steps.push_back("tap " + command.text);
        else if (command.kind == qx::HostScriptCommand::kSnapshot && command.text == "menu_showroom")
            showroom = static_cast<int>(steps.size());
    }
    EXPECT_EQ((std::vector<std::string>{"wait 28", "snapshot menu_options",
                                        "tap UI_OPTIONS_1/UI_BUTTON_LEFT_RIGHT_FILL_2/BTN_PLUS",
                                        "tap UI_OPTIONS_1/HLP_RIGHT", "wait 29", "snapshot menu_options_2",
                                        "tap UI_OPTIONS_2/UI_BUTTON_OPTIONS/BTN_OK"}),
              steps);
    // The seven expected steps must all precede the showroom. Had its snapshot come after only
    // five of them, showroom would be 5 against a size of 7.
    EXPECT_EQ(static_cast<int>(steps.size()), showroom) << "the showroom comes after the options";
}

}  // namespace
