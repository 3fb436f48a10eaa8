// The career statistics screens 21 to 24: construction (career, rank ids,
// the analytics record), paging by arrows and swipes, the statistics page
// (texts, badges, bars), the achievements grid with its detail panel and new
// marks, the back button and the page transitions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ContentFixture.h"
#include "ScreenTestKit.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/AbstractText.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "microedition/m3g/Background.h"
#include "microedition/m3g/Camera.h"
#include "platform/opengles/microedition/m3g/renderer/OpenGLES11Renderer.h"
#include "qx/SpriteGraphics.h"
#include "qx/SpriteGraphicsLayer.h"
#include "support/GLRendererTarget.h"
#include "support/LayoutBuilder.h"
#include "support/StringTableBuilder.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/UnlockInfo.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LocaleUtilities.h"
#include "zarn/ui/ScreenIds.h"
#include "zarn/ui/SwipeEvent.h"

namespace zarn {
namespace ui {
namespace {

using gamedata::W;
using qx::layout::Layout;
using support::At;
using support::LayoutBuilder;
using StatsLayoutPtr = boost::shared_ptr<Layout>;
using Stats = CareerStatsLayoutLayer;
namespace Ids = gamedata::AchievementID;
using gamedata::CareerType::Cop;
using gamedata::CareerType::Racer;

// Narrows a wide engine string, so that gtest compares and prints plain std::string values on
// failure.
std::string Str(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// Steps from a layout into the layout that its sub-layout entity refers to. A null layout or an
// unknown name gives null, and the other helpers accept null, so a chain such as SubOf(SubOf(x,
// a), b) needs no checks in between.
StatsLayoutPtr SubOf(const StatsLayoutPtr& layout, const wchar_t* name)
{
    const auto sub = layout ? layout->GetSubLayout(name) : boost::shared_ptr<qx::layout::SubLayout>();
    return sub ? sub->referencedLayout() : StatsLayoutPtr();
}

// A missing layout or text entity reads as "(none)", which keeps it apart from a text that exists
// and is empty. The statistics page test relies on this: at the last rank NAME_NEXT must be there
// with "" in it.
std::string TextOf(const StatsLayoutPtr& layout, const wchar_t* name)
{
    const auto text = layout ? layout->GetTextEntity(name) : boost::shared_ptr<qx::layout::AbstractText>();
    return text ? Str(text->GetString()) : std::string("(none)");
}

// A missing entity counts as not shown, so an EXPECT_FALSE on this also passes when the name isn't
// in the layout at all.
bool IsShown(const StatsLayoutPtr& layout, const wchar_t* name)
{
    const auto entity = layout ? layout->GetEntity(name) : boost::shared_ptr<qx::layout::Entity>();
    return entity && entity->visible;
}

// Takes a qx::String because the names of the grid icons are composed at run time by
// AchievementIconName. "(none)" with brackets means no such image entity, while the plain "none"
// is the image name that the fixture's layouts start with.
std::string ImageOf(const StatsLayoutPtr& layout, const qx::String& name)
{
    const auto image = layout ? layout->GetEntityRef<qx::layout::AbstractImageEntity>(name.c_str())
                              : boost::shared_ptr<qx::layout::AbstractImageEntity>();
    return image ? Str(image->imageName) : std::string("(none)");
}

int AlphaOf(const StatsLayoutPtr& layout, const wchar_t* name);

// A missing entity gives transparent black, so its alpha reads 0 just like that of an entity at
// the low point of its blink. A check for alpha 0 needs a second check of a higher value to prove
// that the entity exists.
qx::Color ColourOf(const StatsLayoutPtr& layout, const qx::String& name)
{
    const auto entity = layout ? layout->GetColoredEntity(name) : boost::shared_ptr<qx::layout::AbstractColoredEntity>();
    return entity ? entity->color : qx::Color(0, 0, 0, 0);
}

// The alpha is the top byte of the ARGB value: 0xFF4D4D4D shifted right by 24 is 0xFF, so 255.
int AlphaOf(const StatsLayoutPtr& layout, const wchar_t* name)
{
    return static_cast<int>(ColourOf(layout, name).GetARGB() >> 24);
}

// One call of logAnalytics. The fields stand in the order of the callback's parameters, because
// Services() fills the record by position in a braced list.
struct AnalyticsRecord {
    int code, key1;
    std::string value1;
    int key2;
    std::string value2;
};

// Police ranks at 0, 1000 and 2500, racer ranks at 0 and 300 (other points,
// so that a career mix-up shows); layouts for 21 to 24 built in code with
// the names the screens look for, 21 and 23 sharing one layout and 22 and
// 24 another, as the layout database shares them; services that record.
class CareerStatsTest : public gamedata::ContentFixture {
protected:
    // The order matters: the rank, career and string files are added to m_Files before LoadGame
    // and LoadStringTable ask for them, and the progression is built on the loaded game. A failed
    // ASSERT here ends the set-up, and gtest then skips the test body but still runs TearDown.
    void SetUp() override
    {
        ContentFixture::SetUp();
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(m_Factory, nullptr);
        // The thresholds give easy fractions: 1750 points are (1750 - 1000) / (2500 - 1000) = 0.5
        // of the way from the second police rank to the third, and 150 points are half of the
        // first racer span of 300.
        AddCareerWithTitles("cop", 1, {{"cop_rank01", 0}, {"cop_rank02", 1000}, {"cop_rank03", 2500}});
        AddCareerWithTitles("racer", 0, {{"racer_rank01", 0}, {"racer_rank02", 300}});
        AddGame("cop", "racer");
        // The keys must match what the code looks up: TITLE_ plus the rank id as
        // AddCareerWithTitles writes it, and the ACHIEVEMENT_ keys of the three achievements that
        // the detail panel test selects. The header pattern takes name, level and highest level,
        // so it gives "Crackdown 2/5".
        m_Files->AddFile(L"/statstexts/strings.bin", support::StringTableBuilder()
                                                         .Pair("UI_BOUNTY_TOTAL", "Total")
                                                         .Pair("UI_BOUNTY_EARNED", "Earned")
                                                         .Pair("UI_NEXT_COLON", "Next: ")
                                                         .Pair("UI_ACHIEVEMENT_HEADER", "{0} {1}/{2}")
                                                         .Pair("ACHIEVEMENT_COP_CRACKDOWN", "Crackdown")
                                                         .Pair("ACHIEVEMENT_DESCRIPTION_CRACKDOWN_PLURAL", "Win {0}")
                                                         .Pair("ACHIEVEMENT_COP_APB", "Pursuit")
                                                         .Pair("ACHIEVEMENT_DESCRIPTION_APB_PLURAL", "Catch {0}")
                                                         .Pair("ACHIEVEMENT_COPTUTORIAL", "Training")
                                                         .Pair("ACHIEVEMENT_DESCRIPTION_TUTORIAL", "Finish it")
                                                         .Pair("TITLE_cop_rank01", "Cadet")
                                                         .Pair("TITLE_cop_rank02", "Officer")
                                                         .Pair("TITLE_cop_rank03", "Captain")
                                                         .Pair("TITLE_racer_rank01", "Rookie")
                                                         .Pair("TITLE_racer_rank02", "Driver")
                                                         .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/statstexts/strings.bin");
        m_Game = LoadGame();
        ASSERT_NE(m_Game, nullptr);
        // The progression gets the save as a raw pointer, so m_Save has to live at least as long
        // as m_Progression.
        m_Progression = boost::make_shared<gamedata::ProgressionManager>(m_Game, m_Save.get());
        m_Progression->LoadProgression();
        m_Progression->InitProgression();
        // Police is the selected career unless a test changes it, which is why the racer page test
        // can show that screen 23 doesn't follow the selection.
        m_Progression->SetSelectedCareer(Cop);
        // Comes after InitProgression, so that the unlocks a test finds pending stem from the
        // points it sets itself. The sorting test counts on exactly three.
        m_Progression->ResetNewUnlocks(15);
        BuildLayouts();
    }

    // The text manager is a singleton and would carry this fixture's strings into later tests, so
    // another path, one that this fixture never adds, is loaded in their place. The screen factory
    // is reset too, since Make() tells it of a screen change. The base fixture goes last.
    void TearDown() override
    {
        qx::TextManager::GetInstance()->LoadStringTable(L"/statstexts/none.bin");
        zarntest::ResetScreenFactory();
        ContentFixture::TearDown();
    }

    // Writes one prefab file per rank and then the career that names them. The order of the list
    // is the order of the ranks in the career, so it has to be ascending in points; the place of a
    // rank, counted from 0, follows from it. The title is stored as a string key, not as the text
    // shown.
    void AddCareerWithTitles(const std::string& name, int cop, const std::vector<std::pair<std::string, int>>& ranks)
    {
        std::vector<std::string> ids;
        for (const auto& rank : ranks) {
            AddPrefab("/published/ranks/" + rank.first + ".prefabs.sb",
                      {Rank(rank.second).String("RankTitle", "TITLE_" + rank.first)});
            ids.push_back(rank.first);
        }
        support::SceneRecord record("CareerDescriptionComponent");
        // Tiers and cars are given as empty lists because these tests use only the ranks.
        record.Int("IsCopCareer", cop)
            .Filenames("RankPrefabFilenames", ids)
            .Filenames("TierPrefabFilenames", {})
            .Filenames("CarPrefabFilenames", {});
        m_Files->AddFile(W("/published/careers/" + name + ".prefabs.sb"), support::ContentPrefabBuilder::Prefab({record}));
    }

    // Builds the layer's view of the game from the fixture's members. The callbacks capture this
    // and read the members when they are called, so a test has to set levels, race achievements or
    // the multiplayer flags before the step that asks for them, and a layer must not outlive the
    // fixture. racePoints is left unset here; the result set-up test supplies its own.
    Stats::Services Services()
    {
        Stats::Services services;
        services.progression = m_Progression.get();
        services.game = m_Game;
        services.achievementLevel = [this](Ids::AchievementID id, gamedata::CareerType::CareerType career) {
            // Levels are kept per achievement and career, so the same index can stand at 5 for the
            // police and at 0 for the racers. A pair that a test didn't enter counts as level 0.
            const auto found = m_Levels.find({static_cast<int>(id), static_cast<int>(career)});
            return found == m_Levels.end() ? 0 : found->second;
        };
        services.maxAchievementLevel = [](Ids::AchievementID, gamedata::CareerType::CareerType) { return 5; };
        // Returns a copy of the list, so a layer that strikes looked-at achievements off its own
        // list leaves the fixture's list as it was.
        services.raceAchievements = [this] { return m_RaceAchievements; };
        services.logAnalytics = [this](int32_t code, int32_t key1, const qx::String& value1, int32_t key2,
                                       const qx::String& value2) {
            m_Analytics.push_back({code, key1, Str(value1), key2, Str(value2)});
        };
        services.playSound = [this](const qx::String& name) { m_Sounds.push_back(Str(name)); };
        services.hasMultiplayer = [this] { return m_Multiplayer; };
        services.multiplayerIsCop = [this] { return m_MultiplayerCop; };
        return services;
    }

    // The coordinates are pixels of a 1024 x 768 screen, the size that the containers get as well.
    // Several tests calculate with them: the grid steps, the frame's offset and the probes on the
    // rank bar, so moving an entity here means changing the expected numbers there.
    void BuildLayouts()
    {
        const StatsLayoutPtr back = LayoutBuilder(L"UI_BUTTON_BACK").Fill(L"BTN_BACK", At(0, 700), At(90, 760)).Build();
        // The fill is 400 x 20, the same size as the place that BAR_COP gets on the page, so the
        // bar is drawn unscaled from x 100 to 500 and y 400 to 420.
        const StatsLayoutPtr bar = LayoutBuilder(L"BAR").Fill(L"FILL", At(0, 0), At(400, 20)).Build();
        const StatsLayoutPtr flash = LayoutBuilder(L"BAR_FLASH").Fill(L"FILL", At(0, 0), At(400, 20)).Build();
        LayoutBuilder pages(L"UI_STATS_CAREER_PAGES");
        for (const wchar_t* text : {L"NAME_CURRENT", L"NAME_NEXT", L"CURRENT", L"NEXT", L"BOUNTY_TOTAL",
                                    L"BOUNTY_EARNED", L"HEADING", L"TXT_CURRENT", L"TXT_NEXT"})
            pages.Text(text, At(100, 100), At(400, 130), L"");
        // BAR_COP_FLASH lies exactly over BAR_COP and starts hidden. The statistics page has to
        // leave it hidden, and the set-up of the career result has to show it.
        pages.Image(L"INSIGNIA_RACER_CURRENT", L"none", At(100, 200), 64, 64)
            .Image(L"INSIGNIA_RACER_NEXT", L"none", At(600, 200), 64, 64)
            .Image(L"INSIGNIA_COP_CURRENT", L"none", At(100, 200), 64, 64)
            .Image(L"INSIGNIA_COP_NEXT", L"none", At(600, 200), 64, 64)
            .Sub(L"BAR_COP", bar, At(100, 400), At(500, 420))
            .Sub(L"BAR_COP_FLASH", flash, At(100, 400), At(500, 420))
            .Hidden();
        // These entities matter by name only, for the transitions that look them up. Their common
        // area ends at y 60, well above the height of 410 at which the drawing test reads pixels
        // of the rank bar.
        for (const wchar_t* fill : {L"BAR_BG", L"DIVIDER", L"BG_INFO", L"BG_SUB_HEADING", L"BG_HEADING",
                                    L"CURRENT_GRAPHIC_1", L"CURRENT_GRAPHIC_2", L"CURRENT_GRAPHIC_3"})
            pages.Fill(fill, At(0, 0), At(1024, 60));
        // The arrows are children of the outer layout, beside PAGES, so tests tap them by their
        // bare name, while the back button needs the path through its sub-layout.
        m_StatsLayout = LayoutBuilder(L"UI_STATS_CAREER")
                            .Sub(L"PAGES", pages.Build(), At(0, 0), At(1024, 768))
                            .Sub(L"UI_BUTTON_BACK", back, At(0, 0), At(1024, 768))
                            .Fill(L"HLP_LEFT", At(0, 300), At(60, 400))
                            .Fill(L"HLP_RIGHT", At(964, 300), At(1024, 400))
                            .Build();

        // The grid: 6 columns 120 px apart, 4 rows 100 px apart.
        LayoutBuilder grid(L"UI_STATS_ACHIEVEMENTS_ALL");
        // Index i goes to column i % 6 and row i / 6. Index 8 is column 2, row 1 and lands at x =
        // 100 + 240 = 340, y = 200. Indices count from 0 but the names made by AchievementIconName
        // count from 1, so this one is ICON_ACHIEVEMENTS_09.
        for (int i = 0; i < Stats::kGridSize; ++i)
            grid.Image(Stats::AchievementIconName(i).c_str(), L"none",
                       At(100.0f + 120.0f * static_cast<float>(i % 6), 100.0f + 100.0f * static_cast<float>(i / 6)),
                       100, 80);
        const StatsLayoutPtr large = LayoutBuilder(L"UI_ICON_ACHIEVEMENTS")
                                         .Image(L"ACHIEVEMENT_ICON_01", L"none", At(850, 100), 128, 128)
                                         .Build();
        // The frame covers the rectangle of the first icon, 100..200 by 100..180. With that as its
        // rest position, the anchor offset of BTN_SELECTED is simply columns and rows times the
        // grid step.
        const StatsLayoutPtr frame = LayoutBuilder(L"FRAME").Fill(L"FRAME_FILL", At(100, 100), At(200, 180)).Build();
        // The entity names here are the ones that the detail panel fills in: title, current and
        // next description, the large icon and the frame around the selection.
        const StatsLayoutPtr gridPages = LayoutBuilder(L"UI_STATS_ACHIEVEMENTS_PAGES")
                                             .Fill(L"GRID", At(80, 80), At(820, 500))
                                             .Sub(L"UI_STATS_ACHIEVEMENTS_ALL", grid.Build(), At(0, 0), At(1024, 768))
                                             .Sub(L"BTN_SELECTED", frame, At(0, 0), At(1024, 768))
                                             .Sub(L"UI_ICON_ACHIEVEMENTS", large, At(0, 0), At(1024, 768))
                                             .Text(L"ACHIEVEMENT_NAME", At(600, 500), At(1000, 530), L"")
                                             .Text(L"ACHIEVEMENT_DESCRIPTION_CURRENT", At(600, 540), At(1000, 570), L"")
                                             .Text(L"ACHIEVEMENT_DESCRIPTION_NEXT", At(600, 580), At(1000, 610), L"")
                                             .Text(L"HEADING", At(0, 0), At(400, 40), L"")
                                             .Fill(L"BG_HEADING", At(0, 0), At(1024, 60))
                                             .Build();
        m_GridLayout = LayoutBuilder(L"UI_STATS_ACHIEVEMENTS")
                           .Sub(L"PAGES", gridPages, At(0, 0), At(1024, 768))
                           .Sub(L"UI_BUTTON_BACK", back, At(0, 0), At(1024, 768))
                           .Fill(L"HLP_LEFT", At(0, 300), At(60, 400))
                           .Fill(L"HLP_RIGHT", At(964, 300), At(1024, 400))
                           .Build();
    }

    // As the factory builds it: the layer for the screen, the group's four
    // containers, then OnConstruction, with the main menu below on the
    // screen stack.
    boost::shared_ptr<Stats> Make(int screen, bool withGrid = true)
    {
        // Has to come before the layer is built, so that there is a screen below to go back to;
        // the back tests expect it as number 16.
        m_Factory->ChangedToScreen(kMainMenuScreen);
        const auto layer = boost::make_shared<Stats>(screen, Services());
        // All four screens are registered whichever one is asked for, because paging moves between
        // them inside one layer. The loop needs the ids 21 to 24 to be consecutive.
        for (int id = kCopCareerStatsScreen; id <= kRacerAchievementsScreen; ++id) {
            const bool grid = id == kCopAchievementsScreen || id == kRacerAchievementsScreen;
            StatsLayoutPtr layout = grid ? m_GridLayout : m_StatsLayout;
            // Without the grid, PAGES refers to an empty layout: the sub-layout is still found,
            // but the grid, the frame and the texts inside it are not.
            if (grid && !withGrid)
                layout = LayoutBuilder(L"UI_STATS_ACHIEVEMENTS").Sub(L"PAGES", LayoutBuilder(L"P").Build(), At(0, 0), At(1024, 768)).Build();
            // Each screen has a container of its own even where two share a layout, so the
            // animated entities of 22 and 24 are kept apart. The texture pack is null; the tests
            // compare image names and don't load pictures.
            layer->AddLayout(id, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), layout, 0, 0,
                                                                   1024, 768, qx::Color::WHITE));
        }
        layer->OnConstruction();
        return layer;
    }

    // Follows the layer's current layout, so the result has to be fetched again once the layer has
    // moved to another screen.
    static StatsLayoutPtr Pages(Stats& layer) { return SubOf(layer.GetCurrentLayout(), L"PAGES"); }
    // Fetch the grid from the layer after construction and not from m_GridLayout: binding the icon
    // buttons gives the grid its own copy, and the original wouldn't show what the layer changes.
    static StatsLayoutPtr Grid(Stats& layer) { return SubOf(Pages(layer), L"UI_STATS_ACHIEVEMENTS_ALL"); }
    // Frames of a fixed 10 ms.
    static void Run(Stats& layer, int milliseconds)
    {
        // Rounds up to whole frames: 250 ms are 25 frames, 15 ms would be 2, and 0 is none.
        for (int t = 0; t < milliseconds; t += 10)
            layer.OnUpdate(qx::Timestep(10));
    }

    LayoutLayerFactory* m_Factory = nullptr;
    gamedata::GameDescriptionComponent* m_Game = nullptr;
    // Declared before m_Progression, which holds a raw pointer to it. Members are destroyed in
    // reverse order, so the progression goes first.
    std::unique_ptr<qx::serialization::Database> m_Save{new qx::serialization::Database};
    boost::shared_ptr<gamedata::ProgressionManager> m_Progression;
    // Shared by the layers that one test builds in a row. Where a layer writes straight into them,
    // a text left by one case is still there in the next, so a test that checks for an untouched
    // text sets it anew each time.
    StatsLayoutPtr m_StatsLayout, m_GridLayout;
    // The key is the pair of achievement id and career, in that order.
    std::map<std::pair<int, int>, int> m_Levels;
    Stats::AchievementList m_RaceAchievements;
    std::vector<AnalyticsRecord> m_Analytics;
    std::vector<std::string> m_Sounds;
    bool m_Multiplayer = false;
    bool m_MultiplayerCop = false;
};

TEST(CareerStatsPagingTest, PagesGoRoundAndOtherScreensStay)
{
    struct Case {
        int screen, next, previous;
    };
    // 24 goes on to 21 and 21 back to 24. Screens 20, 44 and 45 are outside the ring and map to
    // themselves, so a page request there has no other screen to go to.
    for (const Case& c : {Case{21, 22, 24}, Case{22, 23, 21}, Case{23, 24, 22}, Case{24, 21, 23}, Case{44, 44, 44},
                          Case{45, 45, 45}, Case{20, 20, 20}})
    {
        EXPECT_EQ(c.next, Stats::NextStatsScreen(c.screen)) << c.screen;
        EXPECT_EQ(c.previous, Stats::PreviousStatsScreen(c.screen)) << c.screen;
    }
}

// The rank bar's fraction of the way from the rank held to the next:
// full when both ranks ask the same or the points are beyond; a broken span
// (next below current) and values that are not numbers give an empty bar,
// and nothing leaves 0..1.
TEST(CareerStatsBarTest, FractionsStayWithinTheBar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float points, from, to, fraction;
    };
    // Inside the span the fraction is (points - from) / (to - from): 1750 between 1000 and 2500
    // gives 750 / 1500 = 0.5. 2600 would give more than 1 and 500 less than 0, and both are held
    // at the ends. With the span turned round, from 2500 to 1000, 1500 points are past the next
    // rank's 1000 and fill the bar, while 500 are not and leave it empty. Infinite points give an
    // empty bar, not a full one.
    for (const Case& c : {Case{1750, 1000, 2500, 0.5f}, Case{1000, 1000, 2500, 0.0f}, Case{2500, 1000, 2500, 1.0f},
                          Case{2600, 1000, 2500, 1.0f}, Case{500, 1000, 2500, 0.0f}, Case{1000, 1000, 1000, 1.0f},
                          Case{0, 0, 0, 1.0f}, Case{1500, 2500, 1000, 1.0f}, Case{500, 2500, 1000, 0.0f},
                          Case{nan, 0, 100, 0.0f}, Case{50, nan, 100, 0.0f}, Case{50, 0, inf, 0.0f},
                          Case{inf, 0, 100, 0.0f}}) {
        const float fraction = Stats::BarFraction(c.points, c.from, c.to);
        EXPECT_FALSE(std::isnan(fraction));
        EXPECT_FLOAT_EQ(c.fraction, fraction) << c.points << " " << c.from << " " << c.to;
    }
}

// The insignia: cop when the id holds "cop" anywhere, the last two
// characters (the whole of a shorter id) put in as they stand, never read
// as a format.
TEST(CareerStatsInsigniaTest, FileNamesAreMadeFromTheRankId)
{
    struct Case {
        const wchar_t* id;
        const char* file;
    };
    // The search for "cop" minds upper and lower case, so COP_RANK03 gets the racer picture, and
    // it isn't tied to the start of the id, so racer_copycat_07 gets the police one. The suffix is
    // cut without looking at it: "cop" gives "op", and "%n" has to arrive in the file name as
    // written.
    for (const Case& c : {Case{L"cop_rank02", "stats_screens/ui_insignia_cop_02.tif"},
                          Case{L"racer_rank15", "stats_screens/ui_insignia_racer_15.tif"},
                          Case{L"racer_copycat_07", "stats_screens/ui_insignia_cop_07.tif"},
                          Case{L"COP_RANK03", "stats_screens/ui_insignia_racer_03.tif"},
                          Case{L"r1", "stats_screens/ui_insignia_racer_r1.tif"},
                          Case{L"cop", "stats_screens/ui_insignia_cop_op.tif"},
                          Case{L"rank_%s%n", "stats_screens/ui_insignia_racer_%n.tif"},
                          Case{L"%S", "stats_screens/ui_insignia_racer_%S.tif"}})
        EXPECT_EQ(c.file, Str(Stats::GetRankIconTextureFilename(c.id))) << Str(c.id);
}

// The name's narrow font: as soon as the name is wider than the entity, in
// Japanese than the entity less 10.
TEST(CareerStatsNameFontTest, TheNarrowFontTakesOverNamesTooWide)
{
    struct Case {
        float entity, text;
        int locale;
        const char* font;
    };
    // The comparison is strict: 240 in an entity of 240 keeps the normal font and 240.5 switches.
    // In Japanese the limit is 240 - 10 = 230, so 230 stays and 231 switches. 235 in an undefined
    // locale shows that the smaller limit isn't the fallback.
    for (const Case& c : {Case{240, 200, LocaleUtilities::kEnglish, "FONT_XSMALL_WHITE"},
                          Case{240, 240, LocaleUtilities::kEnglish, "FONT_XSMALL_WHITE"},
                          Case{240, 240.5f, LocaleUtilities::kFrench, "FONT_LOCALIZATION_XSMALL_WHITE"},
                          Case{240, 230, LocaleUtilities::kJapanese, "FONT_XSMALL_WHITE"},
                          Case{240, 231, LocaleUtilities::kJapanese, "FONT_LOCALIZATION_XSMALL_WHITE"},
                          Case{240, 235, LocaleUtilities::kUndefined, "FONT_XSMALL_WHITE"}})
        EXPECT_EQ(c.font, Str(Stats::ChooseNameFont(c.entity, c.text, c.locale)))
            << c.entity << " " << c.text << " " << c.locale;
}

TEST(CareerStatsGridNamesTest, IconsAndImagesOfTheGrid)
{
    // The index counts from 0, the number in the name from 1 with two digits, so the last index 23
    // becomes 24.
    EXPECT_EQ("ICON_ACHIEVEMENTS_01", Str(Stats::AchievementIconName(0)));
    EXPECT_EQ("ICON_ACHIEVEMENTS_24", Str(Stats::AchievementIconName(23)));
    struct Case {
        int index, police, racer;
    };
    // The picture number comes from the career's own order and not from the index: index 0 is
    // picture 9 for the police and 34 for the racers, while index 23 is picture 19 for both.
    // Numbers below 10 get a leading zero, which among these cases only the police numbers need.
    for (const Case& c : {Case{0, 9, 34}, Case{7, 11, 32}, Case{2, 1, 25}, Case{14, 8, 30}, Case{23, 19, 19}}) {
        EXPECT_EQ("stats_screens/ui_achievement_" + std::string(c.police < 10 ? "0" : "") + std::to_string(c.police) +
                      ".tif",
                  Str(Stats::AchievementImageName(c.index, Cop)))
            << c.index;
        EXPECT_EQ("stats_screens/ui_achievement_" + std::to_string(c.racer) + ".tif",
                  Str(Stats::AchievementImageName(c.index, Racer)))
            << c.index;
    }
    // An index just outside 0..23 on either side gives an empty name instead of a neighbouring
    // entry.
    EXPECT_EQ("", Str(Stats::AchievementImageName(-1, Cop)));
    EXPECT_EQ("", Str(Stats::AchievementImageName(24, Racer)));
}

// One record per construction, named by the career shown (a two-player
// game's side wins over the selected career); none for the results screen.
TEST_F(CareerStatsTest, ConstructionLogsOneStatisticsRecord)
{
    struct Case {
        int screen;
        gamedata::CareerType::CareerType selected;
        bool multiplayer, multiplayerCop;
        const char* name;  // null: no record
    };
    // The record names the selected career, or the player's side in a two-player game, and not the
    // career of the page: screen 23 with the police selected still logs "Cop Stats". Of the two
    // results screens only 44 logs nothing; 45 logs like the statistics screens.
    for (const Case& c : {Case{21, Cop, false, false, "Cop Stats"}, Case{21, Racer, false, false, "Racer Stats"},
                          Case{23, Cop, false, false, "Cop Stats"}, Case{21, Cop, true, false, "Racer Stats"},
                          Case{21, Racer, true, true, "Cop Stats"}, Case{44, Cop, false, false, nullptr},
                          Case{45, Racer, false, false, "Racer Stats"}}) {
        // The fixture lives through the whole loop, so the records of the case before have to go
        // before the next layer is built.
        m_Analytics.clear();
        m_Progression->SetSelectedCareer(c.selected);
        m_Multiplayer = c.multiplayer;
        m_MultiplayerCop = c.multiplayerCop;
        // Only the constructor runs, with no layouts and no OnConstruction, which pins the record
        // to the constructor itself.
        const auto layer = boost::make_shared<Stats>(c.screen, Services());
        if (!c.name) {
            EXPECT_TRUE(m_Analytics.empty()) << c.screen;
            continue;
        }
        ASSERT_EQ(1u, m_Analytics.size()) << c.screen;
        const AnalyticsRecord& record = m_Analytics[0];
        EXPECT_EQ(50014, record.code);
        EXPECT_EQ(15, record.key1);
        EXPECT_EQ("Main Menu", record.value1);
        EXPECT_EQ(15, record.key2) << "the key is 15 both times";
        EXPECT_EQ(c.name, record.value2);
    }
}

// Building 21 through the whole construction (as the factory does) still
// logs exactly one record.
TEST_F(CareerStatsTest, TheStatisticsGroupLogsOnceWhilePaging)
{
    const auto layer = Make(21);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 21));
    // Paging stays inside the same layer, so no constructor runs again and the count has to stay
    // at one.
    layer->OnNextScreenPressed();
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 22));
    ASSERT_EQ(1u, m_Analytics.size());
    EXPECT_EQ("Cop Stats", m_Analytics[0].value2);
}

