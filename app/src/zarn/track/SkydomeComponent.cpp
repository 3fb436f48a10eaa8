/*
 * Keeps the sky meshes around the camera in two phases. When the actor enters a scene, its meshes
 * are gathered, their appearances are prepared and their world placements recorded. From then on
 * SetCameraPosition computes each placement afresh from those recordings, so no error builds up
 * from frame to frame. The three lists run in parallel: index i means the same mesh in each, and a
 * change to one has to be made in all.
 */
#include "zarn/track/SkydomeComponent.h"

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("Track/SkydomeComponent/warn", &qx::log::warn, true, false);

// A fog mode that is neither linear nor exponential: the renderer draws
// the appearance with fog off, whatever fog the rest of the scene has.
constexpr int kFogOff = -1;

void PrepareSkyAppearance(m3g::AppearanceBase* look)
{
    if (!look)
        return;
    look->SetLayer(SkydomeComponent::kSkyLayer);
    // A mode that is already there is altered in place and keeps its other settings; a new one is
    // made only where none exists.
    if (!look->GetCompositingMode())
        look->SetCompositingMode(new m3g::CompositingMode());
    // The sky must never hide what is drawn after it.
    look->GetCompositingMode()->SetDepthWriteEnable(false);
    // The fog is replaced, not edited, because an edit would also reach any other appearance that
    // holds the same fog object.
    if (m3g::Appearance* full = dynamic_cast<m3g::Appearance*>(look)) {
        m3g::Fog* off = new m3g::Fog();
        off->SetDensity(0.0f);
        off->SetMode(kFogOff);
        full->SetFog(off);
    }
}

}  // namespace

SkydomeComponent::SkydomeComponent() {}

SkydomeComponent::~SkydomeComponent() {}

const cs::ComponentType* SkydomeComponent::Type()
{
    return cs::DefineComponentType<SkydomeComponent>(L"SkydomeComponent", Component::Type(), &Create,
                                                     &Deserialize);
}

const cs::ComponentType* SkydomeComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SkydomeComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SkydomeComponent());
}

void SkydomeComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                   cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<SkydomeComponent> self = cs::component_ptr_cast<SkydomeComponent>(component))
        self->LoadData(deserializer, record);
}

void SkydomeComponent::LoadData(cs::ISceneLookup&, const sb::Object&) {}

void SkydomeComponent::OnActorAddedToScene(cs::Scene*)
{
    cs::Actor* self = GetActorPointer();
    // Once only: entering again would record the placement the camera gave
    // the dome as its initial one, and the sky would drift.
    if (!self || !meshes.empty())
        return;
    for (const cs::owner_component_ptr& entry : self->GetComponents()) {
        if (const cs::component_ptr<cs::m3g::MeshComponent> mesh = entry.Handle<cs::m3g::MeshComponent>())
            meshes.push_back(mesh);
    }
    // The actor's own meshes were taken by the loop above, so the search starts at each child.
    for (const boost::shared_ptr<cs::Actor>& child : self->GetChildren())
        self->GetComponentsInChildren<cs::m3g::MeshComponent>(child, meshes);

    for (const cs::component_ptr<cs::m3g::MeshComponent>& entry : meshes) {
        if (const m3g::Mesh* mesh = entry->GetMesh().get()) {
            for (int i = 0; i < mesh->GetSubmeshCount(); ++i)
                PrepareSkyAppearance(mesh->GetAppearance(i));
        }
    }
    // Every mesh actor has a transform: a mesh component requires one.
    for (const cs::component_ptr<cs::m3g::MeshComponent>& entry : meshes) {
        cs::transforms::TransformComponent* transform = entry->GetActorPointer()->GetTransformComponent();
        // Both lists get an entry even without a transform; skipping one would shift the indices
        // that SetCameraPosition relies on.
        initialTransforms.push_back(transform ? transform->GetWorldTransform() : Matrix4::identity());
        initialPositions.push_back(transform ? transform->GetWorldPosition() : Vector3(0.0f, 0.0f, 0.0f));
    }
}

void SkydomeComponent::SetCameraPosition(Vector3 camera) const
{
    QX_FAIL_NOT_FINITE(g_Warn, camera.getX(), camera.getY(), camera.getZ());
    for (size_t i = 0; i < meshes.size(); ++i) {
        cs::Actor* actor = meshes[i] ? meshes[i]->GetActorPointer() : nullptr;
        cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
        if (!transform)
            continue;
        const Vector3& start = initialPositions[i];
        // With a start of (10, 5, -20) and a camera at (100, 30, 200) the shift is (110, 5, 180).
        // It multiplies from the left, so it moves the mesh along the world axes, on top of the
        // recorded transform and without turning with its rotation.
        const Matrix4 follow = Matrix4::translation(
            Vector3(camera.getX() + start.getX(), start.getY(), camera.getZ() + start.getZ()));
        // The matrix set next is a world placement; world space has to be on first, or it would be
        // taken relative to the parent.
        transform->SetWorldSpace(true, false);
        transform->SetLocalTransform(follow * initialTransforms[i]);
    }
}

}  // namespace track
}  // namespace zarn
