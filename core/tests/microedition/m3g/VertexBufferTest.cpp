/*
 * Pins down how a vertex buffer stores its vertex arrays, reports them with scale and bias, and
 * packs them into one interleaved block. The tests build arrays of predictable numbers with
 * Numbered, hand them to the setters, and read them back through the getters or as plain floats
 * with AsFloats. Commit divides a buffer's life in two: before it the geometry can be replaced,
 * after it the geometry setters have no effect and the getters return views into the block. Arrays
 * and buffers are reference counted, so several tests check who still holds an array as well as
 * what it contains.
 */
#include "microedition/m3g/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"

namespace {

using ArrayPtr = midp::ReferenceCountedPointer<m3g::VertexArray>;
using BufferPtr = midp::ReferenceCountedPointer<m3g::VertexBuffer>;

// An owned array whose component k of vertex v holds v * 10 + k.
ArrayPtr Numbered(int vertices, int components, int type)
{
    ArrayPtr array(new m3g::VertexArray(vertices, components, type));
    const int n = vertices * components;
    // The source vector has to match the element type because Set is given a typed pointer; half
    // arrays are filled through shorts. Byte arrays hold these numbers only while they stay small:
    // with up to four components vertex 12 ends at 123, but vertex 13 would begin at 130, past the
    // top of a signed char.
    switch (type) {
    case m3g::VertexArray::kByte: {
        std::vector<signed char> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] = static_cast<signed char>((i / components) * 10 + i % components);
        array->Set(0, vertices, v.data());
        break;
    }
    case m3g::VertexArray::kShort:
    case m3g::VertexArray::kHalf: {
        std::vector<short> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] = static_cast<short>((i / components) * 10 + i % components);
        array->Set(0, vertices, v.data());
        break;
    }
    default: {
        std::vector<float> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[static_cast<size_t>(i)] = static_cast<float>((i / components) * 10 + i % components);
        array->Set(0, vertices, v.data());
        break;
    }
    }
    return array;
}

// Get converts to float and packs the components tightly whatever the element type or stride, so a
// separate array and a view into an interleaved block can be compared value by value.
std::vector<float> AsFloats(const m3g::VertexArray* array)
{
    std::vector<float> out(static_cast<size_t>(array->GetVertexCount() * array->GetComponentCount()));
    array->Get(0, array->GetVertexCount(), out.data());
    return out;
}

TEST(VertexBufferTest, NewBufferDefaults)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    EXPECT_EQ(0, buffer->GetVertexCount());
    // As an int, -1 is 0xFFFFFFFF: opaque white with all four channels full.
    EXPECT_EQ(-1, buffer->GetDefaultColor());
    EXPECT_TRUE(buffer->IsEditable());
    // The nines show that the getter really writes: even with no positions set it returns null and
    // still reports scale 1 and bias 0.
    float out[4] = {9, 9, 9, 9};
    EXPECT_EQ(nullptr, buffer->GetPositions(out));
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);
    EXPECT_EQ(21, buffer->GetM3GUniqueClassID());
}

// The count comes from positions if present, then colours, then texture coordinates. The sizes 5,
// 12 and 8 are chosen so that no simpler rule passes: the final 8 is neither the largest nor the
// smallest, and clearing the positions brings back 12, not 5.
TEST(VertexBufferTest, VertexCountFollowsTheFirstArrayPresent)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    ArrayPtr colors = Numbered(12, 4, m3g::VertexArray::kByte);
    ArrayPtr positions = Numbered(8, 3, m3g::VertexArray::kFloat);
    ArrayPtr coords = Numbered(5, 2, m3g::VertexArray::kFloat);

    // The cast picks the raw pointer overload, since there is another that takes a midp::array. A
    // null bias means zero for each component.
    buffer->SetTexCoords(1, coords.get(), 1.0f, static_cast<const float*>(nullptr));
    EXPECT_EQ(5, buffer->GetVertexCount());
    buffer->SetColors(colors.get());
    EXPECT_EQ(12, buffer->GetVertexCount());
    buffer->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    EXPECT_EQ(8, buffer->GetVertexCount());
    buffer->SetPositions(nullptr, 1.0f, static_cast<const float*>(nullptr));
    EXPECT_EQ(12, buffer->GetVertexCount());
}