// The arrows bound on 21 and 22 serve 23 and 24 too, whose layouts are the
// same: next goes round 21 -> 22 -> 23 -> 24 -> 21, previous the other way.
TEST_F(CareerStatsTest, ArrowsPageRoundAllFourScreens)
{
    // Listens from before the layer is built, so the count of eight at the end also shows that the
    // first entry into 21 raises no transition event.
    zarntest::RecordingUIListener events;
    const auto layer = Make(21);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 21));
    EXPECT_EQ(16, layer->GetBackScreen());
    // Each arrival is awaited before the next tap, so that the tap meets an active screen. The
    // fourth step closes the ring from 24 back to 21.
    for (int expected : {22, 23, 24, 21}) {
        ASSERT_TRUE(zarntest::TapEntity(*layer, L"HLP_RIGHT")) << expected;
        EXPECT_EQ(Stats::kPageNext, layer->GetPageDirection());
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, expected)) << expected;
    }
    for (int expected : {24, 23, 22, 21}) {
        ASSERT_TRUE(zarntest::TapEntity(*layer, L"HLP_LEFT")) << expected;
        EXPECT_EQ(Stats::kPagePrevious, layer->GetPageDirection());
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, expected)) << expected;
    }
    // One event for each tap, in order: entries 0 to 3 are the steps forward, with 3 the step from
    // 24 round to 21, and entry 4 is the first step back, from 21 to 24.
    const std::vector<std::string> transitions = events.TextsOf(1095);
    ASSERT_EQ(8u, transitions.size());
    EXPECT_EQ("1095 _ScreenTransitionEvent 21 22", transitions[0]);
    EXPECT_EQ("1095 _ScreenTransitionEvent 24 21", transitions[3]);
    EXPECT_EQ("1095 _ScreenTransitionEvent 21 24", transitions[4]);
    // The career follows the page.
    EXPECT_EQ(Cop, layer->GetCareerType());
}

