/*
 * Loads a track piece from its scene record, answers where a position lies on it and settles which
 * road and scenery alternatives survive. LoadData resolves the references and the position box,
 * while the height map comes from the piece's own actor in OnActorAddedToScene. Spline queries
 * compare the projections onto the piece's splines and translate the winner into a path node
 * index. ApplyVisibilityTag then moves or strips meshes through ReplaceMesh, ReplaceSceneryGroup
 * and DeleteSceneryGroup, and measures what is left. It belongs before the first GetSceneryMeshes
 * call, because that list is gathered once and not refreshed. The prop methods simply pass the
 * call on.
 */
#include "zarn/track/TrackPieceComponent.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "general/rendering/MeshUtilities.h"
#include "microedition/m3g/AppearanceBase.h"
#include "microedition/m3g/CompositingMode.h"
#include "microedition/m3g/Mesh.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/m3g/GroupComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/NodeComponent.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Array.h"
#include "qx/serialization/Object.h"
#include "zarn/physics/MeshShapeComponent.h"
#include "zarn/track/HeightMapComponent.h"
#include "zarn/track/PathNodeComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackCollidableComponent.h"
#include "zarn/track/TrackRecord.h"
#include "zarn/track/TrackSplineComponent.h"

namespace zarn {
namespace track {

namespace {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;
using Vectormath::Aos::Vector3;

qx::log::LogBuffer g_Warn("TrackPieceComponent/warn", &qx::log::warn, true, false);

const Vector3 kUnitCenter(0.0f, 0.0f, 0.0f);
const Vector3 kUnitHalfExtents(0.5f, 0.5f, 0.5f);

// Halves away from zero.
float RoundToWhole(float v)
{
    // The sign decides the direction: 2.5 becomes floor(3.0) = 3 and -2.5 becomes ceil(-3.0) = -3.
    // Using floor(v + 0.5) for both would turn -2.5 into -2.
    return v > 0.0f ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
}

Vector3 ReadCorner(const sb::Object& record, const wchar_t* key)
{
    // X and Z are rounded to whole units but Y stays exact, so a corner of (49.98, 1.25, -20.02)
    // reads as (50, 1.25, -20). A coordinate absent from the record counts as 0.
    const sb::Object corner = record.Get<sb::Object>(key);
    return Vector3(RoundToWhole(corner.Get<float>(L"X", 0.0f)), corner.Get<float>(L"Y", 0.0f),
                   RoundToWhole(corner.Get<float>(L"Z", 0.0f)));
}

wchar_t Lower(wchar_t c)
{
    // std::tolower is defined for unsigned char values and EOF, so characters above 255 are
    // returned unchanged instead of being passed to it.
    return c <= 255 ? static_cast<wchar_t>(std::tolower(static_cast<int>(c))) : c;
}

// Only the name is lowered, so the prefix has to be given in lower case: "Track_b" starts with
// L"track_", but nothing would ever start with L"Track_". A name shorter than the prefix fails on
// the size test before it is indexed.
bool StartsWith(const qx::String& name, const wchar_t* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= name.size() || Lower(name[i]) != prefix[i])
            return false;
    return true;
}

// Compares without regard to case on both sides. An empty tag runs no comparison and so matches
// every name.
bool EndsWith(const qx::String& name, const qx::String& tag)
{
    if (tag.size() > name.size())
        return false;
    // The length test above has to come first: with unsigned sizes, a tag longer than the name
    // would wrap this start index.
    const size_t start = name.size() - tag.size();
    for (size_t i = 0; i < tag.size(); ++i)
        if (Lower(name[start + i]) != Lower(tag[i]))
            return false;
    return true;
}

// The road is always written to the depth buffer, whatever its materials say.
void EnableDepthWrites(const cs::m3g::MeshComponent& road)
{
    ::m3g::Mesh* mesh = road.GetMesh().get();
    if (!mesh)
        return;
    for (int i = 0; i < mesh->GetSubmeshCount(); ++i) {
        ::m3g::AppearanceBase* appearance = mesh->GetAppearance(i);
        if (!appearance)
            continue;
        // A missing mode is created and attached first, because the flag lives on the mode and not
        // on the appearance. An existing mode is changed in place, so any other appearance
        // referring to the same object changes with it.
        if (!appearance->GetCompositingMode()) {
            midp::ReferenceCountedPointer<::m3g::CompositingMode> mode(new ::m3g::CompositingMode());
            appearance->SetCompositingMode(mode.get());
        }
        appearance->GetCompositingMode()->SetDepthWriteEnable(true);
    }
}

}  // namespace

TrackPieceBounds TrackPieceBounds::FromCorners(const Vector3& minimum, const Vector3& maximum)
{
    TrackPieceBounds box;
    // Corners of 0 and 10 on an axis give centre 5 and half extent 5. Inverted corners survive the
    // trip: minimum 10 and maximum 4 give centre 7 and half extent -3, hence minimum 10 and
    // maximum 4 again, which is what lets LoadData detect them afterwards.
    box.center = minimum + (maximum - minimum) * 0.5f;
    box.halfExtents = maximum - box.center;
    box.minimum = box.center - box.halfExtents;
    box.maximum = box.halfExtents + box.center;
    return box;
}

// Starts with a unit box around the origin, from -0.5 to 0.5 on each axis. renderBounds copies
// bounds, which works because bounds is declared earlier in the class; swapping the two members
// would copy an uninitialised box.
TrackPieceComponent::TrackPieceComponent()
    : sceneryMeshesGathered(false),
      noChopper(false),
      bounds(TrackPieceBounds::FromCorners(kUnitCenter - kUnitHalfExtents, kUnitCenter + kUnitHalfExtents)),
      culled(false),
      visited(false),
      renderBounds(bounds)
{
}

TrackPieceComponent::~TrackPieceComponent() {}

const cs::ComponentType* TrackPieceComponent::Type()
{
    return cs::DefineComponentType<TrackPieceComponent>(L"TrackPieceComponent", Component::Type(), &Create,
                                                        &Deserialize);
}

const cs::ComponentType* TrackPieceComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> TrackPieceComponent::Create()
{
    return cs::component_ptr<cs::Component>(new TrackPieceComponent());
}

void TrackPieceComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                      cs::SceneDeserializer& deserializer)
{
    // The cast yields null for a component of another type, and the record is then ignored.
    if (const cs::component_ptr<TrackPieceComponent> piece = cs::component_ptr_cast<TrackPieceComponent>(component))
        piece->LoadData(deserializer, record);
}

