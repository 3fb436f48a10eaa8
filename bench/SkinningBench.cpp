// Software skinning of one car-sized skinned mesh per iteration, with the
// input unchanged from frame to frame as in a race: the optimised engine
// (which checks the bone indices once, when the input changes) against the
// plain per-vertex blend through m3g::Transform, which is what the back end
// falls back to for other layouts.

#include <benchmark/benchmark.h>

#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transform.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/qx/m3g/OptimizedSkinningEngine.h"

namespace {

// Builds a synthetic mesh of 4000 vertices and 24 bones and times two ways of skinning it, at one,
// two and four influences a vertex. The SkinnedData constructor fills the vertex arrays and the
// bone palette, and both benchmarks build theirs before timing starts, so they work on equal
// input. The engine benchmark hands its data over once and then runs ProcessSkin in the loop,
// while the other copies the arrays out and blends by hand in each iteration. Both report vertices
// as items, so their rates compare directly.
constexpr int kVertices = 4000;
constexpr int kBones = 24;

struct SkinnedData {
    midp::ReferenceCountedPointer<m3g::VertexArray> positions;
    midp::ReferenceCountedPointer<m3g::VertexArray> indices;
    midp::ReferenceCountedPointer<m3g::VertexArray> weights;
    orvostl::vector<m3g::Transform> bones;

    explicit SkinnedData(int influences)
    {
        positions = new m3g::VertexArray(kVertices, 3, m3g::VertexArray::kFloat);
        indices = new m3g::VertexArray(kVertices, influences, m3g::VertexArray::kByte);
        weights = new m3g::VertexArray(kVertices, influences, m3g::VertexArray::kFloat);
        std::vector<float> p;
        std::vector<signed char> i;
        std::vector<float> w;
        for (int v = 0; v < kVertices; ++v) {
            p.push_back(static_cast<float>(v % 17));
            p.push_back(static_cast<float>(v % 5));
            p.push_back(static_cast<float>(v % 11));
            for (int k = 0; k < influences; ++k) {
                // Stays within 0 to 23, so it fits a signed char and names an existing bone. With
                // four influences the offsets 0, 7, 14 and 21 keep a vertex's bones distinct:
                // vertex 20 gets 20, 3, 10 and 17.
                i.push_back(static_cast<signed char>((v + k * 7) % kBones));
                w.push_back(1.0f / static_cast<float>(influences));
            }
        }
        positions->Set(0, kVertices, p.data());
        indices->Set(0, kVertices, i.data());
        weights->Set(0, kVertices, w.data());
        for (int b = 0; b < kBones; ++b) {
            m3g::Transform t;
            t.PostTranslate(static_cast<float>(b), 0.5f, -1.0f);
            t.PostRotate(static_cast<float>(b * 15), 0.0f, 1.0f, 0.0f);
            bones.push_back(t);
        }
    }
};

void BM_OptimizedSkinningEngine(benchmark::State& state)
{
    const int influences = static_cast<int>(state.range(0));
    SkinnedData data(influences);
    std::vector<float> out(kVertices * 3);
    // Palette and input go in through static calls, so both must be set before the first
    // ProcessSkin.
    qx::OptimizedSkinningEngine::SetMatrixPalette(&data.bones);
    qx::OptimizedSkinningEngine::SetInput(data.positions.get(), data.indices.get(), data.weights.get());
    for (auto _ : state) {
        qx::OptimizedSkinningEngine::ProcessSkin(out.data(), static_cast<unsigned>(out.size()), 0, kVertices,
                                                 static_cast<unsigned>(influences));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_OptimizedSkinningEngine)->Arg(1)->Arg(2)->Arg(4);

void BM_PerVertexTransformSkinning(benchmark::State& state)
{
    const int influences = static_cast<int>(state.range(0));
    SkinnedData data(influences);
    std::vector<float> out(kVertices * 3);
    std::vector<float> p(kVertices * 3);
    std::vector<signed char> idx(static_cast<size_t>(kVertices * influences));
    std::vector<float> w(static_cast<size_t>(kVertices * influences));
    for (auto _ : state) {
        // These copies sit inside the timed loop, so their cost counts towards this benchmark's
        // result.
        data.positions->Get(0, kVertices, p.data());
        data.indices->Get(0, kVertices, idx.data());
        data.weights->Get(0, kVertices, w.data());
        for (int v = 0; v < kVertices; ++v) {
            float sum[3] = {0.0f, 0.0f, 0.0f};
            // A zero weight ends the vertex's list, so weights in use must come first; here each
            // is 1/influences, never zero, and all influences run.
            for (int k = 0; k < influences && w[v * influences + k] != 0.0f; ++k) {
                // TransformVector works in place, so each bone needs a fresh copy of the position;
                // the fourth component of 1 lets the bone's translation take effect.
                float q[4] = {p[v * 3], p[v * 3 + 1], p[v * 3 + 2], 1.0f};
                data.bones[static_cast<size_t>(idx[v * influences + k])].TransformVector(q);
                for (int c = 0; c < 3; ++c)
                    sum[c] += w[v * influences + k] * q[c];
            }
            for (int c = 0; c < 3; ++c)
                out[v * 3 + c] = sum[c];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_PerVertexTransformSkinning)->Arg(1)->Arg(2)->Arg(4);

}  // namespace
