/*
 * Checks a skinning engine that moves positions and normals by a weighted blend of bone matrices.
 * The engine's state is static: SetMatrixPalette loads the bones, SetInput names the position,
 * index and weight arrays, and both come before ProcessSkin or ProcessSkinNormal. That state
 * carries over from one test to the next, so tests set the palette and input they depend on.
 * SkinInput builds the arrays and Skin runs the whole sequence for calls that should succeed.
 * Refusals are recognised by a false result, a line on stderr and an output buffer that still
 * holds its fill value.
 */
#include "microedition/qx/m3g/OptimizedSkinningEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "microedition/ReferenceCountedPointer.h"
#include "support/Captured.h"

namespace {

using qx::OptimizedSkinningEngine;
using ArrayPtr = midp::ReferenceCountedPointer<m3g::VertexArray>;
using Bones = orvostl::vector<m3g::Transform>;

// Fill value for output buffers. None of the inputs here can produce it, so a float that still
// equals it was not written.
constexpr float kUntouched = -999.0f;

m3g::Transform Translation(float x, float y, float z)
{
    m3g::Transform t;
    t.PostTranslate(x, y, z);
    return t;
}

m3g::Transform Scale(float s)
{
    m3g::Transform t;
    t.PostScale(s, s, s);
    return t;
}

Bones Identities(int n)
{
    // Relies on a default Transform being the identity.
    return Bones(static_cast<size_t>(n), m3g::Transform());
}

// One skinned vertex buffer's three arrays, built from per-vertex rows.
struct SkinInput {
    ArrayPtr vectors;
    ArrayPtr indices;
    ArrayPtr weights;

    // The number of influences is taken from the first row of bones, so there must be at least one
    // vertex, and the rows of bones and weights must all have that length.
    SkinInput(const std::vector<std::vector<float>>& xyz, const std::vector<std::vector<int>>& bones,
              const std::vector<std::vector<float>>& boneWeights)
    {
        const int n = static_cast<int>(xyz.size());
        const int b = static_cast<int>(bones.front().size());
        vectors = new m3g::VertexArray(n, 3, m3g::VertexArray::kFloat);
        // Indices are signed bytes, so a test can store a negative bone, and the largest index is
        // 127.
        indices = new m3g::VertexArray(n, b, m3g::VertexArray::kByte);
        weights = new m3g::VertexArray(n, b, m3g::VertexArray::kFloat);
        std::vector<float> v;
        std::vector<signed char> i;
        std::vector<float> w;
        for (int k = 0; k < n; ++k) {
            // Rows are laid end to end without gaps, as Set expects for n whole vertices.
            v.insert(v.end(), xyz[k].begin(), xyz[k].end());
            for (int bone : bones[k])
                i.push_back(static_cast<signed char>(bone));
            w.insert(w.end(), boneWeights[k].begin(), boneWeights[k].end());
        }
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(vectors->Set(0, n, v.data()));
        EXPECT_TRUE(indices->Set(0, n, i.data()));
        EXPECT_TRUE(weights->Set(0, n, w.data()));
    }

    // The engine is given plain pointers, so the callers keep this object alive for as long as
    // they process its arrays.
    void Use() const { OptimizedSkinningEngine::SetInput(vectors.get(), indices.get(), weights.get()); }
    unsigned Influences() const { return static_cast<unsigned>(indices->GetComponentCount()); }
    unsigned Vertices() const { return static_cast<unsigned>(vectors->GetVertexCount()); }
};

std::vector<float> Untouched(unsigned vertices)
{
    return std::vector<float>(vertices * 3, kUntouched);
}

// Returns three floats per vertex for the whole input. A refusal is reported through EXPECT, since
// ASSERT cannot be used in a function that returns a value, and the caller then gets the untouched
// buffer.
std::vector<float> Skin(const SkinInput& input, const Bones& bones, bool normals = false)
{
    EXPECT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&bones));
    input.Use();
    std::vector<float> out = Untouched(input.Vertices());
    // The engine takes the output size in floats, not vertices: three vertices give 9.
    const unsigned floats = static_cast<unsigned>(out.size());
    const bool done = normals ? OptimizedSkinningEngine::ProcessSkinNormal(out.data(), floats, 0, input.Vertices(),
                                                                           input.Influences())
                              : OptimizedSkinningEngine::ProcessSkin(out.data(), floats, 0, input.Vertices(),
                                                                     input.Influences());
    EXPECT_TRUE(done);
    return out;
}


