/*
 * Checks how an engine takes in a stored file and when it must refuse one. The usual path is that
 * the writer builds the bytes, the codec parses them into a chunk tree, and Create either indexes
 * the tree or returns an empty pointer. Types and records are numbered from 1, with 0 meaning
 * none, while string 0 is the empty string. The later tests are about lifetime: a Deserializer
 * shares ownership of its engine, and objects queued with AddPending are filled by Flush or, at
 * the latest, by the engine's destructor.
 */
#include "qx/serialization/OldDeserializationEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/IFFCodec.h"
#include "qx/MemoryInputStream.h"
#include "qx/serialization/OldSerializationRegistry.h"
#include "support/IffWriter.h"
#include "support/OldFormatRecord.h"
#include "support/OldFormatWriter.h"

namespace {

using qx::serialization_old::DeserializationEngine;
using qx::serialization_old::Deserializer;
using qx::testsupport::OldFormatRecord;
using qx::testsupport::OldFormatWriter;
using Bytes = std::vector<uint8_t>;
using EnginePtr = boost::shared_ptr<DeserializationEngine>;

// Callers often pass a temporary and go on using the tree after those bytes are gone, so a loaded
// tree must not point back into the file buffer.
qx::IFFChunk::Ptr Tree(const Bytes& file)
{
    return qx::IFFCodec::Load(qx::InputStreamPtr(new qx::MemoryInputStream(file.data(), file.size())));
}

EnginePtr Open(const Bytes& file)
{
    return DeserializationEngine::Create(Tree(file));
}

std::string Name(const qx::String& s)
{
    return qx::StringToStdString(s);
}

// An effect-like file: two types, three records, one root.
OldFormatWriter SmallFile()
{
    OldFormatWriter w;
    const uint32_t emitter = w.AddType("emitter", 0, {{"Rate", 1, 11, 0}, {"Count", 1, 5, 4}});
    const uint32_t anonymous = w.AddType("", 0, {});
    // Record data is laid end to end in one blob. This record takes bytes 0 to 7, the empty one
    // after it takes none, and the root therefore starts at 8 and ends the blob at 16.
    w.AddRecord(emitter, OldFormatRecord().F32(0, 2.5f).I32(4, 7).Bytes());
    w.AddRecord(anonymous, Bytes{});
    const uint32_t root = w.AddRecord(emitter, OldFormatRecord().F32(0, 9.0f).I32(4, -3).Bytes());
    w.AddRoot("effect", root);
    return w;
}

TEST(OldDeserializationEngineTest, IndexesAValidFile)
{
    EnginePtr engine = Open(SmallFile().Build());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->GetEngineType(), DeserializationEngine::kEngineTypeDefault);
    ASSERT_EQ(engine->GetTypeCount(), 2u);
    EXPECT_EQ(Name(engine->GetType(1)->GetName()), "emitter");
    EXPECT_EQ(Name(engine->GetType(2)->GetName()), "<anonymous>");
    // Both ends of the 1-based range are probed: 0 is no type, and 3 is one past the two that were
    // added. Either gives null rather than a neighbouring type.
    EXPECT_EQ(engine->GetType(0), nullptr);
    EXPECT_EQ(engine->GetType(3), nullptr);
    EXPECT_EQ(engine->FindType(L"emitter"), engine->GetType(1));
    EXPECT_EQ(Name(engine->GetType(1)->GetFieldID(1)), "Count");
    // Field numbers, unlike type numbers, start at 0, so 2 is the first one past "Rate" and
    // "Count" and yields an empty name.
    EXPECT_EQ(Name(engine->GetType(1)->GetFieldID(2)), "");

    ASSERT_EQ(engine->GetRecordCount(), 3u);
    EXPECT_EQ(engine->GetRecord(1)->GetSize(), 8u);
    EXPECT_EQ(engine->GetRecord(2)->GetSize(), 0u);
    EXPECT_EQ(engine->GetRecord(3)->GetOffset(), 8u);
    EXPECT_EQ(engine->GetBlob().size(), 16u);

    Deserializer root = engine->GetRoot();
    ASSERT_TRUE(root.HasRecord());
    EXPECT_EQ(root.GetState(), engine->GetRecord(3));
    EXPECT_EQ(root.GetFloat(L"Rate"), 9.0f);
    EXPECT_EQ(root.GetInt(L"Count", 0), -3);
}

