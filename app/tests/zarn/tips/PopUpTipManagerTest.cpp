/*
 * Checks the tip catalogue and the queue that shows tips one at a time. Raising a tip queues it
 * with the rest of its chain; if none is showing, the manager asks the screen opener for a screen,
 * and each dismissal moves on to the next queued tip until none is left. Whether a tip has been
 * displayed is kept in the progression's save under the tip's key, so rows with the same key share
 * that state. The fixture ties a manager and a progression together and counts the opener calls,
 * while the last test does the same with the shared instance and has to untie it afterwards.
 */
#include "zarn/tips/PopUpTipManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qx/serialization/Database.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/tips/PopUpTip.h"

namespace zarn {
namespace tips {
namespace tipmanagertest {

// A null tip becomes "(none)", so a comparison with an expected key fails with a readable text
// instead of dereferencing null.
std::string Key(const PopUpTip* tip)
{
    return tip ? qx::StringToStdString(tip->GetKey()) : "(none)";
}

// A manager over a save of its own, counting the screens it opens.
class PopUpTipManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Progression.reset(new gamedata::ProgressionManager(nullptr, &m_Save));
        m_Manager.reset(new PopUpTipManager);
        // The source is a callback that looks up m_Progression when called, so the manager holds
        // no progression pointer of its own from here.
        m_Manager->SetProgressionSource([this] { return m_Progression.get(); });
        // The count goes up before the result is known, so failed attempts count as well. Clearing
        // m_ScreensOpen makes the next attempts fail.
        m_Manager->SetScreenOpener([this] {
            ++m_Screens;
            return m_ScreensOpen;
        });
        m_Progression->SetProgressTips(m_Manager.get());
    }
    // Members are destroyed in reverse order, so the manager goes before the progression.
    // Unhooking it here keeps the progression from holding a pointer to a manager that is already
    // gone.
    void TearDown() override { m_Progression->SetProgressTips(nullptr); }
    // Raised as every site raises.
    bool Raise(int row)
    {
        PopUpTip* tip = m_Manager->GetTip(row);
        // ShouldCheck refuses a tip that is already queued or whose key is saved as displayed. A
        // true result from Raise means only that the tip was queued, not that it is on screen.
        if (!tip || !tip->ShouldCheck())
            return false;
        tip->Enqueue();
        return true;
    }
    bool Saved(const char* key) { return m_Progression->HasTipBeenDisplayed(qx::StringFromStdString(key)); }

