/*
 * Gives tests one ExpectNear() call for vectors, quaternions and matrices, chosen by overload.
 * Each check is an EXPECT_NEAR, so a mismatch marks the test as failed but lets it run on.
 */
#pragma once
// Element-by-element comparison of vector-math values within a tolerance,
// each failing element reported on its own.

#include <gtest/gtest.h>

#include "vectormath/Vectormath.h"

namespace qx {
namespace testsupport {

// An absolute tolerance, not a relative one: near 1000 neighbouring floats are about 6e-5 apart,
// so larger values need a wider one passed in.
constexpr float kVectormathTolerance = 1e-5f;

inline void ExpectNear(const Vectormath::Aos::Vector3& actual, const Vectormath::Aos::Vector3& expected,
                       float tolerance = kVectormathTolerance)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR(actual.getZ(), expected.getZ(), tolerance);
}

// Signs count: q and -q describe the same rotation but do not compare as near here.
inline void ExpectNear(const Vectormath::Aos::Quat& actual, const Vectormath::Aos::Quat& expected,
                       float tolerance = kVectormathTolerance)
{
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR(actual.getZ(), expected.getZ(), tolerance);
    EXPECT_NEAR(actual.getW(), expected.getW(), tolerance);
}

inline void ExpectNear(const Vectormath::Aos::Matrix4& actual, const Vectormath::Aos::Matrix4& expected,
                       float tolerance = kVectormathTolerance)
{
    for (int c = 0; c < 4; ++c) {
        // The message names the column and row because all sixteen checks share one source line.
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual.getElem(c, r), expected.getElem(c, r), tolerance) << "column " << c << " row " << r;
    }
}

}  // namespace testsupport
}  // namespace qx