TEST(OldDeserializationEngineTest, StringIndexZeroIsTheEmptyStringEvenWithAnEmptyTable)
{
    OldFormatWriter w;
    w.AddType("", 0, {});
    EnginePtr engine = Open(w.Build());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->GetStringCount(), 1u);
    // The string starts out non-empty so that finding it empty afterwards proves GetString wrote
    // to it, and did not merely return true.
    qx::String s(L"x");
    EXPECT_TRUE(engine->GetString(0, s));
    EXPECT_TRUE(s.empty());
    EXPECT_FALSE(engine->GetString(1, s));
    EXPECT_EQ(Name(engine->GetType(1)->GetName()), "<anonymous>");
}

TEST(OldDeserializationEngineTest, ValidationRejectsMissingChunksWrongHeadersAndChecksums)
{
    const OldFormatWriter w = SmallFile();
    struct Case {
        const char* what;
        OldFormatWriter::Options options;
    };
    std::vector<Case> cases;
    // One chunk is left out per case, so a failure names the chunk whose absence went unnoticed.
    for (const char* chunk : {"MSTR", "HEDR", "DATA", "ROOT", "RLC0", "STRT"}) {
        Case c{chunk, {}};
        c.options.omit.insert(chunk);
        cases.push_back(c);
    }
    {
        Case c{"wrong magic", {}};
        c.options.magic = 0x584e4943;
        cases.push_back(c);
    }
    {
        Case c{"version 1.1", {}};
        c.options.minorVersion = 1;
        cases.push_back(c);
    }
    {
        Case c{"version 2.0", {}};
        c.options.majorVersion = 2;
        cases.push_back(c);
    }
    for (const char* chunk : {"DATA", "STRT", "HEDR", "ROOT", "RLC0"}) {
        Case c{"one bit flipped after the checksum", {}};
        // The stored checksum still belongs to the payload before the flip, so only a comparison
        // with a freshly computed one can reveal the change.
        c.options.flipAfterChecksum[chunk] = 0;
        cases.push_back(c);
    }
    {
        Case c{"header cut after the version", {}};
        // Only eight bytes are left, the magic and the version. Both are acceptable by themselves,
        // so the refusal has to come from the header's length.
        c.options.payloads["MSTR"] = {'B', 'I', 'N', 'X', 1, 0, 0, 0};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        const qx::IFFChunk::Ptr tree = Tree(w.Build(c.options));
        // The container itself must still parse. Otherwise a null tree would be refused for the
        // wrong reason and the case would prove nothing about the engine's validation.
        ASSERT_TRUE(tree) << c.what;
        EXPECT_FALSE(DeserializationEngine::IsValidSerializationData(tree)) << c.what;
        EXPECT_FALSE(DeserializationEngine::Create(tree)) << c.what;
    }
    // The same writer without options passes, which ties the refusals above to the one thing each
    // case changed.
    EXPECT_TRUE(DeserializationEngine::IsValidSerializationData(Tree(w.Build())));
    EXPECT_FALSE(DeserializationEngine::Create(qx::IFFChunk::Ptr()));
}

TEST(OldDeserializationEngineTest, ChecksumIsFnv1OverTheChunkData)
{
    // Published FNV-1 test vectors; FNV-1a would give 0xe40c292c for "a".
    struct Case {
        std::string data;
        uint32_t checksum;
    };
    const Case cases[] = {{"", 0x811c9dc5u}, {"a", 0x050c5d7eu}, {"foobar", 0x31f0b262u}};
    for (const Case& c : cases) {
        // A group holding a single data chunk gives both inputs needed: the child carries the
        // bytes to hash, and the group itself has no data. Empty data and no data differ: the
        // first gives the starting value 0x811c9dc5, the second 0. For "a", multiplying the
        // starting value by the prime 0x01000193 leaves 0x050c5d1f in 32 bits, and xor with 0x61
        // then gives 0x050c5d7e.
        const qx::IFFChunk::Ptr form =
            Tree(qx::testsupport::IffWriter().BeginGroup("FORM").Data("STRT", c.data).EndGroup().Bytes());
        ASSERT_TRUE(form);
        EXPECT_EQ(DeserializationEngine::Checksum(*form->GetChildren()[0]), c.checksum) << c.data;
        EXPECT_EQ(DeserializationEngine::Checksum(*form), 0u) << "a chunk without data counts as 0";
    }
}