// ---------------------------------------------------------------- blending

TEST(OptimizedSkinningEngineTest, IdentityPaletteGivesBackPositionsAndNormals)
{
    // Weights with their non-zero entries first, summing to 1.
    const SkinInput input({{1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 8.0f}, {0.0f, 0.0f, 1.0f}},
                          {{0, 1, 2, 3}, {3, 2, 0, 0}, {1, 0, 0, 0}},
                          {{0.25f, 0.25f, 0.25f, 0.25f}, {0.5f, 0.5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    const Bones bones = Identities(4);

    const std::vector<float> expected = {1.0f, 2.0f, 3.0f, -4.0f, 0.5f, 8.0f, 0.0f, 0.0f, 1.0f};
    // Exact comparison works because weights of a quarter, a half and one, and these coordinates,
    // are represented exactly in binary.
    EXPECT_EQ(expected, Skin(input, bones));
    EXPECT_EQ(expected, Skin(input, bones, true));
}

TEST(OptimizedSkinningEngineTest, OneTranslatingBoneMovesPositionsButNotNormals)
{
    const SkinInput input({{1.0f, 2.0f, 3.0f}}, {{0}}, {{1.0f}});
    const Bones bones = {Translation(10.0f, 0.0f, 0.0f)};

    EXPECT_EQ((std::vector<float>{11.0f, 2.0f, 3.0f}), Skin(input, bones));
    // Only the 3x3 part of the matrix acts on a normal, so the 10 in the translation column has no
    // effect.
    EXPECT_EQ((std::vector<float>{1.0f, 2.0f, 3.0f}), Skin(input, bones, true));
}

TEST(OptimizedSkinningEngineTest, TwoBonesBlendByTheirWeights)
{
    // Bone 2 moves by (4, 0, 0), bone 5 doubles: from (1, 2, 3) they give
    // (5, 2, 3) and (2, 4, 6), blended 0.75 : 0.25.
    Bones bones = Identities(6);
    bones[2] = Translation(4.0f, 0.0f, 0.0f);
    bones[5] = Scale(2.0f);
    // The bones used are not neighbours, so the result also shows that the stored index picks the
    // matrix. The other four stay identities.
    const SkinInput input({{1.0f, 2.0f, 3.0f}}, {{2, 5}}, {{0.75f, 0.25f}});

    // For x this is 0.75 x 5 + 0.25 x 2 = 4.25, and for z 0.75 x 3 + 0.25 x 6 = 3.75.
    EXPECT_EQ((std::vector<float>{4.25f, 2.5f, 3.75f}), Skin(input, bones));
    // Normals: 0.75 x (1, 2, 3) + 0.25 x (2, 4, 6).
    EXPECT_EQ((std::vector<float>{1.25f, 2.5f, 3.75f}), Skin(input, bones, true));
}

TEST(OptimizedSkinningEngineTest, PaletteMatricesApplyRowsAndColumnsTheRightWayRound)
{
    // A rotation of 90 degrees about z takes x to y; a transposed palette
    // would take it to -y.
    m3g::Transform turn;
    turn.PostRotate(90.0f, 0.0f, 0.0f, 1.0f);
    // The shift runs along the rotation axis, so z ends at 5 whichever of the two is applied
    // first.
    turn.PostTranslate(0.0f, 0.0f, 5.0f);
    const SkinInput input({{1.0f, 0.0f, 0.0f}}, {{0}}, {{1.0f}});

    const std::vector<float> out = Skin(input, {turn});
    // A tolerance is needed here because the cosine of 90 degrees does not come out as exactly
    // zero in floating point.
    EXPECT_NEAR(0.0f, out[0], 1e-6f);
    EXPECT_NEAR(1.0f, out[1], 1e-6f);
    EXPECT_NEAR(5.0f, out[2], 1e-6f);
}

// Each bone moves the origin somewhere of its own, so the result shows which
// influences were taken: bone 0 by x 1, bone 1 by y 1, bone 2 by z 1, bone 3
// by x 100.
TEST(OptimizedSkinningEngineTest, LaterInfluencesAreTakenOnlyWhileTheWeightsBeforeThemWere)
{
    const Bones bones = {Translation(1, 0, 0), Translation(0, 1, 0), Translation(0, 0, 1), Translation(100, 0, 0)};
    struct Case {
        const char* name;
        std::vector<float> weights;
        std::vector<float> expected;
    };
    // In the first case the zero in second place ends the chain, so bones 2 and 3 are dropped
    // despite their weights of 0.5. Taking them would give (51, 0, 0.5). The first influence is
    // taken whatever its weight, and the sum is not scaled back to 1: a lone weight of 0.5 gives
    // 0.5.
    const Case cases[] = {
        {"zero second weight ends the chain", {1.0f, 0.0f, 0.5f, 0.5f}, {1, 0, 0}},
        {"zero first weight still counts", {0.0f, 1.0f, 0.0f, 0.0f}, {0, 1, 0}},
        {"all four", {0.25f, 0.25f, 0.25f, 0.25f}, {25.25f, 0.25f, 0.25f}},
        {"1e-30 counts as zero", {0.5f, 1e-30f, 0.5f, 0.0f}, {0.5f, 0, 0}},
        {"2^-96 counts as zero", {0.5f, std::ldexp(1.0f, -96), 0.5f, 0.0f}, {0.5f, 0, 0}},
        {"-0 counts as zero", {0.5f, -0.0f, 0.5f, 0.0f}, {0.5f, 0, 0}},
        {"negative weight counts", {0.5f, -0.5f, 1.0f, 0.0f}, {0.5f, -0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        // Starting at the origin leaves only each bone's translation times its weight, so every
        // influence can be read off the result.
        const SkinInput input({{0.0f, 0.0f, 0.0f}}, {{0, 1, 2, 3}}, {c.weights});
        EXPECT_EQ(c.expected, Skin(input, bones)) << c.name;
    }

    // 2^-95 is the smallest weight that still counts.
    const float smallest = std::ldexp(1.0f, -95);
    // 2^-95 and 2^-96 are both normal floats, the smallest being 2^-126, so the cut between them
    // has nothing to do with denormals being flushed to zero.
    const SkinInput input({{0.0f, 0.0f, 0.0f}}, {{0, 1, 2, 3}}, {{0.5f, smallest, 0.0f, 0.0f}});
    const std::vector<float> out = Skin(input, bones);
    EXPECT_EQ(0.5f, out[0]);
    EXPECT_EQ(smallest, out[1]);
}

TEST(OptimizedSkinningEngineTest, InfluencesStopAtTheCountGivenEvenWhenTheArraysHoldMore)
{
    const Bones bones = {Translation(1, 0, 0), Translation(0, 1, 0)};
    const SkinInput input({{0.0f, 0.0f, 0.0f}}, {{0, 1}}, {{0.5f, 0.5f}});
    input.Use();
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&bones));
    std::vector<float> out = Untouched(1);

    // The arguments are the output, its size in floats, the first vertex, the number of vertices
    // and the influences to use. The arrays hold two influences but only one is asked for; with
    // both, y would be 0.5 as well.
    ASSERT_TRUE(OptimizedSkinningEngine::ProcessSkin(out.data(), 3, 0, 1, 1));

    EXPECT_EQ((std::vector<float>{0.5f, 0.0f, 0.0f}), out);
}

TEST(OptimizedSkinningEngineTest, TwoInfluencesPerVertexReadNoFurther)
{
    // Every vertex uses both of its influences; reading a third or fourth
    // would run into the next vertex, or past the arrays at the last one.
    const Bones bones = {Translation(1, 0, 0), Translation(0, 1, 0), Translation(0, 0, 1)};
    const SkinInput input({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1}, {1, 2}, {2, 0}},
                          {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}});

    // Reading on to a third influence at vertex 0 would pick up vertex 1's first, bone 1 at 0.5,
    // and turn its y from 0.5 into 1.
    EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0.5f, 0, 0.5f}), Skin(input, bones));
}

