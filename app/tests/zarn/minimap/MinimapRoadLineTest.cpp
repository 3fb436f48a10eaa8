#include "zarn/minimap/MinimapRoadLine.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "zarn/track/TrackSplineComponent.h"
#include "zarn/track/TrackSplineNode.h"

namespace zarn {
namespace minimap {
namespace {

using Vectormath::Aos::Vector3;

// A spline of n nodes, node i at (i, 0, 0) with the tangent along +z, so a
// used node i gives the pair A.x = i - w, B.x = i + w.
boost::shared_ptr<track::TrackSplineComponent> RoadLineSpline(int n)
{
    boost::shared_ptr<track::TrackSplineComponent> spline = boost::make_shared<track::TrackSplineComponent>();
    for (int i = 0; i < n; ++i) {
        boost::shared_ptr<track::TrackSplineNode> node = boost::make_shared<track::TrackSplineNode>();
        node->position = Vector3(static_cast<float>(i), 0.0f, 0.0f);
        node->tangent = Vector3(0.0f, 0.0f, 1.0f);
        spline->nodes.push_back(track::LoadedSplineNode{node, 0.0f});
    }
    return spline;
}

// The nodes whose pairs the line holds, read back from the A vertices.
std::vector<int> UsedNodes(const MinimapRoadLine& line, float w)
{
    std::vector<int> used;
    for (int v = 0; v < line.GetVertexCount(); v += 2)
        used.push_back(static_cast<int>(line.GetPositions()[3 * v] + w));
    return used;
}

TEST(MinimapRoadLineTest, EverySeventhNodeAndTheLastMakeTheStrip)
{
    const struct {
        int nodes;
        std::vector<int> used;
    } cases[] = {
        {1, {0}},          {2, {0, 1}},           {5, {0, 4}},           {8, {0, 7}},
        {9, {0, 7, 8}},    {15, {0, 7, 14}},      {16, {0, 7, 14, 15}},  {22, {0, 7, 14, 21}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nodes);
        MinimapRoadLine line;
        line.AppendSpline(*RoadLineSpline(c.nodes), 24.0f);
        EXPECT_EQ(UsedNodes(line, 24.0f), c.used);
        const size_t pairs = c.used.size();
        EXPECT_EQ(line.GetTextureCoordinates().size(), pairs * 4);
        // Two triangles between each two pairs; none for a single pair.
        EXPECT_EQ(line.GetIndices().size(), (pairs - 1) * 6);
    }
}

TEST(MinimapRoadLineTest, PairLiesFlatAcrossTheStoredTangent)
{
    track::TrackSplineComponent spline;
    boost::shared_ptr<track::TrackSplineNode> node = boost::make_shared<track::TrackSplineNode>();
    node->position = Vector3(10.0f, 5.0f, 20.0f);
    node->tangent = Vector3(0.0f, 0.0f, 1.0f);
    spline.nodes.push_back(track::LoadedSplineNode{node, 0.0f});
    // A tangent with a height and a length of 2 is used as stored.
    boost::shared_ptr<track::TrackSplineNode> steep = boost::make_shared<track::TrackSplineNode>();
    steep->position = Vector3(0.0f, 7.0f, 0.0f);
    steep->tangent = Vector3(2.0f, 3.0f, 0.0f);
    spline.nodes.push_back(track::LoadedSplineNode{steep, 0.0f});

    MinimapRoadLine line;
    line.AppendSpline(spline, 24.0f);
    const std::vector<float> expected = {-14.0f, 0.0f, 20.0f, 34.0f, 0.0f, 20.0f,
                                         0.0f,   0.0f, 48.0f, 0.0f,  0.0f, -48.0f};
    EXPECT_EQ(line.GetPositions(), expected);
    EXPECT_EQ(line.GetTextureCoordinates(), (std::vector<float>{0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(line.GetIndices(), (std::vector<int>{0, 1, 2, 1, 3, 2}));
}

TEST(MinimapRoadLineTest, IndicesRunOnAcrossSplinesWithoutJoiningThem)
{
    MinimapRoadLine line;
    line.AppendSpline(*RoadLineSpline(9), 1.0f);  // pairs 0..2, vertices 0..5
    line.AppendSpline(*RoadLineSpline(0), 1.0f);  // adds nothing
    line.AppendSpline(*RoadLineSpline(2), 1.0f);  // pairs 3..4, vertices 6..9
    ASSERT_EQ(line.GetVertexCount(), 10);
    const std::vector<int> expected = {0, 1, 2, 1, 3, 2, 2, 3, 4, 3, 5, 4,
                                       // The second spline's quad starts at its own first pair (6, 7).
                                       6, 7, 8, 7, 9, 8};
    EXPECT_EQ(line.GetIndices(), expected);
}

TEST(MinimapRoadLineTest, MissingNodesAndEmptyTracksMakeNoGeometry)
{
    boost::shared_ptr<track::TrackSplineComponent> spline = RoadLineSpline(3);
    spline->nodes[2].node.reset();  // the last node: only node 0 remains
    MinimapRoadLine line;
    line.AppendSpline(*spline, 1.0f);
    EXPECT_EQ(line.GetVertexCount(), 2);
    EXPECT_TRUE(line.GetIndices().empty());

    EXPECT_FALSE(MinimapRoadLine().MakeMesh(nullptr, qx::Color::WHITE));
}

TEST(MinimapRoadLineTest, MeshIsATintedTriangleListOfTheLists)
{
    MinimapRoadLine line;
    line.AppendSpline(*RoadLineSpline(16), 24.0f);
    const midp::ReferenceCountedPointer<m3g::Mesh> mesh = line.MakeMesh(nullptr, qx::Color(10, 128, 200, 255));
    ASSERT_TRUE(mesh);
    m3g::IndexBuffer* indices = mesh->GetIndexBuffer(0);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(indices->GetIndexCount(), 18);
    EXPECT_EQ(indices->GetPrimitiveType(), m3g::IndexBuffer::kTriangles);
    EXPECT_EQ(indices->GetPrimitiveCount(), 6);
    EXPECT_EQ(static_cast<uint32_t>(mesh->GetColor()), 0xFF0A80C8u);
    EXPECT_EQ(mesh->GetAppearance(0)->GetLayer(), 0);
}

}  // namespace
}  // namespace minimap
}  // namespace zarn
