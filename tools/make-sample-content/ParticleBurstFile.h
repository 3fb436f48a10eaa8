#pragma once
// Effect files of one-shot bursts for the sample content, in the older
// serialized format the engine's effect loader reads: every emitter emits
// its particles once (after an optional delay) and the effect dies out by
// itself, as pooled effects must. Particles are camera-facing quads of the
// sample spark texture (SampleParticleEffect.h), leaving along +Y.

#include <cstdint>
#include <string>
#include <vector>

#include "OldFormatFile.h"

namespace samplecontent {

struct ParticleBurst {
    // Blend modes: 64 blends by alpha, 65 adds by alpha.
    static constexpr uint32_t kBlended = 64;
    static constexpr uint32_t kAdded = 65;

    struct Rgba {
        float r, g, b, a;
    };

    uint32_t particles;
    float delay;  // seconds after the effect starts
    float perSecond;
    float radius;  // of the emission sphere
    float speed;  // along +Y, with its deviation
    float speedSpread;
    float cone;  // degrees off +Y, with its deviation
    float coneSpread;
    float fall;  // downward acceleration; negative rises
    float life;  // seconds
    float halfSize;
    float endScale;  // half-size at the end of life, as a multiple
    uint32_t blend;
    Rgba first;
    Rgba last;
};

// One emitter record of the burst, added to the file.
uint32_t AddBurstEmitter(OldFormatFile& file, const ParticleBurst& burst);
// A whole effect file of these emitters, in order.
std::string MakeBurstEffectFile(const std::vector<ParticleBurst>& bursts);

}  // namespace samplecontent
