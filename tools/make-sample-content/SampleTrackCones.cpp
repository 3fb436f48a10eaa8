#include "SampleTrackCones.h"

#include <cstdint>

#include "ModelCodes.h"

namespace samplecontent {

const float kSampleConeHalfWidth = 0.2f;
const float kSampleConeHalfHeight = 0.25f;
const float kSampleConeMass = 5.0f;

namespace {

constexpr uint32_t kConeOrange = 0xFFFF7010u;
// The straight's pieces are 15 m long from x = -30; a cone a few metres
// into pieces 0, 1 and 3 (piece 1's middle holds a roadblock slot).
constexpr float kConeZ = 35.0f;

}  // namespace

std::vector<SampleCone> SampleTrackCones()
{
    return {{-22.0f, kConeZ, 0}, {-3.0f, kConeZ, 1}, {18.0f, kConeZ, 3}};
}

M3GWriter::Ref AddSampleConeMesh(M3GWriter& file, M3GWriter::Ref compositing, M3GWriter::Ref polygon)
{
    const float w = kSampleConeHalfWidth;
    const float h = kSampleConeHalfHeight;
    // Four sides, each its own triangle from two base corners to the tip.
    const float corners[5][2] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}, {-w, -w}};
    std::vector<float> positions;
    for (int side = 0; side < 4; ++side) {
        positions.insert(positions.end(), {corners[side][0], -h, corners[side][1]});
        positions.insert(positions.end(), {corners[side + 1][0], -h, corners[side + 1][1]});
        positions.insert(positions.end(), {0.0f, h, 0.0f});
    }
    const M3GWriter::Ref vertices =
        file.AddVertexBuffer({"vertices", {}, {}}, file.AddVertexArray({}, 3, positions), kOpaqueWhite);
    const M3GWriter::Ref strips = file.AddTriangleStrips({"indices", {}, {}}, 0, {3, 3, 3, 3});
    const M3GWriter::Ref look = file.AddAppearance({"look", {}, {}}, compositing, polygon, kConeOrange);
    return file.AddMesh({"cone", {}, {}}, vertices, {file.AddSubmesh({}, strips, look)});
}

}  // namespace samplecontent
