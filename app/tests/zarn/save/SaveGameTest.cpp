/*
 * Drives SaveGame against real files in a temporary directory mounted at "/var", and checks both
 * what it reports and the bytes left on disk. A typical test plants the file, its ".bak" backup or
 * both, constructs a SaveGame (loading happens in the constructor), changes the root object,
 * saves, and reads the result back through a second SaveGame or a bare Database. Service records
 * and context hooks append to a journal string, so the order of calls is compared as text. The
 * mount table is shared by the whole process, so the fixture must mount before a SaveGame is made
 * and clears the table afterwards. The last tests cut writes short by a byte budget and by killing
 * a forked child.
 */
#include "zarn/save/SaveGame.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/FileInfo.h"
#include "qx/Platform.h"
#include "qx/VFS.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "support/SbBuilder.h"
#include "support/TempDir.h"
#include "zarn/gamedata/DeviceLocale.h"
#include "zarn/gamedata/Options.h"
#include "zarn/save/IServiceRecords.h"

namespace zarn {
namespace save {
namespace {

using qx::serialization::Database;
using qx::serialization::Object;

// The field that tells saves apart: tests put different points in the file and in its backup, so
// the number read back shows which of the two was loaded.
const wchar_t* const kPoints = L"RacerCareerPoints";
// A fixed locale, so the language the options store on a first run does not depend on the machine
// running the tests.
const zarn::gamedata::DeviceLocale kEnglishDevice{{"en_GB"}, "en_GB.UTF-8"};

// A service record that writes one field into its own sub-object of the
// root, and notes every call in a shared journal.
class RecordingRecords : public IServiceRecords {
public:
    // Both pointers are kept as given, so the key and the journal must outlive the record. Several
    // records share one journal, which makes their relative order visible.
    RecordingRecords(const wchar_t* key, std::string* journal) : m_Key(key), m_Journal(journal) {}

    // On a first run the root has no sub-object for this key, and the default 0 becomes the value.
    // Loading overwrites m_Value, so a test that wants to save a value sets it after adding the
    // record.
    void LoadRecords(const boost::shared_ptr<Database>& database) override
    {
        Note("load");
        // Kept for comparing identity with the save game's database; it does not keep the database
        // alive.
        m_Seen = database.get();
        m_Value = InternalRecord(*database).Get<int>(qx::String(L"Value"), 0);
    }
    void SaveRecords(const boost::shared_ptr<Database>& database) override
    {
        Note("save");
        Object record = InternalRecord(*database);
        // The first save creates the sub-object and hangs it under the root, where InternalRecord
        // finds it next time. Later saves update that same object.
        if (record.IsNull()) {
            record = database->CreateObject();
            database->GetRoot().Set(qx::String(m_Key), record);
        }
        record.Set(qx::String(L"Value"), m_Value);
    }
    // Clears the value in memory and leaves the database alone. The stored record changes at the
    // next SaveRecords, so a reset has to erase before it saves.
    void EraseRecords() override
    {
        Note("erase");
        m_Value = 0;
    }

    int m_Value = 0;
    Database* m_Seen = nullptr;

private:
    // Gives a null object while the root has no such field; SaveRecords relies on that to know
    // when to create one.
    Object InternalRecord(Database& database) const
    {
        return database.GetRoot().Get<Object>(qx::String(m_Key));
    }
    // Appends the key, a dot, the call and a space, as in "EventStats.load ". Expected journals
    // therefore end in a space.
    void Note(const char* what)
    {
        *m_Journal += qx::StringToStdString(m_Key) + "." + what + " ";
    }

    const wchar_t* m_Key;
    std::string* m_Journal;
};

// The real file system, with a budget of bytes that the crash-safe writes
// may carry: the write that would pass it fails as the real one does on a
// full disk (nothing of it reaches the target).
class BudgetFileSystem : public qx::PosixFileSystem {
public:
    // Refuses a whole write or passes it on whole. With a budget of 100, a write of 60 bytes goes
    // through and leaves 40; a second one of 60 is refused.
    bool WriteFileAtomically(const qx::String& path, const void* bytes, int count) override
    {
        if (m_Budget >= 0 && count > m_Budget) {
            // The rest of the budget is dropped with the refused write. Otherwise a smaller write
            // after it could still fit, and the disk would seem to have space again.
            m_Budget = 0;
            return false;
        }
        if (m_Budget >= 0)
            m_Budget -= count;
        // Counts the bytes passed on to the real file system, with or without a budget; refused
        // writes are not included.
        m_Written += count;
        return qx::PosixFileSystem::WriteFileAtomically(path, bytes, count);
    }