    // Declared first so that it outlives the progression, which is given a pointer to it.
    qx::serialization::Database m_Save;
    std::unique_ptr<gamedata::ProgressionManager> m_Progression;
    std::unique_ptr<PopUpTipManager> m_Manager;
    int m_Screens = 0;
    bool m_ScreensOpen = true;
};

TEST_F(PopUpTipManagerTest, TheCatalogueHoldsItsRowsInOrder)
{
    const std::vector<PopUpTip*>& registry = m_Manager->GetRegistry();
    ASSERT_EQ(registry.size(), 106u);
    for (int row = 1; row <= 106; ++row)
        EXPECT_EQ(registry[static_cast<size_t>(row - 1)], m_Manager->GetTip(row)) << row;
    // Rows count from 1 and sit at index row - 1, so 0 and 107 are the first numbers outside the
    // range on either side, and both give null.
    EXPECT_EQ(m_Manager->GetTip(0), nullptr);
    EXPECT_EQ(m_Manager->GetTip(107), nullptr);

    // Most of these rows have something irregular: a second text, a display time other than 0, a
    // blank at the end of the key, or a text id that differs from the key. Rows 60 to 62 drop the
    // _COP ending in the text id, while the racer row 63 keeps its ending.
    const struct {
        int row;
        const char* key;
        const char* textId;
        const char* secondTextId;
        float displayTime;
    } cases[] = {
        {1, "COP_TUTORIAL_EMP_01", "COP_TUTORIAL_EMP_01", "", 0.0f},
        {34, "RACER_TUTORIAL_ROADBLOCK_01 ", "RACER_TUTORIAL_ROADBLOCK_01 ", "", 0.0f},
        {45, "TUTORIAL_CAR SELECT_COP", "TUTORIAL_CAR SELECT_COP", "TUTORIAL_CAR SELECT_FREEVIEW_ALT", 0.0f},
        {46, "TUTORIAL_CAR SELECT_FREEVIEW_ALT", "TUTORIAL_CAR SELECT_FREEVIEW_ALT", "", 0.0f},
        {50, "TUTORIAL_TIER_SELECT_01", "TUTORIAL_TIER_SELECT_01", "TUTORIAL_TIER_SELECT_02", 0.0f},
        {54, "TUTORIAL_EVENT_SELECT_01_02_COMBINED", "TUTORIAL_EVENT_SELECT_01_02_COMBINED", "", 5.5f},
        {55, "TUTORIAL_MULTIPLAYER_01", "TUTORIAL_MULTIPLAYER_01", "TUTORIAL_MULTIPLAYER_02", 0.0f},
        {60, "TUTORIAL_TIER2_UNLOCKED_COP", "TUTORIAL_TIER2_UNLOCKED", "", 0.0f},
        {61, "TUTORIAL_TIER3_UNLOCKED_COP", "TUTORIAL_TIER3_UNLOCKED", "", 0.0f},
        {62, "TUTORIAL_TIER4_UNLOCKED_COP", "TUTORIAL_TIER4_UNLOCKED", "", 0.0f},
        {63, "TUTORIAL_TIER2_UNLOCKED_RACER", "TUTORIAL_TIER2_UNLOCKED_RACER", "", 0.0f},
        {98, "UI_COP_INTRO", "UI_COP_INTRO", "", 6.0f},
        {99, "UI_RACER_INTRO", "UI_RACER_INTRO", "", 6.0f},
        {102, "TUTORIAL_RACER_RANK15_ACHIEVED_01", "TUTORIAL_RACER_RANK15_ACHIEVED_01", "", 0.0f},
        {103, "TUTORIAL_COP_RANK15_ACHIEVED_01", "TUTORIAL_COP_RANK15_ACHIEVED_01", "", 0.0f},
        {104, "UI_DUELNET_WELCOME_1", "UI_DUELNET_WELCOME_1", "", 10.0f},
        {105, "UI_DUELNET_WELCOME_2", "UI_DUELNET_WELCOME_2", "", 10.0f},
        {106, "UI_DUELNET_REWARD", "UI_DUELNET_REWARD", "", 10.0f},
    };
    for (const auto& e : cases) {
        const PopUpTip* tip = m_Manager->GetTip(e.row);
        ASSERT_TRUE(tip);
        EXPECT_EQ(Key(tip), e.key) << e.row;
        EXPECT_EQ(qx::StringToStdString(tip->GetTextId()), e.textId) << e.row;
        EXPECT_EQ(qx::StringToStdString(tip->GetSecondTextId()), e.secondTextId) << e.row;
        EXPECT_FLOAT_EQ(tip->GetDisplayTime(), e.displayTime) << e.row;
        EXPECT_FALSE(tip->IsQueued());
    }
    // The blank is part of the key.
    EXPECT_EQ(m_Manager->FindTip(L"RACER_TUTORIAL_ROADBLOCK_01"), nullptr);
    EXPECT_EQ(m_Manager->FindTip(L"RACER_TUTORIAL_ROADBLOCK_01 "), m_Manager->GetTip(34));
    // The twins: the first of a key is the chain head, the second the single.
    EXPECT_EQ(m_Manager->FindTip(L"TUTORIAL_RACER_RANK15_ACHIEVED_01", 1), m_Manager->GetTip(102));
    // The second argument counts the rows with the same key from 0 in row order. For the police
    // key, 0 is row 68 and 1 is row 103, so 2 finds nothing.
    EXPECT_EQ(m_Manager->FindTip(L"TUTORIAL_COP_RANK15_ACHIEVED_01", 0), m_Manager->GetTip(68));
    EXPECT_EQ(m_Manager->FindTip(L"TUTORIAL_COP_RANK15_ACHIEVED_01", 2), nullptr);
}

TEST_F(PopUpTipManagerTest, ChainsLinkEachRowToTheNextAndEveryOtherRowStandsAlone)
{
    const std::vector<std::vector<int>> chains = {
        {1, 2},   {8, 9},   {12, 13}, {16, 17, 18, 19, 20, 21}, {28, 29}, {38, 39, 40}, {41, 42}, {66, 67}, {68, 69},
        {70, 71, 72, 73, 74}, {75, 76}, {77, 78, 79}, {80, 81}, {82, 83}, {84, 85}, {86, 87, 88}, {89, 90}, {91, 92},
        {93, 94}, {104, 105},
    };
    // Sized 107 so that a row number is its own index; slot 0 stays unused, and a value of 0 means
    // that the row has no next tip.
    std::vector<int> expectedNext(107, 0);
    for (const std::vector<int>& chain : chains)
        for (size_t k = 0; k + 1 < chain.size(); ++k)
            expectedNext[static_cast<size_t>(chain[k])] = chain[k + 1];
    for (int row = 1; row <= 106; ++row) {
        const int next = expectedNext[static_cast<size_t>(row)];
        EXPECT_EQ(m_Manager->GetTip(row)->GetNext(), next ? m_Manager->GetTip(next) : nullptr) << row;
    }
}

TEST_F(PopUpTipManagerTest, TwinRecordsShareOneSaveField)
{
    // The first pair marks the chain head and looks at the single tip, the second marks the single
    // and looks at the head, so the sharing is checked in both directions.
    const struct {
        int marked, twin;
    } cases[] = {{66, 102}, {103, 68}};
    for (const auto& e : cases) {
        EXPECT_FALSE(m_Manager->GetTip(e.twin)->HasBeenDisplayed());
        m_Manager->GetTip(e.marked)->MarkAsDisplayed();
        EXPECT_TRUE(m_Manager->GetTip(e.twin)->HasBeenDisplayed()) << e.marked;
        EXPECT_FALSE(m_Manager->GetTip(e.twin)->ShouldCheck());
    }
}

TEST_F(PopUpTipManagerTest, AChainIsSavedWhenItsLastTipIsDismissed)
{
    ASSERT_TRUE(Raise(104));
    EXPECT_EQ(m_Screens, 1);
    EXPECT_EQ(Key(m_Manager->GetCurrentTip()), "UI_DUELNET_WELCOME_1");
    // Raising the head flags both members as queued at once, which is why neither of them can be
    // raised separately below.
    EXPECT_TRUE(m_Manager->GetTip(104)->IsQueued());
    EXPECT_TRUE(m_Manager->GetTip(105)->IsQueued());
    // Queued tips are not raised twice.
    EXPECT_FALSE(Raise(104));
    EXPECT_FALSE(Raise(105));

    m_Manager->OnCurrentTipDismissed();
    // Dismissing the first tip saves neither key, so a chain that is broken off halfway still
    // counts as not displayed.
    EXPECT_FALSE(Saved("UI_DUELNET_WELCOME_1"));
    EXPECT_FALSE(Saved("UI_DUELNET_WELCOME_2"));
    EXPECT_EQ(Key(m_Manager->GetCurrentTip()), "UI_DUELNET_WELCOME_2");
    EXPECT_TRUE(m_Manager->IsTipShowing());

    m_Manager->OnCurrentTipDismissed();
    EXPECT_TRUE(Saved("UI_DUELNET_WELCOME_1"));
    EXPECT_TRUE(Saved("UI_DUELNET_WELCOME_2"));
    EXPECT_EQ(m_Manager->GetCurrentTip(), nullptr);
    EXPECT_FALSE(m_Manager->IsTipShowing());
    EXPECT_EQ(m_Manager->GetQueueSize(), 0u);
    EXPECT_FALSE(m_Manager->GetTip(104)->IsQueued());
    // The tip is no longer queued, so it is the saved key that refuses it this time.
    EXPECT_FALSE(Raise(104));
    EXPECT_EQ(m_Screens, 1);
    // Nothing current: a stray dismissal changes nothing.
    m_Manager->OnCurrentTipDismissed();
    EXPECT_EQ(m_Manager->GetCurrentTip(), nullptr);
}

TEST_F(PopUpTipManagerTest, TipsRaisedWhileOneShowsFollowInRaisingOrderOnTheSameScreen)
{
    ASSERT_TRUE(Raise(48));
    ASSERT_TRUE(Raise(91));
    // Row 91 is the head of the chain 91, 92, so these three raises queue four tips, and row 59
    // has to wait for both members of that chain.
    ASSERT_TRUE(Raise(59));
    EXPECT_EQ(m_Screens, 1);
    std::vector<std::string> shown;
    while (m_Manager->GetCurrentTip()) {
        shown.push_back(Key(m_Manager->GetCurrentTip()));
        m_Manager->OnCurrentTipDismissed();
        // Ends the loop with a failure if dismissing ever stopped moving the queue forward;
        // otherwise the test would run for ever.
        ASSERT_LT(shown.size(), 10u);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"TUTORIAL_QUICKRACE", "UI_ACHIEVEMENTS_UNLOCKED_COP_01",
                                                "UI_ACHIEVEMENTS_UNLOCKED_COP_02", "TUTORIAL_FIRSTRANK_UNLOCKED"}));
    EXPECT_EQ(m_Screens, 1);
    EXPECT_FALSE(m_Manager->IsTipShowing());
}