TEST(OldDeserializationEngineTest, ARelocationTableIsOptionalToItsReader)
{
    DeserializationEngine engine(DeserializationEngine::kEngineTypeDefault);
    // A null chunk counts as an empty table here, although a whole file without RLC0 is refused.
    // That demand belongs to the validation and not to this reader.
    EXPECT_TRUE(engine.ReadRelocations(qx::IFFChunk::Ptr()));
    EXPECT_EQ(engine.GetRelocationCount(), 0u);
}

// Writes the values as consecutive little-endian words, so that a malformed table can be spelled
// out as its list of numbers.
Bytes U32s(const std::vector<uint32_t>& values)
{
    Bytes out;
    for (uint32_t v : values)
        OldFormatRecord::AppendU32LE(out, v);
    return out;
}

// Drops bytes from the end. The count must not exceed the size, or the end iterator would move
// before the beginning.
Bytes Cut(const Bytes& bytes, size_t drop)
{
    return Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(drop));
}

// Tables whose checksums are right but whose contents are not: every one is
// refused as a whole instead of being read out of bounds or out of step.
TEST(OldDeserializationEngineTest, RefusesTablesThatDoNotFitTheirBytes)
{
    const OldFormatWriter w = SmallFile();
    struct Case {
        const char* what;
        const char* chunk;
        Bytes payload;
    };
    // A record entry takes 16 bytes after the 4-byte count. For 0x10000000 records the entries
    // need 2^32 bytes, which is 0 in 32 bits, so a size check done in 32 bits would let the count
    // through. A count of 2 needs 36 bytes where the payload has 20. The record at offset 2 with
    // size 4 ends at 6 in a blob of 4 bytes. Index 99 lies beyond the few strings that the small
    // file stores.
    const Case cases[] = {
        {"record count whose entries would wrap the blob size", "DATA", U32s({0x10000000u, 1, 0, 0, 0})},
        {"record count larger than the entries", "DATA", U32s({2, 1, 0, 0, 0})},
        {"DATA without a count", "DATA", Bytes{1, 0}},
        {"record reaching past the blob", "DATA", U32s({1, 1, 2, 4, 0, 0xAAAAAAAAu})},
        {"record whose offset plus size wraps", "DATA", U32s({1, 1, 0xFFFFFFF0u, 0x20, 0, 0})},
        {"type table cut inside a field", "HEDR", Cut(w.HeaderPayload(), 2)},
        {"type table without a count", "HEDR", Bytes{}},
        {"type count larger than the types", "HEDR", U32s({1})},
        {"type name outside the string table", "HEDR", U32s({1, 0, 99, 0, 0})},
        {"field name outside the string table", "HEDR", U32s({1, 0, 0, 0, 1, 99, 1, 5, 0})},
        {"string table cut inside an entry", "STRT", Cut(w.StringTablePayload(), 1)},
        {"string length beyond the table", "STRT", U32s({1, 1000})},
        {"root name outside the string table", "ROOT", U32s({1, 99, 1})},
        {"root table cut", "ROOT", U32s({2, 0, 1})},
        {"relocation cut before its field changes", "RLC0", U32s({1, 1, 0, 0})},
        {"relocation field name outside the string table", "RLC0", U32s({1, 0, 0, 1, 99, 1, 5, 0})},
    };
    for (const Case& c : cases) {
        OldFormatWriter::Options options;
        options.payloads[c.chunk] = c.payload;
        EXPECT_FALSE(Open(w.Build(options))) << c.what;
    }
    EXPECT_TRUE(Open(w.Build()));
}

// Carries just a version, which a stored type has to match, and a name, under which the engine
// then lists that type.
class TestType : public qx::serialization_old::SerializableType {
public:
    TestType(uint32_t version, const wchar_t* name) : m_Version(version), m_Name(name) {}
    uint32_t GetVersion() const override { return m_Version; }
    const qx::String& GetName() const override { return m_Name; }

private:
    uint32_t m_Version;
    qx::String m_Name;
};