    // A negative budget switches the limit off, while 0 refuses any write that carries at least
    // one byte.
    int64_t m_Budget = -1;  // unlimited
    int64_t m_Written = 0;
};

// Gives the tests two views of one directory: SaveGame goes through the virtual path "/var", while
// m_Dir reads and plants the same files directly on disk.
class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.IsValid());
        MountVar(qx::Platform::GetPlatform().GetFileSystem());
    }
    // Leaves no mount pointing into this test's directory for the next test to pick up.
    void TearDown() override { qx::VFS::GetVFS()->Clear(); }

    // Clears before mounting, so a call in the middle of a test replaces the file system instead
    // of adding a second one for "/var". A SaveGame that already exists writes through the new one
    // from then on.
    void MountVar(const boost::shared_ptr<qx::IFileSystem>& fileSystem)
    {
        qx::VFS::GetVFS()->Clear();
        qx::VFS::GetVFS()->Mount(fileSystem, m_Dir.WidePath(), L"/var", qx::VFS::ReadWrite);
    }

    // The bytes of a save holding only the career points, written by a save
    // game beside the one under test.
    std::string SaveWithPoints(int points)
    {
        {
            SaveGame save(qx::String(L"/var/other.sb"));
            save.GetDatabase()->GetRoot().Set(qx::String(kPoints), points);
            EXPECT_TRUE(save.Save(save.GetFilePath()));
        }
        // Read before the file is unlinked. The separate name keeps the planted zarn_save files
        // untouched, so a test can build the contents of one while the other is already in place.
        const std::string bytes = m_Dir.ReadFile("other.sb");
        ::unlink(m_Dir.Path("other.sb").c_str());
        ::unlink(m_Dir.Path("other.sb.bak").c_str());
        return bytes;
    }

    // The ".bad" file goes too, or one left by an earlier case would pass for a file set aside in
    // this one. Names that do not exist are passed over, as the result of unlink is ignored.
    void RemoveSaves()
    {
        for (const char* name : {"zarn_save.sb", "zarn_save.sb.bak", "zarn_save.sb.bad"})
            ::unlink(m_Dir.Path(name).c_str());
    }

    // The career points of a file read straight from disk; -1 when it does
    // not read as a save.
    int PointsIn(const std::string& name)
    {
        // Goes round SaveGame on purpose: there is no fallback to the backup and nothing is
        // renamed, so looking at a file does not change what is tested. A result of 0 means a
        // readable save without points, unlike -1.
        const std::string bytes = m_Dir.ReadFile(name, "");
        Database database;
        if (bytes.empty() || !database.LoadFromMemory(bytes.data(), bytes.size()))
            return -1;
        return database.GetRoot().Get<int>(qx::String(kPoints), 0);
    }

    // A file with a good layout whose data section fails its checksum.
    static std::string BadChecksumFile()
    {
        support::SbBuilder::Fault fault;
        fault.flipChecksumBit = true;
        // The fault is given to the data section alone, so the header section before it stays
        // intact. Calls build the same bytes each time, which lets tests compare a file set aside
        // with a newly built one.
        const support::SbBuilder::Bytes bytes = support::SbBuilder()
                                                    .Section("OHDR", support::SbBuilder::HeaderRecord(4, 0))
                                                    .Section("DATA", support::SbBuilder::Bytes(8, 0), fault)
                                                    .Build();
        return std::string(bytes.begin(), bytes.end());
    }

    qx::testsupport::TempDir m_Dir;
};

TEST_F(SaveGameTest, AMissingSaveStartsEmptyAndASavedOneReadsBack)
{
    SaveGame first;
    EXPECT_FALSE(first.WasLoaded());
    ASSERT_NE(first.GetDatabase(), nullptr);
    EXPECT_EQ(std::wstring(L"/var/zarn_save.sb"), std::wstring(first.GetFilePath().c_str()));
    first.GetDatabase()->GetRoot().Set(qx::String(L"TutorialComplete"), true);
    int saved = 0;
    // The callback counts completed saves; one successful Save must call it exactly once.
    first.SetOnSaved([&saved] { ++saved; });
    ASSERT_TRUE(first.Save(first.GetFilePath()));
    EXPECT_EQ(1, saved);

    SaveGame second;
    EXPECT_TRUE(second.WasLoaded());
    EXPECT_FALSE(second.WasBackupLoaded());
    EXPECT_TRUE(second.GetDatabase()->GetRoot().Get<bool>(qx::String(L"TutorialComplete"), false));
}