TEST_F(PopUpTipManagerTest, ATwinShownMeanwhileIsSkippedAndCanBeRaisedAgainAfterAReset)
{
    // The rank site raises the police chain, then the single police tip
    // is raised as well (its key is not displayed yet).
    ASSERT_TRUE(Raise(68));
    // Accepted because nothing is saved yet and row 103 has a queued flag of its own, apart from
    // that of row 68. The two dismissals below finish the chain 68, 69, which saves the key that
    // row 103 shares.
    ASSERT_TRUE(Raise(103));
    m_Manager->OnCurrentTipDismissed();
    m_Manager->OnCurrentTipDismissed();
    EXPECT_TRUE(Saved("TUTORIAL_COP_RANK15_ACHIEVED_01"));
    // Row 103 counted as displayed and was dropped without a screen.
    EXPECT_EQ(m_Manager->GetCurrentTip(), nullptr);
    EXPECT_EQ(m_Manager->GetQueueSize(), 0u);
    EXPECT_FALSE(m_Manager->GetTip(103)->IsQueued());
    // Once the save forgets it, it may be shown again.
    m_Progression->ResetProgression();
    EXPECT_FALSE(Saved("TUTORIAL_COP_RANK15_ACHIEVED_01"));
    EXPECT_TRUE(Raise(103));
    EXPECT_EQ(Key(m_Manager->GetCurrentTip()), "TUTORIAL_COP_RANK15_ACHIEVED_01");
    // Rows 68 and 103 have the same key, so only the pointer tells which of them is showing.
    EXPECT_EQ(m_Manager->GetCurrentTip(), m_Manager->GetTip(103));
}