TEST(VertexBufferTest, TextureUnitsReportScaleAndBias)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    ArrayPtr coords = Numbered(4, 2, m3g::VertexArray::kFloat);
    buffer->SetTexCoords(0, coords.get(), 2.0f, static_cast<const float*>(nullptr));
    float out[4] = {9, 9, 9, 9};
    EXPECT_EQ(coords.get(), buffer->GetTexCoords(0, out));
    EXPECT_EQ(2.0f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_EQ(0.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);

    // One entry per component of the array; they are reported right behind the scale, so bias[0]
    // comes out in slot 1 and bias[1] in slot 2.
    midp::array<float> bias(2);
    bias[0] = 0.25f;
    bias[1] = 0.5f;
    buffer->SetTexCoords(1, coords.get(), 3.0f, bias);
    EXPECT_EQ(coords.get(), buffer->GetTexCoords(1, out));
    EXPECT_EQ(3.0f, out[0]);
    EXPECT_EQ(0.25f, out[1]);
    EXPECT_EQ(0.5f, out[2]);

    // Units 0 and 1 are the ones accepted. Setting unit 2 is ignored, and asking for it returns
    // null without writing to the output, which the sevens reveal.
    float untouched[4] = {7, 7, 7, 7};
    buffer->SetTexCoords(2, coords.get(), 1.0f, static_cast<const float*>(nullptr));
    EXPECT_EQ(nullptr, buffer->GetTexCoords(2, untouched));
    EXPECT_EQ(7.0f, untouched[0]);

    // An emptied unit also leaves the output alone, unlike GetPositions, which writes its defaults
    // when there are no positions.
    buffer->SetTexCoords(0, nullptr, 1.0f, static_cast<const float*>(nullptr));
    EXPECT_EQ(nullptr, buffer->GetTexCoords(0, untouched));
    EXPECT_EQ(7.0f, untouched[0]);
}

// A setter that released the old array before taking the new one would free it here, because both
// are the same object and the buffer has the only reference.
TEST(VertexBufferTest, SettingTheHeldArrayAgainKeepsItAlive)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    // Held by a raw pointer on purpose: an ArrayPtr in the test would add a reference and hide a
    // premature release.
    m3g::VertexArray* coords = new m3g::VertexArray(2, 2, m3g::VertexArray::kFloat);
    buffer->SetTexCoords(0, coords, 1.0f, static_cast<const float*>(nullptr));
    buffer->SetTexCoords(0, coords, 2.0f, static_cast<const float*>(nullptr));
    m3g::VertexArray* normals = new m3g::VertexArray(2, 3, m3g::VertexArray::kByte);
    buffer->SetNormals(normals);
    buffer->SetNormals(normals);
    // One reference is the buffer's own. Two would mean that the repeated call leaked one.
    EXPECT_EQ(1, coords->GetReferenceCount());
    EXPECT_EQ(1, normals->GetReferenceCount());
}

