#include "qx/componentsold/m3g/SceneRenderer.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"

namespace qx {
namespace componentsold {
namespace m3g {

namespace {

// Lists the draws of the scene's shown mesh components; the mesh's own
// rendering switch counts only when asked to. The records borrow each
// actor's world matrix, which the transform component keeps.
void AddSceneToRenderNodeList(::m3g::Renderer& renderer, ::m3g::RenderNodeList& list, const Scene& scene,
                              bool testRenderingSwitch, bool buildLabels)
{
    for (MeshComponent* component : scene.GetMeshes()) {
        if (!component)
            continue;
        Actor* actor = component->GetActorPointer();
        ::m3g::Mesh* mesh = component->GetMesh().get();
        if (!actor || !actor->IsEnabled() || !component->IsVisible() || !component->IsParentVisible() || !mesh)
            continue;
        // A loaded component makes its mesh even when its vertex buffer did
        // not resolve; the back end would read positions through the null
        // buffer, so such a mesh has nothing to draw.
        if (!mesh->GetVertexBuffer())
            continue;
        if (testRenderingSwitch && !mesh->IsRenderingEnabled())
            continue;
        // Every mesh component requires a transform; one removed by hand
        // leaves nothing to place the mesh with.
        transforms::TransformComponent* transform = actor->GetTransformComponent();
        if (!transform)
            continue;
        const Vectormath::Aos::Matrix4& world = transform->GetWorldTransform();
        mesh->PreRender(&renderer.GetCameraTransform(), &renderer.GetViewTransform(), world);
        renderer.AddToRenderNodeList(list, mesh, &world);
        if (::m3g::g_debugRenderList) {
            QX_LOG(qx::log::trace) << "renderer: "
                                   << (buildLabels ? ::m3g::GetDisplayName(actor) : actor->GetName())
                                   << (buildLabels ? ::m3g::GetTextureName(component) : qx::String()) << " "
                                   << mesh->GetSubmeshCount() << " submeshes\n";
        }
    }
}

}  // namespace

void Render(::m3g::Renderer& renderer, const boost::shared_ptr<Scene>& scene)
{
    if (!scene)
        return;
    ::m3g::RenderNodeList& list = renderer.GetRenderNodeList();
    list.clear();
    AddSceneToRenderNodeList(renderer, list, *scene, true, false);
    renderer.Render(list);
    list.clear();
}

void Render(::m3g::Renderer& renderer, const ::m3g::World* world, const boost::shared_ptr<Scene>& scene)
{
    ::m3g::RenderNodeList& list = renderer.GetRenderNodeList();
    list.clear();
    // The world's tree first, so that equal sort keys keep the world's draws
    // ahead of the scene's.
    renderer.CompileRenderableNodeList(world, list);
    if (scene)
        AddSceneToRenderNodeList(renderer, list, *scene, false, true);
    renderer.Render(list);
    list.clear();
}

void SetCamera(::m3g::Renderer& renderer, const component_ptr<cameras::CameraComponent>& camera,
               const Vectormath::Aos::Matrix4& projection, const Vectormath::Aos::Matrix4& cameraToWorld,
               const Vectormath::Aos::Matrix4& view)
{
    const int32_t scope =
        (camera && camera->GetCamera()) ? camera->GetCamera()->GetScope() : ::m3g::Renderer::kAllScopes;
    renderer.SetCamera(projection, cameraToWorld, view, scope);
}

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx

namespace m3g {

qx::String GetDisplayName(qx::componentsold::Actor* actor)
{
    if (!actor)
        return qx::String();
    if (!actor->GetParent())
        return actor->GetName();
    return GetDisplayName(actor->GetParent()) + L"/" + actor->GetName();
}

qx::String GetTextureName(qx::componentsold::m3g::MeshComponent* component)
{
    // Any link of the chain may be missing: the label then names no image.
    qx::String name;
    const Mesh* mesh = component ? component->GetMesh().get() : nullptr;
    const Appearance* appearance =
        (mesh && mesh->GetSubmeshCount() > 0) ? dynamic_cast<const Appearance*>(mesh->GetAppearance(0)) : nullptr;
    const Texture2D* texture = appearance ? appearance->GetTexture(0) : nullptr;
    if (texture && texture->GetImage())
        name = texture->GetImage()->GetName();
    return L": [" + name + L"] ";
}

}  // namespace m3g
