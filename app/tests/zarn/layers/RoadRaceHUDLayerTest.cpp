// The road race's and the eliminator's HUD: the position "{0}/{1}" and, in
// an eliminator, the lap every other two seconds; the car-icon row shown
// and rebuilt at every reset; the player's health only for a racer; the
// line map rebuilt over the race; and the texts the race's trace reads.

#include "zarn/layers/RoadRaceHUDLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../FramePixels.h"
#include "ModeHUDFixture.h"
#include "RaceFakes.h"
#include "qx/GlyphBuffer.h"
#include "qx/Orientation.h"
#include "qx/SpriteGraphics.h"
#include "qx/layout/SubLayout.h"
#include "support/HeadlessLayerRun.h"
#include "zarn/car/damage/HealthComponent.h"

namespace zarn {
namespace layers {
namespace {

using modehudtest::BoundHUD;
using modehudtest::ModeHUDLayouts;
using HealthHandle = qx::componentsold::component_ptr<car::HealthComponent>;

// Icon race whose racer index is also the ranking, so racer 0 leads. The count is a public field,
// and both the total and the active count come from it, so this race never has anyone out.
class IconRaceOfEight : public CarIconsHUD::Race {
public:
    bool IsEliminator() const override { return true; }
    bool IsMultiTakedown() const override { return false; }
    int32_t GetRacerCount() const override { return racers; }
    int32_t GetActiveRacerCount() const override { return racers; }
    // An index at or past the count answers -1: with eight racers, 7 gives 7 and 8 gives -1.
    int32_t GetRankingOfRacer(int32_t index) const override { return index < racers ? index : -1; }
    // Every place gets the same opaque green, so the drawing test can tell an icon from black by
    // the green channel alone, whichever car stands in the place.
    bool GetCarColourInPlace(int32_t place, qx::Color& colour) const override
    {
        (void)place;
        colour = qx::Color(0, 255, 0, 255);
        return true;
    }
    int32_t racers = 8;
};

// Gives the line map a road race of a set number of laps; whatever else the map asks is answered
// by LineMap::Race itself.
class LapLine : public LineMap::Race {
public:
    Kind GetKind() const override { return kRoadRace; }
    int32_t GetNumLapsRequired() const override { return laps; }
    int32_t laps = 3;
};

// The race as the HUD asks about it, answered from public fields. The HUD shares this object with
// the fixture, so a test can change a field in mid-race and the HUD sees it at its next question.
class FakeRoadRace : public RoadRaceHUDLayer::Race {
public:
    bool IsEliminator() const override { return eliminator; }
    int32_t GetLocalRanking() const override { return ranking; }
    int32_t GetDriverCount() const override { return drivers; }
    int32_t GetEliminatedCount() const override { return eliminated; }
    int32_t GetLocalLapsCompleted() const override { return lapsCompleted; }
    int32_t GetNumLapsRequired() const override { return lapsRequired; }
    HealthHandle GetLocalRacerHealth() const override { return health; }
    // Each call counts one build and hands out a new row over the same icon race, so a test can
    // tell rebuilding from reuse although the source never changes.
    CarIconsHUD MakeCarIcons() const override
    {
        ++iconsBuilt;
        return CarIconsHUD(icons);
    }
    // Counted like the icon row. Each map is built over the one shared line, which lets a test
    // compare the map's race pointer with it.
    LineMap MakeLineMap() const override
    {
        ++linesBuilt;
        return LineMap(line);
    }

