/*
 * Reads fields, arrays and lists of records back through Deserializer and checks that whatever
 * cannot be read turns into a default or an empty result. The fixtures describe types to the
 * writer, lay out record bytes by hand at the matching offsets, and open the result as an engine
 * whose root is then queried. A field is found by name through the record's type, adjusted by a
 * relocation if the record has one, and has to fit both the requested type and the record's
 * bounds. Array fields hold an offset and a count, with the offset relative to a data base.
 */
#include "qx/serialization/OldDeserializer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qx/IFFCodec.h"
#include "qx/MemoryInputStream.h"
#include "qx/serialization/OldDeserializationEngine.h"
#include "support/OldFormatRecord.h"
#include "support/OldFormatWriter.h"

namespace {

using qx::serialization_old::DeserializationEngine;
using qx::serialization_old::Deserializer;
using qx::testsupport::OldFormatRecord;
using qx::testsupport::OldFormatWriter;
using Bytes = std::vector<uint8_t>;
using EnginePtr = boost::shared_ptr<DeserializationEngine>;
using Field = OldFormatWriter::Field;

EnginePtr Open(const OldFormatWriter& w)
{
    // Kept in a named variable so that the bytes outlive the stream, which is given only a pointer
    // and a size.
    const Bytes file = w.Build();
    return DeserializationEngine::Create(
        qx::IFFCodec::Load(qx::InputStreamPtr(new qx::MemoryInputStream(file.data(), file.size()))));
}

// Field type and primitive type codes as files store them.
constexpr uint32_t kScalar = 1, kArray = 3, kRecords = 4, kRaw = 102;
constexpr uint32_t kU16 = 4, kI32 = 5, kU32 = 6, kBool = 9, kF32 = 11, kStr = 14;

// One record holding one field of every scalar kind, read back as a root.
class OldDeserializerScalarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const uint32_t text = w.String(u8"Zündung");
        // Offsets count from the start of a 24-byte record. "Overhang" would need bytes 22 to 25
        // and "Outside" starts at 40, so one crosses the end and the other lies wholly past it.
        const uint32_t type = w.AddType("scalars", 0,
                                        {{"Int", kScalar, kI32, 0},
                                         {"UInt", kScalar, kU32, 4},
                                         {"UShort", kScalar, kU16, 8},
                                         {"Flag", kScalar, kBool, 10},
                                         {"Off", kScalar, kBool, 11},
                                         {"Speed", kScalar, kF32, 12},
                                         {"Label", kScalar, kStr, 16},
                                         {"BadLabel", kScalar, kStr, 20},
                                         {"Overhang", kScalar, kI32, 22},
                                         {"Outside", kScalar, kI32, 40}});
        // The values expose a wrong width or sign: 4000000000 does not fit a signed 32-bit
        // integer, nor 65535 a signed 16-bit one, and the flag is 2 rather than 1. String fields
        // store an index into the string table and not characters.
        OldFormatRecord r;
        r.I32(0, -42).U32(4, 4000000000u).U16(8, 65535).U8(10, 2).U8(11, 0).F32(12, 0.25f).U32(16, text);
        // 77 is far beyond the one label and the few names in the string table, so "BadLabel" is a
        // well-placed field whose content is bad. The resize fixes the length that the
        // out-of-bounds fields depend on.
        r.U32(20, 77).Resize(24);
        w.AddRoot("root", w.AddRecord(type, r.Bytes()));
        engine = Open(w);
        ASSERT_TRUE(engine);
        root = engine->GetRoot();
        ASSERT_TRUE(root.HasRecord());
    }

    OldFormatWriter w;
    EnginePtr engine;
    Deserializer root;
};

