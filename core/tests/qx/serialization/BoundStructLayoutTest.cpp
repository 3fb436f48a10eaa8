// Binding native record layouts to stored structs, and enum layouts.

#include <gtest/gtest.h>

#include <cstddef>

#include "SbFixtures.h"
#include "qx/MemoryBuffer.h"
#include "qx/MemoryBufferStream.h"
#include "qx/serialization/BoundEnumLayout.h"
#include "qx/serialization/BoundStructLayout.h"

namespace sbtest {
namespace {

using sb::FieldType;

// "Frame" { x Int16 @0, tag Blob(8) @4, small Blob(4) @12, name StringRef @16,
//           pos Point @20, mode Int32 @28 }, "Point" { u Float @0, v Float @4 }
// objects: 1 Frame, 2 array of 2 Frames
Bytes FrameFixture()
{
    // A body is 32 bytes, which is also the array stride: x 2 plus 2 of padding, tag 8, small 4,
    // string index 2 plus 2 of padding, then u, v and mode at 4 each. The offsets must agree with
    // the FIEL records below; mode, for example, lands at 4 + 8 + 4 + 4 + 8 = 28.
    auto frameBody = [](SbBuilder::Writer& w, int16_t x, float u, float v, int32_t mode) {
        w.U16(static_cast<uint16_t>(x)).Fill(2).Text("ABCDEFGH").Text("wxyz").U16(3).Fill(2).F32(u).F32(v).I32(mode);
    };
    SbBuilder::Writer data;
    data.U16(0).U16(4);          // root @0
    // The filler puts the 2-byte struct index at 6 and the body at 8. If a length changes here,
    // the OHDR offsets 6 and 40 (8 + 32) must change with it.
    data.Fill(2).U16(1);         // Frame object @6, body @8
    frameBody(data, -3, 1.5f, 2.5f, 1);
    // array @40: EmbeddedStruct of struct 1, 2 elements, stride 32
    data.U16(16).U16(1).U32(2);
    frameBody(data, 10, 3.0f, 4.0f, 0);
    frameBody(data, 20, 5.0f, 6.0f, 2);
    // String numbers count from 1 in the STRS list, so StructRecord(2, 2, 6) is "Frame" with six
    // fields from field record 2 on. The last FieldRecord argument is the byte size for a blob and
    // the struct index for pos, where 0 means "Point".
    return SbBuilder()
        .Section("STRU", SbBuilder::Concat({SbBuilder::StructRecord(1, 0, 2), SbBuilder::StructRecord(2, 2, 6)}))
        .Section("FIEL", SbBuilder::Concat({SbBuilder::FieldRecord(3, 10, 0, 0), SbBuilder::FieldRecord(4, 10, 4, 0),
                                            SbBuilder::FieldRecord(5, 3, 0, 0), SbBuilder::FieldRecord(6, 14, 4, 8),
                                            SbBuilder::FieldRecord(7, 14, 12, 4), SbBuilder::FieldRecord(8, 13, 16, 0),
                                            SbBuilder::FieldRecord(9, 16, 20, 0), SbBuilder::FieldRecord(10, 5, 28, 0)}))
        .Section("OHDR", SbBuilder::Concat({SbBuilder::HeaderRecord(1, 0), SbBuilder::HeaderRecord(0, 6),
                                            SbBuilder::HeaderRecord(2, 40)}))
        .Section("DATA", data.GetBytes())
        .Section("STRS", SbBuilder::Strings({"Point", "Frame", "u", "v", "x", "tag", "small", "name", "pos", "mode",
                                             "Absent"}))
        .Build();
}

struct NativePoint {
    double u;
    float v;
};
// The initial values differ from the stored ones, so a member that was skipped can be told from
// one that was written: mode starts at -9 while the first frame stores 1.
struct NativeFrame {
    float x = 0;
    unsigned char tag[8] = {};
    unsigned char small[8] = {};
    qx::String name;
    int mode = -9;
    NativePoint pos = {0, 0};
    qx::String absent = L"kept";
    qx::String nameAsNumber = L"kept";
};

// Offsets of members of a record that holds wide strings (not a
// standard-layout type, so offsetof does not apply).
template <class Record, class Member>
int OffsetOf(Member Record::*member)
{
    // The offset is the distance in bytes from the start of a real object to its member, so Record
    // must be default constructible.
    static const Record probe{};
    return static_cast<int>(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
}

sb::StructLayout FrameLayout()
{
    sb::StructLayout point;
    point.AddField(L"u", FieldType::Double, 0, OffsetOf(&NativePoint::u));
    point.AddField(L"v", FieldType::Float, 0, OffsetOf(&NativePoint::v));
    sb::StructLayout frame;
    frame.AddField(L"x", FieldType::Float, 0, OffsetOf(&NativeFrame::x));
    frame.AddField(L"tag", FieldType::Blob, 8, OffsetOf(&NativeFrame::tag));
    frame.AddField(L"small", FieldType::Blob, 8, OffsetOf(&NativeFrame::small));
    frame.AddField(L"name", FieldType::StringRef, 0, OffsetOf(&NativeFrame::name));
    frame.AddField(L"mode", FieldType::Enum, 0, OffsetOf(&NativeFrame::mode));
    frame.AddStruct(L"pos", point, OffsetOf(&NativeFrame::pos));
    frame.AddField(L"Nowhere", FieldType::StringRef, 0, OffsetOf(&NativeFrame::absent));
    // The name x is entered a second time with a string as its target. The stored Int16 can feed
    // the float above but not a string, so this entry stays unbound.
    frame.AddField(L"x", FieldType::StringRef, 0, OffsetOf(&NativeFrame::nameAsNumber));
    return frame;
}

TEST(BoundStructLayout, BindsMatchingFieldsAndCopiesThem)
{
    auto db = LoadBytes(FrameFixture());
    ASSERT_TRUE(db->IsValid());
    // A nested struct counts by its leaves: seven plain entries plus pos.u and pos.v make nine,
    // and three of them find no usable partner.
    const sb::BoundStructLayout bound(FrameLayout(), db->GetStruct(L"Frame"));
    // x, tag, name, mode, pos.u, pos.v: "small" (4 bytes stored, 8 native),
    // the absent name and the string-to-number pairing are left out.
    EXPECT_EQ(bound.GetBoundFields().size(), 6u);

    NativeFrame f;
    ASSERT_TRUE(bound.Deserialize(db->GetObject(1), &f));
    EXPECT_FLOAT_EQ(f.x, -3.0f);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.tag), 8), "ABCDEFGH");
    EXPECT_EQ(f.small[0], 0);
    EXPECT_EQ(f.name, qx::String(L"u")) << "string index 3";
    EXPECT_EQ(f.mode, 1);
    EXPECT_DOUBLE_EQ(f.pos.u, 1.5);
    EXPECT_FLOAT_EQ(f.pos.v, 2.5f);
    EXPECT_EQ(f.absent, qx::String(L"kept"));
    EXPECT_EQ(f.nameAsNumber, qx::String(L"kept"));
}

