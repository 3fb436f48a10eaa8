/*
 * Checks how LineGraphics queues segments as pairs of vertices in a batch of fixed capacity and
 * hands them to a renderer on Flush. DrawLine and DrawArrow fill the batch, and Flush passes it to
 * the renderer's RenderLineBatch and then empties it. The fake renderer copies the arrays during
 * that call, since the batch is reused afterwards. Other cases skip the renderer and read the
 * count and positions straight from the batch.
 */
#include "qx/debug/LineGraphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <boost/intrusive_ptr.hpp>

namespace {

using qx::debug::LineGraphics;
using Vectormath::Aos::Vector3;

// Stands in for the renderer: writes down every batch it is asked to draw.
class FakeRenderer {
public:
    int draws = 0;
    std::vector<int> counts;
    // Positions and colours are those of the latest batch, while counts gains an entry per batch.
    std::vector<float> positions;
    std::vector<uint8_t> colours;
    int refs = 0;

    void RenderLineBatch(const LineGraphics& batch)
    {
        ++draws;
        counts.push_back(batch.GetCount());
        positions.assign(batch.GetPositions(), batch.GetPositions() + batch.GetCount() * LineGraphics::kPositionFloats);
        colours.assign(batch.GetColours(), batch.GetColours() + batch.GetCount() * LineGraphics::kColourBytes);
    }
};
// boost::intrusive_ptr finds these two by argument-dependent lookup, so they must stay in the
// namespace of FakeRenderer. The release does not delete at zero, because the fakes live on the
// tests' stacks.
void intrusive_ptr_add_ref(FakeRenderer* r) { ++r->refs; }
void intrusive_ptr_release(FakeRenderer* r) { --r->refs; }

const qx::Color kOrange(255, 128, 0, 200);

TEST(LineGraphics, AFullBatchDropsSegmentsUntilTheNextFlush)
{
    LineGraphics lines(16);
    FakeRenderer renderer;
    boost::intrusive_ptr<FakeRenderer> handle(&renderer);
    // The second round shows that a flush makes room again: it must take 14 vertices just like the
    // first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 8; ++i)
            lines.DrawLine(Vector3(0, 0, 0), Vector3(1, 0, 0), kOrange);
        // Count + 2 must stay below the capacity: 7 of the 8 fit.
        EXPECT_EQ(lines.GetCount(), 14);
        lines.Flush(handle);
        EXPECT_EQ(lines.GetCount(), 0);
    }
    EXPECT_EQ(renderer.counts, (std::vector<int>{14, 14}));
}

TEST(LineGraphics, FlushOfAnEmptyBatchDrawsNothing)
{
    LineGraphics lines(16);
    FakeRenderer renderer;
    lines.Flush(boost::intrusive_ptr<FakeRenderer>(&renderer));
    EXPECT_EQ(renderer.draws, 0);
}

TEST(LineGraphics, SegmentVerticesCarryPositionAndColourBytesInMemoryOrder)
{
    LineGraphics lines(16);
    lines.DrawLine(Vector3(1, 2, 3), Vector3(4, 5, 6), kOrange);
    FakeRenderer renderer;
    lines.Flush(boost::intrusive_ptr<FakeRenderer>(&renderer));
    // A position takes four floats, x, y, z and a fourth that is 1, so two vertices make eight.
    EXPECT_EQ(renderer.positions, (std::vector<float>{1, 2, 3, 1, 4, 5, 6, 1}));
    // Red, green, blue, alpha: what GL reads from an unsigned-byte array.
    EXPECT_EQ(renderer.colours, (std::vector<uint8_t>{255, 128, 0, 200, 255, 128, 0, 200}));
}

// An arrow is a shaft and four head strokes, five segments or 10 vertices. The second arrow starts
// at 10 and gets two segments in, reaching 14; the next would need 14 + 2 < 16, which fails. An
// arrow that does not fit is thus cut short, not dropped whole.
TEST(LineGraphics, ArrowsQueueTheirStrokesUnderTheCapacityRule)
{
    LineGraphics lines(16);
    lines.DrawArrow(Vector3(0, 0, 0), Vector3(1, 0, 0), kOrange);
    EXPECT_EQ(lines.GetCount(), 10);
    lines.DrawArrow(Vector3(0, 0, 0), Vector3(0, 0, 1), kOrange);
    EXPECT_EQ(lines.GetCount(), 14);
}

TEST(LineGraphics, ArrowHeadStrokesStartAtTheTipAndReachBackAndAside)
{
    struct Case {
        const char* what;
        Vector3 start, end;
    };
    // A sideways direction taken from a cross product vanishes when the shaft is parallel to the
    // other axis, and normalising it would give NaN. Shafts along different axes, and the finite
    // check below, guard against that.
    const Case cases[] = {
        {"horizontal", Vector3(0, 0, 0), Vector3(2, 0, 0)},
        {"vertical", Vector3(1, 0, 1), Vector3(1, 3, 1)},
        {"downwards", Vector3(0, 5, 0), Vector3(0, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineGraphics lines(16);
        lines.DrawArrow(c.start, c.end, kOrange);
        ASSERT_EQ(lines.GetCount(), 10);
        const float* p = lines.GetPositions();
        const Vector3 u = Vectormath::Aos::normalize(c.end - c.start);
        for (int stroke = 1; stroke < 5; ++stroke) {
            // Segment 0 is the shaft, so head stroke n starts at vertex 2n: stroke 1 at vertex 2,
            // which is float 8.
            const float* from = p + (2 * stroke) * LineGraphics::kPositionFloats;
            const float* to = from + LineGraphics::kPositionFloats;
            EXPECT_EQ(from[0], c.end.getX());
            EXPECT_EQ(from[1], c.end.getY());
            EXPECT_EQ(from[2], c.end.getZ());
            const Vector3 head = Vector3(to[0], to[1], to[2]) - c.end;
            for (int k = 0; k < 3; ++k)
                EXPECT_TRUE(std::isfinite(head.getElem(k)));
            // 0.1 back along the shaft, 0.1 to one side.
            EXPECT_NEAR(Vectormath::Aos::dot(head, u), -0.1f, 1e-5f);
            // 0.1 back and 0.1 aside at right angles give a length of sqrt(0.01 + 0.01), about
            // 0.141. Together with the dot product this fixes the sideways part without naming the
            // side.
            EXPECT_NEAR(Vectormath::Aos::length(head), std::sqrt(0.02f), 1e-5f);
        }
    }
}

TEST(LineGraphics, ArrowWithoutDirectionQueuesNothing)
{
    LineGraphics lines(16);
    // With equal ends, or a NaN in one, there is no direction to build the head from, and the
    // shaft is left out too.
    lines.DrawArrow(Vector3(1, 1, 1), Vector3(1, 1, 1), kOrange);
    lines.DrawArrow(Vector3(0, 0, 0), Vector3(NAN, 0, 0), kOrange);
    EXPECT_EQ(lines.GetCount(), 0);
}

TEST(LineGraphics, SharedBatchKeepsTheCapacityOfItsFirstCall)
{
    // The capacity is settled when the shared batch is made, so this has to be the first call in
    // the process; the 100 asked for next has no effect.
    LineGraphics* first = LineGraphics::GetLineGraphics(16);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LineGraphics::GetLineGraphics(100), first);
    EXPECT_EQ(first->GetCapacity(), 16);
}

}  // namespace
