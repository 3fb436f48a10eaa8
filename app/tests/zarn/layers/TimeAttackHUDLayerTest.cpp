// The time attack's HUD: the time left on its own timer, yellow, red below
// the low-time threshold and green with the bonus "+N" for 3 s after each
// checkpoint; the checkpoint count on the info panel; the base's timer
// hidden; and the texts the race's trace reads.

#include "zarn/layers/TimeAttackHUDLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "ModeHUDFixture.h"
#include "qx/Orientation.h"
#include "qx/layout/MutableText.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarn {
namespace layers {
namespace {

using modehudtest::BoundHUD;
using modehudtest::FromARGB;
using modehudtest::ModeHUDLayouts;

class CheckpointLine : public LineMap::Race {
public:
    Kind GetKind() const override { return kCheckpointRace; }
};

class FakeTimeAttack : public TimeAttackHUDLayer::Race {
public:
    float GetTimeRemaining() const override { return left; }
    int32_t GetNumCheckLinesCrossed() const override { return crossed; }
    int32_t GetNumCheckpoints() const override { return checkpoints; }
    float GetTimeAddedPerCheckpoint() const override { return bonus; }
    LineMap MakeLineMap() const override
    {
        ++linesBuilt;
        return LineMap(line);
    }

    float left = 25.0f;
    int32_t crossed = 0;
    int32_t checkpoints = 8;
    float bonus = 30.0f;
    boost::shared_ptr<CheckpointLine> line = boost::make_shared<CheckpointLine>();
    mutable int linesBuilt = 0;
};

typedef BoundHUD<TimeAttackHUDLayer> TestTimeAttackHUD;

std::wstring TimeText(float seconds)
{
    return ui::LocaleUtilities::GetTimeString(seconds).c_str();
}

class TimeAttackHUDLayerTest : public ::testing::Test {
protected:
    boost::shared_ptr<TestTimeAttackHUD> Make()
    {
        const auto hud = boost::make_shared<TestTimeAttackHUD>();
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->race = m_Race;
        hud->Reset();
        hud->OnInsert();
        return hud;
    }
    struct Shown {
        std::wstring text;
        qx::Color colour;
    };
    static Shown Timer(TestTimeAttackHUD& hud)
    {
        hud.DrawTimer(ModeHUDLayouts::HUD());
        const auto text = ModeHUDLayouts::HUD()->GetEntityRef<qx::layout::MutableText>(L"TIMER_TIMEATTACK");
        return Shown{text->text.c_str(), text->color};
    }