TEST(OptimizedSkinningEngineTest, OnlyTheRangeAskedForIsWritten)
{
    const Bones bones = {Translation(10, 0, 0)};
    const SkinInput input({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {{0}, {0}, {0}, {0}}, {{1}, {1}, {1}, {1}});
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&bones));
    input.Use();
    std::vector<float> out = Untouched(4);

    // Vertices 1 and 2 are written at their own places, floats 3 to 8, not at the start of the
    // buffer. The size given is that of the whole buffer.
    ASSERT_TRUE(OptimizedSkinningEngine::ProcessSkin(out.data(), 12, 1, 2, 1));
    // An empty range writes nothing and is not an error.
    ASSERT_TRUE(OptimizedSkinningEngine::ProcessSkin(out.data(), 12, 0, 0, 1));

    const std::vector<float> expected = {kUntouched, kUntouched, kUntouched, 11, 1, 1, 12, 2, 2,
                                         kUntouched, kUntouched, kUntouched};
    EXPECT_EQ(expected, out);
}

TEST(OptimizedSkinningEngineTest, InterleavedArraysAreReadByTheirStride)
{
    // One block of 24 bytes per vertex: x y z, two weights, two bone bytes
    // and two bytes of padding, as a committed vertex buffer lays them out.
    struct Vertex {
        float xyz[3];
        float weights[2];
        signed char bones[2];
        signed char pad[2];
    };
    static_assert(sizeof(Vertex) == 24, "packed as a committed buffer");
    // Only the middle vertex is processed. A reader that ignored the stride and stepped by 12
    // bytes would take vertex 0's weights for its position, and the 9s would give away a wrong
    // vertex.
    Vertex block[3] = {
        {{9, 9, 9}, {1, 0}, {0, 0}, {0, 0}},
        {{1, 2, 3}, {0.5f, 0.5f}, {0, 1}, {0, 0}},
        {{9, 9, 9}, {1, 0}, {1, 0}, {0, 0}},
    };
    const int stride = static_cast<int>(sizeof(Vertex));
    // The last two arguments are the byte offset of the first element and the stride. Positions
    // fill bytes 0 to 11, weights 12 to 19, and the bone bytes start at 20.
    ArrayPtr vectors(new m3g::VertexArray(3, 3, m3g::VertexArray::kFloat, block, 0, stride));
    ArrayPtr weights(new m3g::VertexArray(3, 2, m3g::VertexArray::kFloat, block, 12, stride));
    ArrayPtr indices(new m3g::VertexArray(3, 2, m3g::VertexArray::kByte, block, 20, stride));
    const Bones bones = {Translation(10, 0, 0), Scale(2)};
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&bones));
    OptimizedSkinningEngine::SetInput(vectors.get(), indices.get(), weights.get());

    std::vector<float> positions = Untouched(3);
    ASSERT_TRUE(OptimizedSkinningEngine::ProcessSkin(positions.data(), 9, 1, 1, 2));
    // 0.5 x (11, 2, 3) + 0.5 x (2, 4, 6).
    EXPECT_EQ((std::vector<float>{6.5f, 3.0f, 4.5f}), std::vector<float>(positions.begin() + 3, positions.begin() + 6));

    std::vector<float> normals = Untouched(3);
    ASSERT_TRUE(OptimizedSkinningEngine::ProcessSkinNormal(normals.data(), 9, 1, 1, 2));
    // 0.5 x (1, 2, 3) + 0.5 x (2, 4, 6).
    EXPECT_EQ((std::vector<float>{1.5f, 3.0f, 4.5f}), std::vector<float>(normals.begin() + 3, normals.begin() + 6));
    // The vertices on either side lie outside the range, so their floats keep the fill value.
    EXPECT_EQ(kUntouched, normals[0]);
    EXPECT_EQ(kUntouched, normals[6]);
}