TEST(OldDeserializationEngineTest, RegisteredTypesMustBeKnownAndOfTheSameVersion)
{
    // Static because the registry is a process-wide instance that holds on to this address after
    // the test body ends. A repeated run registers the same address, so the lookup below still
    // succeeds.
    static const TestType registered(3, L"ParticleSystem");
    const uint32_t kId = 0x51a7;
    auto& registry = qx::serialization_old::SerializationRegistry::GetInstance();
    registry.RegisterType(kId, &registered);  // may already be there from a repeated run
    ASSERT_EQ(registry.FindType(kId), &registered);

    struct Case {
        uint32_t id;
        uint32_t version;
        bool accepted;
    };
    const Case cases[] = {
        {kId, 3, true},
        {kId, 2, false},   // laid out for another version
        {0x51a8, 3, false},  // nothing registered
    };
    for (const Case& c : cases) {
        OldFormatWriter w;
        // The name stored in the file differs from the registered one on purpose, to show which of
        // the two the engine uses.
        const uint32_t t = w.AddRegisteredType(c.id, c.version, "stored", 0, {{"Rate", 1, 11, 0}});
        // A second type after it: misreading the first would shift this one.
        w.AddType("after", 0, {{"Count", 1, 5, 0}});
        w.AddRoot("root", w.AddRecord(t, OldFormatRecord().F32(0, 1.0f).Bytes()));
        EnginePtr engine = Open(w.Build());
        ASSERT_EQ(static_cast<bool>(engine), c.accepted) << c.id << " v" << c.version;
        if (!engine)
            continue;
        EXPECT_EQ(engine->FindType(L"ParticleSystem"), engine->GetType(1)) << "known by the registered name";
        EXPECT_EQ(engine->FindType(L"stored"), nullptr);
        EXPECT_EQ(Name(engine->GetType(2)->GetName()), "after");
        EXPECT_EQ(engine->GetRoot().GetFloat(L"Rate"), 1.0f);
    }
}

TEST(OldDeserializationEngineTest, LaterTypeOfTheSameNameWinsTheNameButRecordsKeepTheirOwn)
{
    OldFormatWriter w;
    const uint32_t first = w.AddType("node", 0, {{"A", 1, 5, 0}});
    const uint32_t second = w.AddType("node", 0, {{"B", 1, 5, 0}});
    w.AddRecord(first, OldFormatRecord().I32(0, 1).Bytes());
    w.AddRecord(second, OldFormatRecord().I32(0, 2).Bytes());
    EnginePtr engine = Open(w.Build());
    ASSERT_TRUE(engine);
    // Lookup by name gives the second type, which has no field "A". Record 1 can still read "A" as
    // 1 because records refer to their type by number and not by name.
    EXPECT_EQ(engine->FindType(L"node"), engine->GetType(second));
    EXPECT_EQ(engine->GetRecord(1)->GetType(), engine->GetType(first));
    EXPECT_EQ(Deserializer(engine, engine->GetRecord(1)).GetInt(L"A", 0), 1);
    EXPECT_EQ(Deserializer(engine, engine->GetRecord(2)).GetInt(L"B", 0), 2);
}

TEST(OldDeserializationEngineTest, RecordsMayShareTheBlob)
{
    // N = 2: 4 + 2 x 16 bytes of entries and a 4-byte blob, 40 bytes in all.
    OldFormatWriter w;
    const uint32_t t = w.AddType("v", 0, {{"V", 1, 6, 0}});
    w.AppendBlob(OldFormatRecord().U32(0, 0xC0FFEEu).Bytes());
    // Both entries cover bytes 0 to 3. A record's range is checked against the blob and not
    // against other records, so overlaps are accepted.
    w.AddRecordEntry(t, 0, 4);
    w.AddRecordEntry(t, 0, 4);
    ASSERT_EQ(w.DataPayload().size(), 40u);
    EnginePtr engine = Open(w.Build());
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->GetBlob().size(), 4u);
    EXPECT_EQ(Deserializer(engine, engine->GetRecord(1)).GetUnsignedInt(L"V"), 0xC0FFEEu);
    EXPECT_EQ(Deserializer(engine, engine->GetRecord(2)).GetUnsignedInt(L"V"), 0xC0FFEEu);
}

