/*
 * Answers questions about a world position by finding a track piece in a spatial index and passing
 * the position on to it. LoadData collects the pieces and paths, and OnActorAddedToScene then
 * builds the index from the pieces' bounds, so loading has to come first. Until the index exists,
 * queries report a miss as false, null or a zero value. Height asks for a piece that contains the
 * position, while the spline and piece queries take the nearest one. The remaining operations are
 * mostly passed on to the pieces or paths in turn.
 */
#include "zarn/track/TrackComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/physics/GroundColliderComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SkydomeComponent.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackRecord.h"
#include "zarn/track/TrackWallShapeComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Fatal("Track/TrackComponent/fatal", &qx::log::fatal, true, false);
qx::log::LogBuffer g_Warn("TrackComponent/warn", &qx::log::warn, true, false);

}  // namespace

TrackComponent::TrackComponent() : looped(false) {}

TrackComponent::~TrackComponent() {}

const cs::ComponentType* TrackComponent::Type()
{
    return cs::DefineComponentType<TrackComponent>(L"TrackComponent", Component::Type(), &Create, &Deserialize);
}

const cs::ComponentType* TrackComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackComponent());
}

void TrackComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                 cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<TrackComponent> track = cs::component_ptr_cast<TrackComponent>(component))
        track->LoadData(deserializer, record);
}

void TrackComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    // Every piece operation (the index, the tag, the queries) expects each
    // entry to name a piece, so a reference that names none is dropped.
    orvostl::vector<cs::component_ptr<TrackPieceComponent>> named;
    // Read into a temporary list so that empty references can be filtered out. Data naming A,
    // nothing, C yields the pieces A, C, so an index into pieces may differ from the one in the
    // data; the warning gives the data's index.
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"TrackPieces"), named);
    for (size_t i = 0; i < named.size(); ++i) {
        if (named[i])
            pieces.push_back(named[i]);
        else
            QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " TrackPieces[" << i
                           << "] names no track piece; left out";
    }
    // Added ahead of the other paths so that the main path comes first. It is stored even when the
    // lookup finds nothing, so code walking the paths has to expect null entries.
    paths.push_back(lookup.FindComponent<PathComponent>(record.Get<sb::Object>(L"MainPath")));
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"Paths"), paths);
    skydome = lookup.FindComponent<SkydomeComponent>(record.Get<sb::Object>(L"Skydome"));
    looped = record.Get<bool>(L"Looped", false);
}

void TrackComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    // A new index each time keeps a second call from entering the pieces twice. It is built before
    // the actor test because the position queries need only the pieces.
    pieceIndex = boost::shared_ptr<PieceIndex>(new PieceIndex());
    for (const cs::component_ptr<TrackPieceComponent>& piece : pieces)
        pieceIndex->Add(piece->bounds.minimum, piece->bounds.maximum, piece);

    cs::Actor* self = GetActorPointer();
    if (!self)
        return;
    wallShape = GetComponent<TrackWallShapeComponent>();
    fog = GetComponent<FogComponent>();
    // The ground collider sits on a child actor, not on the track's own; without that child
    // groundCollider is left as it was.
    if (const boost::shared_ptr<cs::Actor> ground = self->FindChild(L"ground_collider"))
        groundCollider = cs::component_ptr_cast<physics::GroundColliderComponent>(
            ground->GetComponent(physics::GroundColliderComponent::Type()));
}

// Null covers both a missing index and a search without a result, so callers need just one test.
const TrackComponent::PieceIndex::Entry* TrackComponent::InternalFindNearest(const Vector3& position) const
{
    return pieceIndex ? pieceIndex->FindNearest(position) : nullptr;
}

// On false, piece keeps the value the caller gave it.
bool TrackComponent::GetTrackPieceComponent(const Vector3& position,
                                            cs::component_ptr<TrackPieceComponent>& piece) const
{
    const PieceIndex::Entry* entry = InternalFindNearest(position);
    if (!entry)
        return false;
    piece = entry->item;
    return true;
}

