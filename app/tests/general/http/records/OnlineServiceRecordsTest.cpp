/*
 * Runs a SaveGame over a temporary folder, with a Duelnet and a Corvid attached through
 * OnlineServiceRecords, and checks what ends up in the save file, the credential store and the
 * log. The fixture mounts the folder's documents as /var, and Open() then builds the save and
 * hands it the records, so a test that needs an earlier save must write it before that call. After
 * that a test changes the services in memory, saves, and reads the result back through a fresh
 * Database, so nothing cached in the SaveGame can hide a missing write.
 */
#include "general/http/records/OnlineServiceRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "general/http/CredentialStore.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/duelnet/Duelnet.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "support/Captured.h"
#include "support/TempDir.h"
#include "zarn/save/SaveGame.h"

namespace {

using general::http::CredentialStore;
using general::http::OnlineServiceRecords;
using general::http::corvid::Corvid;
using general::http::corvid::PersonaDetails;
using general::http::corvid::SessionDetails;
using general::http::duelnet::Duelnet;
using general::http::duelnet::DuelnetUtilities;
using qx::serialization::Array;
using qx::serialization::Database;
using qx::serialization::Object;

// A path inside the VFS. With /var mounted on the documents folder it lands in
// documents/zarn_save.sb, which ReadBack() opens by its real path, so the two names and the mount
// must change together.
const qx::String kSavePath = L"/var/zarn_save.sb";

// Every log channel on for a scope, as the debug menu's switches would
// leave them at worst; back as they were afterwards.
class AllChannelsOn {
public:
    AllChannelsOn()
    {
        qx::log::LogBuffer::ForEachChannel([this](qx::log::LogBuffer& channel) {
            // Remembers just the channels that were off, so the destructor turns those off again
            // and leaves the ones that were already on.
            if (!channel.IsEnabled())
                m_Off.push_back(&channel);
            channel.SetEnabled(true);
        });
    }
    ~AllChannelsOn()
    {
        for (qx::log::LogBuffer* channel : m_Off)
            channel->SetEnabled(false);
    }

private:
    // Pointers to channels this object does not own; they must still exist when the scope ends.
    std::vector<qx::log::LogBuffer*> m_Off;
};

// The text in the encodings a file or a log could hold it in.
std::vector<std::string> Encodings(const std::string& ascii)
{
    std::string utf16, utf32;
    for (char c : ascii) {
        // The braces pick the initializer-list constructor, which keeps the zero bytes: 'T'
        // becomes 54 00 here and 54 00 00 00 below, both little-endian.
        utf16 += std::string{c, '\0'};
        utf32 += std::string{c, '\0', '\0', '\0'};
    }
    return {ascii, utf16, utf32};
}

// A plain search of the raw bytes, so a secret is found wherever it sits in the file, parsed or
// not. An empty haystack passes, so a caller must make sure that there was something to search.
void ExpectAbsent(const std::string& haystack, const std::string& secret, const char* where)
{
    for (const std::string& form : Encodings(secret))
        EXPECT_EQ(haystack.find(form), std::string::npos) << secret << " in " << where;
}

// The save game over a documents folder in a private temporary folder, with
// the two services' records over a credential store beside it.
class OnlineServiceRecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        // The VFS is shared by the whole process. Without this a mount left by an earlier test
        // could still lead /var into that test's folder.
        qx::VFS::GetVFS()->Clear();
        ASSERT_TRUE(m_Dir.MakeDirectory("documents"));
        qx::VFS::GetVFS()->Mount(qx::Platform::GetPlatform().GetFileSystem(), m_Dir.WidePath("documents"), L"/var",
                                 qx::VFS::ReadWrite);
        // Fills in the event IDs before Open() attaches the records, though after m_Duelnet was
        // constructed, since fixture members are built before SetUp() runs.
        DuelnetUtilities::PopulateEventIDs();
    }
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Kept apart from SetUp() so that a test can first put a file at kSavePath. Once this returns,
    // the records found in that file are expected to be in the services.
    void Open()
    {
        m_Save.reset(new zarn::save::SaveGame(kSavePath));
        m_Save->AddServiceRecords(&m_Records);
    }

    // The save file as a fresh database reads it.
    boost::shared_ptr<Database> ReadBack() const
    {
        const std::string bytes = m_Dir.ReadFile("documents/zarn_save.sb", "");
        const boost::shared_ptr<Database> database = boost::make_shared<Database>();
        // EXPECT, because a fatal assertion cannot return from a function with a result. The
        // database is handed back even when loading failed, and the checks of the caller then run
        // on it.
        EXPECT_TRUE(database->LoadFromMemory(bytes.data(), bytes.size()));
        return database;
    }

    // The order of these members matters: the store takes its path from m_Dir, m_Corvid takes the
    // store, and m_Records takes the addresses of both services.
    qx::testsupport::TempDir m_Dir;
    boost::shared_ptr<CredentialStore> m_Store = boost::make_shared<CredentialStore>(m_Dir.Path("data/credentials"));
    Duelnet m_Duelnet;
    Corvid m_Corvid{m_Store};
    OnlineServiceRecords m_Records{&m_Duelnet, &m_Corvid};
    // Null until Open(). It is declared last so that it is destroyed first, before the records it
    // was given by raw pointer.
    std::unique_ptr<zarn::save::SaveGame> m_Save;
};