TEST_F(PopUpTipManagerTest, AChainMemberShownOnItsOwnBeforeIsShownInItsChain)
{
    // Only the second member is marked. The raise is decided by the head, row 104, and once the
    // chain is running it goes on to row 105 although that one is already saved as displayed.
    m_Manager->GetTip(105)->MarkAsDisplayed();
    ASSERT_TRUE(Raise(104));
    m_Manager->OnCurrentTipDismissed();
    EXPECT_EQ(m_Manager->GetCurrentTip(), m_Manager->GetTip(105));
    m_Manager->OnCurrentTipDismissed();
    EXPECT_EQ(m_Manager->GetCurrentTip(), nullptr);
    // The member left in the queue was dropped by the scan.
    EXPECT_EQ(m_Manager->GetQueueSize(), 0u);
}

TEST_F(PopUpTipManagerTest, ATipWhoseScreenCannotOpenWaitsForTheNextRaise)
{
    m_ScreensOpen = false;
    // Raise succeeds because the tip is queued, even though no screen opens. The tip has to stay
    // in the queue, or it would be lost.
    ASSERT_TRUE(Raise(48));
    EXPECT_EQ(m_Manager->GetCurrentTip(), nullptr);
    EXPECT_FALSE(m_Manager->IsTipShowing());
    EXPECT_EQ(m_Manager->GetQueueSize(), 1u);
    m_ScreensOpen = true;
    // Raising another tip makes the manager try the opener again, and the tip that has waited
    // longest, row 48, is shown before row 59.
    ASSERT_TRUE(Raise(59));
    EXPECT_EQ(Key(m_Manager->GetCurrentTip()), "TUTORIAL_QUICKRACE");
    EXPECT_TRUE(m_Manager->IsTipShowing());
    // The failed attempt and the one that opened the waiting tip's screen.
    EXPECT_EQ(m_Screens, 2);
}

