// The login screens' handlers on the query machine: the e-mail rules, the
// own-name check, the login press, the password's life, the sign-out, and
// the account provider's pages handed to the desktop's opener.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DuelnetQueryRig.h"
#include "general/http/CredentialStore.h"
#include "general/http/corvid/CorvidAccountQueries.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "platform/linux/qx/URLOpener.h"
#include "platform/opengles/qx/gles/GLES.h"
#include "support/Captured.h"
#include "support/HeadlessLayerRun.h"
#include "zarn/ui/LocaleUtilities.h"

namespace duelnettest {
namespace {

using namespace zarn::ui;

// The check looks at where the at sign and the dots stand, not at full address syntax, so an
// address such as "a.b@" passes.
TEST(DuelnetEmailRules, TheLoginAcceptsExactlyTheAddressesItsRulesAllow)
{
    struct Case {
        const wchar_t* email;
        bool accepted;
    };
    // The refused rows break one rule each. The accepted rows after them mark how far the rules
    // reach: "a.b@c" needs no dot after the at sign, and "a@b..c" is not refused for its double
    // dot.
    const std::vector<Case> cases = {
        {L"a@b.c", true},
        {L"", false},
        {L"@b.c", false},       // starts with its at sign
        {L"a@bc", false},       // no dot
        {L"a.@b.c", false},     // dot right before the at sign
        {L"a@.bc", false},      // dot right after it
        {L"a@b.c.", false},     // dot last
        {L".a@b.c", true},      // dot first
        {L"a.b@c", true},       // dots only before the at sign
        {L"a@b..c", true},      // two dots after it
        {L"a@b@c.d", true},     // a second at sign later
        {L"a.b@", true},        // at sign last, a dot before
        {L"a b@c.d", true},     // spaces are not looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(DuelnetQueryMachine::IsEmailAccepted(c.email), c.accepted) << Narrow(c.email);
}

// Folding is limited to letters with codes below 256, and the names must match over their whole
// length, so a name that is merely the start of another one differs from it.
TEST(DuelnetNameRules, OwnNamesCompareWithTheFirst256CharactersFoldedAndLengthsEqual)
{
    struct Case {
        qx::String a;
        qx::String b;
        bool same;
    };
    // The pairs 00C9/00E9, 00D7/00F7 and 0391/03B1 each differ by 0x20, just as A and a do. They
    // show that folding must pick out letters and cannot simply add 0x20: 00D7 lies among the
    // Latin-1 capitals without being one, and 0391 lies past 255.
    const std::vector<Case> cases = {
        {L"Ann", L"ann", true},
        {L"ANN", L"anN", true},
        {L"Ann", L"Anne", false},    // only starts with the name
        {L"\u00C9lo", L"\u00E9LO", true},  // Latin-1 letters fold too
        {L"\u00D7", L"\u00F7", false},     // the multiplication sign is no letter
        {L"\u0391", L"\u03B1", false},     // beyond 255: as they stand
        {L"", L"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DuelnetQueryMachine::IsSameName(c.a, c.b), c.same) << Narrow(c.a) << " / " << Narrow(c.b);
}

class DuelnetAccountTest : public DuelnetQueryTest {
public:
    void SetUp() override
    {
        DuelnetQueryTest::SetUp();
        m_Ann = m_Account.AddUser("zed@b.c", "Secr3t-pw", "TOK-SECRET", "Ann");
        m_Account.FillFriendList(m_Ann, 1);
        m_Screen.current = DuelnetQueryMachine::kLoginScreen;
    }
    int64_t m_Ann = 0;
};

// An empty password is caught before anything is sent: the press returns false, no connecting
// dialog opens and the state stays QueryNone. A single character passes, because the length is
// left to the account service to judge.
TEST_F(DuelnetAccountTest, AOneCharacterPasswordLogsInAtOnceAnEmptyOneShowsInvalidLogin)
{
    m_Machine->SetEmail(L"a@b.c");
    m_Machine->SetPassword(L"");
    EXPECT_FALSE(m_Machine->OnLoginPressed());
    EXPECT_EQ(m_Screen.LastDialog(), "UI_INVALID_LOGIN");
    EXPECT_EQ(m_Screen.connectingOpened, 0);
    EXPECT_EQ(m_Machine->GetQueryState(), QueryNone);
    // Its OK leaves the player on 62 with the typed texts.
    EXPECT_TRUE(m_Screen.ConfirmLast());
    EXPECT_TRUE(m_Screen.screens.empty());
    EXPECT_EQ(m_Machine->GetEmail(), L"a@b.c");

    m_Machine->SetPassword(L"p");
    EXPECT_TRUE(m_Machine->OnLoginPressed());
    EXPECT_EQ(m_Machine->GetQueryState(), QueryLogin);
    EXPECT_EQ(m_Screen.connectingOpened, 1);
    EXPECT_FALSE(m_Screen.lastDeferred);
    ASSERT_TRUE(Poll());
    // One request in all: a refused login does not go on to further queries.
    EXPECT_EQ(Commands(), std::vector<std::string>{"authentication/expressLogin"});
    EXPECT_EQ(m_Screen.LastDialog(), "UI_INCORRECT_LOGIN");
    EXPECT_EQ(Count("1392 15 Menu Login Unsuccessful"), 1);
    EXPECT_TRUE(Commands().size() == 1u);
}

TEST_F(DuelnetAccountTest, TheOwnNameIsRefusedOnTheAddScreenAPrefixOfItIsSearched)
{
    LogIn("zed@b.c", m_Ann, "Ann");
    m_Screen.current = DuelnetQueryMachine::kAddFriendScreen;
    struct Case {
        const wchar_t* typed;
        const char* dialog;
        bool searched;
    };
    // "aNN" is the own name once folded and is refused without a request. "An" is merely its
    // beginning, so a search goes out and finds nobody.
    const std::vector<Case> cases = {
        {L"aNN", "UI_PERSONA_IS_SELF", false},
        {L"", "UI_NO_PERSONA_ENTERED", false},
        {L"An", "UI_PERSONA_NOT_FOUND", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.typed));
        // Limits the Commands check below to the requests of this row.
        ClearCommands();
        m_Machine->SetSearchName(c.typed);
        // The press returns true even when the name is refused, unlike OnLoginPressed, which
        // returns false for an empty password.
        EXPECT_TRUE(m_Machine->OnAddFriendPressed());
        if (c.searched) {
            ASSERT_TRUE(Poll());
        }
        EXPECT_EQ(m_Screen.LastDialog(), c.dialog);
        EXPECT_EQ(Commands().empty(), !c.searched);
    }
    // Not logged in: the connection error, nothing sent.
    Account().ResetCurrentSession();
    ClearCommands();
    m_Machine->SetSearchName(L"Bob");
    // "Bob" is neither empty nor the own name, so the missing session alone decides the outcome.
    EXPECT_TRUE(m_Machine->OnAddFriendPressed());
    EXPECT_EQ(m_Screen.LastDialog(), "UI_CONNECTION_ERROR");
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DuelnetAccountTest, AnEmptyPersonaNameStartsNoQuery)
{
    m_Screen.current = DuelnetQueryMachine::kPersonaScreen;
    m_Machine->SetPersonaName(L"");
    EXPECT_TRUE(m_Machine->OnCreatePersonaPressed());
    // The refusal comes before the connecting dialog and before any request, so nothing is left to
    // close or cancel.
    EXPECT_EQ(m_Screen.LastDialog(), "UI_NO_PERSONA_ENTERED");
    EXPECT_EQ(m_Screen.connectingOpened, 0);
    EXPECT_TRUE(Commands().empty());
}

// The password lives only in the machine and the login query: overwritten
// when it goes, and neither it, the e-mail nor the token reaches a log line.
TEST_F(DuelnetAccountTest, NoLogLineCarriesTheCredentialsAndThePasswordIsWipedWhenDone)
{
    m_Account.SetNextSessionKey(kLiveSession);
    // Declared outside the capture so that this shared pointer keeps the query alive and its
    // password can be examined at the end.
    std::shared_ptr<general::http::corvid::CorvidQueryLogin> login;
    // A failing ASSERT inside the lambda leaves the lambda and not the test, which is why login is
    // asserted once more after the capture.
    const std::string log = qx::testsupport::CapturedStderr([&] {
        m_Machine->SetEmail(L"zed@b.c");
        m_Machine->SetPassword(L"Secr3t-pw");
        ASSERT_TRUE(m_Machine->OnLoginPressed());
        // Fetched before Poll, while the login is the running query.
        login = std::dynamic_pointer_cast<general::http::corvid::CorvidQueryLogin>(m_Machine->GetQuery(QueryLogin));
        ASSERT_TRUE(login);
        ASSERT_TRUE(Poll());
        // A failing chain logs too.
        Script("associationlists/getLists", AccountError("AUTH_ERR_SERVICE_BUSY"));
        m_Screen.current = DuelnetQueryMachine::kFriendsScreen;
        ASSERT_TRUE(m_Machine->GenerateQuery(DuelnetQueryMachine::kFriendsScreen, false));
        ASSERT_TRUE(Poll());
    });
    EXPECT_TRUE(Account().IsTiedToAccount());
    // With an empty log the search for the secrets would pass without proving anything.
    EXPECT_FALSE(log.empty());
    for (const char* secret : {"Secr3t-pw", "zed@b.c", "TOK-SECRET"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
    ASSERT_TRUE(login);
    // There are two copies of the password: the query's is gone once the login has run, while the
    // machine keeps its own until ClearPassword.
    EXPECT_TRUE(login->m_Password.empty());
    EXPECT_TRUE(m_Machine->HasPassword());
    m_Machine->ClearPassword();
    EXPECT_FALSE(m_Machine->HasPassword());
}

// Signing out takes two steps: the press opens a question, and nothing changes until the dialog's
// confirm callback runs. That one call then clears the stored login, the session and the query
// results.
TEST_F(DuelnetAccountTest, SignOutRemovesTheStoredLoginAtOnceAndLeadsToTheLogin)
{
    m_Account.SetNextSessionKey(kLiveSession);
    m_Machine->SetEmail(L"zed@b.c");
    m_Machine->SetPassword(L"Secr3t-pw");
    ASSERT_TRUE(m_Machine->OnLoginPressed());
    ASSERT_TRUE(Poll());
    const std::string file = Account().GetCredentialStore()->GetFolder() + "/" + Narrow(Corvid::kCredentialName);
    struct stat info;
    // The file has to exist here, or its absence after the sign-out would prove nothing.
    ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
    WaitingResults(1);
    // Earlier steps may have saved already, so the sign-out's save is counted as a difference.
    const int savesBefore = m_Saves;

    m_Screen.current = DuelnetQueryMachine::kRecommendsScreen;
    EXPECT_TRUE(m_Machine->OnSignOutPressed());
    EXPECT_EQ(m_Screen.LastDialog(), "UI_SIGN_OUT");
    // No: nothing happens.
    ASSERT_TRUE(m_Screen.dialogs.back().m_OnDecline);
    EXPECT_TRUE(m_Screen.dialogs.back().m_OnDecline());
    EXPECT_TRUE(Account().IsLoggedIn());
    // Read after the question was declined: the single transition dates from before it, so
    // declining led nowhere.
    const std::size_t screensBefore = m_Screen.screens.size();
    EXPECT_EQ(screensBefore, 1u);

    EXPECT_TRUE(m_Screen.ConfirmLast());
    // Checked straight after the confirm with no Poll between, so the removal cannot depend on a
    // query finishing.
    EXPECT_NE(stat(file.c_str(), &info), 0);
    EXPECT_FALSE(Account().IsLoggedIn());
    EXPECT_FALSE(Account().IsTiedToAccount());
    EXPECT_EQ(Account().GetPersonaID(), -1);
    EXPECT_EQ(m_Screen.LastScreen(), DuelnetQueryMachine::kLoginScreen);
    // The screen shown and the target are separate values: the login screen is up, while the
    // target is the screen where sign-out was pressed.
    EXPECT_EQ(m_Machine->GetTargetScreen(), DuelnetQueryMachine::kRecommendsScreen);
    for (int s = 0; s < kDuelnetQueryStateCount; ++s)
        EXPECT_EQ(m_Machine->GetQueryResult(static_cast<DuelnetQueryState>(s)), ResultNone);
    EXPECT_TRUE(m_Duelnet.GetEventDetailsFromDatabase(general::http::duelnet::DuelnetUtilities::GetEventIDFromIndex(0))
                    ->m_Uploaded);
    EXPECT_EQ(m_Saves, savesBefore + 1);
    EXPECT_EQ(Count("1393 15 Log out"), 1);
}

// The pages open in the web view, which on this platform hands the address
// to the desktop's opener: a stand-in here that writes what it was given.
class PagesLayer : public qx::Layer, public zarn::ui::IDuelnetQueryScreen {
public:
    explicit PagesLayer(int locale) : qx::Layer("Pages"), m_Locale(locale) {}
    int GetCurrentScreen() const override { return DuelnetQueryMachine::kLoginScreen; }
    void TransitionToScreen(int, bool) override {}
    void OpenConnectingDialog(bool) override {}
    void OpenDialog(const DuelnetDialog&) override {}
    void ContinuePostRace() override {}
    void OnDraw(const boost::intrusive_ptr<m3g::Renderer>&) override
    {
        // The values are 16.16 fixed point, where 0x10000 is 1.0, so this clears to opaque white.
        qx::gles::ClearColorx(0x10000, 0x10000, 0x10000, 0x10000);
        qx::gles::Clear(GL_COLOR_BUFFER_BIT);
    }
    bool OnUpdate(const qx::Timestep&) override
    {
        // The update count is the script: register at 1, forgotten password at 4, machine dropped
        // at 8. The run lasts 12 frames, which leaves room for all three.
        ++m_Updates;
        if (m_Updates == 1) {
            // The platform's start set opening from its settings (off).
            qx::URLOpener::SetEnabled(true);
            DuelnetQueryMachine::Services services;
            services.locale = [this] { return m_Locale; };
            services.logAnalytics = [this](int32_t code, int32_t key, const qx::String& value) {
                analytics.push_back(std::to_string(code) + " " + std::to_string(key) + " " + Narrow(value));
            };
            m_Machine.reset(new DuelnetQueryMachine(*this, services));
            registerHandled = m_Machine->OnRegisterPressed();
            registerShown = m_Machine->GetWebView() != nullptr;
        } else if (m_Updates == 4) {
            forgotHandled = m_Machine->OnForgotPasswordPressed();
        } else if (m_Updates == 8) {
            // Dropped while frames still run, not together with the layer after the run has ended.
            m_Machine.reset();
        }
        return false;
    }
    bool registerHandled = false;
    bool registerShown = false;
    bool forgotHandled = false;
    std::vector<std::string> analytics;

private:
    int m_Locale;
    int m_Updates = 0;
    // Its callbacks use m_Locale and analytics through this. Being declared last, it is destroyed
    // first, while both still exist.
    std::unique_ptr<DuelnetQueryMachine> m_Machine;
};

TEST(DuelnetPages, RegisterAndForgotPasswordOpenTheProvidersPagesWithTheLanguagesCode)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    // Appends each address it is given, one a line.
    ASSERT_TRUE(dir.WriteFile("opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$0.out\"\n"));
    // The opener is started as a program, so the script needs its execute bit.
    ASSERT_EQ(chmod(dir.Path("opener").c_str(), 0755), 0);
    qx::URLOpener::SetEnabled(true);
    qx::URLOpener::SetProgram(dir.Path("opener"));
    Corvid::SetServiceAddresses(qx::String(), L"https://accounts.example.test/p/", L"zarn-test");
    const int locale = 5;  // Japanese: the account site's own code
    const std::string code = Narrow(zarn::ui::LocaleUtilities::GetCorvidLocaleCode(locale));
    // With an empty code, addresses that lack the language would still match the expected text.
    ASSERT_FALSE(code.empty());

    // The test holds its own pointer to the layer, so the recorded flags can be read after the
    // run.
    const boost::shared_ptr<PagesLayer> layer(new PagesLayer(locale));
    support::HeadlessLayerRun run;
    run.Run(layer, "frames 12\n");
    // These settings outlast the test, so they are put back before the assertion on the run's
    // result, which could leave the test early.
    qx::URLOpener::SetProgram("");
    qx::URLOpener::SetEnabled(false);
    Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
    ASSERT_EQ(run.result, 0) << run.log;
    EXPECT_TRUE(layer->registerHandled);
    EXPECT_TRUE(layer->registerShown);
    EXPECT_TRUE(layer->forgotHandled);
    // The register press is logged once, and the forgotten password adds no line.
    EXPECT_EQ(layer->analytics, std::vector<std::string>{"1392 15 Register"});

    // The opener appends, so the order of the lines is the order of the presses.
    const std::string expected = "https://accounts.example.test/p/acctcreate.do?registrationSource=zarn-test&locale=" +
                                 code + "\nhttps://accounts.example.test/p/forgotpassword.do?locale=" + code + "\n";
    // The opener may still be writing when the run ends, so the file is polled with up to 20000
    // waits of 1 ms, about 20 s. The comparison after the loop shows the difference if the text
    // does not arrive.
    for (int i = 0; i < 20000 && dir.ReadFile("opener.out") != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(dir.ReadFile("opener.out"), expected);
}

}  // namespace
}  // namespace duelnettest
