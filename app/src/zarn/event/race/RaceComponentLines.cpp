// The race component's services around the track: named lines, prefabs
// placed on the road, respawns, wheel smoke and the HUD's queries.

#include <cmath>

#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "vectormath/Quat.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ChaseCameraController.h"
#include "zarn/car/effects/WheelEffectsComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

// These names are a contract with the assets: the root name is the actor asked for in every prefab
// loaded here, the flare names are looked up under a crossable line, and the smoke name marks a
// car's anchors. Renaming an actor on one side only makes the lookup miss.
const wchar_t* const RaceComponent::kPrefabRootName = L"root";
const wchar_t* const RaceComponent::kLeftFlareName = L"flare1";
const wchar_t* const RaceComponent::kRightFlareName = L"flare2";
const wchar_t* const RaceComponent::kWheelSmokeName = L"wheelsmoke";
const wchar_t* const RaceComponent::kLocalWheelSmokePath = L"/published/cars/effects/local_wheel_smoke.prefabs.sb";
const wchar_t* const RaceComponent::kEnemyWheelSmokePath = L"/published/cars/effects/enemy_wheel_smoke.prefabs.sb";

namespace {

// The tutorial and cinematic states are told apart by their type's name, so
// that this base does not depend on the modes' state classes.
bool IsOfTypeNamed(const cs::ComponentType* type, const wchar_t* name)
{
    // Walking up the parents lets a state derived from the named type match as well; a null type
    // skips the loop and matches nothing.
    for (; type; type = type->GetParent())
        if (type->GetName() == name)
            return true;
    return false;
}

// Sets one flare of a crossable line in the line's own space, where z runs across the road. A line
// without that flare, or a flare without a transform, is left as it is.
void PlaceFlare(const RaceComponent::ActorPtr& line, const wchar_t* name, float edge, bool outside)
{
    const RaceComponent::ActorPtr flare = line->FindChild(qx::String(name));
    if (!flare || !flare->GetTransformComponent())
        return;
    cs::transforms::TransformComponent& transform = *flare->GetTransformComponent();
    // A flare that is not moved keeps the place the prefab gave it, but is still tilted below.
    if (outside)
        transform.SetLocalPosition(Vector3(0.0f, 0.0f, edge));
    // A quaternion holds the sine and cosine of half the angle, so the flare turns about its x
    // axis by twice kFlareHalfTiltRadians.
    transform.SetLocalRotation(Quat(std::sin(RaceComponent::kFlareHalfTiltRadians), 0.0f, 0.0f,
                                    std::cos(RaceComponent::kFlareHalfTiltRadians)));
}

}  // namespace

// The HUD shows in a racing state or in the tutorial, which is matched by type name; before there
// is a current state it stays hidden.
bool RaceComponent::ShouldDrawHUD() const
{
    const StatePtr state = GetCurrentState();
    if (!state)
        return false;
    const cs::ComponentType* type = state->GetType();
    return state->IsRacingState() || IsOfTypeNamed(type, L"TutorialStateComponent");
}

// Needs both a cinematic state and that state's own flag, so an outro shows messages only when its
// state asks for them.
bool RaceComponent::ShouldDrawHUDMessagesInOutro() const
{
    const StatePtr state = GetCurrentState();
    return state && IsOfTypeNamed(state->GetType(), L"CinematicStateComponent") && state->GetShowHUDMessages();
}

// Searches only the scene's root actors, so a line nested under another actor is not found. A null
// scene, an unknown name and a line without a position component all end in the same warning and a
// null result.
RaceComponent::TrackPositionPtr RaceComponent::GetPositionOfLine(const qx::String& name,
                                                                 const boost::shared_ptr<layers::ZARNScene>& scene)
{
    const boost::shared_ptr<cs::Scene> components = scene ? scene->GetScene() : boost::shared_ptr<cs::Scene>();
    if (components) {
        for (const ActorPtr& actor : components->GetRootActors()) {
            if (!actor || actor->GetName() != name)
                continue;
            const TrackPositionPtr position = cs::component_ptr_cast<track::TrackFixedPositionComponent>(
                actor->GetComponent(track::TrackFixedPositionComponent::Type()));
            if (position)
                return position;
            // The first actor of that name decides: if it has no track position, later actors with
            // the same name are not tried.
            break;
        }
    }
    QX_LOG(g_EventWarn) << "RaceComponent::GetPositionOfLine: no line \"" << name
                        << "\" with a track position in the race scene\n";
    return TrackPositionPtr();
}

