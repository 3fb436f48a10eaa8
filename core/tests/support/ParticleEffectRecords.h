#pragma once
// Records of particle-effect files for tests, keyed as the effect loader's
// tables give them and written with OldFormatTree: each builder fills every
// key of its record with a plain value that a test overrides or removes.
//
//     OldFormatTree particle = ParticleDefinition();
//     particle.F32("MeanLifetime", 1.5f).AddChild("Children", ColourSequence(true, {{0, {1, 0, 0, 1}}}));
//     std::vector<uint8_t> file = EffectFile(EffectRecord({EmitterRecord(0, 10, EmissionDefinition(), particle)}));

#include <cstdint>
#include <string>
#include <vector>

#include "qx/serialization/OldDeserializer.h"
#include "support/OldFormatTree.h"

namespace qx {
namespace testsupport {
namespace particlerecords {

struct Keyframe {
    uint32_t time;
    std::vector<float> values;
};

// Rate 10 per second, radius 0, speed 1 and spread 0, angle 0 and spread 0,
// acceleration (0, 0, 0), no burst, delay 0.
OldFormatTree EmissionDefinition();
// Lifetime 1 s and spread 0, rotation 0 and spread 0, not sorted, no speed
// scaling, rotation speed spread 0, no depth write, blend mode 0, depth
// test, depth offset 0, layer 0, no texture or mask, no sequences.
OldFormatTree ParticleDefinition();
OldFormatTree EmitterRecord(uint32_t particleType, uint32_t particleCount, const OldFormatTree& emission,
                      const OldFormatTree& particle);
OldFormatTree EffectRecord(const std::vector<OldFormatTree>& emitters);

// A keyframe sequence record of the given type name whose keyframes carry
// the value keys in order ("UVs" takes the values as one array).
OldFormatTree Sequence(const std::string& typeName, const std::vector<std::string>& keys, bool linear,
                       const std::vector<Keyframe>& keyframes);
OldFormatTree ColourSequence(bool linear, const std::vector<Keyframe>& keyframes);
OldFormatTree UVSequence(bool linear, const std::vector<Keyframe>& keyframes);
OldFormatTree RotationSequence(bool linear, const std::vector<Keyframe>& keyframes);
OldFormatTree UniformScaleSequence(bool linear, const std::vector<Keyframe>& keyframes);
OldFormatTree ScaleSequence(bool linear, const std::vector<Keyframe>& keyframes);

// A whole effect file: a root record whose "Children" hold the effect
// after any other records given.
std::vector<uint8_t> EffectFile(const OldFormatTree& effect, const std::vector<OldFormatTree>& before = {});
std::string EffectFileText(const OldFormatTree& effect);

// The tree written as a file and read back: its root record, which keeps
// the file's engine alive.
qx::serialization_old::Deserializer ReadBack(const OldFormatTree& tree);

// A ".m3g" texture file of one RGBA image (width x height x 4 bytes).
std::string TextureFile(int width, int height, const std::vector<uint8_t>& rgba);
// The same filled with one colour.
std::string SolidTextureFile(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace particlerecords
}  // namespace testsupport
}  // namespace qx
