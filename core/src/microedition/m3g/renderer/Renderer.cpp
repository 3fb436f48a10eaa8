/*
 * Turns a scene or a caller's list into back-end draws. SetCamera has to come before a scene is
 * flattened, because the walk filters by the scope mask and passes on the matrices it stores.
 * World matrices are written into the nodes themselves and the records only point at them, so a
 * list has to be drawn before its nodes move or go away. The node forms of Render share one member
 * list, while debug lines bypass the list and the sort altogether.
 */
#include "microedition/m3g/renderer/Renderer.h"

#include <algorithm>
#include <cmath>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/World.h"
#include "qx/Orientation.h"
#include "qx/QXString.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/LineGraphics.h"

namespace m3g {

namespace {
// Blending value recorded for a draw that has no appearance, or an appearance without a
// compositing mode.
constexpr int32_t kBlendReplace = 68;

// The constructor adds the menu items and the destructor removes them by these same strings, so
// both must use the same constants.
const char* const kMergeDrawCallsItem = "Core/Renderer/Merge Draw Calls";
const char* const kMergePrimitiveLimitItem = "Core/Renderer/Merge Mesh Primitive Limit";
}  // namespace

Renderer::Renderer()
    : m_DrawBudget(-1),
      m_Camera(nullptr),
      m_ScopeMask(kAllScopes),
      m_OrientationRotation(Vectormath::Aos::Matrix4::identity()),
      m_RenderList(qx::StdAllocator<SortedRenderNode, qx::labels::Vector>("RenderList", "renderer")),
      m_SortScratch(qx::StdAllocator<SortedRenderNode, qx::labels::Vector>("RenderSort", "renderer")),
      m_MergedDrawCallsValue("renderer-frame-merged-drawcalls"),
      m_MergedBuffersValue("renderer-frame-merged-buffers"),
      m_MergeDrawCalls(false),
      m_MergePrimitiveLimit(kDefaultMergePrimitiveLimit),
      m_MergeIndices(qx::StdAllocator<short, qx::labels::Vector>("MergeIndices", "renderer")),
      m_LineCapacity(0)
{
    m_MergeVertices.SetChanged(true);
    // The menu receives the addresses of the two members, which ties the items to this object's
    // lifetime.
    qx::debug::DebugMenu::Add(qx::StringFromCString(kMergeDrawCallsItem), &m_MergeDrawCalls);
    qx::debug::DebugMenu::Add(qx::StringFromCString(kMergePrimitiveLimitItem), &m_MergePrimitiveLimit,
                              kMinMergePrimitiveLimit, kMaxMergePrimitiveLimit);
}

Renderer::~Renderer()
{
    // The items point into this object, so they have to leave the menu before its members are
    // gone.
    qx::debug::DebugMenu::Remove(qx::StringFromCString(kMergeDrawCallsItem));
    qx::debug::DebugMenu::Remove(qx::StringFromCString(kMergePrimitiveLimitItem));
    midp::AssignCounted(m_Camera, static_cast<Camera*>(nullptr));
}

// Rotates about z by the negated angle, given in degrees. At 90 the cosine is about 0 and the sine
// -1, so the x axis maps to -y and the y axis to +x. Identity is stored first, so a null
// orientation means no rotation.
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
        // Two copies are kept: this one stays camera-to-world, while the other is inverted in
        // place to become the view.
        m_CameraTransform.Set(cameraToWorld);
        m_ViewTransform.Set(cameraToWorld);
        m_ViewTransform.Invert();
    }
    if (!camera) {
        m_ProjectionTransform.SetIdentity();
        m_ScopeMask = kAllScopes;
    } else {
        // Projection and scope are copied out here, so a later change to the camera itself reaches
        // the renderer only through another SetCamera.
        camera->GetProjection(&m_ProjectionTransform);
        m_ScopeMask = camera->GetScope();
    }
    SetProjectionAndViewTransform(m_ProjectionTransform.GetMatrix4(), m_ViewTransform.GetMatrix4());
}

void Renderer::SetCamera(const Vectormath::Aos::Matrix4& projection, const Vectormath::Aos::Matrix4& cameraToWorld,
                         const Vectormath::Aos::Matrix4& view, int32_t scope)
{
    // The view is not derived from cameraToWorld here: all three matrices are stored as given, so
    // the caller must pass a pair that are each other's inverse.
    midp::AssignCounted(m_Camera, static_cast<Camera*>(nullptr));
    m_ProjectionTransform.SetMatrix(projection);
    m_CameraTransform.SetMatrix(cameraToWorld);
    m_ViewTransform.SetMatrix(view);
    m_ScopeMask = scope;
    SetProjectionAndViewTransform(projection, view);
}

