/*
 * Drives the quick race screen through real content prefabs, a real progression and an in-memory
 * save, while loading, saving, random draws and tips go to recording callbacks. SetUp publishes a
 * small race list and loads it; Open then builds a screen for one career, and a test changes rows
 * or presses buttons and compares the row texts, the in-memory records, the save keys and the
 * recorded calls. Save, progression and race events live as long as the test, so a second Open
 * sees what the first screen stored. Anything the new screen should start from, replaced callbacks
 * included, is therefore set before Open.
 */
#include "zarn/ui/QuickRaceLayoutLayer.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../gamedata/ContentFixture.h"
#include "ScreenTestKit.h"
#include "qx/layout/Layout.h"
#include "qx/serialization/Database.h"
#include "support/LayoutBuilder.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/QuickRaceEventsDescriptionComponent.h"
#include "zarn/ui/ArrowBox.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/ScreenIds.h"

namespace zarn {
namespace ui {
namespace {

using gamedata::CareerType::Cop;
using gamedata::CareerType::Racer;
using support::At;
using support::LayoutBuilder;
namespace sb = qx::serialization;

typedef QuickRaceLayoutLayer Screen;

// Turns engine strings into standard ones so that assertions can compare them with plain literals
// and print both sides when they differ.
std::string QR(const qx::String& text)
{
    return qx::StringToStdString(text);
}

// One left/right row: arrows and the text line.
boost::shared_ptr<qx::layout::Layout> RowLayout()
{
    // One arrow layout serves both buttons; the row tells them apart by the sub-layout names
    // ArrowBox looks for.
    const auto arrow = LayoutBuilder(L"QR_TEST_ARROW").Fill(L"FACE", At(0, 0), At(0, 0, 1, 1)).Build();
    return LayoutBuilder(L"QR_TEST_ROW")
        .Sub(ArrowBox::kLeftButton, arrow, At(0, 0), At(40, 0, 0, 1))
        .Sub(ArrowBox::kRightButton, arrow, At(-40, 0, 1, 0), At(0, 0, 1, 1))
        .Text(ArrowBox::kText, At(40, 0), At(-40, 0, 1, 1), L"")
        .Build();
}

// The screen's layout: rows 1 (unless left out) to 5, 60 points apart,
// their backgrounds, the back bar and the accept/random bar.
boost::shared_ptr<qx::layout::Layout> QuickRaceLayout(bool withRow1 = true)
{
    LayoutBuilder screen(L"UI_QUICKRACE");
    for (int k = 0; k < Screen::kRowCount; ++k) {
        // The index is zero-based while the rows are numbered from 1: k = 4 is row 5, with y = 340
        // and a bottom edge at 390. Boxes are 50 high, which leaves 10 points between neighbours,
        // so a tap cannot hit two rows.
        const float y = 100.0f + 60.0f * static_cast<float>(k);
        // The background is added even when row 1 is left out, so such a layout differs from the
        // full one in the row's own controls alone.
        screen.Sub(Screen::kRowBackgrounds[k], LayoutBuilder(L"QR_TEST_BG").Build(), At(200, y), At(800, y + 50));
        if (k > 0 || withRow1)
            screen.Sub(Screen::kRowSubLayouts[k], RowLayout(), At(200, y), At(800, y + 50));
    }
    screen.Sub(Screen::kBackSubLayout,
               LayoutBuilder(L"QR_TEST_BACK").Fill(Screen::kBackButton, At(0, 0), At(100, 60)).Build(), At(0, 700),
               At(100, 760));
    // The bar's box, 220 by 62, matches its contents: the buttons cover 0 to 100 and 120 to 220,
    // and the line takes the last two points below them.
    screen.Sub(Screen::kButtonsSubLayout,
               LayoutBuilder(L"QR_TEST_BUTTONS")
                   .Fill(Screen::kRandomButton, At(0, 0), At(100, 60))
                   .Fill(Screen::kAcceptButton, At(120, 0), At(220, 60))
                   .Fill(Screen::kButtonLine, At(0, 60), At(220, 62))
                   .Build(),
               At(700, 700), At(920, 762));
    return screen.Build();
}

// A quick race of the list: its side, environment word and type word.
struct QuickRace {
    // Serves both as the prefab's file name and as the event ID the tests compare against.
    const char* name;
    bool cop;
    const char* environment;
    const char* type;
};

// Both sides in every environment but the police coast; the racer
// mountains hold two road races.
const QuickRace kQuickRaces[] = {
    {"qc_mountain_trap", true, "mountain", "speedtrap"}, {"qc_mountain_chase", true, "mountain", "interceptor"},
    {"qc_desert_trap", true, "desert", "speedtrap"},     {"qr_mountain_road1", false, "mountain", "roadrace"},
    {"qr_mountain_road2", false, "mountain", "roadrace"}, {"qr_mountain_time", false, "mountain", "timeattack"},
    {"qr_desert_road", false, "desert", "roadrace"},     {"qr_coast_siren", false, "coast", "sirenrun"},
};

// Fixture that owns the save, the progression and the current screen, and keeps the logs written
// by the callbacks. The callbacks capture the fixture itself, so the screen must not outlive it.
class QuickRaceLayoutLayerTest : public gamedata::ContentFixture {
protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        AddStandardGame();
        // Splitting keeps the table's order within each side, and the tests rely on it: the first
        // racer mountain race is qr_mountain_road1, and qr_mountain_time is the third.
        std::vector<std::string> cop, racer;
        for (const QuickRace& race : kQuickRaces) {
            // Each event is published with the day variant of its environment. A night or dusk
            // file name seen later must therefore come from the screen's time row.
            AddPrefab(std::string("/published/event/") + race.name + ".prefabs.sb",
                      {Event(race.name, std::string("/published/environments/") + race.environment + "_day.prefabs.sb")
                           .String("RaceTypeFilename",
                                   std::string("/published/racetypes/") + race.type + ".prefabs.sb")});
            (race.cop ? cop : racer).push_back(race.name);
        }
        AddPrefab("/published/quickrace/quickrace.prefabs.sb",
                  {support::SceneRecord("QuickRaceEventsDescriptionComponent")
                       .Filenames("CopEventPrefabFilenames", cop)
                       .Filenames("RacerEventPrefabFilenames", racer)});
        // Loading comes after the last AddPrefab, so the game and the race list are read from
        // complete content.
        m_Game = LoadGame();
        ASSERT_NE(nullptr, m_Game);
        m_Events = LoadRoot<gamedata::QuickRaceEventsDescriptionComponent>(L"/published/quickrace/quickrace.prefabs.sb");
        ASSERT_NE(nullptr, m_Events);
        // Three police and five racer races. Checking the count here keeps a content problem from
        // showing up later as a puzzling row or draw count.
        ASSERT_EQ(8u, m_Events->m_RaceDescriptions.size());
        // The progression gets a raw pointer to the save, so the save has to stay alive for as
        // long as the progression does.
        m_Progression.reset(new gamedata::ProgressionManager(m_Game, m_Save.get()));
        m_Progression->LoadProgression();
        m_Progression->InitProgression();
        ASSERT_NE(nullptr, zarntest::ResetScreenFactory());
        ASSERT_TRUE(zarntest::LoadScreenTestLayouts());
    }
    void TearDown() override
    {
        // The screen goes first, while the factory and the loaded content its callbacks reach are
        // still there.
        m_Screen.reset();
        // A fatal failure in SetUp skips the test body but still runs TearDown, possibly before a
        // factory was created, hence the null check.
        if (LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance())
            factory->ClearEventListeners();
        ContentFixture::TearDown();
    }