// Swipes page on 21 to 24 (1116 next, 1117 previous), as the factory
// delivers them to the layer, and are not consumed.
TEST_F(CareerStatsTest, SwipesPageOnTheStatisticsScreens)
{
    struct Case {
        int screen;
        bool left;
        int target;
    };
    // Covers both directions from 21, the wrap from 24 to 21, and a step back from 23 to 22. A new
    // layer for each case keeps the expected target independent of the case before.
    for (const Case& c : {Case{21, true, 22}, Case{21, false, 24}, Case{24, true, 21}, Case{23, false, 22}}) {
        const auto layer = Make(c.screen);
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, c.screen));
        // A swipe to the left asks for the next screen and one to the right for the previous one,
        // the way a page would be pushed along.
        if (c.left)
            layer->OnEvent(SwipeLeftStartedEvent(0, 600.0f, 384.0f));
        else
            layer->OnEvent(SwipeRightStartedEvent(0, 400.0f, 384.0f));
        // The target changes at once, but the old screen first has to move out, so the state is
        // checked before any frame runs and the arrival is awaited afterwards.
        EXPECT_EQ(c.target, layer->GetTargetScreen()) << c.screen << " " << c.left;
        EXPECT_EQ(kScreenTransitioningOut, layer->GetCurrentScreenState());
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, c.target));
    }
    // The swipe is left to others; other events change nothing.
    const auto layer = Make(21);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 21));
    // The return value false means not consumed, yet the page change has begun: the target is
    // already 22 on the next line.
    EXPECT_FALSE(layer->OnLayoutEvent(qx::Event(Stats::kSwipeLeftEvent)));
    EXPECT_EQ(22, layer->GetTargetScreen());
    const auto other = Make(21);
    // A second layer is needed because the first one is now leaving its screen, and then an active
    // state could no longer show that nothing happened.
    ASSERT_TRUE(zarntest::WaitForScreenState(*other, kScreenActive, 21));
    EXPECT_FALSE(other->OnLayoutEvent(SwipeUpStartedEvent(0, 0.0f, 0.0f)));
    EXPECT_FALSE(other->OnLayoutEvent(qx::Event(1118)));
    EXPECT_EQ(kScreenActive, other->GetCurrentScreenState());
}

