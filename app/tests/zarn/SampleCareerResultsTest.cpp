// The career results screens' sample content as the tool writes it: the
// two layouts hold every entity the screens name, their sounds are in the
// interface sound project, and the two saves stand one race short of a
// rank-up and of a car unlock in the sample game.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/TexturePack.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/AbstractImageEntity.h"
#include "qx/layout/SubLayout.h"
#include "qx/serialization/Database.h"
#include "zarn/ComponentTypes.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/ProgressionType.h"
#include "zarn/gamedata/RankDescriptionComponent.h"
#include "zarn/ui/CareerStatsLayoutLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"

#include "SampleLayoutsTest.h"

namespace {

namespace cs = qx::componentsold;
using zarn::ui::CareerStatsLayoutLayer;

// The tests on this fixture read the sample content in two ways. Layouts are walked through the
// mounted data with Find and ExpectEntities, while the sound project and the saves are taken as
// raw bytes with ContentFile. The last test goes on to run the saves through the progression code,
// so it checks what the points lead to as well as their number.
class SampleCareerResultsTest : public zarntest::SampleLayoutsTest {
protected:
    // The entity at a path of sub-layout names, or null.
    boost::shared_ptr<qx::layout::Entity> Find(const wchar_t* layoutId, const std::vector<std::wstring>& path)
    {
        // Every name but the last must be a sub-layout; the last may be any entity. For PAGES,
        // BAR_COP, FILL the loop steps into PAGES, then into BAR_COP, and FILL is looked up there.
        // The path must hold at least one name, since back() is taken from it.
        boost::shared_ptr<qx::layout::Layout> inside = m_Data.GetLayout(layoutId);
        for (size_t k = 0; inside && k + 1 < path.size(); ++k) {
            const boost::shared_ptr<qx::layout::SubLayout> sub = inside->GetSubLayout(path[k].c_str());
            // A name that is missing or is no sub-layout leaves a null layout, which ends the loop
            // and makes the result null.
            inside = sub ? sub->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
        }
        return inside ? inside->GetEntity(path.back().c_str()) : boost::shared_ptr<qx::layout::Entity>();
    }
    void ExpectEntities(const wchar_t* layoutId, const std::vector<std::vector<std::wstring>>& paths)
    {
        // A missing entity doesn't stop the loop, so one run reports all the missing paths of a
        // layout.
        for (const auto& path : paths) {
            // The path joined for the failure message, such as PAGES/BAR_COP/FILL.
            std::wstring shown;
            for (const auto& name : path)
                shown += (shown.empty() ? L"" : L"/") + name;
            EXPECT_TRUE(Find(layoutId, path)) << N(layoutId) << " has no " << N(qx::String(shown.c_str()));
        }
    }
    std::string ContentFile(const std::string& path) const
    {
        // Binary mode keeps the bytes of the saves as they are. A file that can't be opened gives
        // an empty string and no error, so callers have to check what they got.
        std::ifstream file(m_Dir.Path("content/" + path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }
};

TEST_F(SampleCareerResultsTest, TheResultsLayoutsHoldEveryEntityTheScreensName)
{
    // A name given twice is a sub-layout and the entity of the same name inside it.
    std::vector<std::vector<std::wstring>> career = {{L"UI_TITLE", L"UI_TITLE"},
                                                     {L"UI_BUTTON_OK", L"LINE"},
                                                     {L"UI_BUTTON_OK", L"BTN_OK", L"BTN_WHITE_GLOW"},
                                                     {L"PAGES", L"BAR_COP", L"FILL"},
                                                     {L"PAGES", L"BAR_COP_FLASH", L"FILL"}};
    for (const wchar_t* name :
         {L"INSIGNIA_RACER_NEXT", L"INSIGNIA_RACER_CURRENT", L"TXT_CURRENT", L"TXT_NEXT", L"NAME_CURRENT", L"NAME_NEXT",
          L"CURRENT", L"NEXT", L"BOUNTY_EARNED", L"HEADING", L"CURRENT_GRAPHIC_3", L"CURRENT_GRAPHIC_2",
          L"CURRENT_GRAPHIC_1", L"DIVIDER", L"BG_INFO", L"BG_SUB_HEADING", L"BG_HEADING", L"BAR_BG"})
        career.push_back({L"PAGES", name});
    ExpectEntities(L"UI_RESULTS_CAREER", career);
    // The insignias are images, which the badges retexture.
    for (const wchar_t* insignia : {L"INSIGNIA_RACER_CURRENT", L"INSIGNIA_RACER_NEXT"})
        EXPECT_TRUE(boost::dynamic_pointer_cast<qx::layout::AbstractImageEntity>(Find(L"UI_RESULTS_CAREER", {L"PAGES", insignia})))
            << N(insignia);

    std::vector<std::vector<std::wstring>> achievements = {{L"UI_TITLE", L"UI_TITLE"},
                                                           {L"UI_BUTTON_OK", L"LINE"},
                                                           {L"UI_BUTTON_OK", L"BTN_OK", L"BTN_WHITE_GLOW"},
                                                           {L"PAGES", L"UI_ICON_ACHIEVEMENTS", L"ACHIEVEMENT_ICON_01"}};
    for (const wchar_t* name : {L"BG", L"GRID", L"ACHIEVEMENT_NAME", L"ACHIEVEMENT_DESCRIPTION_CURRENT",
                                L"ACHIEVEMENT_DESCRIPTION_NEXT", L"BTN_SELECTED", L"HEADING", L"BG_HEADING"})
        achievements.push_back({L"PAGES", name});
    // The icons sit one level deeper than the other names, in a sub-layout of PAGES. Indices run
    // from 0 to 23, and the name is copied into the path before the temporary string goes away.
    for (int i = 0; i < 24; ++i)
        achievements.push_back(
            {L"PAGES", L"UI_STATS_ACHIEVEMENTS_ALL", CareerStatsLayoutLayer::AchievementIconName(i).c_str()});
    ExpectEntities(L"UI_RESULTS_ACHIEVEMENTS_1", achievements);
}

TEST_F(SampleCareerResultsTest, TheGridStepsAreTheIconsColumnAndRowSpacing)
{
    const auto grid = Find(L"UI_RESULTS_ACHIEVEMENTS_1", {L"PAGES", L"UI_STATS_ACHIEVEMENTS_ALL"});
    const auto sub = boost::dynamic_pointer_cast<qx::layout::SubLayout>(grid);
    // One check covers a missing entity, an entity that is no sub-layout and a sub-layout without
    // a layout, as the cast of a null pointer is null too.
    ASSERT_TRUE(sub && sub->referencedLayout());
    const auto first = sub->referencedLayout()->GetEntityRect(L"ICON_ACHIEVEMENTS_01", 0, 0, 1024, 768);
    // Icon 08 is one step away from icon 01 in both directions, so this single pair gives both
    // spacings. That fits lines of six icons: 08 has index 7, which is 1 * 6 + 1.
    const auto diagonal = sub->referencedLayout()->GetEntityRect(L"ICON_ACHIEVEMENTS_08", 0, 0, 1024, 768);
    EXPECT_FLOAT_EQ(80.0f, diagonal.x - first.x);
    EXPECT_FLOAT_EQ(80.0f, diagonal.y - first.y);
}

TEST_F(SampleCareerResultsTest, TheInGamePackHoldsEveryRanksInsigniaOfBothCareers)
{
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<qx::TexturePack> pack =
        qx::TexturePack::Load(zarn::ui::LayoutLayerFactory::kInGamePackPath, cache);
    ASSERT_TRUE(pack);
    for (const char* career : {"cop", "racer"})
        for (int rank = 1; rank <= 15; ++rank) {
            char name[64];
            // The rank is padded to two digits, so rank 3 of the cops gives
            // stats_screens/ui_insignia_cop_03.tif. The longest name has 38 characters and fits
            // the buffer.
            std::snprintf(name, sizeof name, "stats_screens/ui_insignia_%s_%.2d.tif", career, rank);
            const auto image = pack->GetImage(qx::StringFromCString(name), qx::TexturePack::QUIET);
            // This has to end the test on a null image, because the next line reads its width.
            ASSERT_TRUE(image) << name;
            EXPECT_EQ(64, image->GetSourceWidth()) << name;
        }
    // The insignia of each rank id of the sample game is among them.
    EXPECT_EQ("stats_screens/ui_insignia_racer_03.tif",
              qx::StringToStdString(CareerStatsLayoutLayer::GetRankIconTextureFilename(L"racer_rank_03")));
}

TEST_F(SampleCareerResultsTest, TheResultsSoundsAreInTheInterfaceProject)
{
    const std::string project = ContentFile("published/sounds/ui/ui.fev");
    // An empty string here means the project is missing or blank; stopping now avoids four
    // misleading failures below.
    ASSERT_FALSE(project.empty());
    // The newline is part of the searched text, so an event whose name merely begins with one of
    // these doesn't count.
    for (const char* event : {"unique/bounty", "unique/rank_up", "unique/achieved", "unique/back_to_menu"})
        EXPECT_NE(std::string::npos, project.find(std::string("event ") + event + "\n")) << event;
}

TEST_F(SampleCareerResultsTest, TheSavesStandOneRaceShortOfARankUpAndOfACarUnlock)
{
    // The types are registered before the prefab is read, as the game description is fetched from
    // its root by component type.
    zarn::RegisterComponentTypes();
    qx::m3g::ObjectCache cache;
    const boost::shared_ptr<cs::Actor> gameRoot = cs::SceneDeserializer::DeserializePrefab(
        L"/published/game/game.prefabs.sb", L"root", cache, cs::AssetCollection::AssetFilter());
    ASSERT_TRUE(gameRoot);
    const auto game = cs::component_ptr_cast<zarn::gamedata::GameDescriptionComponent>(
        gameRoot->GetComponent(zarn::gamedata::GameDescriptionComponent::Type()));
    ASSERT_TRUE(game);
    // The last field tells whether the next rank also brings a car, so the first save checks that
    // no car is announced.
    const struct {
        const char* path;
        uint32_t points;
        bool carAtNextRank;
    } saves[] = {{"saves/career_results/rank_up.sb", 1400, false}, {"saves/career_results/car_unlock.sb", 5900, true}};
    for (const auto& s : saves) {
        SCOPED_TRACE(s.path);
        const std::string bytes = ContentFile(s.path);
        // The manager gets the game and the database as raw pointers. Both are declared before it
        // and so outlive it.
        qx::serialization::Database save;
        ASSERT_TRUE(save.LoadFromMemory(bytes.data(), bytes.size()));
        zarn::gamedata::ProgressionManager progression(game.get(), &save);
        // Loading and initialising come before the first query and before the points are changed.
        progression.LoadProgression();
        progression.InitProgression();
        EXPECT_TRUE(progression.IsTutorialComplete());
        const auto racer = zarn::gamedata::CareerType::Racer;
        EXPECT_EQ(s.points, progression.GetCareerPoints(racer));
        const auto next = game->GetNextRank(racer, static_cast<int32_t>(s.points));
        ASSERT_TRUE(next);
        // The next ranks therefore start at 1500 and 6000 points: 1500 - 1400 and 6000 - 5900 are
        // both 100.
        EXPECT_EQ(100, next->m_CareerPointsRequired - static_cast<int32_t>(s.points));
        // The race past the next rank announces it, and the car it unlocks.
        progression.SetCareerPoints(static_cast<uint32_t>(next->m_CareerPointsRequired), racer);
        // The points now equal the requirement exactly, so the checks below also show that
        // reaching it is enough. New unlocks are asked for after this update, which follows the
        // change of points.
        progression.UpdateProgression();
        EXPECT_TRUE(progression.HasNewUnlocks(zarn::gamedata::ProgressionType::Ranks));
        EXPECT_EQ(s.carAtNextRank, progression.HasNewUnlocks(zarn::gamedata::ProgressionType::Cars));
    }
}

}  // namespace
