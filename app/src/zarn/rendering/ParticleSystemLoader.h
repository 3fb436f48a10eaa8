#pragma once
// The game's cache of particle effects by file path. Each file is read once
// into a master effect that is never handed out; every caller gets its own
// duplicate, with emitters, vertex data and index data of its own over the
// master's particle and emission modes. Since the emission modes are
// shared, a rate set on one duplicate reaches every duplicate of the file,
// while each emitter's emitting switch stays its own.
//
// The scale passed with a path takes effect only on the load that reads the
// file; later loads of the path duplicate that first master whatever scale
// they pass, until Shutdown empties the cache.
//
// A file that cannot be read, or whose root record's first child is not an
// "Effect", gives null and leaves the cache as it was, so that a later load
// tries again; an effect record that reads as no effect is remembered as
// null, and later loads of that path give null without reading the file.
//
// Threads: scene and prefab loading call LoadSystem on loader tasks while
// the game thread may load too, so every operation holds the cache's lock
// for its whole run (the read, the cache and the duplication, which counts
// references to the shared modes). The duplicates are their holders' to use
// on the game thread.

#include "microedition/ReferenceCountedPointer.h"
#include "qx/QXString.h"

namespace particles {
class ParticleEffect;
}

namespace zarn {
namespace rendering {

class ParticleSystemLoader {
public:
    using EffectPtr = midp::ReferenceCountedPointer<particles::ParticleEffect>;

    ParticleSystemLoader() = delete;

    // A new duplicate of the path's master, reading the file first when the
    // cache has no entry for it; null, with a log line, when there is no
    // effect for the path.
    static EffectPtr LoadSystem(const qx::String& path, float scale);
    // A new effect with new emitters of the source's kinds and capacities
    // over the source's particle and emission modes (shared, not copied);
    // null for a null source.
    static EffectPtr DuplicateSystem(const EffectPtr& source);
    // Releases every master; the cache stays usable, and the next load of a
    // path reads its file again. Duplicates already handed out live on.
    static void Shutdown();

    // Entries (null ones included) the cache holds now.
    static int GetCachedCount();
};

}  // namespace rendering
}  // namespace zarn