TEST_F(CareerStatsTest, SwipesDoNothingOnTheResults)
{
    // Built by hand because Make() registers only 21 to 24. The state is set to active directly,
    // so if a swipe is turned down, it is because of the screen and not because a transition is
    // still running.
    const auto layer = boost::make_shared<Stats>(kCareerResultsScreen, Services());
    layer->AddLayout(kCareerResultsScreen,
                     boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), m_StatsLayout, 0, 0,
                                                         1024, 768, qx::Color::WHITE));
    layer->SetCurrentScreenState(kScreenActive);
    EXPECT_FALSE(layer->OnLayoutEvent(qx::Event(Stats::kSwipeLeftEvent)));
    EXPECT_FALSE(layer->OnLayoutEvent(qx::Event(Stats::kSwipeRightEvent)));
    EXPECT_EQ(kCareerResultsScreen, layer->GetTargetScreen());
    EXPECT_EQ(kScreenActive, layer->GetCurrentScreenState());
}

TEST_F(CareerStatsTest, BackReturnsToTheScreenBelow)
{
    zarntest::RecordingUIListener events;
    const auto layer = Make(22);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 22));
    // Drops what was recorded on the way in, so that the single event counted below comes from the
    // back button.
    events.Clear();
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"UI_BUTTON_BACK/BTN_BACK"));
    ASSERT_EQ(1u, events.TextsOf(1095).size());
    EXPECT_EQ("1095 _ScreenTransitionEvent 22 16", events.TextsOf(1095)[0]);
}

