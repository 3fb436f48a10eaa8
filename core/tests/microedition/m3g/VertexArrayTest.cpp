/*
 * Checks how a vertex array stores components of several types, converts them to float, and guards
 * its storage. Most tests format an array, write through Set, read back through Get and compare,
 * relying on the bool results to tell an accepted call from a refused one. Arrays come in two
 * kinds: owned ones, which replace their storage when re-formatted, and shared views, which
 * address a slice of a caller's block by byte offset and stride. The last tests cover zeroed
 * storage, the format call that leaves out the zeroing, and the revision number that tells users
 * when values may have changed.
 */
#include "microedition/m3g/VertexArray.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"

namespace {

using ArrayPtr = midp::ReferenceCountedPointer<m3g::VertexArray>;

TEST(VertexArrayTest, ReadsAsFloatsByComponentType)
{
    {
        // Fixed values are 16.16, so the float is raw / 65536: 65536 reads as 1 and -32768 as
        // -0.5.
        ArrayPtr fixed(new m3g::VertexArray(2, 1, m3g::VertexArray::kFixed));
        const int raw[] = {65536, -32768};
        ASSERT_TRUE(fixed->Set(0, 2, raw));
        float out[2];
        ASSERT_TRUE(fixed->Get(0, 2, out));
        EXPECT_EQ(1.0f, out[0]);
        EXPECT_EQ(-0.5f, out[1]);
    }
    {
        // Bytes convert by value and are not scaled to the range -1 to 1: 127 reads as 127, not 1.
        ArrayPtr bytes(new m3g::VertexArray(1, 2, m3g::VertexArray::kByte));
        const signed char raw[] = {-1, 127};
        ASSERT_TRUE(bytes->Set(0, 1, raw));
        float out[2];
        ASSERT_TRUE(bytes->Get(0, 1, out));
        EXPECT_EQ(-1.0f, out[0]);
        EXPECT_EQ(127.0f, out[1]);
    }
    {
        ArrayPtr shorts(new m3g::VertexArray(1, 1, m3g::VertexArray::kShort));
        const short raw[] = {-300};
        ASSERT_TRUE(shorts->Set(0, 1, raw));
        float out;
        ASSERT_TRUE(shorts->Get(0, 1, &out));
        EXPECT_EQ(-300.0f, out);
    }
}

// Each pattern is one sign bit, five exponent bits with bias 15 and ten mantissa bits. For 0x3555
// the exponent is 13 and the mantissa 341, giving (1 + 341/1024) / 4 = 0.333251953125. An exponent
// of 0 marks subnormals, counted in steps of 2^-24, and 31 with an empty mantissa marks infinity.
TEST(VertexArrayTest, HalfPatternsReadAsIeeeBinary16)
{
    struct Case {
        uint16_t pattern;
        float value;
    };
    const Case cases[] = {
        {0x3C00, 1.0f},
        {0xBC00, -1.0f},
        {0x0000, 0.0f},
        {0x0001, std::ldexp(1.0f, -24)},  // smallest subnormal
        {0x03FF, std::ldexp(1023.0f, -24)},  // largest subnormal
        {0x7BFF, 65504.0f},  // largest finite
        {0x7C00, std::numeric_limits<float>::infinity()},
        {0xFC00, -std::numeric_limits<float>::infinity()},
        {0x3E00, 1.5f},
        {0xC000, -2.0f},
        {0x3555, 0.333251953125f},
    };
    // One vertex of one component per table row, so the index of a result is also the index of its
    // case.
    ArrayPtr halves(new m3g::VertexArray(static_cast<int>(sizeof cases / sizeof cases[0]), 1, m3g::VertexArray::kHalf));
    // Halves go in through the short form of Set, which moves the 16 bits as they are; the cast
    // below keeps the pattern.
    std::vector<short> raw;
    for (const Case& c : cases)
        raw.push_back(static_cast<short>(c.pattern));
    ASSERT_TRUE(halves->Set(0, halves->GetVertexCount(), raw.data()));
    std::vector<float> out(raw.size());
    ASSERT_TRUE(halves->Get(0, halves->GetVertexCount(), out.data()));
    for (size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(cases[i].value, out[i]) << std::hex << cases[i].pattern;
        // EXPECT_EQ treats -0 and +0 as equal, so the sign of a zero needs its own check.
        EXPECT_FALSE(std::signbit(out[i]) && cases[i].value == 0.0f) << "0 reads as +0";
    }
}

TEST(VertexArrayTest, SizesAndAllocationByComponentType)
{
    struct Case {
        int type;
        int componentSize;
    };
    // Types 0 and 6 lie just outside the known range: they have size 0 and get no block.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 2}, {6, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.componentSize, m3g::VertexArray::GetComponentSize(c.type)) << c.type;
        void* block = m3g::VertexArray::Allocate(4, 3, c.type);
        EXPECT_EQ(c.componentSize != 0, block != nullptr) << c.type;
        // Also runs for the types that got no block, so Deallocate has to accept null.
        m3g::VertexArray::Deallocate(block, c.type);
    }
    ArrayPtr owned(new m3g::VertexArray(5, 3, m3g::VertexArray::kShort));
    // The size is that of one vertex, 3 shorts of 2 bytes, not the 30 bytes of the whole array.
    // The stride equals it because an owned array packs its vertices without gaps.
    EXPECT_EQ(6, owned->GetVertexDataSize());
    EXPECT_EQ(6, owned->GetStride());
    EXPECT_EQ(3, owned->GetStrideComponents());
    EXPECT_EQ(0, owned->GetByteOffset());
    EXPECT_FALSE(owned->IsShared());
}