// Same search, but the caller gets a plain pointer that holds no reference to the piece.
bool TrackComponent::GetTrackPieceComponent(const Vector3& position, TrackPieceComponent*& piece) const
{
    const PieceIndex::Entry* entry = InternalFindNearest(position);
    if (!entry)
        return false;
    piece = entry->item.get();
    return true;
}

TrackPieceComponent* TrackComponent::GetTrackPieceComponent(const Vector3& position) const
{
    const PieceIndex::Entry* entry = InternalFindNearest(position);
    return entry ? entry->item.get() : nullptr;
}

// Uses containment, not nearness, so a position outside the bounds of the pieces fails instead of
// taking a height from a neighbour. The piece found may still refuse.
bool TrackComponent::GetHeight(const Vector3& position, float& height) const
{
    const PieceIndex::Entry* entry = pieceIndex ? pieceIndex->FindContaining(position) : nullptr;
    return entry && entry->item && entry->item->GetHeight(position, height);
}

// Computes the full point info and keeps one part, so a caller needing more should call
// GetSplinePointInfo once.
TrackSplineCoordinate TrackComponent::GetSplineCoordinate(const Vector3& position) const
{
    return GetSplinePointInfo(position).coordinate;
}

TrackSplinePointInfo TrackComponent::GetSplinePointInfo(const Vector3& position) const
{
    const PieceIndex::Entry* entry = InternalFindNearest(position);
    // The zero value does not tell a miss from a computed result; Project does, through its return
    // value.
    if (!entry || !entry->item)
        return TrackSplinePointInfo::Zero();
    return entry->item->CalculateSplinePointInfo(position);
}

// Gets the piece, the spline point and the path node from one search, so they agree with each
// other. On false, placement is untouched.
bool TrackComponent::Project(const Vector3& position, TrackPlacement& placement) const
{
    const PieceIndex::Entry* entry = InternalFindNearest(position);
    if (!entry || !entry->item)
        return false;
    TrackPieceComponent* piece = entry->item.get();
    int pathIndex = 0;
    placement.piece = piece;
    placement.pointInfo = piece->CalculateSplinePointInfo(position, pathIndex);
    placement.pathIndex = pathIndex;
    // The index reported by the piece is checked before use. With two path nodes, 0 and 1 select a
    // node, while -1 or 2 leave pathNode null although the projection still succeeds, so callers
    // must test it.
    placement.pathNode = pathIndex >= 0 && static_cast<size_t>(pathIndex) < piece->pathNodes.size()
                             ? piece->pathNodes[static_cast<size_t>(pathIndex)]
                             : cs::component_ptr<PathNodeComponent>();
    return true;
}

void TrackComponent::ApplyVisibilityTag(const qx::String& tag)
{
    // Goes without a null test because LoadData keeps only references that name a piece; code that
    // adds to the list must hold to that.
    for (const cs::component_ptr<TrackPieceComponent>& piece : pieces)
        piece->ApplyVisibilityTag(tag);
}

void TrackComponent::ResetTrackCollidables()
{
    for (const cs::component_ptr<TrackPieceComponent>& piece : pieces)
        piece->ResetTrackCollidables();
}

void TrackComponent::SnapTrackCollidablesToTrack(const boost::shared_ptr<track::IRaceScene>& scene)
{
    for (const cs::component_ptr<TrackPieceComponent>& piece : pieces)
        if (piece)
            piece->SnapTrackCollidablesToTrack(scene);
}

void TrackComponent::ApplyEnvironmentVariantToLightNodes(const qx::String& variant)
{
    for (const cs::component_ptr<PathComponent>& path : paths)
        if (path)
            path->ApplyEnvironmentVariantToLightNodes(variant);
}

void TrackComponent::UpdateSkydomePosition(const Vector3& cameraPosition) const
{
    // The skydome is optional, and a track without one ignores the camera.
    if (skydome)
        skydome->SetCameraPosition(cameraPosition);
}

// Nothing here depends on time: the index is built when the actor joins a scene, and the skydome
// moves through UpdateSkydomePosition.
void TrackComponent::Update(const qx::Timestep& /*timestep*/) {}

}  // namespace track
}  // namespace zarn