// The statistics page for the career's points: the rank held and the next,
// the totals, and the bar filling from 0 to its fraction over 500 ms
// (smoothstep: a quarter of the way at 250 ms... of a half: 0.25).
TEST_F(CareerStatsTest, TheStatisticsPageShowsRanksTotalsAndFillsTheBar)
{
    struct Case {
        uint32_t points;
        const char* current;
        const char* next;  // "" at the last rank
        int nextPoints;
        const char* insignia;      // of the current rank
        const char* nextInsignia;  // "(none)" at the last rank
        float fraction;
    };
    // A threshold belongs to the rank it opens: 1000 points are already "Officer", with an empty
    // bar towards 2500. At 2500 there is no next rank and the bar is full, and 9000 points change
    // nothing more.
    for (const Case& c :
         {Case{1750, "Officer", "Captain", 2500, "cop_02", "cop_03", 0.5f},
          Case{0, "Cadet", "Officer", 1000, "cop_01", "cop_02", 0.0f},
          Case{1000, "Officer", "Captain", 2500, "cop_02", "cop_03", 0.0f},
          Case{2500, "Captain", "", 0, "cop_03", "", 1.0f}, Case{9000, "Captain", "", 0, "cop_03", "", 1.0f}}) {
        // Has to come before Make(), since the layer reads the points and picks the two ranks in
        // its constructor.
        m_Progression->SetCareerPoints(c.points, Cop);
        const auto layer = Make(21);
        const StatsLayoutPtr pages = Pages(*layer);
        EXPECT_EQ(c.current, TextOf(pages, L"NAME_CURRENT")) << c.points;
        EXPECT_EQ(c.next, TextOf(pages, L"NAME_NEXT")) << c.points;
        EXPECT_EQ(Str(LocaleUtilities::GetBountyString(static_cast<int>(c.points))), TextOf(pages, L"CURRENT"));
        EXPECT_EQ("Total " + Str(LocaleUtilities::GetBountyString(static_cast<int>(c.points))),
                  TextOf(pages, L"BOUNTY_TOTAL"));
        // An empty next name marks the last rank, where the points of the next rank are blank and
        // its insignia and caption are hidden.
        const bool top = std::string(c.next).empty();
        EXPECT_EQ(top ? "" : Str(LocaleUtilities::GetBountyString(c.nextPoints)), TextOf(pages, L"NEXT"));
        // The page uses the INSIGNIA_RACER entities for both careers and puts the police picture
        // into them; the INSIGNIA_COP entities stay hidden even on the police page. A change that
        // picks the entity by career would break these checks.
        EXPECT_EQ(!top, IsShown(pages, L"INSIGNIA_RACER_NEXT")) << c.points;
        EXPECT_EQ(!top, IsShown(pages, L"TXT_NEXT")) << c.points;
        EXPECT_FALSE(IsShown(pages, L"INSIGNIA_COP_CURRENT"));
        EXPECT_FALSE(IsShown(pages, L"INSIGNIA_COP_NEXT"));
        EXPECT_FALSE(IsShown(pages, L"BAR_COP_FLASH"));
        EXPECT_EQ("stats_screens/ui_insignia_" + std::string(c.insignia) + ".tif",
                  ImageOf(pages, L"INSIGNIA_RACER_CURRENT"))
            << c.points;
        if (!top)
            EXPECT_EQ("stats_screens/ui_insignia_" + std::string(c.nextInsignia) + ".tif",
                      ImageOf(pages, L"INSIGNIA_RACER_NEXT"))
                << c.points;

        // The bar stands until the screen is active, then moves for 500 ms.
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 21, 600, 10));
        // The end value is known as soon as the screen is active, while the current value is still
        // 0: the move is armed but no time has counted yet.
        EXPECT_FLOAT_EQ(0.0f, layer->GetBarFill().GetValue());
        EXPECT_FLOAT_EQ(c.fraction, layer->GetBarFill().to) << c.points;
        // Smoothstep at half its time is 3 * 0.25 - 2 * 0.125 = 0.5, so a bar bound for 0.5 stands
        // at 0.25. Around the middle one frame of 10 ms moves it by about 0.03 of its way, which
        // the tolerance of 0.04 covers. For a fraction of 0 the tolerance is 0 too and the bar
        // mustn't move at all.
        Run(*layer, 250);
        EXPECT_NEAR(c.fraction * 0.5f, layer->GetBarFill().GetValue(), c.fraction * 0.04f) << c.points;
        // Brings the time to 510 ms, one frame past the end, so the value has to be the exact end
        // value and the rank animation has to be idle.
        Run(*layer, 260);
        EXPECT_FLOAT_EQ(c.fraction, layer->GetBarFill().GetValue()) << c.points;
        EXPECT_EQ(0, layer->GetRankAnimState());
    }
}

// Screen 23 shows the racer career whatever career is selected.
TEST_F(CareerStatsTest, TheRacerPageShowsTheRacerCareer)
{
    // Both careers stand exactly halfway, 750 of 1500 and 150 of 300, so the bar alone couldn't
    // tell them apart. The rank ids, the title and the picture do.
    m_Progression->SetCareerPoints(1750, Cop);
    m_Progression->SetCareerPoints(150, Racer);
    const auto layer = Make(23);
    EXPECT_EQ(Racer, layer->GetCareerType());
    EXPECT_EQ("racer_rank01", Str(layer->GetCurrentRankId()));
    EXPECT_EQ("racer_rank02", Str(layer->GetNextRankId()));
    EXPECT_EQ("Rookie", TextOf(Pages(*layer), L"NAME_CURRENT"));
    EXPECT_EQ("stats_screens/ui_insignia_racer_01.tif", ImageOf(Pages(*layer), L"INSIGNIA_RACER_CURRENT"));
    EXPECT_FLOAT_EQ(0.5f, layer->GetBarFill().to);
}

TEST_F(CareerStatsTest, ConstructionReadsTheRanksOfThePointsHeld)
{
    struct Case {
        uint32_t points;
        const char* current;
        const char* next;
    };
    // 999 and 1000 stand on either side of a threshold. At the last rank the next id is the marker
    // "MAXRANK" and not an empty string.
    for (const Case& c : {Case{0, "cop_rank01", "cop_rank02"}, Case{999, "cop_rank01", "cop_rank02"},
                          Case{1000, "cop_rank02", "cop_rank03"}, Case{2500, "cop_rank03", "MAXRANK"}}) {
        m_Progression->SetCareerPoints(c.points, Cop);
        const auto layer = boost::make_shared<Stats>(21, Services());
        EXPECT_EQ(c.current, Str(layer->GetCurrentRankId())) << c.points;
        EXPECT_EQ(c.next, Str(layer->GetNextRankId())) << c.points;
        EXPECT_EQ(Cop, layer->GetCareerType());
        // A new layer has no rank animation picked, which the index shows as -1, and its flash is
        // at rest. The blink for new achievements runs from the start, whether or not there is one
        // to show.
        EXPECT_EQ(-1, layer->GetRankAnimIndex());
        EXPECT_FALSE(layer->GetRankFlash().IsPlaying());
        EXPECT_TRUE(layer->GetNewAchievementBlink().IsPlaying());
    }
}

// The pending rank unlocks in ascending order of their place in their own
// career (a bubble sort: equal places keep their order), whatever order the
// progression lists them in.
TEST_F(CareerStatsTest, RankUnlocksAreSortedByTheirPlaceInTheCareer)
{
    // 2500 points pass the police thresholds 1000 and 2500, and 300 points pass one racer
    // threshold, which makes the three unlocks expected below. The first rank of each career asks
    // 0 points and isn't among them.
    m_Progression->SetCareerPoints(2500, Cop);
    m_Progression->SetCareerPoints(300, Racer);
    m_Progression->UpdateProgression();
    gamedata::ProgressionManager::UnlockList listed;
    m_Progression->GetNewUnlocks(listed, 4);
    ASSERT_EQ(3u, listed.size());
    const auto layer = boost::make_shared<Stats>(44, Services());
    std::vector<std::string> sorted;
    for (const auto& unlock : layer->GetNewRankUnlocks())
        sorted.push_back(Str(unlock->GetID()));
    std::vector<std::string> expected;
    // Places count from 0, so the second rank of either career is at place 1 and cop_rank03 at
    // place 2. Going through the list once for each place gives the stable order: both second
    // ranks as listed, then cop_rank03. Place 0 is left out because no first rank is pending.
    for (int place : {1, 2})
        for (const auto& unlock : listed)
            if (m_Progression->GetRankIndex(unlock->GetID()) == place)
                expected.push_back(Str(unlock->GetID()));
    EXPECT_EQ(expected, sorted);
    EXPECT_EQ("cop_rank03", sorted.back());
    std::vector<std::string> asListed;
    for (const auto& unlock : listed)
        asListed.push_back(Str(unlock->GetID()));
    // Makes sure that the test proves something: if the progression already listed the unlocks in
    // sorted order, a layer that didn't sort would pass as well.
    EXPECT_NE(asListed, sorted) << "the progression lists a career's ranks together";
}

// The career result's set-up (animate): the bar at the share held before
// the race at once, the gain bar on its way to the share after it, shown
// white; the race's bounty and the count's start; the sequence armed.
// Without a race the race's points count as 0 and "BOUNTY_EARNED" stays;
// points that are not a number count as none, points past any rank's
// range as far as the range goes.
TEST_F(CareerStatsTest, TheResultSetUpStartsFromThePointsBeforeTheRace)
{
    struct Case {
        uint32_t points;
        bool race;
        float earned;
        float before, after;
        const char* current;
    };
    // With 375 of 1750 points from the race, 1375 were held before: 375 / 1500 = 0.25, and
    // afterwards 750 / 1500 = 0.5. With 600 of 2600 it was 2000, so 1000 / 1500 = 2/3. The rank
    // shown is still the one held before the race, so 2600 is measured against cop_rank02's span
    // and stops at 1.
    for (const Case& c : {Case{1750, true, 375.0f, 0.25f, 0.5f, "cop_rank02"},
                          Case{2600, true, 600.0f, 2.0f / 3.0f, 1.0f, "cop_rank02"},
                          Case{1750, false, 0.0f, 0.5f, 0.5f, "cop_rank02"},
                          Case{1750, true, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0.5f, "cop_rank02"},
                          // Below the ladder the first rank is current and next alike.
                          Case{1750, true, 1e30f, 1.0f, 1.0f, "cop_rank01"}}) {
        m_Progression->SetCareerPoints(c.points, Cop);
        Stats::Services services = Services();
        // Capturing the loop variable by reference holds because the layer that keeps the callback
        // ends with the same pass of the loop. The callback fills in the points and tells by its
        // return value whether there was a race.
        services.racePoints = [&c](float& points) {
            points = c.earned;
            return c.race;
        };
        const auto layer = boost::make_shared<Stats>(kCareerResultsScreen, services);
        layer->AddLayout(kCareerResultsScreen,
                         boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), m_StatsLayout, 0, 0,
                                                             1024, 768, qx::Color::WHITE));
        layer->SetInitialScreen(kCareerResultsScreen);
        const StatsLayoutPtr pages = SubOf(m_StatsLayout, L"PAGES");
        // The layout is shared by all the cases, so both texts get a marker again each time. If
        // the marker is still there afterwards, the layer hasn't written that text.
        pages->SetMutableText(L"BOUNTY_EARNED", L"unchanged");
        pages->SetMutableText(L"BOUNTY_TOTAL", L"untouched");
        // Checked before InitialiseCareerStats: the constructor has already taken the race's
        // points off when it picks the rank.
        EXPECT_EQ(c.current, Str(layer->GetCurrentRankId())) << c.points << " " << c.earned;
        layer->InitialiseCareerStats(true);
        // A duration of 0 puts the main bar straight at the old share. Only the gain bar has a way
        // to go, over 500 ms, so the stretch between the two is what the race brought.
        EXPECT_NEAR(c.before, layer->GetBarFill().GetValue(), 1e-5f) << c.points << " " << c.earned;
        EXPECT_EQ(0, layer->GetBarFill().duration);
        EXPECT_FLOAT_EQ(c.after, layer->GetBarGainFill().to);
        EXPECT_EQ(500, layer->GetBarGainFill().duration);
        EXPECT_EQ(kSmoothstep, layer->GetBarGainFill().type);
        EXPECT_EQ(1, layer->GetRankAnimState());
        EXPECT_TRUE(IsShown(pages, L"BAR_COP_FLASH"));
        EXPECT_EQ("untouched", TextOf(pages, L"BOUNTY_TOTAL"));
        // A value that isn't a number is unequal to itself, so the comparison is false for it and
        // the case counts as one without earnings.
        const bool earned = c.race && c.earned == c.earned;
        // Keeps 1e30 away from the cast to int, since converting a float that doesn't fit is
        // undefined. A value that isn't a number fails this comparison too.
        if (c.earned < 1e9f)
            EXPECT_EQ(earned ? "Earned " + Str(LocaleUtilities::GetBountyString(static_cast<int>(c.earned)))
                             : "unchanged",
                      TextOf(pages, L"BOUNTY_EARNED"));
        // CURRENT starts at the points held before the race, 1750 - 375 = 1375 in the first case,
        // as the start of the count up to the new total.
        if (c.earned < 1e9f)
            EXPECT_EQ(Str(LocaleUtilities::GetBountyString(static_cast<int>(c.points - (earned ? c.earned : 0.0f)))),
                      TextOf(pages, L"CURRENT"));
    }
}