TEST(BoundStructLayout, CopiesElementsOfAnArrayOfStructs)
{
    auto db = LoadBytes(FrameFixture());
    const sb::BoundStructLayout bound(FrameLayout(), db->GetStruct(L"Frame"));
    const sb::Array frames = db->GetArray(2);
    ASSERT_EQ(frames.Size(), 2);
    NativeFrame f;
    // The second element's body starts at 48 + 32 = 80. Elements carry no struct index of their
    // own; the array header names struct 1 for both, and that is what lets the Frame binding
    // accept them.
    ASSERT_TRUE(bound.Deserialize(frames.Get<sb::Object>(1), &f));
    EXPECT_FLOAT_EQ(f.x, 20.0f);
    EXPECT_DOUBLE_EQ(f.pos.u, 5.0);
    EXPECT_EQ(f.mode, 2);
}

TEST(BoundStructLayout, RefusesObjectsOfOtherStructs)
{
    auto db = LoadBytes(FrameFixture());
    const sb::BoundStructLayout bound(FrameLayout(), db->GetStruct(L"Frame"));
    NativeFrame f;
    // The root has no struct, so it does not match "Frame". The refusal must come before any
    // write, which is why x still holds its initial 0.
    EXPECT_FALSE(bound.Deserialize(db->GetRoot(), &f));
    EXPECT_FLOAT_EQ(f.x, 0.0f);

    // An unknown name yields an invalid struct and a binding without fields. The true result below
    // therefore says that the structs agree, not that data was copied.
    const sb::BoundStructLayout unbound(FrameLayout(), db->GetStruct(L"NoSuchStruct"));
    EXPECT_TRUE(unbound.GetBoundFields().empty());
    EXPECT_TRUE(unbound.Deserialize(db->GetRoot(), &f)) << "an unstructured object matches an invalid struct";
}

