/*
 * Builds what a test needs to run the career results screens without the real game. The layout
 * functions make small layouts holding the entities by name, CareerStatsResultsRig turns its
 * public fields into the layer's Services and logs the requests, and CareerStatsResultsTest joins
 * both with test content and a progression. A test calls Start, then Open, then steps frames or
 * sends events, and reads the rig's logs. Start has to come first, because Open hands the
 * progression and the points gained to the layer.
 */
#pragma once
// Test rig of the career results screens (44 and 45 of
// CareerStatsLayoutLayer): a police career of four ranks (0, 1000, 2500 and
// 3000 points, "cop_rank_01" to "cop_rank_04", titled "RANK_COP_01" ..),
// a car unlocked by the third, a progression taken from one number of
// points to another so that the ranks passed are its new unlocks, the two
// layouts with every entity the screens name, and services that record
// what the screens ask of the game.
//
//     CareerStatsResultsRig rig;               // in a ContentFixture test
//     rig.Start(1200, 1800);
//     auto layer = rig.Open();                  // 44, active
//
// Game thread (the test's).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ContentFixture.h"
#include "ScreenTestKit.h"
#include "qx/PointerEvent.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/serialization/Database.h"
#include "qx/layout/text/TextManager.h"
#include "support/LayoutBuilder.h"
#include "support/StringTableBuilder.h"
#include "vectormath/Vector3.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/sound/Sound.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"