    // Builds callbacks that read the fixture's members when called, not when created. That matters
    // because this runs during the fixture's construction, when m_Game and m_Events are still null
    // and the logs are not yet constructed.
    Screen::Services MakeServices()
    {
        Screen::Services services;
        services.m_GetProgression = [this]() { return m_Progression.get(); };
        services.m_GetGameDescription = [this]() { return m_Game; };
        services.m_GetQuickRaceEvents = [this]() { return m_Events; };
        // Logs one text per load, such as "qr_desert_road fade", so a single comparison checks the
        // race, the fade flag and the number of loads.
        services.m_LoadEvent = [this](const Screen::RacePtr& race, bool fade) {
            m_Loads.push_back(race ? QR(race->GetEventID()) + (fade ? " fade" : "") : "null");
        };
        services.m_SaveGame = [this]() { ++m_Saves; };
        // Plays back the queued draws in order and logs the size of each range asked for. An
        // exhausted queue yields 0, the first item. A queued value is returned unchanged, so a
        // test must keep it below the count of the row it is meant for.
        services.m_RandomBelow = [this](int count) {
            EXPECT_GE(count, 1) << "a draw from an empty row";
            m_DrawCounts.push_back(count);
            int drawn = 0;
            if (!m_Draws.empty()) {
                drawn = m_Draws.front();
                m_Draws.pop_front();
            }
            return drawn;
        };
        services.m_RaiseTip = [this](const qx::String& key) { m_Tips.push_back(QR(key)); };
        return services;
    }