    bool eliminator = false;
    // Counted from 0, while the panel shows it from 1: a ranking of 2 reads as position 3.
    int32_t ranking = 0;
    int32_t drivers = 0;
    int32_t eliminated = 0;
    int32_t lapsCompleted = 0;
    int32_t lapsRequired = 0;
    // Empty unless a test sets it, which is how a player without a racer's health looks to the
    // HUD.
    HealthHandle health;
    boost::shared_ptr<IconRaceOfEight> icons = boost::make_shared<IconRaceOfEight>();
    boost::shared_ptr<LapLine> line = boost::make_shared<LapLine>();
    // Mutable because the race's Make methods are const, yet have to count their calls.
    mutable int iconsBuilt = 0;
    mutable int linesBuilt = 0;
};

typedef BoundHUD<RoadRaceHUDLayer> TestRoadRaceHUD;

class RoadRaceHUDLayerTest : public ::testing::Test {
protected:
    // Builds a HUD the way a load does: the reset runs first, and only the insertion binds the
    // race set here. A caller gets the HUD after the binding, with no update made yet.
    boost::shared_ptr<TestRoadRaceHUD> Make()
    {
        const auto hud = boost::make_shared<TestRoadRaceHUD>();
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->race = m_Race;
        hud->Reset();
        hud->OnInsert();
        return hud;
    }
    // A new HUD's info cycle taken to t, then its panel drawn.
    static void DrawAt(TestRoadRaceHUD& hud, int32_t milliseconds)
    {
        // At 0 no update is made at all, so the panel is drawn just as the insertion left it.
        if (milliseconds > 0)
            hud.OnUpdate(qx::Timestep(milliseconds));
        hud.DrawInfo(ModeHUDLayouts::HUD());
    }

