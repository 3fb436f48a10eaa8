/*
 * Checks the string-table manager against files held in memory and mounted where the language
 * folder belongs. A test puts a table file into that folder, has the manager load it by its full
 * path, then looks texts up by id. The manager keeps the paths it was given, so laying another
 * folder over the same place and reloading swaps the texts without naming a file again; the mount
 * alone changes nothing until that reload. The last test stands apart and covers the shared
 * instance and its end at shutdown, in a child process.
 */
#include "qx/layout/text/TextManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>

#include "qx/System.h"
#include "qx/VFS.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"

namespace {

using qx::String;
using qx::testsupport::MemoryFileSystem;
using support::StringTableBuilder;

const String kFolder = L"/published/data/stringdata";
// The same path as kFolder followed by kFileName. The manager is given the full path, while the
// in-memory folder is filled with names relative to its mount point, so the three constants must
// change together.
const String kTable = L"/published/data/stringdata/zarn_sirenrun_iphone.bin";
const String kFileName = L"/zarn_sirenrun_iphone.bin";

std::string English()
{
    return StringTableBuilder().Pair("MENU_PLAY", "Play").Pair("BOUNTY_FORMAT", "{0:n} $").Build();
}

// Same ids as the English table, with MENU_PLAY alone translated: "Jouer" against "Play" tells
// which language was read.
std::string French()
{
    return StringTableBuilder().Pair("MENU_PLAY", "Jouer").Pair("BOUNTY_FORMAT", "{0:n} $").Build();
}

// The language folder the locale code mounts, here an in-memory one; each
// test has a manager of its own so that none sees another's tables.
class TextManagerTest : public ::testing::Test {
protected:
    TextManagerTest() : m_Language(kFolder) {}

    MemoryFileSystem& Files() { return m_Language.Files(); }
    // Another language's folder laid over the mount point, as a language
    // change does.
    boost::shared_ptr<MemoryFileSystem> MountLanguage(const std::string& table)
    {
        auto folder = boost::make_shared<MemoryFileSystem>();
        // An empty string mounts a folder without the file, which stages a language that lacks the
        // table.
        if (!table.empty())
            folder->AddFile(kFileName, table);
        qx::VFS::GetVFS()->Mount(folder, L"/", kFolder, qx::VFS::ReadOnly);
        return folder;
    }

    // Declared before m_Texts so that the mount is set up first and torn down after the manager is
    // gone.
    qx::testsupport::MountedMemoryFileSystem m_Language;
    qx::TextManager m_Texts;
};

TEST_F(TextManagerTest, NothingIsFoundBeforeATableIsLoaded)
{
    EXPECT_EQ(0, m_Texts.GetTableCount());
    EXPECT_EQ(String(), m_Texts.GetString(String(L"MENU_PLAY")));
    EXPECT_EQ(String(), m_Texts.GetString("MENU_PLAY"));
}

TEST_F(TextManagerTest, TextsAreFoundByWideAndUtf8Ids)
{
    // The bytes C3 9C are the UTF-8 form of U+00DC, and the escape ends at the N because that is
    // no hex digit. The wide lookup further down names the same letter as one character.
    Files().AddFile(kFileName, StringTableBuilder().Pair("MENU_PLAY", "Play").Pair("GR\xC3\x9CN", "green").Build());
    m_Texts.LoadStringTable(kTable);
    EXPECT_EQ(1, m_Texts.GetTableCount());
    EXPECT_EQ(String(L"Play"), m_Texts.GetString(String(L"MENU_PLAY")));
    EXPECT_EQ(String(L"Play"), m_Texts.GetString("MENU_PLAY"));
    EXPECT_EQ(String(L"green"), m_Texts.GetString("GR\xC3\x9CN")) << "an 8-bit id is UTF-8";
    EXPECT_EQ(String(L"green"), m_Texts.GetString(String(L"GR\u00DCN")));
}

TEST_F(TextManagerTest, AnIdNoTableHoldsIsEmptyAndQuiet)
{
    Files().AddFile(kFileName, English());
    m_Texts.LoadStringTable(kTable);
    const std::string log = qx::testsupport::CapturedStderr([&] {
        EXPECT_EQ(String(), m_Texts.GetString(String(L"NO_SUCH_ID")));
        // Ids are matched with their case: "MENU_PLAY" is in the table, "menu_play" is not.
        EXPECT_EQ(String(), m_Texts.GetString("menu_play"));
    });
    EXPECT_EQ("", log);
}

TEST_F(TextManagerTest, EveryLoadedTableIsAsked)
{
    Files().AddFile(kFileName, English());
    // The two tables share no id, so the lookups below must reach the first loaded table for one
    // text and the second for the other.
    Files().AddFile(L"/extra.bin", StringTableBuilder().Pair("EXTRA", "more").Build());
    m_Texts.LoadStringTable(kTable);
    m_Texts.LoadStringTable(kFolder + L"/extra.bin");
    EXPECT_EQ(2, m_Texts.GetTableCount());
    EXPECT_EQ(String(L"Play"), m_Texts.GetString("MENU_PLAY"));
    EXPECT_EQ(String(L"more"), m_Texts.GetString("EXTRA"));
}

TEST_F(TextManagerTest, LoadingAPathAgainKeepsOneTableOfTheSecondReading)
{
    Files().AddFile(kFileName, English());
    m_Texts.LoadStringTable(kTable);
    const String before = m_Texts.GetString("MENU_PLAY");
    Files().AddFile(kFileName, StringTableBuilder().Pair("MENU_PLAY", "Start").Build());
    m_Texts.LoadStringTable(kTable);
    EXPECT_EQ(1, m_Texts.GetTableCount());
    EXPECT_EQ(String(L"Start"), m_Texts.GetString("MENU_PLAY"));
    EXPECT_EQ(String(), m_Texts.GetString("BOUNTY_FORMAT")) << "nothing of the first reading stays";
    EXPECT_EQ(String(L"Play"), before) << "a text handed out earlier is a copy of its own";
}

TEST_F(TextManagerTest, AMissingFileIsLoggedAndKeptForALaterReload)
{
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Texts.LoadStringTable(kTable); });
    EXPECT_NE(std::string::npos, log.find("no string table at /published/data/stringdata/zarn_sirenrun_iphone.bin"))
        << log;
    EXPECT_EQ(1, m_Texts.GetTableCount()) << "the path is stored with an empty table";
    EXPECT_EQ(String(), m_Texts.GetString("MENU_PLAY"));
    MountLanguage(English());
    // Works without a second LoadStringTable, since the path was stored even though the first
    // reading failed.
    m_Texts.ReloadStringTables();
    EXPECT_EQ(String(L"Play"), m_Texts.GetString("MENU_PLAY"));
}