TEST_F(OldDeserializerScalarTest, ReadsEachKindLittleEndian)
{
    EXPECT_EQ(root.GetInt(L"Int", 0), -42);
    EXPECT_EQ(root.GetUnsignedInt(L"UInt"), 4000000000u);
    EXPECT_EQ(root.GetUnsignedShort(L"UShort"), 65535u);
    EXPECT_TRUE(root.GetBoolean(L"Flag")) << "any non-zero byte is true";
    // The default is true here, so false can only have come from the stored zero byte.
    EXPECT_FALSE(root.GetBoolean(L"Off", true));
    EXPECT_EQ(root.GetFloat(L"Speed"), 0.25f);
    // The writer was given the umlaut as two UTF-8 bytes, and it has to come back as the single
    // wide character U+00FC.
    EXPECT_EQ(root.GetString(L"Label"), qx::String(L"Z\u00fcndung"));
}

TEST_F(OldDeserializerScalarTest, AbsentMistypedAndOutOfRecordFieldsGiveTheDefault)
{
    // Unknown names, a 4-byte value starting 2 bytes before the record's
    // end, an offset past the end: every read gives its default.
    for (const wchar_t* name : {L"Missing", L"Overhang", L"Outside"}) {
        EXPECT_EQ(root.GetInt(name, 17), 17) << qx::StringToStdString(name);
        EXPECT_EQ(root.GetUnsignedInt(name), 0u);
        EXPECT_EQ(root.GetUnsignedShort(name), 0u);
        EXPECT_TRUE(root.GetBoolean(name, true));
        EXPECT_FALSE(root.GetBoolean(name));
        EXPECT_EQ(root.GetFloat(name), 0.0f);
        EXPECT_EQ(root.GetFloat(name, -1.5f), -1.5f);
        EXPECT_TRUE(root.GetString(name).empty());
    }
    // A field of another primitive type is not reinterpreted.
    EXPECT_EQ(root.GetFloat(L"Int", -1.5f), -1.5f);
    EXPECT_EQ(root.GetInt(L"Speed", 17), 17);
    // Signed and unsigned count as different types. The stored -42 gives the default 0 here and
    // not 4294967254, its bits read as unsigned.
    EXPECT_EQ(root.GetUnsignedInt(L"Int"), 0u);
    EXPECT_EQ(root.GetUnsignedShort(L"UInt"), 0u);
    EXPECT_TRUE(root.GetBoolean(L"Speed", true));
    EXPECT_TRUE(root.GetString(L"UInt").empty());

    EXPECT_TRUE(root.GetString(L"BadLabel").empty()) << "a string index outside the table";
    EXPECT_EQ(Deserializer().GetInt(L"Int", 3), 3) << "no record: no fields";
}

TEST_F(OldDeserializerScalarTest, InterleavedReadsThroughTwoDeserializersDoNotDisturbEachOther)
{
    // The copy refers to the same engine and record. The reads jump between offsets 8, 0, 12 and
    // 4, so a read position shared by the two would show up as a wrong value.
    Deserializer other = root;
    EXPECT_EQ(root.GetUnsignedShort(L"UShort"), 65535u);
    EXPECT_EQ(other.GetInt(L"Int", 0), -42);
    EXPECT_EQ(root.GetFloat(L"Speed"), 0.25f);
    EXPECT_EQ(other.GetUnsignedInt(L"UInt"), 4000000000u);
}

