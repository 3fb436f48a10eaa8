// A frame of particle work: 32 effects of one emitter each, 256 live
// particles apiece, animated and pre-rendered as the renderer does every
// drawn frame (the pool's update and the quads' geometry fill). The
// "steady" case keeps every particle alive; "churn" spawns and kills about
// a frame's worth of particles per effect each frame. Counters: particles
// written per frame, and the heap allocations made per frame after the
// first frames (the goal is none).
//
// Allocations are counted as AllocationCount.h says.

#include <benchmark/benchmark.h>

#include "AllocationCount.h"
#include "microedition/ReferenceCountedPointer.h"
#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/KeyframeSequence.h"
#include "microedition/m3g/Transform.h"
#include "qx/OrvoSTL.h"
#include "qx/particles/CachedParticleEffect.h"
#include "qx/particles/EmissionMode.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleLoader.h"
#include "qx/particles/ParticleMode.h"

namespace {

constexpr int kEffects = 32;
constexpr int kParticles = 256;
constexpr int kFrameMilliseconds = 16;
// Frames run before counting: a fresh pool's first frames spawn into every
// slot at once.
constexpr int kWarmUpFrames = 120;

using SequencePtr = midp::ReferenceCountedPointer<m3g::KeyframeSequence>;

SequencePtr Sequence(int components, const float* first, const float* last)
{
    SequencePtr s(new m3g::KeyframeSequence(2, components, m3g::KeyframeSequence::LINEAR));
    s->SetKeyframe(0, 0, first);
    s->SetKeyframe(1, 10000, last);
    return s;
}

// One emitter of spinning, colour-fading, growing quads with gravity: every
// per-particle step of the update and the geometry is taken.
midp::ReferenceCountedPointer<particles::CachedParticleEffect> MakeDescription(bool churn)
{
    midp::ReferenceCountedPointer<particles::ParticleMode> look(new particles::ParticleMode());
    look->m_Appearance = new m3g::Appearance();
    // Steady particles live far beyond the run; churning ones half a
    // second, fed at twice their pool a second so that the pool stays full.
    look->m_MeanLifetime = churn ? 500.0f : 1.0e9f;
    look->m_LifetimeDeviation = churn ? 50.0f : 0.0f;
    look->m_UseNormalizedParticleLife = !churn;
    look->m_InitialRotationDeviation = 180.0f;
    const float white[4] = {1, 1, 1, 1}, clear[4] = {1, 0.5f, 0, 0};
    const float small[1] = {0.05f}, large[1] = {0.4f};
    const float spin[1] = {2.0f};
    const float rect[4] = {0, 0, 0.5f, 0.5f}, rect2[4] = {0.5f, 0.5f, 0.5f, 0.5f};
    look->m_ColorSequence = Sequence(4, white, clear);
    look->m_ScaleSequence = Sequence(1, small, large);
    look->m_RotationSpeedSequence = Sequence(1, spin, spin);
    look->m_TextureRectangleSequence = Sequence(4, rect, rect2);

    midp::ReferenceCountedPointer<particles::EmissionMode> emission(new particles::EmissionMode());
    emission->m_EmissionRate = churn ? 2.0f * kParticles / 0.5f : 1000.0f;
    emission->m_Burst = !churn;
    emission->m_BurstDelay = churn ? 0 : 1;
    emission->m_InitialSpeed = 2.0f;
    emission->m_InitialSpeedDeviation = 0.5f;
    emission->m_EmissionAngle = 20.0f;
    emission->m_EmissionAngleDeviation = 15.0f;
    emission->m_EmissionRadius = 0.25f;
    const float gravity[3] = {0.0f, -9.8f, 0.0f};
    emission->SetAcceleration(gravity);

    midp::ReferenceCountedPointer<particles::CachedParticleEffect> description(new particles::CachedParticleEffect());
    description->m_Emitters.push_back({kParticles, 0, look, emission});
    return description;
}

class Frame {
public:
    explicit Frame(bool churn)
        : m_Effects(qx::StdAllocator<midp::ReferenceCountedPointer<particles::ParticleEffect>, qx::labels::Vector>(
              "ParticleBench", "bench"))
    {
        const auto description = MakeDescription(churn);
        for (int i = 0; i < kEffects; ++i)
            m_Effects.push_back(particles::ParticleLoader::CreateParticleEffect(*description));
        m_Camera.PostTranslate(0.0f, 2.0f, 10.0f);
    }

    void Run()
    {
        m_Time += kFrameMilliseconds;
        for (size_t i = 0; i < m_Effects.size(); ++i) {
            particles::ParticleEffect& effect = *m_Effects[i];
            effect.PostAnimate(m_Time);
            const float x = static_cast<float>(i % 8) * 3.0f;
            const float z = static_cast<float>(i / 8) * -3.0f;
            effect.PreRender(&m_Camera, nullptr, Vectormath::Aos::Matrix4::translation(Vectormath::Aos::Vector3(x, 0, z)));
        }
    }

    int DrawnParticles() const
    {
        int n = 0;
        for (const auto& effect : m_Effects)
            n += effect->GetIndexBuffer(0)->GetPrimitiveCount() / 2;
        return n;
    }

private:
    orvostl::vector<midp::ReferenceCountedPointer<particles::ParticleEffect>> m_Effects;
    m3g::Transform m_Camera;
    int m_Time = 0;
};

void BM_ParticleFrame(benchmark::State& state)
{
    const bool churn = state.range(0) != 0;
    Frame frame(churn);
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame.Run();

    qxbench::StartCountingAllocations();
    long frames = 0;
    for (auto _ : state) {
        frame.Run();
        ++frames;
        benchmark::ClobberMemory();
    }
    const long allocations = qxbench::StopCountingAllocations();

    state.SetLabel(churn ? "churn" : "steady");
    state.counters["particles"] = frame.DrawnParticles();
    state.counters["allocs/frame"] = qxbench::AllocationsPer(allocations, frames);
    state.SetItemsProcessed(state.iterations() * frame.DrawnParticles());
}
BENCHMARK(BM_ParticleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
