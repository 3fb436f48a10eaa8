// Reading and writing ".sb" images: what the reader accepts and rejects,
// the tables it builds, and the writer's byte-for-byte round trip; and the
// creation calls that refuse, each with a log line.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "SbFixtures.h"
#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/VFS.h"
#include "platform/posix/qx/PosixFileSystem.h"
#include "support/Captured.h"
#include "support/TempDir.h"

namespace sbtest {
namespace {

using Fault = SbBuilder::Fault;

// The content stays right and only the stored checksum is off by one bit, so nothing but the
// checksum comparison can refuse such an image.
Fault FlippedChecksum()
{
    Fault f;
    f.flipChecksumBit = true;
    return f;
}
Fault Oversized()
{
    Fault f;
    f.sizeDelta = 100;
    return f;
}
// Makes a difference only for content whose length is not a multiple of 4, since other sections
// have no padding to leave out.
Fault NoPadding()
{
    Fault f;
    f.omitPadding = true;
    return f;
}

// Five bytes need three of padding, so a section with this content does change when the padding is
// omitted.
const Bytes kFive = {1, 2, 3, 4, 5};

struct AcceptCase {
    const char* name;
    std::function<Bytes()> build;
    // One verdict for three ways of loading: from memory, mapped from a read-only mount, and read
    // in from a writable one.
    bool valid;
};

// gtest finds this through the namespace of the parameter. Without it the parameter would be
// printed as raw bytes, which hold addresses that can change from run to run.
void PrintTo(const AcceptCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabaseLoadAccept : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(DatabaseLoadAccept, ReportsWhetherTheImageIsReadable)
{
    auto db = LoadBytes(GetParam().build());
    EXPECT_EQ(db->IsValid(), GetParam().valid);
}

// Counts the copy-on-write maps it hands out, so a test knows which way a
// load went.
class CountingFileSystem : public qx::PosixFileSystem {
public:
    qx::PrivateMappedFilePtr MapFilePrivate(const qx::String& path) override
    {
        qx::PrivateMappedFilePtr file = qx::PosixFileSystem::MapFilePrivate(path);
        if (file)
            ++maps;
        return file;
    }
    int maps = 0;
};

// The defaults describe a load that failed without a log line. The callers expect a line with each
// refusal, so a file that could not be set up fails their checks too.
struct FileLoad {
    bool valid = false;
    std::string log;
    int maps = 0;
};

// The bytes as the file "/sbfile/image.sb", loaded through the virtual file
// system: a read-only mount's files are mapped, a writable one's read in.
FileLoad LoadAsFile(const Bytes& bytes, qx::VFS::MountAccess access)
{
    qx::testsupport::TempDir dir;
    FileLoad load;
    if (!dir.IsValid() || !dir.WriteFile("image.sb", std::string(bytes.begin(), bytes.end()))) {
        ADD_FAILURE() << "the image file could not be written";
        return load;
    }
    // The file system is one shared instance, so what is mounted here has to be gone before the
    // next load or test; hence the Clear() below.
    qx::VFS* vfs = qx::VFS::GetVFS();
    auto fs = boost::make_shared<CountingFileSystem>();
    vfs->Mount(fs, dir.WidePath(), L"/sbfile", access);
    // The database lives only inside the lambda, so it has let go of its map before the mounts are
    // cleared and the directory goes out of scope.
    load.log = qx::testsupport::CapturedStderr([&] {
        sb::Database db(qx::String(L"/sbfile/image.sb"), false);
        load.valid = db.IsValid();
    });
    load.maps = fs->maps;
    vfs->Clear();
    return load;
}

// Mapped or read in, a file is judged alike, with the same log lines.
TEST_P(DatabaseLoadAccept, AFileIsJudgedAlikeMappedAndReadIn)
{
    const Bytes bytes = GetParam().build();
    const FileLoad mapped = LoadAsFile(bytes, qx::VFS::ReadOnly);
    const FileLoad read = LoadAsFile(bytes, qx::VFS::ReadWrite);
    EXPECT_EQ(mapped.valid, GetParam().valid);
    EXPECT_EQ(read.valid, GetParam().valid);
    EXPECT_EQ(mapped.log, read.log);
    EXPECT_EQ(mapped.valid, mapped.log.empty()) << mapped.log;
    // An empty file is never mapped; it is read in as nothing.
    EXPECT_EQ(mapped.maps, bytes.empty() ? 0 : 1);
    EXPECT_EQ(read.maps, 0);
}

// The file header has 8 bytes, so a cut at 6 falls inside the version. A section header has 12.
// Without padding the inner XTRA ends at 8 + 12 + 5 = 25, while the reader expects the next header
// at 28 and so misses the start of DATA; as the last section it may go without, since nothing
// follows. Three stray bytes are too few for a section header and do not pass as padding. A
// section of unknown name is skipped, yet its checksum still has to be right.
INSTANTIATE_TEST_SUITE_P(
    Images, DatabaseLoadAccept,
    ::testing::Values(
        AcceptCase{"HeaderOnly", [] { return SbBuilder().Build(); }, true},
        AcceptCase{"AnyVersion", [] { return SbBuilder().Version(7).Build(); }, true},
        AcceptCase{"WrongIdentifier", [] { return SbBuilder().Identifier("SBIX").Build(); }, false},
        AcceptCase{"EmptyFile", [] { return Bytes(); }, false},
        AcceptCase{"CutInsideVersion", [] { Bytes b = SbBuilder().Build(); b.resize(6); return b; }, false},
        AcceptCase{"SectionLargerThanFile", [] { return SbBuilder().Section("DATA", kFive, Oversized()).Build(); },
                   false},
        AcceptCase{"ChecksumOffByOneBit",
                   [] { return SbBuilder().Section("DATA", kFive, FlippedChecksum()).Build(); }, false},
        AcceptCase{"UnknownSectionSkipped", [] { return SbBuilder().Section("XTRA", kFive).Build(); }, true},
        AcceptCase{"UnknownSectionWithBadChecksum",
                   [] { return SbBuilder().Section("XTRA", kFive, FlippedChecksum()).Build(); }, false},
        AcceptCase{"LastSectionWithoutPadding",
                   [] { return SbBuilder().Section("XTRA", kFive, NoPadding()).Build(); }, true},
        AcceptCase{"InnerSectionWithoutPadding",
                   [] { return SbBuilder().Section("XTRA", kFive, NoPadding()).Section("DATA", kFive).Build(); },
                   false},
        AcceptCase{"TrailingBytesShorterThanAHeader",
                   [] { Bytes b = SbBuilder().Build(); b.insert(b.end(), {'D', 'A', 'T'}); return b; }, false},
        AcceptCase{"Fixture", [] { return CarFixture(); }, true}),
    [](const ::testing::TestParamInfo<AcceptCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DatabaseLoad, HeaderOnlyImageHoldsNothing)
{
    auto db = LoadBytes(SbBuilder().Build());
    ASSERT_TRUE(db->IsValid());
    EXPECT_EQ(db->GetStructCount(), 0);
    EXPECT_EQ(db->GetObjectCount(), 0);
    // Index 0 of both tables is the empty entry the reader puts there itself, so an image without
    // these sections still counts 1.
    EXPECT_EQ(db->GetStringCount(), 1);
    EXPECT_EQ(db->GetSymbolCount(), 1);
    // No header means no root: a load does not add one, unlike a newly created database, which
    // starts with an empty root.
    EXPECT_TRUE(db->GetRoot().IsNull());
}

TEST(DatabaseLoad, SectionThatOccursTwiceReplacesTheFirst)
{
    auto db = LoadBytes(SbBuilder()
                            .Section("STRS", SbBuilder::Strings({"old", "older"}))
                            .Section("STRS", SbBuilder::Strings({"new"}))
                            .Build());
    ASSERT_TRUE(db->IsValid());
    // The empty string and "new". Had the second section been appended to the first, there would
    // be 4.
    EXPECT_EQ(db->GetStringCount(), 2);
    EXPECT_EQ(db->GetString(1), qx::String(L"new"));
}

// A file that shrank after its size was taken: it claims the full image and
// delivers only the first bytes.
class ShrunkInputStream : public qx::MemoryInputStream {
public:
    // The base class is given only the delivered bytes, so reading ends there, while GetSize()
    // goes on naming the full length.
    ShrunkInputStream(const Bytes& bytes, size_t delivered)
        : qx::MemoryInputStream(bytes.data(), delivered), m_Claimed(static_cast<int>(bytes.size()))
    {
    }
    int GetSize() const override { return m_Claimed; }

private:
    int m_Claimed;
};

// A database keeps its image buffer from load to load: what a later load
// sees must be only the bytes that load read, never the earlier image's.
TEST(DatabaseLoad, ReloadSeesOnlyTheNewImage)
{
    const Bytes car = CarFixture();
    const Bytes small = SbBuilder().Section("STRS", SbBuilder::Strings({"new"})).Build();
    sb::Database db;
    {
        qx::MemoryInputStream in(car.data(), car.size());
        ASSERT_TRUE(db.Load(in));
    }
    {
        qx::MemoryInputStream in(small.data(), small.size());
        ASSERT_TRUE(db.Load(in));
        EXPECT_EQ(db.GetStringCount(), 2);
        EXPECT_EQ(db.GetString(1), qx::String(L"new"));
        EXPECT_EQ(db.GetObjectCount(), 0);
    }
    {
        qx::MemoryInputStream in(car.data(), car.size());
        ASSERT_TRUE(db.Load(in));
    }
    // The kept buffer still holds the rest of the car image behind the cut.
    for (const size_t delivered : {size_t(0), size_t(7), car.size() / 2, car.size() - 1}) {
        // The lengths are nothing at all, one byte less than the file header, half the image, and
        // all but its last byte. A loader going by the claimed size would find the missing part in
        // the kept buffer and accept the old image.
        ShrunkInputStream in(car, delivered);
        EXPECT_FALSE(db.Load(in)) << delivered << " of " << car.size() << " bytes";
        EXPECT_FALSE(db.IsValid()) << delivered;
    }
}

struct StringsCase {
    const char* name;
    Bytes content;
    std::vector<qx::String> expected;  // after the empty string at index 0
};

void PrintTo(const StringsCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabaseStringTable : public ::testing::TestWithParam<StringsCase> {};

TEST_P(DatabaseStringTable, KeepsTheCompleteEntries)
{
    auto db = LoadBytes(SbBuilder().Section("STRS", GetParam().content).Build());
    ASSERT_TRUE(db->IsValid()) << "a damaged string table does not fail the load";
    ASSERT_EQ(db->GetStringCount(), static_cast<int>(GetParam().expected.size()) + 1);
    EXPECT_EQ(db->GetString(0), qx::String());
    for (size_t i = 0; i < GetParam().expected.size(); ++i)
        EXPECT_EQ(db->GetString(static_cast<int>(i) + 1), GetParam().expected[i]) << i;
}

// StringsClaiming() writes the given count in front of the entries, whatever their number. In
// EntryClaimsMoreThanRemains the count is 3, but behind "first" comes a length of 10 with 4 bytes
// left, so reading ends with one entry. A count of 2 to the 31 is negative as a signed number and
// gives no entries, although "x" follows. "a\x80" and "b" are separate literals because b is a hex
// digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(
    Tables, DatabaseStringTable,
    ::testing::Values(
        StringsCase{"CountZero", SbBuilder::StringsClaiming(0, {"ignored"}), {}},
        StringsCase{"CountOfTwoToThe31", SbBuilder::StringsClaiming(0x80000000u, {"x"}), {}},
        StringsCase{"EntryClaimsMoreThanRemains",
                    SbBuilder::Concat({SbBuilder::StringsClaiming(3, {"first"}),
                                       SbBuilder::Writer().U32(10).Text("abcd").GetBytes()}),
                    {L"first"}},
        StringsCase{"CountLargerThanEntries", SbBuilder::StringsClaiming(1000, {"a", "b"}), {L"a", L"b"}},
        StringsCase{"CutInsideALength",
                    SbBuilder::Concat({SbBuilder::StringsClaiming(2, {"a"}), Bytes{3, 0}}), {L"a"}},
        StringsCase{"TooShortForACount", Bytes{1, 0}, {}},
        StringsCase{"ZeroByteEndsTheString", SbBuilder::Strings({std::string("ab\0cd", 5)}), {L"ab"}},
        StringsCase{"TwoByteCharacter", SbBuilder::Strings({"Gr\xC3\xBC\x6E"}), {L"Gr\u00FCn"}},
        StringsCase{"FourByteCharacter", SbBuilder::Strings({"\xF0\x9F\x9A\x97"}), {L"\U0001F697"}},
        StringsCase{"MalformedBytesSkipped", SbBuilder::Strings({"a\x80" "b"}), {L"ab"}}),
    [](const ::testing::TestParamInfo<StringsCase>& caseInfo) { return std::string(caseInfo.param.name); });

// A table searched often answers as a search along it does: each name's
// first index where it is repeated, -1 for a name it lacks, names added
// since at their places, and a reloaded table's own indices.
TEST(DatabaseStringLookup, ManySearchesFindEachNamesFirstIndex)
{
    // 300 entries over 200 names, so name0 to name99 occur twice: name5 has indices 6 and 206, and
    // the lookup must give 6.
    std::vector<std::string> entries;
    for (int i = 0; i < 300; ++i)
        entries.push_back("name" + std::to_string(i % 200));
    const auto Name = [](const std::string& text) { return qx::String(text.begin(), text.end()); };
    auto db = LoadBytes(SbBuilder().Section("STRS", SbBuilder::Strings(entries)).Build());
    ASSERT_TRUE(db->IsValid());
    ASSERT_EQ(db->GetStringCount(), 301);
    std::vector<std::pair<qx::String, int>> added;
    // Rounds enough for the searches to hash the table, then to add more
    // than it hashed.
    for (int round = 0; round < 4; ++round) {
        // Names 200 to 259 are not in the table, so each round also makes 60 searches that must
        // fail.
        for (int i = 0; i < 260; ++i)
            EXPECT_EQ(db->GetStringIfExists(Name("name" + std::to_string(i))), i < 200 ? i + 1 : -1)
                << "name" << i << " in round " << round;
        for (int i = 0; i < 100; ++i) {
            const qx::String name = Name("added" + std::to_string(round) + "_" + std::to_string(i));
            // Searching must not add the name. Only the GetString() call that follows gives it an
            // index, the last one of the table.
            EXPECT_EQ(db->GetStringIfExists(name), -1);
            added.emplace_back(name, db->GetString(name));
            EXPECT_EQ(added.back().second, db->GetStringCount() - 1);
        }
        // Goes over the names of all rounds so far, in the end 400 against the 300 loaded, so both
        // older and newly added names are asked for.
        for (const auto& a : added)
            EXPECT_EQ(db->GetStringIfExists(a.first), a.second) << round;
    }
    // A reload replaces the table: its own indices, none of the old one's.
    std::vector<std::string> other;
    // The order is reversed on purpose: name99 gets index 1 and name0 index 100, so each name has
    // another index than in the old table and a stale answer would show.
    for (int i = 0; i < 100; ++i)
        other.push_back("name" + std::to_string(99 - i));
    const Bytes image = SbBuilder().Section("STRS", SbBuilder::Strings(other)).Build();
    qx::MemoryInputStream stream(image.data(), image.size());
    ASSERT_TRUE(db->Load(stream));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(db->GetStringIfExists(Name("name" + std::to_string(i))), i < 100 ? 100 - i : -1) << i;
    EXPECT_EQ(db->GetStringIfExists(added.front().first), -1);
}

TEST(DatabaseLoad, SymbolsAreInternedAndACutTableStops)
{
    const Bytes symbols = SbBuilder::Concat({SbBuilder::StringsClaiming(3, {"fast", "slow"}), Bytes{9, 0, 0, 0, 'x'}});
    auto db = LoadBytes(SbBuilder().Section("SYMB", symbols).Build());
    ASSERT_TRUE(db->IsValid());
    ASSERT_EQ(db->GetSymbolCount(), 3);
    EXPECT_EQ(db->GetSymbol(1), qx::Symbol("fast"));
    EXPECT_EQ(db->GetSymbol(2), qx::Symbol("slow"));
    EXPECT_EQ(db->GetSymbol(3), qx::Symbol());
    EXPECT_EQ(db->GetSymbol(-1), qx::Symbol());
}

TEST(DatabaseLoad, ReadsTheFixturesObjectsInPlace)
{
    auto db = LoadBytes(CarFixture());
    ASSERT_TRUE(db->IsValid());
    sb::Object root = db->GetRoot();
    EXPECT_EQ(root.Get<int>(L"Count"), 1);
    sb::Array cars = root.Get<sb::Array>(L"Cars");
    ASSERT_EQ(cars.Size(), 1);
    sb::Object car = cars.Get<sb::Object>(0);
    EXPECT_EQ(car.GetStruct().GetName(), qx::String(L"Car"));
    EXPECT_FLOAT_EQ(car.Get<float>(L"Speed"), 88.5f);
    EXPECT_EQ(car.Get<int>(L"Gear"), 3);
    EXPECT_EQ(car.Get<qx::String>(L"Name"), qx::String(L"Blue"));
    EXPECT_EQ(db->GetSymbol(1), qx::Symbol("fast"));
}

// The two placements of one unstructured object with a Float entry named by
// string index 3, as the format's tables lay them out.
TEST(DatabaseLoad, UnstructuredEntryAtEvenAndOddPlacements)
{
    for (const int objectOffset : {8, 10}) {
        SbBuilder::Writer data;
        data.U16(0).U16(4).Fill(objectOffset - 4);  // the root, then filler
        // The offset counts from the object, but the float is to be aligned in the data area: 8 +
        // 12 = 20 is a multiple of 4, while 10 + 12 = 22 is not, so there the value moves to
        // offset 14, which is byte 24.
        const int valueOffset = objectOffset == 8 ? 12 : 14;
        // Entry count 1 and the total size, then the entry: name 3, kind 10 for a float, value
        // offset, type index 0. The total is 16 or 18, as it includes the filler before the value.
        data.U16(1).U16(static_cast<uint16_t>(valueOffset + 4)).U16(3).U16(10).U16(static_cast<uint16_t>(valueOffset)).U16(0);
        data.Fill(static_cast<size_t>(valueOffset - 12));
        data.F32(2.5f);
        auto db = LoadBytes(SbBuilder()
                                .Section("OHDR", SbBuilder::Concat({SbBuilder::HeaderRecord(1, 0),
                                                                    SbBuilder::HeaderRecord(1, static_cast<uint32_t>(objectOffset))}))
                                .Section("DATA", data.GetBytes())
                                .Section("STRS", SbBuilder::Strings({"a", "b", "c"}))
                                .Build());
        ASSERT_TRUE(db->IsValid());
        sb::Object o = db->GetObject(1);
        EXPECT_FLOAT_EQ(o.Get<float>(L"c"), 2.5f) << objectOffset;
        EXPECT_EQ(o.GetFieldCount(), 1);
        EXPECT_EQ(db->GetObjectDataSize(1), valueOffset + 4);
    }
}

// ---------------------------------------------------------------------------
// Writing

TEST(DatabaseSave, EmptyDatabaseWritesSevenSections)
{
    sb::Database db;
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    ASSERT_TRUE(db.Save(out));
    const Bytes saved(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    // All seven sections are written, even without content. The new database already has its root,
    // hence one header and 4 bytes of data. The string and symbol tables are just a count of 0,
    // because the empty entry at index 0 is not stored.
    const Bytes expected = SbBuilder()
                               .Section("STRU", {})
                               .Section("FIEL", {})
                               .Section("ENUM", {})
                               .Section("OHDR", SbBuilder::HeaderRecord(1, 0))
                               .Section("DATA", {0, 0, 4, 0})
                               .Section("STRS", {0, 0, 0, 0})
                               .Section("SYMB", {0, 0, 0, 0})
                               .Build();
    EXPECT_EQ(saved, expected);

    auto reloaded = LoadBytes(saved);
    ASSERT_TRUE(reloaded->IsValid());
    EXPECT_FALSE(reloaded->GetRoot().IsNull());
    EXPECT_EQ(reloaded->GetRoot().GetFieldCount(), 0);
}

Bytes SaveToBytes(sb::Database& db)
{
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    EXPECT_TRUE(db.Save(out));
    return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

std::vector<SbBuilder::ParsedSection> SplitOrFail(const Bytes& file)
{
    uint32_t version = 0;
    std::vector<SbBuilder::ParsedSection> sections;
    EXPECT_TRUE(SbBuilder::Split(file, version, sections));
    // The writer gives its files version 2, and the fixture carries it too. The reader takes
    // others as well, as the AnyVersion case shows.
    EXPECT_EQ(version, 2u);
    return sections;
}

// The pointer leads into the caller's vector and is good only while that lives, so the sections
// are kept in a variable first. The callers use it without a null check, so the id has to be in
// the file.
const SbBuilder::ParsedSection* Find(const std::vector<SbBuilder::ParsedSection>& sections, const std::string& id)
{
    for (const auto& s : sections) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

bool StartsWith(const Bytes& whole, const Bytes& prefix)
{
    // The size goes first: std::equal() runs over the length of the prefix and would read past the
    // end of a shorter whole.
    return whole.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), whole.begin());
}

TEST(DatabaseSave, RoundTripKeepsEveryLoadedSectionAndAppendsAdditions)
{
    const Bytes original = CarFixture();
    const auto before = SplitOrFail(original);
    auto db = LoadBytes(original);
    ASSERT_TRUE(db->IsValid());

    // Additions only: a new object with new and existing strings, a new
    // structured object and a new symbol.
    sb::Object added = db->CreateObject();
    ASSERT_TRUE(added.Set(L"Laps", 3));
    ASSERT_TRUE(added.Set(L"Title", qx::String(L"Night run")));
    // Both strings are already in the fixture's table and must be found there, not appended again;
    // Laps, Title, Night run and Mode are the new ones.
    ASSERT_TRUE(added.Set(L"Name", qx::String(L"Blue")));
    ASSERT_TRUE(added.Set(L"Mode", qx::Symbol("sprint")));
    sb::Object car = db->CreateObject(db->GetStruct(L"Car"));
    ASSERT_TRUE(car.Set(L"Speed", 120.0f));

    const Bytes saved = SaveToBytes(*db);
    const auto after = SplitOrFail(saved);
    ASSERT_EQ(after.size(), 7u);
    const char* order[] = {"STRU", "FIEL", "ENUM", "OHDR", "DATA", "STRS", "SYMB"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(after[i].id, order[i]);
        // Worked out anew from the written content, so a checksum merely carried over from the
        // loaded file would show.
        EXPECT_EQ(after[i].checksum, SbBuilder::Fnv1(after[i].content)) << order[i];
    }
    // Loaded bytes stay where they were and additions go behind them, so each old section is a
    // prefix of the new one, and the indices and offsets stored in old records keep their meaning.
    for (const char* id : {"STRU", "FIEL", "ENUM", "OHDR", "DATA"})
        EXPECT_TRUE(StartsWith(Find(after, id)->content, Find(before, id)->content)) << id;
    EXPECT_EQ(Find(after, "OHDR")->content.size(), Find(before, "OHDR")->content.size() + 2 * 4);
    EXPECT_EQ(Find(after, "DATA")->content.size() % 4, 0u);

    // The string table keeps its entries and appends the new names once.
    const Bytes& strs = Find(after, "STRS")->content;
    // Car to Count are the fixture's entries 1 to 7. The new names follow in the order in which
    // the calls above first used them.
    const Bytes expectedStrings =
        SbBuilder::Strings({"Car", "Speed", "Gear", "Name", "Blue", "Cars", "Count", "Laps", "Title", "Night run",
                            "Mode"});
    EXPECT_EQ(strs, expectedStrings);
    EXPECT_EQ(Find(after, "SYMB")->content, SbBuilder::Strings({"fast", "sprint"}));

    auto reloaded = LoadBytes(saved);
    ASSERT_TRUE(reloaded->IsValid());
    // An object's index is its position in the header table, so the index from before the save
    // finds the object in the reloaded file.
    const sb::Object again = reloaded->GetObject(added.GetObjectIndex());
    EXPECT_EQ(again.Get<int>(L"Laps"), 3);
    EXPECT_EQ(again.Get<qx::String>(L"Title"), qx::String(L"Night run"));
    EXPECT_EQ(again.Get<qx::Symbol>(L"Mode"), qx::Symbol("sprint"));
    EXPECT_FLOAT_EQ(reloaded->GetObject(car.GetObjectIndex()).Get<float>(L"Speed"), 120.0f);
    EXPECT_FLOAT_EQ(reloaded->GetRoot().Get<sb::Array>(L"Cars").Get<sb::Object>(0).Get<float>(L"Speed"), 88.5f);
}

TEST(DatabaseSave, AnObjectThatGrowsMovesAndLeavesItsOldBytesInTheFile)
{
    const Bytes original = CarFixture();
    const auto before = SplitOrFail(original);
    auto db = LoadBytes(original);
    // Extra is a new entry, so the root needs more room than it has where it was loaded.
    ASSERT_TRUE(db->GetRoot().Set(L"Extra", 5));

    const auto after = SplitOrFail(SaveToBytes(*db));
    EXPECT_TRUE(StartsWith(Find(after, "DATA")->content, Find(before, "DATA")->content));
    const Bytes& oldHeaders = Find(before, "OHDR")->content;
    const Bytes& newHeaders = Find(after, "OHDR")->content;
    ASSERT_EQ(newHeaders.size(), oldHeaders.size());
    // Only the root's header changed: it now points behind the loaded data,
    // at an offset with the same remainder modulo 8 (0).
    EXPECT_TRUE(std::equal(oldHeaders.begin() + 4, oldHeaders.end(), newHeaders.begin() + 4));
    // Puts the four bytes together, low byte first. The lowest three bits are the kind and the
    // rest is the offset: kind 1 at offset 96 would be 96 * 8 + 1 = 769.
    const uint32_t rootHeader = newHeaders[0] | (newHeaders[1] << 8) | (newHeaders[2] << 16) | (newHeaders[3] << 24);
    EXPECT_EQ(rootHeader & 7u, 1u);
    EXPECT_GE(rootHeader >> 3, Find(before, "DATA")->content.size());
    EXPECT_EQ((rootHeader >> 3) % 8, 0u);

    auto reloaded = LoadBytes(SaveToBytes(*db));
    EXPECT_EQ(reloaded->GetRoot().Get<int>(L"Extra"), 5);
    EXPECT_EQ(reloaded->GetRoot().Get<int>(L"Count"), 1);
}

TEST(DatabaseSave, CharactersAboveBmpAreWrittenAsFourBytes)
{
    sb::Database db;
    // U+1F697 does not fit 16 bits. It has to come out as the single UTF-8 sequence F0 9F 9A 97,
    // not as two surrogate halves of three bytes each.
    const qx::String text = L"car \U0001F697!";
    ASSERT_TRUE(db.GetRoot().Set(L"Label", text));
    const auto sections = SplitOrFail(SaveToBytes(db));
    EXPECT_EQ(Find(sections, "STRS")->content, SbBuilder::Strings({"Label", "car \xF0\x9F\x9A\x97!"}));
    auto reloaded = LoadBytes(SaveToBytes(db));
    EXPECT_EQ(reloaded->GetRoot().Get<qx::String>(L"Label"), text);
}

TEST(DatabaseSave, SixCharacterStringWithUmlautTakesSevenBytes)
{
    sb::Database db;
    // Puts the string into the table without any object using it, and it is saved all the same.
    // The second character becomes the two bytes C3 BC, the other five take one each.
    db.GetString(L"M\u00FCnich");
    const auto sections = SplitOrFail(SaveToBytes(db));
    EXPECT_EQ(Find(sections, "STRS")->content, SbBuilder::Strings({"M\xC3\xBCnich"}));
}

// A saved database of fixed contents, pinned: any drift of layout, padding,
// placement or checksums changes it.
TEST(DatabaseSave, PinnedChecksumOfASavedFixture)
{
    sb::Database db;
    sb::Object root = db.GetRoot();
    // The order of these calls is part of what is pinned: it decides the string indices and the
    // order of the root's entries.
    ASSERT_TRUE(root.Set(L"Name", qx::String(L"Zarn")));
    ASSERT_TRUE(root.Set(L"Laps", 3));
    ASSERT_TRUE(root.Set(L"Best", 61.25f));
    ASSERT_TRUE(root.Set(L"Big", 1LL << 40));
    ASSERT_TRUE(root.Set(L"Mode", qx::Symbol("sprint")));
    sb::Array times = db.CreateArray(sb::FieldType(sb::FieldType::Double, 0), 2);
    sb::internal::TypeConversion::Write(&db, times.GetDataForWrite(0, times.GetElementType()), times.GetElementType(), 1.5);
    sb::internal::TypeConversion::Write(&db, times.GetDataForWrite(1, times.GetElementType()), times.GetElementType(), 2.5);
    // By now the array lies behind the root, so this entry is the one that makes the root move.
    // The array stays where it is.
    ASSERT_TRUE(root.Set(L"Times", times));
    const Bytes saved = SaveToBytes(db);
    // By hand: the root grows in place to 66 bytes, the array takes 68..91
    // (its doubles only 4-aligned at 76), then the root moves to 96 (the
    // next multiple of 8) for its ObjectRef entry and ends at 176.
    const auto sections = SplitOrFail(saved);
    EXPECT_EQ(Find(sections, "DATA")->content.size(), 176u);
    EXPECT_EQ(Find(sections, "OHDR")->content, SbBuilder::Concat({SbBuilder::HeaderRecord(1, 96), SbBuilder::HeaderRecord(2, 68)}));
    EXPECT_DOUBLE_EQ(times.Get<double>(1), 2.5);
    // The file header and seven section headers make 8 + 7 * 12 = 92. OHDR adds 8, DATA 176, STRS
    // 60 (a count, seven lengths and 28 characters) and SYMB 14, padded to 16, which gives 352.
    EXPECT_EQ(saved.size(), 352u);
    EXPECT_EQ(SbBuilder::Fnv1(saved), 510788963u);
}

// A sink that takes only so many bytes, like a full disk.
class ShortOutputStream : public qx::IOutputStream {
public:
    explicit ShortOutputStream(int capacity) : m_Left(capacity) {}
    int Write(const void*, int count) override
    {
        // Takes what still fits and returns that number, not an error, so a writer notices the
        // full sink only by comparing the result with the count it asked for.
        const int n = count < m_Left ? count : m_Left;
        m_Left -= n;
        m_Written += n;
        return n;
    }
    // Succeeds even when the sink is full, so a save cannot leave the detection to the flush.
    bool Flush() override { return true; }
    int GetPosition() const override { return m_Written; }
    // There is no going back in this stream, so a save has to put out sizes and checksums in file
    // order, without returning to fill them in.
    bool SetPosition(int, SeekOffset) override { return false; }

private:
    int m_Left;
    int m_Written = 0;
};

TEST(DatabaseSave, ShortWriteAnywhereIsReported)
{
    sb::Database db;
    ASSERT_TRUE(db.GetRoot().Set(L"Laps", 3));
    const size_t full = SaveToBytes(db).size();
    // The room ends before the first byte, inside the identifier, right behind the file header,
    // behind the empty STRU section (8 + 12 = 20) and before the last byte, so different writes
    // come up short.
    for (const int capacity : {0, 3, 8, 20, static_cast<int>(full) - 1}) {
        ShortOutputStream out(capacity);
        EXPECT_FALSE(db.Save(out)) << capacity;
    }
    // The counterpart: exactly enough room succeeds, so the refusals above come from the missing
    // bytes and not from the stream as such.
    ShortOutputStream enough(static_cast<int>(full));
    EXPECT_TRUE(db.Save(enough));
}

TEST(DatabaseFile, SavesAndLoadsThroughTheVirtualFileSystem)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    ASSERT_TRUE(dir.MakeDirectory("var"));
    qx::VFS* vfs = qx::VFS::GetVFS();
    vfs->Mount(boost::shared_ptr<qx::IFileSystem>(new qx::PosixFileSystem), dir.WidePath("var"), L"/sbtest");

    sb::Database db;
    ASSERT_TRUE(db.GetRoot().Set(L"Bounty", 1500));
    ASSERT_TRUE(db.Save(qx::String(L"/sbtest/save.sb")));
    const std::string onDisk = dir.ReadFile("var/save.sb");
    EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), SaveToBytes(db));

    sb::Database loaded(qx::String(L"/sbtest/save.sb"), false);
    ASSERT_TRUE(loaded.IsValid());
    EXPECT_EQ(loaded.GetRoot().Get<int>(L"Bounty"), 1500);

    sb::Database missing(qx::String(L"/sbtest/none.sb"), false);
    EXPECT_FALSE(missing.IsValid());
    EXPECT_TRUE(missing.GetRoot().IsNull());
    EXPECT_FALSE(db.Save(qx::String(L"/nowhere/at/all.sb")));
    vfs->Clear();
}

// A file cut short anywhere, mapped or read in: judged as the same bytes
// from memory are, with the same log lines either way. A cut is readable
// only right behind the file header or a section's content (its padding
// cut or not).
TEST(DatabaseFile, ACutFileIsJudgedAlikeMappedAndReadIn)
{
    const Bytes whole = CarFixture();
    uint32_t version = 0;
    std::vector<SbBuilder::ParsedSection> sections;
    ASSERT_TRUE(SbBuilder::Split(whole, version, sections));
    std::set<size_t> readable = {8};
    size_t end = 8;
    for (const SbBuilder::ParsedSection& section : sections) {
        // One step for each section, 12 bytes of header and the content. Five bytes of content
        // right behind the file header would end at 25, and the inner loop then adds 26, 27 and
        // 28, the cuts in the padding and right behind it.
        end += 12 + section.content.size();
        readable.insert(end);
        for (; end % 4 != 0; ++end)
            readable.insert(end + 1);
    }
    ASSERT_EQ(end, whole.size());
    for (size_t size = 0; size <= whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        bool fromMemory = false;
        const std::string memoryLog =
            qx::testsupport::CapturedStderr([&] { fromMemory = LoadBytes(cut)->IsValid(); });
        const FileLoad mapped = LoadAsFile(cut, qx::VFS::ReadOnly);
        const FileLoad read = LoadAsFile(cut, qx::VFS::ReadWrite);
        EXPECT_EQ(fromMemory, readable.count(size) == 1) << size;
        EXPECT_EQ(mapped.valid, fromMemory) << size;
        EXPECT_EQ(read.valid, fromMemory) << size;
        EXPECT_EQ(mapped.log, read.log) << size;
        // The memory load's lines, then for a refusal the one naming the file.
        EXPECT_EQ(mapped.log,
                  memoryLog + (fromMemory ? "" : "serialization: /sbfile/image.sb is not a readable .sb file\n"))
            << size;
        // The file is mapped before it is judged, so a refused one counts as well; only length 0
        // gives nothing to map.
        EXPECT_EQ(mapped.maps, size == 0 ? 0 : 1) << size;
    }
}

// A mapped file is worked on in place, copy-on-write: a loaded value
// changed and objects added are the database's, saved with it, and never
// reach the file it came from.
TEST(DatabaseFile, ChangesToAMappedFileStayInTheDatabase)
{
    qx::testsupport::TempDir dir;
    ASSERT_TRUE(dir.IsValid());
    const Bytes car = CarFixture();
    ASSERT_TRUE(dir.WriteFile("pub/car.sb", std::string(car.begin(), car.end())));
    ASSERT_TRUE(dir.MakeDirectory("var"));
    qx::VFS* vfs = qx::VFS::GetVFS();
    auto fs = boost::make_shared<CountingFileSystem>();
    vfs->Mount(fs, dir.WidePath("pub"), L"/sbpub", qx::VFS::ReadOnly);
    vfs->Mount(fs, dir.WidePath("var"), L"/sbvar");

    sb::Database db(qx::String(L"/sbpub/car.sb"), false);
    ASSERT_TRUE(db.IsValid());
    EXPECT_EQ(fs->maps, 1);
    sb::Object loadedCar = db.GetRoot().Get<sb::Array>(L"Cars").Get<sb::Object>(0);
    // Speed and Count exist already and are overwritten where they lie in the mapped pages, while
    // Bounty is a new entry for which the root needs more room. With a shared map the overwritten
    // values would reach the file.
    ASSERT_TRUE(loadedCar.Set(L"Speed", 12.25f));
    ASSERT_TRUE(db.GetRoot().Set(L"Count", 7));
    ASSERT_TRUE(db.GetRoot().Set(L"Bounty", 1500));
    EXPECT_FLOAT_EQ(loadedCar.Get<float>(L"Speed"), 12.25f);
    EXPECT_EQ(db.GetRoot().Get<int>(L"Count"), 7);

    const std::string onDisk = dir.ReadFile("pub/car.sb");
    EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), car);
    // Maps the file again while the first database still holds its changed pages, so the old
    // values show that one map does not see the changes of the other.
    sb::Database again(qx::String(L"/sbpub/car.sb"), false);
    ASSERT_TRUE(again.IsValid());
    EXPECT_FLOAT_EQ(again.GetRoot().Get<sb::Array>(L"Cars").Get<sb::Object>(0).Get<float>(L"Speed"), 88.5f);
    EXPECT_EQ(again.GetRoot().Get<int>(L"Count"), 1);

