#pragma once
// One loaded world: the root actors of its actor trees, the mesh
// components the renderer draws, and the context its builder hands to the
// components in it (ISceneContext.h). Every actor of a tree whose root is in
// the scene knows the scene. Scenes are held by boost::shared_ptr.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneContext.h"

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

    // Set by the one who builds the scene, before its actors ask; an empty
    // pointer takes it away.
    void SetContext(const boost::shared_ptr<ISceneContext>& context) { m_Context = context; }
    const boost::shared_ptr<ISceneContext>& GetContext() const { return m_Context; }
    // The context as the type a component expects; null without a context
    // or when it is of another type.
    template <class T>
    T* FindContext() const
    {
        return dynamic_cast<T*>(m_Context.get());
    }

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
    // The destructor tears the trees down while it is still held: a
    // component may ask it as its actor leaves.
    boost::shared_ptr<ISceneContext> m_Context;
    ActorList m_RootActors;
    MeshList m_Meshes;
};

}  // namespace componentsold
}  // namespace qx
