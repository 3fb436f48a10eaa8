// The machine's dialogs as the screen framework opens them: texts from the
// string table with the first "{0}" filled, the buttons each kind gets, and
// the connecting dialog driving the machine's poll and time-out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DuelnetQueryRig.h"
#include "qx/layout/text/TextManager.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"
#include "zarn/ui/DuelnetDialogOptions.h"

namespace duelnettest {
namespace {

using namespace zarn::ui;

class DuelnetDialogOptionsTest : public DuelnetQueryTest {
public:
    void SetUp() override
    {
        DuelnetQueryTest::SetUp();
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder()
                                                     .Pair("UI_PERSONA_ALREADY_FRIENDS", "{0} and {0} are friends")
                                                     .Pair("UI_CONNECT_DUELNET", "Connecting")
                                                     .Pair("UI_SIGN_OUT", "Sign out?")
                                                     .Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
    }
    void TearDown() override
    {
        m_Files.Files().AddFile(L"/strings.bin", support::StringTableBuilder().Build());
        qx::TextManager::GetInstance()->LoadStringTable(L"/strings.bin");
        DuelnetQueryTest::TearDown();
    }
    qx::testsupport::MountedMemoryFileSystem m_Files{L"/"};
};

TEST_F(DuelnetDialogOptionsTest, TextsComeFromTheTableWithTheFirstPlaceholderFilled)
{
    struct Case {
        const wchar_t* id;
        bool hasArgument;
        const wchar_t* argument;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {L"UI_PERSONA_ALREADY_FRIENDS", true, L"Bob", L"Bob and {0} are friends"},
        {L"UI_PERSONA_ALREADY_FRIENDS", true, L"{0}", L"{0} and {0} are friends"},
        {L"UI_PERSONA_ALREADY_FRIENDS", false, L"", L"{0} and {0} are friends"},
        {L"UI_NOT_IN_THE_TABLE", false, L"", L"UI_NOT_IN_THE_TABLE"},
    };
    for (const Case& c : cases) {
        DuelnetDialog dialog;
        dialog.m_TextID = c.id;
        dialog.m_HasArgument = c.hasArgument;
        dialog.m_Argument = c.argument;
        EXPECT_EQ(MakeDuelnetDialogOptions(dialog)->message, c.text) << Narrow(c.id);
    }
}

TEST_F(DuelnetDialogOptionsTest, ANoticeHasItsOKAQuestionBothButtons)
{
    int confirmed = 0;
    DuelnetDialog notice;
    notice.m_TextID = L"UI_NO_INTERNET";
    const auto noticeOptions = MakeDuelnetDialogOptions(notice);
    EXPECT_EQ(noticeOptions->GetLayoutScreen(), kOKNotificationScreen);
    noticeOptions->Confirm();  // without an action: only closes

    EXPECT_TRUE(m_Machine->OnSignOutPressed());
    const auto question = MakeDuelnetDialogOptions(m_Screen.dialogs.back());
    EXPECT_EQ(question->message, L"Sign out?");
    EXPECT_EQ(question->GetLayoutScreen(), kConfirmationDialogScreen);
    question->Decline();
    EXPECT_TRUE(m_Screen.screens.empty());
    notice.m_OnConfirm = [&confirmed] { return ++confirmed > 0; };
    MakeDuelnetDialogOptions(notice)->Confirm();
    EXPECT_EQ(confirmed, 1);
}

// The connecting dialog polls once per frame while the screen's frames
// count the time-out: with the network gone and the answer held, the
// thirty-first one-second frame closes it with "UI_NO_INTERNET" up; its
// cancel stops the chain.
TEST_F(DuelnetDialogOptionsTest, TheConnectingDialogPollsAndClosesAtTheTimeOut)
{
    const int64_t ann = m_Account.AddUser("a@b.c", "x", "TOKEN", "Ann");
    LogIn("a@b.c", ann, "Ann");
    m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
    Script("associationlists/getLists", support::HttpsReply::Hostile(support::HttpsReply::Mode::Silent));
    m_Reachable = false;
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, true));
    const auto connecting = MakeDuelnetConnectingDialog(*m_Machine);
    EXPECT_EQ(connecting->message, L"Connecting");
    EXPECT_EQ(connecting->GetLayoutScreen(), kCancelNotificationScreen);
    int frames = 0;
    for (; frames < 40; ++frames) {
        m_Machine->Update(1.0f);
        if (connecting->Update(qx::Timestep(1000)))
            break;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(m_Screen.LastDialog(), "UI_NO_INTERNET");
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);

    Unscript("associationlists/getLists");
    m_Reachable = true;
    Hold("associationlists/getLists");
    ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, true));
    EXPECT_FALSE(connecting->Update(qx::Timestep(16)));
    const auto held = m_Machine->GetQuery(QueryListFriends);
    ASSERT_TRUE(held);
    connecting->Decline();
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    EXPECT_EQ(m_Screen.LastScreen(), kMainMenuScreen);
    Release();
    EXPECT_TRUE(held->WaitForRunEnd(10.0f));
}

// The screen may go (and its machine with it) while one of the machine's
// dialogs is still up: its buttons and its poll then run nothing.
TEST_F(DuelnetDialogOptionsTest, ADialogThatOutlivesItsMachineRunsNothing)
{
    EXPECT_TRUE(m_Machine->OnSignOutPressed());
    const auto question = MakeDuelnetDialogOptions(m_Screen.dialogs.back());
    const auto connecting = MakeDuelnetConnectingDialog(*m_Machine);
    DropMachine();
    question->Confirm();
    question->Decline();
    connecting->Decline();
    EXPECT_TRUE(connecting->Update(qx::Timestep(16)));
    EXPECT_TRUE(m_Screen.screens.empty());
    MakeMachine();
}

}  // namespace
}  // namespace duelnettest
