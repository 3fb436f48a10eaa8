/*
 * Checks who owns a midp::array's storage and how its length behaves: arrays allocated by length,
 * copies that share one block, arrays wrapped round a caller's buffer, and arrays cut with
 * ShrinkTo. Where sharing matters the tests compare data() pointers, since equal contents alone
 * would also fit a deep copy. Some ownership errors fail no expectation and show up only under
 * ASan. The last test covers System::Arraycopy on plain buffers.
 */
#include "microedition/array.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>

#include "microedition/System.h"

namespace {

TEST(ArrayTest, NewArrayIsZeroedAndLengthBelowOneIsEmpty)
{
    midp::array<int> ints(5);
    ASSERT_EQ(5, ints.length());
    for (int value : ints) {
        EXPECT_EQ(0, value);
    }
    for (int n : {0, -1, INT_MIN}) {
        midp::array<float> empty(n);
        EXPECT_EQ(0, empty.length()) << n;
        EXPECT_EQ(nullptr, empty.data()) << n;
        EXPECT_EQ(nullptr, empty.Discard());
    }
}

TEST(ArrayTest, CopiesShareTheBlockAndTheLastOneFreesIt)
{
    // Storage is freed by whichever copy goes last; ASan reports a leak or a
    // use after free if the order goes wrong.
    midp::array<short>* first = new midp::array<short>(3);
    (*first)[1] = 7;
    // The block has two holders from here on, so deleting first below must leave it to second.
    midp::array<short> second = *first;
    second[2] = 9;
    EXPECT_EQ(first->data(), second.data());
    EXPECT_EQ(9, (*first)[2]);

    delete first;
    ASSERT_EQ(3, second.length());
    EXPECT_EQ(7, second[1]);
    EXPECT_EQ(9, second[2]);

    EXPECT_EQ(nullptr, second.Discard());
    EXPECT_EQ(0, second.length());
    EXPECT_EQ(nullptr, second.data());
}

TEST(ArrayTest, AssignmentDropsTheOldBlockAndSharesTheNewOne)
{
    midp::array<int> a(2);
    midp::array<int> b(4);
    b[3] = 42;
    a = b;
    EXPECT_EQ(4, a.length());
    EXPECT_EQ(b.data(), a.data());
    EXPECT_EQ(42, a[3]);

    a = a;
    EXPECT_EQ(42, a[3]);

    midp::array<int> empty;
    a = empty;
    EXPECT_EQ(0, a.length());
    EXPECT_EQ(42, b[3]);
}

TEST(ArrayTest, WrappedStorageIsNeverFreed)
{
    float buffer[3] = {1.0f, 2.0f, 3.0f};
    {
        midp::array<float> wrap(buffer, 3);
        midp::array<float> copy = wrap;
        EXPECT_EQ(buffer, copy.data());
        copy[0] = 5.0f;
        // Discard hands back null for wrapped storage too; the buffer stays with the caller.
        EXPECT_EQ(nullptr, wrap.Discard());
    }
    // Freeing stack storage would have stopped the test under ASan.
    EXPECT_EQ(5.0f, buffer[0]);
}

// A block that is one array's alone gives its tail back (ASan checks that
// nothing past the kept elements is touched afterwards); a shared or wrapped
// block stays whole for its other holders.
TEST(ArrayTest, ShrinkKeepsTheLeadingElements)
{
    midp::array<int> alone(1000);
    for (int i = 0; i < alone.length(); ++i)
        alone[i] = i * 3;
    alone.ShrinkTo(1001);
    EXPECT_EQ(1000, alone.length()) << "a length is never grown";
    alone.ShrinkTo(10);
    ASSERT_EQ(10, alone.length());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(i * 3, alone[i]) << i;

    midp::array<int> shared(6);
    shared[5] = 42;
    midp::array<int> other = shared;
    // Only this array's length changes: shared reports 2 and other 6 while both point at the same
    // block, so the length belongs to each array and not to the block.
    shared.ShrinkTo(2);
    EXPECT_EQ(2, shared.length());
    ASSERT_EQ(6, other.length());
    EXPECT_EQ(42, other[5]);
    EXPECT_EQ(other.data(), shared.data());

    int storage[4] = {1, 2, 3, 4};
    midp::array<int> wrapped(storage, 4);
    wrapped.ShrinkTo(3);
    EXPECT_EQ(3, wrapped.length());
    EXPECT_EQ(storage, wrapped.data());
    EXPECT_EQ(4, storage[3]);

    // A length below one empties the array and leaves data() null, the same state as constructing
    // with such a length.
    for (int n : {0, -5}) {
        midp::array<short> emptied(8);
        emptied.ShrinkTo(n);
        EXPECT_EQ(0, emptied.length()) << n;
        EXPECT_EQ(nullptr, emptied.data()) << n;
    }
    midp::array<short> empty;
    empty.ShrinkTo(0);
    EXPECT_EQ(0, empty.length());
}

TEST(ArrayTest, SizeBeyondThirtyTwoBitsIsAnAllocationFailure)
{
    // INT_MAX floats need 8589934588 bytes. Cut to 32 bits that becomes 4294967292, so the size
    // has to be worked out in a wider type or checked first.
    EXPECT_THROW(midp::array<float>(INT_MAX), std::bad_alloc);
}

struct ArraycopyCase {
    int sourceIndex;
    int destinationIndex;
    int count;
    float expected[4];
};

TEST(ArrayTest, ArraycopyCopiesCountElementsAndNothingBelowOne)
{
    const float source[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    // In the second case two elements are read from source[1] on, 2 and 3, and land in
    // destination[2] and [3], giving 0, 0, 2, 3.
    const ArraycopyCase cases[] = {
        {0, 0, 4, {1, 2, 3, 4}},
        {1, 2, 2, {0, 0, 2, 3}},
        {0, 0, 0, {0, 0, 0, 0}},
        {0, 0, -1, {0, 0, 0, 0}},
    };
    for (const ArraycopyCase& c : cases) {
        float destination[4] = {0, 0, 0, 0};
        midp::System::Arraycopy(source, c.sourceIndex, destination, c.destinationIndex, c.count);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.expected[i], destination[i]) << "count " << c.count << " element " << i;
        }
    }
    const uint16_t shorts[3] = {10, 20, 30};
    uint16_t out[3] = {0, 0, 0};
    // Indices and count are in elements, not bytes: starting at 1 reads 20 and 30 from 16-bit
    // storage.
    midp::System::Arraycopy(shorts, 1, out, 0, 2);
    EXPECT_EQ(20, out[0]);
    EXPECT_EQ(30, out[1]);
    EXPECT_EQ(0, out[2]);
}

}  // namespace