    ASSERT_TRUE(db.Save(qx::String(L"/sbvar/car.sb")));
    sb::Database saved(qx::String(L"/sbvar/car.sb"), false);
    ASSERT_TRUE(saved.IsValid());
    EXPECT_EQ(fs->maps, 2);  // the second load mapped; the writable mount's file was read in
    EXPECT_FLOAT_EQ(saved.GetRoot().Get<sb::Array>(L"Cars").Get<sb::Object>(0).Get<float>(L"Speed"), 12.25f);
    EXPECT_EQ(saved.GetRoot().Get<int>(L"Count"), 7);
    EXPECT_EQ(saved.GetRoot().Get<int>(L"Bounty"), 1500);

    // A load of another image lets the map go; the database is the new one.
    const Bytes small = SbBuilder().Section("STRS", SbBuilder::Strings({"new"})).Build();
    qx::MemoryInputStream in(small.data(), small.size());
    ASSERT_TRUE(db.Load(in));
    EXPECT_EQ(db.GetString(1), qx::String(L"new"));
    EXPECT_EQ(db.GetObjectCount(), 0);
    vfs->Clear();
}

// The data area holds kMaxDataBytes. Behind the 4-byte root, one array of
// 17300-byte blobs (8 bytes of head, 31033 elements) takes every byte left,
// in a single growth of the area.
TEST(DatabaseCreate, AFullDataAreaRefusesEveryNewObjectWithALine)
{
    sb::Database db;
    const sb::Struct car = db.CreateStruct(L"Car", 0);
    ASSERT_TRUE(car.IsValid());
    ASSERT_EQ(db.GetDataSize(), 4);
    constexpr int kBlobBytes = 17300;
    // 31033 * 17300 = 536870900, and with the 12 bytes of root and array head that makes
    // 536870912, 2 to the 29. The 29 offset bits of a header reach just as far.
    const int64_t left = sb::binary::kMaxDataBytes - 4 - 8;
    // A remainder would leave some bytes free, and a small new object might still fit into them.
    ASSERT_EQ(left % kBlobBytes, 0);
    const sb::Array filler =
        db.CreateArray(sb::FieldType(sb::FieldType::Blob, kBlobBytes), static_cast<int>(left / kBlobBytes));
    ASSERT_FALSE(filler.IsNull());
    ASSERT_EQ(db.GetDataSize(), sb::binary::kMaxDataBytes);
    const int objects = db.GetObjectCount();

    struct Case {
        const char* call;
        std::function<bool()> create;  // true when the result is null
        // The exact log text. It quotes the condition that failed, so renaming a variable in the
        // library code changes what has to stand here.
        std::string line;
    };
    const Case cases[] = {
        {"CreateObject()", [&] { return db.CreateObject().IsNull(); },
         "CreateObject: refused, p < 0: the data area is full\n"},
        {"CreateObject(struct)", [&] { return db.CreateObject(car).IsNull(); },
         "CreateObject: refused, p < 0: the data area is full\n"},
        {"CreateArray", [&] { return db.CreateArray(sb::FieldType(sb::FieldType::Int32, 0), 1).IsNull(); },
         "CreateArray: refused, p < 0: the data area is full\n"},
        {"a new entry", [&] { return !db.GetRoot().Set(L"Bounty", 1500); },
         "AddUnstructuredObjectField: refused, moved < 0: the data area is full\n"},
    };
    for (const Case& c : cases) {
        bool refused = false;
        const std::string logged = qx::testsupport::CapturedStderr([&] { refused = c.create(); });
        EXPECT_TRUE(refused) << c.call;
        EXPECT_EQ(logged, c.line) << c.call;
    }
    // A refusal leaves nothing behind: no extra header, no bytes, and no entry on the root.
    EXPECT_EQ(db.GetObjectCount(), objects);
    EXPECT_EQ(db.GetDataSize(), sb::binary::kMaxDataBytes);
    EXPECT_FALSE(db.GetRoot().HasField(L"Bounty"));
}