TEST(VertexArrayTest, AllocationThatDoesNotFitIn32BitsIsRefused)
{
    // 2^20 vertices of 2^10 floats need 2^32 bytes, which wraps to 0 in 32 bits. Unchecked, the
    // request would look tiny and later writes would run past the block.
    EXPECT_EQ(nullptr, m3g::VertexArray::Allocate(1 << 20, 1 << 10, m3g::VertexArray::kFloat));
    ArrayPtr array(new m3g::VertexArray());
    EXPECT_FALSE(array->SetFormat(1 << 20, 1 << 10, m3g::VertexArray::kFloat));
    EXPECT_FALSE(array->SetFormat(-1, 3, m3g::VertexArray::kFloat));
    EXPECT_FALSE(array->SetFormat(4, 3, 9));
    // A refused format leaves the array empty instead of half set up with a count that has no
    // storage behind it.
    EXPECT_EQ(0, array->GetVertexCount());
}

TEST(VertexArrayTest, SharedViewReadsItsSliceOfAnInterleavedBlock)
{
    // Two vertices of 12 bytes: a 3-short attribute at byte 2.
    alignas(4) unsigned char block[24] = {};
    // Vertex 0 starts at byte 2 and vertex 1 one stride later, at 2 + 12 = 14.
    const short first[] = {1, 2, 3};
    const short second[] = {-4, -5, -6};
    std::memcpy(block + 2, first, sizeof first);
    std::memcpy(block + 14, second, sizeof second);
    ArrayPtr view(new m3g::VertexArray(2, 3, m3g::VertexArray::kShort, block, 2, 12));
    EXPECT_TRUE(view->IsShared());
    // The stride is also given in components: 12 bytes / 2 per short = 6. After the change to
    // bytes below it is 12 / 1 = 12.
    EXPECT_EQ(6, view->GetStrideComponents());
    // The view points into the caller's block and holds no copy, so the block has to outlive it.
    // Here it is declared first and therefore destroyed last.
    EXPECT_EQ(block + 2, view->GetData());
    short out[6];
    ASSERT_TRUE(view->Get(0, 2, out));
    const short expected[] = {1, 2, 3, -4, -5, -6};
    EXPECT_EQ(0, std::memcmp(out, expected, sizeof out));

    // Re-formatting a view keeps its block and stride.
    ASSERT_TRUE(view->SetFormat(2, 2, m3g::VertexArray::kByte));
    EXPECT_EQ(block + 2, view->GetData());
    EXPECT_EQ(12, view->GetStride());
    EXPECT_EQ(12, view->GetStrideComponents());
}