// Without progression or content the pages show no rank and do not fail.
TEST_F(CareerStatsTest, EmptyServicesShowAnEmptyPage)
{
    // None of the fixture's callbacks is set in these services, so the layer has to do without
    // each of them, from the constructor through OnConstruction to the frames of the first
    // transition.
    const auto layer = boost::make_shared<Stats>(21, Stats::Services());
    layer->AddLayout(21, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), m_StatsLayout, 0, 0,
                                                             1024, 768, qx::Color::WHITE));
    layer->OnConstruction();
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 21));
    EXPECT_EQ("", Str(layer->GetCurrentRankId()));
    // With no rank at all the next id is the same marker as at the last rank, so code that meets
    // "MAXRANK" can't conclude that a top rank is held.
    EXPECT_EQ("MAXRANK", Str(layer->GetNextRankId()));
    EXPECT_FLOAT_EQ(1.0f, layer->GetBarFill().to) << "0 points at a rank of 0: the whole last-rank span";
}

// The grid: each icon the career's picture, tinted by its level.
TEST_F(CareerStatsTest, TheGridShowsTheCareersPicturesTintedByLevel)
{
    // Index 0 has level 2 for the police and 5 for the racers, and index 7 has a level for the
    // police only, so levels taken from the wrong career would show in the tints.
    m_Levels[{0, Cop}] = 2;
    m_Levels[{7, Cop}] = 5;
    m_Levels[{0, Racer}] = 5;
    struct Case {
        int screen, index;
        const char* image;
        qx::Color tint;
    };
    // Three tints are covered: grey for level 0, yellow for level 2 and full red for the highest
    // level 5. Index 7 is red on 22 and grey on 24 with the same grid layout behind both.
    for (const Case& c :
         {Case{22, 0, "stats_screens/ui_achievement_09.tif", qx::Color(255, 250, 114, 255)},
          Case{22, 7, "stats_screens/ui_achievement_11.tif", qx::Color(255, 0, 0, 255)},
          Case{22, 1, "stats_screens/ui_achievement_04.tif", qx::Color(77, 77, 77, 255)},
          Case{24, 0, "stats_screens/ui_achievement_34.tif", qx::Color(255, 0, 0, 255)},
          Case{24, 7, "stats_screens/ui_achievement_32.tif", qx::Color(77, 77, 77, 255)}}) {
        const auto layer = Make(c.screen);
        const StatsLayoutPtr grid = Grid(*layer);
        EXPECT_EQ(c.image, ImageOf(grid, Stats::AchievementIconName(c.index))) << c.screen << " " << c.index;
        EXPECT_EQ(c.tint.GetARGB(), ColourOf(grid, Stats::AchievementIconName(c.index)).GetARGB())
            << c.screen << " " << c.index;
    }
}

// The selection on entry: the lowest new achievement in the grid, else the
// first with a level, else 0.
TEST_F(CareerStatsTest, EntrySelectsTheLowestNewOrTheFirstReached)
{
    struct Case {
        Stats::AchievementList news;
        std::vector<int> reached;
        int selected;
    };
    // New achievements win over reached ones: with 8 and 3 new and 1 reached, the selection is 3,
    // the lowest and not the first in the list. Ids 24 and -1 lie outside 0..23 and are passed
    // over, so -1 doesn't win as the lowest; with nothing else new the choice falls to the reached
    // 5.
    for (const Case& c : {Case{{}, {}, 0}, Case{{}, {5, 9}, 5}, Case{{Ids::EventApbRoadRace, Ids::Tier2Rating}, {1}, 3},
                          Case{{Ids::Distance}, {}, 23},
                          // An id outside the grid is no place to select.
                          Case{{static_cast<Ids::AchievementID>(24)}, {5}, 5},
                          Case{{static_cast<Ids::AchievementID>(-1), Ids::Tier2Rating}, {}, 3}}) {
        // Levels and news are replaced before Make(), since the selection is made while the layer
        // is built and levels of the case before would otherwise still count.
        m_Levels.clear();
        for (int index : c.reached)
            m_Levels[{index, Cop}] = 1;
        m_RaceAchievements = c.news;
        const auto layer = Make(22);
        EXPECT_EQ(c.selected, layer->GetSelectedAchievement());
    }
}

// New {7, 3}: 3 is selected, so it is looked at and stops blinking; 7
// blinks with the one-second loop (alpha 0 at 500 ms).
TEST_F(CareerStatsTest, NewAchievementsBlinkUntilLookedAt)
{
    // Index 7 is listed before 3, so selecting 3 shows that the lowest is taken and not the first.
    // Being selected counts as having been looked at, which is why only 7 is left in the layer's
    // list.
    m_RaceAchievements = {Ids::EventCrackdownEliminator, Ids::Tier2Rating};
    const auto layer = Make(22);
    EXPECT_EQ(3, layer->GetSelectedAchievement());
    ASSERT_EQ(1u, layer->GetRaceAchievements().size());
    EXPECT_EQ(Ids::EventCrackdownEliminator, layer->GetRaceAchievements()[0]);
    // Jumps to the active state without running a transition, so the blink's time is still at its
    // start and the 500 ms below end exactly at its low point.
    layer->SetCurrentScreenState(kScreenActive);
    const StatsLayoutPtr grid = Grid(*layer);
    Run(*layer, 500);
    EXPECT_EQ(0, AlphaOf(grid, L"ICON_ACHIEVEMENTS_08")) << "the new one at the blink's low";
    EXPECT_EQ(255, AlphaOf(grid, L"ICON_ACHIEVEMENTS_04")) << "the selected one does not blink";
    // Three quarters through the loop the alpha is halfway back up, about 127. This also proves
    // that the icon exists, since a missing one would have read 0 above.
    Run(*layer, 250);
    EXPECT_NEAR(127, AlphaOf(grid, L"ICON_ACHIEVEMENTS_08"), 8);
    Run(*layer, 250);
    EXPECT_NEAR(255, AlphaOf(grid, L"ICON_ACHIEVEMENTS_08"), 6) << "within a frame of the loop's end";
    // Looking at it ends its blink at once.
    Run(*layer, 500);
    // The icon has just been taken to its low point again, so an alpha of 255 right after the
    // press, with no frame in between, shows that the press itself restores it.
    EXPECT_TRUE(layer->OnAchievementPressed(7));
    EXPECT_TRUE(layer->GetRaceAchievements().empty());
    EXPECT_EQ(255, AlphaOf(grid, L"ICON_ACHIEVEMENTS_08"));
    // The following frames mustn't start the blink again now that the icon is off the list.
    Run(*layer, 100);
    EXPECT_EQ(255, AlphaOf(grid, L"ICON_ACHIEVEMENTS_08"));
}