TEST(DatabaseCreate, ArraysOfNoWidthAreBoundedWithALine)
{
    sb::Database db;
    const sb::FieldType empty(sb::FieldType::Blob, 0);
    const int bound = static_cast<int>(sb::binary::kMaxZeroWidthElements);
    std::string logged = qx::testsupport::CapturedStderr([&] {
        const sb::Array most = db.CreateArray(empty, bound);
        ASSERT_FALSE(most.IsNull());
        EXPECT_EQ(most.Size(), bound);
        EXPECT_TRUE(most.Resize(2));
    });
    EXPECT_EQ(logged, "");

    const int objects = db.GetObjectCount();
    sb::Array refused;
    logged = qx::testsupport::CapturedStderr([&] { refused = db.CreateArray(empty, bound + 1); });
    EXPECT_TRUE(refused.IsNull());
    // 4097 is the bound plus one, so a change of kMaxZeroWidthElements from 4096 means changing
    // this text and the one for the resize below.
    EXPECT_EQ(logged, "CreateArray: refused, stride == 0 && count > binary::kMaxZeroWidthElements: 4097 elements "
                      "of no width\n");
    EXPECT_EQ(db.GetObjectCount(), objects);

    const sb::Array grown = db.CreateArray(empty, 1);
    logged = qx::testsupport::CapturedStderr([&] { EXPECT_FALSE(grown.Resize(bound + 1)); });
    EXPECT_EQ(logged, "ResizeArray: refused, stride == 0 && count > binary::kMaxZeroWidthElements: 4097 elements "
                      "of no width\n");
    EXPECT_EQ(grown.Size(), 1);
}