namespace zarntest {

using zarn::ui::CareerStatsLayoutLayer;

// The title bar both screens show.
inline boost::shared_ptr<qx::layout::Layout> ResultsTitleBar()
{
    using support::At;
    return support::LayoutBuilder(L"UI_TITLE")
        .Text(L"UI_TITLE", At(560, 24), At(1000, 80), L"layout")
        .Text(L"UI_TITLE_SMALL", At(560, 24), At(1000, 80), L"layout")
        .Build();
}

// An OK bar of its own: its line and the button with its glow.
inline boost::shared_ptr<qx::layout::Layout> ResultsOKBar()
{
    using support::At;
    using support::LayoutBuilder;
    // The button's face is a layout of its own, so the glow is found inside BTN_OK and not beside
    // it in the bar.
    const auto face = LayoutBuilder(L"RESULTS_TEST_OK_FACE").Fill(L"BTN_WHITE_GLOW", At(0, 0), At(0, 0, 1, 1)).Build();
    return LayoutBuilder(L"RESULTS_TEST_OK")
        .Fill(L"LINE", At(560, 664), At(1000, 668))
        .Sub(L"BTN_OK", face, At(784, 680), At(992, 752))
        .Build();
}

// Screen 44: the page's texts, insignias and bars in "PAGES", the OK bar.
inline boost::shared_ptr<qx::layout::Layout> CareerResultsLayout()
{
    using support::At;
    using support::LayoutBuilder;
    LayoutBuilder page(L"RESULTS_TEST_PAGE");
    page.Image(L"INSIGNIA_RACER_CURRENT", L"none.tif", At(100, 200), 96, 96)
        .Image(L"INSIGNIA_RACER_NEXT", L"none.tif", At(800, 200), 96, 96);
    // Seven text rows, each 30 high at a step of 32: NAME_CURRENT starts at 300 and HEADING, the
    // last, at 492. They end at 522, clear of the bars that start at 600.
    float y = 300.0f;
    for (const wchar_t* name : {L"NAME_CURRENT", L"NAME_NEXT", L"CURRENT", L"NEXT", L"BOUNTY_EARNED",
                                L"BOUNTY_TOTAL", L"HEADING"}) {
        page.Text(name, At(100, y), At(600, y + 30), L"layout");
        y += 32.0f;
    }
    // These share one rectangle, so they can be looked up by name but not told apart by position.
    for (const wchar_t* name : {L"TXT_CURRENT", L"TXT_NEXT", L"DIVIDER", L"BG_INFO", L"BG_SUB_HEADING",
                                L"BG_HEADING", L"BAR_BG", L"CURRENT_GRAPHIC_1", L"CURRENT_GRAPHIC_2",
                                L"CURRENT_GRAPHIC_3"})
        page.Fill(name, At(100, 100), At(200, 130));
    // The flash and the bar cover the same rectangle, from 100 to 900 across. Each has its own
    // inner layout with its own FILL, so one fill can be changed without touching the other.
    page.Sub(L"BAR_COP_FLASH", LayoutBuilder(L"RESULTS_TEST_GAIN").Fill(L"FILL", At(0, 0), At(0, 0, 1, 1)).Build(),
             At(100, 600), At(900, 640));
    page.Sub(L"BAR_COP", LayoutBuilder(L"RESULTS_TEST_BAR").Fill(L"FILL", At(0, 0), At(0, 0, 1, 1)).Build(),
             At(100, 600), At(900, 640));
    return LayoutBuilder(L"UI_RESULTS_CAREER")
        .Sub(L"UI_TITLE", ResultsTitleBar(), At(0, 0), At(0, 0, 1, 1))
        .Sub(L"PAGES", page.Build(), At(0, 0), At(0, 0, 1, 1))
        .Sub(L"UI_BUTTON_OK", ResultsOKBar(), At(0, 0), At(0, 0, 1, 1))
        .Build();
}

// Screen 45: the grid of 24 icons, the detail panel, the OK bar.
inline boost::shared_ptr<qx::layout::Layout> ResultsAchievementsLayout()
{
    using support::At;
    using support::LayoutBuilder;
    LayoutBuilder grid(L"RESULTS_TEST_GRID");
    // Six columns and four rows at a step of 80, filled row by row: icon 7 is column 1 of row 1,
    // at (180, 280). The names come from the layer's own AchievementIconName, so the grid cannot
    // drift from what the layer looks up.
    for (int i = 0; i < 24; ++i) {
        const float x = 100.0f + 80.0f * static_cast<float>(i % 6);
        const float yy = 200.0f + 80.0f * static_cast<float>(i / 6);
        grid.Image(CareerStatsLayoutLayer::AchievementIconName(i).c_str(), L"none.tif", At(x, yy), 64, 64);
    }
    LayoutBuilder page(L"RESULTS_TEST_GRID_PAGE");
    // GRID encloses the icons: the last one, 23, starts at (500, 440) and ends at (564, 504).
    // BTN_SELECTED starts out around icon 0 with a margin of 4 on each side, hence 72 for an icon
    // of 64.
    page.Fill(L"BG", At(0, 0), At(0, 0, 1, 1))
        .Fill(L"GRID", At(90, 190), At(590, 530))
        .Fill(L"BG_HEADING", At(90, 100), At(900, 150))
        .Sub(L"UI_STATS_ACHIEVEMENTS_ALL", grid.Build(), At(0, 0), At(0, 0, 1, 1))
        .Sub(L"BTN_SELECTED", LayoutBuilder(L"RESULTS_TEST_FRAME").Fill(L"TOP", At(0, 0), At(72, 3)).Build(),
             At(96, 196), At(168, 268))
        .Sub(L"UI_ICON_ACHIEVEMENTS",
             LayoutBuilder(L"RESULTS_TEST_ICON").Image(L"ACHIEVEMENT_ICON_01", L"none.tif", At(0, 0), 96, 96).Build(),
             At(640, 200), At(736, 296));
    // The four detail texts start at 320, 360, 400 and 440, below the large icon, which ends at
    // 296.
    float y = 320.0f;
    for (const wchar_t* name :
         {L"ACHIEVEMENT_NAME", L"ACHIEVEMENT_DESCRIPTION_CURRENT", L"ACHIEVEMENT_DESCRIPTION_NEXT", L"HEADING"}) {
        page.Text(name, At(640, y), At(900, y + 30), L"layout");
        y += 40.0f;
    }
    return LayoutBuilder(L"UI_RESULTS_ACHIEVEMENTS_1")
        .Sub(L"UI_TITLE", ResultsTitleBar(), At(0, 0), At(0, 0, 1, 1))
        .Sub(L"PAGES", page.Build(), At(0, 0), At(0, 0, 1, 1))
        .Sub(L"UI_BUTTON_OK", ResultsOKBar(), At(0, 0), At(0, 0, 1, 1))
        .Build();
}

inline boost::shared_ptr<zarn::ui::LayoutContainer> ResultsContainer(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    // 1024 by 768 is the space in which the coordinates above are laid out. The texture pack is a
    // null pointer; these tests look at entities, not at pictures.
    return boost::make_shared<zarn::ui::LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0, 1024, 768,
                                                         qx::Color::WHITE);
}

// What the screens asked of the game, in order, as "name" or "name arg".
class CareerStatsResultsRig {
public:
    using Services = CareerStatsLayoutLayer::Services;

