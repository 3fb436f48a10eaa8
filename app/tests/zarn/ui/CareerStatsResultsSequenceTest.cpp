// The bounty count-up and the rank-up sequence of the career results (44),
// frame by frame at a fixed step: the bars, the count, the badges, the
// sounds, the OK button at the end, a tap that cuts it short, and the
// dialog round trip after it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CareerStatsResultsRig.h"
#include "qx/layout/text/TextManager.h"
#include "zarn/ui/AnimatedEntity.h"
#include "zarn/ui/InterfaceEvents.h"
#include "zarn/ui/LocaleUtilities.h"

namespace zarntest {
namespace {

using zarn::ui::kCareerResultsScreen;
using zarn::ui::kScreenActive;
using zarn::ui::kScreenOff;

std::string Bounty(int amount)
{
    return qx::StringToStdString(zarn::ui::LocaleUtilities::GetBountyString(amount));
}

std::string Title(const wchar_t* id)
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? qx::StringToStdString(texts->GetString(id)) : std::string();
}

class CareerStatsResultsSequenceTest : public CareerStatsResultsTest {
protected:
    // Frames until the sequence has ended (state 0); the frames it took,
    // or -1 when it did not end within the limit.
    int RunToEnd(int maxFrames = 2000)
    {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (m_Layer->GetRankAnimState() == 0)
                return frame;
            Frames(1);
        }
        return -1;
    }
    // The animator of a name in "PAGES", or of a name of the screen layout.
    boost::shared_ptr<zarn::ui::AnimatedEntity> Animator(const wchar_t* name) const
    {
        const auto layout = m_Layer->GetCurrentLayout();
        const auto entity = layout ? layout->GetEntity(name) : nullptr;
        const auto container = m_Layer->GetCurrentContainer();
        return container && entity ? container->GetAnimatedEntity(entity) : nullptr;
    }
    std::string Image(const wchar_t* name) const
    {
        const auto layout = m_Layer->GetCurrentLayout();
        const auto image = layout ? layout->GetEntityRef<qx::layout::AbstractImageEntity>(name) : nullptr;
        return image ? qx::StringToStdString(image->imageName) : "<none>";
    }
    bool Visible(const wchar_t* name) const
    {
        const auto layout = m_Layer->GetCurrentLayout();
        const auto entity = layout ? layout->GetEntity(name) : nullptr;
        return entity && entity->visible;
    }
};

TEST_F(CareerStatsResultsSequenceTest, ARaceWithoutRankUpCountsUpToTheCareersPointsAndBringsOnOK)
{
    Start(1200, 1800);
    Open();
    ASSERT_EQ(1, m_Layer->GetRankAnimState());
    EXPECT_EQ(Bounty(1200), ResultsText(*m_Layer, L"CURRENT"));
    EXPECT_NEAR(0.1333f, m_Layer->GetBarFill().GetValue(), 1e-4f);
    EXPECT_NEAR(0.5333f, m_Layer->GetBarGainFill().to, 1e-4f);
    EXPECT_TRUE(m_Layer->GetNewRankUnlocks().empty());

    // Midway the count stands between the two amounts, in step with the bar.
    bool midway = false;
    for (int frame = 0; frame < 2000 && m_Layer->GetRankAnimState() != 0; ++frame) {
        Frames(1);
        const std::string count = ResultsText(*m_Layer, L"CURRENT");
        midway = midway || (count != Bounty(1200) && count != Bounty(1800));
    }
    EXPECT_TRUE(midway);
    EXPECT_EQ(0, m_Layer->GetRankAnimState());
    EXPECT_EQ(Bounty(1800), ResultsText(*m_Layer, L"CURRENT"));
    EXPECT_NEAR(0.5333f, m_Layer->GetBarFill().GetValue(), 1e-4f);
    EXPECT_EQ(1, m_Rig.Count("ui/unique/bounty"));
    EXPECT_EQ(std::vector<std::string>{"bounty key-off"}, m_Rig.CallsOf("bounty key-off"));
    EXPECT_EQ(0, m_Rig.Count("ui/unique/rank_up"));
    const auto ok = Animator(L"BTN_OK");
    ASSERT_TRUE(ok);
    EXPECT_EQ(zarn::ui::kSlideInFromRight, ok->GetTransitionType());
    EXPECT_EQ(zarn::ui::kTransitionFadeIn, ok->GetTransitionFlags());
    EXPECT_TRUE(Visible(L"BTN_OK"));

    // The sound ends: the layer lets go of it; a second end reaches nothing.
    ASSERT_TRUE(m_Rig.bountyEnded);
    m_Rig.bountyEnded();
    Frames(200);
    EXPECT_EQ(1, m_Rig.Count("ui/unique/bounty"));
}

