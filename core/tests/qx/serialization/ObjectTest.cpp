// Typed Get and Set on objects: conversions, defaults, retyping, removal,
// embedded structs, and the refusals where a 16-bit field would overflow.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "SbFixtures.h"

namespace sbtest {
namespace {

using sb::FieldType;

// Stores raw little-endian bytes as an entry of the given kind, bypassing
// the conversions under test.
void PutRaw(sb::Object& o, const wchar_t* name, int kind, const Bytes& bytes)
{
    // The write pointer comes from GetDataForWrite, which also creates the entry, so the byte
    // count passed in must match the width of the kind: two for Int16, eight for Double. A failed
    // assertion leaves only this helper, not the calling test.
    uint8_t* p = o.GetDataForWrite(name, FieldType(kind, 0));
    ASSERT_NE(p, nullptr);
    std::memcpy(p, bytes.data(), bytes.size());
}

qx::String Name(const wchar_t* prefix, int i)
{
    const std::wstring s = prefix + std::to_wstring(i);
    return qx::String(s.begin(), s.end());
}

// These run a value through the fixture writer, so PutRaw receives the same byte layout that the
// fixtures use.
Bytes F32(float v) { return SbBuilder::Writer().F32(v).GetBytes(); }
Bytes F64(double v) { return SbBuilder::Writer().F64(v).GetBytes(); }
Bytes I32(int32_t v) { return SbBuilder::Writer().I32(v).GetBytes(); }

TEST(ObjectGet, ConvertsStoredKindsOrFallsBackToTheDefault)
{
    sb::Database db;
    sb::Object o = db.GetRoot();
    PutRaw(o, L"i16", FieldType::Int16, {0xFD, 0xFF});  // -3
    PutRaw(o, L"f", FieldType::Float, F32(2.7f));
    PutRaw(o, L"fneg", FieldType::Float, F32(-2.7f));
    PutRaw(o, L"i32", FieldType::Int32, I32(300));
    PutRaw(o, L"d", FieldType::Double, F64(0.25));
    PutRaw(o, L"dnan", FieldType::Double, F64(std::nan("")));
    PutRaw(o, L"dbig", FieldType::Double, F64(1e30));
    PutRaw(o, L"u8", FieldType::UInt8, {250});
    PutRaw(o, L"w16", FieldType::Word16, {0x34, 0x12});
    PutRaw(o, L"e", FieldType::Enum, I32(-1));
    PutRaw(o, L"s", FieldType::StringRef, {0, 0});

    EXPECT_FLOAT_EQ(o.Get<float>(L"missing", 1.5f), 1.5f);
    // A string entry has no conversion to float, so it is treated like a missing name and yields
    // the default.
    EXPECT_FLOAT_EQ(o.Get<float>(L"s", 1.5f), 1.5f);
    EXPECT_FLOAT_EQ(o.Get<float>(L"i16", 1.5f), -3.0f);
    // Conversion to int drops the fraction toward zero, so 2.7 gives 2 and -2.7 gives -2 rather
    // than -3.
    EXPECT_EQ(o.Get<int>(L"f"), 2);
    EXPECT_EQ(o.Get<int>(L"fneg"), -2);
    // Narrowing keeps the low byte: 300 - 256 = 44, and 0x1234 becomes 0x34.
    EXPECT_EQ(o.Get<unsigned char>(L"i32"), 44);
    EXPECT_EQ(o.Get<unsigned char>(L"w16"), 0x34);
    // Any nonzero double counts as true. Going through int first would turn 0.25 into 0 and lose
    // that.
    EXPECT_TRUE(o.Get<bool>(L"d"));
    // NaN does convert, to 0. The default of 9 is for entries that are absent or have no
    // conversion.
    EXPECT_EQ(o.Get<int>(L"dnan", 9), 0);
    // A value beyond the int range is clamped to the largest int instead of wrapping.
    EXPECT_EQ(o.Get<int>(L"dbig"), 2147483647);
    EXPECT_EQ(o.Get<int>(L"u8"), 250);
    // Enum storage is signed 32-bit: -1 stays -1 when widened to 64 bits and shows all bits set
    // when read as unsigned.
    EXPECT_EQ(o.Get<long long>(L"e"), -1);
    EXPECT_EQ(o.Get<unsigned int>(L"e"), 0xFFFFFFFFu);
    // The expected value is the float widened to double, because 2.7f is not exactly 2.7.
    EXPECT_DOUBLE_EQ(o.Get<double>(L"f"), static_cast<double>(2.7f));
    EXPECT_EQ(o.Get<qx::String>(L"i32", qx::String(L"dflt")), qx::String(L"dflt"));
    // A handle without a database or object still answers Get, with the default.
    EXPECT_EQ(sb::Object().Get<int>(L"x", 4), 4);
}

TEST(ObjectSet, KeepsNumericKindsAndRetypesOthers)
{
    sb::Database db;
    sb::Object o = db.GetRoot();
    ASSERT_TRUE(o.Set(L"other", 1.0));
    ASSERT_TRUE(o.Set(L"n", 5));
    EXPECT_EQ(o.GetFieldType(L"n"), FieldType(FieldType::Int32, 0));
    // A number written over a numeric entry is converted to the stored kind, so the float 2.75
    // lands in the Int32 as 2 and the entry is not retyped.
    ASSERT_TRUE(o.Set(L"n", 2.75f));
    EXPECT_EQ(o.GetFieldType(L"n"), FieldType(FieldType::Int32, 0));
    EXPECT_EQ(o.Get<int>(L"n"), 2);

    // A string cannot be held by a numeric entry, so the entry is replaced by one of the new kind.
    // The count of 2 below shows that the old entry is no longer enumerated next to the new one.
    ASSERT_TRUE(o.Set(L"n", qx::String(L"five")));
    EXPECT_EQ(o.GetFieldType(L"n").m_Kind, FieldType::StringRef);
    EXPECT_EQ(o.Get<qx::String>(L"n"), qx::String(L"five"));
    EXPECT_EQ(o.GetFieldCount(), 2);
    EXPECT_EQ(o.GetField(0).GetName(), qx::String(L"other"));
    EXPECT_EQ(o.GetField(1).GetName(), qx::String(L"n"));
    EXPECT_DOUBLE_EQ(o.Get<double>(L"other"), 1.0);

    // 1 << 40 needs more than 32 bits, so this round trip fails if the new entry is given a 32-bit
    // kind.
    ASSERT_TRUE(o.Set(L"big", 1LL << 40));
    EXPECT_EQ(o.Get<long long>(L"big"), 1LL << 40);
    ASSERT_TRUE(o.Set(L"flag", true));
    EXPECT_EQ(o.GetFieldType(L"flag").m_Kind, FieldType::Bool);
    ASSERT_TRUE(o.Set(L"u", 7u));
    EXPECT_EQ(o.GetFieldType(L"u").m_Kind, FieldType::UInt32);
}

// Two plain types of 4 and 8 bytes. As blobs they are told apart by size alone, which is what the
// next test relies on.
struct VehicleId {
    uint32_t value;
};
struct Wide {
    uint32_t a, b;
};

TEST(ObjectSet, OtherValueTypesAreBlobsOfTheirSize)
{
    sb::Database db;
    sb::Object o = db.GetRoot();
    ASSERT_TRUE(o.Set(L"id", Wide{1, 2}));
    EXPECT_EQ(o.GetFieldType(L"id"), FieldType(FieldType::Blob, 8));
    // Going from 8 to 4 bytes changes the blob type, so the entry is replaced, and the field count
    // stays at 1.
    ASSERT_TRUE(o.Set(L"id", VehicleId{77}));
    EXPECT_EQ(o.GetFieldType(L"id"), FieldType(FieldType::Blob, 4));
    EXPECT_EQ(o.Get<VehicleId>(L"id", VehicleId{0}).value, 77u);
    // The stored blob has 4 bytes and Wide needs 8, so the default comes back instead of a partly
    // filled value.
    EXPECT_EQ(o.Get<Wide>(L"id", Wide{9, 9}).a, 9u);
    EXPECT_EQ(o.GetFieldCount(), 1);
}

TEST(ObjectSet, StructuredObjectWithoutTheFieldRefuses)
{
    auto db = LoadBytes(CarFixture());
    sb::Object car = db->GetObject(1);
    // Taken before the refused Set, because the name is entered in the string table before the
    // struct is found to lack it.
    const int strings = db->GetStringCount();
    EXPECT_FALSE(car.Set(L"Wheels", 4));
    EXPECT_EQ(db->GetStringCount(), strings + 1) << "the name is still added";
    EXPECT_FALSE(car.HasField(L"Wheels"));
    // The fields of a structured object are fixed by its struct, so they cannot be removed one by
    // one.
    EXPECT_FALSE(car.Unset(L"Speed"));
    ASSERT_TRUE(car.Set(L"Gear", 4.9));
    EXPECT_EQ(car.Get<int>(L"Gear"), 4);
    EXPECT_FALSE(car.Set(L"Speed", qx::String(L"fast"))) << "a structured field keeps its kind";
}

TEST(ObjectUnset, RemovesAnEntryAndItsEnumeration)
{
    sb::Database db;
    sb::Object o = db.GetRoot();
    o.Set(L"a", 1);
    o.Set(L"b", 2);
    o.Set(L"c", 3);
    ASSERT_TRUE(o.Unset(L"b"));
    EXPECT_FALSE(o.HasField(L"b"));
    EXPECT_FALSE(o.Unset(L"b"));
    ASSERT_EQ(o.GetFieldCount(), 2);
    EXPECT_EQ(o.GetField(0).GetName(), qx::String(L"a"));
    EXPECT_EQ(o.GetField(1).GetName(), qx::String(L"c"));
    // Past the last live entry GetField gives a null field, so the removed entry leaves no gap:
    // index 1 is already "c".
    EXPECT_TRUE(o.GetField(2).IsNull());
    EXPECT_EQ(o.Get<int>(L"c"), 3);
}

TEST(ObjectGet, ReferencesToNothingGiveNullHandlesOfTheDatabase)
{
    sb::Database db;
    sb::Object o = db.GetRoot();
    sb::Object other = db.CreateObject();
    // This handle has a database but no object. Storing it succeeds and creates an entry that
    // refers to nothing.
    ASSERT_TRUE(o.Set(L"none", sb::Object(&db, -1, -1, 0)));
    ASSERT_TRUE(o.Set(L"obj", other));
    const sb::Object none = o.Get<sb::Object>(L"none");
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.GetDatabase(), &db);
    // The entry refers to a plain object, so asking for an array gives a null handle rather than a
    // wrongly typed one.
    EXPECT_TRUE(o.Get<sb::Array>(L"obj").IsNull());
    EXPECT_EQ(o.Get<sb::Object>(L"obj"), other);