    // Not named by the tests, which read the layouts through the class's static functions; it
    // lives for the length of each test.
    ModeHUDLayouts m_Layouts;
    boost::shared_ptr<FakeRoadRace> m_Race = boost::make_shared<FakeRoadRace>();
};

TEST_F(RoadRaceHUDLayerTest, ThePanelShowsThePositionAndInAnEliminatorTheLapEveryOtherTwoSeconds)
{
    // Ranking and laps completed count from 0, so both are shown plus one: ranking 2 of 6 gives
    // 3/6, and 1 lap completed of 5 gives lap 2/5. An eliminator takes the eliminated off the
    // total: 6 drivers less 2 gives 2/4. With 5 of 5 laps done the lap reads 6/5.
    const struct {
        const char* name;
        bool eliminator;
        int32_t ranking, drivers, eliminated, lapsCompleted, lapsRequired;
        int32_t milliseconds;
        const wchar_t* value;
        const wchar_t* title;
        const char* piece;
    } cases[] = {
        // A road race shows its position whatever the cycle.
        {"road race", false, 2, 6, 0, 1, 3, 0, L"3/6", L"RACE_POSITION", "position"},
        {"road race late in the cycle", false, 2, 6, 0, 1, 3, 2000, L"3/6", L"RACE_POSITION", "position"},
        {"road race at the cycle's end", false, 2, 6, 0, 1, 3, 3900, L"3/6", L"RACE_POSITION", "position"},
        // The eliminator's position counts the racers still in.
        {"eliminator at 1.9 s", true, 1, 6, 2, 1, 5, 1900, L"2/4", L"RACE_POSITION", "position"},
        {"eliminator at 2.0 s", true, 1, 6, 2, 1, 5, 2000, L"2/5", L"RACE_LAP", "lap"},
        // Past the laps required, not held to them.
        {"eliminator past its laps", true, 0, 6, 5, 5, 5, 2000, L"6/5", L"RACE_LAP", "lap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Race->eliminator = c.eliminator;
        m_Race->ranking = c.ranking;
        m_Race->drivers = c.drivers;
        m_Race->eliminated = c.eliminated;
        m_Race->lapsCompleted = c.lapsCompleted;
        m_Race->lapsRequired = c.lapsRequired;
        // A new HUD for each case, since the info cycle runs on with updates; reusing one would
        // add the earlier cases' milliseconds to this one's.
        const auto hud = Make();
        DrawAt(*hud, c.milliseconds);
        EXPECT_EQ(c.value, ModeHUDLayouts::Text(L"TEXT_INFO"));
        EXPECT_EQ(c.title, ModeHUDLayouts::Text(L"TEXT_INFO_TITLE"));
        // The race's trace reads what the panel shows, by its piece.
        orvostl::vector<HUDLayer::ModeText> texts;
        hud->GetModeTexts(texts);
        // Asserted rather than expected, because the next lines index the first entry. One entry
        // also shows that position and lap take turns and are not reported together.
        ASSERT_EQ(1u, texts.size());
        EXPECT_EQ(c.piece, texts[0].name);
        EXPECT_EQ(c.value, std::wstring(texts[0].text.c_str()));
    }
}

TEST_F(RoadRaceHUDLayerTest, AnEliminatorShowsItsIconRowAgainAtEveryResetAndARoadRaceLeavesItAsLoaded)
{
    // The icon count is 6 for an eliminator though eight race, because the row has room for six; a
    // road race builds no row and keeps 0.
    const struct {
        bool eliminator;
        bool shown;
        size_t icons;
    } cases[] = {{true, true, 6u}, {false, false, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.eliminator ? "eliminator" : "road race");
        m_Race->eliminator = c.eliminator;
        // Both cases share one race, so the builds counted by the first must be cleared before the
        // second.
        m_Race->iconsBuilt = 0;
        const auto hud = Make();
        EXPECT_EQ(c.shown, ModeHUDLayouts::Visible(L"HUD_ELIMINATOR"));
        // Eight racers draw the row's six icons.
        hud->DrawInfo(ModeHUDLayouts::HUD());
        EXPECT_EQ(c.icons, hud->GetCarIcons().GetIcons().size());
        // A restart puts the layout back as loaded (the row hidden), then
        // the eliminator shows it again over icons built anew.
        const int built = m_Race->iconsBuilt;
        // Unlike the reset inside Make, this one runs with the race bound, so it can ask for new
        // icons by itself.
        hud->Reset();
        EXPECT_EQ(c.shown, ModeHUDLayouts::Visible(L"HUD_ELIMINATOR"));
        // An eliminator builds exactly once more for the one reset. A road race must stay at 0,
        // which also proves that its insertion built none.
        EXPECT_EQ(c.eliminator ? built + 1 : 0, m_Race->iconsBuilt);
        // Checked without another DrawInfo: the reset alone has to leave the new row filled.
        EXPECT_EQ(c.icons, hud->GetCarIcons().GetIcons().size());
    }
}

TEST_F(RoadRaceHUDLayerTest, TheLineMapIsBuiltOverTheRaceAtInsertionAndAtEveryReset)
{
    // Built by hand rather than by Make, so that the state between the first reset and the
    // insertion can be looked at.
    const auto hud = boost::make_shared<TestRoadRaceHUD>();
    hud->race = m_Race;
    // The load's reset comes before the race is bound.
    hud->Reset();
    // Setting the field is not yet a binding: the reset finds no race, so the map has none and
    // nothing is built.
    EXPECT_FALSE(hud->GetLineMap().GetRace());
    EXPECT_EQ(0, m_Race->linesBuilt);
    hud->OnInsert();
    EXPECT_EQ(m_Race->line, hud->GetLineMap().GetRace());
    hud->Reset();
    hud->Reset();
    // One build from the insertion and one from each of the two resets after it; the reset before
    // the binding adds none.
    EXPECT_EQ(3, m_Race->linesBuilt);
    EXPECT_EQ(m_Race->line, hud->GetLineMap().GetRace());
    // Three laps: the two lap boundaries are marked.
    EXPECT_TRUE(hud->GetLineMap().GetMarkers()[1]->visible);
    // Markers 0 and 1 are the two boundaries of three laps, so the one at index 2 is the first
    // that has to stay hidden.
    EXPECT_FALSE(hud->GetLineMap().GetMarkers()[2]->visible);
}

TEST_F(RoadRaceHUDLayerTest, OnlyARacerPlayerGetsAHealthBarAndARespawnedCarsHealthReplacesIt)
{
    car::HealthComponent first;
    car::HealthComponent second;
    // A cop player's race has no racer's health to give.
    {
        const auto hud = Make();
        EXPECT_FALSE(hud->GetPlayerHealthBar());
        // The update looks for the health again, so it too must cope with an empty handle and make
        // no bar.
        hud->OnUpdate(qx::Timestep(33));
        EXPECT_FALSE(hud->GetPlayerHealthBar());
    }
    m_Race->health = HealthHandle(&first);
    const auto hud = Make();
    // The health was set before Make, so the bar is there from the insertion, with no update
    // needed.
    ASSERT_TRUE(hud->GetPlayerHealthBar());
    EXPECT_EQ(&first, hud->GetPlayerHealthBar()->GetHealthComponent().get());
    // Kept as a raw pointer to compare identity: an unchanged health must not rebuild the bar, or
    // the bar's own state would start over.
    const HealthBarState* bar = hud->GetPlayerHealthBar();
    hud->OnUpdate(qx::Timestep(33));
    EXPECT_EQ(bar, hud->GetPlayerHealthBar()) << "the same health keeps its bar";
    m_Race->health = HealthHandle(&second);
    // A respawn changes only the handle the race gives. The HUD is not told and has to notice the
    // difference in its update.
    hud->OnUpdate(qx::Timestep(33));
    ASSERT_TRUE(hud->GetPlayerHealthBar());
    EXPECT_EQ(&second, hud->GetPlayerHealthBar()->GetHealthComponent().get());
}

TEST_F(RoadRaceHUDLayerTest, BeforeItsRaceIsBoundThePanelKeepsItsResetTexts)
{
    // No race is set at all, so the insertion has nothing to bind and DrawInfo must leave the
    // texts of the reset alone.
    const auto hud = boost::make_shared<TestRoadRaceHUD>();
    hud->Reset();
    hud->OnInsert();
    hud->DrawInfo(ModeHUDLayouts::HUD());
    EXPECT_EQ(L"[uninitialised]", ModeHUDLayouts::Text(L"TEXT_INFO"));
    EXPECT_EQ(L"[uninitialised]", ModeHUDLayouts::Text(L"TEXT_INFO_TITLE"));
    orvostl::vector<HUDLayer::ModeText> texts;
    hud->GetModeTexts(texts);
    // The trace gets no entry rather than the placeholder text the panel still shows.
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(ModeHUDLayouts::Visible(L"HUD_ELIMINATOR"));
}

TEST_F(RoadRaceHUDLayerTest, TheEliminatorsIconsAreDrawnInTheirCarsColoursAndARoadRaceDrawsNoRow)
{
    layerstest::Calls calls;
    // The race component the base HUD is drawn with, kept apart from m_Race, which still answers
    // the position, the icons and the line.
    const auto shown = boost::make_shared<layerstest::HUDRace>(calls);
    for (const bool eliminator : {true, false}) {
        SCOPED_TRACE(eliminator ? "eliminator" : "road race");
        m_Race->eliminator = eliminator;
        const auto hud = boost::make_shared<TestRoadRaceHUD>(boost::shared_ptr<ZARNScene>(), shown);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->race = m_Race;
        hud->Reset();
        hud->OnInsert();
        // Faded in.
        hud->OnUpdate(qx::Timestep(1000));
        support::HeadlessLayerRun run;
        run.screenWidthPoints = 1024.0f;
        run.screenHeightPoints = 768.0f;
        run.Run(hud, "frames 1\n");
        // The run's log goes with the failure, and a failed run stops here, before its frames are
        // read.
        ASSERT_EQ(0, run.result) << run.log;
        ASSERT_FALSE(run.sink.GetFrames().empty());
        const qx::MemoryFrameSink::Frame& frame = run.sink.GetFrames().back();
        // The first icon's car box (100..180, 0..60) and the sixth's
        // (600..680); the row has no seventh.
        for (const int x : {140, 640}) {
            // Shift 16 picks the green channel and 24 the red. An icon shows as green 255 with red
            // 0; without the row both are 0.
            EXPECT_EQ(eliminator ? 255 : 0, zarntest::Channel(frame.PixelAt(x, 30), 16)) << x;
            EXPECT_EQ(0, zarntest::Channel(frame.PixelAt(x, 30), 24)) << x;
        }
        // Icons stand 100 apart, so a seventh would have its middle at 140 + 6 x 100 = 740.
        EXPECT_EQ(0, zarntest::Channel(frame.PixelAt(740, 30), 16));
    }
    // The sprite graphics are shared by the whole process, so glyphs left by these frames are
    // dropped before another test draws.
    qx::SpriteGraphics::GetSpriteGraphics().GetGlyphBuffer().ClearAllGlyphs();
}

}  // namespace
}  // namespace layers
}  // namespace zarn