    // The layer's race: present, its figures.
    bool hasRace = true;
    Services::ResultsRace race;
    bool twoPlayer = false;
    bool postRaceHelper = false;
    // Served from the front, so tests push dialogs in the order in which the screen should take
    // them.
    std::vector<boost::shared_ptr<zarn::ui::DialogOptions>> pendingDialogs;
    bool friendsScreen = false;
    bool reachable = true;
    bool blocked = false;
    bool restartInsteadOfMenu = false;
    std::vector<zarn::gamedata::AchievementID::AchievementID> raceAchievements;

    // Requests go to calls and sounds to a separate list, so the order between a sound and a
    // request is not recorded.
    std::vector<std::string> calls;
    std::vector<std::string> sounds;
    // Callbacks the layer hands over, kept so that a test can play the other side by calling them.
    // They are empty until the layer has passed them, and calling an empty boost::function throws.
    boost::function<void()> rematch;
    boost::function<void()> lobby;
    boost::function<void()> bountyEnded;
    // The bounty sound handed out: a sound of no event, so every operation
    // on it does nothing.
    std::shared_ptr<zarn::sound::Sound> bountySound =
        std::make_shared<zarn::sound::Sound>(L"test/none", Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), false);

    // Matches by prefix and keeps the order: "showroom" also finds "showroom quick", and an empty
    // prefix returns the whole log.
    std::vector<std::string> CallsOf(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                found.push_back(call);
        return found;
    }
    // Counts exact names among the sounds; requests in calls are not looked at.
    int Count(const std::string& name) const
    {
        int n = 0;
        for (const std::string& s : sounds)
            n += s == name ? 1 : 0;
        return n;
    }

    Services MakeServices(zarn::gamedata::ProgressionManager* progression, zarn::gamedata::GameDescriptionComponent* game,
                          float racePoints)
    {
        // The callbacks capture the rig and read its fields when they run, so a test may change a
        // field such as reachable after Open. Just racePoints is copied and stays fixed. The rig
        // must outlive the layer that holds these services.
        Services s;
        s.progression = progression;
        s.game = game;
        s.hasMultiplayer = [this] { return twoPlayer; };
        // The points are written even when there is no race; the return value tells whether they
        // count. readResultsRace differs: without a race it leaves its output untouched.
        s.racePoints = [this, racePoints](float& points) {
            points = racePoints;
            return hasRace;
        };
        s.raceAchievements = [this] { return raceAchievements; };
        s.playSound = [this](const qx::String& name) { sounds.push_back(qx::StringToStdString(name)); };
        s.readResultsRace = [this](Services::ResultsRace& out) {
            if (hasRace)
                out = race;
            return hasRace;
        };
        // Only logs the request. raceAchievements keeps its contents, so a later query returns the
        // same list.
        s.clearRaceAchievements = [this] { calls.push_back("clear achievements"); };
        s.updateEventDetails = [this] { calls.push_back("event details"); };
        s.isNetworkReachable = [this] { return reachable; };
        s.isLoginBlocked = [this] { return blocked; };
        s.hasFriendsScreen = [this] { return friendsScreen; };
        s.restartInsteadOfMenu = [this] { return restartInsteadOfMenu; };
        s.loadMenus = [this](int target) { calls.push_back("load menus " + std::to_string(target)); };
        s.returnToShowroom = [this](bool quick) { calls.push_back(quick ? "showroom quick" : "showroom"); };
        s.beginRestart = [this] { calls.push_back("restart"); };
        // Logged among the sounds, under the name Count expects. The layer gets a raw pointer
        // while the rig keeps ownership. Nothing ends the sound by itself: a test calls
        // bountyEnded to do so.
        s.startBountySound = [this](const boost::function<void()>& ended) {
            sounds.push_back(qx::StringToStdString(CareerStatsLayoutLayer::kBountySound));
            bountyEnded = ended;
            return bountySound.get();
        };
        // Compares pointers, so the log shows whether the layer releases the very sound it was
        // given.
        s.keyOffBountySound = [this](zarn::sound::Sound* sound) {
            calls.push_back(sound == bountySound.get() ? "bounty key-off" : "key-off of another sound");
        };
        s.hasPostRaceHelper = [this] { return postRaceHelper; };
        s.setPostRaceCallbacks = [this](const boost::function<void()>& onRematch, const boost::function<void()>& onLobby) {
            calls.push_back("post-race callbacks");
            rematch = onRematch;
            lobby = onLobby;
        };
        s.hasPostRaceDialog = [this] { return !pendingDialogs.empty(); };
        // Removes the dialog it returns, so hasPostRaceDialog turns false after the last one. With
        // nothing pending it returns a null pointer.
        s.takePostRaceDialog = [this] {
            boost::shared_ptr<zarn::ui::DialogOptions> options;
            if (!pendingDialogs.empty()) {
                options = pendingDialogs.front();
                pendingDialogs.erase(pendingDialogs.begin());
            }
            return options;
        };
        s.setMultiplayerState = [this](int state) { calls.push_back("multiplayer state " + std::to_string(state)); };
        return s;
    }
};

