// The quad family: camera-facing, velocity-aligned and two-colour quads,
// as written into a vertex buffer laid out as the effect mesh lays it out.

#include "qx/particles/QuadParticles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ParticleTestKit.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Transform.h"
#include "qx/particles/BicolourQuadParticles.h"
#include "qx/particles/CylinderParticles.h"
#include "support/Captured.h"
#include "support/FakeEngineClock.h"

namespace particles {
namespace {

using namespace testkit;

// Texture coordinates in pairs for corners 0 to 3: (0, 0), (1, 0), (0, 1) and (1, 1).
const std::vector<float> kFullRectangle = {0, 0, 1, 0, 0, 1, 1, 1};
const std::vector<int> kWhite(16, 255);

// Strings four colours together into the sixteen values that ReadColors returns for the vertices
// of one quad.
std::vector<int> Corners(std::vector<int> c0, std::vector<int> c1, std::vector<int> c2, std::vector<int> c3)
{
    std::vector<int> out;
    for (const auto* c : {&c0, &c1, &c2, &c3}) {
        out.insert(out.end(), c->begin(), c->end());
    }
    return out;
}

const std::vector<int> kRed = {255, 0, 0, 255};
const std::vector<int> kBlue = {0, 0, 255, 255};

// An emitter of one particle of a type, its buffer and a vertex buffer of
// its four vertices.
struct OneQuad {
    // The delay of one second at rate 1000 gives the first update a budget of 1000 particles, so a
    // test that calls Update has its particle at once. Tests that write geometry directly skip
    // that and call UpdateParticle themselves.
    OneQuad(int type, std::function<void(ParticleMode&)> setup = nullptr, unsigned int slots = 1)
        : clock(5000, 42), mode(MakeParticleMode()), emission(MakeEmissionMode(1000.0f, true, 1))
    {
        // The mode is filled in before the emitter is created, so that emitter and pool find it
        // complete from the start.
        if (setup) {
            setup(*mode);
        }
        emitter = Emitter::CreateEmitter(type, static_cast<int>(slots), mode.get(), emission.get());
        particles = emitter->GetParticles();
        // Four vertices for each slot, starting at vertex 0; tests that need an offset put a
        // larger buffer in its place.
        vertices = MakeVertexBuffer(4 * static_cast<int>(slots));
    }