// Attributes are laid out in the order positions, normals, colours, unit 0, unit 1, and each is
// padded to a multiple of four bytes. Each case gives the expected offsets and stride, and the
// test then checks that the views point there and still yield the original values.
TEST(VertexBufferTest, CommitInterleavesOnFourByteBoundaries)
{
    struct Attribute {
        int components;
        int type;  // 0: absent
    };
    struct Case {
        Attribute positions, normals, colors, unit0, unit1;
        // An absent attribute takes no space, so its offset equals that of whatever follows. The
        // test skips these offsets.
        int normalOffset, colorOffset, unit0Offset, unit1Offset, stride;
    };
    // In the first case positions take 12 bytes, normals 3 padded to 4, colours 4 and unit 0 takes
    // 8, which gives 12, 16, 20 and a stride of 28. In the third, byte positions take 4 and short
    // normals 6 padded to 8, so unit 0 starts at 12, unit 1 at 16 and the stride is 20.
    const Case cases[] = {
        // float xyz, byte normals, byte rgba, float st: the usual model.
        {{3, 4}, {3, 1}, {4, 1}, {2, 4}, {0, 0}, 12, 16, 20, 28, 28},
        // short positions alone: 6 bytes padded to 8.
        {{3, 2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 8, 8, 8, 8, 8},
        // byte positions, short normals, no colour, two half units.
        {{3, 1}, {3, 2}, {0, 0}, {2, 5}, {2, 5}, 4, 12, 12, 16, 20},
        // fixed positions and a unit 1 only.
        {{4, 3}, {0, 0}, {3, 1}, {0, 0}, {2, 2}, 16, 16, 20, 20, 24},
    };
    const int kVertices = 5;
    for (size_t ci = 0; ci < sizeof cases / sizeof cases[0]; ++ci) {
        const Case& c = cases[ci];
        BufferPtr buffer(new m3g::VertexBuffer());
        // An absent attribute becomes a null pointer, so the setters below can be called in the
        // same way for every case.
        auto make = [&](const Attribute& a) {
            return a.type ? Numbered(kVertices, a.components, a.type) : ArrayPtr();
        };
        ArrayPtr positions = make(c.positions), normals = make(c.normals), colors = make(c.colors);
        ArrayPtr unit0 = make(c.unit0), unit1 = make(c.unit1);
        const float bias[3] = {1.0f, 2.0f, 3.0f};
        const float unitBias[2] = {0.5f, 0.75f};
        buffer->SetPositions(positions.get(), 0.5f, bias);
        buffer->SetNormals(normals.get());
        buffer->SetColors(colors.get());
        buffer->SetTexCoords(0, unit0.get(), 2.0f, unitBias);
        buffer->SetTexCoords(1, unit1.get(), 4.0f, unitBias);

        ASSERT_TRUE(buffer->Commit()) << "case " << ci;
        EXPECT_FALSE(buffer->IsEditable());
        // Offsets are measured from the start of the block, so the address of a view's data must
        // be this base plus the expected offset of its attribute.
        const signed char* base = buffer->GetInterleavedData().data();
        ASSERT_EQ(kVertices * c.stride, buffer->GetInterleavedData().length()) << "case " << ci;

        // Pairs what the buffer returns after Commit with the array that was set before it.
        struct Installed {
            const m3g::VertexArray* now;
            const m3g::VertexArray* before;
            int offset;
        };
        // Filled by the GetPositions call in the initializer below and checked after the loop, so
        // it must be declared first.
        float scaleBias[4];
        const Installed installed[] = {
            {buffer->GetPositions(scaleBias), positions.get(), 0},
            {buffer->GetNormals(), normals.get(), c.normalOffset},
            {buffer->GetColors(), colors.get(), c.colorOffset},
            {buffer->GetTexCoords(0, nullptr), unit0.get(), c.unit0Offset},
            {buffer->GetTexCoords(1, nullptr), unit1.get(), c.unit1Offset},
        };
        for (const Installed& a : installed) {
            if (!a.before) {
                EXPECT_EQ(nullptr, a.now) << "case " << ci;
                continue;
            }
            ASSERT_NE(nullptr, a.now);
            // Commit swaps each array for a new one that shares the block. The caller's array is
            // not changed, which is why it can serve as the reference for the values.
            EXPECT_NE(a.before, a.now);
            EXPECT_TRUE(a.now->IsShared());
            EXPECT_EQ(c.stride, a.now->GetStride()) << "case " << ci;
            EXPECT_EQ(static_cast<const void*>(base + a.offset), a.now->GetData()) << "case " << ci;
            EXPECT_EQ(AsFloats(a.before), AsFloats(a.now)) << "case " << ci;
        }
        // Packing moves only the vertex data. Scale and bias must come through unchanged, for the
        // positions here and for unit 0 below.
        EXPECT_EQ(0.5f, scaleBias[0]);
        EXPECT_EQ(3.0f, scaleBias[3]);
        if (unit0) {
            float unitOut[4];
            buffer->GetTexCoords(0, unitOut);
            EXPECT_EQ(2.0f, unitOut[0]);
            EXPECT_EQ(0.75f, unitOut[2]);
        }
    }
}

// After Commit the layout of the block is fixed, so the setters for positions, normals, colours
// and texture coordinates do nothing. The default colour and the skinning arrays are not part of
// the block and can still be changed.
TEST(VertexBufferTest, CommittedBufferIgnoresGeometrySettersButNotColourOrSkinning)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    ArrayPtr positions = Numbered(3, 3, m3g::VertexArray::kFloat);
    buffer->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
    ASSERT_TRUE(buffer->Commit());
    // A buffer can be committed once; a second call reports false and keeps the installed views.
    EXPECT_FALSE(buffer->Commit());
    m3g::VertexArray* installed = buffer->GetPositions(nullptr);

    ArrayPtr other = Numbered(3, 3, m3g::VertexArray::kByte);
    buffer->SetPositions(other.get(), 2.0f, static_cast<const float*>(nullptr));
    buffer->SetNormals(other.get());
    buffer->SetColors(other.get());
    buffer->SetTexCoords(0, other.get(), 1.0f, static_cast<const float*>(nullptr));
    // The same view as before the calls shows that the setter was ignored. The attributes that
    // were absent at Commit stay absent.
    EXPECT_EQ(installed, buffer->GetPositions(nullptr));
    EXPECT_EQ(nullptr, buffer->GetNormals());
    EXPECT_EQ(nullptr, buffer->GetColors());
    EXPECT_EQ(nullptr, buffer->GetTexCoords(0, nullptr));

    // The literal does not fit a signed int, hence the cast in the comparison below.
    buffer->SetDefaultColor(0x80FF0000);
    EXPECT_EQ(static_cast<int>(0x80FF0000), buffer->GetDefaultColor());
    ArrayPtr indices = Numbered(3, 2, m3g::VertexArray::kByte);
    ArrayPtr weights = Numbered(3, 2, m3g::VertexArray::kFloat);
    buffer->SetBoneInfluences(indices.get(), weights.get());
    EXPECT_EQ(indices.get(), buffer->GetSkinIndices());
    EXPECT_EQ(weights.get(), buffer->GetSkinWeights());
}

