/*
 * Reads one look of a track from a scene record and can rewrite texture names on their way into an
 * object cache. LoadData fills the fields and builds the two environment maps;
 * InstallTextureFilter then copies the replacement list into a hook, so it has to run after
 * LoadData to see the pairs. The hook uses the same static matching as the component's own
 * FilterTextureFilename. A single lock guards putting hooks in and taking them out, and
 * m_FilteredCache remembers which cache to clear.
 */
#include "zarn/track/EnvironmentVariantComponent.h"

#include <boost/make_shared.hpp>

#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/ThreadLock.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("Track/EnvironmentVariantComponent/warn", &qx::log::warn, true, false);

// The filter as the cache holds it: a copy of the replacements (so that it
// never reaches into the component) and the variant that installed it (so
// that the variant can tell its own filter from a later one).
struct TextureFilter {
    // Shared, so copying the function object copies a pointer, not the list; const, so the copies
    // all read the same pairs.
    boost::shared_ptr<const EnvironmentVariantComponent::TextureReplacementList> replacements;
    // Compared as an address only, never followed.
    const EnvironmentVariantComponent* owner;

    void operator()(qx::String& filename) const
    {
        EnvironmentVariantComponent::FilterTextureFilename(*replacements, filename);
    }
};

// Installing runs on a loader's worker, taking a filter out wherever the
// race scene goes (the game thread): the lock keeps one variant's "is the
// cache's filter still mine, then clear it" from clearing a filter that
// another variant installed in between.
qx::ThreadLock& FilterLock()
{
    // One lock for all components, made on first use; C++ guarantees a single construction even
    // when two threads arrive together.
    static qx::ThreadLock lock;
    return lock;
}

}  // namespace

// The ambient colour is white until LoadData, which reads opaque black for a missing one.
EnvironmentVariantComponent::EnvironmentVariantComponent()
    : enableRaycastCarLights(false),
      enableTrafficCarLights(false),
      enableChopperSpotlights(false),
      ambientLightColour(255, 255, 255, 255),
      m_FilteredCache(nullptr)
{
}

EnvironmentVariantComponent::~EnvironmentVariantComponent()
{
    UninstallTextureFilter();
}

const cs::ComponentType* EnvironmentVariantComponent::Type()
{
    return cs::DefineComponentType<EnvironmentVariantComponent>(L"EnvironmentVariantComponent", Component::Type(),
                                                                &Create, &Deserialize);
}

const cs::ComponentType* EnvironmentVariantComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> EnvironmentVariantComponent::Create()
{
    return cs::component_ptr<cs::Component>(new EnvironmentVariantComponent());
}

void EnvironmentVariantComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                              const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<EnvironmentVariantComponent> self =
            cs::component_ptr_cast<EnvironmentVariantComponent>(component))
        self->LoadData(deserializer, record);
}

void EnvironmentVariantComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    visibilityTag = record.Get<qx::String>(L"VisibilityTag", qx::String());
    timeOfDay = record.Get<qx::String>(L"TimeOfDay", qx::String());
    enableRaycastCarLights = record.Get<bool>(L"EnableRaycastCarLights", false);
    enableTrafficCarLights = record.Get<bool>(L"EnableTrafficCarLights", false);
    enableChopperSpotlights = record.Get<bool>(L"EnableChopperSpotlights", false);
    const sb::Array replacements = record.Get<sb::Array>(L"TextureReplacements");
    const int count = replacements.Size();
    // Order matters, as filtering stops at the first match; pairs are appended after those already
    // in the list.
    for (int i = 0; i < count; ++i) {
        const sb::Object pair = replacements.Get<sb::Object>(i);
        textureReplacements.emplace_back(pair.Get<qx::String>(L"OriginalTextureName", qx::String()),
                                         pair.Get<qx::String>(L"ReplacementTextureName", qx::String()));
    }
    copEnvironmentMap = LoadEnvironmentMap(lookup, record.Get<qx::String>(L"CopEnvMapFilename", qx::String()));
    racerEnvironmentMap = LoadEnvironmentMap(lookup, record.Get<qx::String>(L"RacerEnvMapFilename", qx::String()));
    fogReplacement = lookup.FindComponent<FogComponent>(record.Get<sb::Object>(L"FogReplacement"));
    ambientLightColour = ReadTrackColour(record.Get<sb::Object>(L"AmbientLightColour"));
}

