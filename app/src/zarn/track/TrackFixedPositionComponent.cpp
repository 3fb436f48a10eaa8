/*
 * Holds a path together with a distance and an offset, and turns them into a point by asking the
 * path at each call. The three values come either from the constructor or, for a marker in the
 * scene data, from Create followed by Deserialize, which hands the record to LoadData. Nothing is
 * cached, so a change to the public fields shows in the next query.
 */
#include "zarn/track/TrackFixedPositionComponent.h"

#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackRecord.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

qx::log::LogBuffer g_Warn("TrackFixedPositionComponent/warn", &qx::log::warn, true, false);

}  // namespace

TrackFixedPositionComponent::TrackFixedPositionComponent() : distance(0.0f), offset(0.0f) {}

// The values are stored as given, so the caller must pass finite ones; only LoadData filters them.
TrackFixedPositionComponent::TrackFixedPositionComponent(const cs::component_ptr<PathComponent>& onPath,
                                                         float atDistance, float atOffset)
    : path(onPath), distance(atDistance), offset(atOffset)
{
}

TrackFixedPositionComponent::~TrackFixedPositionComponent() {}

const cs::ComponentType* TrackFixedPositionComponent::Type()
{
    return cs::DefineComponentType<TrackFixedPositionComponent>(L"TrackFixedPositionComponent", Component::Type(),
                                                                &Create, &Deserialize);
}

const cs::ComponentType* TrackFixedPositionComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackFixedPositionComponent::Create()
{
    // The new marker sits at distance 0 and offset 0 with no path until LoadData has run, and
    // answers with the zero point until then.
    return cs::component_ptr<cs::Component>(new TrackFixedPositionComponent());
}

void TrackFixedPositionComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                              const sb::Object& record, cs::SceneDeserializer& deserializer)
{
    // A component of another type fails the cast and is left alone.
    if (const cs::component_ptr<TrackFixedPositionComponent> position =
            cs::component_ptr_cast<TrackFixedPositionComponent>(component))
        position->LoadData(deserializer, record);
}

void TrackFixedPositionComponent::OnActorAddedToScene(cs::Scene* scene)
{
    Component::OnActorAddedToScene(scene);
}

void TrackFixedPositionComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    offset = ReadTrackFloat(record, L"Offset", g_Warn, "TrackFixedPositionComponent");
    distance = ReadTrackFloat(record, L"Distance", g_Warn, "TrackFixedPositionComponent");
    // The record holds a reference to the path rather than the path itself, so it takes the scene
    // lookup to resolve it.
    path = lookup.FindComponent<PathComponent>(record.Get<sb::Object>(L"PathComponent"));
}

float TrackFixedPositionComponent::GetDistance() const
{
    return distance;
}

TrackSplinePointInfo TrackFixedPositionComponent::GetSplinePointInfo() const
{
    // A marker with distance 120 and offset -2 asks its path for (120, -2); any wrapping happens
    // there, and GetDistance still returns 120.
    return path ? path->GetSplinePointInfo(TrackSplineCoordinate(distance, offset)) : TrackSplinePointInfo::Zero();
}

}  // namespace track
}  // namespace zarn
