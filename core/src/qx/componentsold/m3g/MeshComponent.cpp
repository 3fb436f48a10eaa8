/*
 * Gives an actor a drawable mesh, either built from a scene record or shared from another
 * component, and holds it twice: as a typed mesh here and as the base class's node. The mesh has
 * to be in place when the actor enters its scene, because entry is when the component registers
 * for drawing and when the mirroring test may replace the mesh's appearances. One flag records
 * which culling the current mesh holds, so it has to change together with the mesh.
 */
#include "qx/componentsold/m3g/MeshComponent.h"

#include <vector>

#include "microedition/m3g/Appearance.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/IndexBuffer.h"
#include "microedition/m3g/PolygonMode.h"
#include "microedition/m3g/VertexBuffer.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/M3GArray.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "vectormath/Determinant3x3.h"

namespace qx {
namespace componentsold {
namespace m3g {

MeshComponent::MeshComponent() : m_CullingSwapped(false) {}

MeshComponent::MeshComponent(const midp::ReferenceCountedPointer<::m3g::Mesh>& mesh)
    : NodeComponent(midp::ReferenceCountedPointer<::m3g::Node>(mesh.get())), m_Mesh(mesh), m_CullingSwapped(false)
{
}

MeshComponent::~MeshComponent() {}

const ComponentType* MeshComponent::Type()
{
    return DefineComponentType<MeshComponent>(L"MeshComponent", NodeComponent::Type(), &Create, &Deserialize);
}

const ComponentType* MeshComponent::GetType() const
{
    return Type();
}

component_ptr<Component> MeshComponent::Create()
{
    return component_ptr<Component>(new MeshComponent());
}

void MeshComponent::Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                                SceneDeserializer& deserializer)
{
    component_ptr<MeshComponent> mesh = component_ptr_cast<MeshComponent>(component);
    if (mesh)
        mesh->LoadData(deserializer, record);
}

int32_t MeshComponent::GetDeserializePriority() const
{
    return kDeserializePriority;
}

// Both pointers change together so that the base class's node and m_Mesh stay the same object. The
// flag is cleared because a new mesh is taken to hold its original culling. Neither the scene's
// list nor the actor's transform is told here.
void MeshComponent::SetMesh(const midp::ReferenceCountedPointer<::m3g::Mesh>& mesh)
{
    m_Mesh = mesh;
    SetNode(midp::ReferenceCountedPointer<::m3g::Node>(mesh.get()));
    m_CullingSwapped = false;
}

void MeshComponent::TakeMesh(const MeshComponent& donor)
{
    if (&donor == this)
        return;
    SetMesh(donor.m_Mesh);
    // Has to follow SetMesh, which clears the flag. If the donor's mesh was already swapped, a
    // lost flag would make the next scene entry of a mirroring actor swap it back.
    m_CullingSwapped = donor.m_CullingSwapped;
    // The actor places the node it draws.
    Actor* actor = GetActorPointer();
    if (transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr)
        transform->OverrideNode(GetNode());
}

void MeshComponent::LoadData(ISceneLookup& lookup, const serialization::Object& record)
{
    AssetCollection& assets = lookup.GetAssetCollection();

    // Missing records are not looked up at all: an empty asset names no file.
    const serialization::Object vertexRecord = record.Get<serialization::Object>(L"VertexBuffer");
    AssetCollection::ObjectPtr vertexObject;
    if (!vertexRecord.IsNull())
        vertexObject = assets.GetM3GObject(vertexRecord);
    ::m3g::VertexBuffer* vertices = dynamic_cast<::m3g::VertexBuffer*>(vertexObject.get());

    const serialization::Array indexRecords = record.Get<serialization::Array>(L"IndexBuffers");
    const serialization::Array appearanceRecords = record.Get<serialization::Array>(L"Appearances");
    const AssetCollection::ObjectList indexObjects =
        indexRecords.IsNull() ? AssetCollection::ObjectList() : assets.GetM3GObjectArray(indexRecords);
    const AssetCollection::ObjectList appearanceObjects =
        appearanceRecords.IsNull() ? AssetCollection::ObjectList() : assets.GetM3GObjectArray(appearanceRecords);

    // The lists keep the objects alive while the mesh takes its references.
    midp::array<::m3g::IndexBuffer*> indices = m3g_array<::m3g::IndexBuffer>(indexObjects);
    // Unusable entries become null instead of being dropped, so index buffer i still pairs with
    // appearance i: three objects with a wrong second one give first, null, third.
    midp::array<::m3g::Appearance*> appearances = m3g_array<::m3g::Appearance>(appearanceObjects);
    SetMesh(midp::ReferenceCountedPointer<::m3g::Mesh>(new ::m3g::Mesh(vertices, indices, appearances)));
}

void MeshComponent::OnActorAddedToScene(Scene* scene)
{
    NodeComponent::OnActorAddedToScene(scene);
    if (!m_Mesh || !scene)
        return;
    scene->AddMeshToScene(this);

    Actor* actor = GetActorPointer();
    transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    if (!transform)
        return;
    // An odd number of negative scale axes reverses the triangle winding and makes the determinant
    // negative: scale (-1, 1, 1) gives -1 and counts as mirrored, (-1, -1, 1) gives 1 and does
    // not. A zero determinant counts as not mirrored.
    const bool mirrored = Vectormath::Aos::determinant3x3(transform->GetWorldTransform()) < 0.0f;
    // Swapping is its own undo for the cullings that matter, so a component
    // that enters a scene again swaps only when its mirroring changed.
    if (mirrored != m_CullingSwapped) {
        SwapCulling();
        m_CullingSwapped = mirrored;
    }
}

// Needs m_Mesh to be set, which scene entry checks first. Each appearance is duplicated before it
// changes because other meshes may use the same one.
void MeshComponent::SwapCulling()
{
    for (int i = 0; i < m_Mesh->GetSubmeshCount(); ++i) {
        ::m3g::AppearanceBase* source = m_Mesh->GetAppearance(i);
        midp::ReferenceCountedPointer<::m3g::AppearanceBase> copy(
            source ? static_cast<::m3g::AppearanceBase*>(source->Duplicate()) : new ::m3g::Appearance());

        ::m3g::PolygonMode* mode = copy->GetPolygonMode();
        // No polygon mode means M3G's default of culling back faces, so the swapped state is an
        // explicit CULL_FRONT. A second swap turns that into an explicit CULL_BACK, which culls as
        // the default did. CULL_NONE matches neither branch and keeps its mode, as there is no
        // side to exchange.
        if (!mode) {
            midp::ReferenceCountedPointer<::m3g::PolygonMode> front(new ::m3g::PolygonMode());
            front->SetCulling(::m3g::PolygonMode::CULL_FRONT);
            copy->SetPolygonMode(front.get());
        } else if (mode->GetCulling() != ::m3g::PolygonMode::CULL_NONE) {
            // The polygon mode is shared by the appearances of other actors:
            // the swap goes into a copy of its own.
            midp::ReferenceCountedPointer<::m3g::PolygonMode> swapped(
                static_cast<::m3g::PolygonMode*>(mode->Duplicate()));
            swapped->SetCulling(mode->GetCulling() == ::m3g::PolygonMode::CULL_BACK ? ::m3g::PolygonMode::CULL_FRONT
                                                                                    : ::m3g::PolygonMode::CULL_BACK);
            copy->SetPolygonMode(swapped.get());
        }
        m_Mesh->SetAppearanceBase(i, copy.get());
    }
}

// The swapped appearances and their flag stay as they are, so a later entry can compare them with
// the actor's mirroring at that time.
void MeshComponent::OnRemovedFromScene(Scene* scene)
{
    if (scene)
        scene->RemoveMeshFromScene(this);
}

}  // namespace m3g
}  // namespace componentsold
}  // namespace qx
