/*
 * Fills a component with the vertex buffer, index buffers and material names of a mesh, either
 * from a scene record or piece by piece from code. The component type carries Create and
 * Deserialize, and Deserialize passes the record on to LoadData, which resolves its asset
 * references through the scene lookup. Nothing is computed from the geometry here; the getters
 * hand the stored buffers to whoever bakes them.
 */
#include "zarn/physics/MeshShapeComponent.h"

#include "qx/componentsold/AssetCollection.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "qx/componentsold/SceneDeserializer.h"

namespace zarn {
namespace physics {

using qx::componentsold::Component;
using qx::componentsold::ComponentType;
using qx::componentsold::component_ptr;
namespace sb = qx::serialization;

MeshShapeComponent::MeshShapeComponent() {}

MeshShapeComponent::~MeshShapeComponent() {}

const ComponentType* MeshShapeComponent::Type()
{
    return qx::componentsold::DefineComponentType<MeshShapeComponent>(L"MeshShapeComponent", Component::Type(),
                                                                      &Create, &Deserialize);
}

const ComponentType* MeshShapeComponent::GetType() const
{
    return Type();
}

component_ptr<Component> MeshShapeComponent::Create()
{
    return component_ptr<Component>(new MeshShapeComponent());
}

void MeshShapeComponent::Deserialize(const component_ptr<Component>& component, const sb::Object& record,
                                     qx::componentsold::SceneDeserializer& deserializer)
{
    // A null result from the cast leaves the record unread.
    component_ptr<MeshShapeComponent> shape = qx::componentsold::component_ptr_cast<MeshShapeComponent>(component);
    if (shape)
        shape->LoadData(deserializer, record);
}

void MeshShapeComponent::OnActorAddedToScene(qx::componentsold::Scene*)
{
    // The mesh collider that names this shape does the work.
}

void MeshShapeComponent::LoadData(qx::componentsold::ISceneLookup& lookup, const sb::Object& record)
{
    qx::componentsold::AssetCollection& assets = lookup.GetAssetCollection();

    const qx::componentsold::AssetCollection::ObjectPtr vertices =
        assets.GetM3GObject(record.Get<sb::Object>(L"VertexBuffer"));
    // The cast gives null both for a missing object and for one of another kind, so a bad
    // reference replaces any earlier buffer with an empty pointer.
    m_VertexBuffer = dynamic_cast<m3g::VertexBuffer*>(vertices.get());

    const qx::componentsold::AssetCollection::ObjectList indices =
        assets.GetM3GObjectArray(record.Get<sb::Array>(L"IndexBuffers"));
    // Found buffers are appended to those already held, in the order of the record; the list is
    // not cleared first.
    for (const qx::componentsold::AssetCollection::ObjectPtr& object : indices) {
        if (m3g::IndexBuffer* buffer = dynamic_cast<m3g::IndexBuffer*>(object.get()))
            m_IndexBuffers.push_back(IndexBufferPtr(buffer));
    }

    const sb::Array names = record.Get<sb::Array>(L"MaterialNames");
    for (int i = 0; i < names.Size(); ++i)
        m_MaterialNames.push_back(names.Get<sb::Object>(i).Get<qx::String>(L"Name"));
}

void MeshShapeComponent::AddIndexBuffer(const IndexBufferPtr& buffer, const qx::String& materialName)
{
    // Both lists grow together, so the name added here has the same position as its buffer.
    m_IndexBuffers.push_back(buffer);
    m_MaterialNames.push_back(materialName);
}

}  // namespace physics
}  // namespace zarn