Camera* Renderer::GetCamera(Transform* cameraToWorld) const
{
    // The matrix is written even when the returned camera is null, as it is after the matrix form
    // of SetCamera.
    if (cameraToWorld)
        cameraToWorld->Set(&m_CameraTransform);
    return m_Camera;
}

void Renderer::CompileRenderableNodeList(const World* world, RenderNodeList& list)
{
    // The mask is that of the camera set last. The null parent means the world's own transform is
    // not applied.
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
    // The placement goes into its own member, so a failed lookup leaves the current camera's
    // matrices untouched.
    if (!camera || !camera->GetTransformTo(world, &m_CameraPlacement))
        return;
    SetCamera(camera, &m_CameraPlacement);
    Clear(world->GetBackground());
    Render(static_cast<const Node*>(world), nullptr);
}

void Renderer::Render(const Node* node, const Transform* parent)
{
    // Records left by another user of the shared list would otherwise be drawn again. The second
    // clear drops the borrowed pointers once the draw is over.
    m_RenderList.clear();
    if (node)
        CompileRenderableNodeList(m_RenderList, node, parent, m_ScopeMask);
    Render(m_RenderList);
    m_RenderList.clear();
}

// The parent argument is the world matrix of the node itself, with its own transform already
// included, and not that of the node above it. A root passed in with a null parent is therefore
// treated as sitting at the origin.
void Renderer::CompileRenderableNodeList(RenderNodeList& list, const Node* node, const Transform* parent,
                                         int32_t scope)
{
    if (!node->IsRenderingEnabled())
        return;
    // Runs before the children's transforms are read below, so a change the hook makes to them
    // counts in the same walk.
    const_cast<Node*>(node)->PreRender(&m_CameraTransform, &m_ViewTransform);

    if (const Group* group = dynamic_cast<const Group*>(node)) {
        for (int i = 0; i < group->GetChildCount(); ++i) {
            Node* child = group->GetChild(i);
            // The recursion tests the switch again; testing here also saves working out a matrix
            // for a hidden subtree.
            if (!child || !child->IsRenderingEnabled())
                continue;
            // The result is stored in the child, not on the stack, because the draw records keep a
            // pointer to it after this call returns.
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
    // Only meshes are tested against the scope, so a group's scope never hides its children. With
    // mask 5, a mesh of scope 4 is listed and one of scope 2 is not. A skinned mesh that fails
    // takes its skeleton's meshes with it.
    if (!mesh || (scope & mesh->GetScope()) == 0)
        return;
    Mesh* writable = const_cast<Mesh*>(mesh);
    Transform& world = writable->GetWorldTransform();
    if (parent) {
        // Coming from a group, parent already is this mesh's own matrix; a copy is needed only
        // when the mesh is the root of the walk.
        if (parent != &world)
            world.Set(parent);
    } else {
        world.SetIdentity();
    }
    // Meshes attached to the skeleton are listed ahead of the skin's own draws, starting from the
    // skin's world matrix.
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
        // A submesh without draw information is left out, and the ones after it are still listed.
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
    // frame to frame instead of flickering between orders. A merge sort
    // through the renderer's own scratch list, which keeps its size: once
    // it has grown to a frame's draws, sorting allocates nothing (the
    // standard stable sort takes a buffer of its own every time).
    const size_t count = list.size();
    if (count < 2)
        return;
    // Runs of kRun sorted in place by insertion (stable: a node moves only
    // past nodes strictly greater), then merged in passes of doubling width.
    constexpr size_t kRun = 16;
    for (size_t begin = 0; begin < count; begin += kRun) {
        const size_t end = std::min(begin + kRun, count);
        for (size_t i = begin + 1; i < end; ++i) {
            // A copy, because shifting the greater nodes up overwrites slot i.
            const SortedRenderNode node = list[i];
            size_t j = i;
            for (; j > begin && RenderNodeLess(node, list[j - 1]); --j)
                list[j] = list[j - 1];
            list[j] = node;
        }
    }
    if (count <= kRun)
        return;
    // The scratch list only grows; the passes below use its first count entries and ignore the
    // rest.
    if (m_SortScratch.size() < count)
        m_SortScratch.resize(count);
    SortedRenderNode* from = list.data();
    SortedRenderNode* to = m_SortScratch.data();
    // Each pass reads one buffer and writes the other. For 100 nodes the widths are 16, 32 and 64:
    // three passes, so the result ends in the scratch list and is copied back. For 40 nodes two
    // passes end in the list itself.
    for (size_t width = kRun; width < count; width *= 2) {
        for (size_t begin = 0; begin < count; begin += 2 * width) {
            // Clamping handles a short tail. With 40 nodes and width 16, the run at 32 has middle
            // and end both 40, so merging with an empty range just carries it across.
            const size_t middle = std::min(begin + width, count);
            const size_t end = std::min(begin + 2 * width, count);
            // std::merge takes the first range's node on a tie: stable.
            std::merge(from + begin, from + middle, from + middle, from + end, to + begin, RenderNodeLess);
        }
        std::swap(from, to);
    }
    if (from != list.data())
        std::copy(from, from + count, list.data());
}

void Renderer::RenderRenderNodeList(const RenderNodeList& list)
{
    if (m_MergeDrawCalls) {
        RenderMergedRenderNodeList(list);
        return;
    }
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
    // The same flag decides the pop below, which keeps the back end's model stack balanced.
    if (push)
        PushModelTransform(*node.transform);
    if (node.skinned) {
        // The cast holds because AddToRenderNodeList sets the flag only after a dynamic_cast to
        // SkinnedMesh succeeded.
        const SkinnedMesh* skinned = static_cast<const SkinnedMesh*>(mesh);
        Render(node.vertexBuffer, skinned->GetSkinIndices(), skinned->GetSkinWeights(), skinned->GetBoneTransforms(),
               node.indexBuffer, node.appearance, alpha, &mesh->GetExtensions());
    } else {
        Render(node.vertexBuffer, node.indexBuffer, node.appearance, alpha, &mesh->GetExtensions());
    }
    if (push)
        PopModelTransform();
}

// ---------------------------------------------------------------- debug lines

void Renderer::InternalMakeLineObjects(int capacity)
{
    // The look and the index buffer do not depend on the capacity, so they are made once; only the
    // vertex objects below are replaced when a larger batch arrives.
    if (!m_LineAppearance) {
        Appearance* look = new Appearance();
        m_LineAppearance = look;
        PolygonMode* polygon = new PolygonMode();
        polygon->SetCulling(PolygonMode::CULL_NONE);
        look->SetPolygonMode(polygon);
        CompositingMode* compositing = new CompositingMode();
        compositing->SetBlending(CompositingMode::ALPHA);
        compositing->SetAlphaWriteEnable(false);
        compositing->SetDepthWriteEnable(false);
        compositing->SetDepthTestEnable(false);
        look->SetCompositingMode(compositing);
        m_LineIndices = new IndexBuffer(IndexBuffer::kLines, 0, 0);
    }
    m_LinePositions = new VertexArray(capacity, qx::debug::LineGraphics::kPositionFloats, VertexArray::kFloat);
    m_LineColours = new VertexArray(capacity, qx::debug::LineGraphics::kColourBytes, VertexArray::kByte);
    // Never committed, since Commit would freeze the buffer around an interleaved copy while each
    // batch writes new vertices into the two arrays.
    m_LineVertices = new VertexBuffer();
    // The cast picks the pointer overload over the array one. Scale 1 and no bias leave the
    // batch's positions as they are.
    m_LineVertices->SetPositions(m_LinePositions.get(), 1.0f, static_cast<const float*>(nullptr));
    m_LineVertices->SetColors(m_LineColours.get());
    m_LineCapacity = capacity;
}

void Renderer::RenderLineBatch(const qx::debug::LineGraphics& batch)
{
    const int count = batch.GetCount();
    if (count <= 0 || count > batch.GetCapacity())
        return;
    // Sized by the batch's capacity rather than its count, so a batch that fills up gradually does
    // not cause new arrays each time. After a capacity of 512, one of 256 reuses the arrays and
    // one of 1024 replaces them.
    if (!m_LineVertices || m_LineCapacity < batch.GetCapacity())
        InternalMakeLineObjects(batch.GetCapacity());
    m_LinePositions->Set(0, count, batch.GetPositions());
    m_LineColours->Set(0, count, reinterpret_cast<const signed char*>(batch.GetColours()));
    // Two vertices make a line: 10 give 5 lines, and with 11 the last vertex is ignored. Older
    // vertices beyond count stay in the arrays but are not drawn.
    m_LineIndices->SetPrimitiveCount(count / 2);
    Render(m_LineVertices.get(), m_LineIndices.get(), m_LineAppearance.get(), 1.0f, nullptr);
}

bool g_debugRenderList = false;

}  // namespace m3g