void TrackPieceComponent::OnActorAddedToScene(cs::Scene* /*scene*/)
{
    // Without a height map on the actor this stays null and GetHeight answers false.
    heightMap = GetComponent<HeightMapComponent>();
}

void TrackPieceComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    prefabName = record.Get<qx::String>(L"PrefabName", qx::String());
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"PathNodesArray"), pathNodes);
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"Splines"), splines);
    mesh = lookup.FindComponent<cs::m3g::MeshComponent>(record.Get<sb::Object>(L"Mesh"));
    if (mesh)
        EnableDepthWrites(*mesh);
    sceneryGroup = lookup.FindComponent<cs::m3g::NodeComponent>(record.Get<sb::Object>(L"SceneryGroup"));

    // The ground mesh may hang below the scenery group instead of the piece.
    boost::shared_ptr<cs::Actor> ground;
    if (cs::Actor* self = GetActorPointer())
        ground = self->FindRelativeActor(L"collision_ground/mesh");
    // A ground mesh below the scenery group takes precedence. The one found under the piece is
    // replaced only when the lookup below the group succeeds, so it remains the fallback if that
    // group has a collision_ground child without a mesh.
    if (sceneryGroup && sceneryGroup->GetActorPointer() &&
        sceneryGroup->GetActorPointer()->FindChild(L"collision_ground")) {
        if (boost::shared_ptr<cs::Actor> below =
                sceneryGroup->GetActorPointer()->FindRelativeActor(L"collision_ground/mesh"))
            ground = below;
    }
    if (ground)
        groundMeshShape = cs::component_ptr_cast<physics::MeshShapeComponent>(
            ground->GetComponent(physics::MeshShapeComponent::Type()));

    noChopper = record.Get<bool>(L"NoChopper", false);
    // Emptied first, so that props from an earlier load cannot stay in the list and be driven
    // along with the new ones.
    trackCollidables.clear();
    ReadTrackReferences(lookup, record.Get<sb::Array>(L"TrackCollidables"), trackCollidables);
    // Only the box for position queries is set here. renderBounds keeps its previous value until
    // ApplyVisibilityTag measures the remaining meshes.
    bounds = TrackPieceBounds::FromCorners(ReadCorner(record, L"MinBounds"), ReadCorner(record, L"MaxBounds"));
    // The corners stay as the data gives them (an authored box is never
    // sorted), but a piece whose box is inverted across the road holds no
    // position: no height or containing-piece query finds it.
    if (bounds.maximum.getX() < bounds.minimum.getX() || bounds.maximum.getZ() < bounds.minimum.getZ())
        QX_LOG(g_Warn) << "LoadData: " << GetDebugID() << " MinBounds (" << bounds.minimum.getX() << ", "
                       << bounds.minimum.getZ() << ") lies beyond MaxBounds (" << bounds.maximum.getX() << ", "
                       << bounds.maximum.getZ() << "); the piece holds no position\n";
}