// The detail panel: the title with level and highest level, the current
// description from level 1 on, the next one below the highest level; the
// frame on the icon; the large icon as the grid's.
TEST_F(CareerStatsTest, TheDetailPanelShowsTheSelectedAchievement)
{
    m_Levels[{7, Cop}] = 2;
    m_Levels[{8, Cop}] = 5;
    const auto layer = Make(22);
    const StatsLayoutPtr pages = Pages(*layer);
    struct Case {
        int index;
        const char* title;
        bool current, next;
    };
    // One case for each side of the rules: level 2 of 5 has both descriptions, level 5 has no next
    // one, and level 0 has no current one. Index 0 has no entry in m_Levels and so counts as 0.
    for (const Case& c : {Case{7, "Crackdown 2/5", true, true}, Case{8, "Pursuit 5/5", true, false},
                          Case{0, "Training 0/5", false, true}}) {
        EXPECT_TRUE(layer->OnAchievementPressed(c.index));
        EXPECT_EQ(c.index, layer->GetSelectedAchievement());
        EXPECT_EQ(c.title, TextOf(pages, L"ACHIEVEMENT_NAME")) << c.index;
        EXPECT_EQ(c.current, !TextOf(pages, L"ACHIEVEMENT_DESCRIPTION_CURRENT").empty()) << c.index;
        const std::string next = TextOf(pages, L"ACHIEVEMENT_DESCRIPTION_NEXT");
        // A search from position 0 that finds the text at 0 means "starts with". The prefix is 6
        // characters long, so a longer text shows that a description follows it.
        EXPECT_EQ(c.next, next.rfind("Next: ", 0) == 0 && next.size() > 6) << c.index << " " << next;
        if (!c.next)
            EXPECT_EQ("", next);
        EXPECT_EQ(Str(Stats::AchievementImageName(c.index, Cop)),
                  ImageOf(SubOf(pages, L"UI_ICON_ACHIEVEMENTS"), L"ACHIEVEMENT_ICON_01"));
    }
    // The grid steps measured from icons 01 and 08; the frame on icon 8 (column 2, row 1).
    EXPECT_FLOAT_EQ(120.0f / 1024.0f, layer->GetGridStepX());
    // Icon 08 is index 7, one column and one row away from icon 01, so this single pair gives both
    // steps: 120 pixels across and 100 down, as shares of the 1024 x 768 screen.
    EXPECT_FLOAT_EQ(100.0f / 768.0f, layer->GetGridStepY());
    EXPECT_TRUE(layer->OnAchievementPressed(8));
    const auto frame = pages->GetEntity(L"BTN_SELECTED");
    // The offset is counted from the frame's place over the first icon: two columns are 240 / 1024
    // and one row is 100 / 768.
    EXPECT_FLOAT_EQ(2.0f * 120.0f / 1024.0f, frame->GetAnchorOffsetX());
    EXPECT_FLOAT_EQ(100.0f / 768.0f, frame->GetAnchorOffsetY());

    // An index outside the grid is a handled tap that changes nothing.
    for (int index : {-1, 24, 1000}) {
        // The press returns true, as for a valid icon, so the caller treats it as handled. The
        // selection stays at 8, and no icon name or offset is worked out from the bad index.
        EXPECT_TRUE(layer->OnAchievementPressed(index));
        EXPECT_EQ(8, layer->GetSelectedAchievement());
    }
}

// The icons are buttons on 22, and on 24 through the same layout.
TEST_F(CareerStatsTest, TappingAnIconSelectsIt)
{
    const auto layer = Make(22);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 22));
    // The path leads through both sub-layouts to the icon. Its name ends in 14, which is index 13.
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"PAGES/UI_STATS_ACHIEVEMENTS_ALL/ICON_ACHIEVEMENTS_14"));
    EXPECT_EQ(13, layer->GetSelectedAchievement());
    // The second press comes while the first page change is still running and doesn't add a page:
    // the layer arrives at 23 and not at 24.
    layer->OnNextScreenPressed();
    layer->OnNextScreenPressed();
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 23));
    layer->OnNextScreenPressed();
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 24));
    EXPECT_EQ(Racer, layer->GetCareerType());
    // Screens 22 and 24 share their layout, so this tap checks that the icon buttons work on 24 as
    // well, and that the panel then takes the racer's picture for index 5.
    ASSERT_TRUE(zarntest::TapEntity(*layer, L"PAGES/UI_STATS_ACHIEVEMENTS_ALL/ICON_ACHIEVEMENTS_06"));
    EXPECT_EQ(5, layer->GetSelectedAchievement());
    EXPECT_EQ("stats_screens/ui_achievement_21.tif",
              ImageOf(SubOf(Pages(*layer), L"UI_ICON_ACHIEVEMENTS"), L"ACHIEVEMENT_ICON_01"));
}

// A layout without the grid: no steps, no filling, no icon buttons, and
// the panel still works.
TEST_F(CareerStatsTest, AMissingGridIsSkipped)
{
    const auto layer = Make(22, false);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 22));
    EXPECT_FLOAT_EQ(0.0f, layer->GetGridStepX());
    EXPECT_FLOAT_EQ(0.0f, layer->GetGridStepY());
    // With steps of 0 there is nowhere to move the frame to, but the selection itself doesn't
    // depend on the grid and still changes.
    EXPECT_TRUE(layer->OnAchievementPressed(4));
    EXPECT_EQ(4, layer->GetSelectedAchievement());
    // Runs the per-frame work, which includes the blinking of grid icons, to show that it copes
    // when there are none.
    Run(*layer, 100);
}

// The page transitions: backgrounds and bars slide with the page change
// (in from the left on next, from the right on previous), texts wait 1.5
// units longer; going out, all leave with the common delay.
TEST_F(CareerStatsTest, PagesSlideTheWayOfThePageChange)
{
    struct Case {
        bool previous;
        TransitionType in, out;
    };
    for (const Case& c : {Case{false, kSlideInFromLeft, kSlideOutToRight}, Case{true, kSlideInFromRight, kSlideOutToLeft}}) {
        const auto layer = Make(22);
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 22));
        if (c.previous)
            layer->OnPrevScreenPressed();
        else
            layer->OnNextScreenPressed();
        // Until the old screen has moved out, the current container is still the one of 22, so
        // this reads the outgoing animation of the grid page.
        const auto container = layer->GetCurrentContainer();
        const auto grid = container->GetAnimatedEntity(Pages(*layer)->GetEntity(L"GRID"));
        ASSERT_TRUE(grid);
        EXPECT_EQ(c.out, grid->GetTransitionType());
        EXPECT_EQ(kTransitionFadeOut, grid->GetTransitionFlags());
        const int target = c.previous ? 21 : 23;
        // Stops while the new screen is still coming in, when its animated entities hold the
        // settings of the way in. The container has changed by now and has to be fetched again.
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenTransitioningIn, target, 600, 10));
        const auto pages = Pages(*layer);
        const auto stats = layer->GetCurrentContainer();
        const auto bar = stats->GetAnimatedEntity(pages->GetEntity(L"BAR_COP"));
        const auto name = stats->GetAnimatedEntity(pages->GetEntity(L"NAME_CURRENT"));
        const auto current = stats->GetAnimatedEntity(pages->GetEntity(L"CURRENT"));
        ASSERT_TRUE(bar && name && current);
        EXPECT_EQ(c.in, bar->GetTransitionType());
        EXPECT_EQ(kTransitionFadeIn, bar->GetTransitionFlags());
        // The name slides with the bar, but the number in CURRENT only fades where it stands, so
        // not everything on the page moves sideways.
        EXPECT_EQ(c.in, name->GetTransitionType());
        EXPECT_EQ(kNoSlide, current->GetTransitionType());
        const int t = AnimatedEntity::GetTransitionTimeMilliseconds();
        // Compares the difference of the two delays and not the delays themselves, so the check
        // holds whatever delay they have in common.
        EXPECT_EQ(name->GetDelay().duration - bar->GetDelay().duration, AnimatedEntity::GetTransitionUnitMilliseconds(1.5f))
            << t;
    }
}

// The icons of the grid are animated; a new one's stamp shrinks it from
// three times its size and plays "ui/unique/achieved" when its time comes.
TEST_F(CareerStatsTest, AStampPlaysItsSoundWhenItsTimeComes)
{
    const auto layer = Make(22);
    ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 22));
    // Drops any sounds from entering the screen, so that the list below holds only the stamps.
    m_Sounds.clear();
    // Delays are given in transition units and the stamp times kept in seconds: 2 units become 1.0
    // s and 2.25 units 1.125 s. Index 30 is outside the grid and leaves no entry, hence two times
    // from three calls.
    layer->AnimateAchievement(5, kTransitionFadeIn, 2.0f, true);
    layer->AnimateAchievement(6, kTransitionFadeIn, 2.25f, true);
    layer->AnimateAchievement(30, kTransitionFadeIn, 2.0f, true);
    ASSERT_EQ(2u, layer->GetStampTimes().size());
    EXPECT_FLOAT_EQ(1.0f, layer->GetStampTimes()[0]);
    EXPECT_FLOAT_EQ(1.125f, layer->GetStampTimes()[1]);
    const auto icon = layer->GetCurrentContainer()->GetAnimatedEntity(Grid(*layer)->GetEntity(L"ICON_ACHIEVEMENTS_06"));
    ASSERT_TRUE(icon);
    EXPECT_FLOAT_EQ(3.0f, icon->GetScaleX().from);
    // The caller asked for the fade only; the stamp itself adds the scaling, without which the
    // start at three times the size would have no effect.
    EXPECT_EQ(kTransitionFadeIn | kTransitionScale, icon->GetTransitionFlags());
    // Within a frame of 1 s (the clock sums the frames' seconds).
    Run(*layer, 980);
    EXPECT_TRUE(m_Sounds.empty());
    // Now at 1010 ms, past the first stamp at 1000 but before the second at 1125, so exactly one
    // sound has to be there. The 200 ms after it pass the second one.
    Run(*layer, 30);
    EXPECT_EQ(std::vector<std::string>{"ui/unique/achieved"}, m_Sounds);
    Run(*layer, 200);
    EXPECT_EQ(2u, m_Sounds.size());
    // A stamp's time is removed once its sound has played, so it can't sound again on a later
    // frame.
    EXPECT_TRUE(layer->GetStampTimes().empty());
}