TEST_F(OnlineServiceRecordsTest, AnEmptySaveHoldsTheFortyEightEventsAndTheDefaultAccount)
{
    Open();
    ASSERT_TRUE(m_Save->Save(kSavePath));
    const boost::shared_ptr<Database> saved = ReadBack();
    const Array stats = saved->GetRoot().Get<Array>(qx::String(L"EventStats"));
    ASSERT_EQ(stats.Size(), 48);
    for (int i = 0; i < stats.Size(); ++i) {
        const Object e = stats.Get<Object>(i);
        // The IDs run without a gap in array order, from 2000001 at i = 0 to 2000048 at i = 47.
        EXPECT_EQ(e.Get<int>(qx::String(L"EventID"), 0), 2000001 + i);
        // The fallbacks from here on differ from the expected values, so a field missing from the
        // record fails the test: an absent VehicleID would read as 9, not 0.
        EXPECT_EQ(e.Get<int>(qx::String(L"VehicleID"), 9), 0);
        EXPECT_EQ(e.Get<int>(qx::String(L"RaceValue"), 9), -1);
        EXPECT_EQ(e.Get<int>(qx::String(L"Attempts"), 9), 0);
        EXPECT_EQ(e.Get<int>(qx::String(L"Stars"), 9), -1);
        EXPECT_TRUE(e.Get<bool>(qx::String(L"Uploaded"), false));
        EXPECT_FALSE(e.Get<bool>(qx::String(L"IsSpeedtrap"), true));
    }
    const Object account = saved->GetRoot().Get<Object>(qx::String(L"CorvidPersistentData"));
    ASSERT_FALSE(account.IsNull());
    EXPECT_EQ(account.Get<qx::String>(qx::String(L"PCLoginToken"), L"<none>"), L"");
    EXPECT_EQ(account.Get<long long>(qx::String(L"PersonaID"), 9), -1);
    EXPECT_FALSE(account.Get<bool>(qx::String(L"IsTiedToAccount"), true));
    EXPECT_EQ(account.Get<int>(qx::String(L"IgnoredCount"), 9), 0);
}

TEST_F(OnlineServiceRecordsTest, ALoginsSecretsReachNeitherTheSaveNorAnyLog)
{
    // Made before the capture starts, so the whole login and sign-out run at the fullest logging
    // and the search of the log is as strict as it can be.
    const AllChannelsOn channels;
    std::string saveBytes;
    const std::string log = qx::testsupport::CapturedStderr([&] {
        Open();
        m_Corvid.SetSessionDetails(
            boost::make_shared<SessionDetails>(L"TOK-9f3", L"SK-77", L"driver@example.invalid", 11, 12));
        m_Corvid.SetPersonaDetails(boost::make_shared<PersonaDetails>(L"Driver", 42));
        m_Corvid.OnCorvidQuerySuccessful();
        // A failed ASSERT leaves the lambda but not the test. saveBytes then stays empty, and the
        // check after the capture stops the test before the searches could pass on nothing.
        ASSERT_TRUE(m_Save->Save(kSavePath));
        // Copied now because the save after signing out goes to the same path.
        saveBytes = m_Dir.ReadFile("documents/zarn_save.sb", "");
        // The credential lives beside, not in, the documents folder.
        EXPECT_EQ(m_Dir.Permissions("data/credentials"), 0700);
        // Read and write for the owner and nothing for group or others; the folder above adds just
        // the owner's right to enter it.
        EXPECT_EQ(m_Dir.Permissions("data/credentials/PCLoginToken"), 0600);
        EXPECT_EQ(m_Dir.ListSorted("documents").find("PCLoginToken"), std::string::npos);

        // Signing out: the erase, then the save the screens make.
        m_Corvid.ErasePersistentData();
        // The services are erased one by one here, while the progress reset test goes through
        // SaveGame::Reset(). The token file must be gone before the next save, so its removal
        // cannot depend on that save.
        m_Duelnet.EraseEventStats();
        EXPECT_FALSE(m_Dir.Exists("data/credentials/PCLoginToken"));
        ASSERT_TRUE(m_Save->Save(kSavePath));
    });
    ASSERT_FALSE(saveBytes.empty());
    for (const char* secret : {"TOK-9f3", "SK-77", "driver@example.invalid"}) {
        ExpectAbsent(saveBytes, secret, "the first save");
        ExpectAbsent(m_Dir.ReadFile("documents/zarn_save.sb", ""), secret, "the save after signing out");
        ExpectAbsent(log, secret, "the log");
    }
    // The temporary database lives to the end of the full expression, which is long enough for a
    // chained read. The login had set the persona to 42, so -1 shows that the erase reached the
    // file.
    EXPECT_EQ(ReadBack()->GetRoot().Get<Object>(qx::String(L"CorvidPersistentData")).Get<long long>(
                  qx::String(L"PersonaID"), 9),
              -1);
}