TEST(OldDeserializationEngineTest, RootsThatNameNoRecordGiveADeserializerWithoutOne)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> roots;
    };
    const Case cases[] = {{"no root", {}}, {"record 0", {0}}, {"beyond the last record", {2}}};
    // The file has one record, so root 2 is the first number out of range. Loading still succeeds:
    // a bad root number is tolerated, whereas a root name outside the string table makes the whole
    // file refused.
    for (const Case& c : cases) {
        OldFormatWriter w;
        w.AddRecord(0, Bytes(4, 0));
        for (uint32_t r : c.roots)
            w.AddRoot("root", r);
        EnginePtr engine = Open(w.Build());
        ASSERT_TRUE(engine) << c.what;
        Deserializer root = engine->GetRoot();
        EXPECT_FALSE(root.HasRecord()) << c.what;
        EXPECT_EQ(root.GetInt(L"x", 5), 5) << c.what;
    }
}

TEST(OldDeserializationEngineTest, GetRootOnAnUnownedEngineGivesNoRecordInsteadOfThrowing)
{
    const qx::IFFChunk::Ptr tree = Tree(SmallFile().Build());
    // This engine lives on the stack, so no shared pointer owns it and it has no ownership to
    // share with a Deserializer. GetRoot then gives one without a record, even though the file
    // names a root and all three records are indexed.
    DeserializationEngine engine(DeserializationEngine::kEngineTypeDefault);
    ASSERT_TRUE(engine.Initialise(tree));
    EXPECT_EQ(engine.GetRecordCount(), 3u);
    EXPECT_FALSE(engine.GetRoot().HasRecord());
}

TEST(OldDeserializationEngineTest, DeserializersKeepTheEngineAlive)
{
    // Declared outside the block so that it outlives the test's own engine pointer. From the
    // closing brace on, the Deserializer alone keeps the engine and its blob alive for the read
    // below.
    Deserializer root;
    {
        EnginePtr engine = Open(SmallFile().Build());
        ASSERT_TRUE(engine);
        root = engine->GetRoot();
    }
    EXPECT_EQ(root.GetInt(L"Count", 0), -3);
}

// Logs its id when it is given a record and the negated id when it is not, so one list shows both
// the order of calls and whether data came with them.
class Recorder : public qx::serialization_old::IDeserializable {
public:
    Recorder(std::vector<int>& log, int id) : m_Log(log), m_Id(id) {}
    void Deserialize(const Deserializer& record) override { m_Log.push_back(record.HasRecord() ? m_Id : -m_Id); }

private:
    std::vector<int>& m_Log;
    int m_Id;
};

TEST(OldDeserializationEngineTest, FlushFillsPendingRecordsOnceHighestPriorityFirst)
{
    std::vector<int> log;
    // The log and the recorders are declared before the engine's block because AddPending takes
    // plain pointers and the engine's destructor still calls through them. Moving them inside the
    // block after the engine would destroy them first.
    Recorder low(log, 1), high(log, 2), middle(log, 3), late(log, 4);
    {
        EnginePtr engine = Open(SmallFile().Build());
        ASSERT_TRUE(engine);
        // The arguments are record number, priority and target. Priorities 1, 9 and 5 for records
        // 1, 2 and 3 give the order 2, 3, 1, which differs from the order of adding.
        EXPECT_TRUE(engine->AddPending(1, 1, &low));
        EXPECT_TRUE(engine->AddPending(2, 9, &high));
        EXPECT_TRUE(engine->AddPending(3, 5, &middle));
        EXPECT_FALSE(engine->AddPending(4, 5, &middle)) << "no such record";
        EXPECT_FALSE(engine->AddPending(1, 5, nullptr));
        engine->Flush();
        EXPECT_EQ(log, (std::vector<int>{2, 3, 1}));
        engine->Flush();
        EXPECT_EQ(log.size(), 3u) << "each record is filled once";
        // Record 1 was filled already but may be queued again for another object. No Flush
        // follows, so the 4 in the log can only come from the destructor.
        EXPECT_TRUE(engine->AddPending(1, 0, &late));
    }
    EXPECT_EQ(log, (std::vector<int>{2, 3, 1, 4})) << "the destructor flushes what is left";
}

}  // namespace