    qx::testsupport::FakeEngineClock clock;
    ParticleModePtr mode;
    EmissionModePtr emission;
    EmitterPtr emitter;
    // A plain pointer borrowed from the emitter, so it must not be used once that emitter is gone.
    Particles* particles;
    VertexBufferPtr vertices;
};

struct Camera {
    float translation[3];
    float turnAboutY;  // degrees
};

// Position, velocity and both ages go straight into UpdateParticle, so a case describes one moment
// and no update runs. A null camera leaves the quad's axes along X and Y.
struct GeometryCase {
    const char* name;
    int type;
    std::function<void(ParticleMode&)> setup;
    float position[4];
    float velocity[4];
    const Camera* camera;
    float age;
    float normalizedAge;
    std::vector<float> corners;  // x, y, z, w of corners 0 to 3
    std::vector<int> colors;     // bytes of corners 0 to 3
    std::vector<float> uv;       // unit 0 of corners 0 to 3
};

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, CornersColoursAndTextureRectangle)
{
    const GeometryCase& c = GetParam();
    OneQuad quad(c.type, c.setup);
    ASSERT_NE(nullptr, quad.particles);
    // The particle's rotation comes from the mode, as at birth.
    quad.particles->GenerateParticle(0, quad.emitter.get(), nullptr);
    m3g::Transform camera;
    if (c.camera) {
        // Moved first and then turned on the spot, so the translation is the camera's place
        // whatever the turn.
        camera.PostTranslate(c.camera->translation[0], c.camera->translation[1], c.camera->translation[2]);
        camera.PostRotate(c.camera->turnAboutY, 0.0f, 1.0f, 0.0f);
    }
    // UpdateParticle takes arrays it may write to, while the case is const, so it gets copies.
    float position[4] = {c.position[0], c.position[1], c.position[2], c.position[3]};
    float velocity[4] = {c.velocity[0], c.velocity[1], c.velocity[2], c.velocity[3]};
    quad.particles->UpdateParticle(0, 0, 0, quad.vertices.get(), position, velocity, c.age, c.normalizedAge,
                                   c.camera ? &camera : nullptr, nullptr);

    const std::vector<float> corners = ReadPositions(quad.vertices.get(), 0, 4);
    // Stops here on a wrong number of values, because the loop below indexes both vectors by the
    // same counter.
    ASSERT_EQ(c.corners.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(c.corners[i], corners[i], 1e-5f) << "corner " << i / 4 << " component " << i % 4;
    }
    EXPECT_EQ(c.colors, ReadColors(quad.vertices.get(), 0, 4));
    const std::vector<float> uv = ReadTexCoords(quad.vertices.get(), 0, 0, 4);
    ASSERT_EQ(c.uv.size(), uv.size());
    for (size_t i = 0; i < uv.size(); ++i) {
        EXPECT_FLOAT_EQ(c.uv[i], uv[i]) << "coordinate " << i;
    }
}

// A quarter turn about Y carries the camera's X axis to -Z, so corner 0 goes from (0.5, 0.5, 0) to
// (0, 0.5, -0.5). The fives are there to show up in the corners if the camera's place were ever
// added in.
const Camera kTurnedCamera = {{5, 5, 5}, 90};
// Ten units along +Z, which gives a quad moving along Y a line of sight at right angles to its
// velocity.
const Camera kCameraInFront = {{0, 0, 10}, 0};

void ScaleXY(ParticleMode& m)
{
    // Two different values, so that swapped axes would show. A sampled scale acts as a half-size:
    // 3 puts the corners at 3 and -3, while a mode without a sequence puts them at 0.5 and -0.5.
    m.m_ScaleSequence = MakeConstant({2, 1});
}
void RedAndBlue(ParticleMode& m)
{
    // Red is the first colour and blue the second, so the expected bytes tell which side of the
    // quad took which sequence.
    m.m_ColorSequence = MakeConstant({1, 0, 0, 1});
    m.m_SecondColorSequence = MakeConstant({0, 0, 1, 1});
}

// The corners run +A+B, +A-B, -A+B, -A-B. With half-sizes of 0.5 around (1, 2, 3) that gives (1.5,
// 2.5), (1.5, 1.5), (0.5, 2.5) and (0.5, 1.5), all at z = 3, and the texture coordinates follow
// the same order.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GeometryTest,
    ::testing::Values(
        // Half-size 0.5 on both axes, white, the whole texture.
        GeometryCase{"QuadWithoutSequences", Emitter::kParticleTypeQuad, nullptr, {1, 2, 3, 1}, {0, 0, 0, 0}, nullptr,
                     0, 0,
                     {1.5, 2.5, 3, 1, 1.5, 1.5, 3, 1, 0.5, 2.5, 3, 1, 0.5, 1.5, 3, 1}, kWhite, kFullRectangle},
        // Sampled (2, 1): 2 along A (first size 1), 4 along B (second size 2).
        GeometryCase{"QuadScaledOnTwoAxes", Emitter::kParticleTypeQuad, ScaleXY, {0, 0, 0, 1}, {0, 0, 0, 0},
                     nullptr, 0, 0, {1, 2, 0, 1, 1, -2, 0, 1, -1, 2, 0, 1, -1, -2, 0, 1}, kWhite, kFullRectangle},
        GeometryCase{"QuadScaledUniformly", Emitter::kParticleTypeQuad,
                     [](ParticleMode& m) { m.m_ScaleSequence = MakeConstant({3}); }, {0, 0, 0, 1}, {0, 0, 0, 0},
                     nullptr, 0, 0, {3, 3, 0, 1, 3, -3, 0, 1, -3, 3, 0, 1, -3, -3, 0, 1}, kWhite, kFullRectangle},
        GeometryCase{"QuadTurnedByItsRotation", Emitter::kParticleTypeQuadAlternative,
                     [](ParticleMode& m) { m.m_InitialRotation = 90; }, {0, 0, 0, 1}, {0, 0, 0, 0}, nullptr, 0, 0,
                     {0.5, -0.5, 0, 1, -0.5, -0.5, 0, 1, 0.5, 0.5, 0, 1, -0.5, 0.5, 0, 1}, kWhite, kFullRectangle},
        // The axes turn with the camera; its position does not move them.
        GeometryCase{"QuadFacesTheCamera", Emitter::kParticleTypeQuad, nullptr, {0, 0, 0, 1}, {0, 0, 0, 0},
                     &kTurnedCamera, 0, 0, {0, 0.5, -0.5, 1, 0, -0.5, -0.5, 1, 0, 0.5, 0.5, 1, 0, -0.5, 0.5, 1}, kWhite,
                     kFullRectangle},
        GeometryCase{"QuadColourAndTextureRectangle", Emitter::kParticleTypeQuad,
                     [](ParticleMode& m) {
                         // Bytes are truncated, not rounded: 0.5 x 255 = 127.5 becomes 127.
                         m.m_ColorSequence = MakeConstant({1, 0, 0, 0.5f});
                         // Left, top, width and height: u runs from 0.25 to 0.25 + 0.25 = 0.5 and
                         // v from 0.5 to 0.5 + 0.5 = 1.
                         m.m_TextureRectangleSequence = MakeConstant({0.25f, 0.5f, 0.25f, 0.5f});
                     },
                     {0, 0, 0, 1}, {0, 0, 0, 0}, nullptr, 0, 0,
                     {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1},
                     Corners({255, 0, 0, 127}, {255, 0, 0, 127}, {255, 0, 0, 127}, {255, 0, 0, 127}),
                     {0.25, 0.5, 0.5, 0.5, 0.25, 1, 0.5, 1}},
        // Overshooting samples stay full and undershooting ones empty. Kept
        // to the byte's range rather than wrapped to its low 8 bits: wrapped,
        // a curve overshooting to 1.01 would turn a full channel into 2 (257)
        // and -1 into 1, a bright flash drawn near black; 2.0 would be 254.
        GeometryCase{"QuadColourIsClamped", Emitter::kParticleTypeQuad,
                     [](ParticleMode& m) { m.m_ColorSequence = MakeConstant({2.0f, 0.5f, -1.0f, 1.01f}); },
                     {0, 0, 0, 1}, {0, 0, 0, 0}, nullptr, 0, 0,
                     {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1},
                     Corners({255, 127, 0, 255}, {255, 127, 0, 255}, {255, 127, 0, 255}, {255, 127, 0, 255}),
                     kFullRectangle},
        GeometryCase{"QuadSampledByAge", Emitter::kParticleTypeQuad,
                     [](ParticleMode& m) {
                         // Age 500 is halfway to the key at 1000, so each channel is 127. The
                         // normalized age of 0.9 is there to give a different colour if it were
                         // used by mistake.
                         m.m_ColorSequence = MakeSequence(4, {{0, {0, 0, 0, 0}}, {1000, {1, 1, 1, 1}}});
                     },
                     {0, 0, 0, 1}, {0, 0, 0, 0}, nullptr, 500, 0.9f,
                     {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1}, std::vector<int>(16, 127),
                     kFullRectangle},
        GeometryCase{"QuadSampledByNormalizedLife", Emitter::kParticleTypeQuad,
                     [](ParticleMode& m) {
                         m.m_UseNormalizedParticleLife = true;
                         // A whole normalized life spans keys 0 to 10000: 0.25 is sampled at 2500,
                         // and 0.25 x 255 = 63.75 becomes 63. Sampled by the age of 500, the
                         // channels would come out at 12.
                         m.m_ColorSequence = MakeSequence(4, {{0, {0, 0, 0, 0}}, {10000, {1, 1, 1, 1}}});
                     },
                     {0, 0, 0, 1}, {0, 0, 0, 0}, nullptr, 500, 0.25f,
                     {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1}, std::vector<int>(16, 63),
                     kFullRectangle},
        // A along the velocity, B across it and the line of sight.
        GeometryCase{"CylinderAlongItsVelocity", Emitter::kParticleTypeCylinder, nullptr, {0, 0, 0, 1}, {0, 3, 0, 0},
                     &kCameraInFront, 0, 0, {-0.5, 0.5, 0, 1, 0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1, 0.5, -0.5, 0, 1},
                     kWhite, kFullRectangle},
        // Y along the velocity, X across; the rotation is not used.
        GeometryCase{"CylinderScaledOnTwoAxes", Emitter::kParticleTypeCylinder,
                     [](ParticleMode& m) {
                         // The first value sets the width across the velocity and the second the
                         // length along it, so for motion along Y the corners lie at 1 and -1 in x
                         // and at 2 and -2 in y.
                         m.m_ScaleSequence = MakeConstant({1, 2});
                         // A quarter turn that would change the corners if this kind of quad took
                         // it into account, as the camera-facing one does.
                         m.m_InitialRotation = 90;
                     },
                     {0, 0, 0, 1}, {0, 3, 0, 0}, &kCameraInFront, 0, 0,
                     {-1, 2, 0, 1, 1, 2, 0, 1, -1, -2, 0, 1, 1, -2, 0, 1}, kWhite, kFullRectangle},
        GeometryCase{"CylinderWithoutVelocityIsDegenerate", Emitter::kParticleTypeCylinder, nullptr, {1, 1, 1, 1},
                     {0, 0, 0, 0}, &kCameraInFront, 0, 0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, kWhite,
                     kFullRectangle},
        // The -B side (corners 0 and 2) carries the second colour.
        GeometryCase{"BicolourTwoSides", Emitter::kParticleTypeBicolourQuad, RedAndBlue, {0, 0, 0, 1}, {0, 0, 0, 0},
                     nullptr, 0, 0, {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1},
                     Corners(kBlue, kRed, kBlue, kRed), kFullRectangle},
        GeometryCase{"BicolourWithoutSecondColour", Emitter::kParticleTypeBicolourQuad,
                     [](ParticleMode& m) { m.m_ColorSequence = MakeConstant({1, 0, 0, 1}); }, {0, 0, 0, 1},
                     {0, 0, 0, 0}, nullptr, 0, 0, {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1},
                     Corners(kRed, kRed, kRed, kRed), kFullRectangle},
        GeometryCase{"BicolourWithoutFirstColourIsWhite", Emitter::kParticleTypeBicolourQuad,
                     [](ParticleMode& m) { m.m_SecondColorSequence = MakeConstant({0, 0, 1, 1}); }, {0, 0, 0, 1},
                     {0, 0, 0, 0}, nullptr, 0, 0, {0.5, 0.5, 0, 1, 0.5, -0.5, 0, 1, -0.5, 0.5, 0, 1, -0.5, -0.5, 0, 1},
                     kWhite, kFullRectangle}),
    CaseName());