TEST(OldDeserializerTest, RelocationsRemoveMoveRetypeAndAddFields)
{
    OldFormatWriter w;
    const uint32_t type = w.AddType("car", 100, {{"Gone", kScalar, kI32, 0},
                                                  {"Moved", kScalar, kI32, 4},
                                                  {"Retyped", kScalar, kI32, 8},
                                                  {"Same", kScalar, kI32, 12},
                                                  {"Arr", kArray, kF32, 16}});
    OldFormatWriter::Relocation rel;
    rel.type = type;
    // Array offsets of relocated records count from here, so "Arr" with offset 0 starts at byte
    // 24.
    rel.dataBase = 24;  // replaces the type's 100
    rel.extraFields = {{"Extra", kScalar, kU32, 0}};
    // One change per declared field, in the order of declaration. "Same" and "Arr" keep zero flags
    // and are read as the type describes them.
    rel.changes.resize(5);
    rel.changes[0].flags = 1 | 2;  // absent wins over the other bits
    // Bit 2 makes the new offset count. "Moved" is then read at 20, where the record holds 2,
    // instead of at 4, where it holds -1.
    rel.changes[1].flags = 2;
    rel.changes[1].newOffset = 20;
    // Bit 4 replaces both type codes and leaves the offset alone, so the four bytes at 8 are read
    // as the float 3.5 and no longer answer to GetInt.
    rel.changes[2].flags = 4;
    rel.changes[2].newFieldType = kScalar;
    rel.changes[2].newPrimitiveType = kF32;
    const uint32_t relocation = w.AddRelocation(rel);

    OldFormatRecord r;
    // The word at 20 serves twice: it is the count of "Arr" and also the place "Moved" is
    // relocated to. The floats follow at 24, which makes the record 32 bytes long.
    r.U32(0, 555).I32(4, -1).F32(8, 3.5f).I32(12, 12).U32(16, 0).U32(20, 2).Resize(24);
    r.F32s(24, {1.0f, 2.0f});
    const Bytes bytes = r.Bytes();
    // The same bytes are stored twice under the same type, so any difference between the two reads
    // comes from the relocation. It is chosen per record and not per type.
    const uint32_t relocated = w.AddRecord(type, bytes, relocation);
    const uint32_t plain = w.AddRecord(type, bytes);
    EnginePtr engine = Open(w);
    ASSERT_TRUE(engine);

    Deserializer d(engine, engine->GetRecord(relocated));
    EXPECT_EQ(d.GetInt(L"Gone", -7), -7) << "declared by the type, absent from these records";
    EXPECT_EQ(d.GetUnsignedInt(L"Extra"), 555u);
    EXPECT_EQ(d.GetInt(L"Moved", 0), 2) << "read at the new offset 20";
    EXPECT_EQ(d.GetFloat(L"Retyped"), 3.5f);
    EXPECT_EQ(d.GetInt(L"Retyped", 0), 0);
    EXPECT_EQ(d.GetInt(L"Same", 0), 12);
    // "Arr" at 16 holds offset 0 and count 2 from the relocation's data base.
    Deserializer::DeserializedArrayData arr = d.GetArrayData(true, L"Arr", kArray, kF32);
    ASSERT_EQ(arr.count, 2u);
    float values[2] = {0, 0};
    std::memcpy(values, arr.data.get(), sizeof values);
    EXPECT_EQ(values[1], 2.0f);

    Deserializer p(engine, engine->GetRecord(plain));
    EXPECT_EQ(p.GetInt(L"Gone", -7), 555);
    EXPECT_EQ(p.GetInt(L"Moved", 0), -1);
    EXPECT_EQ(p.GetUnsignedInt(L"Extra"), 0u);
    EXPECT_EQ(p.GetArrayData(false, L"Arr", kArray, kF32).count, 0u) << "data base 100 lies past the record";
}

class OldDeserializerArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "Two" and "Raw" share the header at offset 0, so one array can be read both as floats
        // and as raw elements. For a raw field, the number in the primitive type's place, here 3,
        // is the element size in bytes.
        const uint32_t type = w.AddType("track", 8, {{"Two", kArray, kF32, 0},
                                                     {"Raw", kRaw, 3, 0},
                                                     {"Beyond", kArray, kF32, 24},
                                                     {"Huge", kArray, kU32, 32},
                                                     {"Cut", kArray, kU16, 40}});
        OldFormatRecord r;
        // Arrays at data base 8: "Two" offset 4 count 2 (floats at 12),
        // "Huge" offset 0 count 0x40000001 (wraps when multiplied by 4 in
        // 32 bits), "Cut" offset 44 count 4 (8 bytes where 6 remain).
        r.U32(0, 4).U32(4, 2).F32s(12, {1.5f, -2.5f}).U32(24, 0).U32(28, 0);
        // The count of "Huge" times 4 is 0x100000004, and its low 32 bits are just 4, which would
        // seem to fit. "Cut" starts at 8 + 44 = 52 and would end at 60, two bytes past the
        // record's 58.
        r.U32(32, 0).U32(36, 0x40000001u).U32(40, 44).U32(44, 4).Resize(58);
        w.AddRoot("root", w.AddRecord(type, r.Bytes()));
        engine = Open(w);
        ASSERT_TRUE(engine);
        root = engine->GetRoot();
    }

    OldFormatWriter w;
    EnginePtr engine;
    Deserializer root;
};