TEST_F(CareerStatsResultsSequenceTest, TwoRanksPassedPlayTwoRankUpsAndEndOnTheSecond)
{
    Start(900, 2500);
    Open();
    ASSERT_EQ(2u, m_Layer->GetNewRankUnlocks().size());
    EXPECT_EQ("cop_rank_01", qx::StringToStdString(m_Layer->GetCurrentRankId()));
    std::vector<std::string> counts;
    bool heldWhileBadgesChange = true;
    for (int frame = 0; frame < 3000 && m_Layer->GetRankAnimState() != 0; ++frame) {
        const std::string before = ResultsText(*m_Layer, L"CURRENT");
        const int state = m_Layer->GetRankAnimState();
        Frames(1);
        if ((state == 4 || state == 5) && m_Layer->GetRankAnimState() == state)
            heldWhileBadgesChange = heldWhileBadgesChange && before == ResultsText(*m_Layer, L"CURRENT");
    }
    ASSERT_EQ(0, m_Layer->GetRankAnimState());
    EXPECT_TRUE(heldWhileBadgesChange);
    EXPECT_EQ(2, m_Rig.Count("ui/unique/rank_up"));
    EXPECT_EQ(1, m_Rig.Count("ui/unique/bounty"));
    EXPECT_EQ(1, m_Layer->GetRankAnimIndex());
    EXPECT_EQ("cop_rank_03", qx::StringToStdString(m_Layer->GetCurrentRankId()));
    EXPECT_EQ(Title(L"RANK_COP_03"), ResultsText(*m_Layer, L"NAME_CURRENT"));
    EXPECT_EQ(Bounty(3000), ResultsText(*m_Layer, L"NEXT"));
    EXPECT_EQ(Bounty(2500), ResultsText(*m_Layer, L"CURRENT"));
    EXPECT_EQ("stats_screens/ui_insignia_cop_03.tif", Image(L"INSIGNIA_RACER_CURRENT"));
    EXPECT_EQ("stats_screens/ui_insignia_cop_04.tif", Image(L"INSIGNIA_RACER_NEXT"));
}

TEST_F(CareerStatsResultsSequenceTest, ReachingTheTopRankEmptiesTheNextRankAndEndsWithTheRankUpSound)
{
    Start(900, 3200);
    Open();
    ASSERT_EQ(3u, m_Layer->GetNewRankUnlocks().size());
    ASSERT_LE(0, RunToEnd(4000));
    EXPECT_EQ(3, m_Rig.Count("ui/unique/rank_up"));
    EXPECT_EQ("cop_rank_04", qx::StringToStdString(m_Layer->GetCurrentRankId()));
    EXPECT_EQ(std::string(), ResultsText(*m_Layer, L"NAME_NEXT"));
    EXPECT_EQ(std::string(), ResultsText(*m_Layer, L"NEXT"));
    EXPECT_FALSE(Visible(L"TXT_NEXT"));
    EXPECT_FALSE(Visible(L"INSIGNIA_RACER_NEXT"));
    // At the top the count's span is the career's points.
    Frames(40);
    EXPECT_EQ(Bounty(3200), ResultsText(*m_Layer, L"CURRENT"));
}