void EnvironmentVariantComponent::FilterTextureFilename(qx::String& filename) const
{
    FilterTextureFilename(textureReplacements, filename);
}

void EnvironmentVariantComponent::FilterTextureFilename(const TextureReplacementList& replacements,
                                                        qx::String& filename)
{
    // With the pair (day, night), day/road_day becomes night/road_day: one occurrence changes. A
    // later pair (night, dusk) is not tried on the result, so pairs do not chain.
    for (const TextureReplacement& replacement : replacements) {
        const qx::String& from = replacement.first;
        // A shorter name cannot contain the from-text, so the search is skipped.
        if (filename.size() < from.size())
            continue;
        const size_t at = filename.find(from);
        if (at == qx::String::npos)
            continue;
        filename.replace(at, from.size(), replacement.second);
        return;
    }
}

midp::ReferenceCountedPointer<m3g::Texture2D> EnvironmentVariantComponent::LoadEnvironmentMap(
    cs::ISceneLookup& lookup, const qx::String& filename)
{
    if (filename.empty())
        return midp::ReferenceCountedPointer<m3g::Texture2D>();
    // Indexing is valid because empty names have already returned; sky.m3g becomes /sky.m3g.
    const qx::String path = filename[0] == L'/' ? filename : L"/" + filename;
    const cs::AssetCollection::ObjectList objects = lookup.GetAssetCollection().GetM3GFile(path);
    if (objects.empty())
        return midp::ReferenceCountedPointer<m3g::Texture2D>();
    m3g::Image2D* image = dynamic_cast<m3g::Image2D*>(objects[0].get());
    // The cast also gives null for a null first object, so both cases end here.
    QX_FAIL_COND_V(!image, g_Warn, midp::ReferenceCountedPointer<m3g::Texture2D>(),
                   "the first object of " << path << " is not an image; no environment map");
    midp::ReferenceCountedPointer<m3g::Texture2D> texture(new m3g::Texture2D(image));
    texture->SetBlending(m3g::Texture2D::FUNC_ADD);
    texture->SetWrapping(m3g::Texture2D::WRAP_CLAMP, m3g::Texture2D::WRAP_CLAMP);
    // The first filter picks between mipmap levels, the second between texels within a level.
    texture->SetFiltering(m3g::Texture2D::FILTER_NEAREST, m3g::Texture2D::FILTER_LINEAR);
    return texture;
}

void EnvironmentVariantComponent::InstallTextureFilter(qx::m3g::ObjectCache& cache)
{
    // Only one cache is remembered, so the old one is cleared before its pointer is overwritten.
    // This comes before taking the lock because UninstallTextureFilter takes it itself.
    if (m_FilteredCache && m_FilteredCache != &cache)
        UninstallTextureFilter();
    const qx::ThreadLockGuard hold(FilterLock());
    TextureFilter filter;
    // A snapshot: later changes to textureReplacements need another install to take effect.
    filter.replacements = boost::make_shared<const TextureReplacementList>(textureReplacements);
    filter.owner = this;
    cache.SetExternalTexturePathHook(filter);
    m_FilteredCache = &cache;
}

void EnvironmentVariantComponent::UninstallTextureFilter()
{
    if (!m_FilteredCache)
        return;
    const qx::ThreadLockGuard hold(FilterLock());
    const qx::m3g::ObjectCache::PathHook hook = m_FilteredCache->GetExternalTexturePathHook();
    // The target is null when the hook is empty or holds another callable type. It points into the
    // local copy of the hook, so emptying the cache's hook does not affect it.
    const TextureFilter* installed = hook.target<TextureFilter>();
    if (installed && installed->owner == this)
        m_FilteredCache->SetExternalTexturePathHook(qx::m3g::ObjectCache::PathHook());
    // Forgotten even when another variant's filter stayed, so a repeated call or the destructor
    // returns at once.
    m_FilteredCache = nullptr;
}

}  // namespace track
}  // namespace zarn