TEST_F(PopUpTipManagerTest, TheProgressionRaisesThroughTheKeyAndTheInstance)
{
    m_Manager->Queue(L"TUTORIAL_RACER_RANK15_ACHIEVED_01", 1);
    EXPECT_EQ(m_Manager->GetCurrentTip(), m_Manager->GetTip(102));
    // A key that is not in the catalogue is ignored and adds nothing to the queue size checked
    // below.
    m_Manager->Queue(L"NO_SUCH_TIP", 0);
    m_Manager->Queue(L"TUTORIAL_RACER_RANK15_ACHIEVED_01", 0);
    // The chain head shares the key, which is not displayed yet: it queues.
    EXPECT_EQ(m_Manager->GetQueueSize(), 3u);
    m_Manager->OnCurrentTipDismissed();
    // Saved by the single: the chain is dropped, both its members.
    EXPECT_EQ(m_Manager->GetCurrentTip(), m_Manager->GetTip(67));
}

TEST(PopUpTipProgressTipsTest, TheProgressionsRaisesReachTheInstance)
{
    // This manager is shared and lives on after the test, unlike the fixture's, so the hooks set
    // here have to be taken out again at the end.
    PopUpTipManager* manager = PopUpTipManager::GetInstance();
    ASSERT_TRUE(manager);
    qx::serialization::Database save;
    gamedata::ProgressionManager progression(nullptr, &save);
    int opened = 0;
    manager->SetProgressionSource([&progression] { return &progression; });
    manager->SetScreenOpener([&opened] {
        ++opened;
        return true;
    });
    progression.SetProgressTips(&PopUpTipManager::GetProgressTips());
    // Goes in through the interface the progression is given, and the checks below look at the
    // instance to prove that both are the same manager.
    PopUpTipManager::GetProgressTips().Queue(L"UI_DUELNET_REWARD", 0);
    EXPECT_EQ(manager->GetCurrentTip(), manager->GetTip(106));
    EXPECT_EQ(opened, 1);
    manager->OnCurrentTipDismissed();
    EXPECT_TRUE(progression.HasTipBeenDisplayed(L"UI_DUELNET_REWARD"));
    EXPECT_EQ(manager->GetCurrentTip(), nullptr);
    // The callbacks refer to the locals progression and opened, which end with this test. They are
    // replaced by default-constructed ones so that the shared manager cannot call into dead
    // variables later.
    progression.SetProgressTips(nullptr);
    manager->SetScreenOpener(PopUpTipManager::ScreenOpener());
    manager->SetProgressionSource(PopUpTipManager::ProgressionSource());
}

}  // namespace tipmanagertest
}  // namespace tips
}  // namespace zarn