// The positions determine how many vertices the block has. Without them there is no count, and six
// colours cannot fit a block of four vertices, so both cases must be refused.
TEST(VertexBufferTest, CommitIsRefusedWhenTheBlockCannotHoldTheAttributes)
{
    struct Case {
        const char* what;
        int positions;  // vertices, 0: none
        int colors;
    };
    const Case cases[] = {
        {"no positions", 0, 4},
        {"colours beyond the positions", 4, 6},
    };
    for (const Case& c : cases) {
        BufferPtr buffer(new m3g::VertexBuffer());
        ArrayPtr positions = c.positions ? Numbered(c.positions, 3, m3g::VertexArray::kFloat) : ArrayPtr();
        ArrayPtr colors = Numbered(c.colors, 4, m3g::VertexArray::kByte);
        buffer->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
        buffer->SetColors(colors.get());
        // A refused Commit must leave nothing half done: the buffer can still be edited and holds
        // the caller's own colour array, not a view.
        EXPECT_FALSE(buffer->Commit()) << c.what;
        EXPECT_TRUE(buffer->IsEditable()) << c.what;
        EXPECT_EQ(colors.get(), buffer->GetColors()) << c.what;
    }
}

// A view has to keep the block alive by itself, since a caller may hold on to it after the buffer
// is gone.
TEST(VertexBufferTest, InterleavedBlockOutlivesTheBufferThroughItsViews)
{
    ArrayPtr view;
    {
        BufferPtr buffer(new m3g::VertexBuffer());
        ArrayPtr positions = Numbered(4, 3, m3g::VertexArray::kFloat);
        buffer->SetPositions(positions.get(), 1.0f, static_cast<const float*>(nullptr));
        ASSERT_TRUE(buffer->Commit());
        // The counted pointer takes its reference while the buffer still exists. At the closing
        // brace the buffer and the original positions are released, and only the view remains.
        view = buffer->GetPositions(nullptr);
    }
    // Reading freed memory here would stop the sanitized run.
    const std::vector<float> values = AsFloats(view.get());
    // Index 11 is component 2 of vertex 3, thus 3 * 10 + 2.
    EXPECT_EQ(32.0f, values[11]);
}

