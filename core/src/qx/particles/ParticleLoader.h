#pragma once
// Reads particle effects from their records in the older serialized format
// (".bin" files under "/published/particles/") into a shareable description
// (CachedParticleEffect) and builds drawable effect meshes from it.
//
//     Effect record         "Children": the "Emitter" records, in order
//     Emitter record        "ParticleType", "ParticleCount", "Children":
//                           the first "EmissionDefinition" and the first
//                           "ParticleDefinition"
//     ParticleDefinition    scalars, the texture names and "Children": the
//                           keyframe-sequence records by type name
//
// Lengths and speeds are multiplied by the caller's world scale as each
// key's reading says. Textures come from "/published/ParticleBaseTextures/",
// through the object cache when one is given, else through m3g::Loader.
//
// Bad input is refused where it enters, each time with a line on
// "particles/warn": an emitter whose particle type makes no buffer or that
// lacks a definition record is left out; a missing or short acceleration
// is none; a non-finite number reads as the key's default; a keyframe
// sequence without keyframes is no sequence; a texture that cannot be
// loaded, and a file that cannot be read, give a null result. Slot counts
// are clamped at assembly so that an effect's vertices fit its 16-bit
// indices.
//
// A class of static operations; it keeps no state. Game thread (the object
// cache may be shared with loader tasks, which it locks for itself).

#include "microedition/ReferenceCountedPointer.h"
#include "qx/QXString.h"

namespace qx {
namespace m3g {
class ObjectCache;
}  // namespace m3g
namespace serialization_old {
class Deserializer;
}  // namespace serialization_old
}  // namespace qx

namespace particles {

class CachedParticleEffect;
class EmissionMode;
class ParticleEffect;
class ParticleMode;

class ParticleLoader {
public:
    using Record = qx::serialization_old::Deserializer;

    // Where effect files and their textures live.
    static const wchar_t* const kEffectFolder;
    static const wchar_t* const kTextureFolder;
    // Record type names.
    static const wchar_t* const kEffectType;
    static const wchar_t* const kEmitterType;
    static const wchar_t* const kEmissionDefinitionType;
    static const wchar_t* const kParticleDefinitionType;

    ParticleLoader() = delete;

    // The root record of an effect file (a virtual path), which keeps the
    // file's engine alive; none, with a log line, when the file cannot be
    // opened or is not a valid file of the format.
    static Record OpenRootRecord(const qx::String& path);
    // Opens an effect file (a virtual path), takes its root record and the
    // first "Effect" record in the root's "Children", and builds the effect
    // from it. Null, with a log line, when the file cannot be opened, is not
    // a valid file of the format, holds no effect record, or names a texture
    // that cannot be loaded.
    static midp::ReferenceCountedPointer<ParticleEffect> LoadParticleEffect(const qx::String& path, float worldScale,
                                                                            qx::m3g::ObjectCache* cache);
    // The same up to the description, which the game keeps to build copies.
    static midp::ReferenceCountedPointer<CachedParticleEffect> LoadCachedEffect(const qx::String& path,
                                                                                float worldScale,
                                                                                qx::m3g::ObjectCache* cache);

    // The description of the effect record, then an effect mesh built from
    // it; null when the description is.
    static midp::ReferenceCountedPointer<ParticleEffect> DeserializeParticleEffect(const Record& effect,
                                                                                   float worldScale,
                                                                                   qx::m3g::ObjectCache* cache);
    // One entry per usable "Emitter" child, in order; empty without any.
    // Null when a particle definition names a texture that cannot be loaded.
    static midp::ReferenceCountedPointer<CachedParticleEffect> DeserializeCachedEffect(const Record& effect,
                                                                                       float worldScale,
                                                                                       qx::m3g::ObjectCache* cache);
    static midp::ReferenceCountedPointer<EmissionMode> DeserializeEmissionMode(const Record& definition,
                                                                               float worldScale);
    // clampTexture: clamp the base texture at its edges (when there is no
    // mask). Null when a named texture cannot be loaded.
    static midp::ReferenceCountedPointer<ParticleMode> DeserializeParticleMode(const Record& definition,
                                                                               float worldScale, bool clampTexture,
                                                                               qx::m3g::ObjectCache* cache);
    // A new effect mesh with one emitter per entry, over the entry's shared
    // modes. Slot counts are clamped, in order, so that the whole effect
    // keeps within ParticleEffect::kMaxVertices; an entry left no slots is
    // left out. Each clamp is logged.
    static midp::ReferenceCountedPointer<ParticleEffect> CreateParticleEffect(const CachedParticleEffect& cached);
};

}  // namespace particles