TEST(VertexArrayTest, SetFormatOnAnOwnedArrayReplacesItsStorage)
{
    // Starts at 2 * 2 = 4 bytes and grows to 3 * 4 * 4 = 48, so keeping the old block would make
    // the write below overrun it.
    ArrayPtr array(new m3g::VertexArray(2, 2, m3g::VertexArray::kByte));
    ASSERT_TRUE(array->SetFormat(3, 4, m3g::VertexArray::kFloat));
    EXPECT_EQ(3, array->GetVertexCount());
    EXPECT_EQ(16, array->GetStride());
    EXPECT_EQ(4, array->GetStrideComponents());
    const float values[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // The whole new size is writable (the address sanitizer checks).
    ASSERT_TRUE(array->Set(0, 3, values));
    float out[12];
    ASSERT_TRUE(array->Get(0, 3, out));
    EXPECT_EQ(11.0f, out[11]);
}

TEST(VertexArrayTest, CopiesOutsideTheArrayOrOfTheWrongWidthAreRefused)
{
    ArrayPtr array(new m3g::VertexArray(4, 2, m3g::VertexArray::kShort));
    // Zeros first and nines in the refused calls, so that any value a refused call did write shows
    // up in the read below.
    const short zeros[8] = {};
    ASSERT_TRUE(array->Set(0, 4, zeros));
    const short values[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const float floats[8] = {};
    const signed char bytes[8] = {};
    // One short too few: two vertices of two components need 4.
    midp::array<short> shortArray(3);

    struct Case {
        const char* what;
        bool accepted;
    };
    // The calls run while the table is being built, so all of them are over before the loop looks
    // at the results. The first covers vertices 3 and 4 of an array that ends at 3.
    const Case cases[] = {
        {"past the end", array->Set(3, 2, values)},
        {"negative first", array->Set(-1, 1, values)},
        {"negative count", array->Set(0, -1, values)},
        {"float form on shorts", array->Set(0, 1, floats)},
        {"byte form on shorts", array->Set(0, 1, bytes)},
        {"array shorter than the values", array->Set(0, 2, shortArray)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(c.accepted) << c.what;

    short out[8];
    ASSERT_TRUE(array->Get(0, 4, out));
    for (short v : out)
        EXPECT_EQ(0, v);
    short past[4];
    EXPECT_FALSE(array->Get(2, 3, past));
    EXPECT_TRUE(array->Set(3, 1, values));
    // An empty range that starts right at the end is valid; only ranges reaching past it are
    // refused.
    EXPECT_TRUE(array->Set(4, 0, values));
}

TEST(VertexArrayTest, SharedCopyHoldsEveryValueOfTheSource)
{
    ArrayPtr source(new m3g::VertexArray(3, 2, m3g::VertexArray::kFixed));
    const int values[] = {1, -2, 3, -4, 5, 65536};
    ASSERT_TRUE(source->Set(0, 3, values));
    // With offset 4 and stride 12, the last vertex covers bytes 28 to 35, exactly the end of the
    // 36-byte block.
    alignas(4) unsigned char block[3 * 12] = {};
    ArrayPtr copy(m3g::CreateSharedVertexArray(source.get(), block, 4, 12));
    EXPECT_TRUE(copy->IsShared());
    EXPECT_EQ(m3g::VertexArray::kFixed, copy->GetComponentType());
    int out[6];
    ASSERT_TRUE(copy->Get(0, 3, out));
    EXPECT_EQ(0, std::memcmp(values, out, sizeof out));
    int atOffset;
    // Looks at the block directly, not through the copy: vertex 1 starts at 12 + 4 = 16 and its
    // first component is 3.
    std::memcpy(&atOffset, block + 12 + 4, sizeof atOffset);
    EXPECT_EQ(3, atOffset);
}

// The user ID comes along, but the format and values do not: the duplicate is an empty array, and
// a caller that needs the data has to copy it separately.
TEST(VertexArrayTest, DuplicateCarriesOnlyTheObjectPart)
{
    ArrayPtr source(new m3g::VertexArray(3, 2, m3g::VertexArray::kFloat));
    source->SetUserID(42);
    ArrayPtr copy(static_cast<m3g::VertexArray*>(source->Duplicate()));
    EXPECT_EQ(42, copy->GetUserID());
    EXPECT_EQ(0, copy->GetVertexCount());
    EXPECT_EQ(0, copy->GetComponentCount());
    EXPECT_EQ(nullptr, copy->GetData());
    EXPECT_EQ(20, copy->GetM3GUniqueClassID());
}

}  // namespace

TEST(VertexArrayTest, NewArrayReadsAsZeros)
{
    ArrayPtr bytes(new m3g::VertexArray(16, 4, m3g::VertexArray::kByte));
    // Filled with -1 so that a Get that wrote nothing could not pass for zeros.
    std::vector<float> out(64, -1.0f);
    ASSERT_TRUE(bytes->Get(0, 16, out.data()));
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
}

// The format for a caller about to write every value: refused alike, and the
// array is as SetFormat would make it apart from the zeros.
TEST(VertexArrayTest, FormatForOverwriteRefusesAndShapesLikeSetFormat)
{
    ArrayPtr array(new m3g::VertexArray());
    EXPECT_FALSE(array->SetFormatForOverwrite(1 << 20, 1 << 10, m3g::VertexArray::kFloat));
    EXPECT_FALSE(array->SetFormatForOverwrite(-1, 3, m3g::VertexArray::kFloat));
    EXPECT_FALSE(array->SetFormatForOverwrite(4, 3, 9));
    EXPECT_EQ(0, array->GetVertexCount());

    ASSERT_TRUE(array->SetFormatForOverwrite(2, 3, m3g::VertexArray::kShort));
    EXPECT_EQ(2, array->GetVertexCount());
    EXPECT_EQ(3, array->GetComponentCount());
    EXPECT_EQ(6, array->GetStride());
    EXPECT_EQ(0, array->GetByteOffset());
    // Values are written before anything is read, because after this format call the contents are
    // not promised to be zero.
    const short values[6] = {1, -2, 3, -4, 5, -6};
    ASSERT_TRUE(array->Set(0, 2, values));
    short out[6] = {};
    ASSERT_TRUE(array->Get(0, 2, out));
    EXPECT_EQ(0, std::memcmp(values, out, sizeof values));
}

// Users that check values once and trust them after rely on the revision
// moving with every change and never being shared.
TEST(VertexArrayTest, RevisionMovesWithEveryChangeAndIsNeverShared)
{
    ArrayPtr a(new m3g::VertexArray(2, 1, m3g::VertexArray::kByte));
    ArrayPtr b(new m3g::VertexArray(2, 1, m3g::VertexArray::kByte));
    // Two arrays of the same shape still differ in revision, so a user holding a number cannot
    // mistake one array for another.
    EXPECT_NE(a->GetRevision(), b->GetRevision());
    const signed char one[1] = {1};
    struct Step {
        const char* name;
        // Returns true when the call went as the row expects, which is why the refused set is
        // negated. The assertion in the loop can then be the same for all rows.
        bool (*change)(m3g::VertexArray&, const signed char*);
        bool moves;
    };
    // The rows run in order on one array. The last repeats the shape set just before it and must
    // still move the revision, since its values may no longer be the ones a user checked.
    const Step steps[] = {
        {"a read", [](m3g::VertexArray& v, const signed char*) { signed char x[2]; return v.Get(0, 2, x); }, false},
        {"a value set", [](m3g::VertexArray& v, const signed char* x) { return v.Set(1, 1, x); }, true},
        {"a refused set", [](m3g::VertexArray& v, const signed char* x) { return !v.Set(5, 1, x); }, false},
        {"a new format", [](m3g::VertexArray& v, const signed char*) { return v.SetFormat(3, 1, 1); }, true},
        {"a format for overwrite", [](m3g::VertexArray& v, const signed char*) { return v.SetFormatForOverwrite(3, 1, 1); },
         true},
    };
    for (const Step& step : steps) {
        const uint64_t before = a->GetRevision();
        ASSERT_TRUE(step.change(*a, one)) << step.name;
        EXPECT_EQ(step.moves, a->GetRevision() != before) << step.name;
        // The second array is never touched, so its number must stay distinct from each one the
        // first array takes on.
        EXPECT_NE(b->GetRevision(), a->GetRevision()) << step.name;
    }
}