TEST_F(SaveGameTest, ASaveThatIsNoDatabaseStartsEmptyAndIsSetAside)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"one byte", std::string("\x07", 1)},
        {"text", "this is not a save at all, only words"},
        {"bad checksum", BadChecksumFile()},
    };
    // No backup exists in these cases, so there is nothing to fall back on. They share one
    // directory, so from the second case on the damaged file must also replace the ".bad" file of
    // the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", c.bytes));
        SaveGame save;
        EXPECT_FALSE(save.WasLoaded());
        ASSERT_NE(save.GetDatabase(), nullptr);
        EXPECT_EQ(0, save.GetDatabase()->GetRoot().GetFieldCount());
        qx::FileInfo info;
        EXPECT_FALSE(qx::VFS::GetVFS()->GetFileInfo(qx::String(L"/var/zarn_save.sb"), info));
        EXPECT_EQ(c.bytes, m_Dir.ReadFile("zarn_save.sb.bad")) << "the damaged file is kept as it was";
    }
}

TEST_F(SaveGameTest, FirstRunSavesTheServiceRecordsInOrderAndHandsThemEveryLoad)
{
    std::string journal;
    RecordingRecords stats(L"EventStats", &journal);
    RecordingRecords account(L"CorvidPersistentData", &journal);
    {
        SaveGame save;
        save.AddServiceRecords(&stats);
        save.AddServiceRecords(&account);
        // Adding a record loads it at once, so a repeated or null entry that was accepted would
        // show up as an extra load in the journal or as a crash.
        save.AddServiceRecords(&stats);  // ignored
        save.AddServiceRecords(nullptr);
        EXPECT_EQ("EventStats.load CorvidPersistentData.load ", journal);
        EXPECT_EQ(save.GetDatabase(), stats.m_Seen) << "an empty database is handed over on a first run";
        stats.m_Value = 7;
        account.m_Value = 3;
        journal.clear();
        ASSERT_TRUE(save.Save(save.GetFilePath()));
        EXPECT_EQ("EventStats.save CorvidPersistentData.save ", journal);
    }

    // Reads the file with a bare Database, so the check does not rest on the loading code of the
    // class under test.
    Database file;
    const std::string bytes = m_Dir.ReadFile("zarn_save.sb");
    ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(7, file.GetRoot().Get<Object>(qx::String(L"EventStats")).Get<int>(qx::String(L"Value"), 0));
    EXPECT_EQ(3, file.GetRoot().Get<Object>(qx::String(L"CorvidPersistentData")).Get<int>(qx::String(L"Value"), 0));

    SaveGame reread;
    // Cleared first, so that the 7 below can have come from nowhere but the file.
    stats.m_Value = 0;
    journal.clear();
    reread.AddServiceRecords(&stats);
    EXPECT_EQ(7, stats.m_Value);
    EXPECT_EQ("EventStats.load ", journal);
}

TEST_F(SaveGameTest, ALoadedRootIsAFreshDeepCopyThatLaterSavesChange)
{
    {
        SaveGame save;
        Database& db = *save.GetDatabase();
        Object car = db.CreateObject();
        car.Set(qx::String(L"Colour"), 4);
        db.GetRoot().Set(qx::String(L"Car"), car);
        db.GetRoot().Set(qx::String(kPoints), 120);
        ASSERT_TRUE(save.Save(save.GetFilePath()));
    }
    const std::string written = m_Dir.ReadFile("zarn_save.sb");
    {
        SaveGame save;
        ASSERT_TRUE(save.WasLoaded());
        Object root = save.GetDatabase()->GetRoot();
        Object car = root.Get<Object>(qx::String(L"Car"));
        ASSERT_FALSE(car.IsNull());
        EXPECT_EQ(save.GetDatabase(), car.GetDatabase()) << "the nested object lives in the new database";
        EXPECT_EQ(4, car.Get<int>(qx::String(L"Colour"), 0));
        // The object is a handle into the database: setting a field changes the tree under the
        // root without storing the car there again, as the reread at the end confirms.
        car.Set(qx::String(L"Colour"), 9);
        root.Set(qx::String(kPoints), 121);
        EXPECT_EQ(written, m_Dir.ReadFile("zarn_save.sb")) << "nothing reaches the file before a save";
        ASSERT_TRUE(save.Save(save.GetFilePath()));
    }
    SaveGame reread;
    EXPECT_EQ(9, reread.GetDatabase()->GetRoot().Get<Object>(qx::String(L"Car")).Get<int>(qx::String(L"Colour"), 0));
    EXPECT_EQ(121, reread.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0));
}