// The wheel smoke's ground colour: every corner's sampled colour times the
// tint, per channel, truncated; values outside 0 to 1 are held at the ends.
TEST(QuadParticlesTest, TheTintMultipliesEveryCornersColour)
{
    // In the two-colour case the tint halves red and alpha: the red corners become 127, 0, 0, 127,
    // while the blue ones have no red to lose and only their alpha drops. In the last case the
    // channel whose tint is not a number ends at 0.
    const struct {
        const char* name;
        int type;
        std::vector<float> tint;
        std::vector<int> colors;
    } cases[] = {
        {"white leaves the colour", Emitter::kParticleTypeQuad, {1, 1, 1, 1}, kWhite},
        {"sand", Emitter::kParticleTypeQuad, {1.0f, 235.0f / 255.0f, 198.0f / 255.0f, 1.0f},
         Corners({255, 235, 198, 255}, {255, 235, 198, 255}, {255, 235, 198, 255}, {255, 235, 198, 255})},
        {"both sides of a two-colour quad", Emitter::kParticleTypeBicolourQuad, {0.5f, 1, 1, 0.5f},
         Corners({0, 0, 255, 127}, {127, 0, 0, 127}, {0, 0, 255, 127}, {127, 0, 0, 127})},
        {"held to 0 to 1", Emitter::kParticleTypeQuad, {2, -1, std::nanf(""), 1},
         Corners({255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {255, 0, 0, 255})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OneQuad quad(c.type, [&c](ParticleMode& m) {
            // A one-colour quad needs no sequence here: it is white, so its bytes are the tint
            // itself.
            if (c.type == Emitter::kParticleTypeBicolourQuad) {
                m.m_ColorSequence = MakeConstant({1, 0, 0, 1});
                m.m_SecondColorSequence = MakeConstant({0, 0, 1, 1});
            }
        });
        // Set before the update, since the colours are worked out when the vertices are written.
        quad.particles->SetTint(c.tint.data());
        quad.particles->GenerateParticle(0, quad.emitter.get(), nullptr);
        float position[4] = {0, 0, 0, 1};
        float velocity[4] = {0, 0, 0, 0};
        quad.particles->UpdateParticle(0, 0, 0, quad.vertices.get(), position, velocity, 0, 0, nullptr, nullptr);
        EXPECT_EQ(c.colors, ReadColors(quad.vertices.get(), 0, 4));
    }
}

TEST(QuadParticlesTest, DrawIndexPicksTheVerticesAfterTheOffset)
{
    OneQuad quad(Emitter::kParticleTypeQuad, nullptr, 4);
    // Large enough to hold vertices 20 to 23 as well, where the quad would land if its slot, 3,
    // were used in place of its draw index, 1.
    quad.vertices = MakeVertexBuffer(24);
    float position[4] = {7, 7, 7, 1};
    float velocity[4] = {0, 0, 0, 0};
    quad.particles->UpdateParticle(1, 3, 8, quad.vertices.get(), position, velocity, 0, 0, nullptr, nullptr);
    const std::vector<float> all = ReadPositions(quad.vertices.get(), 0, 24);
    for (int v = 0; v < 24; ++v) {
        // Offset 8 plus four vertices for draw index 1 gives 12 to 15.
        const bool written = v >= 12 && v < 16;
        // The fourth component serves as the mark: a written corner has w = 1, while an untouched
        // vertex still has the 0 it was created with.
        EXPECT_EQ(written ? 1.0f : 0.0f, all[4 * v + 3]) << "vertex " << v;
    }
}

struct ShrinkCase {
    const char* name;
    unsigned int factor;
    float speed;
    float shrink;
};

class SpeedShrinkTest : public ::testing::TestWithParam<ShrinkCase> {};

TEST_P(SpeedShrinkTest, SlowParticlesShrinkBelowTheCutoff)
{
    const ShrinkCase& c = GetParam();
    auto setup = [&c](ParticleMode& m) {
        m.m_VelocityScalingFactor = c.factor;
        m.m_VelocityScalingCutoff = 10.0f;
    };
    const float velocity[4] = {0, c.speed, 0, 0};

    OneQuad quad(Emitter::kParticleTypeQuad, setup);
    float first = 0;
    float second = 0;
    quad.particles->GetXYDimensions(0, 0, 0, velocity, first, second);
    // 0.5 is the half-size of a mode without a scale sequence, so what remains is the shrink
    // itself.
    EXPECT_FLOAT_EQ(0.5f * c.shrink, first);
    EXPECT_FLOAT_EQ(0.5f * c.shrink, second);

    // The velocity-aligned quad works the shrink out in CalculatePolygons.
    OneQuad cylinder(Emitter::kParticleTypeCylinder, setup);
    // These sizes do not yet carry the shrink and are handed on to CalculatePolygons. Applying it
    // in both places would square it.
    cylinder.particles->GetXYDimensions(0, 0, 0, velocity, first, second);
    float a[4] = {0, 0, 0, 0};
    float b[4] = {0, 0, 0, 0};
    m3g::Transform camera;
    // Kept off the line of motion: B runs across both the velocity and the line of sight, and has
    // no direction when the two are parallel.
    camera.PostTranslate(0, 0, 10);
    const float position[4] = {0, 0, 0, 1};
    cylinder.particles->CalculatePolygons(0, 0, 0, a, b, second, first, &camera, nullptr, position, velocity);
    // Without speed there is no direction to align with, so the axes are left unchecked for the
    // still particle.
    if (c.speed > 0) {
        // The length of each axis is compared, not its components, because only the size matters
        // in this test.
        EXPECT_FLOAT_EQ(0.5f * c.shrink, std::hypot(a[0], a[1], a[2]));
        EXPECT_FLOAT_EQ(0.5f * c.shrink, std::hypot(b[0], b[1], b[2]));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedShrinkTest,
                         ::testing::Values(ShrinkCase{"LinearHalvesAtHalfTheCutoff", 1, 5, 0.5f},
                                           ShrinkCase{"QuadraticQuartersAtHalfTheCutoff", 2, 5, 0.25f},
                                           ShrinkCase{"AnyOtherFactorIsLinear", 7, 5, 0.5f},
                                           ShrinkCase{"AtTheCutoffUnchanged", 1, 10, 1.0f},
                                           ShrinkCase{"AboveTheCutoffUnchanged", 2, 20, 1.0f},
                                           ShrinkCase{"StillParticleVanishes", 1, 0, 0.0f},
                                           ShrinkCase{"NoScalingUnchanged", 0, 5, 1.0f}),
                         CaseName());

struct SpinCase {
    const char* name;
    int type;
    float growth;  // radians per update of 100 ms
};

class SpinTest : public ::testing::TestWithParam<SpinCase> {};

// Sampled speed 1 rad/s (a stored "Speed" of -1), spin factor 1, frame delta
// 0.1 s: camera-facing quads turn twice the product per update, the
// velocity-aligned ones not at all.
TEST_P(SpinTest, RotationGrowsPerUpdate)
{
    const SpinCase& c = GetParam();
    OneQuad quad(c.type, [](ParticleMode& m) { m.m_RotationSpeedSequence = MakeConstant({1}); });
    // The first update brings the particle to life; the second, 100 ms later, is the one whose
    // frame delta turns it.
    quad.emitter->Update(0, 0, quad.vertices.get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(quad.particles->IsAlive(0));
    // Only the growth is compared, so the angle given at birth does not matter.
    const float start = quad.particles->GetRotation(0);
    quad.emitter->Update(100, 0, quad.vertices.get(), nullptr, nullptr, nullptr);
    EXPECT_NEAR(0.1f, quad.particles->GetFrameDelta(), 1e-6f);
    EXPECT_NEAR(c.growth, quad.particles->GetRotation(0) - start, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SpinTest,
                         ::testing::Values(SpinCase{"Quad", Emitter::kParticleTypeQuad, 0.2f},
                                           SpinCase{"Bicolour", Emitter::kParticleTypeBicolourQuad, 0.2f},
                                           SpinCase{"Cylinder", Emitter::kParticleTypeCylinder, 0.0f}),
                         CaseName());

TEST(QuadParticlesTest, IndexBufferDrawsTwoTrianglesPerSlotFromTheOffset)
{
    OneQuad quad(Emitter::kParticleTypeQuad, nullptr, 2);
    EXPECT_EQ(8, quad.particles->GetVertexCount());
    // The counted pointer takes over the new buffer, so it is released at the end of the test.
    midp::ReferenceCountedPointer<m3g::IndexBuffer> indices(quad.particles->CreateIndexBuffer(40));
    ASSERT_TRUE(indices);
    EXPECT_EQ(m3g::IndexBuffer::kTriangles, indices->GetPrimitiveType());
    EXPECT_EQ(4, indices->GetPrimitiveCount());
    std::vector<int> all(static_cast<size_t>(indices->GetIndexCount()));
    indices->GetIndices(all.data(), indices->GetIndexCount());
    // Each slot uses four vertices in a row, and its two triangles share the edge between the
    // second and third: 40, 42, 41 and 41, 42, 43. The next slot repeats this four higher. The
    // order within a triangle sets its winding, so it has to be the same for both.
    EXPECT_EQ((std::vector<int>{40, 42, 41, 41, 42, 43, 44, 46, 45, 45, 46, 47}), all);

    // The pool draws only the live particles' triangles.
    quad.particles->SetIndexBuffer(indices.get());
    quad.particles->SetActiveParticleCount(1);
    // One live particle makes two triangles. Live particles are packed into the first draw
    // indices, so cutting the count from the end leaves out just the unused ones.
    EXPECT_EQ(2, indices->GetPrimitiveCount());
}

TEST(QuadParticlesTest, IndexBufferIsRefusedWhereSixteenBitIndicesWouldWrap)
{
    struct Case {
        int offset;
        unsigned int slots;
        bool made;
    };
    // The highest index is offset + 4 x slots - 1 and must not pass 65535. 0 + 65536 - 1 and 65532
    // + 4 - 1 both land exactly on it, while 65533 + 4 - 1 = 65536 is one too many. A negative
    // offset is refused as well.
    for (const Case& c : {Case{0, 16384, true}, Case{65532, 1, true}, Case{4, 16384, false},
                          Case{65533, 1, false}, Case{-4, 1, false}}) {
        OneQuad quad(Emitter::kParticleTypeQuad, nullptr, c.slots);
        m3g::IndexBuffer* made = nullptr;
        // A refusal returns null and writes to the error stream, while success stays silent;
        // capturing the stream lets both be checked.
        const std::string log =
            qx::testsupport::CapturedStderr([&] { made = quad.particles->CreateIndexBuffer(c.offset); });
        midp::ReferenceCountedPointer<m3g::IndexBuffer> indices(made);
        EXPECT_EQ(c.made, indices.get() != nullptr) << c.offset << " + " << c.slots << " slots";
        EXPECT_EQ(c.made, log.empty()) << log;
        if (indices) {
            std::vector<int> all(static_cast<size_t>(indices->GetIndexCount()));
            indices->GetIndices(all.data(), indices->GetIndexCount());
            // Read back from the buffer, the last index shows that the largest allowed value was
            // stored whole.
            EXPECT_EQ(c.offset + 4 * static_cast<int>(c.slots) - 1, all.back());
        }
    }
}

TEST(QuadParticlesTest, ConstantsFillTheMaskCoordinatesOfEverySlot)
{
    OneQuad quad(Emitter::kParticleTypeQuad, nullptr, 2);
    VertexBufferPtr masked(MakeVertexBuffer(12, true));
    // The offset counts vertices: four are skipped, and the two slots fill the remaining eight of
    // the twelve.
    quad.particles->SetupConstants(4, masked.get());
    const std::vector<float> unit1 = ReadTexCoords(masked.get(), 1, 0, 12);
    // Four skipped vertices with two coordinates each make eight floats that must stay as they
    // were created.
    EXPECT_EQ(std::vector<float>(8, 0.0f), std::vector<float>(unit1.begin(), unit1.begin() + 8));
    for (int slot = 0; slot < 2; ++slot) {
        const auto first = unit1.begin() + 8 + 8 * slot;
        EXPECT_EQ(kFullRectangle, std::vector<float>(first, first + 8)) << "slot " << slot;
    }

    // Without a mask unit there is nothing to fill.
    VertexBufferPtr plain(MakeVertexBuffer(12));
    quad.particles->SetupConstants(4, plain.get());
    // The call must neither add a mask unit of its own nor write the rectangle into unit 0
    // instead.
    EXPECT_EQ(nullptr, plain->GetTexCoords(1, nullptr));
    EXPECT_EQ(std::vector<float>(24, 0.0f), ReadTexCoords(plain.get(), 0, 0, 12));
}

TEST(QuadParticlesTest, KilledInBufferCollapsesTheSlotToTheOrigin)
{
    OneQuad quad(Emitter::kParticleTypeQuad, nullptr, 2);
    float position[4] = {3, 3, 3, 1};
    float velocity[4] = {0, 0, 0, 0};
    // The quad is first written away from the origin with a real area, so the collapse that
    // follows can be seen.
    quad.particles->UpdateParticle(1, 1, 0, quad.vertices.get(), position, velocity, 0, 0, nullptr, nullptr);
    quad.particles->KillParticleInBuffer(1, 0, quad.vertices.get());
    // Slot 1 covers vertices 4 to 7. With its four corners on one point both triangles have no
    // area and cover no pixels, although their indices are still in the index buffer; w stays 1,
    // so the point remains a valid position.
    EXPECT_EQ((std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}),
              ReadPositions(quad.vertices.get(), 4, 4));
}

}  // namespace
}  // namespace particles
