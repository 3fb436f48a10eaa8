#include "microedition/m3g/renderer/Renderer.h"

#include <algorithm>
#include <cmath>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/World.h"
#include "qx/Orientation.h"

namespace m3g {

namespace {
constexpr int32_t kBlendReplace = 68;
constexpr int32_t kAllScopes = -1;
}  // namespace

Renderer::Renderer()
    : m_DrawBudget(-1),
      m_Camera(nullptr),
      m_ScopeMask(kAllScopes),
      m_OrientationRotation(Vectormath::Aos::Matrix4::identity())
{
}

Renderer::~Renderer()
{
    midp::AssignCounted(m_Camera, static_cast<Camera*>(nullptr));
}

void Renderer::SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation)
{
    m_Orientation = orientation;
    m_OrientationRotation = Vectormath::Aos::Matrix4::identity();
    if (!orientation)
        return;
    const float theta = -(static_cast<float>(orientation->GetAngle()) * kDegreesToRadians);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    m_OrientationRotation.setCol(0, Vectormath::Aos::Vector4(c, s, 0.0f, 0.0f));
    m_OrientationRotation.setCol(1, Vectormath::Aos::Vector4(-s, c, 0.0f, 0.0f));
}

void Renderer::SetCamera(Camera* camera, const Transform* cameraToWorld)
{
    if (camera != m_Camera)
        midp::AssignCounted(m_Camera, camera);
    if (!cameraToWorld) {
        m_CameraTransform.SetIdentity();
        m_ViewTransform.SetIdentity();
    } else {
        m_CameraTransform.Set(cameraToWorld);
        m_ViewTransform.Set(cameraToWorld);
        m_ViewTransform.Invert();
    }
    if (!camera) {
        m_ProjectionTransform.SetIdentity();
        m_ScopeMask = kAllScopes;
    } else {
        camera->GetProjection(&m_ProjectionTransform);
        m_ScopeMask = camera->GetScope();
    }
    SetProjectionAndViewTransform(m_ProjectionTransform.GetMatrix4(), m_ViewTransform.GetMatrix4());
}

Camera* Renderer::GetCamera(Transform* cameraToWorld) const
{
    if (cameraToWorld)
        cameraToWorld->Set(&m_CameraTransform);
    return m_Camera;
}

void Renderer::CompileRenderableNodeList(const World* world, RenderNodeList& list)
{
    if (world)
        CompileRenderableNodeList(list, world, nullptr, m_ScopeMask);
}

void Renderer::Render(RenderNodeList& list)
{
    SortRenderNodeList(list);
    RenderRenderNodeList(list);
}

void Renderer::Render(const World* world)
{
    if (!world)
        return;
    Camera* camera = world->GetActiveCamera();
    if (!camera || !camera->GetTransformTo(world, &m_CameraPlacement))
        return;
    SetCamera(camera, &m_CameraPlacement);
    Clear(world->GetBackground());
    Render(static_cast<const Node*>(world), nullptr);
}

void Renderer::Render(const Node* node, const Transform* parent)
{
    m_RenderList.clear();
    if (node)
        CompileRenderableNodeList(m_RenderList, node, parent, m_ScopeMask);
    Render(m_RenderList);
    m_RenderList.clear();
}

void Renderer::CompileRenderableNodeList(RenderNodeList& list, const Node* node, const Transform* parent,
                                         int32_t scope)
{
    if (!node->IsRenderingEnabled())
        return;
    const_cast<Node*>(node)->PreRender(&m_CameraTransform, &m_ViewTransform);

    if (const Group* group = dynamic_cast<const Group*>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i) {
            Node* child = group->GetChild(i);
            if (!child || !child->IsRenderingEnabled())
                continue;
            Transform& world = child->GetWorldTransform();
            if (parent) {
                world.Set(parent);
                child->GetCompositeTransformCumulative(&world);
            } else {
                child->GetCompositeTransform(&world);
            }
            CompileRenderableNodeList(list, child, &world, scope);
        }
        return;
    }

    const Mesh* mesh = dynamic_cast<const Mesh*>(node);
    if (!mesh || (scope & mesh->GetScope()) == 0)
        return;
    Mesh* writable = const_cast<Mesh*>(mesh);
    Transform& world = writable->GetWorldTransform();
    if (parent) {
        if (parent != &world)
            world.Set(parent);
    } else {
        world.SetIdentity();
    }
    if (const SkinnedMesh* skinned = dynamic_cast<const SkinnedMesh*>(mesh)) {
        if (skinned->GetSkeleton())
            CompileRenderableNodeList(list, skinned->GetSkeleton(), &world, scope);
    }
    // The draws borrow a matrix that lives as long as the mesh; Transform
    // keeps its column-major floats in the same layout as Matrix4.
    static_assert(sizeof(Vectormath::Aos::Matrix4) == 16 * sizeof(float) && alignof(Vectormath::Aos::Matrix4) <= 16,
                  "matrix layout");
    AddToRenderNodeList(list, mesh, reinterpret_cast<const Vectormath::Aos::Matrix4*>(world.GetMatrix()));
}

void Renderer::AddToRenderNodeList(RenderNodeList& list, const Mesh* mesh, const Vectormath::Aos::Matrix4* world)
{
    const bool skinned = dynamic_cast<const SkinnedMesh*>(mesh) != nullptr;
    const int count = mesh->GetDrawCount();
    for (int i = 0; i < count; ++i) {
        IndexBuffer* indices = nullptr;
        AppearanceBase* appearance = nullptr;
        if (!mesh->GetDrawInformation(i, indices, appearance))
            continue;
        SortedRenderNode node;
        node.mesh = mesh;
        node.transform = world;
        node.layer = appearance ? appearance->GetLayer() : 0;
        node.blending = (appearance && appearance->GetCompositingMode())
                            ? appearance->GetCompositingMode()->GetBlending()
                            : kBlendReplace;
        node.skinned = skinned;
        node.appearance = appearance;
        node.indexBuffer = indices;
        node.vertexBuffer = mesh->GetVertexBuffer();
        list.push_back(node);
    }
}

void Renderer::SortRenderNodeList(RenderNodeList& list)
{
    // Stable, so that draws with equal keys keep the scene's order from
    // frame to frame instead of flickering between orders.
    std::stable_sort(list.begin(), list.end(), RenderNodeLess);
}

void Renderer::RenderRenderNodeList(const RenderNodeList& list)
{
    for (const SortedRenderNode& node : list)
        RenderRenderNode(node);
}

void Renderer::RenderRenderNode(const SortedRenderNode& node)
{
    if (!node.mesh)
        return;
    const Mesh* mesh = node.mesh;
    const float alpha = mesh->GetAlphaFactor();
    // World-space meshes carry world coordinates already: they are drawn
    // under whatever model matrix is current.
    const bool push = !mesh->GetUseWorldSpaceTransform() && node.transform;
    if (push)
        PushModelTransform(*node.transform);
    if (node.skinned) {
        const SkinnedMesh* skinned = static_cast<const SkinnedMesh*>(mesh);
        Render(node.vertexBuffer, skinned->GetSkinIndices(), skinned->GetSkinWeights(), skinned->GetBoneTransforms(),
               node.indexBuffer, node.appearance, alpha, &mesh->GetExtensions());
    } else {
        Render(node.vertexBuffer, node.indexBuffer, node.appearance, alpha, &mesh->GetExtensions());
    }
    if (push)
        PopModelTransform();
}

}  // namespace m3g