// Loads a prefab into the race's scene and sets it on the road. The position, scene and cache are
// checked before loading, so these failures add nothing to the scene. Callers must expect null; an
// actor without a transform is still returned, just not placed.
RaceComponent::ActorPtr RaceComponent::InstancePrefabAtPosition(const TrackPositionPtr& position,
                                                                const qx::String& prefabPath)
{
    const qx::String& path = prefabPath;
    if (!position || !position->path) {
        QX_LOG(g_EventWarn) << "RaceComponent::InstancePrefabAtPosition: \"" << path
                            << "\" not placed: no track position\n";
        return ActorPtr();
    }
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    // Calling an empty boost::function throws, so the service is tested first and an unset one
    // counts as no cache.
    qx::m3g::ObjectCache* cache = m_Services.m_GetObjectCache ? m_Services.m_GetObjectCache() : nullptr;
    if (!scene || !scene->GetScene() || !cache) {
        QX_LOG(g_EventWarn) << "RaceComponent::InstancePrefabAtPosition: \"" << path
                            << "\" not placed: no race scene or object cache\n";
        return ActorPtr();
    }
    const ActorPtr actor = cs::SceneDeserializer::DeserializePrefab(
        prefabPath, qx::String(kPrefabRootName), scene->GetScene(), *cache, cs::AssetCollection::AssetFilter());
    if (!actor) {
        QX_LOG(g_EventWarn) << "RaceComponent::InstancePrefabAtPosition: \"" << path << "\" does not load\n";
        return ActorPtr();
    }
    if (cs::transforms::TransformComponent* transform = actor->GetTransformComponent()) {
        const track::TrackSplinePointInfo info = position->GetSplinePointInfo();
        transform->SetLocalPosition(info.position);
        // Turned about the vertical so that the prefab's own axes lie along
        // the road.
        const float a = std::atan2(-info.normal.getX(), -info.normal.getZ());
        // Local +z ends up pointing against the normal's horizontal part; its height is ignored,
        // so the prefab stays upright. For a normal of (-1, 0, 0), a is atan2(1, 0), a quarter
        // turn, and the quaternion is about (0, 0.707, 0, 0.707), which takes +z to +x.
        transform->SetLocalRotation(Quat(0.0f, std::sin(a * 0.5f), 0.0f, std::cos(a * 0.5f)));
    }
    return actor;
}

// Builds on InstancePrefabAtPosition, keeping its rotation but replacing its position, then
// spreads the flares to the road's edges. The prefab goes into the component's own scene; the
// scene argument serves only to take over the line's animators, and may be null.
RaceComponent::ActorPtr RaceComponent::CreateCrossableLine(const boost::shared_ptr<layers::ZARNScene>& scene,
                                                           const qx::String& prefabPath,
                                                           const TrackPositionPtr& position)
{
    const ActorPtr line = InstancePrefabAtPosition(position, prefabPath);
    if (!line) {
        QX_LOG(g_EventWarn) << "RaceComponent::CreateCrossableLine: no line from \"" << prefabPath
                            << "\"\n";
        return ActorPtr();
    }
    if (scene)
        scene->ExtractM3GAnimators(line);
    // The position needs no check of its own: a null one has already made InstancePrefabAtPosition
    // return null.
    const track::TrackSplinePointInfo info = position->GetSplinePointInfo();
    // Across the whole road whatever the position's sideways offset.
    if (cs::transforms::TransformComponent* transform = line->GetTransformComponent())
        transform->SetLocalPosition(info.splinePosition);
    // Widths are signed offsets from the spline, the minimum on the negative side, hence the
    // negated threshold. Were the threshold 2, a minimum of -6 would move the flare to z = -6,
    // while -1 would leave it at its prefab place.
    PlaceFlare(line, kLeftFlareName, info.minimumRoadWidth, info.minimumRoadWidth < -kFlareEdgeThreshold);
    PlaceFlare(line, kRightFlareName, info.maximumRoadWidth, info.maximumRoadWidth > kFlareEdgeThreshold);
    return line;
}