TEST_F(TextManagerTest, ReloadAfterALanguageChangeReadsTheNewLanguage)
{
    Files().AddFile(kFileName, English());
    m_Texts.LoadStringTable(kTable);
    ASSERT_EQ(String(L"Play"), m_Texts.GetString("MENU_PLAY"));
    MountLanguage(French());
    EXPECT_EQ(String(L"Play"), m_Texts.GetString("MENU_PLAY")) << "tables are read only when asked to";
    m_Texts.ReloadStringTables();
    EXPECT_EQ(1, m_Texts.GetTableCount());
    EXPECT_EQ(String(L"Jouer"), m_Texts.GetString("MENU_PLAY"));
    EXPECT_EQ(String(L"{0:n} $"), m_Texts.GetString("BOUNTY_FORMAT"));
}

TEST_F(TextManagerTest, ReloadFromAFolderWithoutTheFileEmptiesEveryText)
{
    Files().AddFile(kFileName, English());
    m_Texts.LoadStringTable(kTable);
    // A folder laid over the old one lets the old file show through, so
    // the language's folder is the only one mounted there.
    qx::VFS::GetVFS()->Clear();
    MountLanguage(std::string());
    const std::string log = qx::testsupport::CapturedStderr([&] { m_Texts.ReloadStringTables(); });
    EXPECT_NE(std::string::npos, log.find("no string table at")) << log;
    EXPECT_EQ(1, m_Texts.GetTableCount()) << "the set of paths does not change";
    EXPECT_EQ(String(), m_Texts.GetString("MENU_PLAY"));
    EXPECT_EQ(String(), m_Texts.GetString("BOUNTY_FORMAT"));
}

TEST_F(TextManagerTest, ReloadWithNothingLoadedReadsNothing)
{
    Files().AddFile(kFileName, English());
    m_Texts.ReloadStringTables();
    EXPECT_EQ(0, m_Texts.GetTableCount());
    // With no stored path the reload must not open the file, although it lies ready in the folder.
    EXPECT_EQ(0, Files().GetOpenCount(kFileName));
    EXPECT_EQ(String(), m_Texts.GetString("MENU_PLAY"));
}

TEST_F(TextManagerTest, ReloadReadsEachStoredPathOnce)
{
    Files().AddFile(kFileName, English());
    m_Texts.LoadStringTable(kTable);
    m_Texts.ReloadStringTables();
    m_Texts.ReloadStringTables();
    // One open from the load and one from each of the two reloads: 1 + 2 = 3.
    EXPECT_EQ(3, Files().GetOpenCount(kFileName));
}

TEST(TextManagerInstanceTest, TheInstanceIsOneAndEndsWithTheShutdown)
{
    qx::TextManager* first = qx::TextManager::GetInstance();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, qx::TextManager::GetInstance());
    // Runs inside EXPECT_EXIT, in a child process, so the shutdown does not take the test
    // process's own instance with it. Exit code 0 needs two null answers in a row: the second
    // shows that asking after the shutdown does not create a new instance.
    auto child = [] {
        qx::TextManager::GetInstance();
        qx::System::Shutdown();
        // Not made again for code that runs after the shutdown.
        std::exit(qx::TextManager::GetInstance() == nullptr && qx::TextManager::GetInstance() == nullptr ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
