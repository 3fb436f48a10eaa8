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
        EXPECT_EQ(nullptr, wrap.Discard());
    }
    // Freeing stack storage would have stopped the test under ASan.
    EXPECT_EQ(5.0f, buffer[0]);
}

TEST(ArrayTest, SizeBeyondThirtyTwoBitsIsAnAllocationFailure)
{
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
    midp::System::Arraycopy(shorts, 1, out, 0, 2);
    EXPECT_EQ(20, out[0]);
    EXPECT_EQ(30, out[1]);
    EXPECT_EQ(0, out[2]);
}

}  // namespace
