#pragma once
// One look of a track, kept in a prefab file of its own so that one track
// serves several events: the visibility tag of the pieces' alternative
// meshes, texture files that replace others, a replacement fog, the
// ambient colour that tints lit objects, the cars' environment maps and
// the light switches. It only holds data; the race load applies it.
//
// LoadData (which loads the environment maps) and the texture filter run
// on the race loader's worker thread; the race reads the fields on the
// game thread afterwards. Nothing changes after LoadData.
//
// The texture filter that InstallTextureFilter puts into an object cache
// works on its own copy of the replacements, so it never reaches into a
// destroyed component; the component still takes it out again when it is
// destroyed (or on UninstallTextureFilter), so a later event without a
// variant loads its textures unchanged. The cache must outlive the
// component while the filter is installed. Installing and taking out are
// locked against each other across all variants, as they run on different
// threads.

#include <utility>

#include <boost/shared_ptr.hpp>

#include "microedition/ReferenceCountedPointer.h"
#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace m3g {
class Texture2D;
}
namespace qx {
namespace componentsold {
class SceneDeserializer;
}
namespace m3g {
class ObjectCache;
}
}  // namespace qx

namespace zarn {
namespace track {

class FogComponent;

class EnvironmentVariantComponent : public qx::componentsold::Component {
public:
    // (from-text, to-text).
    using TextureReplacement = std::pair<qx::String, qx::String>;
    using TextureReplacementList = orvostl::vector<TextureReplacement>;

    EnvironmentVariantComponent();
    // Takes its texture filter out of the cache it was installed in.
    ~EnvironmentVariantComponent() override;

    // "EnvironmentVariantComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "VisibilityTag", "TimeOfDay", "EnableRaycastCarLights",
    // "EnableTrafficCarLights", "EnableChopperSpotlights",
    // "TextureReplacements" ({"OriginalTextureName",
    // "ReplacementTextureName"}...), "CopEnvMapFilename",
    // "RacerEnvMapFilename" (loaded here), "FogReplacement" (a reference),
    // "AmbientLightColour" (opaque black when absent).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Applies the first replacement whose from-text occurs in the name, at
    // its first occurrence, and stops; case-sensitive. An empty from-text
    // occurs at the start of every name.
    void FilterTextureFilename(qx::String& filename) const;
    static void FilterTextureFilename(const TextureReplacementList& replacements, qx::String& filename);

    // A clamped, additive texture over the first object of the 3D file
    // (a "/" put in front of a relative name). Null for an empty name, a
    // file without objects, and (with a log line) a first object that is
    // not an image.
    static midp::ReferenceCountedPointer<m3g::Texture2D> LoadEnvironmentMap(
        qx::componentsold::ISceneLookup& lookup, const qx::String& filename);

    // Makes the cache pass every external texture name through this
    // variant's replacements, replacing any filter it had.
    void InstallTextureFilter(qx::m3g::ObjectCache& cache);
    // Empties the cache's filter if it is still this variant's; another
    // variant's filter installed since is left alone.
    void UninstallTextureFilter();

    qx::String visibilityTag;
    qx::String timeOfDay;
    bool enableRaycastCarLights;
    bool enableTrafficCarLights;
    bool enableChopperSpotlights;
    TextureReplacementList textureReplacements;
    midp::ReferenceCountedPointer<m3g::Texture2D> copEnvironmentMap;
    midp::ReferenceCountedPointer<m3g::Texture2D> racerEnvironmentMap;
    qx::componentsold::component_ptr<FogComponent> fogReplacement;
    qx::Color ambientLightColour;

private:
    qx::m3g::ObjectCache* m_FilteredCache;
};

}  // namespace track
}  // namespace zarn