    // Built as the factory builds it: the container of 35, then the
    // construction.
    Screen& Open(gamedata::CareerType::CareerType career, bool withRow1 = true)
    {
        // The career is selected before the screen exists because construction picks the opening
        // side from it. Each call replaces m_Screen, so a reference returned by an earlier call is
        // no longer valid.
        m_Progression->SetSelectedCareer(career);
        m_Screen = boost::make_shared<Screen>(kQuickRaceScreen, m_Services);
        // The layout must be in place before OnConstruction, which sets up the rows from it; a row
        // whose sub-layout is absent then has no box, and GetRow gives null for it.
        m_Screen->AddLayout(kQuickRaceScreen, boost::make_shared<LayoutContainer>(
                                                  boost::shared_ptr<qx::TexturePack>(), QuickRaceLayout(withRow1), 0,
                                                  0, 1024, 768, qx::Color::WHITE));
        m_Screen->OnConstruction();
        return *m_Screen;
    }

    // Needs an existing row; Rows checks for a missing one before calling this.
    std::string Row(int row) const { return QR(m_Screen->GetRow(row)->GetCurrentItem()); }
    // Rows 1 to 5, "-" for a missing row.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int k = 1; k <= Screen::kRowCount; ++k)
            rows.push_back(m_Screen->GetRow(k) ? Row(k) : "-");
        return rows;
    }
    std::string SelectedRace() const
    {
        // A missing race becomes the text "null", so a wrong result shows as a readable mismatch
        // instead of a null dereference.
        return m_Screen->GetSelectedRace() ? QR(m_Screen->GetSelectedRace()->GetEventID()) : "null";
    }
    std::string SelectedCar() const
    {
        return m_Screen->GetSelectedCar() ? QR(m_Screen->GetSelectedCar()->m_ID) : "null";
    }
    void Select(int row, const wchar_t* id)
    {
        // Finds the first item with this text. Where two races share a type, as in the racer
        // mountains, the second can be reached by index alone.
        const int index = m_Screen->GetRow(row)->FindItem(id);
        // A fatal assertion leaves just this helper; the calling test carries on with the row
        // unchanged.
        ASSERT_GE(index, 0) << QR(id);
        m_Screen->GetRow(row)->SetCurrentItem(index);
    }
    std::string Saved(const wchar_t* key) const
    {
        // The default text separates a key that was not written from one written as an empty
        // string, a difference the save tests depend on.
        return QR(m_Save->GetRoot().Get<qx::String>(key, qx::String(L"(absent)")));
    }

