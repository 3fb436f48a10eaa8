// The speed trap's HUD: the score against the next rating to beat in the
// player's unit, the traps passed on the second panel, the count-down
// timer's blink below 10 s, and the cop's bar only in the race state once
// the cop is in.

#include <gtest/gtest.h>

#include "ChaseHUDRig.h"
#include "qx/SpriteGraphics.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/Options.h"
#include "qx/serialization/Database.h"
#include "zarn/layers/SpeedTrapHUDLayer.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace layers {
namespace {

// The HUD reads its unit from the options held by the layout factory, which is shared by the
// process, so the fixture puts its own options there and gives the old ones back at the end.
class SpeedTrapHUDLayerTest : public ::testing::Test, public chasehudtest::ChaseHUDRig {
protected:
    SpeedTrapHUDLayerTest() : m_Previous(ui::LayoutLayerFactory::GetInstance()->GetOptions())
    {
        ui::LayoutLayerFactory::GetInstance()->SetOptions(m_Options);
        // Ratings are in miles per hour, like the score; the kilometre test relies on both being
        // converted.
        m_Mode->ratings.bronze = 100;
        m_Mode->ratings.silver = 120;
        m_Mode->ratings.gold = 140;
    }
    ~SpeedTrapHUDLayerTest() override { ui::LayoutLayerFactory::GetInstance()->SetOptions(m_Previous); }

    // Declared before the options, whose callback reads it through the fixture, so that members
    // destroyed in reverse order drop the options first.
    std::unique_ptr<qx::serialization::Database> m_Database{new qx::serialization::Database};
    boost::shared_ptr<gamedata::Options> m_Options = boost::make_shared<gamedata::Options>(
        [this] { return m_Database.get(); }, gamedata::DeviceLocale{{"en_US"}, "en_US.UTF-8"});
    boost::shared_ptr<gamedata::Options> m_Previous;
    boost::shared_ptr<chasehudtest::Testable<SpeedTrapHUDLayer>> m_HUD = Make<SpeedTrapHUDLayer>();
};

TEST_F(SpeedTrapHUDLayerTest, TheScoreNamesTheNextRatingToBeat)
{
    m_Options->m_UseKPH.SetValue(false);
    // The target moves on only when the score is above a rating: 100 still names bronze's 100, and
    // 101 names silver's 120. Above gold there is nothing further, so 150 keeps 140.
    const struct {
        float score;
        const char* shown;
    } cases[] = {{90.0f, "90/100"}, {100.0f, "100/100"}, {101.0f, "101/120"}, {121.0f, "121/140"}, {150.0f, "150/140"}};
    for (const auto& c : cases) {
        m_Mode->score = c.score;
        m_HUD->DrawInfo(Layout());
        EXPECT_EQ(c.shown, Text(L"TEXT_INFO")) << c.score;
        EXPECT_EQ("RACE_SPEED_SCORE", Text(L"TEXT_INFO_TITLE"));
    }
    EXPECT_EQ(0, SpeedTrapHUDLayer::GetTargetScore(5, 0, 0, 0)) << "ratings of 0 name 0";
}

TEST_F(SpeedTrapHUDLayerTest, InKilometresEveryNumberIsConvertedBeforeTheComparisons)
{
    m_Options->m_UseKPH.SetValue(true);
    // 100 mph is 160 km/h, as is 99.9 mph: equal in km/h, so bronze stays.
    const struct {
        float score;
        const char* shown;
    } cases[] = {{99.9f, "160/160"}, {100.5f, "161/193"}, {1234.0f / 1.609344f + 0.01f, "1,234/225"}};
    for (const auto& c : cases) {
        m_Mode->score = c.score;
        m_HUD->DrawInfo(Layout());
        EXPECT_EQ(c.shown, Text(L"TEXT_INFO")) << c.score;
    }
}

TEST_F(SpeedTrapHUDLayerTest, TheTrapsPassedShowOnTheSecondPanelThatTheResetHides)
{
    // The placeholder and the hidden second panel are the reset's work; the first DrawInfo
    // afterwards has to fill in both panels and show the second.
    m_HUD->Reset();
    EXPECT_FALSE(Visible(L"TEXT_INFO_2"));
    EXPECT_EQ("[uninitialised]", Text(L"TEXT_INFO"));
    m_Mode->trapsPassed = 2;
    m_Mode->traps = 6;
    m_HUD->DrawInfo(Layout());
    EXPECT_TRUE(Visible(L"TEXT_INFO_2"));
    EXPECT_TRUE(Visible(L"TEXT_INFO_TITLE_2"));
    EXPECT_EQ("2/6", Text(L"TEXT_INFO_2"));
    EXPECT_EQ("RACE_CHECKPOINT_COUNT", Text(L"TEXT_INFO_TITLE_2"));
    orvostl::vector<HUDLayer::ModeText> texts;
    m_HUD->GetModeTexts(texts);
    // Asserted because the entries are then read by index; the score comes first and the traps
    // second.
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("score", texts[0].name);
    EXPECT_EQ("traps", texts[1].name);
    EXPECT_EQ("2/6", qx::StringToStdString(texts[1].text));
}

TEST_F(SpeedTrapHUDLayerTest, BelowTenSecondsTheTimerBlinksRedAndWhite)
{
    // Both 9.625 and 9.875 are under the limit yet differ in colour, so the blink follows the
    // fraction of the time. No update runs here: the colour comes from the time given to each
    // draw. From 10 s up, and below zero, it is white.
    const struct {
        float seconds;
        uint32_t argb;
    } cases[] = {{9.625f, qx::Color::WHITE.GetARGB()}, {9.875f, qx::Color::RED.GetARGB()},
                 {10.0f, qx::Color::WHITE.GetARGB()},  {10.3f, qx::Color::WHITE.GetARGB()},
                 {-0.3f, qx::Color::WHITE.GetARGB()}};
    for (const auto& c : cases) {
        m_Race->raceSeconds = c.seconds;
        m_HUD->DrawTimer(Layout());
        EXPECT_EQ(c.argb, Colour(L"TIMER_GETAWAY")) << c.seconds;
    }
}

TEST_F(SpeedTrapHUDLayerTest, TheCopsBarWaitsForTheCopAndTheRaceState)
{
    m_Mode->opponent = m_Opponent.actor;
    m_Mode->opponentHealth = m_Opponent.Health();
    m_HUD->Bind(m_Mode);
    ASSERT_TRUE(m_HUD->GetCopBar().GetState()) << "made at the binding, before the cop is in";
    m_Opponent.PlaceAhead(30.0f);
    qx::SpriteGraphics& graphics = qx::SpriteGraphics::GetSpriteGraphics();
    const struct {
        bool inRace;
        bool spawned;
        bool shown;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    // The bar's state exists in all three cases, so what changes is only whether the draw places
    // it.
    for (const auto& c : cases) {
        m_Race->inRace = c.inRace;
        m_Mode->copSpawned = c.spawned;
        m_HUD->OnUpdate(qx::Timestep(16));
        m_HUD->OnDraw(graphics);
        EXPECT_EQ(c.shown, m_HUD->GetCopBar().GetLastPlacement().shown) << c.inRace << c.spawned;
    }
    // No cop driver: no bar for the race.
    m_Mode->opponent.reset();
    // The opponent's health is still set, so losing the driver is enough by itself for a new
    // binding to drop the bar made by the first.
    m_HUD->Bind(m_Mode);
    EXPECT_FALSE(m_HUD->GetCopBar().GetState());
}

}  // namespace
}  // namespace layers
}  // namespace zarn
