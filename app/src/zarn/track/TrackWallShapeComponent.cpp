/*
 * Collects references to wall meshes while the scene loads and turns them into a single triangle
 * mesh once the actor joins the scene. LoadData has to come before OnActorAddedToScene, which
 * builds from the list it filled.
 */
#include "zarn/track/TrackWallShapeComponent.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/physics/MeshShapeComponent.h"

namespace zarn {
namespace track {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

TrackWallShapeComponent::TrackWallShapeComponent() {}

TrackWallShapeComponent::~TrackWallShapeComponent() {}

const cs::ComponentType* TrackWallShapeComponent::Type()
{
    // The registered name is not the class name, so a search for the class name will not find the
    // string used here.
    return cs::DefineComponentType<TrackWallShapeComponent>(L"WallShapeComponent", cs::Component::Type(), &Create,
                                                            &Deserialize);
}

const cs::ComponentType* TrackWallShapeComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackWallShapeComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackWallShapeComponent());
}

void TrackWallShapeComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                          cs::SceneDeserializer& deserializer)
{
    const cs::component_ptr<TrackWallShapeComponent> walls = cs::component_ptr_cast<TrackWallShapeComponent>(component);
    if (walls)
        walls->LoadData(deserializer, record);
}

// Only an empty list leaves triangleMeshShape null. A list holding nothing but null references is
// not empty and is still passed on to the build.
void TrackWallShapeComponent::OnActorAddedToScene(cs::Scene*)
{
    if (!wallMeshShapes.empty())
        BuildInternalTriangleMeshShape(wallMeshShapes);
}

void TrackWallShapeComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    const sb::Array shapes = record.Get<sb::Array>(L"WallMeshShapes");
    for (int i = 0; i < shapes.Size(); ++i)
        wallMeshShapes.push_back(lookup.FindComponent<physics::MeshShapeComponent>(shapes.Get<sb::Object>(i)));
}

void TrackWallShapeComponent::BuildInternalTriangleMeshShape(
    const physics::TriangleMeshShape::MeshShapeList& meshShapes)
{
    // The new mesh is constructed before the pointer is replaced. Anyone who still shares the
    // previous mesh keeps it alive and does not see the new one.
    triangleMeshShape = boost::make_shared<physics::TriangleMeshShape>(meshShapes);
}

}  // namespace track
}  // namespace zarn
