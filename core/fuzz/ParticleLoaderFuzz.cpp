// Particle effect files: an effect file is opened by path and built into an
// effect, its textures read from the engine's base texture folder.

#include <string>

#include "fuzz/support/Checksums.h"
#include "fuzz/support/FuzzTarget.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleLoader.h"
#include "support/MemoryFileSystem.h"
#include "support/OldFormatTree.h"
#include "support/ParticleEffectRecords.h"

namespace {

using namespace qx::testsupport::particlerecords;
using qx::testsupport::OldFormatTree;

qx::fuzz::Seeds EffectSeeds()
{
    OldFormatTree sparks = ParticleDefinition();
    // These two names must match the files ReadAsItCame puts under /ParticleBaseTextures, or the
    // undamaged seed would name textures that are not there.
    sparks.Text("TextureFile", "spark.m3g").Text("MaskFile", "mask.m3g");
    // The second UV key gives one value where the first gives four, so the seeds hold a short key
    // as well as full ones.
    sparks.AddChild("Children", ColourSequence(true, {{0, {1, 0, 0, 1}}, {10000, {0, 0, 1, 0}}}))
        .AddChild("Children", UVSequence(false, {{0, {0.25f, 0.5f, 0.125f, 0.25f}}, {500, {0.5f}}}))
        .AddChild("Children", ScaleSequence(true, {{0, {1, 2}}, {700, {3, 4}}}));
    return {
        EffectFile(EffectRecord({EmitterRecord(0, 10, EmissionDefinition().F32("EmissionRate", 30.0f), sparks),
                                 EmitterRecord(2, 5, EmissionDefinition(), ParticleDefinition())}),
                   {OldFormatTree("Header").U32("Version", 3)}),
        EffectFile(EffectRecord({EmitterRecord(1, 4, EmissionDefinition(), ParticleDefinition())})),
    };
}

}  // namespace

namespace {

bool ReadAsItCame(const uint8_t* data, size_t size)
{
    // Built on the first call and kept, as it does not depend on the input; both texture files get
    // the same bytes.
    static const std::string kTexture = SolidTextureFile(2, 2, 255, 255, 255, 255);
    // The file system and the cache below are made anew in each call, so an effect or texture from
    // one input is not carried over to the next. The files have to be in place before the loader
    // is given the path, which is the mount name followed by the name used in AddFile.
    qx::testsupport::MountedMemoryFileSystem published(L"/published");
    published.Files().AddFile(L"/ParticleBaseTextures/spark.m3g", kTexture);
    published.Files().AddFile(L"/ParticleBaseTextures/mask.m3g", kTexture);
    published.Files().AddFile(L"/particles/effect.bin",
                              qx::fuzz::ToText(data, size));
    qx::m3g::ObjectCache cache;
    return bool(particles::ParticleLoader::LoadParticleEffect(L"/published/particles/effect.bin", 1.0f, &cache));
}

bool ReadInput(const uint8_t* data, size_t size)
{
    return qx::fuzz::ReadRepaired(&ReadAsItCame, &qx::fuzz::WithOldFormatChecksums, data, size);
}

}  // namespace

QX_FUZZ_TARGET("particleloader", ReadInput, EffectSeeds);
