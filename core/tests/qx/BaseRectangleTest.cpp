/*
 * Pins down the memory layout, constructor order and equality of qx::BaseRectangle, for code that
 * reaches its fields by position.
 */
#include "qx/BaseRectangle.h"

#include <cstddef>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

// Databases bind their "Rectangle" struct to x, y, width, height field by
// field, so the layout is part of the type's contract.
template <typename T>
void ExpectFieldsInOrder()
{
    using R = qx::BaseRectangle<T>;
    // offsetof is only guaranteed to work on standard-layout types, so this also supports the
    // checks below.
    static_assert(std::is_standard_layout<R>::value, "bound field by field");
    static_assert(sizeof(R) == 4 * sizeof(T), "four fields, no padding");
    EXPECT_EQ(offsetof(R, x), 0 * sizeof(T));
    EXPECT_EQ(offsetof(R, y), 1 * sizeof(T));
    EXPECT_EQ(offsetof(R, width), 2 * sizeof(T));
    EXPECT_EQ(offsetof(R, height), 3 * sizeof(T));
}

TEST(BaseRectangleTest, FieldsLieInOrderXYWidthHeight)
{
    // Instantiating the template is what makes its static_asserts run, at compile time, for this
    // field type.
    ExpectFieldsInOrder<int>();
    ExpectFieldsInOrder<float>();
}

TEST(BaseRectangleTest, DefaultIsAllZeroAndConstructorKeepsTheOrder)
{
    EXPECT_EQ(qx::BaseRectangle<int>(), qx::BaseRectangle<int>(0, 0, 0, 0));
    // These values are exact in binary and all different, so plain equality works and swapped
    // fields would show.
    const qx::BaseRectangle<float> r(1.5f, -2.0f, 3.0f, 4.25f);
    EXPECT_EQ(r.x, 1.5f);
    EXPECT_EQ(r.y, -2.0f);
    EXPECT_EQ(r.width, 3.0f);
    EXPECT_EQ(r.height, 4.25f);
}

TEST(BaseRectangleTest, EqualityComparesEveryField)
{
    const qx::BaseRectangle<int> r(1, 2, 3, 4);
    EXPECT_EQ(r, qx::BaseRectangle<int>(1, 2, 3, 4));
    // Each rectangle from here on differs from r in one field only, so a comparison that skipped
    // that field would fail its line.
    EXPECT_NE(r, qx::BaseRectangle<int>(0, 2, 3, 4));
    EXPECT_NE(r, qx::BaseRectangle<int>(1, 0, 3, 4));
    EXPECT_NE(r, qx::BaseRectangle<int>(1, 2, 0, 4));
    EXPECT_NE(r, qx::BaseRectangle<int>(1, 2, 3, 0));
}

}  // namespace
