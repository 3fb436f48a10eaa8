#include "qx/componentsold/Scene.h"

#include <algorithm>

#include "qx/log/LogBuffer.h"

namespace qx {
namespace componentsold {

Scene::Scene() = default;

Scene::~Scene()
{
    // Every component of every tree hears that its actor leaves the scene and
    // is destroyed, tree by tree, while the scene still exists: mesh
    // components take themselves off the mesh list here.
    for (size_t i = 0; i < m_RootActors.size(); ++i) {
        const ActorPtr root = m_RootActors[i];
        root->OnRemovingFromScene(this);
        root->OnDestroying();
    }
    for (ActorPtr& root : m_RootActors)
        root.reset();
    m_RootActors.clear();
    m_Meshes.clear();
}

void Scene::AddRootActor(ActorPtr actor)
{
    if (!actor) {
        QX_LOG(qx::log::warn) << "Scene: cannot add a null root actor\n";
        return;
    }
    m_RootActors.push_back(actor);
    // An actor that already knows a scene is listed without being told again.
    if (!actor->GetScene())
        actor->OnAddedToScene(this);
}

void Scene::RemoveRootActor(ActorPtr actor)
{
    if (!actor || actor->GetScene() != this || actor->GetParent())
        return;
    if (std::find(m_RootActors.begin(), m_RootActors.end(), actor) == m_RootActors.end())
        return;
    actor->OnRemovingFromScene(this);
    actor->OnDestroying();
    // Looked up again: the hooks may have changed the root list.
    ActorList::iterator it = std::find(m_RootActors.begin(), m_RootActors.end(), actor);
    if (it != m_RootActors.end())
        m_RootActors.erase(it);
}

Scene::ActorPtr Scene::GetActor(const String& path) const
{
    const String::size_type slash = path.find(L'/');
    const String head = path.substr(0, slash);
    // The head is compared as written: root names are stored lower-cased, so
    // only a lower-case head can match.
    for (const ActorPtr& root : m_RootActors) {
        if (root->GetName() != head)
            continue;
        if (slash == String::npos)
            return root;
        return root->FindRelativeActor(path.substr(slash + 1));
    }
    return ActorPtr();
}

void Scene::AddMeshToScene(m3g::MeshComponent* mesh)
{
    m_Meshes.push_back(mesh);
}

void Scene::RemoveMeshFromScene(m3g::MeshComponent* mesh)
{
    MeshList::iterator it = std::find(m_Meshes.begin(), m_Meshes.end(), mesh);
    if (it != m_Meshes.end())
        m_Meshes.erase(it);
}

}  // namespace componentsold
}  // namespace qx