    sb::Database elsewhere;
    EXPECT_FALSE(o.Set(L"foreign", elsewhere.GetRoot())) << "an index means nothing in another database";
    EXPECT_FALSE(o.HasField(L"foreign"));
}

// Struct "Inner" { pad Int32 @0, x Float @4 } embedded at offset 12 of
// struct "Outer" { a Double @0, b Int32 @8, inner Inner @12 }.
Bytes EmbeddedFixture()
{
    SbBuilder::Writer data;
    // Offsets in this buffer must agree with the header records below: the root takes bytes 0 to
    // 3, two filler bytes follow, and Outer starts at 6 so that its body, 2 bytes later, falls on
    // a multiple of 8 for the Double.
    data.U16(0).U16(4);                                  // root @0
    data.Fill(2).U16(1);                                 // Outer object @6, body @8
    data.F64(1.25).I32(8).I32(0).F32(3.5f);              // body: a, b, inner.pad, inner.x
    // Names are given by string index, counted from 1 because index 0 is the empty string. Struct
    // records hold name, first field and field count, so Outer owns fields 2 to 4. Field records
    // hold name, kind, offset and type index; the 0 in the last one points to Inner.
    return SbBuilder()
        .Section("STRU", SbBuilder::Concat({SbBuilder::StructRecord(1, 0, 2), SbBuilder::StructRecord(2, 2, 3)}))
        .Section("FIEL", SbBuilder::Concat({SbBuilder::FieldRecord(3, 5, 0, 0), SbBuilder::FieldRecord(4, 10, 4, 0),
                                            SbBuilder::FieldRecord(5, 11, 0, 0), SbBuilder::FieldRecord(6, 5, 8, 0),
                                            SbBuilder::FieldRecord(7, 16, 12, 0)}))
        .Section("OHDR", SbBuilder::Concat({SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(0, 6)}))
        .Section("DATA", data.GetBytes())
        .Section("STRS", SbBuilder::Strings({"Inner", "Outer", "pad", "x", "a", "b", "inner"}))
        .Build();
}

TEST(ObjectGet, EmbeddedStructHandleCarriesItsOffset)
{
    auto db = LoadBytes(EmbeddedFixture());
    ASSERT_TRUE(db->IsValid());
    sb::Object outer = db->GetObject(1);
    // Inner starts at 12 and is 8 bytes wide, which gives 20. The width has no trailing padding;
    // only the array stride is rounded up.
    EXPECT_EQ(db->GetStructWidth(1), 20);
    const sb::Object inner = outer.Get<sb::Object>(L"inner");
    // The embedded handle keeps the object index of its owner, and only the struct index and the
    // offset differ.
    EXPECT_EQ(inner.GetObjectIndex(), 1);
    EXPECT_EQ(inner.GetStructIndex(), 0);
    EXPECT_EQ(inner.GetOffset(), 12);
    // The address is built from 2 bytes ahead of the body, 12 for inner within Outer, and 4 for x
    // within Inner.
    EXPECT_EQ(inner.GetData(L"x"), db->GetObjectData(1) + 2 + 12 + 4);
    EXPECT_FLOAT_EQ(inner.Get<float>(L"x"), 3.5f);
    EXPECT_DOUBLE_EQ(outer.Get<double>(L"a"), 1.25);

    // Writing a struct object into the embedded field copies its body.
    sb::Object loose = db->CreateObject(db->GetStruct(L"Inner"));
    ASSERT_TRUE(loose.Set(L"x", 9.0f));
    ASSERT_TRUE(outer.Set(L"inner", loose));
    EXPECT_FLOAT_EQ(outer.Get<sb::Object>(L"inner").Get<float>(L"x"), 9.0f);
}

TEST(ArrayAccess, ElementsAndBounds)
{
    sb::Database db;
    sb::Array a = db.CreateArray(FieldType(FieldType::Int32, 0), 3);
    ASSERT_EQ(a.Size(), 3);
    EXPECT_EQ(a.GetData(-1), nullptr);
    EXPECT_EQ(a.GetData(3), nullptr);
    // Asking to write one past the end is refused and does not grow the array, as the size check
    // below confirms.
    EXPECT_EQ(a.GetDataForWrite(3, a.GetElementType()), nullptr);
    EXPECT_EQ(a.Size(), 3);
    EXPECT_EQ(a.Get<int>(1, 5), 0) << "fresh elements hold their initial value";
    ASSERT_TRUE(sb::internal::TypeConversion::Write(&db, a.GetDataForWrite(2, a.GetElementType()), a.GetElementType(), 42));
    EXPECT_EQ(a.Get<int>(2), 42);

    sb::Array refs = db.CreateArray(FieldType(FieldType::ObjectRef, 0), 1);
    EXPECT_TRUE(refs.Get<sb::Object>(0).IsNull());
    // Objects and arrays share one index space, so GetArray has to reject the index of a plain
    // object.
    EXPECT_TRUE(db.GetArray(db.GetRoot().GetObjectIndex()).IsNull());
    EXPECT_TRUE(db.ObjectIsArray(db.GetObject(a.GetObjectIndex())));
    EXPECT_FALSE(db.ObjectIsArray(db.GetRoot()));
}

TEST(ArrayAccess, ElementOfAnArrayOfStructsIsAnEmbeddedHandle)
{
    auto db = LoadBytes(EmbeddedFixture());
    sb::Array a = db->CreateArray(FieldType(FieldType::EmbeddedStruct, 1), 4);  // Outer, width 20, stride 24
    ASSERT_EQ(a.GetStride(), 24);
    const sb::Object e3 = a.Get<sb::Object>(3);
    // Element 3 starts at 3 * 24 = 72. Using the width of 20 would give 60 and misalign the
    // Double.
    EXPECT_EQ(e3.GetOffset(), 72);
    EXPECT_EQ(e3.GetStructIndex(), 1);
    // The handle refers to the array's own storage, so the write is seen by a fresh handle to
    // element 3, while element 2 keeps its initial 0.
    ASSERT_TRUE(e3.Set(L"b", 11));
    EXPECT_EQ(a.Get<sb::Object>(3).Get<int>(L"b"), 11);
    EXPECT_EQ(a.Get<sb::Object>(2).Get<int>(L"b"), 0);
}

TEST(ArrayResize, ShrinksInPlaceAndGrowsIntoAFreshBlock)
{
    sb::Database db;
    sb::Array a = db.CreateArray(FieldType(FieldType::Int32, 0), 3);
    for (int i = 0; i < 3; ++i)
        sb::internal::TypeConversion::Write(&db, a.GetData(i), a.GetElementType(), 10 + i);
    const int offset = db.GetObjectHeaderDefinition(a.GetObjectIndex())->GetOffset();
    ASSERT_TRUE(a.Resize(3));
    ASSERT_TRUE(a.Resize(1));
    EXPECT_EQ(db.GetObjectHeaderDefinition(a.GetObjectIndex())->GetOffset(), offset);
    EXPECT_EQ(a.Size(), 1);
    // Growing does not reclaim the tail given up by the shrink, nor extend the block in place
    // although it is the last one created. The new block must start at or after this end.
    const int end = db.GetDataSize();
    ASSERT_TRUE(a.Resize(3));
    const int moved = db.GetObjectHeaderDefinition(a.GetObjectIndex())->GetOffset();
    EXPECT_GE(moved, end);
    EXPECT_EQ(moved % 4, 0);
    EXPECT_EQ(a.Get<int>(0), 10);
    // Elements 1 and 2 held 11 and 12 before the shrink. They must come back as initial values,
    // not as those leftovers.
    EXPECT_EQ(a.Get<int>(1), 0);
    EXPECT_EQ(a.Get<int>(2), 0);
    EXPECT_FALSE(a.Resize(-1));
}

TEST(ObjectGrowth, LastBlockGrowsInPlaceAnOlderObjectMovesKeepingItsAlignment)
{
    sb::Database db;
    sb::Object first = db.CreateObject();
    const int firstOffset = db.GetObjectHeaderDefinition(first.GetObjectIndex())->GetOffset();
    ASSERT_TRUE(first.Set(L"d", 1.5));
    EXPECT_EQ(db.GetObjectHeaderDefinition(first.GetObjectIndex())->GetOffset(), firstOffset);

    // This object takes the space right after the first one, so the next Set on the first can no
    // longer extend it in place.
    sb::Object second = db.CreateObject();
    (void)second;
    ASSERT_TRUE(first.Set(L"e", 2.5));
    const int moved = db.GetObjectHeaderDefinition(first.GetObjectIndex())->GetOffset();
    EXPECT_GT(moved, firstOffset);
    // Values were aligned relative to the old start, so the move must keep the remainder modulo 8
    // or the copied doubles would lose their alignment.
    EXPECT_EQ(moved % 8, firstOffset % 8);
    EXPECT_DOUBLE_EQ(first.Get<double>(L"d"), 1.5);
    EXPECT_DOUBLE_EQ(first.Get<double>(L"e"), 2.5);
    const uint8_t* value = first.GetData(L"e");
    // Pointer minus object start gives the position inside the block; adding the block's offset
    // gives the position in the data section, which is where alignment counts.
    EXPECT_EQ((value - db.GetObjectData(first.GetObjectIndex()) + moved) % 8, 0);
}

// The format's 16-bit sizes and indices: writes that cannot be represented
// are refused and leave what is stored intact.
TEST(ObjectLimits, UnstructuredObjectNeverPasses65535Bytes)
{
    sb::Database db;
    sb::Object o = db.GetRoot();
    ASSERT_TRUE(o.Set(L"keep", 123));
    int added = 0;
    // Each pass adds a new name, so the loop ends only when Set refuses. More than 3000 entries in
    // 65535 bytes means under 22 bytes each on average.
    while (o.Set(Name(L"k", added), 1.0))
        ++added;
    EXPECT_GT(added, 3000);
    // Smaller entries may still fit the last bytes; fill those too.
    int small = 0;
    while (o.Set(Name(L"b", small), true))
        ++small;
    added += small;
    EXPECT_LE(db.GetObjectDataSize(o.GetObjectIndex()), 65535);
    EXPECT_EQ(o.Get<int>(L"keep"), 123);
    EXPECT_DOUBLE_EQ(o.Get<double>(L"k0"), 1.0);
    // Retyping needs room for the new entry first: refused, old value kept.
    EXPECT_FALSE(o.Set(L"keep", qx::String(L"text")));
    EXPECT_EQ(o.Get<int>(L"keep"), 123);
    // The extra one is "keep", which must still be counted once after the refused retyping.
    EXPECT_EQ(o.GetFieldCount(), added + 1);
}

TEST(ObjectLimits, StringIndexPast65535IsRefused)
{
    // A loaded table of 65536 strings: index 65536 is the next free one.
    std::vector<std::string> names;
    // String "sN" ends up at index N, since the empty string holds index 0. The names used below
    // thus state their own index.
    for (int i = 1; i <= 65535; ++i)
        names.push_back("s" + std::to_string(i));
    auto db = LoadBytes(SbBuilder()
                            .Section("OHDR", SbBuilder::HeaderRecord(1, 0))
                            .Section("DATA", {0, 0, 4, 0})
                            .Section("STRS", SbBuilder::Strings(names))
                            .Build());
    ASSERT_EQ(db->GetStringCount(), 65536);
    sb::Object o = db->GetRoot();
    ASSERT_TRUE(o.Set(L"s5", qx::String(L"s6"))) << "names and values below the limit still work";
    EXPECT_EQ(o.Get<qx::String>(L"s5"), qx::String(L"s6"));
    // The new text would get index 65536, which does not fit in 16 bits. The refusal must come
    // before the old value is touched.
    EXPECT_FALSE(o.Set(L"s5", qx::String(L"brand new")));
    EXPECT_EQ(o.Get<qx::String>(L"s5"), qx::String(L"s6"));
    EXPECT_FALSE(o.Set(L"another new name", 1)) << "an entry name must fit below 0xFFFF";
    EXPECT_FALSE(o.HasField(L"another new name"));
    // This name already exists, at index 65535, so it is refused for its value and not because the
    // table is full.
    EXPECT_FALSE(o.Set(L"s65535", 1)) << "0xFFFF marks removed entries";
}

TEST(DatabaseStrings, LookupCacheAndIndices)
{
    sb::Database db;
    EXPECT_EQ(db.GetString(-1), qx::String());
    EXPECT_EQ(db.GetString(db.GetStringCount()), qx::String());
    // GetStringIfExists does not add what it fails to find, so the count stays at 1, the empty
    // string. GetString below does add it.
    EXPECT_EQ(db.GetStringIfExists(L"absent"), -1);
    EXPECT_EQ(db.GetStringCount(), 1);
    EXPECT_EQ(db.GetString(qx::String(L"absent")), 1);
    // "n0" and "n37" share a lookup slot.
    const int a = db.GetString(qx::String(L"n0"));
    const int b = db.GetString(qx::String(L"n37"));
    // Alternating between the two names makes each lookup find the other's entry in the slot, so a
    // slot hit must be checked against the text itself.
    EXPECT_EQ(db.GetStringIfExists(L"n37"), b);
    EXPECT_EQ(db.GetStringIfExists(L"n0"), a);
    EXPECT_EQ(db.GetStringIfExists(L"n37"), b);
    EXPECT_EQ(db.GetStringIfExists(L""), 0);
    // Symbols are numbered apart from strings: "x" gets index 1 although that string index is
    // taken, and a second request returns the same index.
    EXPECT_EQ(db.GetSymbol(qx::Symbol("x")), 1);
    EXPECT_EQ(db.GetSymbol(qx::Symbol("x")), 1);
    EXPECT_EQ(db.GetSymbol(5), qx::Symbol());
}

TEST(DatabaseStructs, FieldLayoutRoundsToEachKindsAlignment)
{
    sb::Database db;
    sb::Struct s = db.CreateStruct(L"Mixed", 3);
    ASSERT_TRUE(s.IsValid());
    const int kinds[] = {FieldType::Bool, FieldType::Double, FieldType::Int16};
    const wchar_t* names[] = {L"b", L"d", L"i"};
    for (int k = 0; k < 3; ++k) {
        // Fields must be laid out in order, because each offset is computed from the previous
        // field. Kind and type index are filled in before SetFieldOffset, which depends on them
        // for size and alignment.
        sb::binary::FieldDefinition* f = db.GetFieldDefinition(*db.GetStructDefinition(s.GetIndex()), k);
        f->m_Kind = static_cast<uint16_t>(kinds[k]);
        f->m_TypeIndex = 0;
        f->m_Name = static_cast<uint16_t>(db.GetString(qx::String(names[k])));
        db.SetFieldOffset(*f, k ? db.GetFieldDefinition(*db.GetStructDefinition(s.GetIndex()), k - 1) : nullptr);
    }
    // Bool ends at 1 and Double rounds that up to 8. It ends at 16, already even for Int16, which
    // ends at 18. The stride rounds 18 up to 24 so that the Double stays aligned in every array
    // element.
    EXPECT_EQ(db.GetFieldDefinition(*db.GetStructDefinition(s.GetIndex()), 1)->m_Offset, 8);
    EXPECT_EQ(db.GetFieldDefinition(*db.GetStructDefinition(s.GetIndex()), 2)->m_Offset, 16);
    EXPECT_EQ(db.GetStructWidth(s.GetIndex()), 18);
    EXPECT_EQ(db.GetFieldStride(FieldType(FieldType::EmbeddedStruct, s.GetIndex())), 24);
    EXPECT_EQ(db.GetStruct(L"Mixed"), s);
    EXPECT_TRUE(s.HasField(L"d"));

    sb::Object o = db.CreateObject(s);
    ASSERT_FALSE(o.IsNull());
    // The body starts 2 bytes after the object's offset, so it is offset + 2, not the offset, that
    // must be a multiple of 8.
    EXPECT_EQ((db.GetObjectHeaderDefinition(o.GetObjectIndex())->GetOffset() + 2) % 8, 0);
    ASSERT_TRUE(o.Set(L"d", 3.25));
    EXPECT_DOUBLE_EQ(o.Get<double>(L"d"), 3.25);
    // The field exists and was initialised to false, so the default of true is not used.
    EXPECT_FALSE(o.Get<bool>(L"b", true));
}

}  // namespace
}  // namespace sbtest
