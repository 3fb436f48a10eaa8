/*
 * Checks the account state that Corvid holds in memory, what it writes to the save database and
 * what it puts in the credential store instead. The fixture tests drive a Corvid through its
 * setters, load and save, then compare the getters, the CorvidPersistentData record and the token
 * file in a temporary directory. Time comes from a variable that the tests change, so the edges of
 * the login window can be hit to the millisecond. The last test covers the service addresses,
 * which are static and therefore cleared both before and after it.
 */
#include "general/http/corvid/Corvid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <boost/make_shared.hpp>

#include "general/http/CredentialStore.h"
#include "qx/Platform.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/TempDir.h"

namespace {

using general::http::CredentialStore;
using general::http::corvid::Corvid;
using general::http::corvid::PersonaDetails;
using general::http::corvid::SessionDetails;
using qx::serialization::Database;
using qx::serialization::Object;

// In milliseconds, and far enough from zero that a clock set back by one is still an ordinary
// reading.
constexpr uint64_t kStart = 1700000000000ULL;

// What the save's account record holds, field by field.
struct Record {
    std::string token;
    long long persona;
    bool tied;
    int ignored;
};

Record ReadRecord(Database& database)
{
    const Object record = database.GetRoot().Get<Object>(qx::String(L"CorvidPersistentData"));
    // The fallbacks differ from a new record's defaults, which are an empty token, -1, false and
    // 0. A field that is missing or has another type therefore shows up as a mismatch instead of
    // passing for a default.
    return Record{qx::StringToStdString(record.Get<qx::String>(qx::String(L"PCLoginToken"), L"<none>")),
                  record.Get<long long>(qx::String(L"PersonaID"), 99LL),
                  record.Get<bool>(qx::String(L"IsTiedToAccount"), true),
                  record.Get<int>(qx::String(L"IgnoredCount"), 99)};
}

void ExpectRecord(Database& database, const Record& expected)
{
    const Record got = ReadRecord(database);
    EXPECT_EQ(got.token, expected.token);
    EXPECT_EQ(got.persona, expected.persona);
    EXPECT_EQ(got.tied, expected.tied);
    EXPECT_EQ(got.ignored, expected.ignored);
}

// Token and session key are separate: the token outlives the session and is stored, while SK-77 is
// what GetSessionKey returns as long as the session is set.
boost::shared_ptr<SessionDetails> Session(const wchar_t* token = L"TOK-9f3")
{
    return boost::make_shared<SessionDetails>(token, L"SK-77", L"driver@example.invalid", 501, 502);
}

boost::shared_ptr<PersonaDetails> Persona(long long id = 42)
{
    return boost::make_shared<PersonaDetails>(L"Driver", id);
}

// An account of its own over a private store, on a clock the test feeds.
class CorvidTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        // The lambda reads m_Now at each call, so a test moves the clock just by assigning to it.
        qx::Platform::GetPlatform().SetTimeSource([this] { return m_Now; });
    }
    // The installed source points at this fixture and must not outlive it.
    void TearDown() override { qx::Platform::GetPlatform().SetTimeSource(boost::function<uint64_t()>()); }

    // Asks the store itself, not Corvid. A token that is not there counts as a test failure, so
    // tests that expect none look for the file instead.
    qx::String StoredToken() const
    {
        qx::String token;
        EXPECT_TRUE(m_Store->Fetch(qx::String(L"PCLoginToken"), token));
        return token;
    }

    // The order of these members matters: the store needs the directory's path and Corvid needs
    // the store. They are built from top to bottom and destroyed in reverse, so the directory
    // outlives both.
    qx::testsupport::TempDir m_Dir;
    boost::shared_ptr<CredentialStore> m_Store = boost::make_shared<CredentialStore>(m_Dir.Path("credentials"));
    Corvid m_Corvid{m_Store};
    boost::shared_ptr<Database> m_Database = boost::make_shared<Database>();
    uint64_t m_Now = kStart;
};

TEST_F(CorvidTest, AFreshDatabaseGetsTheDefaultRecordAndNobodyIsSignedIn)
{
    m_Corvid.LoadPersistentData(m_Database);
    // No save has run yet, so the load itself must have written this record.
    ExpectRecord(*m_Database, Record{"", -1, false, 0});
    EXPECT_EQ(m_Corvid.GetPersonaID(), -1);
    EXPECT_FALSE(m_Corvid.IsTiedToAccount());
    EXPECT_FALSE(m_Corvid.IsLoggedIn());
    EXPECT_FALSE(m_Corvid.Blocked());
    EXPECT_TRUE(m_Corvid.GetSessionKey().empty());
    EXPECT_TRUE(m_Corvid.GetPersistentPCLoginToken().empty());
    // Loading without a token leaves the disk alone: not even the store's directory is created.
    EXPECT_FALSE(m_Dir.Exists("credentials"));
}