TEST(DatabaseCreate, AStructOfAnotherDatabaseOrNoneIsRefusedWithALine)
{
    sb::Database other;
    const sb::Struct foreign = other.CreateStruct(L"Car", 0);
    ASSERT_TRUE(foreign.IsValid());
    sb::Database db;
    const sb::Struct local = db.CreateStruct(L"Car", 0);
    // If only the index were looked at, the foreign struct would quietly give an object of this
    // database's own Car.
    ASSERT_EQ(local.GetIndex(), foreign.GetIndex()) << "the same index, so only the database tells them apart";

    struct Case {
        const char* name;
        sb::Struct s;
        std::string line;
    };
    // The lines also show the order of the checks: an invalid struct is reported as such before
    // its database is compared, and index 7 with the right database passes both and fails only at
    // the table lookup.
    const Case cases[] = {
        {"another database's", foreign,
         "CreateObject: refused, s.GetDatabase() != this: the struct belongs to another database\n"},
        {"none", sb::Struct(), "CreateObject: refused, !s.IsValid(): an invalid struct\n"},
        {"an index past the table", sb::Struct(&db, 7), "CreateObject: refused, !m_Structs.Get(si): no struct 7\n"},
    };
    const int objects = db.GetObjectCount();
    for (const Case& c : cases) {
        sb::Object created;
        const std::string logged = qx::testsupport::CapturedStderr([&] { created = db.CreateObject(c.s); });
        EXPECT_TRUE(created.IsNull()) << c.name;
        EXPECT_EQ(created.GetDatabase(), &db) << c.name;
        EXPECT_EQ(logged, c.line) << c.name;
    }
    EXPECT_EQ(db.GetObjectCount(), objects);
    // The struct of this database still makes objects, without a line.
    sb::Object created;
    // Comes last, so it also shows that the three refusals left the database able to create
    // objects.
    const std::string logged = qx::testsupport::CapturedStderr([&] { created = db.CreateObject(local); });
    EXPECT_FALSE(created.IsNull());
    EXPECT_EQ(logged, "");
}

}  // namespace
}  // namespace sbtest
