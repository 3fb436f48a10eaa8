#pragma once
// A sink for the clip regions' ClipTo that writes down every quad it is
// handed, and what the tests of the regions read back from them: the
// polygon the fan was made from, and whether a point is covered.
//
// TestQuad makes a quad whose every value (z, w and both (s, t) pairs) is
// one fixed affine function of the corner's x and y, so that any vertex
// the clipping makes by interpolation can be checked against that function.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "qx/BaseRectangle.h"
#include "qx/ClipPass.h"
#include "vectormath/Vector2.h"
#include "vectormath/Vector4.h"

namespace support {

struct RecordedClipQuad {
    std::array<qx::ClipVertex, 4> vertices;
    bool withUnit1;
    // The position array as handed over: the caller's own when a region
    // passed the quad on without copying.
    const Vectormath::Aos::Vector4* positions;
};

class ClipQuadRecorder {
public:
    std::vector<RecordedClipQuad> quads;

    void operator()(const Vectormath::Aos::Vector4* positions, const float* texCoords0, const float* texCoords1);

    // The clipped polygon rebuilt from the fan: the first vertex, then each
    // quad's new vertices, without the repeat that ends an odd count. Empty
    // when nothing was drawn; the test fails when the quads are not a fan.
    std::vector<qx::ClipVertex> Outline() const;
    // True when (x, y) lies in a triangle (0, 1, 2) or (0, 2, 3) of any quad,
    // as the batch draws them.
    bool Covers(float x, float y) const;
};

// The values every corner of a TestQuad gets from its x and y.
qx::ClipVertex TestVertexAt(float x, float y);

// Four corners in corner order with their values from TestVertexAt.
struct TestQuad {
    Vectormath::Aos::Vector4 positions[4];
    float texCoords0[8];
    float texCoords1[8];

    explicit TestQuad(const std::array<Vectormath::Aos::Vector2, 4>& corners);
};

// Checks that the vertex's values are those TestVertexAt gives at its x and y.
void ExpectTestValues(const qx::ClipVertex& v);
// Checks two vertices equal within the tolerance, every value.
void ExpectSameVertex(const qx::ClipVertex& actual, const qx::ClipVertex& expected, float tolerance = 1e-4f);
// Checks two outlines are the same polygon: same vertices in the same cyclic
// order, whichever vertex each starts at.
void ExpectSameOutline(const std::vector<qx::ClipVertex>& actual, const std::vector<qx::ClipVertex>& expected);
// The points of a grid over [x0, x1] x [y0, y1] (offset so that no point
// falls on a whole or half coordinate) at which the recorder's coverage
// differs from expected(x, y).
int CoverageMismatches(const ClipQuadRecorder& recorder, float x0, float y0, float x1, float y1,
                       const std::function<bool(float, float)>& expected);
// True when (x, y) lies strictly inside the convex polygon, of either
// winding.
bool InsideConvex(const std::vector<Vectormath::Aos::Vector2>& corners, float x, float y);

// The rectangle the shapes below are clipped by: x from 10 to 110, y from
// 20 to 70.
extern const qx::BaseRectangle<float> kClipTestRect;
// True when (x, y) lies inside kClipTestRect or on its edges.
bool InClipTestRect(float x, float y);
// The corners of an axis-aligned quad from (x1, y1) to (x2, y2), in the
// sprite renderer's corner order.
std::array<Vectormath::Aos::Vector2, 4> ClipBox(float x1, float y1, float x2, float y2);

// A quad and what clipping it by kClipTestRect leaves.
struct ClipShapeCase {
    const char* name;
    std::array<Vectormath::Aos::Vector2, 4> corners;
    int vertices;  // of the clipped polygon
    int quads;     // of its fan
};
void PrintTo(const ClipShapeCase& c, std::ostream* os);
// The case's name, for a parameterised test's printed case names.
std::string ClipShapeCaseName(const ::testing::TestParamInfo<ClipShapeCase>& caseInfo);
// The quad shapes that matter: inside, across an edge, over a corner
// (5 and 6 vertices), larger than the rectangle (8 vertices), a triangle
// left, and outside.
const std::vector<ClipShapeCase>& ClipShapeCases();

}  // namespace support