// ---------------------------------------------------------------- palette

TEST(OptimizedSkinningEngineTest, PaletteGrowsToFitAndNeverShrinks)
{
    // Each matrix takes 16 floats. This holds whichever tests ran before, because the palette can
    // only have grown since.
    EXPECT_GE(OptimizedSkinningEngine::GetMatrixPalette().length(),
              static_cast<int>(OptimizedSkinningEngine::kInitialPaletteMatrices * 16));

    Bones many = Identities(40);
    // The last bone differs from the rest, so the checks below show that the newly grown end of
    // the palette was filled.
    many[39] = Translation(1, 2, 3);
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&many));
    EXPECT_EQ(40u, OptimizedSkinningEngine::GetMatrixCount());
    const int grown = OptimizedSkinningEngine::GetMatrixPalette().length();
    EXPECT_GE(grown, 40 * 16);
    // Column by column: the translation sits at 12, 13 and 14.
    const float* last = OptimizedSkinningEngine::GetMatrixPalette().data() + 39 * 16;
    // Matrix 39 starts at float 624, which puts its translation at floats 636 to 638.
    EXPECT_EQ(1.0f, last[12]);
    EXPECT_EQ(2.0f, last[13]);
    EXPECT_EQ(3.0f, last[14]);

    const Bones few = Identities(2);
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&few));
    // The count follows the latest list while the storage keeps its size, so the count, not the
    // length, says which bones may be used.
    EXPECT_EQ(2u, OptimizedSkinningEngine::GetMatrixCount());
    EXPECT_EQ(grown, OptimizedSkinningEngine::GetMatrixPalette().length());
}

