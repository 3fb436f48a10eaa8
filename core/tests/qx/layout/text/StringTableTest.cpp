/*
 * Checks how a StringTable is filled from database files and what it answers for an id. Each test
 * builds file bytes with StringTableBuilder, places them in a folder held in memory, and reads
 * them through the fixture, which returns the table together with the log of its construction. The
 * texts are then looked up by id. Besides good files the tests cover incomplete elements, files
 * without usable pairs, a second file added on top, and a file cut off at every length.
 */
#include "qx/layout/text/StringTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qx/serialization/Database.h"
#include "support/Captured.h"
#include "support/MemoryFileSystem.h"
#include "support/StringTableBuilder.h"

namespace {

using qx::String;
using support::StringTableBuilder;

// Has to be the mounted folder followed by AddFile's default name; otherwise Read() would look for
// a file that was never added.
const String kPath = L"/published/data/stringdata/zarn_sirenrun_iphone.bin";

class StringTableTest : public ::testing::Test {
protected:
    StringTableTest() : m_Folder(L"/published/data/stringdata") {}

    void AddFile(const std::string& bytes, const String& name = L"/zarn_sirenrun_iphone.bin")
    {
        // The name is relative to the mounted folder and starts with a slash. The truncation test
        // adds the same name again and again and counts on the newest bytes taking over.
        m_Folder.Files().AddFile(name, bytes);
    }
    // The table read from the file, and what the reading logged.
    std::pair<qx::StringTable*, std::string> Read(const String& path = kPath)
    {
        qx::StringTable* table = nullptr;
        // The constructor does the loading, so it has to run inside the capture for its log lines
        // to be caught.
        const std::string log = qx::testsupport::CapturedStderr([&] { table = new qx::StringTable(path); });
        // The fixture owns the table from here on. Callers get a plain pointer that stays valid
        // until the test ends, even after further calls of Read().
        m_Tables.emplace_back(table);
        return {table, log};
    }

