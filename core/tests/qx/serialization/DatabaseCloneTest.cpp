// Copying objects, arrays and struct definitions between databases.

#include <gtest/gtest.h>

#include <new>

#include "SbFixtures.h"

namespace sbtest {
namespace {

using sb::FieldType;

TEST(DatabaseClone, UnstructuredObjectWithValueStringAndReference)
{
    sb::Database source;
    sb::Object src = source.CreateObject();
    sb::Object target = source.CreateObject();
    target.Set(L"Depth", 2);
    src.Set(L"Laps", 5);
    src.Set(L"Title", qx::String(L"Harbour"));
    // Two fields refer to the same object, so the copy has to keep them shared instead of making
    // one target per field.
    src.Set(L"Next", target);
    src.Set(L"Again", target);

    sb::Database dest;
    dest.GetString(qx::String(L"Harbour"));  // already present: found, not added twice
    const int strings = dest.GetStringCount();
    sb::Object copy = dest.CloneObject(src);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(copy.GetDatabase(), &dest);
    EXPECT_EQ(copy.GetFieldCount(), 4);
    EXPECT_EQ(copy.Get<int>(L"Laps"), 5);
    EXPECT_EQ(copy.Get<qx::String>(L"Title"), qx::String(L"Harbour"));
    EXPECT_EQ(dest.GetStringIfExists(L"Harbour"), strings - 1);
    const sb::Object next = copy.Get<sb::Object>(L"Next");
    ASSERT_FALSE(next.IsNull());
    EXPECT_EQ(next, copy.Get<sb::Object>(L"Again")) << "two references, one copy";
    EXPECT_EQ(next.Get<int>(L"Depth"), 2);
    // The three objects are the destination's root, the copy and the single copy of target.
    EXPECT_EQ(dest.GetObjectCount(), 3);

    // The destination remembers which source objects it has copied, so asking again returns the
    // earlier copy and adds nothing.
    EXPECT_EQ(dest.CloneObject(src), copy) << "the second copy is the first";
    EXPECT_EQ(dest.GetObjectCount(), 3);
    EXPECT_TRUE(dest.CloneObject(sb::Object()).IsNull());
}

TEST(DatabaseClone, SelfReferenceResolvesToTheCopy)
{
    sb::Database source;
    sb::Object a = source.CreateObject();
    // The copy must be on record before its fields are followed. Otherwise the reference back to
    // the source object would start another copy, and so on without end.
    a.Set(L"Self", a);
    sb::Database dest;
    sb::Object copy = dest.CloneObject(a);
    EXPECT_EQ(copy.Get<sb::Object>(L"Self"), copy);
}

TEST(DatabaseClone, LongReferenceChainNeedsNoDeepRecursion)
{
    sb::Database source;
    sb::Object head = source.CreateObject();
    sb::Object cur = head;
    // A clone that called itself once per reference would go 20000 calls deep here and could
    // exhaust the stack.
    const int length = 20000;
    for (int i = 1; i < length; ++i) {
        sb::Object next = source.CreateObject();
        next.Set(L"i", i);
        cur.Set(L"next", next);
        cur = next;
    }
    sb::Database dest;
    sb::Object walk = dest.CloneObject(head);
    int steps = 0;
    // The last object has no "next" field, so Get returns a null object and ends the walk. A chain
    // of 20000 objects has 19999 links.
    while (!(walk = walk.Get<sb::Object>(L"next")).IsNull())
        ++steps;
    EXPECT_EQ(steps, length - 1);
}

TEST(DatabaseClone, StructMatchedByNameKeepsOnlyItsOwnFields)
{
    // The destination already defines a "Car" of its own, and that definition decides the layout
    // of the copy. Speed is field 0, a Double at offset 0, and Wheels is an Int32 at offset 8.
    auto source = LoadBytes(CarFixture());
    // The destination's "Car" has Speed (Double) and Wheels, not Gear or Name.
    auto dest = LoadBytes(SbBuilder()
                              .Section("STRU", SbBuilder::StructRecord(1, 0, 2))
                              .Section("FIEL", SbBuilder::Concat({SbBuilder::FieldRecord(2, 11, 0, 0),
                                                                  SbBuilder::FieldRecord(3, 5, 8, 0)}))
                              .Section("OHDR", SbBuilder::HeaderRecord(1, 0))
                              .Section("DATA", {0, 0, 4, 0})
                              .Section("STRS", SbBuilder::Strings({"Car", "Speed", "Wheels"}))
                              .Build());
    sb::Object copy = dest->CloneObject(source->GetObject(1));
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(copy.GetStructIndex(), 0);
    EXPECT_DOUBLE_EQ(copy.Get<double>(L"Speed"), 88.5) << "matched by name, converted to the destination's kind";
    // The fallback of -1 separates a missing field from an unfilled one: Wheels exists in the
    // destination struct but has no source value, so it reads 0.
    EXPECT_EQ(copy.Get<int>(L"Wheels", -1), 0);
    EXPECT_FALSE(copy.HasField(L"Gear"));
    EXPECT_EQ(dest->GetStructCount(), 1);
}

TEST(DatabaseClone, RootIntoAFreshDatabaseWithStructsArraysAndSymbols)
{
    auto source = LoadBytes(CarFixture());
    sb::Array symbols = source->CreateArray(FieldType(FieldType::SymbolRef, 0), 2);
    // The elements refer to symbols in a database's own table, so Write is given the database that
    // owns the array.
    sb::internal::TypeConversion::Write(source.get(), symbols.GetData(0), symbols.GetElementType(), qx::Symbol("grip"));
    sb::internal::TypeConversion::Write(source.get(), symbols.GetData(1), symbols.GetElementType(), qx::Symbol("fast"));
    source->GetRoot().Set(L"Tags", symbols);

    sb::Database dest;
    // A symbol added beforehand gives the destination table different contents from the source's.
    // Symbol references therefore have to be carried over by name, not by copying their index.
    dest.GetSymbol(qx::Symbol("other"));
    // Clone fills the root that the destination already has, whereas CloneObject returns a
    // separate object.
    dest.GetRoot().Clone(source->GetRoot());
    sb::Object root = dest.GetRoot();
    EXPECT_EQ(root.Get<int>(L"Count"), 1);
    const sb::Object car = root.Get<sb::Array>(L"Cars").Get<sb::Object>(0);
    EXPECT_EQ(car.GetStruct().GetName(), qx::String(L"Car"));
    EXPECT_FLOAT_EQ(car.Get<float>(L"Speed"), 88.5f);
    EXPECT_EQ(car.Get<qx::String>(L"Name"), qx::String(L"Blue"));
    const sb::Array tags = root.Get<sb::Array>(L"Tags");
    ASSERT_EQ(tags.Size(), 2);
    EXPECT_EQ(tags.Get<qx::Symbol>(0), qx::Symbol("grip"));
    EXPECT_EQ(tags.Get<qx::Symbol>(1), qx::Symbol("fast"));
    EXPECT_EQ(dest.GetSymbolCount(), 4);
}

TEST(DatabaseClone, StructWithAnArrayFieldCopiesItsElementDescriptionAfterIt)
{
    // "List" { items ArrayRef -> field 1 (Int32 elements) }
    auto source = LoadBytes(SbBuilder()
                                .Section("STRU", SbBuilder::StructRecord(1, 0, 1))
                                .Section("FIEL", SbBuilder::Concat({SbBuilder::FieldRecord(2, 17, 0, 1),
                                                                    SbBuilder::FieldRecord(0, 5, 0, 0)}))
                                .Section("STRS", SbBuilder::Strings({"List", "items"}))
                                .Build());
    sb::Database dest;
    // The struct covers field record 0 alone, and its array field points at record 1 for the
    // element type. The copy writes the struct's own fields first, since they must stay
    // consecutive, then appends the element description and points m_TypeIndex at its new place,
    // here 1.
    const sb::Struct copy = dest.CloneStruct(source->GetStruct(L"List"));
    ASSERT_TRUE(copy.IsValid());
    ASSERT_EQ(dest.GetFieldDefinitionCount(), 2);
    const sb::binary::FieldDefinition own = *dest.GetFieldDefinition(0);
    const sb::binary::FieldDefinition element = *dest.GetFieldDefinition(1);
    EXPECT_EQ(own.m_Kind, FieldType::ArrayRef);
    EXPECT_EQ(own.m_TypeIndex, 1);
    EXPECT_EQ(dest.GetString(own.m_Name), qx::String(L"items"));
    EXPECT_EQ(element.m_Kind, FieldType::Int32);
    EXPECT_EQ(element.m_Name, 0);
    EXPECT_EQ(element.m_Offset, 0);
    EXPECT_EQ(dest.CloneStruct(source->GetStruct(L"List")), copy);
}

TEST(DatabaseClone, ElementDescriptionsThatLoopStop)
{
    // Field 0 is an array whose element description is itself.
    auto source = LoadBytes(SbBuilder()
                                .Section("STRU", SbBuilder::StructRecord(1, 0, 1))
                                .Section("FIEL", SbBuilder::FieldRecord(2, 17, 0, 0))
                                .Section("STRS", SbBuilder::Strings({"Loop", "self"}))
                                .Build());
    // Following the element description leads from field 0 back to field 0, so the copying needs a
    // limit of its own. The bound of 64 checks that it ends without fixing the exact depth.
    sb::Database dest;
    EXPECT_TRUE(dest.CloneStruct(source->GetStruct(L"Loop")).IsValid());
    EXPECT_LT(dest.GetFieldDefinitionCount(), 64);
}

// The clone bookkeeping must tell a new source from a destroyed one even
// when the new one is built at the same address.
TEST(DatabaseClone, NewSourceAtAReusedAddressIsNotTakenForTheOldOne)
{
    // Building both databases in one block of storage guarantees the same address instead of
    // relying on the allocator. The first must be destroyed before the second is built there.
    alignas(sb::Database) unsigned char storage[sizeof(sb::Database)];
    sb::Database dest;

    sb::Database* first = new (storage) sb::Database();
    first->GetRoot().Set(L"Which", 1);
    const sb::Object copy1 = dest.CloneObject(first->GetRoot());
    first->~Database();

    sb::Database* second = new (storage) sb::Database();
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    second->GetRoot().Set(L"Which", 2);
    // Both sources have the same address and both clones start at the root, so address and object
    // index together cannot tell them apart. If they were the whole key, this call would return
    // copy1 with its value 1.
    const sb::Object copy2 = dest.CloneObject(second->GetRoot());
    EXPECT_NE(copy2, copy1);
    // The first copy lives in the destination, so it stays readable after its source is gone.
    EXPECT_EQ(copy1.Get<int>(L"Which"), 1);
    EXPECT_EQ(copy2.Get<int>(L"Which"), 2);
    second->~Database();
}

}  // namespace
}  // namespace sbtest