TEST(OptimizedSkinningEngineTest, BonesLeftInTheGrownPaletteAreNotUsable)
{
    const Bones many = Identities(8);
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&many));
    const Bones two = Identities(2);
    // The storage still has room for bone 5 and an identity from the longer list. A check against
    // the length would let it through and return (1, 2, 3) as if all were well.
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&two));
    const SkinInput input({{1, 2, 3}}, {{5}}, {{1.0f}});
    input.Use();
    std::vector<float> out = Untouched(1);

    bool done = true;
    const std::string log = qx::testsupport::CapturedStderr([&] { done = OptimizedSkinningEngine::ProcessSkin(out.data(), 3, 0, 1, 1); });

    EXPECT_FALSE(done);
    EXPECT_NE(std::string::npos, log.find("bone 5")) << log;
    EXPECT_EQ(Untouched(1), out);
}

// ---------------------------------------------------------------- bad input

// Every refusal leaves the whole output as it was, even where earlier
// vertices of the range were fine.
TEST(OptimizedSkinningEngineTest, BadInputIsRefusedWithALogLineAndNothingWritten)
{
    const Bones bones = Identities(4);
    const SkinInput good({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}},
                         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1.0f, 0.0f}});
    // The first vertex is valid and the second names bone 4, one past the last of the four. A loop
    // that checked and wrote vertex by vertex would already have changed the output.
    const SkinInput pastPalette({{1, 2, 3}, {4, 5, 6}}, {{0, 1}, {1, 4}}, {{0.5f, 0.5f}, {0.5f, 0.5f}});
    const SkinInput negativeBone({{1, 2, 3}, {4, 5, 6}}, {{0, 1}, {-1, 0}}, {{0.5f, 0.5f}, {1.0f, 0.0f}});
    // This array and the next two have enough vertices for the range, so the refusal comes from
    // the component type or count alone.
    ArrayPtr shortPositions(new m3g::VertexArray(4, 3, m3g::VertexArray::kShort));
    ArrayPtr shortWeights(new m3g::VertexArray(4, 2, m3g::VertexArray::kShort));
    ArrayPtr fourComponents(new m3g::VertexArray(4, 4, m3g::VertexArray::kFloat));
    ArrayPtr fewerVertices(new m3g::VertexArray(3, 2, m3g::VertexArray::kFloat));

    struct Case {
        const char* name;
        const m3g::VertexArray* vectors;
        const m3g::VertexArray* indices;
        const m3g::VertexArray* weights;
        // The size told to the engine. The real buffer always has 16 floats, the largest size any
        // case gives.
        unsigned outputFloats;
        unsigned first;
        unsigned count;
        unsigned influences;
    };
    const m3g::VertexArray* v = good.vectors.get();
    const m3g::VertexArray* i = good.indices.get();
    const m3g::VertexArray* w = good.weights.get();
    // Each case spoils one thing. In the wrapping range, 1 + 0xFFFFFFFF is 0 in 32 bits, so
    // comparing that sum with the vertex count would accept it. Four vertices need 12 floats, so
    // 11 is one short. The four-component case gets 16 floats so that the output size cannot be
    // what stops it.
    const Case cases[] = {
        {"range past the vertex count", v, i, w, 12, 3, 2, 2},
        {"range wrapping round", v, i, w, 12, 1, 0xFFFFFFFFu, 2},
        {"weights for fewer vertices", v, i, fewerVertices.get(), 12, 0, 4, 2},
        {"output too small", v, i, w, 11, 0, 4, 2},
        {"bone past the palette", pastPalette.vectors.get(), pastPalette.indices.get(), pastPalette.weights.get(), 6,
         0, 2, 2},
        {"negative bone", negativeBone.vectors.get(), negativeBone.indices.get(), negativeBone.weights.get(), 6, 0, 2,
         2},
        {"no influences", v, i, w, 12, 0, 4, 0},
        {"more influences than stored", v, i, w, 12, 0, 4, 3},
        {"short positions", shortPositions.get(), i, w, 12, 0, 4, 2},
        {"four-component positions", fourComponents.get(), i, w, 16, 0, 4, 2},
        {"short weights", v, i, shortWeights.get(), 12, 0, 4, 2},
        {"float bone indices", v, w, w, 12, 0, 4, 2},
        {"no vectors", nullptr, i, w, 12, 0, 4, 2},
        {"no weights", v, i, nullptr, 12, 0, 4, 2},
    };
    for (const Case& c : cases) {
        for (bool normals : {false, true}) {
            // Palette and input are set afresh each round, so no round depends on what an earlier
            // refusal left behind.
            ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&bones));
            OptimizedSkinningEngine::SetInput(c.vectors, c.indices, c.weights);
            std::vector<float> out(16, kUntouched);
            // Starts as true, so the check below fails if the call never assigns it.
            bool done = true;
            const std::string log = qx::testsupport::CapturedStderr([&] {
                done = normals ? OptimizedSkinningEngine::ProcessSkinNormal(out.data(), c.outputFloats, c.first,
                                                                            c.count, c.influences)
                               : OptimizedSkinningEngine::ProcessSkin(out.data(), c.outputFloats, c.first, c.count,
                                                                      c.influences);
            });
            EXPECT_FALSE(done) << c.name;
            EXPECT_NE(std::string::npos, log.find("OptimizedSkinningEngine")) << c.name << ": " << log;
            EXPECT_EQ(std::vector<float>(16, kUntouched), out) << c.name;
        }
    }
}

