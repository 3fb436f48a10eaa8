#pragma once
// One loaded world: the root actors of its actor trees and the mesh
// components the renderer draws. Every actor of a tree whose root is in the
// scene knows the scene. Scenes are held by boost::shared_ptr.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"

namespace qx {
namespace componentsold {

namespace m3g {
class MeshComponent;
}

class Scene {
public:
    using ActorPtr = boost::shared_ptr<Actor>;
    using ActorList = orvostl::vector<ActorPtr>;
    using MeshList = orvostl::vector<m3g::MeshComponent*>;

    Scene();
    ~Scene();

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const ActorList& GetRootActors() const { return m_RootActors; }
    const MeshList& GetMeshes() const { return m_Meshes; }

    void AddRootActor(ActorPtr actor);
    void RemoveRootActor(ActorPtr actor);
    // "root/child/...": the root named exactly by the first segment (not
    // lower-cased), the rest through Actor::FindRelativeActor.
    ActorPtr GetActor(const String& path) const;

    void AddMeshToScene(m3g::MeshComponent* mesh);
    void RemoveMeshFromScene(m3g::MeshComponent* mesh);

    template <class T>
    component_ptr<T> FindComponent() const
    {
        for (const ActorPtr& root : m_RootActors) {
            component_ptr<T> found = root->FindComponent<T>();
            if (found)
                return found;
        }
        return component_ptr<T>();
    }

private:
    ActorList m_RootActors;
    MeshList m_Meshes;
};

}  // namespace componentsold
}  // namespace qx
