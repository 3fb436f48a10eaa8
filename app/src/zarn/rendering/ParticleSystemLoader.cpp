#include "zarn/rendering/ParticleSystemLoader.h"

#include "qx/OrvoSTL.h"
#include "qx/ThreadLock.h"
#include "qx/particles/Emitter.h"
#include "qx/particles/ParticleEffect.h"
#include "qx/particles/ParticleLoader.h"
#include "qx/particles/Particles.h"
#include "qx/serialization/OldDeserializer.h"
#include "zarn/rendering/RenderingLog.h"

namespace zarn {
namespace rendering {

namespace {

using qx::serialization_old::Deserializer;
using EffectPtr = ParticleSystemLoader::EffectPtr;

// A path may map to null: a file that was read and made no effect.
struct SystemCache {
    qx::ThreadLock m_Lock;
    orvostl::hash_map<qx::String, EffectPtr, qx::StringHash> m_CachedSystems;
};

// Built on first use, so that a load during another file's static
// initialisation finds it ready; released at exit.
SystemCache& GetCache()
{
    static SystemCache cache;
    return cache;
}

// The effect record of a file: the first element of its root's "Children",
// which must be an "Effect". None, with a log line, when the file cannot be
// read or holds no such record.
Deserializer ReadEffectRecord(const qx::String& path)
{
    const Deserializer root = particles::ParticleLoader::OpenRootRecord(path);
    if (!root.HasRecord())
        return Deserializer();
    const orvostl::vector<Deserializer> children = root.GetStructArray(L"Children");
    if (children.empty()) {
        QX_LOG(g_ParticleSystemWarn) << "ParticleSystemLoader: the root record of " << path
                                     << " has no Children\n";
        return Deserializer();
    }
    const Deserializer& effect = children.front();
    const qx::serialization_old::SerializationTypeInformation* type = effect.GetType();
    if (!type || type->GetTypeName() != particles::ParticleLoader::kEffectType) {
        QX_LOG(g_ParticleSystemWarn) << "ParticleSystemLoader: the first child of " << path << " is "
                                     << (type ? type->GetTypeName() : qx::String(L"untyped"))
                                     << ", not an Effect\n";
        return Deserializer();
    }
    return effect;
}

}  // namespace

EffectPtr ParticleSystemLoader::LoadSystem(const qx::String& path, float scale)
{
    SystemCache& cache = GetCache();
    qx::ThreadLockGuard hold(cache.m_Lock);
    auto found = cache.m_CachedSystems.find(path);
    if (found == cache.m_CachedSystems.end()) {
        const Deserializer effect = ReadEffectRecord(path);
        if (!effect.HasRecord())
            return nullptr;
        const EffectPtr master = particles::ParticleLoader::DeserializeParticleEffect(effect, scale, nullptr);
        found = cache.m_CachedSystems.insert_or_assign(path, master).first;
    }
    if (!found->second) {
        QX_LOG(g_ParticleSystemWarn) << "ParticleSystemLoader: " << path << " holds no usable effect\n";
        return nullptr;
    }
    return DuplicateSystem(found->second);
}

EffectPtr ParticleSystemLoader::DuplicateSystem(const EffectPtr& source)
{
    if (!source)
        return nullptr;
    const int count = source->GetEmitterCount();
    particles::ParticleEffect::EmitterList emitters(
        qx::StdAllocator<midp::ReferenceCountedPointer<particles::Emitter>, qx::labels::Vector>(
            "ParticleSystemLoader", "particles"));
    emitters.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const particles::Emitter* emitter = source->GetEmitter(i);
        // The effect keeps only emitters with particles; the duplicate takes
        // their kind and capacity, and shares their two modes.
        emitters.push_back(particles::Emitter::CreateEmitter(
            emitter->GetParticleType(), emitter->GetParticles()->GetMaxParticleCount(), emitter->GetParticleMode(),
            emitter->GetEmissionMode()));
    }
    // The effect lays out the ranges, the vertex buffer (with a second
    // coordinate set when any appearance has a mask), the constant data,
    // the index buffers and the appearances, in emitter order.
    return EffectPtr(new particles::ParticleEffect(emitters));
}

void ParticleSystemLoader::Shutdown()
{
    SystemCache& cache = GetCache();
    qx::ThreadLockGuard hold(cache.m_Lock);
    cache.m_CachedSystems.clear();
}

int ParticleSystemLoader::GetCachedCount()
{
    SystemCache& cache = GetCache();
    qx::ThreadLockGuard hold(cache.m_Lock);
    return static_cast<int>(cache.m_CachedSystems.size());
}

}  // namespace rendering
}  // namespace zarn