    std::unique_ptr<ModeHUDLayouts> m_Layouts{new ModeHUDLayouts()};
    boost::shared_ptr<FakeTimeAttack> m_Race = boost::make_shared<FakeTimeAttack>();
};

TEST_F(TimeAttackHUDLayerTest, TheTimeLeftIsYellowRedBelowTheThresholdAndGreenWithItsBonusAfterACheckpoint)
{
    ASSERT_FLOAT_EQ(10.0f, debug::Tweaks::GetInstance()->m_EventsTimeAttackLowTimeWarningThreshold);
    const struct {
        float left;
        bool checkpoint;
        uint32_t argb;
        bool bonus;
    } cases[] = {
        {25.0f, false, modehudtest::kYellowARGB, false},
        {9.99f, false, modehudtest::kRedARGB, false},
        // Strictly below the threshold.
        {10.0f, false, modehudtest::kYellowARGB, false},
        // The bonus's green wins over the red.
        {25.0f, true, modehudtest::kGreenARGB, true},
        {5.0f, true, modehudtest::kGreenARGB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        m_Race->left = c.left;
        m_Race->crossed = 0;
        const auto hud = Make();
        if (c.checkpoint)
            m_Race->crossed = 1;
        hud->OnUpdate(qx::Timestep(33));
        const Shown shown = Timer(*hud);
        EXPECT_EQ(FromARGB(c.argb), shown.colour);
        EXPECT_EQ(c.bonus ? TimeText(c.left) + L" +30" : TimeText(c.left), shown.text);
        EXPECT_FALSE(ModeHUDLayouts::Visible(L"TIMER_GETAWAY")) << "the base's timer gives way";
        EXPECT_TRUE(ModeHUDLayouts::Visible(L"TIMER_TIMEATTACK"));
    }
}

TEST_F(TimeAttackHUDLayerTest, TheBonusShowsTheCheckpointsSecondsCutTowardZero)
{
    const struct {
        float bonus;
        const wchar_t* shown;
    } cases[] = {
        {12.9f, L"+12"},
        {30.0f, L"+30"},
        {0.99f, L"+0"},
        // Data that is no number, or too large, never wraps round.
        {std::numeric_limits<float>::quiet_NaN(), L"+0"},
        {1.0e12f, L"+2147483647"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bonus);
        m_Race->bonus = c.bonus;
        m_Race->crossed = 0;
        const auto hud = Make();
        m_Race->crossed = 1;
        hud->OnUpdate(qx::Timestep(33));
        EXPECT_EQ(TimeText(25.0f) + L" " + c.shown, Timer(*hud).text);
    }
}

TEST_F(TimeAttackHUDLayerTest, TheBonusShowsForThreeSecondsFromEachCheckpointAndIsNoSum)
{
    const auto hud = Make();
    const struct {
        int32_t crossed;
        bool shown;
    } frames[] = {
        // Steps of 1 s: shown at 3.0, 2.0 and 1.0 s left, gone at 0.
        {0, false}, {1, true}, {1, true}, {1, true}, {1, false},
        // A second checkpoint while a bonus shows restarts it, same value.
        {2, true}, {2, true}, {3, true}, {3, true}, {3, true}, {3, false}, {3, false},
    };
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(frame++);
        m_Race->crossed = f.crossed;
        hud->OnUpdate(qx::Timestep(1000));
        EXPECT_EQ(f.shown, hud->IsBonusShown());
        const Shown shown = Timer(*hud);
        EXPECT_EQ(f.shown ? TimeText(25.0f) + L" +30" : TimeText(25.0f), shown.text);
        orvostl::vector<HUDLayer::ModeText> texts;
        hud->GetModeTexts(texts);
        ASSERT_EQ(2u, texts.size());
        EXPECT_EQ("checkpoints", texts[0].name);
        EXPECT_EQ("bonus", texts[1].name);
        EXPECT_EQ(f.shown ? L"+30" : L"", std::wstring(texts[1].text.c_str()));
    }
    // A restart clears the bonus and the checkpoints seen.
    hud->Reset();
    EXPECT_FALSE(hud->IsBonusShown());
    EXPECT_EQ(0, hud->GetCheckLinesSeen());
}

TEST_F(TimeAttackHUDLayerTest, ThePanelCountsTheCheckpointsCrossed)
{
    m_Race->crossed = 3;
    m_Race->checkpoints = 8;
    const auto hud = Make();
    hud->DrawInfo(ModeHUDLayouts::HUD());
    EXPECT_EQ(L"3/8", ModeHUDLayouts::Text(L"TEXT_INFO"));
    EXPECT_EQ(L"RACE_CHECKPOINT_COUNT", ModeHUDLayouts::Text(L"TEXT_INFO_TITLE"));
    orvostl::vector<HUDLayer::ModeText> texts;
    hud->GetModeTexts(texts);
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ(L"3/8", std::wstring(texts[0].text.c_str()));
    // The line map is built over the race at insertion and every reset;
    // the load's reset, before the race is bound, builds one of no race.
    EXPECT_EQ(m_Race->line, hud->GetLineMap().GetRace());
    hud->Reset();
    EXPECT_EQ(2, m_Race->linesBuilt);
}

TEST_F(TimeAttackHUDLayerTest, WithoutItsTimerEntityTheHUDShowsNoTimerButStillHidesTheBases)
{
    m_Layouts.reset();
    m_Layouts.reset(new ModeHUDLayouts(false));
    const auto hud = Make();
    EXPECT_FALSE(hud->GetTimerText());
    hud->DrawTimer(ModeHUDLayouts::HUD());
    EXPECT_FALSE(ModeHUDLayouts::Visible(L"TIMER_GETAWAY"));
    // The panel is still drawn.
    hud->DrawInfo(ModeHUDLayouts::HUD());
    EXPECT_EQ(L"0/8", ModeHUDLayouts::Text(L"TEXT_INFO"));
}

}  // namespace
}  // namespace layers
}  // namespace zarn
