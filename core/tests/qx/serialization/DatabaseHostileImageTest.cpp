// Images whose sections are intact (sizes and checksums right) but whose
// indices, offsets, counts and entry walks point outside the tables: every
// such reference reads as absent. AddressSanitizer and UndefinedBehavior
// Sanitizer watch for any read outside the image or any misaligned load.

#include <gtest/gtest.h>

#include <functional>

#include "SbFixtures.h"

namespace sbtest {
namespace {

// Filled by position in the cases, as in {{}, {}, {}, headers, data, kNames}, so the order of the
// members matters: swapping two of the record lists would still compile and put the records into
// the wrong section.
struct Tables {
    std::vector<Bytes> structs;
    std::vector<Bytes> fields;
    std::vector<Bytes> enums;
    std::vector<Bytes> headers;
    // Header offsets count from the start of these bytes. An object with its own entries begins
    // with entry count and total size, two bytes each, low byte first, so {0, 0, 4, 0} is an empty
    // object.
    Bytes data;
    // Records refer to these by index. Index 0 is the empty string the reader supplies itself, so
    // the first entry here has index 1.
    std::vector<std::string> strings;
};

Bytes Image(const Tables& t)
{
    return SbBuilder()
        .Section("STRU", SbBuilder::Concat(t.structs))
        .Section("FIEL", SbBuilder::Concat(t.fields))
        .Section("ENUM", SbBuilder::Concat(t.enums))
        .Section("OHDR", SbBuilder::Concat(t.headers))
        .Section("DATA", t.data)
        .Section("STRS", SbBuilder::Strings(t.strings))
        .Build();
}

// Root with one entry (name index 1) of the given kind, type index and value
// offset, and `value` bytes after the entry head.
Bytes RootWithEntry(uint16_t kind, uint16_t typeIndex, uint16_t valueOffset, uint16_t total, const Bytes& value)
{
    SbBuilder::Writer w;
    // The object head takes 4 bytes and the entry head 8, so the value starts at byte 12 and a
    // sound 4-byte entry would pass valueOffset 12 and total 16. Kind, value offset and type index
    // stand in the file in that order, not in the order of the parameters.
    w.U16(1).U16(total).U16(1).U16(kind).U16(valueOffset).U16(typeIndex).Raw(value);
    return w.GetBytes();
}

struct HostileCase {
    const char* name;
    std::function<Bytes()> build;
    std::function<void(sb::Database&)> probe;
};

// Named by its case, so test names stay the same from run to run.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class DatabaseHostileImage : public ::testing::TestWithParam<HostileCase> {};

TEST_P(DatabaseHostileImage, ReadsOutOfRangeReferencesAsAbsent)
{
    auto db = LoadBytes(GetParam().build());
    // Has to hold before the probe runs: a database that refused its image has no root either, and
    // many probes would then get their 7 or null without the bad reference having been followed.
    ASSERT_TRUE(db->IsValid()) << "the sections themselves are intact";
    GetParam().probe(*db);
}

// Indices as the records use them: a is 1, b is 2, S is 3 and s is 4.
const std::vector<std::string> kNames = {"a", "b", "S", "s"};

// In the probes 7 is the fallback handed to Get(), and no image stores it under the name asked
// for, so 7 coming back means the entry reads as absent. HeaderRecord() takes a kind and an offset
// into DATA: 0 is an object with a struct, 1 an object with its own entries, 2 an array.
INSTANTIATE_TEST_SUITE_P(
    Images, DatabaseHostileImage,
    ::testing::Values(
        HostileCase{"HeaderOffsetPastTheData",
                    [] {
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(1, 1000)},
                                      {0, 0, 4, 0}, kNames});
                    },
                    [](sb::Database& db) {
                        EXPECT_TRUE(db.GetObject(1).IsNull());
                        EXPECT_EQ(db.GetObject(1).Get<int>(L"a", 7), 7);
                        EXPECT_EQ(db.GetObjectData(1), nullptr);
                    }},
        HostileCase{"TotalSizePastTheData",
                    [] { return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0)}, {1, 0, 200, 0, 1, 0}, kNames}); },
                    [](sb::Database& db) {
                        sb::Object root = db.GetRoot();
                        EXPECT_EQ(root.Get<int>(L"a", 7), 7);
                        // The head claims 1 entry in 200 bytes, but DATA holds 6. Once the total
                        // fails, the entry count is not believed either.
                        EXPECT_EQ(root.GetFieldCount(), 0);
                        EXPECT_FALSE(root.Set(L"b", 1));
                    }},
        HostileCase{"EntryValuePastTheTotal",
                    [] {
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0)},
                                      RootWithEntry(5, 0, 100, 16, {1, 0, 0, 0}), kNames});
                    },
                    [](sb::Database& db) {
                        EXPECT_EQ(db.GetRoot().Get<int>(L"a", 7), 7);
                        EXPECT_TRUE(db.GetRoot().GetField(0).IsNull());
                    }},
        HostileCase{"EntryWalkThatWouldLoopForever",
                    [] {
                        // The value "lies" before its own head, so stepping
                        // past it would land on the same entry again.
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0)},
                                      RootWithEntry(5, 0, 0, 16, {0, 0, 0, 0}), kNames});
                    },
                    [](sb::Database& db) {
                        // Asks for b, which the root lacks, so the lookup cannot stop at the entry
                        // for a and has to step past it, the step that could repeat without end.
                        EXPECT_EQ(db.GetRoot().Get<int>(L"b", 7), 7);
                        EXPECT_FALSE(db.GetRoot().HasField(L"a"));
                    }},
        HostileCase{"BlobLargerThanTheObject",
                    [] {
                        // For a blob, kind 14, the type index is its width: 60000 bytes from
                        // offset 12, where the object has 4 left before its end at 16.
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0)},
                                      RootWithEntry(14, 60000, 12, 16, {0, 0, 0, 0}), kNames});
                    },
                    [](sb::Database& db) {
                        EXPECT_EQ(db.GetRoot().GetData(L"a"), nullptr);
                        EXPECT_EQ(db.GetRoot().GetFieldType(L"a").m_Kind, sb::FieldType::None);
                    }},
        HostileCase{"StructIndexOutOfRange",
                    [] {
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(0, 4)},
                                      {0, 0, 4, 0, 9, 0, 0, 0}, kNames});
                    },
                    [](sb::Database& db) { EXPECT_TRUE(db.GetObject(1).IsNull()); }},
        HostileCase{"StructFieldsPastTheFieldTable",
                    [] {
                        return Image({{SbBuilder::StructRecord(3, 0, 5)}, {SbBuilder::FieldRecord(1, 5, 0, 0)}, {}, {},
                                      {}, kNames});
                    },
                    [](sb::Database& db) {
                        // The struct claims 5 fields from record 0 on, and the table has 1. The
                        // range is dropped as a whole, not cut down to the record that exists.
                        EXPECT_EQ(db.GetStruct(L"S").GetFieldCount(), 0);
                        EXPECT_FALSE(db.GetStruct(L"S").HasField(L"a"));
                    }},
        HostileCase{"FieldOffsetPastTheBody",
                    [] {
                        SbBuilder::Writer data;
                        // The header points at 6, where struct index 0 stands, and the body
                        // follows at 8. The two pad bytes at 4 bring it there, so the integer at
                        // body offset 0 is aligned to 4; the 2-byte value 9 is at body offset 4.
                        data.U16(0).U16(4).U16(0).U16(0).I32(42).U16(9);  // root, pad, then S{a, b, c}
                        return Image({{SbBuilder::StructRecord(3, 0, 3)},
                                      {SbBuilder::FieldRecord(1, 5, 0, 0), SbBuilder::FieldRecord(2, 5, 100, 0),
                                       SbBuilder::FieldRecord(4, 3, 4, 0)},
                                      {},
                                      {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(0, 6)},
                                      data.GetBytes(),
                                      kNames});
                    },
                    [](sb::Database& db) {
                        sb::Object o = db.GetObject(1);
                        ASSERT_FALSE(o.IsNull());
                        EXPECT_EQ(o.Get<int>(L"a"), 42);
                        EXPECT_EQ(o.Get<int>(L"s"), 9);
                        EXPECT_EQ(o.Get<int>(L"b", 7), 7);
                        EXPECT_EQ(o.GetData(L"b"), nullptr);
                    }},
        HostileCase{"StructThatEmbedsItself",
                    [] {
                        // The only field is an embedded struct, kind 16, of type index 0, which is
                        // S again. Working out the width by going down into the fields would find
                        // no end.
                        return Image({{SbBuilder::StructRecord(3, 0, 1)}, {SbBuilder::FieldRecord(4, 16, 0, 0)}, {},
                                      {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(0, 4)},
                                      {0, 0, 4, 0, 0, 0, 0, 0}, kNames});
                    },
                    [](sb::Database& db) {
                        EXPECT_TRUE(db.GetObject(1).IsNull());
                        // -1 stands for a width that cannot be worked out. The creation calls
                        // below have to refuse on it and not use it as a size.
                        EXPECT_EQ(db.GetStructWidth(0), -1);
                        EXPECT_TRUE(db.CreateObject(db.GetStruct(0)).IsNull());
                        EXPECT_TRUE(db.CreateArray(sb::FieldType(sb::FieldType::EmbeddedStruct, 0), 2).IsNull());
                    }},
        HostileCase{"ArrayCountPastTheData",
                    [] {
                        SbBuilder::Writer data;
                        // The count times 4 bytes is 17179869180, yet only 4 bytes follow the
                        // 8-byte head. In 32 bits the product would wrap to 4294967292, and the
                        // count taken as signed would be -1.
                        data.U16(0).U16(4).U16(5).U16(0).U32(0xFFFFFFFFu).I32(1);
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(2, 4)},
                                      data.GetBytes(), kNames});
                    },
                    [](sb::Database& db) {
                        EXPECT_TRUE(db.GetArray(1).IsNull());
                        EXPECT_EQ(db.GetArray(1).Size(), 0);
                        EXPECT_FALSE(db.ResizeArray(1, 2));
                    }},
        HostileCase{"ZeroWidthArraysClaimingVastCounts",
                    [] {
                        // Behind the root: arrays of no kind, of a kind past
                        // the last, of 0-byte blobs and of an empty struct,
                        // each an 8-byte head claiming 2^31 - 1 elements.
                        SbBuilder::Writer data;
                        data.U16(0).U16(4);
                        // The heads land at 4, 12, 20 and 28, where the four array headers point.
                        // For elements of no width, count times width is 0, so a check against the
                        // size of DATA passes whatever the count is; only a bound on the count
                        // itself can refuse these.
                        for (const uint16_t kind : {0, 25, 14, 16})
                            data.U16(kind).U16(0).U32(0x7FFFFFFFu);
                        return Image({{SbBuilder::StructRecord(3, 0, 0)},
                                      {},
                                      {},
                                      {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(2, 4),
                                       SbBuilder::HeaderRecord(2, 12), SbBuilder::HeaderRecord(2, 20),
                                       SbBuilder::HeaderRecord(2, 28)},
                                      data.GetBytes(),
                                      kNames});
                    },
                    [](sb::Database& db) {
                        sb::Database copies;
                        for (int i = 1; i <= 4; ++i) {
                            EXPECT_TRUE(db.GetArray(i).IsNull()) << i;
                            EXPECT_EQ(db.GetArray(i).Size(), 0) << i;
                            EXPECT_EQ(db.GetObjectDataSize(i), -1) << i;
                            EXPECT_TRUE(copies.CloneObject(db.GetArray(i)).IsNull()) << i;
                        }
                    }},
        HostileCase{"ZeroWidthArraysUpToTheBound",
                    [] {
                        SbBuilder::Writer data;
                        data.U16(0).U16(4);
                        data.U16(14).U16(0).U32(static_cast<uint32_t>(sb::binary::kMaxZeroWidthElements));
                        // The bound itself is still allowed: the blob array at 4 claims exactly
                        // that many elements, the array of empty structs at 12 one more.
                        data.U16(16).U16(0).U32(static_cast<uint32_t>(sb::binary::kMaxZeroWidthElements + 1));
                        return Image({{SbBuilder::StructRecord(3, 0, 0)},
                                      {},
                                      {},
                                      {SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(2, 4),
                                       SbBuilder::HeaderRecord(2, 12)},
                                      data.GetBytes(),
                                      kNames});
                    },
                    [](sb::Database& db) {
                        const sb::Array blobs = db.GetArray(1);
                        ASSERT_FALSE(blobs.IsNull());
                        EXPECT_EQ(blobs.Size(), sb::binary::kMaxZeroWidthElements);
                        // Just the 8-byte head, since the elements take no bytes.
                        EXPECT_EQ(db.GetObjectDataSize(1), 8);
                        EXPECT_FALSE(blobs.Resize(static_cast<int>(sb::binary::kMaxZeroWidthElements + 1)));
                        sb::Database copies;
                        EXPECT_EQ(copies.CloneObject(blobs).Size(), sb::binary::kMaxZeroWidthElements);
                        EXPECT_TRUE(db.GetArray(2).IsNull()) << "one past the bound";
                    }},
        HostileCase{"StringAndObjectIndicesOutOfRange",
                    [] {
                        SbBuilder::Writer data;
                        // Each entry takes 12 bytes: the head for a is at 4, its 2-byte index at
                        // 12 with 2 bytes of filler, then the head for b at 16 and its value at
                        // 24, which ends at the total of 28.
                        data.U16(2).U16(28);
                        data.U16(1).U16(13).U16(12).U16(0).U16(999).Fill(2);  // a: StringRef 999
                        data.U16(2).U16(15).U16(24).U16(0).I32(12345);       // b: ObjectRef 12345
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(1, 0)}, data.GetBytes(), kNames});
                    },
                    [](sb::Database& db) {
                        // The entry a exists, so the fallback x is not used; only its index 999
                        // leads nowhere, and that reads as the empty string.
                        EXPECT_EQ(db.GetRoot().Get<qx::String>(L"a", qx::String(L"x")), qx::String());
                        EXPECT_TRUE(db.GetRoot().Get<sb::Object>(L"b").IsNull());
                        EXPECT_TRUE(db.GetRoot().Get<sb::Array>(L"b").IsNull());
                    }},
        HostileCase{"RootThatIsAnArray",
                    [] {
                        SbBuilder::Writer data;
                        data.U16(5).U16(0).U32(1).I32(3);
                        return Image({{}, {}, {}, {SbBuilder::HeaderRecord(2, 0)}, data.GetBytes(), kNames});
                    },
                    [](sb::Database& db) {
                        // Taken for an object head, the first four bytes of the array would mean 5
                        // entries in 0 bytes. The kind in the header has to keep them from being
                        // read that way.
                        sb::Object root = db.GetRoot();
                        EXPECT_EQ(root.Get<int>(L"a", 7), 7);
                        EXPECT_EQ(root.GetFieldCount(), 0);
                        EXPECT_FALSE(root.Set(L"a", 1));
                        EXPECT_FALSE(root.Unset(L"a"));
                        EXPECT_EQ(db.GetArray(0).Get<int>(0), 3);
                    }},
        HostileCase{"EnumNamesOutOfRange",
                    [] {
                        return Image({{}, {}, {SbBuilder::Writer().U32(0).I32(77).GetBytes()},
                                      {SbBuilder::HeaderRecord(1, 0)}, {0, 0, 4, 0}, kNames});
                    },
                    [](sb::Database& db) {
                        EXPECT_TRUE(db.GetEnum(0).GetValues().IsNull());
                        EXPECT_FALSE(db.GetEnum(1).IsValid());
                    }},
        HostileCase{"DoubleAtAnOddOffset",
                    [] {
                        SbBuilder::Writer data;
                        // The double fills bytes 3 to 10, behind the struct index and one filler
                        // byte. The reference is sound, so the value itself has to come back,
                        // though no aligned load can fetch it.
                        data.U16(0).U8(0).F64(-6.5);  // S { x Double @1 }, body at 2
                        return Image({{SbBuilder::StructRecord(3, 0, 1)}, {SbBuilder::FieldRecord(1, 11, 1, 0)}, {},
                                      {SbBuilder::HeaderRecord(0, 0)}, data.GetBytes(), kNames});
                    },
                    [](sb::Database& db) { EXPECT_DOUBLE_EQ(db.GetObject(0).Get<double>(L"a"), -6.5); }}),
    [](const ::testing::TestParamInfo<HostileCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Random damage to a valid image must never crash, hang or read outside it:
// every byte of the fixture's tables is flipped in turn, with the checksums
// recomputed so the damage reaches the parser.
TEST(DatabaseHostileImageSweep, EveryByteFlippedInTheTablesStaysInBounds)
{
    const Bytes original = CarFixture();
    uint32_t version = 0;
    std::vector<SbBuilder::ParsedSection> sections;
    ASSERT_TRUE(SbBuilder::Split(original, version, sections));
    for (size_t s = 0; s < sections.size(); ++s) {
        for (size_t i = 0; i < sections[s].content.size(); ++i) {
            // XOR with a mask other than zero changes the byte in each run: 0x01 gives a
            // neighbouring value, 0x80 flips the top bit and so tends to make numbers large or
            // negative, 0xFF inverts the whole byte.
            for (const uint8_t mask : {0x01, 0x80, 0xFF}) {
                SbBuilder builder;
                for (size_t k = 0; k < sections.size(); ++k) {
                    // A fresh copy for each image, so exactly one content byte differs from the
                    // fixture and damage does not add up.
                    Bytes content = sections[k].content;
                    if (k == s)
                        content[i] ^= mask;
                    builder.Section(sections[k].id, content);
                }
                // No result is checked from here on, not even IsValid(), since a flip may or may
                // not make the image unreadable. The test passes by getting through to the end.
                auto db = LoadBytes(builder.Build());
                sb::Object root = db->GetRoot();
                sb::Array cars = root.Get<sb::Array>(L"Cars");
                // The caps of 4 and 8 keep a damaged count from stretching a loop body that runs
                // three times for each byte.
                for (int c = 0; c < cars.Size() && c < 4; ++c) {
                    sb::Object car = cars.Get<sb::Object>(c);
                    car.Get<float>(L"Speed");
                    car.Get<qx::String>(L"Name");
                    for (int f = 0; f < car.GetFieldCount() && f < 8; ++f)
                        car.GetField(f).GetName();
                }
                for (int f = 0; f < root.GetFieldCount() && f < 8; ++f)
                    root.GetField(f).GetType();
                // Takes the damaged root through the writing path as well. It comes after the
                // reads above, because adding an entry can move the root.
                root.Set(L"Added", 1);
                for (int o = 0; o < db->GetObjectCount(); ++o)
                    db->GetObject(o).Get<int>(L"Count");
            }
        }
    }
}

}  // namespace
}  // namespace sbtest
