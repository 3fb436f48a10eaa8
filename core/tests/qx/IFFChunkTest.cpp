/*
 * Checks how a tree of IFF chunks is parsed from bytes, which malformed inputs are refused, and
 * how a loaded tree is searched. IffWriter assembles the input, so a test can choose ids, sizes
 * and padding freely. Loading usually goes through the codec, where an empty pointer is the sign
 * of failure; two tests call IFFChunk::Load themselves to see the failure flag or the stream
 * position. Trees that load are then compared as child names and body text through the small
 * helpers at the top.
 */
#include "qx/IFFChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qx/BufferedInputStream.h"
#include "qx/IFFCodec.h"
#include "qx/MemoryInputStream.h"
#include "support/IffWriter.h"

namespace {

using qx::IFFChunk;
using qx::testsupport::IffWriter;
using Bytes = std::vector<uint8_t>;

// Goes through the codec, so a failed load shows up as an empty pointer and the failure flag is
// not visible here.
IFFChunk::Ptr LoadBytes(const Bytes& bytes)
{
    return qx::IFFCodec::Load(qx::InputStreamPtr(new qx::MemoryInputStream(bytes.data(), bytes.size())));
}

// A chunk without data, such as a group, gives the same empty string as a body of zero length.
// Passing the size explicitly keeps zero bytes inside a body from ending the text early.
std::string DataText(const IFFChunk& chunk)
{
    const uint8_t* data = chunk.GetChunkData();
    return data ? std::string(reinterpret_cast<const char*>(data), chunk.GetChunkSize()) : std::string();
}

// Keeps the order of the children, so comparing the result checks their sequence and count as well
// as their names.
std::vector<std::string> ChildNames(const IFFChunk& chunk)
{
    std::vector<std::string> names;
    for (const IFFChunk::Ptr& c : chunk.GetChildren())
        names.push_back(qx::StringToStdString(c->GetName()));
    return names;
}

TEST(IFFChunkTest, OddBodiesArePaddedAndGroupSizeCountsPaddedChildren)
{
    // Each child takes an 8-byte header, its body and a pad byte when the body is odd: 8 + 3 + 1 =
    // 12 for "abc" and 8 + 1 + 1 = 10 for "e", which makes the group size 22.
    Bytes bytes = IffWriter().BeginGroup("FORM").Data("ABCD", "abc").Data("EFGH", "e").EndGroup().Bytes();
    ASSERT_EQ(bytes.size(), 8u + 22u);
    bytes.push_back('Z');  // after the top chunk: ignored

    qx::MemoryInputStream source(bytes.data(), bytes.size());
    qx::DataInputStreamSwapEndian in(source);
    bool failed = false;
    // Called directly rather than through the codec so that the position of the source can be
    // checked afterwards. The null argument is the parent, which a top chunk does not have.
    IFFChunk::Ptr form = IFFChunk::Load(in, nullptr, failed);
    ASSERT_TRUE(form);
    EXPECT_FALSE(failed);
    EXPECT_EQ(form->GetChunkType(), IFFChunk::FORM);
    EXPECT_EQ(form->GetChunkSize(), 22u);
    // The declared size includes the children's pad bytes but not the group's own 8-byte header.
    EXPECT_EQ(form->GetSizeField(), 22);
    EXPECT_EQ(ChildNames(*form), (std::vector<std::string>{"ABCD", "EFGH"}));
    EXPECT_EQ(DataText(*form->GetChildren()[0]), "abc");
    EXPECT_EQ(DataText(*form->GetChildren()[1]), "e");
    EXPECT_EQ(form->GetChildren()[0]->GetParent(), form.get());
    EXPECT_EQ(form->GetParent(), nullptr);
    EXPECT_EQ(form->GetChunkData(), nullptr);
    // 8 header bytes plus 22 body bytes make 30, so the trailing 'Z' at offset 30 is still unread.
    EXPECT_EQ(source.GetPosition(), 30) << "the stream stands after the last pad byte";
}

TEST(IFFChunkTest, FillersAreSkippedWithTheirPadAndNotKept)
{
    // The filler body is odd, so missing its pad byte would shift the header of "BBBB" by one and
    // break the checks below.
    const Bytes bytes =
        IffWriter().BeginGroup("FORM").Data("AAAA", "xy").Filler(5).Data("BBBB", "z").EndGroup().Bytes();
    IFFChunk::Ptr form = LoadBytes(bytes);
    ASSERT_TRUE(form);
    EXPECT_EQ(ChildNames(*form), (std::vector<std::string>{"AAAA", "BBBB"}));
    EXPECT_EQ(DataText(*form->GetChildren()[1]), "z");
}

TEST(IFFChunkTest, LeftoverBytesOfAGroupAreSkippedSoTheNextSiblingIsRead)
{
    // The inner group declares 3 bytes more than its child: too few for a
    // header. Without stepping over them the sibling would be misread.
    IffWriter w;
    w.BeginGroup("FORM").BeginGroup("LIST").Data("ABCD", "ab").Raw({1, 2, 3}).EndGroup();
    w.Data("EFGH", "ef").EndGroup();
    IFFChunk::Ptr form = LoadBytes(w.Bytes());
    ASSERT_TRUE(form);
    ASSERT_EQ(ChildNames(*form), (std::vector<std::string>{"LIST", "EFGH"}));
    EXPECT_EQ(DataText(*form->GetChildren()[1]), "ef");
    EXPECT_EQ(ChildNames(*form->GetChildren()[0]), (std::vector<std::string>{"ABCD"}));
}

// Wraps one data chunk in the given number of groups. The leaf does not count towards the nesting
// limit: kMaxNestingDepth groups around it still load, one more does not.
Bytes Nested(int groups)
{
    IffWriter w;
    for (int i = 0; i < groups; ++i)
        w.BeginGroup("FORM");
    w.Data("LEAF", "x");
    for (int i = 0; i < groups; ++i)
        w.EndGroup();
    return w.Bytes();
}

TEST(IFFChunkTest, InvalidTreesFailToLoad)
{
    // Layout of these 20 bytes: group id at 0, group size at 4, child id at 8, child size at 12,
    // child body at 16. The patches and cuts below rely on these offsets.
    const Bytes good = IffWriter().BeginGroup("FORM").Data("ABCD", "abcd").EndGroup().Bytes();
    Bytes negative = good;
    // Sizes are read as signed 32-bit values, so setting the top bit makes this one negative.
    IffWriter::PatchU32BE(negative, 12, 0x80000000u);  // the child's size
    Bytes childTooBig = good;
    // The child's header uses 8 of the group's 12 bytes, leaving 4, so a size of 6 runs past the
    // group's end.
    IffWriter::PatchU32BE(childTooBig, 12, 6);  // larger than the group's 12 bytes leave
    Bytes topTooBig = good;
    IffWriter::PatchU32BE(topTooBig, 4, 0x7ffffff0u);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"empty input", {}},
        {"id cut short", IffWriter::Truncated(good, 3)},
        {"size cut short", IffWriter::Truncated(good, 6)},
        {"data body cut short by the end", IffWriter::Truncated(good, good.size() - 1)},
        {"data chunk at the top", IffWriter().Data("ABCD", "abcd").Bytes()},
        {"filler at the top", IffWriter().Filler(4).Bytes()},
        {"reserved FOR4 at the top", IffWriter().BeginGroup("FOR4").Data("ABCD", "ab").EndGroup().Bytes()},
        {"reserved CAT9 inside", IffWriter().BeginGroup("FORM").BeginGroup("CAT9").EndGroup().EndGroup().Bytes()},
        {"reserved LIS1 inside", IffWriter().BeginGroup("FORM").Data("LIS1", "ab").EndGroup().Bytes()},
        {"negative child size", negative},
        {"child larger than its group", childTooBig},
        {"top group larger than the data", topTooBig},
        {"PROP outside a LIST",
         IffWriter().BeginGroup("FORM").BeginProp("TYPE").Data("ABCD", "ab").EndGroup().EndGroup().Bytes()},
        {"PROP of 7 bytes", IffWriter().BeginGroup("LIST").BeginProp("TYPE").Raw(Bytes(7, 0)).EndGroup().EndGroup().Bytes()},
        {"groups nested too deeply", Nested(IFFChunk::kMaxNestingDepth + 1)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(LoadBytes(c.bytes)) << c.what;

    // Shows that the unmodified bytes load, so the failures of the patched and cut copies come
    // from the damage done to them.
    ASSERT_TRUE(LoadBytes(good));
    ASSERT_TRUE(LoadBytes(Nested(IFFChunk::kMaxNestingDepth))) << "the deepest nesting allowed";
}

TEST(IFFChunkTest, FailureSetsTheFlagAndReturnsNull)
{
    const Bytes bytes = IffWriter().Data("ABCD", "abcd").Bytes();
    qx::MemoryInputStream source(bytes.data(), bytes.size());
    qx::DataInputStreamSwapEndian in(source);
    // Starts as false so that the true value checked below must have been set by Load.
    bool failed = false;
    EXPECT_FALSE(IFFChunk::Load(in, nullptr, failed));
    EXPECT_TRUE(failed);
}

// A source that cannot tell its size, as some platform streams do.
class UnsizedStream : public qx::IInputStream {
public:
    using qx::IInputStream::Read;
    explicit UnsizedStream(const Bytes& bytes) : m_Inner(bytes.data(), bytes.size()) {}
    int GetSize() const override { return -1; }
    // Overriding one Read would hide the other overloads of the base class, which is why the
    // using-declaration above brings them back. The bytes delivered are the real ones; just the
    // size and position are withheld.
    int Read(void* buffer, int count) override { return m_Inner.Read(buffer, count); }
    int GetPosition() const override { return -1; }
    bool SetPosition(int offset, SeekOffset origin) override { return m_Inner.SetPosition(offset, origin); }

private:
    qx::MemoryInputStream m_Inner;
};

TEST(IFFChunkTest, LyingSizesOnUnsizedStreamsFailWithoutHugeAllocations)
{
    // The group's size is the child's size plus its 8-byte header (0x7ffffff0 + 8 = 0x7ffffff8),
    // so the child fits its group and both sizes stay positive. What gives the lie away is the
    // data ending after three bytes.
    Bytes lying = IffWriter().BeginGroup("FORM").DataWithSize("ABCD", 0x7ffffff0u, {1, 2, 3}).EndGroup(0x7ffffff8).Bytes();
    EXPECT_FALSE(qx::IFFCodec::Load(qx::InputStreamPtr(new UnsizedStream(lying))));

    // The counterpart: with honest sizes, an unsized stream must still get past the odd body and
    // the filler to reach "EFGH".
    const Bytes good = IffWriter().BeginGroup("FORM").Data("ABCD", "abc").Filler(3).Data("EFGH", "ef").EndGroup().Bytes();
    IFFChunk::Ptr form = qx::IFFCodec::Load(qx::InputStreamPtr(new UnsizedStream(good)));
    ASSERT_TRUE(form);
    EXPECT_EQ(ChildNames(*form), (std::vector<std::string>{"ABCD", "EFGH"}));
    EXPECT_EQ(DataText(*form->GetChildren()[1]), "ef");
}

TEST(IFFChunkTest, ReadsTheSameThroughASmallReadBuffer)
{
    IffWriter w;
    w.BeginGroup("FORM").Data("AAAA", "12345").Filler(9).BeginGroup("CAT ").Data("BBBB", "678").EndGroup();
    w.Data("CCCC", "9").EndGroup();
    const Bytes bytes = w.Bytes();
    // A buffer of 5 bytes is shorter than an 8-byte chunk header, so headers, bodies and the
    // 9-byte filler are all split across refills.
    IFFChunk::Ptr form = qx::IFFCodec::Load(qx::InputStreamPtr(new qx::BufferedInputStream(
        qx::InputStreamPtr(new qx::MemoryInputStream(bytes.data(), bytes.size())), 5)));
    ASSERT_TRUE(form);
    ASSERT_EQ(ChildNames(*form), (std::vector<std::string>{"AAAA", "CAT ", "CCCC"}));
    EXPECT_EQ(DataText(*form->GetChildren()[0]), "12345");
    EXPECT_EQ(DataText(*form->GetChildren()[1]->GetChildren()[0]), "678");
    EXPECT_EQ(DataText(*form->GetChildren()[2]), "9");
    EXPECT_EQ(form->GetChildren()[1]->GetChunkType(), IFFChunk::CAT);
}

TEST(IFFChunkTest, NamedChildIsTheFirstDirectChildOfThatName)
{
    IffWriter w;
    // "DEEP" sits one level down inside the LIST, and the two "TWIN" chunks differ in their body
    // so that the test can tell which one was returned.
    w.BeginGroup("FORM").BeginGroup("LIST").Data("DEEP", "d").EndGroup().Data("TWIN", "1").Data("TWIN", "2").EndGroup();
    IFFChunk::Ptr form = LoadBytes(w.Bytes());
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->GetNamedChild(L"TWIN"));
    EXPECT_EQ(DataText(*form->GetNamedChild(L"TWIN")), "1");
    EXPECT_FALSE(form->GetNamedChild(L"DEEP")) << "only direct children are searched";
    // Names are matched with regard to case.
    EXPECT_FALSE(form->GetNamedChild(L"twin"));
}

