/*
 * Answers road heights in world space for one track piece by moving the query point into the
 * piece's local space and asking its grid. LoadData reads the file and section names, and Load,
 * which must come after it, uses them to fetch the grid. OnActorAddedToScene supplies the
 * transform; get refuses queries until both grid and transform are there.
 */
#include "zarn/track/HeightMapComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/serialization/Object.h"
#include "vectormath/Vector4.h"
#include "zarn/track/HeightMapLoader.h"
#include "zarn/track/HeightMapResource.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

}  // namespace

HeightMapComponent::HeightMapComponent() : m_InverseWorld(Vectormath::Aos::Matrix4::identity()) {}

HeightMapComponent::~HeightMapComponent() {}

const cs::ComponentType* HeightMapComponent::Type()
{
    return cs::DefineComponentType<HeightMapComponent>(L"HeightMapComponent", Component::Type(), &Create,
                                                       &Deserialize);
}

const cs::ComponentType* HeightMapComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> HeightMapComponent::Create()
{
    return cs::component_ptr<cs::Component>(new HeightMapComponent());
}

void HeightMapComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                     cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<HeightMapComponent> map = cs::component_ptr_cast<HeightMapComponent>(component))
        map->LoadData(deserializer, record);
}

void HeightMapComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    m_Transform = GetComponent<cs::transforms::TransformComponent>();
    // Inverted once here, so that a query costs a matrix product and not an inversion as well.
    if (m_Transform)
        m_InverseWorld = Vectormath::Aos::inverse(m_Transform->GetWorldTransform());
}

void HeightMapComponent::LoadData(cs::ISceneLookup& /*lookup*/, const sb::Object& record)
{
    asset = record.Get<qx::String>(L"Asset", qx::String());
    sectionPath = record.Get<qx::String>(L"SectionPath", qx::String());
}

void HeightMapComponent::Load(HeightMapLoader& loader)
{
    m_Resource = loader.Load(asset, sectionPath);
}

bool HeightMapComponent::get(const Vectormath::Aos::Vector3& worldPosition, float& height) const
{
    if (!m_Resource || !m_Transform)
        return false;
    // The fourth component of 1 makes the product apply the matrix's translation; with 0 the point
    // would not be moved relative to the piece's origin.
    const Vectormath::Aos::Vector4 local =
        m_InverseWorld *
        Vectormath::Aos::Vector4(worldPosition.getX(), worldPosition.getY(), worldPosition.getZ(), 1.0f);
    float localHeight = 0.0f;
    if (!m_Resource->get(Vectormath::Aos::Vector3(local.getX(), local.getY(), local.getZ()), localHeight))
        return false;
    // The grid's height is relative to the piece, so its Y translation is added back: a local
    // height of 2 on a piece placed at Y 10 gives 12.
    height = localHeight + m_Transform->GetWorldTransform().getTranslation().getY();
    return true;
}

}  // namespace track
}  // namespace zarn