TEST_F(CorvidTest, LoggedInForLessThanFiveMinutesAfterTheLastAnswer)
{
    m_Corvid.SetSessionDetails(Session());
    m_Corvid.SetPersonaDetails(Persona());
    m_Corvid.OnCorvidQuerySuccessful();
    EXPECT_EQ(m_Corvid.GetLastSuccessfulQueryTime(), kStart);
    // Offsets from the last answer in milliseconds. The window is open at its far end: an age of
    // 299999 still counts as logged in, 300000 no longer does.
    const struct {
        long long offset;
        bool loggedIn;
    } cases[] = {{0, true}, {1, true}, {299999, true}, {300000, false}, {300001, false},
                 // A clock that went back gives a huge age.
                 {-1, false}};
    for (const auto& c : cases) {
        // The cast turns -1 into the largest 64-bit value and the sum wraps round to kStart - 1,
        // which is how one unsigned expression covers the row before the start.
        m_Now = kStart + static_cast<uint64_t>(c.offset);
        EXPECT_EQ(m_Corvid.IsLoggedIn(), c.loggedIn) << c.offset;
    }
    // Stale, the key is still handed out.
    EXPECT_EQ(m_Corvid.GetSessionKey(), L"SK-77");
    // A new answer renews the window.
    m_Now = kStart + 400000;
    m_Corvid.OnCorvidQuerySuccessful();
    EXPECT_TRUE(m_Corvid.IsLoggedIn());
}

TEST_F(CorvidTest, ASessionAloneOrAPersonaAloneIsNotLoggedIn)
{
    // Before any answer, even on a clock that starts at 0.
    m_Corvid.SetSessionDetails(Session());
    m_Corvid.SetPersonaDetails(Persona());
    // At 0 and 1000 a last answer time of zero would look recent, so the age alone cannot decide.
    // That no answer has come yet has to count as well.
    for (uint64_t now : {uint64_t(0), uint64_t(1000), kStart}) {
        m_Now = now;
        EXPECT_FALSE(m_Corvid.IsLoggedIn()) << now;
    }
    // This clears both details. The answer recorded next is recent, so from here on only the
    // missing session or persona can keep the state logged out.
    m_Corvid.ResetCurrentSession();
    m_Now = kStart;
    m_Corvid.OnCorvidQuerySuccessful();
    m_Corvid.SetSessionDetails(Session());
    EXPECT_FALSE(m_Corvid.IsLoggedIn());
    m_Corvid.SetPersonaDetails(Persona());
    EXPECT_TRUE(m_Corvid.IsLoggedIn());
    // An empty pointer ends the session and takes the key with it, although the persona is still
    // set and the answer is still fresh.
    m_Corvid.SetSessionDetails(boost::shared_ptr<SessionDetails>());
    EXPECT_FALSE(m_Corvid.IsLoggedIn());
    EXPECT_TRUE(m_Corvid.GetSessionKey().empty());
}

TEST_F(CorvidTest, DismissedPromptsBlockFromTheSecondUntilTheNextLogin)
{
    EXPECT_FALSE(m_Corvid.Blocked());
    m_Corvid.LoginIgnored();
    EXPECT_FALSE(m_Corvid.Blocked());
    // The second dismissal is the one that blocks: a count of 1 is still let through.
    m_Corvid.LoginIgnored();
    EXPECT_TRUE(m_Corvid.Blocked());
    // An empty session keeps the count and the token.
    m_Corvid.SetSessionDetails(Session(L"FIRST"));
    // The login just above put the count back to 0, so it takes two more dismissals to block
    // again.
    m_Corvid.LoginIgnored();
    m_Corvid.LoginIgnored();
    m_Corvid.SetSessionDetails(boost::shared_ptr<SessionDetails>());
    EXPECT_TRUE(m_Corvid.Blocked());
    EXPECT_EQ(m_Corvid.GetPersistentPCLoginToken(), L"FIRST");
    // A login resets it and takes the new token over.
    m_Corvid.SetSessionDetails(Session(L"SECOND"));
    EXPECT_FALSE(m_Corvid.Blocked());
    EXPECT_EQ(m_Corvid.GetIgnoredCount(), 0);
    EXPECT_EQ(m_Corvid.GetPersistentPCLoginToken(), L"SECOND");
}