TEST(EnumLayout, ValuesByNameAndIdentity)
{
    sb::EnumLayout layout;
    layout.Add(L"Road", 0);
    layout.Add(L"Chase", 1);
    EXPECT_EQ(layout.GetValue(L"Chase"), 1);
    EXPECT_EQ(layout.GetValue(L"Missing"), -1);

    sb::Database db;
    auto makeEnum = [&db](std::initializer_list<const wchar_t*> names) {
        sb::Array values = db.CreateArray(FieldType(FieldType::StringRef, 0), static_cast<int>(names.size()));
        int i = 0;
        for (const wchar_t* n : names)
            sb::internal::TypeConversion::Write(&db, values.GetData(i++), values.GetElementType(), qx::String(n));
        return values;
    };
    const sb::Array same = makeEnum({L"Road", L"Chase"});
    const sb::Array swapped = makeEnum({L"Chase", L"Road", L"Drift"});
    // Enum definitions are loaded records: save, then add an ENUM table.
    qx::MemoryBuffer buffer(static_cast<size_t>(0));
    qx::MemoryBufferStream out(buffer);
    ASSERT_TRUE(db.Save(out));
    Bytes saved(buffer.GetData(), buffer.GetData() + buffer.GetSize());
    uint32_t version;
    std::vector<SbBuilder::ParsedSection> sections;
    ASSERT_TRUE(SbBuilder::Split(saved, version, sections));
    SbBuilder rebuilt;
    // The saved sections are put back as they were, except that ENUM gets two records pointing at
    // the arrays built above. This depends on Save having written an ENUM section to replace, and
    // on the arrays keeping their object indices through saving and loading.
    for (const auto& s : sections) {
        if (s.id == "ENUM")
            rebuilt.Section("ENUM", SbBuilder::Writer()
                                        .U32(0).I32(same.GetObjectIndex())
                                        .U32(0).I32(swapped.GetObjectIndex())
                                        .GetBytes());
        else
            rebuilt.Section(s.id, s.content);
    }
    auto withEnums = LoadBytes(rebuilt.Build());
    ASSERT_TRUE(withEnums->IsValid());

    const sb::BoundEnumLayout identity(layout, withEnums->GetEnum(0));
    EXPECT_TRUE(identity.IsIdentity());
    const sb::BoundEnumLayout translated(layout, withEnums->GetEnum(1));
    EXPECT_FALSE(translated.IsIdentity());
    // A stored value picks a name from the stored list, and that name picks the native value.
    // Stored 0 is "Chase", so 1; stored 1 is "Road", so 0; stored 2 is "Drift", which the layout
    // lacks, so -1; stored 3 lies past the end of the list, also -1.
    EXPECT_EQ(translated.GetValue(0), 1);
    EXPECT_EQ(translated.GetValue(1), 0);
    EXPECT_EQ(translated.GetValue(2), -1);
    EXPECT_EQ(translated.GetValue(3), -1);
}

}  // namespace
}  // namespace sbtest