TEST(OptimizedSkinningEngineTest, ABoneNamedAfterAZeroWeightIsNotHeldAgainstTheMesh)
{
    // Unused influences often carry whatever index the exporter left there.
    const Bones bones = {Translation(1, 0, 0), Translation(0, 1, 0)};
    // Only the first influence, bone 1, is used. The zero after it ends the chain, so 77 and -3
    // are never looked up, although the palette has two bones. The index check has to stop where
    // the blend stops, or usable meshes would be refused.
    const SkinInput input({{0, 0, 0}}, {{1, 0, 77, -3}}, {{1.0f, 0.0f, 0.0f, 0.0f}});
    EXPECT_EQ((std::vector<float>{0, 1, 0}), Skin(input, bones));
}

TEST(OptimizedSkinningEngineTest, NoOutputOrNoPaletteIsRefusedWithALogLine)
{
    const SkinInput input({{1, 2, 3}}, {{0}}, {{1.0f}});
    const Bones one = Identities(1);
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&one));
    input.Use();
    bool done = true;
    // The size given would be enough for one vertex, so the null pointer is the only thing wrong.
    std::string log = qx::testsupport::CapturedStderr([&] { done = OptimizedSkinningEngine::ProcessSkin(nullptr, 3, 0, 1, 1); });
    EXPECT_FALSE(done);
    EXPECT_NE(std::string::npos, log.find("OptimizedSkinningEngine")) << log;

    log = qx::testsupport::CapturedStderr([&] { done = OptimizedSkinningEngine::SetMatrixPalette(nullptr); });
    EXPECT_FALSE(done);
    EXPECT_NE(std::string::npos, log.find("OptimizedSkinningEngine")) << log;
    // The refused list left the palette as it was.
    EXPECT_EQ(1u, OptimizedSkinningEngine::GetMatrixCount());

    const Bones none;
    // An empty list, unlike a null one, is accepted and leaves no bones. The refusal then comes
    // from ProcessSkin.
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&none));
    std::vector<float> out = Untouched(1);
    log = qx::testsupport::CapturedStderr([&] { done = OptimizedSkinningEngine::ProcessSkin(out.data(), 3, 0, 1, 1); });
    EXPECT_FALSE(done);
    EXPECT_NE(std::string::npos, log.find("without bone matrices")) << log;
    EXPECT_EQ(Untouched(1), out);
}

// ---------------------------------------------------------------- checked once