TEST_F(CareerStatsResultsSequenceTest, ATapMidSequenceJumpsToTheEndAndADialogRoundTripPlaysNothingAgain)
{
    Start(900, 2500);
    Open();
    // Into the first rank-up: the badges on their way out.
    for (int frame = 0; frame < 2000 && m_Layer->GetRankAnimState() != 4; ++frame)
        Frames(1);
    ASSERT_EQ(4, m_Layer->GetRankAnimState());
    TapAnywhere(*m_Layer);
    EXPECT_EQ(0, m_Layer->GetRankAnimState());
    EXPECT_EQ(1, m_Layer->GetRankAnimIndex());
    EXPECT_EQ("cop_rank_03", qx::StringToStdString(m_Layer->GetCurrentRankId()));
    EXPECT_EQ(Bounty(2500), ResultsText(*m_Layer, L"CURRENT"));
    EXPECT_EQ(Bounty(3000), ResultsText(*m_Layer, L"NEXT"));
    EXPECT_EQ(0, m_Rig.Count("ui/unique/rank_up"));
    EXPECT_EQ(1u, m_Rig.CallsOf("bounty key-off").size());
    Frames(60);

    // A dialog over the screen and back: the final values, no sequence.
    m_Layer->TransitionToDialog(ResultsDialog(L"tip"));
    ASSERT_TRUE(WaitForScreenState(*m_Layer, kScreenOff));
    m_Layer->ReturnFromDialog();
    ASSERT_TRUE(WaitForScreenState(*m_Layer, kScreenActive, kCareerResultsScreen));
    EXPECT_EQ(0, m_Layer->GetRankAnimState());
    Frames(300);
    EXPECT_EQ(0, m_Rig.Count("ui/unique/rank_up"));
    EXPECT_EQ(1, m_Rig.Count("ui/unique/bounty"));
    EXPECT_EQ(Bounty(2500), ResultsText(*m_Layer, L"CURRENT"));
    EXPECT_EQ(Title(L"RANK_COP_03"), ResultsText(*m_Layer, L"NAME_CURRENT"));
    // 2500 is the third rank's own requirement: its bar is empty.
    EXPECT_EQ(0.0f, m_Layer->GetBarFill().GetValue());
}

TEST_F(CareerStatsResultsSequenceTest, ADialogOpenedDuringTheSequenceEndsItSoTheScreenCanLeave)
{
    Start(900, 2500);
    Open();
    Frames(10);
    ASSERT_NE(0, m_Layer->GetRankAnimState());
    m_Layer->TransitionToDialog(ResultsDialog(L"tip"));
    EXPECT_EQ(0, m_Layer->GetRankAnimState());
    EXPECT_TRUE(WaitForScreenState(*m_Layer, kScreenOff));
    EXPECT_EQ(1u, m_Dialogs.size());
}

TEST_F(CareerStatsResultsSequenceTest, TheCareerPointsGoThroughFloats)
{
    // Beyond 2^24 a float keeps every second integer: the race's points
    // subtracted in floats give the rank before the race as the game
    // always has (16777217 - 1 reads as 16777216 - 1 = 16777215).
    Start(16777216u, 16777217u);
    Open();
    EXPECT_EQ("cop_rank_04", qx::StringToStdString(m_Layer->GetCurrentRankId()));
    EXPECT_EQ(Bounty(16777215), ResultsText(*m_Layer, L"CURRENT"));
}

TEST_F(CareerStatsResultsSequenceTest, ATipOpenedOverTheScreenDuringTheSequenceEndsItToo)
{
    Start(900, 2500);
    Open();
    Frames(10);
    ASSERT_NE(0, m_Layer->GetRankAnimState());
    // Another layer's dialog or tip comes up over the screen.
    m_Layer->OnEvent(zarn::ui::DialogOpenedEvent());
    EXPECT_EQ(0, m_Layer->GetRankAnimState());
    EXPECT_TRUE(WaitForScreenState(*m_Layer, kScreenOff));
}

}  // namespace
}  // namespace zarntest