bool TrackPieceComponent::GetHeight(const Vector3& position, float& height) const
{
    // Without a height map the output argument is left untouched, so the caller must test the
    // result before using height.
    return heightMap && heightMap->get(position, height);
}

TrackSplinePointInfo TrackPieceComponent::CalculateSplinePointInfo(const Vector3& position, int& pathIndex) const
{
    TrackSplinePointInfo best = TrackSplinePointInfo::Zero();
    // The flag lets the first usable spline win whatever its offset. The zeroed default has offset
    // 0, and no real offset could be smaller than that.
    bool found = false;
    pathIndex = 0;
    for (const cs::component_ptr<TrackSplineComponent>& spline : splines) {
        if (!spline)
            continue;
        const TrackSplinePointInfo info = spline->CalculateSplineInfo(position);
        // Sides do not matter, only the size of the offset. With offsets 3, -1.5 and 1.5 the
        // second spline replaces the first, and the third loses because the comparison is strict.
        if (!found || std::fabs(info.coordinate.offset) < std::fabs(best.coordinate.offset)) {
            best = info;
            found = true;
            pathIndex = FindPathIndexFromSpline(spline);
        }
    }
    return best;
}

TrackSplinePointInfo TrackPieceComponent::CalculateSplinePointInfo(const Vector3& position) const
{
    int pathIndex = 0;
    return CalculateSplinePointInfo(position, pathIndex);
}

// Matches by identity of the spline object. The result 0 means either the first node or no match,
// so for a piece with empty pathNodes it is not a valid index.
int TrackPieceComponent::FindPathIndexFromSpline(const cs::component_ptr<TrackSplineComponent>& spline) const
{
    for (size_t i = 0; i < pathNodes.size(); ++i)
        if (pathNodes[i] && pathNodes[i]->parentSpline.get() == spline.get())
            return static_cast<int>(i);
    return 0;
}

const TrackPieceComponent::MeshList& TrackPieceComponent::GetSceneryMeshes()
{
    // A flag is tested, not the list's emptiness, so a piece without scenery does not repeat the
    // walk on each call. Replacing the scenery group does not reset it.
    if (!sceneryMeshesGathered) {
        if (sceneryGroup && sceneryGroup->GetActorPointer()) {
            cs::Actor* actor = sceneryGroup->GetActorPointer();
            actor->GetComponentsInChildren<cs::m3g::MeshComponent>(actor->shared_from_this(), sceneryMeshes);
        }
        sceneryMeshesGathered = true;
    }
    return sceneryMeshes;
}

void TrackPieceComponent::DeleteSceneryGroup(cs::m3g::NodeComponent* node)
{
    // Null is an accepted input: ApplyVisibilityTag passes it on for a scenery child that has no
    // node component.
    if (!node || !node->GetActorPointer())
        return;
    // Shared by every piece and kept between calls: repeated deletions at
    // load allocate nothing once it has grown. Loader thread only.
    static MeshList s_Doomed;
    cs::Actor* actor = node->GetActorPointer();
    // The meshes are gathered before any is removed, so the walk does not run over component lists
    // that are changing. The actors themselves stay in place.
    actor->GetComponentsInChildren<cs::m3g::MeshComponent>(actor->shared_from_this(), s_Doomed);
    for (const cs::component_ptr<cs::m3g::MeshComponent>& doomed : s_Doomed)
        if (doomed && doomed->GetActorPointer())
            doomed->GetActorPointer()->RemoveComponent(doomed.get());
    // Emptied at once so that the static list does not hold on to the removed components until the
    // next call.
    s_Doomed.clear();
}

void TrackPieceComponent::ReplaceMesh(cs::m3g::MeshComponent* donor)
{
    // The test against the piece's own mesh matters: a road donating to itself would be removed
    // from its actor by the lines below.
    if (!donor || !mesh || donor == mesh.get())
        return;
    // The mesh has to be taken before the donor is removed, as the donor may not outlive its
    // removal.
    mesh->TakeMesh(*donor);
    if (cs::Actor* actor = donor->GetActorPointer())
        actor->RemoveComponent(donor);
}

void TrackPieceComponent::ReplaceSceneryGroup(cs::m3g::NodeComponent* node)
{
    // Stripping the group that stays would leave the piece without scenery.
    if (sceneryGroup && sceneryGroup.get() != node)
        DeleteSceneryGroup(sceneryGroup.get());
    // The raw pointer is turned back into a counted one by asking the node for its component. A
    // null node leaves the piece with no scenery group.
    sceneryGroup = node ? cs::component_ptr_cast<cs::m3g::NodeComponent>(node->GetComponent<cs::m3g::NodeComponent>())
                        : cs::component_ptr<cs::m3g::NodeComponent>();
}