TEST_F(CorvidTest, APersonaTiesTheDeviceAndOnlyAnEraseUnties)
{
    m_Corvid.SetPersonaDetails(Persona(77));
    EXPECT_TRUE(m_Corvid.IsTiedToAccount());
    EXPECT_EQ(m_Corvid.GetPersonaID(), 77);
    // Clearing the details leaves the id and the tie, which are kept apart from them because they
    // go into the save.
    m_Corvid.SetPersonaDetails(boost::shared_ptr<PersonaDetails>());
    EXPECT_TRUE(m_Corvid.IsTiedToAccount());
    EXPECT_EQ(m_Corvid.GetPersonaID(), 77);

    // Everything is filled in first, so the checks after the reset can tell what it drops from
    // what it keeps.
    m_Corvid.SetSessionDetails(Session());
    m_Corvid.SetPersonaDetails(Persona(77));
    m_Corvid.SetFriendCount(5);
    m_Corvid.OnCorvidQuerySuccessful();
    m_Corvid.ResetCurrentSession();
    // The reset ends only the session and the persona details. The tie, the friend count, the
    // answer time and the token remain.
    EXPECT_FALSE(m_Corvid.GetSessionDetails());
    EXPECT_FALSE(m_Corvid.GetPersonaDetails());
    EXPECT_TRUE(m_Corvid.IsTiedToAccount());
    EXPECT_EQ(m_Corvid.GetFriendCount(), 5);
    EXPECT_EQ(m_Corvid.GetLastSuccessfulQueryTime(), kStart);
    EXPECT_EQ(m_Corvid.GetPersistentPCLoginToken(), L"TOK-9f3");
}

TEST_F(CorvidTest, TheTokenGoesToThePrivateStoreAndTheSaveFieldStaysEmpty)
{
    m_Corvid.LoadPersistentData(m_Database);
    m_Corvid.SetSessionDetails(Session());
    m_Corvid.SetPersonaDetails(Persona(42));
    m_Corvid.LoginIgnored();
    m_Corvid.SavePersistentData(m_Database);
    // The count of 1 is the single dismissal after the login. The token field is written empty
    // although a token is known.
    ExpectRecord(*m_Database, Record{"", 42, true, 1});
    EXPECT_EQ(StoredToken(), L"TOK-9f3");
    // Octal modes: the owner alone may enter the directory and read or write the file.
    EXPECT_EQ(m_Dir.Permissions("credentials"), 0700);
    EXPECT_EQ(m_Dir.Permissions("credentials/PCLoginToken"), 0600);

    // The next start reads it back from the store.
    Corvid next(m_Store);
    next.LoadPersistentData(m_Database);
    // The record's token field is empty, so the value has to come from the store.
    EXPECT_EQ(next.GetPersistentPCLoginToken(), L"TOK-9f3");
    EXPECT_EQ(next.GetPersonaID(), 42);
    EXPECT_TRUE(next.IsTiedToAccount());
    EXPECT_EQ(next.GetIgnoredCount(), 1);
    // Neither session nor persona comes back: the next query logs in.
    EXPECT_FALSE(next.GetSessionDetails());
    EXPECT_FALSE(next.IsLoggedIn());
}

TEST_F(CorvidTest, SigningOutRemovesTheStoredTokenAtOnceAndSavesTheDefaults)
{
    m_Corvid.SetSessionDetails(Session());
    m_Corvid.SetPersonaDetails(Persona(42));
    m_Corvid.SetFriendCount(3);
    m_Corvid.SavePersistentData(m_Database);
    // Without this, the check after the erase would also pass if the file had never been written.
    ASSERT_TRUE(m_Dir.Exists("credentials/PCLoginToken"));

    m_Corvid.ErasePersistentData();
    // Before any save: a save that is disabled or fails keeps nothing alive.
    EXPECT_FALSE(m_Dir.Exists("credentials/PCLoginToken"));
    EXPECT_FALSE(m_Corvid.GetSessionDetails());
    EXPECT_FALSE(m_Corvid.GetPersonaDetails());
    EXPECT_TRUE(m_Corvid.GetPersistentPCLoginToken().empty());

    // The record still holds persona 42 and the tie from the first save; this save must overwrite
    // them with the defaults.
    m_Corvid.SavePersistentData(m_Database);
    ExpectRecord(*m_Database, Record{"", -1, false, 0});
    // The friend count is not part of the record, and erasing leaves it as it was.
    EXPECT_EQ(m_Corvid.GetFriendCount(), 3);
}