TEST_F(SaveGameTest, TheFileOrItsBackupIsLoadedAndADamagedFileIsKeptAside)
{
    enum Kind { Missing, Good, Damaged };
    const struct {
        const char* name;
        Kind file;
        Kind backup;
        int points;  // -1: nothing loads
        bool fromBackup;
    } cases[] = {
        {"both missing", Missing, Missing, -1, false},
        {"good file, good backup", Good, Good, 20, false},
        {"good file, damaged backup", Good, Damaged, 20, false},
        {"damaged file, good backup", Damaged, Good, 10, true},
        {"missing file, good backup", Missing, Good, 10, true},
        {"damaged file, no backup", Damaged, Missing, -1, false},
        {"damaged file, damaged backup", Damaged, Damaged, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveSaves();
        // The backup carries 10 points and the file 20, so the points loaded name their source. A
        // missing file with a good backup, for example, must give 10, report the backup as loaded
        // and leave no ".bad" file.
        if (c.backup != Missing) {
            ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb.bak", c.backup == Good ? SaveWithPoints(10) : BadChecksumFile()));
        }
        if (c.file != Missing) {
            ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", c.file == Good ? SaveWithPoints(20) : BadChecksumFile()));
        }

        SaveGame save;
        EXPECT_EQ(c.points >= 0, save.WasLoaded());
        EXPECT_EQ(c.fromBackup, save.WasBackupLoaded());
        EXPECT_EQ(c.points >= 0 ? c.points : 0, save.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0));
        EXPECT_EQ(c.file == Damaged, m_Dir.Exists("zarn_save.sb.bad"));
        // Loading from the backup does not put the file back; the path stays empty until the next
        // save.
        EXPECT_EQ(c.file == Good, m_Dir.Exists("zarn_save.sb")) << "a damaged file is renamed";
        if (c.file == Damaged) {
            EXPECT_EQ(BadChecksumFile(), m_Dir.ReadFile("zarn_save.sb.bad"));
        }
    }
}

// A save cut short at any byte reads as itself (a cut between sections
// still reads) or gives way to the backup; it never reads as something else.
TEST_F(SaveGameTest, EveryTruncationLoadsTheFileOrItsBackup)
{
    const std::string whole = SaveWithPoints(20);
    const std::string backup = SaveWithPoints(10);
    // Runs from the empty file up to one byte short of the whole.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
        RemoveSaves();
        ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", whole.substr(0, size)));
        ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb.bak", backup));
        SaveGame save;
        // Holds at any cut, since the intact backup is there whenever the file is rejected.
        ASSERT_TRUE(save.WasLoaded());
        const int points = save.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0);
        if (save.WasBackupLoaded()) {
            EXPECT_EQ(10, points);
            EXPECT_EQ(whole.substr(0, size), m_Dir.ReadFile("zarn_save.sb.bad"));
        } else {
            // 20 means the points survived the cut. 0 means the remainder still read as a database
            // but had lost them.
            EXPECT_TRUE(points == 20 || points == 0) << points;
        }
    }
}

