/*
 * Turns a node's record into links to its path, spline and track piece and to its neighbours in
 * the path graph. The scene's deserializer creates the node through the registered type and then
 * fills it through Deserialize, which calls LoadData. That reads the own-path neighbours and the
 * nodes on other paths first, then joins them into one list for each direction.
 */
#include "zarn/track/PathNodeComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackRecord.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

}  // namespace

PathNodeComponent::PathNodeComponent() {}

PathNodeComponent::~PathNodeComponent() {}

const cs::ComponentType* PathNodeComponent::Type()
{
    return cs::DefineComponentType<PathNodeComponent>(L"PathNodeComponent", Component::Type(), &Create,
                                                      &Deserialize);
}

const cs::ComponentType* PathNodeComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> PathNodeComponent::Create()
{
    return cs::component_ptr<cs::Component>(new PathNodeComponent());
}

void PathNodeComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                    cs::SceneDeserializer& deserializer)
{
    // The cast guards against a component of another type, whose record is then left unread.
    if (const cs::component_ptr<PathNodeComponent> node = cs::component_ptr_cast<PathNodeComponent>(component))
        node->LoadData(deserializer, record);
}

void PathNodeComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    parentPath = lookup.FindComponent<PathComponent>(record.Get<sb::Object>(L"ParentPath"));
    parentSpline = lookup.FindComponent<TrackSplineComponent>(record.Get<sb::Object>(L"ParentSpline"));
    // The culler walks from piece to piece through it.
    parentTrackPiece = lookup.FindComponent<TrackPieceComponent>(record.Get<sb::Object>(L"ParentTrackPiece"));
    nextPathNodeInPath = lookup.FindComponent<PathNodeComponent>(record.Get<sb::Object>(L"NextPathNodeInPath"));
    previousPathNodeInPath =
        lookup.FindComponent<PathNodeComponent>(record.Get<sb::Object>(L"PreviousPathNodeInPath"));
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"OtherNextPathNodes"), otherNextPathNodes);
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"OtherPreviousPathNodes"), otherPreviousPathNodes);

    // An absent neighbour on the own path adds no entry, so the first element of nextPathNodes is
    // the own-path successor only when nextPathNodeInPath is set. Entries from other paths are
    // copied as they are, nulls included, so whoever walks the list must test each one.
    if (nextPathNodeInPath)
        nextPathNodes.push_back(nextPathNodeInPath);
    nextPathNodes.insert(nextPathNodes.end(), otherNextPathNodes.begin(), otherNextPathNodes.end());
    if (previousPathNodeInPath)
        previousPathNodes.push_back(previousPathNodeInPath);
    // Both joined lists are appended to without being cleared: a second LoadData on the same node
    // would enter its neighbours twice.
    previousPathNodes.insert(previousPathNodes.end(), otherPreviousPathNodes.begin(), otherPreviousPathNodes.end());
}

}  // namespace track
}  // namespace zarn
