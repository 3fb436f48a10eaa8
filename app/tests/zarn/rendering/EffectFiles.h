#pragma once
// The effect files the rendering tests load, built from the particle
// record tables and held in a memory file system under "/published", with
// the engine clock and seed fixed so that emitters draw the same numbers
// every run. The particle cache is emptied before and after each test.

#include <gtest/gtest.h>

#include <string>

#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Transform.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/Particles.h"
#include "support/FakeEngineClock.h"
#include "support/MemoryFileSystem.h"
#include "support/ParticleEffectRecords.h"
#include "zarn/rendering/ParticleSystemLoader.h"

namespace zarn {
namespace rendering {
namespace testfiles {

// One emitter of 8 quads, 10 a second, living a second.
const wchar_t kSpark[] = L"/published/particles/spark.bin";
// Two emitters: 8 quads, then 4 cylinders.
const wchar_t kTwin[] = L"/published/particles/twin.bin";
// One burst of 4 quads living half a second: active until drawn past it
// (or, undrawn, until the manager finds it could have lived no longer).
const wchar_t kBurst[] = L"/published/particles/burst.bin";
// A second emitter whose appearance has a mask texture.
const wchar_t kMasked[] = L"/published/particles/masked.bin";
// An emitter naming a texture that is not there: read, but no effect.
const wchar_t kNoTexture[] = L"/published/particles/notexture.bin";
// A path that holds nothing.
const wchar_t kMissing[] = L"/published/particles/missing.bin";

inline qx::testsupport::OldFormatTree Emitter(uint32_t type, uint32_t count, float lifetime = 1.0f,
                                              bool burst = false)
{
    using namespace qx::testsupport::particlerecords;
    qx::testsupport::OldFormatTree emission = EmissionDefinition();
    emission.Bool("Burst", burst).F32("InitialSpeed", 2.0f);
    qx::testsupport::OldFormatTree particle = ParticleDefinition();
    particle.F32("MeanLifetime", lifetime);
    return EmitterRecord(type, count, emission, particle);
}

inline std::string FileText(const qx::testsupport::OldFormatTree& effect)
{
    return qx::testsupport::particlerecords::EffectFileText(effect);
}

// What the renderer does to an effect when it draws it: its emitters
// spawn, move and age up to the time it was animated to.
inline void Draw(particles::ParticleEffect* effect)
{
    if (!effect)
        return;
    const m3g::Transform camera;
    effect->PreRender(&camera, &camera);
}

// Animated and drawn at both times: the first draw starts the emission
// clocks, the second spawns what the time between allows.
inline void Play(particles::ParticleEffect* effect, int from, int to)
{
    if (!effect)
        return;
    effect->Animate(from);
    Draw(effect);
    effect->Animate(to);
    Draw(effect);
}

// Live particles over all emitters.
inline int LiveParticles(const particles::ParticleEffect* effect)
{
    int live = 0;
    for (int i = 0; effect && i < effect->GetEmitterCount(); ++i) {
        const particles::Particles* particles = effect->GetEmitter(i)->GetParticles();
        for (int slot = 0; slot < particles->GetMaxParticleCount(); ++slot)
            live += particles->IsAlive(slot) ? 1 : 0;
    }
    return live;
}

class EffectFilesTest : public ::testing::Test {
protected:
    EffectFilesTest() : m_Published(L"/published"), m_Clock(1000, 7)
    {
        using namespace qx::testsupport::particlerecords;
        const std::string texture = SolidTextureFile(2, 2, 255, 255, 255, 255);
        Files().AddFile(L"/ParticleBaseTextures/spark.m3g", texture);
        Files().AddFile(L"/ParticleBaseTextures/mask.m3g", texture);
        AddEffect(L"spark.bin", EffectRecord({Emitter(0, 8)}));
        AddEffect(L"twin.bin", EffectRecord({Emitter(0, 8), Emitter(2, 4)}));
        AddEffect(L"burst.bin", EffectRecord({Emitter(0, 4, 0.5f, true)}));
        qx::testsupport::OldFormatTree masked = Emitter(0, 4);
        masked.Child("Children", 1).Text("TextureFile", "spark.m3g").Text("MaskFile", "mask.m3g");
        AddEffect(L"masked.bin", EffectRecord({Emitter(0, 8), masked}));
        qx::testsupport::OldFormatTree untextured = Emitter(0, 4);
        untextured.Child("Children", 1).Text("TextureFile", "absent.m3g");
        AddEffect(L"notexture.bin", EffectRecord({untextured}));
        ParticleSystemLoader::Shutdown();
    }
    ~EffectFilesTest() override { ParticleSystemLoader::Shutdown(); }

    qx::testsupport::MemoryFileSystem& Files() { return m_Published.Files(); }
    // name: below "/published/particles/".
    void AddEffect(const qx::String& name, const qx::testsupport::OldFormatTree& effect)
    {
        Files().AddFile(L"/particles/" + name, FileText(effect));
    }
    int Opens(const qx::String& path) { return Files().GetOpenCount(path.substr(qx::String(L"/published").size())); }

    qx::testsupport::MountedMemoryFileSystem m_Published;
    qx::testsupport::FakeEngineClock m_Clock;
};

}  // namespace testfiles
}  // namespace rendering
}  // namespace zarn