TEST_F(SaveGameTest, ABadChecksumSaveGivesWayToTheBackupWithItsCareerPoints)
{
    {
        SaveGame save;
        save.GetDatabase()->GetRoot().Set(qx::String(kPoints), 350);
        ASSERT_TRUE(save.Save(save.GetFilePath()));
        // The second save moves the first one's content to the backup, which leaves 350 in the
        // ".bak" file and 400 in the file itself.
        save.GetDatabase()->GetRoot().Set(qx::String(kPoints), 400);
        ASSERT_TRUE(save.Save(save.GetFilePath()));
    }
    EXPECT_EQ(350, PointsIn("zarn_save.sb.bak"));
    EXPECT_EQ(400, PointsIn("zarn_save.sb"));
    ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", BadChecksumFile()));

    SaveGame save;
    EXPECT_TRUE(save.WasBackupLoaded());
    EXPECT_EQ(350, save.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0));
    EXPECT_EQ(BadChecksumFile(), m_Dir.ReadFile("zarn_save.sb.bad"));
    EXPECT_FALSE(m_Dir.Exists("zarn_save.sb"));

    // The damaged file has been renamed, so this save finds no earlier file to turn into a backup.
    // The backup must keep its 350 instead of being emptied or replaced.
    save.GetDatabase()->GetRoot().Set(qx::String(kPoints), 360);
    ASSERT_TRUE(save.Save(save.GetFilePath()));
    EXPECT_EQ(350, PointsIn("zarn_save.sb.bak"));
    EXPECT_EQ(360, PointsIn("zarn_save.sb"));

    // A file damaged while the game runs is no backup either: it is set
    // aside and the good backup stays.
    ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", "overwritten by something else"));
    save.GetDatabase()->GetRoot().Set(qx::String(kPoints), 370);
    ASSERT_TRUE(save.Save(save.GetFilePath()));
    EXPECT_EQ(350, PointsIn("zarn_save.sb.bak"));
    EXPECT_EQ(370, PointsIn("zarn_save.sb"));
    // The ".bad" file left by the bad checksum above gives way to the newer damaged file.
    EXPECT_EQ("overwritten by something else", m_Dir.ReadFile("zarn_save.sb.bad"));
}

TEST_F(SaveGameTest, TheFileAndItsBackupArePrivateAndCarryNoCredential)
{
    SaveGame save;
    Database& db = *save.GetDatabase();
    Object account = db.CreateObject();
    account.Set(qx::String(L"PCLoginToken"), qx::String(L"token-4f1a9c"));
    account.Set(qx::String(L"Password"), qx::String(L"hunter2-secret"));
    // An ordinary field beside the credentials: it must survive, which shows that the record is
    // filtered field by field and not dropped as a whole.
    account.Set(qx::String(L"PersonaID"), static_cast<int64_t>(77));
    db.GetRoot().Set(qx::String(L"CorvidPersistentData"), account);
    ASSERT_TRUE(save.Save(save.GetFilePath()));
    // The first save has no earlier file to back up, so it takes a second one to produce the
    // ".bak" file examined below.
    ASSERT_TRUE(save.Save(save.GetFilePath()));

    for (const char* name : {"zarn_save.sb", "zarn_save.sb.bak"}) {
        SCOPED_TRACE(name);
        // Read and write for the owner, nothing for group or others.
        EXPECT_EQ(0600, m_Dir.Permissions(name));
        const std::string bytes = m_Dir.ReadFile(name);
        EXPECT_EQ(std::string::npos, bytes.find("token-4f1a9c"));
        EXPECT_EQ(std::string::npos, bytes.find("hunter2-secret"));
        Database file;
        ASSERT_TRUE(file.LoadFromMemory(bytes.data(), bytes.size()));
        const Object record = file.GetRoot().Get<Object>(qx::String(L"CorvidPersistentData"));
        EXPECT_TRUE(record.HasField(qx::String(L"PCLoginToken"))) << "the field stays, written empty";
        EXPECT_EQ(77, record.Get<int64_t>(qx::String(L"PersonaID"), 0));
    }
}

TEST_F(SaveGameTest, DisabledOrFailedSavesWriteNothingAndTellNoOne)
{
    SaveGame save;
    int saved = 0;
    save.SetOnSaved([&saved] { ++saved; });
    save.SetSavingDisabled(true);
    EXPECT_FALSE(save.Save(save.GetFilePath()));
    qx::FileInfo info;
    EXPECT_FALSE(qx::VFS::GetVFS()->GetFileInfo(save.GetFilePath(), info));
    save.SetSavingDisabled(false);
    // With saving enabled again, this fails for another reason: "/var" is the sole mount, so the
    // path belongs to no file system.
    EXPECT_FALSE(save.Save(qx::String(L"/nowhere/zarn_save.sb")));
    EXPECT_EQ(0, saved);
}