TEST(VertexBufferTest, BoneInfluencesKeepWhatANullArgumentLeaves)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    ArrayPtr indices = Numbered(2, 1, m3g::VertexArray::kByte);
    ArrayPtr weights = Numbered(2, 1, m3g::VertexArray::kFloat);
    ArrayPtr weights2 = Numbered(2, 1, m3g::VertexArray::kFloat);
    buffer->SetBoneInfluences(indices.get(), weights.get());
    // Null here means "leave as it is", not "clear": the indices stay and only the weights are
    // replaced. The geometry setters differ, as a null array there removes the attribute.
    buffer->SetBoneInfluences(nullptr, weights2.get());
    EXPECT_EQ(indices.get(), buffer->GetSkinIndices());
    EXPECT_EQ(weights2.get(), buffer->GetSkinWeights());
}

TEST(VertexBufferTest, BadBiasArraysAreNotReadPastTheirEnd)
{
    BufferPtr buffer(new m3g::VertexBuffer());
    ArrayPtr positions = Numbered(2, 3, m3g::VertexArray::kFloat);
    // Two entries for three components. The whole bias is dropped rather than used in part, so
    // slot 1 reads 0 and not 5.
    midp::array<float> shortBias(2);
    shortBias[0] = 5.0f;
    buffer->SetPositions(positions.get(), 1.0f, shortBias);
    float out[4];
    EXPECT_EQ(positions.get(), buffer->GetPositions(out));
    EXPECT_EQ(0.0f, out[1]);
    // The same rule for texture coordinates: one entry is too few for this array, and its 5 must
    // not show up.
    midp::array<float> oneBias(1);
    oneBias[0] = 5.0f;
    buffer->SetTexCoords(0, positions.get(), 1.0f, oneBias);
    buffer->GetTexCoords(0, out);
    EXPECT_EQ(0.0f, out[1]);
}

// A duplicate is a new buffer over the same array objects, which is why the pointers are compared
// and not the contents. Scale, bias and default colour are values and are copied.
TEST(VertexBufferTest, DuplicateSharesArraysAndCopiesTheDefaultColour)
{
    BufferPtr source(new m3g::VertexBuffer());
    ArrayPtr positions = Numbered(3, 3, m3g::VertexArray::kFloat);
    ArrayPtr normals = Numbered(3, 3, m3g::VertexArray::kByte);
    ArrayPtr coords = Numbered(3, 2, m3g::VertexArray::kFloat);
    ArrayPtr indices = Numbered(3, 1, m3g::VertexArray::kByte);
    const float bias[3] = {1, 2, 3};
    const float unitBias[2] = {0.5f, 0.25f};
    source->SetPositions(positions.get(), 2.0f, bias);
    source->SetNormals(normals.get());
    source->SetTexCoords(1, coords.get(), 3.0f, unitBias);
    // With null weights only the indices are set, so the copy is made from a buffer with a half
    // filled skinning pair.
    source->SetBoneInfluences(indices.get(), nullptr);
    source->SetDefaultColor(0x11223344);

    // Duplicate returns a more general type, and the counted pointer takes charge of the new
    // object.
    BufferPtr copy(static_cast<m3g::VertexBuffer*>(source->Duplicate()));
    float out[4];
    EXPECT_EQ(positions.get(), copy->GetPositions(out));
    EXPECT_EQ(2.0f, out[0]);
    EXPECT_EQ(3.0f, out[3]);
    EXPECT_EQ(normals.get(), copy->GetNormals());
    EXPECT_EQ(nullptr, copy->GetColors());
    EXPECT_EQ(coords.get(), copy->GetTexCoords(1, out));
    // Slot 2 is the second bias entry, so the bias of unit 1 travelled along with its array.
    EXPECT_EQ(0.25f, out[2]);
    EXPECT_EQ(nullptr, copy->GetTexCoords(0, nullptr));
    EXPECT_EQ(indices.get(), copy->GetSkinIndices());
    EXPECT_EQ(0x11223344, copy->GetDefaultColor());
    EXPECT_EQ(3, copy->GetVertexCount());
    EXPECT_TRUE(copy->IsEditable());
}

}  // namespace