TEST_F(CorvidTest, ATokenAnOldSaveHoldsMovesIntoTheStore)
{
    // Built by hand, because SavePersistentData leaves the token field empty and so cannot produce
    // a record like this.
    const Object record = m_Database->CreateObject();
    record.Set(qx::String(L"PCLoginToken"), qx::String(L"OLD"));
    record.Set(qx::String(L"PersonaID"), 9LL);
    record.Set(qx::String(L"IsTiedToAccount"), true);
    record.Set(qx::String(L"IgnoredCount"), 0);
    m_Database->GetRoot().Set(qx::String(L"CorvidPersistentData"), record);
    // Whatever the store held before loses to the save's token.
    ASSERT_TRUE(m_Store->Store(qx::String(L"PCLoginToken"), qx::String(L"STALE")));

    m_Corvid.LoadPersistentData(m_Database);
    EXPECT_EQ(m_Corvid.GetPersistentPCLoginToken(), L"OLD");
    // The store has the token right after the load, before any save. Emptying the record first and
    // storing later could lose it in between.
    EXPECT_EQ(StoredToken(), L"OLD");
    EXPECT_EQ(m_Corvid.GetPersonaID(), 9);

    m_Corvid.SavePersistentData(m_Database);
    // After this save the token is in the store alone, while the persona and the tie from the
    // record carry over.
    ExpectRecord(*m_Database, Record{"", 9, true, 0});
    EXPECT_EQ(StoredToken(), L"OLD");
}

// A record whose fields are missing or of foreign types reads the loader's
// defaults: note a missing persona reads 0, where a new record holds -1.
TEST_F(CorvidTest, MissingOrForeignFieldsReadTheLoadersDefaults)
{
    const struct {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*fill)(const Object&);
        long long persona;
    } cases[] = {
        {"empty", [](const Object&) {}, 0},
        {"strings", [](const Object& o) {
             // Text is not converted: the string 12 reads as 0, not as 12. In the same way the
             // number 5 is no token, so the one in the store is used.
             o.Set(qx::String(L"PersonaID"), qx::String(L"12"));
             o.Set(qx::String(L"IsTiedToAccount"), qx::String(L"yes"));
             o.Set(qx::String(L"IgnoredCount"), qx::String(L"3"));
             o.Set(qx::String(L"PCLoginToken"), 5);
         }, 0},
    };
    ASSERT_TRUE(m_Store->Store(qx::String(L"PCLoginToken"), qx::String(L"KEPT")));
    for (const auto& c : cases) {
        const boost::shared_ptr<Database> database = boost::make_shared<Database>();
        const Object record = database->CreateObject();
        c.fill(record);
        database->GetRoot().Set(qx::String(L"CorvidPersistentData"), record);
        Corvid corvid(m_Store);
        // Gives the object a persona id of 5, a tie and a count of 1, so the load has to overwrite
        // them and cannot pass by leaving fresh values alone.
        corvid.SetPersonaDetails(Persona(5));
        corvid.LoginIgnored();
        corvid.LoadPersistentData(database);
        EXPECT_EQ(corvid.GetPersonaID(), c.persona) << c.name;
        EXPECT_FALSE(corvid.IsTiedToAccount()) << c.name;
        EXPECT_EQ(corvid.GetIgnoredCount(), 0) << c.name;
        EXPECT_EQ(corvid.GetPersistentPCLoginToken(), L"KEPT") << c.name;
        // The session state is not the loader's.
        EXPECT_TRUE(corvid.GetPersonaDetails()) << c.name;
    }
}

TEST_F(CorvidTest, ARecordThatIsNoObjectIsMadeAnewWithTheDefaults)
{
    m_Database->GetRoot().Set(qx::String(L"CorvidPersistentData"), 17);
    m_Corvid.LoadPersistentData(m_Database);
    ExpectRecord(*m_Database, Record{"", -1, false, 0});
    // A replaced record gives -1, whereas an object without the field gives 0, so callers can meet
    // either value when no persona is known.
    EXPECT_EQ(m_Corvid.GetPersonaID(), -1);
}

TEST(CorvidAddressesTest, PagesEndInTheLocaleParameterAndStayEmptyUntilSet)
{
    // Earlier tests in the same process may have left addresses behind. With no base set, the page
    // getters must give an empty string and not just their suffix.
    Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
    EXPECT_TRUE(Corvid::GetServerURL().empty());
    EXPECT_TRUE(Corvid::GetRegisterURL().empty());
    EXPECT_TRUE(Corvid::GetForgotPasswordURL().empty());
    Corvid::SetServiceAddresses(L"https://accounts.example.invalid/wal/", L"https://www.example.invalid/",
                                L"zarn");
    EXPECT_EQ(Corvid::GetServerURL(), L"https://accounts.example.invalid/wal/");
    // The third argument ends up as registrationSource on this page; the password page does not
    // carry it. Both stop right after the equals sign, so the locale can simply be appended.
    EXPECT_EQ(Corvid::GetRegisterURL(),
              L"https://www.example.invalid/acctcreate.do?registrationSource=zarn&locale=");
    EXPECT_EQ(Corvid::GetForgotPasswordURL(), L"https://www.example.invalid/forgotpassword.do?locale=");
    EXPECT_STREQ(Corvid::s_CorvidHeaderID, L"zarn-2011-iphone");
    // Later tests in this process would otherwise inherit these addresses.
    Corvid::SetServiceAddresses(qx::String(), qx::String(), qx::String());
}

}  // namespace