// A released finger away from every button: the screen's tap-anywhere.
// The fixture: the content, the screen factory as a screen test starts
// from it (dialogs recorded, not built), the progression and the layer.
class CareerStatsResultsTest : public zarn::gamedata::ContentFixture {
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        ASSERT_TRUE(LoadScreenTestLayouts());
        m_Factory = ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        // Keeps the options for the test to inspect and returns a null layer, so no dialog is
        // built.
        m_Factory->SetDialogCreator([this](const boost::shared_ptr<zarn::ui::DialogOptions>& options) {
            m_Dialogs.push_back(options);
            return boost::shared_ptr<zarn::ui::LayoutLayer>();
        });
        AddCareer({"cop", 1,
                   {{"cop_rank_01", 0}, {"cop_rank_02", 1000}, {"cop_rank_03", 2500}, {"cop_rank_04", 3000}},
                   {{"cop_t1", {"cop_e1"}}},
                   {{"cop_car_01", "cop_rank_01"}, {"cop_car_02", "cop_rank_03"}}});
        const struct {
            const char* id;
            int points;
        } ranks[] = {{"cop_rank_01", 0}, {"cop_rank_02", 1000}, {"cop_rank_03", 2500}, {"cop_rank_04", 3000}};
        // Replaces each rank's prefab with one that also carries a title. The digit comes from
        // index 10 of the id, the last character: "cop_rank_03" gives "RANK_COP_03". The ids and
        // points must agree with the career added above.
        for (const auto& rank : ranks) {
            const std::string path = std::string("/published/ranks/") + rank.id + ".prefabs.sb";
            m_Files->RemoveFile(zarn::gamedata::W(path));
            const std::string title = "RANK_COP_0" + std::string(1, rank.id[10]);
            AddPrefab(path, {Rank(rank.points).String("RankTitle", title)});
        }
        AddCareer({"racer", 0, {{"racer_rank_01", 0}}, {{"racer_t1", {"racer_e1"}}}, {{"racer_car_01", "racer_rank_01"}}});
        AddGame("cop", "racer");
        m_Game = LoadGame();
        ASSERT_NE(nullptr, m_Game);
        // Counts read "bounty(n)"; the titles their own names.
        m_Files->AddFile(L"/results_test_strings.bin", support::StringTableBuilder()
                                                            .Pair("BOUNTY_FORMAT", "bounty({0})")
                                                            .Pair("UI_RESULTS", "Results")
                                                            .Pair("UI_ESCAPED", "Escaped")
                                                            .Pair("UI_FAILED", "Failed")
                                                            .Pair("RANK_COP_01", "Patrol")
                                                            .Pair("RANK_COP_02", "Sergeant")
                                                            .Pair("RANK_COP_03", "Lieutenant")
                                                            .Pair("RANK_COP_04", "Captain")
                                                            .Build());
        // The cached strings are loaded again after the table, here and in TearDown, so that they
        // follow the table now in place.
        qx::TextManager::GetInstance()->LoadStringTable(L"/results_test_strings.bin");
        zarn::ui::LoadCachedStrings();
    }
    void TearDown() override
    {
        // The layer goes first, since its services point into the rig and the progression.
        m_Layer.reset();
        // The text manager is shared beyond this fixture, so an empty table is loaded in place of
        // the test's strings.
        m_Files->AddFile(L"/results_test_strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/results_test_strings.bin");
        zarn::ui::LoadCachedStrings();
        // The creator set in SetUp captures this fixture and must not stay in the factory after it
        // is gone.
        m_Factory->SetDialogCreator(zarn::ui::LayoutLayerFactory::DialogCreator());
        m_Factory->ClearEventListeners();
        ContentFixture::TearDown();
    }

    // The police career at `before` points, then at `after` with the ranks
    // passed announced as new unlocks.
    void Start(uint32_t before, uint32_t after)
    {
        m_Before = before;
        m_After = after;
        // Destroys the manager of an earlier Start, to which an open layer's services would still
        // point. Call Start before Open, not while a layer is in use.
        m_Progression.reset(new zarn::gamedata::ProgressionManager(m_Game, m_Save.get()));
        m_Progression->LoadProgression();
        m_Progression->SetSelectedCareer(zarn::gamedata::CareerType::Cop);
        // The order makes the unlocks: InitProgression runs at the old points, and
        // UpdateProgression then sees the new ones. Start(1200, 1800) passes no rank, as the next
        // needs 2500; Start(900, 2600) passes the second and third, and with the third comes
        // cop_car_02.
        m_Progression->SetCareerPoints(before, zarn::gamedata::CareerType::Cop);
        m_Progression->InitProgression();
        m_Progression->SetCareerPoints(after, zarn::gamedata::CareerType::Cop);
        m_Progression->UpdateProgression();
    }

    // The results layer as the factory builds it for 44, stepped until the
    // screen is active.
    boost::shared_ptr<CareerStatsLayoutLayer> Open()
    {
        // The race points are the gain, 600 for Start(1200, 1800). Both values are unsigned, so
        // the second must not be below the first, or the difference wraps to a huge number.
        m_Layer = boost::make_shared<CareerStatsLayoutLayer>(
            zarn::ui::kCareerResultsScreen,
            m_Rig.MakeServices(m_Progression.get(), m_Game, static_cast<float>(m_After - m_Before)));
        // Both layouts are added before OnConstruction, so the layer can move on to the
        // achievements screen without further setup.
        m_Layer->AddLayout(zarn::ui::kCareerResultsScreen, ResultsContainer(CareerResultsLayout()));
        m_Layer->AddLayout(zarn::ui::kResultsAchievementsScreen, ResultsContainer(ResultsAchievementsLayout()));
        m_Layer->OnConstruction();
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // A test therefore runs on after a failure here.
        EXPECT_TRUE(WaitForScreenState(*m_Layer, zarn::ui::kScreenActive, zarn::ui::kCareerResultsScreen));
        return m_Layer;
    }

    // Advances the layer by a number of fixed steps; Open must have created it.
    void Frames(int count)
    {
        for (int k = 0; k < count; ++k)
            m_Layer->OnUpdate(qx::Timestep(kScreenFrameMilliseconds));
    }

    zarn::ui::LayoutLayerFactory* m_Factory = nullptr;
    zarn::gamedata::GameDescriptionComponent* m_Game = nullptr;
    // Declared before m_Progression, which holds a raw pointer to it, so that it is destroyed
    // after it.
    std::unique_ptr<qx::serialization::Database> m_Save{new qx::serialization::Database};
    std::unique_ptr<zarn::gamedata::ProgressionManager> m_Progression;
    uint32_t m_Before = 0;
    uint32_t m_After = 0;
    CareerStatsResultsRig m_Rig;
    // Declared after the rig and the progression it uses, so it is also destroyed before them.
    boost::shared_ptr<CareerStatsLayoutLayer> m_Layer;
    std::vector<boost::shared_ptr<zarn::ui::DialogOptions>> m_Dialogs;
};

// Options of a dialog that the factory shows: a confirm button.
inline boost::shared_ptr<zarn::ui::DialogOptions> ResultsDialog(const wchar_t* text)
{
    const auto options = boost::make_shared<zarn::ui::DialogOptions>(text);
    // The body is empty because it is the presence of a callback that gives the dialog its confirm
    // button.
    options->confirmCallback = [] {};
    return options;
}

inline void TapAnywhere(zarn::ui::LayoutLayer& layer)
{
    // The point (5, 5) lies in the top left corner, far from BTN_OK, which starts at (784, 680).
    // Press and release share it, so the pair is a tap and not a drag.
    layer.OnEvent(qx::PointerPressEvent(5, 5, 0));
    layer.OnEvent(qx::PointerReleaseEvent(5, 5, 0));
}

inline std::string ResultsText(const zarn::ui::LayoutLayer& layer, const wchar_t* name)
{
    const auto layout = layer.GetCurrentLayout();
    const auto text = layout ? layout->GetTextEntity(name) : nullptr;
    return text ? qx::StringToStdString(text->GetString()) : "<none>";
}

}  // namespace zarntest