TEST(IFFChunkTest, DataStreamOfADataChunkOrOfAFormWithOneDataChild)
{
    struct Case {
        const char* what;
        Bytes bytes;
        bool hasStream;
        std::string text;
    };
    const Case cases[] = {
        {"one data child", IffWriter().BeginGroup("FORM").Data("ABCD", "hello").EndGroup().Bytes(), true, "hello"},
        {"two children", IffWriter().BeginGroup("FORM").Data("ABCD", "a").Data("EFGH", "b").EndGroup().Bytes(), false, ""},
        {"one group child",
         IffWriter().BeginGroup("FORM").BeginGroup("FORM").Data("ABCD", "a").EndGroup().EndGroup().Bytes(), false, ""},
        {"a LIST with one data child", IffWriter().BeginGroup("LIST").Data("ABCD", "a").EndGroup().Bytes(), false, ""},
    };
    for (const Case& c : cases) {
        IFFChunk::Ptr top = LoadBytes(c.bytes);
        ASSERT_TRUE(top) << c.what;
        std::unique_ptr<qx::MemoryInputStream> stream = top->GetDataStream();
        // The conversion of a unique_ptr to bool is explicit, hence the cast. Stopping here on a
        // mismatch also protects the reads below from a null stream.
        ASSERT_EQ(static_cast<bool>(stream), c.hasStream) << c.what;
        if (!stream)
            continue;
        Bytes got;
        stream->Read(got);
        EXPECT_EQ(std::string(got.begin(), got.end()), c.text) << c.what;
        // The stream points into the child's own body, so the chunk tree must outlive it. Here top
        // is declared first and therefore destroyed last.
        EXPECT_EQ(stream->GetBuffer(), top->GetChildren()[0]->GetChunkData()) << "borrowed, not copied";
    }
}

