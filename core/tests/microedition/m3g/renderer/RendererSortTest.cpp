// The renderer's draw sort: the draw order's keys first, ties in the order
// the draws were listed, for lists of every length around the sort's run
// and merge boundaries, and again on a renderer that sorted a longer list
// before (its merge buffer is kept).

#include "microedition/m3g/renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "microedition/m3g/renderer/SortedRenderNode.h"
#include "support/RecordingRenderer.h"
#include "vectormath/Matrix4.h"

namespace {

// A list of draws whose keys (layer, blending) repeat, so most compare
// equal; each draw's transform pointer names its place in the list.
m3g::RenderNodeList Draws(size_t count, const std::vector<Vectormath::Aos::Matrix4>& names,
                                    unsigned seed)
{
    m3g::RenderNodeList list;
    unsigned state = seed;
    for (size_t i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        m3g::SortedRenderNode node;
        node.layer = static_cast<int32_t>((state >> 16) % 4);
        node.blending = ((state >> 20) & 1u) ? 64 : 68;
        node.transform = &names[i];
        list.push_back(node);
    }
    return list;
}

// The places the draws came from, in the list's order.
std::vector<size_t> Places(const m3g::RenderNodeList& list, const std::vector<Vectormath::Aos::Matrix4>& names)
{
    std::vector<size_t> places;
    for (const m3g::SortedRenderNode& node : list)
        places.push_back(static_cast<size_t>(node.transform - names.data()));
    return places;
}

TEST(RendererSort, KeysFirstThenTheListedOrderForEveryLength)
{
    const std::vector<Vectormath::Aos::Matrix4> names(300, Vectormath::Aos::Matrix4::identity());
    support::RecordingRenderer renderer;
    // Lengths about the insertion runs (16) and the merge passes; the
    // longest first, so the shorter ones reuse a larger buffer.
    for (const size_t count : {300u, 0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 64u, 65u, 100u, 257u}) {
        for (const unsigned seed : {1u, 7u}) {
            SCOPED_TRACE(::testing::Message() << count << " draws, seed " << seed);
            m3g::RenderNodeList sorted = Draws(count, names, seed);
            m3g::RenderNodeList expected = sorted;
            std::stable_sort(expected.begin(), expected.end(), m3g::RenderNodeLess);
            // Draws without a mesh are sorted and skipped.
            renderer.Render(sorted);
            EXPECT_EQ(Places(sorted, names), Places(expected, names));
        }
    }
}

}  // namespace