// With the tag "_b" and the children track_a, track_b, scen_a and scen_b, the mesh of track_b
// moves into the piece's road, scen_b becomes the scenery group, and track_a and scen_a lose their
// meshes. If several scenery children match, the last one stays, since each replacement strips the
// one before.
void TrackPieceComponent::ApplyVisibilityTag(const qx::String& tag)
{
    cs::Actor* self = GetActorPointer();
    if (!self)
        return;
    // Copied: stripping components does not touch the child list, but the
    // walk should not depend on it.
    const cs::Actor::ChildList children = self->GetChildren();
    for (const boost::shared_ptr<cs::Actor>& child : children) {
        // Children with a group component are left alone, whatever their names say.
        if (!child || child->GetGroupComponent())
            continue;
        const qx::String& name = child->GetName();
        const bool matches = EndsWith(name, tag);
        if (StartsWith(name, L"track_")) {
            // An alternative road is one mesh on the alternative's only child.
            if (child->GetChildren().size() != 1)
                continue;
            const boost::shared_ptr<cs::Actor>& holder = child->GetChildren().front();
            const cs::component_ptr<cs::m3g::MeshComponent> road =
                holder ? cs::component_ptr_cast<cs::m3g::MeshComponent>(
                             holder->GetComponent(cs::m3g::MeshComponent::Type()))
                       : cs::component_ptr<cs::m3g::MeshComponent>();
            if (!road)
                continue;
            if (matches)
                ReplaceMesh(road.get());
            else
                holder->RemoveComponent(road.get());
        } else if (StartsWith(name, L"scen_")) {
            const cs::component_ptr<cs::m3g::NodeComponent> group =
                cs::component_ptr_cast<cs::m3g::NodeComponent>(child->GetComponent(cs::m3g::NodeComponent::Type()));
            // A group that does not match but is the piece's current one is spared here. It is
            // stripped only when a matching alternative takes its place, so a piece without a
            // match keeps its scenery.
            if (matches)
                ReplaceSceneryGroup(group.get());
            else if (group.get() != sceneryGroup.get())
                DeleteSceneryGroup(group.get());
        }
    }
    Vector3 minimum(0.0f, 0.0f, 0.0f);
    Vector3 maximum(0.0f, 0.0f, 0.0f);
    // Measured last, so that stripped alternatives do not enlarge the box. The result goes to
    // renderBounds alone; the authored bounds stay as loaded.
    general::rendering::MeshUtilities::CalculateBounds(self->shared_from_this(), minimum, maximum);
    renderBounds = TrackPieceBounds::FromCorners(minimum, maximum);
}

StartTrackPieceComponent::StartTrackPieceComponent() {}

StartTrackPieceComponent::~StartTrackPieceComponent() {}

const cs::ComponentType* StartTrackPieceComponent::Type()
{
    return cs::DefineComponentType<StartTrackPieceComponent>(L"StartTrackPieceComponent", Component::Type(), &Create,
                                                             &Deserialize);
}

const cs::ComponentType* StartTrackPieceComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> StartTrackPieceComponent::Create()
{
    return cs::component_ptr<cs::Component>(new StartTrackPieceComponent());
}

// Empty because the type has no data to read, yet its definition above still takes a deserialize
// function.
void StartTrackPieceComponent::Deserialize(const cs::component_ptr<cs::Component>& /*component*/,
                                           const sb::Object& /*record*/, cs::SceneDeserializer& /*deserializer*/)
{
}

void TrackPieceComponent::UpdateTrackCollidableVisibilties()
{
    for (const cs::component_ptr<physics::TrackCollidableComponent>& prop : trackCollidables)
        if (prop)
            prop->UpdateVisibility();
}

void TrackPieceComponent::ResetTrackCollidables()
{
    for (const cs::component_ptr<physics::TrackCollidableComponent>& prop : trackCollidables)
        if (prop)
            prop->Reset();
}

void TrackPieceComponent::SnapTrackCollidablesToTrack(const boost::shared_ptr<track::IRaceScene>& scene)
{
    // A prop without an actor is skipped as well, since snapping works on the actor and not on the
    // component.
    for (const cs::component_ptr<physics::TrackCollidableComponent>& prop : trackCollidables)
        if (prop && prop->GetActor())
            SpecialObjectManager::SnapToTrack(prop->GetActor(), scene);
}

}  // namespace track
}  // namespace zarn