TEST(IFFChunkTest, PropertiesComeFromTheEnclosingListByFormType)
{
    // Group bodies carry no form type, so a form's type is its id "FORM".
    IffWriter w;
    // BMHD is offered both by a PROP typed "FORM" and by a blank-typed one, CMAP by two
    // blank-typed ones. This separates matching by type from falling back to shared properties,
    // and shows which duplicate wins.
    w.BeginGroup("LIST");
    w.BeginProp("FORM").Data("BMHD", "typed").EndGroup();
    w.BeginProp("    ").Data("BMHD", "shared").EndGroup();
    w.BeginProp("    ").Data("CMAP", "first").EndGroup();
    w.BeginProp("    ").Data("CMAP", "second").EndGroup();
    w.BeginGroup("FORM").Data("BODY", "b").EndGroup();
    w.EndGroup();
    IFFChunk::Ptr list = LoadBytes(w.Bytes());
    ASSERT_TRUE(list);
    const IFFChunk::Ptr form = list->GetNamedChild(L"FORM");
    ASSERT_TRUE(form);
    // A data chunk inside the form, used to show that a lookup starting there gives the same
    // property as one starting at the form.
    const IFFChunk& body = *form->GetChildren()[0];

    struct Case {
        const IFFChunk* from;
        const wchar_t* property;
        bool inherit;
        const char* expected;  // data of the property's first child, or null
    };
    // BMHD finds the typed PROP without inheriting. CMAP has no typed PROP, so it is found only
    // when inherit is true, and then the later of the two is returned.
    const Case cases[] = {
        {form.get(), L"BMHD", false, "typed"},
        {&body, L"BMHD", false, "typed"},
        {form.get(), L"CMAP", false, nullptr},
        {form.get(), L"CMAP", true, "second"},
        {form.get(), L"NONE", true, nullptr},
    };
    for (const Case& c : cases) {
        IFFChunk::Ptr prop = c.from->GetNamedProperty(c.property, L"", c.inherit);
        if (!c.expected) {
            EXPECT_FALSE(prop) << qx::StringToStdString(c.property);
            continue;
        }
        ASSERT_TRUE(prop) << qx::StringToStdString(c.property);
        // The lookup returns the enclosing PROP group, not the chunk that was named, so the value
        // is read from its first child.
        EXPECT_EQ(prop->GetChunkType(), IFFChunk::PROP);
        EXPECT_EQ(DataText(*prop->GetChildren()[0]), c.expected);
    }
}

}  // namespace