// The options are the real ones over the save game's database; the
// progression and achievements are journalled hooks.
class SaveGameOptionsTest : public SaveGameTest {
protected:
    // The save game loads in its constructor, so it is created here, after the base class has
    // mounted "/var", and not as a plain member.
    void SetUp() override
    {
        SaveGameTest::SetUp();
        m_Save.reset(new SaveGame);
        SaveGame* save = m_Save.get();
        // The options ask for the database through a function, so they work on whichever one the
        // save game holds at the time of the call.
        m_Options.reset(new zarn::gamedata::Options([save] { return save->GetDatabase(); }, kEnglishDevice));
        zarn::gamedata::Options* options = m_Options.get();
        SaveGameContext context;
        // Journals the call, then tells the options they have been written; this is what clears
        // their unsaved state after a successful save.
        context.m_OnSaved = [this, options] {
            m_Journal += "saved ";
            options->OnSaved();
        };
        context.m_AreOptionsUnsaved = [options] { return options->AreAnyValuesUnsaved(); };
        context.m_ResetOptions = [this, options] {
            m_Journal += "options ";
            options->ResetToDefault();
        };
        context.m_ResetProgression = [this, save] {
            m_Journal += "progression ";
            // Removes the field instead of writing 0. PointsIn reports 0 either way, as that is
            // its default for a readable save.
            save->GetDatabase()->GetRoot().Unset(qx::String(kPoints));
        };
        context.m_EraseAchievements = [this] { m_Journal += "erase-achievements "; };
        context.m_InitializeAchievements = [this] { m_Journal += "initialize-achievements "; };
        m_Save->SetContext(context);
        m_Save->AddServiceRecords(&m_Stats);
        m_Save->AddServiceRecords(&m_Account);
        // Adding the records has just journalled their loads; tests start from an empty journal.
        m_Journal.clear();
    }

    // Members are destroyed in reverse order, so the declaration order matters: the journal
    // outlives the records that point at it, the records outlive the save game they were added to,
    // and the save game outlives the options that ask it for its database.
    std::string m_Journal;
    RecordingRecords m_Stats{L"EventStats", &m_Journal};
    RecordingRecords m_Account{L"CorvidPersistentData", &m_Journal};
    std::unique_ptr<SaveGame> m_Save;
    std::unique_ptr<zarn::gamedata::Options> m_Options;
};

TEST_F(SaveGameOptionsTest, OptionsAreSavedOnlyWhileChangedAndMarkedOnlyAfterAWrite)
{
    // The first run stores the device's language, which is unsaved.
    ASSERT_TRUE(m_Options->AreAnyValuesUnsaved());
    EXPECT_TRUE(m_Save->SaveIfOptionsChanged(m_Save->GetFilePath()));
    EXPECT_FALSE(m_Options->AreAnyValuesUnsaved());
    // Nothing has changed since the save above, so false here means that no save was needed, not
    // that one failed.
    EXPECT_FALSE(m_Save->SaveIfOptionsChanged(m_Save->GetFilePath()));

    m_Options->m_MusicVolume.SetValue(0.25f);
    const std::string before = m_Dir.ReadFile("zarn_save.sb");
    m_Save->SetSavingDisabled(true);
    EXPECT_FALSE(m_Save->SaveIfOptionsChanged(m_Save->GetFilePath()));
    EXPECT_TRUE(m_Options->AreAnyValuesUnsaved()) << "a save that wrote nothing leaves them unsaved";
    m_Save->SetSavingDisabled(false);

    // A write that fails leaves them unsaved too; the next save tries again.
    boost::shared_ptr<BudgetFileSystem> full = boost::make_shared<BudgetFileSystem>();
    full->m_Budget = 0;
    // Swaps the file system under the existing save game, whose next write then meets a full disk.
    MountVar(full);
    EXPECT_FALSE(m_Save->SaveIfOptionsChanged(m_Save->GetFilePath()));
    EXPECT_TRUE(m_Options->AreAnyValuesUnsaved());
    EXPECT_EQ(before, m_Dir.ReadFile("zarn_save.sb"));
    // The mounted file system is the same object, so lifting its budget takes effect without
    // mounting again.
    full->m_Budget = -1;
    EXPECT_TRUE(m_Save->SaveIfOptionsChanged(m_Save->GetFilePath()));
    EXPECT_FALSE(m_Options->AreAnyValuesUnsaved());
    EXPECT_NE(before, m_Dir.ReadFile("zarn_save.sb"));
}