// Bone indices are trusted after one check only while the input stays as it
// was: each step below changes one thing the check depended on, and the bad
// index it brings in must still be refused.
TEST(OptimizedSkinningEngineTest, AChangedInputIsCheckedAgain)
{
    const Bones four = Identities(4);
    const Bones two = Identities(2);
    const SkinInput input({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 3}, {1, 0}, {3, 2}},
                          {{0.5f, 0.5f}, {1.0f, 0.0f}, {0.5f, 0.5f}});
    // Steps run in order and build on each other: change is applied to the state left by the step
    // before, then the run of count vertices from first is processed.
    struct Step {
        const char* name;
        std::function<void()> change;
        unsigned first;
        unsigned count;
        bool expected;
    };
    // The bone pair for one vertex. Set(2, 1, badBone) puts it into vertex 2, whose weights are
    // both 0.5, so bone 9 is really used.
    const signed char badBone[2] = {9, 0};
    const float secondWeight[2] = {0.5f, 0.5f};
    // Vertex 1 names bone 7 behind a zero weight, which is allowed until a later step raises that
    // weight to 0.5. The index array itself does not change then, so a check that watched only the
    // indices would miss it.
    const SkinInput other({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 3}, {1, 7}, {3, 2}},
                          {{0.5f, 0.5f}, {1.0f, 0.0f}, {0.5f, 0.5f}});
    // With two bones, vertex 0 fails on bone 3. Once vertex 2 holds bone 9, the run over vertices
    // 0 and 1 still passes, while the one over 1 and 2 reaches the bad vertex and fails, even
    // though half of it was just accepted.
    const Step steps[] = {
        {"first check", [] {}, 0, 2, true},
        {"the same run again", [] {}, 0, 2, true},
        {"a run inside it", [] {}, 1, 1, true},
        {"a smaller palette", [&] { OptimizedSkinningEngine::SetMatrixPalette(&two); }, 0, 2, false},
        {"the palette back", [&] { OptimizedSkinningEngine::SetMatrixPalette(&four); }, 0, 3, true},
        {"a bad index set into the array", [&] { input.indices->Set(2, 1, badBone); }, 0, 3, false},
        {"a run before the bad vertex", [] {}, 0, 2, true},
        {"the run reaching it", [] {}, 1, 2, false},
        {"an index behind a weight that became used",
         [&] {
             OptimizedSkinningEngine::SetInput(other.vectors.get(), other.indices.get(), other.weights.get());
         },
         0, 3, true},
        {"the weight set", [&] { other.weights->Set(1, 1, secondWeight); }, 0, 3, false},
    };
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&four));
    input.Use();
    for (const Step& step : steps) {
        step.change();
        std::vector<float> out = Untouched(3);
        // Starts as the opposite of the expected result, so a call that left it unset would fail
        // the step.
        bool done = !step.expected;
        const std::string log = qx::testsupport::CapturedStderr(
            [&] { done = OptimizedSkinningEngine::ProcessSkin(out.data(), 9, step.first, step.count, 2); });
        EXPECT_EQ(step.expected, done) << step.name << ": " << log;
        // The log has to be empty exactly when the call succeeds: accepted input must not print,
        // and refused input must.
        EXPECT_EQ(step.expected, log.empty()) << step.name << ": " << log;
        if (!step.expected) {
            EXPECT_EQ(Untouched(3), out) << step.name;
        }
    }
}

TEST(OptimizedSkinningEngineTest, ArraysAtTheAddressOfFreedOnesAreCheckedAfresh)
{
    const Bones bones = Identities(2);
    ASSERT_TRUE(OptimizedSkinningEngine::SetMatrixPalette(&bones));
    std::vector<float> out = Untouched(1);
    {
        // Leaving this block frees the arrays just after they passed the check, so whatever the
        // engine remembers about them is out of date.
        const SkinInput good({{1, 2, 3}}, {{1}}, {{1.0f}});
        good.Use();
        ASSERT_TRUE(OptimizedSkinningEngine::ProcessSkin(out.data(), 3, 0, 1, 1));
    }
    // The allocator may well hand the same blocks back.
    const SkinInput bad({{1, 2, 3}}, {{5}}, {{1.0f}});
    // These arrays have the same shape as the freed ones, so they may land at the same addresses
    // with only the bone index changed. A check remembered by address alone would then accept bone
    // 5 with two bones loaded. If the addresses differ, the refusal is still required.
    bad.Use();
    bool done = true;
    const std::string log =
        qx::testsupport::CapturedStderr([&] { done = OptimizedSkinningEngine::ProcessSkin(out.data(), 3, 0, 1, 1); });
    EXPECT_FALSE(done);
    EXPECT_NE(std::string::npos, log.find("bone 5")) << log;
}

}  // namespace