TEST_F(OnlineServiceRecordsTest, ALegacyTokenInTheSaveMovesToTheStoreAndLeavesTheFile)
{
    {
        // Written through a bare Database, because a save made by the records would leave the
        // token text out. The block ends before Open(), so the file is complete and this database
        // gone when the SaveGame starts.
        Database old;
        const Object account = old.CreateObject();
        account.Set(qx::String(L"PCLoginToken"), qx::String(L"OLD-5c1"));
        // The suffix makes this a long long, the type PersonaID is read back as.
        account.Set(qx::String(L"PersonaID"), 42LL);
        account.Set(qx::String(L"IsTiedToAccount"), true);
        account.Set(qx::String(L"IgnoredCount"), 1);
        old.GetRoot().Set(qx::String(L"CorvidPersistentData"), account);
        ASSERT_TRUE(old.Save(kSavePath));
    }
    Open();
    EXPECT_EQ(m_Corvid.GetPersistentPCLoginToken(), L"OLD-5c1");
    EXPECT_TRUE(m_Corvid.IsTiedToAccount());
    qx::String stored;
    // Asks the store itself, and before any Save(), so the move cannot be put off until the next
    // write.
    ASSERT_TRUE(m_Store->Fetch(qx::String(L"PCLoginToken"), stored));
    EXPECT_EQ(stored, L"OLD-5c1");

    ASSERT_TRUE(m_Save->Save(kSavePath));
    ExpectAbsent(m_Dir.ReadFile("documents/zarn_save.sb", ""), "OLD-5c1", "the next save");
    // The handle reads through the database it came from: keep it.
    const boost::shared_ptr<Database> saved = ReadBack();
    const Object account = saved->GetRoot().Get<Object>(qx::String(L"CorvidPersistentData"));
    EXPECT_EQ(account.Get<qx::String>(qx::String(L"PCLoginToken"), L"<none>"), L"");
    // The token alone is moved out; the persona from the old file survives the round trip.
    EXPECT_EQ(account.Get<long long>(qx::String(L"PersonaID"), 9), 42);
}

TEST_F(OnlineServiceRecordsTest, AProgressResetErasesBothServicesAndSaves)
{
    Open();
    m_Corvid.SetSessionDetails(boost::make_shared<SessionDetails>(L"TOK-9f3", L"SK-77", L"", 1, 2));
    m_Corvid.SetPersonaDetails(boost::make_shared<PersonaDetails>(L"Driver", 42));
    m_Corvid.SetFriendCount(4);
    // Event 2000003 is the third, found at index 2 of the saved array. Any value but the default
    // -1 would do to show that the reset clears it.
    m_Duelnet.GetEventDetailsFromDatabase(static_cast<general::http::duelnet::DuelnetEventID>(2000003))->m_RaceValue =
        5000;
    // Puts the progress on disk first, so the reset has to replace stored values and not merely
    // fail to write new ones.
    ASSERT_TRUE(m_Save->Save(kSavePath));
    // No Save() follows, so what is read back next must have been written by Reset() itself.
    ASSERT_TRUE(m_Save->Reset(true, false));
    const boost::shared_ptr<Database> saved = ReadBack();
    const Object third = saved->GetRoot().Get<Array>(qx::String(L"EventStats")).Get<Object>(2);
    EXPECT_EQ(third.Get<int>(qx::String(L"RaceValue"), 9), -1);
    EXPECT_EQ(saved->GetRoot().Get<Object>(qx::String(L"CorvidPersistentData")).Get<long long>(
                  qx::String(L"PersonaID"), 9),
              -1);
    EXPECT_FALSE(m_Dir.Exists("data/credentials/PCLoginToken"));
    // The friend count is no part of what a reset erases and keeps the value set above.
    EXPECT_EQ(m_Corvid.GetFriendCount(), 4);
}

}  // namespace
