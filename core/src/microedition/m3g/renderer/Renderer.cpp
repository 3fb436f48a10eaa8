#include "microedition/m3g/renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Group.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/SkinnedMesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "microedition/m3g/Image2D.h"
#include "microedition/m3g/World.h"
#include "qx/Orientation.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/DebugMenu.h"
#include "qx/debug/LineGraphics.h"
#include "qx/log/LogBuffer.h"

namespace m3g {

namespace {
constexpr int32_t kBlendReplace = 68;
constexpr int32_t kAllScopes = -1;

const char* const kMergeDrawCallsItem = "Core/Renderer/Merge Draw Calls";
const char* const kMergePrimitiveLimitItem = "Core/Renderer/Merge Mesh Primitive Limit";
// A channel of the default ARGB colour as a factor (1 / 255).
constexpr float kByteToUnit = 0.003921569f;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr int kTrianglesPerPrimitive = 3;

// The indices a triangle list draws: the first primitiveCount x 3, which
// the ordinary path draws too.
int DrawnIndexCount(const IndexBuffer* indices)
{
    return indices->GetPrimitiveCount() * kTrianglesPerPrimitive;
}

// Smallest and largest vertex a list's drawn indices name.
void IndexSpan(const IndexBuffer* indices, int& lo, int& hi)
{
    lo = std::numeric_limits<int32_t>::max();
    hi = -1;
    const midp::array<unsigned short>& list = indices->GetIndexArray();
    const int count = DrawnIndexCount(indices);
    for (int i = 0; i < count; ++i) {
        const int k = list[i];
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
}

// Component c of vertex v of an array, read without assuming alignment.
int16_t ReadShort(const VertexArray* array, int v, int c)
{
    int16_t value = 0;
    const unsigned char* p = static_cast<const unsigned char*>(array->GetData()) +
                             static_cast<size_t>(v) * static_cast<size_t>(array->GetStride()) +
                             static_cast<size_t>(c) * sizeof(int16_t);
    std::memcpy(&value, p, sizeof(value));
    return value;
}

uint8_t ReadByte(const VertexArray* array, int v, int c)
{
    const unsigned char* p = static_cast<const unsigned char*>(array->GetData()) +
                             static_cast<size_t>(v) * static_cast<size_t>(array->GetStride()) + static_cast<size_t>(c);
    return *p;
}

// Limits to 0..255 and drops the fraction.
uint8_t ClampToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<uint8_t>(value);
}

// An array the merge can read: present, with storage, of the given type and
// at least the given components, covering vertex hi.
bool Readable(const VertexArray* array, int type, int minComponents, int maxComponents, int hi)
{
    return array && array->GetData() && array->GetComponentType() == type &&
           array->GetComponentCount() >= minComponents && array->GetComponentCount() <= maxComponents &&
           hi < array->GetVertexCount();
}

}  // namespace

Renderer::Renderer()
    : m_DrawBudget(-1),
      m_Camera(nullptr),
      m_ScopeMask(kAllScopes),
      m_OrientationRotation(Vectormath::Aos::Matrix4::identity()),
      m_RenderList(qx::StdAllocator<SortedRenderNode, qx::labels::Vector>("RenderList", "renderer")),
      m_MergeDrawCalls(false),
      m_MergePrimitiveLimit(kDefaultMergePrimitiveLimit),
      m_MergeIndices(qx::StdAllocator<short, qx::labels::Vector>("MergeIndices", "renderer")),
      m_LineCapacity(0)
{
    m_MergeVertices.SetChanged(true);
    qx::debug::DebugMenu::Add(qx::StringFromCString(kMergeDrawCallsItem), &m_MergeDrawCalls);
    qx::debug::DebugMenu::Add(qx::StringFromCString(kMergePrimitiveLimitItem), &m_MergePrimitiveLimit,
                              kMinMergePrimitiveLimit, kMaxMergePrimitiveLimit);
}

Renderer::~Renderer()
{
    qx::debug::DebugMenu::Remove(qx::StringFromCString(kMergeDrawCallsItem));
    qx::debug::DebugMenu::Remove(qx::StringFromCString(kMergePrimitiveLimitItem));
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

void Renderer::SetCamera(const qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>& camera,
                         const Vectormath::Aos::Matrix4& projection, const Vectormath::Aos::Matrix4& cameraToWorld,
                         const Vectormath::Aos::Matrix4& view)
{
    midp::AssignCounted(m_Camera, static_cast<Camera*>(nullptr));
    m_ProjectionTransform.SetMatrix(projection);
    m_CameraTransform.SetMatrix(cameraToWorld);
    m_ViewTransform.SetMatrix(view);
    m_ScopeMask = (camera && camera->GetCamera()) ? camera->GetCamera()->GetScope() : kAllScopes;
    SetProjectionAndViewTransform(projection, view);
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

void Renderer::Render(const boost::shared_ptr<qx::componentsold::Scene>& scene)
{
    if (!scene)
        return;
    m_RenderList.clear();
    AddSceneToRenderNodeList(m_RenderList, *scene, true, false);
    Render(m_RenderList);
    m_RenderList.clear();
}

void Renderer::Render(const World* world, const boost::shared_ptr<qx::componentsold::Scene>& scene)
{
    m_RenderList.clear();
    if (world)
        CompileRenderableNodeList(m_RenderList, world, nullptr, m_ScopeMask);
    if (scene)
        AddSceneToRenderNodeList(m_RenderList, *scene, false, true);
    Render(m_RenderList);
    m_RenderList.clear();
}

void Renderer::AddSceneToRenderNodeList(RenderNodeList& list, const qx::componentsold::Scene& scene,
                                        bool testRenderingSwitch, bool buildLabels)
{
    for (qx::componentsold::m3g::MeshComponent* component : scene.GetMeshes()) {
        if (!component)
            continue;
        qx::componentsold::Actor* actor = component->GetActorPointer();
        Mesh* mesh = component->GetMesh().get();
        if (!actor || !actor->IsEnabled() || !component->IsVisible() || !component->IsParentVisible() || !mesh)
            continue;
        if (testRenderingSwitch && !mesh->IsRenderingEnabled())
            continue;
        // Every mesh component requires a transform; one removed by hand
        // leaves nothing to place the mesh with.
        qx::componentsold::transforms::TransformComponent* transform = actor->GetTransformComponent();
        if (!transform)
            continue;
        const Vectormath::Aos::Matrix4& world = transform->GetWorldTransform();
        mesh->PreRender(&m_CameraTransform, &m_ViewTransform, world);
        AddToRenderNodeList(list, mesh, &world);
        if (g_debugRenderList) {
            QX_LOG(qx::log::trace) << "renderer: " << (buildLabels ? GetDisplayName(actor) : actor->GetName())
                                   << (buildLabels ? GetTextureName(component) : qx::String()) << " "
                                   << mesh->GetSubmeshCount() << " submeshes\n";
        }
    }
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

// ---------------------------------------------------------------- debug lines

void Renderer::InternalMakeLineObjects(int capacity)
{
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
    m_LineVertices = new VertexBuffer();
    m_LineVertices->SetPositions(m_LinePositions.get(), 1.0f, static_cast<const float*>(nullptr));
    m_LineVertices->SetColors(m_LineColours.get());
    m_LineCapacity = capacity;
}

void Renderer::RenderLineBatch(const qx::debug::LineGraphics& batch)
{
    const int count = batch.GetCount();
    if (count <= 0 || count > batch.GetCapacity())
        return;
    if (!m_LineVertices || m_LineCapacity < batch.GetCapacity())
        InternalMakeLineObjects(batch.GetCapacity());
    m_LinePositions->Set(0, count, batch.GetPositions());
    m_LineColours->Set(0, count, reinterpret_cast<const signed char*>(batch.GetColours()));
    m_LineIndices->SetPrimitiveCount(count / 2);
    Render(m_LineVertices.get(), m_LineIndices.get(), m_LineAppearance.get(), 1.0f, nullptr);
}

// ---------------------------------------------------------------- merging

bool Renderer::IsMergeable(const SortedRenderNode& node) const
{
    if (!node.mesh || node.skinned || dynamic_cast<const SkinnedMesh*>(node.mesh))
        return false;
    const Appearance* appearance = dynamic_cast<const Appearance*>(node.appearance);
    if (!appearance || !appearance->GetTexture(0) || appearance->GetTexture(1))
        return false;
    // Only plain triangle lists: a merged run is drawn as triangles, so a
    // line or point list would come out as garbage triangles.
    const IndexBuffer* indices = node.indexBuffer;
    if (!indices || indices->GetFirstIndex() >= 0 || indices->GetStripLengths().length() != 0 ||
        indices->GetPrimitiveType() != IndexBuffer::kTriangles || indices->GetPrimitiveCount() < 1 ||
        indices->GetPrimitiveCount() > m_MergePrimitiveLimit ||
        DrawnIndexCount(indices) > indices->GetIndexArray().length())
        return false;
    const VertexBuffer* vertices = node.vertexBuffer;
    if (!vertices)
        return false;
    int lo = 0, hi = 0;
    IndexSpan(indices, lo, hi);
    if (!Readable(vertices->GetPositions(nullptr), VertexArray::kShort, 3, 3, hi))
        return false;
    // The merge reads texture coordinates as 16-bit pairs and colours as
    // bytes; arrays of other kinds, or missing ones, keep the draw on the
    // ordinary path instead of being read as something they are not.
    if (!Readable(vertices->GetTexCoords(0, nullptr), VertexArray::kShort, 2, 4, hi))
        return false;
    const VertexArray* colours = vertices->GetColors();
    return !colours || Readable(colours, VertexArray::kByte, 3, 4, hi);
}

void Renderer::SetMergePrimitiveLimit(int limit)
{
    if (limit < kMinMergePrimitiveLimit || limit > kMaxMergePrimitiveLimit) {
        QX_LOG(qx::log::warn) << "Renderer: merge primitive limit " << limit << " refused (1 to 128)\n";
        return;
    }
    m_MergePrimitiveLimit = limit;
}

bool Renderer::AreMergeable(const SortedRenderNode& first, const SortedRenderNode& node)
{
    if (first.appearance == node.appearance)
        return true;
    const Appearance* a = dynamic_cast<const Appearance*>(first.appearance);
    const Appearance* b = dynamic_cast<const Appearance*>(node.appearance);
    if (!a || !b)
        return false;

    const Texture2D* ta = a->GetTexture(0);
    const Texture2D* tb = b->GetTexture(0);
    if (ta != tb && (!ta || !tb || ta->GetImage() != tb->GetImage()))
        return false;

    const CompositingMode* ca = a->GetCompositingMode();
    const CompositingMode* cb = b->GetCompositingMode();
    if (!ca || !cb) {
        std::fputs("different cm\n", stdout);
        return false;
    }
    // Alpha writes are not compared: what reaches the screen is the colour.
    if (ca != cb &&
        (ca->GetBlending() != cb->GetBlending() || ca->GetAlphaThreshold() != cb->GetAlphaThreshold() ||
         ca->IsDepthTestEnabled() != cb->IsDepthTestEnabled() ||
         ca->IsDepthWriteEnabled() != cb->IsDepthWriteEnabled() ||
         ca->IsColorWriteEnabled() != cb->IsColorWriteEnabled() ||
         ca->GetDepthOffsetFactor() != cb->GetDepthOffsetFactor() ||
         ca->GetDepthOffsetUnits() != cb->GetDepthOffsetUnits()))
        return false;

    if (a->GetLODBias() != b->GetLODBias() || a->GetFog() != b->GetFog() || a->GetMaterial() != b->GetMaterial() ||
        a->GetLayer() != b->GetLayer())
        return false;

    const PolygonMode* pa = a->GetPolygonMode();
    const PolygonMode* pb = b->GetPolygonMode();
    if (pa == pb)
        return true;
    if (!pa || !pb)
        return false;
    return pa->GetCulling() == pb->GetCulling() && pa->GetWinding() == pb->GetWinding();
}

void Renderer::MergeRenderNode(const SortedRenderNode& node)
{
    const Mesh* mesh = node.mesh;
    const VertexBuffer* vertices = node.vertexBuffer;
    const IndexBuffer* indices = node.indexBuffer;
    const Appearance* appearance = dynamic_cast<const Appearance*>(node.appearance);

    const Vectormath::Aos::Matrix4 world = (mesh->GetUseWorldSpaceTransform() || !node.transform)
                                               ? Vectormath::Aos::Matrix4::identity()
                                               : *node.transform;

    const int count = DrawnIndexCount(indices);
    const midp::array<unsigned short>& list = indices->GetIndexArray();
    // No exact reserve here: growing by one draw at a time would copy the
    // whole list for every draw of a long run; the list's own doubling (and
    // its storage kept from frame to frame) does better.
    int lo = 0, hi = 0;
    IndexSpan(indices, lo, hi);
    const int base = static_cast<int>(m_MergeVertices.GetVertexCount());
    for (int i = 0; i < count; ++i) {
        // Indices up to 65535 keep their bit pattern; GL reads them unsigned.
        const int rebased = base - lo + list[i];
        m_MergeIndices.push_back(static_cast<short>(static_cast<uint16_t>(rebased)));
    }

    const int added = hi - lo + 1;
    qx::m3g::VBO::Vertex* out = m_MergeVertices.Grow(static_cast<size_t>(added));

    float sb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* positions = vertices->GetPositions(sb);
    float tb[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const VertexArray* coords = vertices->GetTexCoords(0, tb);
    const VertexArray* colours = vertices->GetColors();

    // The colour the back end would set for this draw alone.
    float factor[4] = {1.0f, 1.0f, 1.0f, mesh->GetAlphaFactor()};
    if (appearance) {
        appearance->GetColor(factor);
        factor[3] = factor[3] * mesh->GetAlphaFactor() * appearance->GetAlphaGain();
    }
    const MeshExtensions& extensions = mesh->GetExtensions();
    for (int c = 0; c < 4; ++c)
        factor[c] *= extensions.color[c];
    const uint32_t defaultColour = static_cast<uint32_t>(vertices->GetDefaultColor());
    if (defaultColour != kOpaqueWhite) {
        factor[0] *= static_cast<float>((defaultColour >> 16) & 0xFF) * kByteToUnit;
        factor[1] *= static_cast<float>((defaultColour >> 8) & 0xFF) * kByteToUnit;
        factor[2] *= static_cast<float>(defaultColour & 0xFF) * kByteToUnit;
        factor[3] *= static_cast<float>((defaultColour >> 24) & 0xFF) * kByteToUnit;
    }
    const bool threeChannelColours = colours && colours->GetComponentCount() == 3;

    for (int i = 0; i < added; ++i) {
        const int v = lo + i;
        qx::m3g::VBO::Vertex& vertex = out[i];
        const Vectormath::Aos::Vector4 p(sb[1] + static_cast<float>(ReadShort(positions, v, 0)) * sb[0],
                                         sb[2] + static_cast<float>(ReadShort(positions, v, 1)) * sb[0],
                                         sb[3] + static_cast<float>(ReadShort(positions, v, 2)) * sb[0], 1.0f);
        const Vectormath::Aos::Vector4 w = world * p;
        vertex.x = w.getX();
        vertex.y = w.getY();
        vertex.z = w.getZ();
        vertex.u = tb[1] + static_cast<float>(ReadShort(coords, v, 0)) * tb[0];
        vertex.v = tb[2] + static_cast<float>(ReadShort(coords, v, 1)) * tb[0];
        if (colours) {
            // Three-channel colours are opaque.
            const uint8_t alpha = threeChannelColours ? 255 : ReadByte(colours, v, 3);
            vertex.red = ClampToByte(static_cast<float>(ReadByte(colours, v, 0)) * factor[0]);
            vertex.green = ClampToByte(static_cast<float>(ReadByte(colours, v, 1)) * factor[1]);
            vertex.blue = ClampToByte(static_cast<float>(ReadByte(colours, v, 2)) * factor[2]);
            vertex.alpha = ClampToByte(static_cast<float>(alpha) * factor[3]);
        } else {
            vertex.red = ClampToByte(factor[0] * 255.0f);
            vertex.green = ClampToByte(factor[1] * 255.0f);
            vertex.blue = ClampToByte(factor[2] * 255.0f);
            vertex.alpha = ClampToByte(factor[3] * 255.0f);
        }
    }
}

void Renderer::FlushMergeRun(const SortedRenderNode& first)
{
    if (m_MergeIndices.empty())
        RenderRenderNode(first);
    else
        RenderVBO(m_MergeVertices, m_MergeIndices, static_cast<const Appearance*>(first.appearance));
}

void Renderer::RenderMergedRenderNodeList(const RenderNodeList& list)
{
    const SortedRenderNode* first = nullptr;
    for (const SortedRenderNode& node : list) {
        const bool eligible = IsMergeable(node);
        if (first && eligible && AreMergeable(*first, node)) {
            // A run ends before its vertices would outgrow 16-bit indices;
            // the draw that did not fit starts the next run.
            int lo = 0, hi = 0;
            IndexSpan(node.indexBuffer, lo, hi);
            size_t needed = static_cast<size_t>(hi - lo + 1);
            if (m_MergeVertices.IsEmpty()) {
                IndexSpan(first->indexBuffer, lo, hi);
                needed += static_cast<size_t>(hi - lo + 1);
            }
            if (m_MergeVertices.GetVertexCount() + needed <= kMaxMergedVertices) {
                if (m_MergeVertices.IsEmpty())
                    MergeRenderNode(*first);
                MergeRenderNode(node);
                continue;
            }
        }
        if (first)
            FlushMergeRun(*first);
        if (eligible) {
            m_MergeVertices.Clear();
            m_MergeIndices.clear();
            m_MergeVertices.SetChanged(true);
            first = &node;
        } else {
            RenderRenderNode(node);
            first = nullptr;
        }
    }
    if (first)
        FlushMergeRun(*first);
}

// ---------------------------------------------------------------- debug labels

bool g_debugRenderList = false;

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