TEST_F(OldDeserializerArrayTest, ReadArrayDataCopiesOnlyWhenTheArrayIsLongEnough)
{
    // With false, only the header is looked up and the data pointer stays null. The offset is
    // reported as stored, 4, and not as the position 12 in the record.
    Deserializer::DeserializedArrayData two = root.GetArrayData(false, L"Two", kArray, kF32);
    EXPECT_TRUE(two.hasField);
    EXPECT_EQ(two.count, 2u);
    EXPECT_EQ(two.elementSize, 4u);
    EXPECT_EQ(two.offset, 4u);
    EXPECT_EQ(two.data, nullptr) << "not loaded";

    // The nines mark untouched elements. They show that a request for more than the array holds
    // copies nothing at all, not even the two that exist, and that a request for two writes
    // exactly two.
    float out[3] = {9, 9, 9};
    EXPECT_FALSE(root.ReadArrayData(two, out, 3));
    EXPECT_EQ(out[0], 9.0f) << "nothing copied";
    EXPECT_TRUE(root.ReadArrayData(two, out, 2));
    EXPECT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -2.5f);
    EXPECT_EQ(out[2], 9.0f);

    // A primitive type of 0 accepts whatever the field declares, so the float array is found
    // without naming its type.
    Deserializer::DeserializedArrayData loaded = root.GetArrayData(true, L"Two", kArray, 0);
    ASSERT_NE(loaded.data, nullptr);
    float copy[2];
    std::memcpy(copy, loaded.data.get(), sizeof copy);
    EXPECT_EQ(copy[1], -2.5f);
}

TEST_F(OldDeserializerArrayTest, RawArraysTakeTheirElementSizeFromThePrimitiveValue)
{
    // "Raw" shares "Two"'s header: offset 4, count 2, 3-byte elements.
    Deserializer::DeserializedArrayData raw = root.GetArrayData(true, L"Raw", kRaw, 0);
    EXPECT_EQ(raw.elementSize, 3u);
    ASSERT_EQ(raw.count, 2u);
    // The file has a single record at the start of the blob, so blob index 12 is simply the data
    // base 8 plus the offset 4.
    EXPECT_EQ(std::memcmp(raw.data.get(), &engine->GetBlob()[12], 6), 0) << "the 6 bytes at data base + 4";
}

TEST_F(OldDeserializerArrayTest, ArraysAbsentMistypedOrReachingOutsideTheRecordReadAsAbsent)
{
    struct Case {
        const wchar_t* name;
        uint32_t fieldType;
        uint32_t primitiveType;
    };
    const Case cases[] = {
        {L"Missing", kArray, 0}, {L"Two", kRecords, 0}, {L"Two", kArray, kI32},
        {L"Huge", kArray, kU32}, {L"Cut", kArray, kU16},
    };
    for (const Case& c : cases) {
        Deserializer::DeserializedArrayData a = root.GetArrayData(true, c.name, c.fieldType, c.primitiveType);
        EXPECT_FALSE(a.hasField) << qx::StringToStdString(c.name);
        EXPECT_EQ(a.count, 0u);
        EXPECT_EQ(a.data, nullptr);
        uint16_t sink[4];
        // Even one element is refused. The 6 bytes left for "Cut" could hold three, but an array
        // that does not fit counts as absent and is not shortened to what remains.
        EXPECT_FALSE(root.ReadArrayData(a, sink, 1));
    }
    EXPECT_EQ(root.GetArrayData(true, L"Beyond", kArray, kF32).count, 0u) << "count 0 at the record's end is fine";
    // The flag separates an array that is present with no elements from a field that could not be
    // read, since both have a count of 0.
    EXPECT_TRUE(root.GetArrayData(true, L"Beyond", kArray, kF32).hasField);
}