TEST_F(SaveGameOptionsTest, ResetWipesWhatItIsAskedToAndAlwaysSaves)
{
    const struct {
        const char* name;
        bool progress;
        bool options;
        // The exact order of calls: progress is wiped first, then the options, and the save comes
        // last so that the file holds the wiped state. Achievements are erased before the service
        // records and initialised after them.
        const char* journal;
    } cases[] = {
        {"nothing", false, false, "EventStats.save CorvidPersistentData.save saved "},
        {"progress", true, false,
         "progression erase-achievements EventStats.erase CorvidPersistentData.erase initialize-achievements "
         "EventStats.save CorvidPersistentData.save saved "},
        {"options", false, true, "options EventStats.save CorvidPersistentData.save saved "},
        {"both", true, true,
         "progression erase-achievements EventStats.erase CorvidPersistentData.erase initialize-achievements "
         "options EventStats.save CorvidPersistentData.save saved "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one save game, so what the previous reset wiped is set again before the
        // next.
        m_Save->GetDatabase()->GetRoot().Set(qx::String(kPoints), 500);
        m_Options->m_MusicVolume.SetValue(0.25f);
        m_Stats.m_Value = 5;
        m_Journal.clear();

        EXPECT_TRUE(m_Save->Reset(c.progress, c.options));
        EXPECT_EQ(c.journal, m_Journal);
        EXPECT_EQ(c.progress ? 0 : 500, PointsIn("zarn_save.sb"));
        SaveGame reread;
        // The default of -1 differs from 0.25, so where the options are kept, a missing field
        // fails the check too.
        const float music = reread.GetDatabase()->GetRoot().Get<float>(qx::String(L"MusicVolume"), -1.0f);
        if (c.options) {
            EXPECT_NE(0.25f, music);
        } else {
            EXPECT_EQ(0.25f, music);
        }
        const Object stats = reread.GetDatabase()->GetRoot().Get<Object>(qx::String(L"EventStats"));
        // With progress wiped, EraseRecords sets the 5 to 0 and the save stores that 0. A result
        // of -1 would mean the record was not written at all.
        EXPECT_EQ(c.progress ? 0 : 5, stats.Get<int>(qx::String(L"Value"), -1));
    }
}

TEST_F(SaveGameOptionsTest, AfterTheLowSpaceSwitchNoSaveOfTheRunReachesTheFile)
{
    ASSERT_TRUE(m_Save->Save(m_Save->GetFilePath()));
    const std::string before = m_Dir.ReadFile("zarn_save.sb");
    m_Save->SetSavingDisabled(true);
    m_Journal.clear();
    m_Options->m_MusicVolume.SetValue(0.5f);
    m_Save->GetDatabase()->GetRoot().Set(qx::String(kPoints), 900);

    EXPECT_FALSE(m_Save->Save(m_Save->GetFilePath()));
    EXPECT_FALSE(m_Save->SaveIfOptionsChanged(m_Save->GetFilePath()));
    EXPECT_FALSE(m_Save->Reset(false, false));
    EXPECT_FALSE(m_Save->Reset(true, true));
    EXPECT_EQ(before, m_Dir.ReadFile("zarn_save.sb"));
    // The resets may journal their wiping, so the check looks for "save", which matches both a
    // record's ".save " and the "saved " of the callback.
    EXPECT_EQ(std::string::npos, m_Journal.find("save")) << "nor are the service records or the options told";
    EXPECT_TRUE(m_Options->AreAnyValuesUnsaved());
}

// Crash safety ----------------------------------------------------------

TEST_F(SaveGameTest, AWriteThatFailsAtAnyByteLeavesTheOldOrTheNewSave)
{
    // How many bytes one save carries (the backup and the file).
    boost::shared_ptr<BudgetFileSystem> files = boost::make_shared<BudgetFileSystem>();
    MountVar(files);
    ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", SaveWithPoints(1)));
    // SaveWithPoints wrote through this file system too; its bytes are taken out so that the total
    // covers a single save.
    files->m_Written = 0;
    {
        SaveGame save;
        save.GetDatabase()->GetRoot().Set(qx::String(kPoints), 2);
        ASSERT_TRUE(save.Save(save.GetFilePath()));
    }
    const int64_t total = files->m_Written;
    ASSERT_GT(total, 0);
    const std::string oldFile = m_Dir.ReadFile("zarn_save.sb.bak");

    // Covers each possible point of failure. If the backup took 100 bytes and the file 110,
    // budgets 0 to 99 would stop the backup, 100 to 209 the file, and 210 would let both through.
    // Hence success is expected at the total alone.
    for (int64_t budget = 0; budget <= total; ++budget) {
        SCOPED_TRACE("fails after byte " + std::to_string(budget));
        // Both files start each round with 1 point, so the save carries the same number of bytes
        // as the one measured above.
        ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb", oldFile));
        ASSERT_TRUE(m_Dir.WriteFile("zarn_save.sb.bak", oldFile));
        SaveGame save;
        ASSERT_EQ(1, save.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0));
        save.GetDatabase()->GetRoot().Set(qx::String(kPoints), 2);
        int told = 0;
        save.SetOnSaved([&told] { ++told; });
        files->m_Budget = budget;
        const bool saved = save.Save(save.GetFilePath());
        // The limit is meant for that one save, so it is lifted before the results are read back.
        files->m_Budget = -1;
        EXPECT_EQ(budget == total, saved);
        EXPECT_EQ(saved ? 1 : 0, told);
        const int points = PointsIn("zarn_save.sb");
        EXPECT_EQ(saved ? 2 : 1, points);
        // The backup reads 1 whether it was rewritten from the old file or left as planted.
        EXPECT_EQ(1, PointsIn("zarn_save.sb.bak"));
        SaveGame reread;
        EXPECT_TRUE(reread.WasLoaded());
        EXPECT_EQ(points, reread.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0));
    }
}