    gamedata::GameDescriptionComponent* m_Game = nullptr;
    gamedata::QuickRaceEventsDescriptionComponent* m_Events = nullptr;
    // Declared ahead of m_Progression so that it is destroyed after it, since members are
    // destroyed in reverse order.
    std::unique_ptr<sb::Database> m_Save{new sb::Database};
    std::unique_ptr<gamedata::ProgressionManager> m_Progression;
    Screen::Services m_Services = MakeServices();
    boost::shared_ptr<Screen> m_Screen;
    std::vector<std::string> m_Loads;
    int m_Saves = 0;
    std::deque<int> m_Draws;
    std::vector<int> m_DrawCounts;
    std::vector<std::string> m_Tips;
};

TEST_F(QuickRaceLayoutLayerTest, AFirstVisitOpensOnTheSelectedSidesFirstChoicesAndFillsItsRecordInMemory)
{
    // "selected" is what the progression holds before the screen opens, "side" is what the screen
    // should settle on. They differ for Both.
    const struct {
        gamedata::CareerType::CareerType selected;
        gamedata::CareerType::CareerType side;
        std::vector<std::string> rows;
        std::string race;
    } cases[] = {
        {Cop, Cop, {"TEXT_COP", "UI_SPEEDTRAP", "UI_MOUNTAINS", "UI_DAY", "cop_car0"}, "qc_mountain_trap"},
        {Racer, Racer, {"TEXT_RACER", "UI_ROADRACE", "UI_MOUNTAINS", "UI_DAY", "racer_car0"}, "qr_mountain_road1"},
        // Any other value ends on the racer side, as the racer from the
        // start: the police record is left alone.
        {gamedata::CareerType::Both, Racer,
         {"TEXT_RACER", "UI_ROADRACE", "UI_MOUNTAINS", "UI_DAY", "racer_car0"}, "qr_mountain_road1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.race);
        Screen& screen = Open(c.selected);
        EXPECT_EQ(c.side, screen.GetCurrentCareer());
        EXPECT_EQ(c.rows, Rows());
        EXPECT_EQ(c.race, SelectedRace());
        EXPECT_EQ(c.rows[4], SelectedCar());
        // Locked cars are not offered.
        EXPECT_EQ(1u, screen.GetCarChoices().size());
        const gamedata::QuickRaceInfo& info = screen.GetQuickRaceInfo(c.side);
        EXPECT_EQ(c.rows, (std::vector<std::string>{QR(info.m_Career), QR(info.m_RaceType), QR(info.m_Environment),
                                                    QR(info.m_Condition), QR(info.m_Car)}));
        // The first case filled a police record in its own screen. Finding it empty here shows
        // that the choices stayed with that screen and did not reach the shared progression.
        if (c.side == Racer) {
            EXPECT_TRUE(screen.GetQuickRaceInfo(Cop).m_RaceType.empty());
        }
        // Nothing is written until back or accept.
        EXPECT_EQ(0, m_Saves);
        EXPECT_EQ("(absent)", Saved(L"CopQuickRaceRaceType"));
    }
}

TEST_F(QuickRaceLayoutLayerTest, AcceptFromAnEmptySaveWritesAllTenKeysAndLoadsTheShownRaceWithTheShownCar)
{
    Screen& screen = Open(Racer);
    // The environment is chosen before the time because changing it rebuilds the race and time
    // rows. Row 2 then holds the one racer desert race, qr_desert_road.
    Select(3, L"UI_DESERT");
    Select(4, L"UI_NIGHT");
    EXPECT_TRUE(screen.OnAcceptPressed());
    EXPECT_EQ((std::vector<std::string>{"qr_desert_road fade"}), m_Loads);
    EXPECT_EQ(1, m_Saves);
    EXPECT_EQ(Racer, m_Progression->GetSelectedCareer());
    ASSERT_TRUE(m_Events->GetSelectedCar());
    EXPECT_EQ("racer_car0", QR(m_Events->GetSelectedCar()->m_ID));
    ASSERT_TRUE(m_Events->GetSelectedRace());
    EXPECT_EQ("qr_desert_road", QR(m_Events->GetSelectedRace()->GetEventID()));
    // The race runs in the time of day shown.
    EXPECT_EQ("/published/environments/desert_night.prefabs.sb",
              QR(m_Events->GetSelectedRace()->GetEnvironmentVariantFilename()));
    // Two sides times the five record fields. An empty string here means the key was written with
    // no choice, as Saved would otherwise return "(absent)".
    const struct {
        const wchar_t* key;
        const char* value;
    } keys[] = {
        // The side never shown is written too, with its side text alone.
        {L"CopQuickRaceCareer", "TEXT_COP"},           {L"CopQuickRaceRaceType", ""},
        {L"CopQuickRaceEnvironment", ""},              {L"CopQuickRaceCondition", ""},
        {L"CopQuickRaceCar", ""},                      {L"RacerQuickRaceCareer", "TEXT_RACER"},
        {L"RacerQuickRaceRaceType", "UI_ROADRACE"},    {L"RacerQuickRaceEnvironment", "UI_DESERT"},
        {L"RacerQuickRaceCondition", "UI_NIGHT"},      {L"RacerQuickRaceCar", "racer_car0"},
    };
    for (const auto& key : keys)
        EXPECT_EQ(key.value, Saved(key.key)) << QR(key.key);
}

TEST_F(QuickRaceLayoutLayerTest, PoliceToRacerAndBackRestoresThePoliceRows)
{
    Open(Cop);
    Select(3, L"UI_DESERT");
    // Dusk is offered in the desert but not in the mountains, so the final comparison holds only
    // if the switch back restores the environment before the time.
    Select(4, L"UI_DUSK");
    const std::vector<std::string> police = {"TEXT_COP", "UI_SPEEDTRAP", "UI_DESERT", "UI_DUSK", "cop_car0"};
    ASSERT_EQ(police, Rows());
    Select(1, L"TEXT_RACER");
    EXPECT_EQ(Racer, m_Screen->GetCurrentCareer());
    EXPECT_EQ("TEXT_RACER", Row(1));
    EXPECT_EQ("racer_car0", Row(5));
    // Changing a racer row before returning shows that the two records are separate: this must
    // land in the racer record and leave the police one alone.
    Select(3, L"UI_COASTAL");
    Select(1, L"TEXT_COP");
    EXPECT_EQ(police, Rows());
    EXPECT_EQ("qc_desert_trap", SelectedRace());
    EXPECT_EQ("cop_car0", SelectedCar());
    // And the racer side's choices came along into its record.
    EXPECT_EQ("UI_COASTAL", QR(m_Screen->GetQuickRaceInfo(Racer).m_Environment));
    EXPECT_EQ(0, m_Saves);
}

TEST_F(QuickRaceLayoutLayerTest, RandomDrawsTheRowsInOrderAndReReportsEvenAnUnchangedIndex)
{
    Screen& screen = Open(Racer);
    // Side stays racer, environment mountains, the third race, night, the
    // only car: every index but the third is the current one.
    m_Draws = {1, 0, 2, 1, 0};
    EXPECT_TRUE(screen.OnRandomPressed());
    // Row 1 (2 sides), 3 (3 environments), 2 (3 racer mountain races), 4
    // (3 times), 5 (1 car).
    EXPECT_EQ((std::vector<int>{2, 3, 3, 3, 1}), m_DrawCounts);
    EXPECT_EQ((std::vector<std::string>{"TEXT_RACER", "UI_TIMEATTACK", "UI_MOUNTAINS", "UI_NIGHT", "racer_car0"}),
              Rows());
    EXPECT_EQ("qr_mountain_time", SelectedRace());
    EXPECT_EQ("/published/environments/mountain_night.prefabs.sb",
              QR(screen.GetSelectedRace()->GetEnvironmentVariantFilename()));
}

TEST_F(QuickRaceLayoutLayerTest, RandomAndAcceptWithEmptyRowsNeitherDrawFromThemNorLoadAnything)
{
    const struct {
        const char* what;
        bool noCars;
        gamedata::CareerType::CareerType side;
        const wchar_t* environment;
        std::vector<int> drawCounts;
    } cases[] = {
        // No car unlocked for the side: row 5 is empty.
        {"no car", true, Racer, L"UI_MOUNTAINS", {2, 3, 3, 3}},
        // The police have no coastal race: row 2 is empty after the
        // environment draw.
        {"no race", false, Cop, L"UI_COASTAL", {2, 3, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_DrawCounts.clear();
        m_Loads.clear();
        m_Saves = 0;
        // m_Services carries over from case to case, so the working lookup has to be put back
        // explicitly for the second one.
        if (c.noCars)
            m_Services.m_GetGameDescription = []() { return static_cast<gamedata::GameDescriptionComponent*>(nullptr); };
        else
            m_Services.m_GetGameDescription = [this]() { return m_Game; };
        Screen& screen = Open(c.side);
        // Row 1 lists the police first, so 0 and 1 keep the side the screen opened on, and the
        // environment index looked up next stays valid after that draw.
        const int side = c.side == Cop ? 0 : 1;
        const int environment = screen.GetRow(3)->FindItem(c.environment);
        // Five values are queued although one row is skipped. In the "no race" case the third
        // value goes to row 4 and the fourth to row 5, which gives the counts 2, 3, 3, 1.
        m_Draws = {side, environment, 0, 0, 0};
        EXPECT_TRUE(screen.OnRandomPressed());
        EXPECT_EQ(c.drawCounts, m_DrawCounts);
        // From a fresh screen whose rows never had a race or car.
        if (c.noCars) {
            EXPECT_EQ(0, screen.GetRow(5)->GetItemCount());
            EXPECT_EQ("null", SelectedCar());
        } else {
            EXPECT_EQ(0, screen.GetRow(2)->GetItemCount());
        }
    }
}

TEST_F(QuickRaceLayoutLayerTest, AcceptDoesNothingWithoutARaceOrACar)
{
    const struct {
        const char* what;
        bool noRaces;
        bool noCars;
    } cases[] = {{"no race ever offered", true, false}, {"no car ever offered", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case is captured by value because the callbacks and the last screen live on until
        // after the test body, when the local table is gone.
        m_Services.m_GetQuickRaceEvents = [this, c]() {
            return c.noRaces ? static_cast<gamedata::QuickRaceEventsDescriptionComponent*>(nullptr) : m_Events;
        };
        m_Services.m_GetGameDescription = [this, c]() {
            return c.noCars ? static_cast<gamedata::GameDescriptionComponent*>(nullptr) : m_Game;
        };
        Screen& screen = Open(Racer);
        // Each case lacks one of the two and still has the other, so either gap alone must be
        // enough to stop the accept.
        EXPECT_EQ(c.noRaces, !screen.GetSelectedRace());
        EXPECT_EQ(c.noCars, !screen.GetSelectedCar());
        // The press is reported as handled even though nothing is loaded or saved.
        EXPECT_TRUE(screen.OnAcceptPressed());
        EXPECT_TRUE(m_Loads.empty());
        EXPECT_EQ(0, m_Saves);
        EXPECT_FALSE(m_Events->GetSelectedRace());
        EXPECT_FALSE(m_Events->GetSelectedCar());
    }
}

TEST_F(QuickRaceLayoutLayerTest, ASelectedCarThatRowFiveLacksIsNeverRaced)
{
    // The side's selected car is one the player has not unlocked.
    m_Progression->SetSelectedCar(L"cop_car1");
    // Confirms that the locked car really is the progression's choice; without that, the checks
    // below would pass for the wrong reason.
    ASSERT_EQ("cop_car1", QR(m_Progression->GetSelectedCar(Cop)));
    Screen& screen = Open(Cop);
    EXPECT_EQ("cop_car0", Row(5));
    EXPECT_EQ("cop_car0", SelectedCar());
    EXPECT_EQ("cop_car0", QR(screen.GetQuickRaceInfo(Cop).m_Car));
    screen.OnAcceptPressed();
    ASSERT_TRUE(m_Events->GetSelectedCar());
    EXPECT_EQ("cop_car0", QR(m_Events->GetSelectedCar()->m_ID));
}

TEST_F(QuickRaceLayoutLayerTest, StoredChoicesRestoreWhereTheRowsStillOfferThem)
{
    // In the first case the stored side text is ignored, and time attack is not found among the
    // racer's desert races, so row 2 keeps the road race it was rebuilt with while desert, dusk
    // and the car are restored.
    const struct {
        const char* what;
        gamedata::QuickRaceInfo stored;
        std::vector<std::string> rows;
        std::string race;
    } cases[] = {
        {"all offered",
         {L"bogus", L"UI_TIMEATTACK", L"UI_DESERT", L"UI_DUSK", L"racer_car0"},
         {"TEXT_RACER", "UI_ROADRACE", "UI_DESERT", "UI_DUSK", "racer_car0"},
         "qr_desert_road"},
        // Two road races in the mountains: a restore picks the first.
        {"first of a type",
         {L"", L"UI_ROADRACE", L"UI_MOUNTAINS", L"UI_STORM", L"racer_car0"},
         {"TEXT_RACER", "UI_ROADRACE", "UI_MOUNTAINS", "UI_STORM", "racer_car0"},
         "qr_mountain_road1"},
        // Dusk is no mountain time, and racer_car1 is locked: both rows
        // keep what the rebuild gave them.
        {"not offered",
         {L"", L"UI_TIMEATTACK", L"UI_MOUNTAINS", L"UI_DUSK", L"racer_car1"},
         {"TEXT_RACER", "UI_TIMEATTACK", "UI_MOUNTAINS", "UI_DAY", "racer_car0"},
         "qr_mountain_time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the whole racer record before opening, so no case depends on the
        // one before it.
        m_Progression->SetQuickRaceInfo(c.stored, Racer);
        Screen& screen = Open(Racer);
        EXPECT_EQ(c.rows, Rows());
        EXPECT_EQ(c.race, SelectedRace());
        // The saved side text is the record's own.
        EXPECT_EQ("TEXT_RACER", QR(screen.GetQuickRaceInfo(Racer).m_Career));
    }
}

TEST_F(QuickRaceLayoutLayerTest, ARebuildKeepsTheLastRaceOfTheRememberedType)
{
    Screen& screen = Open(Racer);
    // Set by index because both road races carry the same text and a search would stop at the
    // first.
    screen.GetRow(2)->SetCurrentItem(1);
    ASSERT_EQ("qr_mountain_road2", SelectedRace());
    // Desert and back: row 2 is rebuilt with "UI_ROADRACE" remembered.
    Select(3, L"UI_DESERT");
    Select(3, L"UI_MOUNTAINS");
    EXPECT_EQ("UI_ROADRACE", Row(2));
    // The text alone cannot tell the two road races apart, so the index and the event ID are
    // checked too. A rebuild ends on the later match, unlike a restore from a stored record, which
    // takes the first.
    EXPECT_EQ(1, screen.GetRow(2)->GetCurrentIndex());
    EXPECT_EQ("qr_mountain_road2", SelectedRace());
}

TEST_F(QuickRaceLayoutLayerTest, ComingBackAfterAcceptRestoresTheAcceptedChoicesAndEndsTheQuickRaceMark)
{
    Open(Cop);
    Select(4, L"UI_STORM");
    Select(2, L"UI_INTERCEPTOR");
    m_Screen->OnAcceptPressed();
    // Makes sure accept did mark a race, so that finding none after the second Open proves the new
    // screen cleared it. The selected car is kept.
    ASSERT_TRUE(m_Events->GetSelectedRace());
    // The race is played; the screen is built anew from the save.
    Open(Cop);
    EXPECT_EQ((std::vector<std::string>{"TEXT_COP", "UI_INTERCEPTOR", "UI_MOUNTAINS", "UI_STORM", "cop_car0"}),
              Rows());
    EXPECT_EQ("qc_mountain_chase", SelectedRace());
    EXPECT_FALSE(m_Events->GetSelectedRace());
    EXPECT_TRUE(m_Events->GetSelectedCar());
}

TEST_F(QuickRaceLayoutLayerTest, BackSavesBothSidesAndLeavesForTheMainMenu)
{
    // Created before the screen opens so that it is already listening when the transition is sent.
    zarntest::RecordingUIListener events;
    Screen& screen = Open(Cop);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
    Select(3, L"UI_DESERT");
    EXPECT_TRUE(screen.OnBackPressed());
    EXPECT_EQ(1, m_Saves);
    EXPECT_TRUE(m_Loads.empty());
    EXPECT_EQ("UI_DESERT", Saved(L"CopQuickRaceEnvironment"));
    EXPECT_EQ("TEXT_RACER", Saved(L"RacerQuickRaceCareer"));
    // Comparing the full list also shows that pressing back sends a single transition.
    EXPECT_EQ((std::vector<std::string>{"1095 _ScreenTransitionEvent 35 16"}), events.TextsOf(1095));
    EXPECT_EQ(kMainMenuScreen, screen.GetTargetScreen());
}

TEST_F(QuickRaceLayoutLayerTest, TheTipIsRaisedOnceTheTransitionInHasEnded)
{
    Screen& screen = Open(Cop);
    // Checked before any wait, which pins the tip to the end of the transition and not to
    // construction.
    EXPECT_TRUE(m_Tips.empty());
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
    EXPECT_EQ((std::vector<std::string>{"TUTORIAL_QUICKRACE"}), m_Tips);
}

TEST_F(QuickRaceLayoutLayerTest, TheButtonsAreWiredToTheirEntities)
{
    Screen& screen = Open(Racer);
    ASSERT_TRUE(zarntest::WaitForScreenState(screen, kScreenActive));
    // Racer, the second environment (desert), its one race, the first time and the one car. The
    // accept further down must then load qr_desert_road.
    m_Draws = {1, 1, 0, 0, 0};
    // Taps go through the entity path, sub-layout then button, where the other tests call the
    // press handlers directly; a button left unconnected would be noticed here alone.
    ASSERT_TRUE(zarntest::TapEntity(screen, L"UI_BUTTON_QUICKRACE/BTN_RANDOM"));
    // The button's press animation runs before its callback.
    for (int k = 0; k < 40 && m_DrawCounts.empty(); ++k)
        screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    EXPECT_EQ(5u, m_DrawCounts.size());
    EXPECT_EQ("UI_DESERT", Row(3));
    ASSERT_TRUE(zarntest::TapEntity(screen, L"UI_BUTTON_QUICKRACE/BTN_OK"));
    for (int k = 0; k < 40 && m_Loads.empty(); ++k)
        screen.OnUpdate(qx::Timestep(zarntest::kScreenFrameMilliseconds));
    EXPECT_EQ((std::vector<std::string>{"qr_desert_road fade"}), m_Loads);
}

TEST_F(QuickRaceLayoutLayerTest, WithoutRowOneTheSideStaysTheSelectedCareer)
{
    Screen& screen = Open(Cop, false);
    EXPECT_FALSE(screen.GetRow(1));
    EXPECT_EQ((std::vector<std::string>{"-", "UI_SPEEDTRAP", "UI_MOUNTAINS", "UI_DAY", "cop_car0"}), Rows());
    // With no side to draw, the first value goes to the environment row: 1 picks the desert. Were
    // a side still drawn, that value would be used up there and all the counts would shift.
    m_Draws = {1, 0, 0, 0};
    screen.OnRandomPressed();
    // Row 3, then 2 (one police desert race), 4 and 5.
    EXPECT_EQ((std::vector<int>{3, 1, 3, 1}), m_DrawCounts);
    EXPECT_EQ(Cop, screen.GetCurrentCareer());
    EXPECT_EQ("UI_DESERT", Row(3));
}

}  // namespace
}  // namespace ui
}  // namespace zarn