// The animation tables of 3D models: the root's "Children" lists records of
// the type "model" among others.
class OldDeserializerStructArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const uint32_t scene = w.AddType("scene", 0, {{"Children", kRecords, 0, 0}, {"Broken", kRecords, 0, 8}});
        const uint32_t model = w.AddType("model", 0, {{"Id", kScalar, kI32, 0}});
        const uint32_t light = w.AddType("light", 0, {{"Id", kScalar, kI32, 0}});
        const uint32_t m = w.AddRecord(model, OldFormatRecord().I32(0, 10).Bytes());      // record 1
        const uint32_t l = w.AddRecord(light, OldFormatRecord().I32(0, 20).Bytes());      // record 2
        const uint32_t untyped = w.AddRecord(0, OldFormatRecord().I32(0, 30).Bytes());    // record 3
        OldFormatRecord r;
        r.U32(0, 16).U32(4, 5).U32(8, 36).U32(12, 1);  // "Broken": one index at 36, past the end
        // Elements are record numbers: light 2, none, model 1, untyped 3 and 99, which is beyond
        // the file's last record. These five words fill bytes 16 to 35, so the record ends at 36,
        // just where "Broken" points.
        r.U32s(16, {l, 0, m, untyped, 99});
        root = w.AddRecord(scene, r.Bytes());
        w.AddRoot("scene", root);
        engine = Open(w);
        ASSERT_TRUE(engine);
    }

    // Turns a Deserializer into one comparable number: 0 for no record, -1 for a record without a
    // readable "Id", and the stored value otherwise.
    static int Id(const Deserializer& d) { return d.HasRecord() ? d.GetInt(L"Id", -1) : 0; }

    OldFormatWriter w;
    uint32_t root = 0;
    EnginePtr engine;
};

TEST_F(OldDeserializerStructArrayTest, GivesOneDeserializerPerElementInOrder)
{
    // Elements without a record stay in the result as empty Deserializers, so positions still
    // match the stored list: record numbers 2, 0, 1, 3, 99 become 20, 0, 10, -1, 0.
    const orvostl::vector<Deserializer> children = engine->GetRoot().GetStructArray(L"Children");
    std::vector<int> ids;
    for (const Deserializer& d : children)
        ids.push_back(Id(d));
    // Indices 0 and 99 name no record; the untyped record has no fields.
    EXPECT_EQ(ids, (std::vector<int>{20, 0, 10, -1, 0}));
}

TEST_F(OldDeserializerStructArrayTest, TypeFilterKeepsOnlyRecordsOfThatTypeName)
{
    struct Case {
        const wchar_t* type;
        std::vector<int> ids;
    };
    // With a type name the result holds matches only and positions are lost. The empty name does
    // not pick up the untyped record, nor the elements that name no record.
    const Case cases[] = {{L"model", {10}}, {L"light", {20}}, {L"scene", {}}, {L"", {}}};
    for (const Case& c : cases) {
        std::vector<int> ids;
        for (const Deserializer& d : engine->GetRoot().GetStructArrayWithType(L"Children", c.type))
            ids.push_back(Id(d));
        EXPECT_EQ(ids, c.ids) << qx::StringToStdString(c.type);
    }
}

TEST_F(OldDeserializerStructArrayTest, ArraysOfRecordsOutsideTheRecordOrMistypedAreEmpty)
{
    Deserializer scene = engine->GetRoot();
    EXPECT_TRUE(scene.GetStructArray(L"Broken").empty());
    EXPECT_TRUE(scene.GetStructArray(L"Missing").empty());
    Deserializer model(engine, engine->GetRecord(1));
    EXPECT_TRUE(model.GetStructArray(L"Id").empty()) << "a scalar is not an array of records";
    EXPECT_TRUE(Deserializer().GetStructArray(L"Children").empty());
}

}  // namespace