// The results screens' rows of the transitions: on 44 the OK button and
// its line parked off the screen at the bottom right on every transition,
// the statistics page's rows without the total; on 45 the background
// opening vertically and, on the first transition in only, the stamps of
// the race's achievements 0.25 units apart from 2 units on.
TEST_F(CareerStatsTest, TheResultsParkTheirOKButtonAndStampTheirAchievements)
{
    // Used by both results layouts below. The test keeps the pointer so that it can find the
    // line's animated entity through this layout.
    const StatsLayoutPtr ok = LayoutBuilder(L"UI_BUTTON_OK")
                                  .Sub(L"BTN_OK", LayoutBuilder(L"OK").Fill(L"BTN_WHITE_GLOW", At(0, 0), At(200, 80)).Build(),
                                       At(800, 680), At(1000, 760))
                                  .Fill(L"LINE", At(800, 670), At(1024, 672))
                                  .Build();
    const StatsLayoutPtr results = LayoutBuilder(L"UI_RESULTS_CAREER")
                                       .Sub(L"PAGES", SubOf(m_StatsLayout, L"PAGES"), At(0, 0), At(1024, 768))
                                       .Sub(L"UI_BUTTON_OK", ok, At(0, 0), At(1024, 768))
                                       .Build();
    const StatsLayoutPtr grid = SubOf(SubOf(m_GridLayout, L"PAGES"), L"UI_STATS_ACHIEVEMENTS_ALL");
    const StatsLayoutPtr stampPages = LayoutBuilder(L"RESULTS_PAGES")
                                          .Fill(L"BG", At(0, 0), At(1024, 768))
                                          .Sub(L"UI_STATS_ACHIEVEMENTS_ALL", grid, At(0, 0), At(1024, 768))
                                          .Build();
    const StatsLayoutPtr stamps = LayoutBuilder(L"UI_RESULTS_ACHIEVEMENTS_1")
                                      .Sub(L"PAGES", stampPages, At(0, 0), At(1024, 768))
                                      .Sub(L"UI_BUTTON_OK", ok, At(0, 0), At(1024, 768))
                                      .Build();
    m_RaceAchievements = {Ids::Speed, Ids::Tier1Rating, Ids::Nudge};
    // Registers both results screens in each layer, and the screen passed in decides which one is
    // current after OnConstruction. The captured layouts are locals of the test and outlive the
    // layers.
    const auto Results = [&](int screen) {
        const auto layer = boost::make_shared<Stats>(screen, Services());
        layer->AddLayout(kCareerResultsScreen, boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(),
                                                                                 results, 0, 0, 1024, 768,
                                                                                 qx::Color::WHITE));
        layer->AddLayout(kResultsAchievementsScreen,
                         boost::make_shared<LayoutContainer>(boost::shared_ptr<qx::TexturePack>(), stamps, 0, 0, 1024,
                                                             768, qx::Color::WHITE));
        layer->OnConstruction();
        return layer;
    };

    const auto career = Results(kCareerResultsScreen);
    const auto container = career->GetCurrentContainer();
    const auto button = container->GetAnimatedEntity(results->GetEntity(L"BTN_OK"));
    const auto line = container->GetAnimatedEntity(ok->GetEntity(L"LINE"));
    ASSERT_TRUE(button && line);
    for (const auto& parked : {button, line}) {
        EXPECT_EQ(kCustomSlide, parked->GetTransitionType());
        EXPECT_FLOAT_EQ(1.0f, parked->GetOffsetX().from);
        EXPECT_FLOAT_EQ(1.0f, parked->GetOffsetY().to);
    }
    // GetAnimatedEntity gives null for an entity that no transition row has touched. The page
    // layout does have BOUNTY_TOTAL, so null here means that the row was left out for this screen.
    EXPECT_FALSE(container->GetAnimatedEntity(SubOf(results, L"PAGES")->GetEntity(L"BOUNTY_TOTAL")))
        << "no total on the career result";
    EXPECT_TRUE(container->GetAnimatedEntity(SubOf(results, L"PAGES")->GetEntity(L"BOUNTY_EARNED")));

    const auto achievements = Results(kResultsAchievementsScreen);
    // OnConstruction alone has started the first transition in and with it the stamps, before any
    // frame has run.
    EXPECT_TRUE(achievements->AreStampsPlayed());
    ASSERT_EQ(3u, achievements->GetStampTimes().size());
    // The delays of 2, 2.25 and 2.5 units come out as 1.0, 1.125 and 1.25 s, one for each of the
    // race's three achievements.
    EXPECT_FLOAT_EQ(1.0f, achievements->GetStampTimes()[0]);
    EXPECT_FLOAT_EQ(1.125f, achievements->GetStampTimes()[1]);
    EXPECT_FLOAT_EQ(1.25f, achievements->GetStampTimes()[2]);
    // The icons' buttons gave the grid its own copy of its layout.
    const auto stamped =
        achievements->GetCurrentContainer()->GetAnimatedEntity(Grid(*achievements)->GetEntity(L"ICON_ACHIEVEMENTS_16"));
    ASSERT_TRUE(stamped);
    EXPECT_FLOAT_EQ(3.0f, stamped->GetScaleX().from);
    EXPECT_EQ(kTransitionFadeIn | kTransitionScale, stamped->GetTransitionFlags());
    const auto background = achievements->GetCurrentContainer()->GetAnimatedEntity(stampPages->GetEntity(L"BG"));
    ASSERT_TRUE(background);
    EXPECT_EQ(kTransitionScale | kTransitionFadeIn, background->GetTransitionFlags());
    EXPECT_FLOAT_EQ(0.0f, background->GetScaleY().from);
    EXPECT_FLOAT_EQ(1.0f, background->GetScaleY().to);
    // A second transition in shows no stamps; going out the background
    // closes while staying opaque.
    achievements->SetCurrentScreenState(kScreenOff);
    achievements->TransitionToScreenState(kScreenTransitioningIn);
    // No frame has run in between, so the first three are still waiting, and the second transition
    // in has added none to them.
    EXPECT_EQ(3u, achievements->GetStampTimes().size());
    achievements->SetCurrentScreenState(kScreenActive);
    achievements->TransitionToScreenState(kScreenTransitioningOut);
    // The opaque flag takes the place of the fade on the way out, so the background closes by its
    // height alone.
    EXPECT_EQ(kTransitionScale | kTransitionOpaque, background->GetTransitionFlags());
    EXPECT_FLOAT_EQ(1.0f, background->GetScaleY().from);
    EXPECT_FLOAT_EQ(0.0f, background->GetScaleY().to);
}

// The rank bar on real pixels of a headless GL context: the police page at
// 1750 points (halfway from 1000 to 2500) fills the bar's first half once
// its move is over; at the last rank the whole bar; at 0 points none.
TEST_F(CareerStatsTest, TheRankBarIsDrawnToItsFraction)
{
    // The target has the size of the layouts, so one layout unit is one pixel and the probes can
    // use the layout's coordinates.
    const std::unique_ptr<support::GLRendererTarget> target = support::GLRendererTarget::Create(1024, 768);
    ASSERT_TRUE(target) << "no headless GL context";
    const boost::intrusive_ptr<m3g::OpenGLES11Renderer>& renderer = target->GetRenderer();
    boost::intrusive_ptr<m3g::Camera> camera(new m3g::Camera());
    camera->SetGeneric(qx::SpriteGraphicsLayer::GetProjection(1024, 768));
    qx::SpriteGraphics sprites;
    sprites.Bind(renderer);
    // The bar runs 100..500 x 400..420 of the view; probes at mid height,
    // clear of the slanted end.
    struct Case {
        uint32_t points;
        std::vector<int> filled, empty;
    };
    // Half of the 400 pixel bar is 200, so at 1750 points the fill ends around x 300. The probes
    // at 285 and 320 stand on either side of that edge, far enough away not to meet its slant.
    for (const Case& c : {Case{1750, {110, 200, 285}, {320, 400, 490}}, Case{2500, {110, 300, 490}, {}},
                          Case{0, {}, {110, 300, 490}}}) {
        m_Progression->SetCareerPoints(c.points, Cop);
        const auto layer = Make(21);
        ASSERT_TRUE(zarntest::WaitForScreenState(*layer, kScreenActive, 21, 600, 10));
        // The bar moves for 500 ms after the screen becomes active, so 600 ms leave it at rest at
        // its end value.
        Run(*layer, 600);
        boost::intrusive_ptr<m3g::Background> background(new m3g::Background());
        // Opaque black, so that a probe the bar doesn't cover reads 0 in its colour channels.
        background->SetColor(static_cast<int>(0xFF000000u));
        renderer->Clear(background.get());
        renderer->SetCamera(camera.get(), nullptr);
        layer->OnDraw(sprites);
        // The sprites have to be flushed before the pixels are read, or what the layer drew might
        // not have reached the target yet.
        sprites.Flush();
        // The mask drops the lowest byte, the alpha, so only red, green and blue are compared:
        // white where the bar is, black where it isn't.
        for (int x : c.filled)
            EXPECT_EQ(0xFFFFFF00u, target->PixelAt(x, 410) & 0xFFFFFF00u) << c.points << " at " << x;
        for (int x : c.empty)
            EXPECT_EQ(0u, target->PixelAt(x, 410) & 0xFFFFFF00u) << c.points << " at " << x;
    }
    sprites.Unbind();
}

}  // namespace
}  // namespace ui
}  // namespace zarn