    // Declared before the tables, so it is destroyed after them and the folder is still mounted
    // when they go.
    qx::testsupport::MountedMemoryFileSystem m_Folder;
    std::vector<std::unique_ptr<qx::StringTable>> m_Tables;
};

// Relies on a failed lookup leaving its output alone, which has a test of its own. The marker
// keeps a missing id apart from an id whose text is empty.
String TextOf(const qx::StringTable& table, const String& id)
{
    String text = L"(absent)";
    table.GetStringIfExists(id, text);
    return text;
}

TEST_F(StringTableTest, EveryPairIsFoundByItsId)
{
    // The builder takes UTF-8 bytes and the table returns wide text. C3 BC is the two-byte form of
    // U+00FC, and the four bytes of the last pair are U+1F697, a character beyond the 16-bit
    // range. The n may follow \xBC directly because it is no hex digit and so ends the escape.
    AddFile(StringTableBuilder()
                .Pair("MENU_PLAY", "Play")
                .Pair("BOUNTY_FORMAT", "{0:n} $")
                .Pair("COLOUR_GREEN", "Gr\xC3\xBCn")
                .Pair("CAR", "\xF0\x9F\x9A\x97")
                .Build());
    const auto read = Read();
    const qx::StringTable& table = *read.first;
    EXPECT_EQ(4, table.GetSize());
    EXPECT_EQ(String(L"Play"), TextOf(table, L"MENU_PLAY"));
    EXPECT_EQ(String(L"{0:n} $"), TextOf(table, L"BOUNTY_FORMAT"));
    EXPECT_EQ(String(L"Gr\u00FCn"), TextOf(table, L"COLOUR_GREEN"));
    EXPECT_EQ(String(L"\U0001F697"), TextOf(table, L"CAR"));
    EXPECT_EQ("", read.second) << "a good table logs nothing";
}

// The two failed lookups share one output string, so "kept" has to survive both before the good
// lookup overwrites it.
TEST_F(StringTableTest, IdsAreCaseSensitiveAndAMissingIdLeavesTheOutputAlone)
{
    AddFile(StringTableBuilder().Pair("MENU_PLAY", "Play").Build());
    const qx::StringTable& table = *Read().first;
    String out = L"kept";
    EXPECT_FALSE(table.GetStringIfExists(L"menu_play", out));
    EXPECT_FALSE(table.GetStringIfExists(L"", out));
    EXPECT_EQ(String(L"kept"), out);
    EXPECT_TRUE(table.GetStringIfExists(L"MENU_PLAY", out));
    EXPECT_EQ(String(L"Play"), out);
}

// Three pairs with two distinct ids give a size of 2. The other pair stands between the equal ids,
// so the rule does not depend on them being neighbours.
TEST_F(StringTableTest, TheLaterOfTwoEqualIdsWins)
{
    AddFile(StringTableBuilder().Pair("TITLE", "first").Pair("OTHER", "x").Pair("TITLE", "second").Build());
    const qx::StringTable& table = *Read().first;
    EXPECT_EQ(2, table.GetSize());
    EXPECT_EQ(String(L"second"), TextOf(table, L"TITLE"));
}

// All three elements count, since a missing field is read as an empty string and does not drop the
// pair. NO_TEXT is thus present with an empty text, which differs from "(absent)".
TEST_F(StringTableTest, IncompleteElementsReadMissingFieldsAsEmpty)
{
    AddFile(StringTableBuilder().TextOnly("no id").IdOnly("NO_TEXT").Pair("KEPT", "yes").Build());
    const qx::StringTable& table = *Read().first;
    EXPECT_EQ(3, table.GetSize());
    EXPECT_EQ(String(L"no id"), TextOf(table, L"")) << "an element without an id is kept under the empty id";
    EXPECT_EQ(String(), TextOf(table, L"NO_TEXT"));
    EXPECT_EQ(String(L"yes"), TextOf(table, L"KEPT"));
}

// The number is not turned into text: the pair lands under the empty id, and looking up "17" finds
// nothing.
TEST_F(StringTableTest, AnIdThatIsNotTextReadsAsTheEmptyId)
{
    AddFile(StringTableBuilder().NumericId(17, "numbered").Build());
    const qx::StringTable& table = *Read().first;
    EXPECT_EQ(1, table.GetSize());
    EXPECT_EQ(String(L"numbered"), TextOf(table, L""));
    EXPECT_EQ(String(L"(absent)"), TextOf(table, L"17"));
}

TEST_F(StringTableTest, AnElementThatIsNoObjectIsSkippedWithALogLine)
{
    AddFile(StringTableBuilder().Pair("A", "a").MissingElement().Pair("B", "b").Build());
    const auto read = Read();
    EXPECT_EQ(2, read.first->GetSize());
    EXPECT_EQ(String(L"(absent)"), TextOf(*read.first, L"")) << "no empty pair is made up for it";
    EXPECT_EQ(String(L"b"), TextOf(*read.first, L"B"));
    // The position counts from 0 and the total includes the skipped element: A is 0, the missing
    // one is 1, B is 2.
    EXPECT_NE(std::string::npos, read.second.find("string pair 1 of 3 is not an object")) << read.second;
}

// When present is false no file is added at all, which differs from a file of zero bytes and is
// logged differently. The logged text is only a part of the expected line.
struct EmptyCase {
    const char* name;
    bool present;
    std::string bytes;
    const char* logged;
};

void PrintTo(const EmptyCase& c, std::ostream* os)
{
    *os << c.name;
}

class StringTableEmpty : public StringTableTest, public ::testing::WithParamInterface<EmptyCase> {};

// A failed load still yields a usable table of size 0, so the log is the only sign of what went
// wrong.
TEST_P(StringTableEmpty, LoadsNothingAndSaysWhy)
{
    if (GetParam().present)
        AddFile(GetParam().bytes);
    const auto read = Read();
    EXPECT_EQ(0, read.first->GetSize());
    EXPECT_NE(std::string::npos, read.second.find(GetParam().logged)) << read.second;
    EXPECT_NE(std::string::npos, read.second.find("zarn_sirenrun_iphone.bin")) << "the line names the file";
}

// The last two rows leave out different levels of the data but expect the same message. A list
// that is there and merely empty is no error and has its own test.
INSTANTIATE_TEST_SUITE_P(
    Files, StringTableEmpty,
    ::testing::Values(EmptyCase{"MissingFile", false, "", "no string table at"},
                      EmptyCase{"EmptyFile", true, "", "is not a readable string table"},
                      EmptyCase{"NotADatabase", true, "stringid=MENU_PLAY\nstring=Play\n",
                                "is not a readable string table"},
                      EmptyCase{"NoStringData", true, StringTableBuilder().Pair("A", "a").WithoutStringData().Build(),
                                "holds no string pairs"},
                      EmptyCase{"NoStringPairs", true,
                                StringTableBuilder().Pair("A", "a").WithoutStringPairs().Build(),
                                "holds no string pairs"}),
    [](const ::testing::TestParamInfo<EmptyCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(StringTableTest, AnEmptyPairListIsAnEmptyTableWithoutComplaint)
{
    AddFile(StringTableBuilder().Build());
    const auto read = Read();
    EXPECT_EQ(0, read.first->GetSize());
    EXPECT_EQ("", read.second);
}

// Two pairs from each file with B in common make three ids. The later file wins for B, as the
// later pair does within one file, and A stays because adding does not clear the table.
TEST_F(StringTableTest, AddingASecondFileReplacesSharedIds)
{
    AddFile(StringTableBuilder().Pair("A", "first a").Pair("B", "first b").Build());
    AddFile(StringTableBuilder().Pair("B", "second b").Pair("C", "second c").Build(), L"/extra.bin");
    qx::StringTable& table = *Read().first;
    table.AddDatabase(String(L"/published/data/stringdata/extra.bin"));
    EXPECT_EQ(3, table.GetSize());
    EXPECT_EQ(String(L"first a"), TextOf(table, L"A"));
    EXPECT_EQ(String(L"second b"), TextOf(table, L"B"));
    EXPECT_EQ(String(L"second c"), TextOf(table, L"C"));
}

// Uses the overload that takes a database: one whose load failed and one that was never loaded.
// Neither may add a pair or remove the one already there.
TEST_F(StringTableTest, ADatabaseThatDidNotLoadAddsNothing)
{
    AddFile(StringTableBuilder().Pair("A", "a").Build());
    qx::StringTable& table = *Read().first;
    qx::serialization::Database broken;
    const std::string junk = "not a database";
    ASSERT_FALSE(broken.LoadFromMemory(junk.data(), junk.size()));
    table.AddDatabase(broken);
    qx::serialization::Database empty;
    table.AddDatabase(empty);
    EXPECT_EQ(1, table.GetSize());
    EXPECT_EQ(String(L"a"), TextOf(table, L"A"));
}

// Cuts the file at every length from 0 to the full size, so the end falls once behind each byte,
// including the middle of ids, texts and the two-byte character.
TEST_F(StringTableTest, EveryTruncationLoadsConsistently)
{
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"MENU_PLAY", "Play"}, {"MENU_OPTIONS", "Options"}, {"COLOUR_GREEN", "Gr\xC3\xBCn"}};
    StringTableBuilder builder;
    for (const auto& p : pairs)
        builder.Pair(p.first, p.second);
    const std::string whole = builder.Build();
    for (size_t n = 0; n <= whole.size(); ++n) {
        AddFile(whole.substr(0, n));
        const auto read = Read();
        const qx::StringTable& table = *read.first;
        // Whatever survived is a pair of the file with its whole text; a cut
        // file is never read past its end (the sanitizer would say so).
        int found = 0;
        for (const auto& p : pairs) {
            const String text = TextOf(table, qx::StringFromStdString(p.first));
            if (text != L"(absent)") {
                EXPECT_EQ(qx::StringFromStdString(p.second), text) << n;
                ++found;
            }
        }
        // Only ids from the list are counted as found, so a shortened id or a pair kept under the
        // empty id would make the size larger than the count.
        EXPECT_EQ(found, table.GetSize()) << n << ": no id that the file does not hold";
        if (n == whole.size()) {
            // The uncut file runs through the same loop and proves that the checks above do not
            // pass merely because nothing was loaded.
            EXPECT_EQ(3, found);
        } else if (found == 0) {
            // A log line is demanded only when nothing survived; a cut file that still gives some
            // pairs may be quiet or not.
            EXPECT_NE("", read.second) << n << ": an empty result is logged";
        }
    }
}

}  // namespace
