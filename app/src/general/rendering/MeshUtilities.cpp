#include "general/rendering/MeshUtilities.h"

#include <vector>

#include "microedition/m3g/VertexArray.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentPtr.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/log/LogBuffer.h"

namespace general {
namespace rendering {
namespace MeshUtilities {

namespace {

qx::log::LogBuffer g_MeshUtilitiesWarn("rendering/MeshUtilities/warn", &qx::log::warn, true, false);

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using MeshComponentList = orvostl::vector<qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent>>;

// Positions of the 3D object model always have three components.
constexpr int kPositionComponents = 3;

void SetEmpty(Vector3& minimum, Vector3& maximum)
{
    minimum = Vector3(kEmptyBoxExtent, kEmptyBoxExtent, kEmptyBoxExtent);
    maximum = Vector3(-kEmptyBoxExtent, -kEmptyBoxExtent, -kEmptyBoxExtent);
}

// Strict comparisons: a NaN (an empty box's corner never is one) would
// not replace a corner.
void Grow(Vector3& minimum, Vector3& maximum, const Vector3& lower, const Vector3& upper)
{
    for (int i = 0; i < 3; ++i) {
        if (lower.getElem(i) < minimum.getElem(i))
            minimum.setElem(i, lower.getElem(i));
        if (upper.getElem(i) > maximum.getElem(i))
            maximum.setElem(i, upper.getElem(i));
    }
}

bool IsFinite(const Matrix4& m)
{
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!qx::IsFinite(m.getElem(c, r)))
                return false;
        }
    }
    return true;
}

}  // namespace

void CalculateBounds(const midp::ReferenceCountedPointer<m3g::Mesh>& mesh, const Matrix4& transform,
                     Vector3& minimum, Vector3& maximum)
{
    SetEmpty(minimum, maximum);
    if (!mesh || !mesh->GetVertexBuffer())
        return;
    // Scale, then bias x, y and z; the vertex buffer refuses non-finite
    // ones when they are set.
    float scaleBias[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const m3g::VertexArray* positions = mesh->GetVertexBuffer()->GetPositions(scaleBias);
    if (!positions)
        return;
    QX_FAIL_COND(positions->GetComponentCount() != kPositionComponents, g_MeshUtilitiesWarn,
                 positions->GetComponentCount() << " position components");
    QX_FAIL_COND(!IsFinite(transform), g_MeshUtilitiesWarn);

    const int count = positions->GetVertexCount();
    if (count <= 0)
        return;
    // All positions in one read.
    std::vector<float> values(static_cast<size_t>(count) * kPositionComponents);
    if (!positions->Get(0, count, values.data()))
        return;

    const float scale = scaleBias[0];
    for (int v = 0; v < count; ++v) {
        const float* p = &values[static_cast<size_t>(v) * kPositionComponents];
        const float x = scaleBias[1] + scale * p[0];
        const float y = scaleBias[2] + scale * p[1];
        const float z = scaleBias[3] + scale * p[2];
        const Vector3 q = (transform.getCol(0) * x + transform.getCol(1) * y + transform.getCol(2) * z +
                           transform.getCol(3))
                              .getXYZ();
        Grow(minimum, maximum, q, q);
    }
}

void CalculateBounds(const boost::shared_ptr<qx::componentsold::Actor>& actor, Vector3& minimum, Vector3& maximum)
{
    SetEmpty(minimum, maximum);
    QX_FAIL_COND(!actor, g_MeshUtilitiesWarn);

    // Kept between calls so that its storage is reused; one per thread, so
    // that two threads measuring their own trees never share it.
    thread_local MeshComponentList components;
    components.clear();

    // The actor's own mesh components first, then each child's subtree.
    for (const qx::componentsold::owner_component_ptr& entry : actor->GetComponents()) {
        qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> mesh =
            entry.Handle<qx::componentsold::m3g::MeshComponent>();
        if (mesh)
            components.push_back(mesh);
    }
    for (const qx::componentsold::Actor::ActorPtr& child : actor->GetChildren())
        actor->GetComponentsInChildren<qx::componentsold::m3g::MeshComponent>(child, components);

    for (const auto& component : components) {
        if (!component->GetMesh())
            continue;
        qx::componentsold::Actor* owner = component->GetActorPointer();
        qx::componentsold::transforms::TransformComponent* placement =
            owner ? owner->GetTransformComponent() : nullptr;
        if (!placement)
            continue;
        Vector3 lower;
        Vector3 upper;
        CalculateBounds(component->GetMesh(), placement->GetWorldTransform(), lower, upper);
        Grow(minimum, maximum, lower, upper);
    }
    components.clear();
}

}  // namespace MeshUtilities
}  // namespace rendering
}  // namespace general