TEST_F(SaveGameTest, AChildKilledWhileSavingLeavesALoadableSave)
{
    // Each round the child saves in a loop with the points counting up, tells
    // the parent after a number of saves and goes on saving until it is
    // killed, most likely in the middle of a write.
    const int kSavesBeforeSignal = 25;
    int expectedAtLeast = 0;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(0, ::pipe(pipeFds));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveGame save;
            // Continues from the points the previous round left on disk, so the count keeps rising
            // from one child to the next.
            int points = save.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0);
            for (int saves = 1;; ++saves) {
                save.GetDatabase()->GetRoot().Set(qx::String(kPoints), ++points);
                // A failed save ends the child with _exit, which skips the exit handlers and
                // stream buffers inherited from the test process. The status would tell the parent
                // that it was not the signal that ended the child.
                if (!save.Save(save.GetFilePath()))
                    ::_exit(2);
                if (saves == kSavesBeforeSignal) {
                    const char ready = 'r';
                    if (::write(pipeFds[1], &ready, 1) != 1)
                        ::_exit(3);
                }
            }
        }
        ::close(pipeFds[1]);
        char ready = 0;
        // Blocks until the child has reported its saves. The parent closed its own copy of the
        // write end above; otherwise a child that exited early would leave this read waiting
        // instead of returning 0.
        const ssize_t got = ::read(pipeFds[0], &ready, 1);
        ::kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing is still writing when the files are read
        // below.
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ::close(pipeFds[0]);
        ASSERT_EQ(1, got) << "the child stopped before it had saved";
        ASSERT_TRUE(WIFSIGNALED(status));

        SaveGame reread;
        ASSERT_TRUE(reread.WasLoaded());
        EXPECT_FALSE(reread.WasBackupLoaded()) << "the file itself is whole";
        const int points = reread.GetDatabase()->GetRoot().Get<int>(qx::String(kPoints), 0);
        expectedAtLeast += kSavesBeforeSignal;
        // If round 0 leaves 40 points, they are checked against 25 and become the new base; round
        // 1 must then reach at least 65, as its child starts at 40 and makes 25 saves before
        // reporting.
        EXPECT_GE(points, expectedAtLeast);
        expectedAtLeast = points;
        // After a completed save the backup is one behind the file, such as 39 beside 40. If the
        // kill falls between the two writes, the backup has already caught up and both read 40.
        EXPECT_GE(PointsIn("zarn_save.sb.bak"), points - 1);
    }
}

}  // namespace
}  // namespace save
}  // namespace zarn
