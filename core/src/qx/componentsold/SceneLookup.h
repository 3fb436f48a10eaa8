#pragma once
// The scene lookup over a live scene: what components are given when they
// reload their data after the scene has been built (the resettable component
// restores saved records this way). Paths resolve against the scene's root
// actors and the current actor, which the user sets before each actor's
// components are handled. 3D objects come through an object cache and asset
// collection of the lookup's own.

#include <boost/shared_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ISceneLookup.h"

namespace qx {
namespace componentsold {

class Scene;

class SceneLookup : public ISceneLookup {
public:
    using ActorPtr = boost::shared_ptr<Actor>;
    using ActorList = orvostl::vector<ActorPtr>;

    // The scene is not owned and may be null (then no absolute path resolves).
    explicit SceneLookup(Scene* scene);
    ~SceneLookup();

    SceneLookup(const SceneLookup&) = delete;
    SceneLookup& operator=(const SceneLookup&) = delete;

    AssetCollection& GetAssetCollection() override;
    component_ptr<Component> FindComponent(const String& path, const ComponentType* type) override;
    using ISceneLookup::FindComponent;

    // The base of relative paths; null until set.
    void SetCurrentActor(const ActorPtr& actor) { m_CurrentActor = actor; }
    const ActorPtr& GetCurrentActor() const { return m_CurrentActor; }

    // The actor a component path names, shared by both lookups. The path is
    // lower-cased first (ASCII capitals only, as actor names are stored);
    // "/name" is the root of that name, "/name/rest" is rest resolved from
    // that root, anything else is resolved from current. Null when nothing
    // matches, for the empty path, and for a relative path without current.
    static ActorPtr FindActor(const String& path, const ActorList& roots, const ActorPtr& current);

private:
    qx::m3g::ObjectCache m_Cache;
    // Built over m_Cache, so declared after it.
    AssetCollection m_AssetCollection;
    Scene* m_Scene;
    ActorPtr m_CurrentActor;
};

}  // namespace componentsold
}  // namespace qx