// Puts the car at the given point and resets its orientation before touching the camera, because
// the chase camera is then reset to the car's rotation and would otherwise take up the old one.
void RaceComponent::RespawnDriver(const boost::shared_ptr<car::RaycastDriver>& driver,
                                  const track::TrackSplinePointInfo& at)
{
    QX_FAIL_COND(!driver, g_EventWarn);
    driver->SetCarPosition(at.position);
    driver->resetOrientation();
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    if (scene && scene->GetCameraControllerManager()) {
        const boost::shared_ptr<cameras::ChaseCameraController> chase =
            boost::dynamic_pointer_cast<cameras::ChaseCameraController>(
                scene->GetCameraControllerManager()->GetChaseCamera());
        // The cast gives null for a missing camera or one of another type, which is then left
        // alone; the flash below plays either way.
        if (chase)
            chase->ResetToCarRotation();
    }
    if (m_Services.m_PlayWhiteFlash)
        m_Services.m_PlayWhiteFlash(kRespawnFlashSeconds);
}

// Traffic has two switches, the manager's enabled state and its spawning flag, and both must
// change together here and in DisableTraffic. Without a scene or manager the call does nothing and
// is not remembered for a manager made later.
void RaceComponent::EnableTraffic()
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    if (!scene || !scene->GetTrafficManager())
        return;
    scene->GetTrafficManager()->SetTrafficEnabled(true);
    scene->GetTrafficManager()->spawningEnabled = true;
}

void RaceComponent::DisableTraffic()
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    if (!scene || !scene->GetTrafficManager())
        return;
    scene->GetTrafficManager()->SetTrafficEnabled(false);
    scene->GetTrafficManager()->spawningEnabled = false;
}

// Adds smoke under each actor of the car that bears the anchor name. The caller picks the local or
// enemy prefab by its path. With reduced physics the car gets no smoke at all. Meant to run once
// per car, as nothing here looks for smoke already added.
void RaceComponent::InitWheelSmoke(const ActorPtr& carActor, const qx::String& prefabPath)
{
    if (!carActor || (m_Services.m_UseReducedPhysics && m_Services.m_UseReducedPhysics()))
        return;
    // The anchors are gathered before any smoke is added, so that a smoke
    // prefab holding an actor of the anchors' name is not smoked in turn.
    orvostl::vector<ActorPtr> anchors;
    carActor->ForEachActor([&anchors](const ActorPtr& actor) {
        if (actor && actor->GetName() == kWheelSmokeName)
            anchors.push_back(actor);
    });
    for (const ActorPtr& anchor : anchors)
        WheelSmokeSetup(anchor, prefabPath);
}

void RaceComponent::WheelSmokeSetup(const ActorPtr& actor, const qx::String& prefabPath)
{
    if (!actor || actor->GetName() != kWheelSmokeName)
        return;
    qx::m3g::ObjectCache* cache = m_Services.m_GetObjectCache ? m_Services.m_GetObjectCache() : nullptr;
    QX_FAIL_COND(!cache, g_EventWarn, "no object cache for the wheel smoke");
    // The anchor is passed as the parent, where InstancePrefabAtPosition passes the scene, so the
    // smoke belongs to the wheel's anchor.
    const ActorPtr smoke = cs::SceneDeserializer::DeserializePrefab(prefabPath, qx::String(kPrefabRootName), actor,
                                                                    *cache, cs::AssetCollection::AssetFilter());
    // The effects component goes on the anchor, not on the loaded smoke, and only when the prefab
    // has loaded.
    if (smoke)
        actor->AddComponent(cs::component_ptr<cs::Component>(new car::WheelEffectsComponent()));
}

}  // namespace event
}  // namespace zarn
