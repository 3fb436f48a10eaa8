/*
 * Gathers a race's actors, track, drivers and cameras, and steps them. Work tied to the physics
 * goes through three callbacks registered with the physics world: traffic before the transform
 * update, then track, animators, drivers and fixed-step components, and the camera controllers.
 * Update starts the simulation and does the once-a-frame work after it. Track and drivers may be
 * set in either order, but the component scene and the environment variant must be set before the
 * drivers that depend on them. The lookups and the spawn check read the same lists and objects.
 */
#include "zarn/layers/scene/ZARNScene.h"

#include <boost/bind/bind.hpp>

#include "general/components/EventsComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/M3GAnimatorComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/effects/LightsComponent.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/layers/scene/RaceSceneLog.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/queries/TrackObjectQueryManager.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/rendering/TrackLayerer.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackCuller.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace layers {

namespace cs = qx::componentsold;
using general::components::ComponentUpdateManager;

const wchar_t* const ZARNScene::kAnimationLayer = L"AnimationComponent";
const wchar_t* const ZARNScene::kRaceRuleCheckerLayer = L"RaceRuleChecker";
const wchar_t* const ZARNScene::kBrakelightLayer = L"BrakelightComponent";
const wchar_t* const ZARNScene::kShadowLayer = L"ShadowComponent";
const wchar_t* const ZARNScene::kChopperLayer = L"ChopperComponent";

namespace {

// The first entry, in list order, whose component's actor is named exactly
// name; checked by length and characters, so case counts.
template <class Handle>
Handle FindByActorName(const orvostl::vector<Handle>& list, const qx::String& name)
{
    for (const Handle& entry : list) {
        if (!entry)
            continue;
        const cs::Actor* actor = entry->GetActorPointer();
        if (actor && actor->GetName() == name)
            return entry;
    }
    return Handle();
}

// Whether a main-path distance lies in the stretch low .. high; over the
// end of a looped path (wrapped) the stretch is everything outside it, and
// its two ends count as outside.
bool InStretch(float distance, float low, float high, bool wrapped)
{
    // The comparison with wrapped works as an exclusive or: it keeps the plain range test on an
    // ordinary stretch and inverts it on a wrapped one.
    return (low <= distance && distance <= high) != wrapped;
}

}  // namespace

// The physics world, culler, camera manager and query manager exist from here on. The effects
// manager is made only in SetScene, which is why Update tests for it.
ZARNScene::ZARNScene()
    : m_CameraControllerManager(new cameras::CameraControllerManager),
      m_PhysicsWorld(new physics::PhysicsWorld),
      m_TrackCuller(new track::TrackCuller),
      m_SceneDeserializer(nullptr),
      m_TrackObjectQueryManager(new queries::TrackObjectQueryManager),
      m_RaceObjects(nullptr),
      m_WarnedNoTrack(false)
{
    // The names, orders and kinds match the table in AddFrontEndUpdateLayers. Change both together
    // if a component is to be stepped alike in the menus and in the race.
    m_UpdateManager.AddLayer(kAnimationLayer, 5, ComponentUpdateManager::kPerFrame);
    m_UpdateManager.AddLayer(kRaceRuleCheckerLayer, 4, ComponentUpdateManager::kPerFrame);
    m_UpdateManager.AddLayer(kBrakelightLayer, 3, ComponentUpdateManager::kPerFrame);
    m_UpdateManager.AddLayer(kShadowLayer, 2, ComponentUpdateManager::kPerFrame);
    m_UpdateManager.AddLayer(kChopperLayer, 1, ComponentUpdateManager::kFixedStep);

    using boost::placeholders::_1;
    // The binds hold a bare pointer to this scene, so the physics world must not step once the
    // scene has gone. The priorities order callbacks that share a phase, as the two post-transform
    // ones do.
    m_PhysicsWorld->AddPreTransformUpdateCallback(boost::bind(&ZARNScene::PreTransformUpdate, this, _1),
                                                  kPreTransformPriority);
    m_PhysicsWorld->AddPostTransformUpdateCallback(boost::bind(&ZARNScene::PostTransformUpdate, this, _1),
                                                   kPostTransformPriority);
    m_PhysicsWorld->AddPostTransformUpdateCallback(boost::bind(&ZARNScene::PostStepCameraUpdate, this, _1),
                                                   kPostStepCameraPriority);
}

ZARNScene::~ZARNScene()
{
    // The bodies leave the world while their actors still exist.
    m_PhysicsWorld->RemoveRigidBodies();
    if (m_TrackActor && m_ComponentScene)
        m_ComponentScene->RemoveRootActor(m_TrackActor);
    delete m_SceneDeserializer;
    m_SceneDeserializer = nullptr;
    sound::SoundLoader::UnloadGameEvents();
    // The gadget-object manager outlives every race; the gadgets that laid
    // objects on this scene's road go with it.
    if (const boost::shared_ptr<track::SpecialObjectManager> objects = m_SpecialObjects.lock())
        objects->ClearUsers();
    // The members go in reverse declaration order.
}

// A null variant clears the actor as well. AddDriver reads the variant as each car joins, so set
// it first: a later call does not touch the lights of cars already in the list.
void ZARNScene::SetEnvironmentVariant(const EnvironmentVariantPtr& variant)
{
    m_EnvironmentVariant = variant;
    m_EnvironmentVariantActor = variant ? variant->GetActor() : boost::shared_ptr<cs::Actor>();
}

void ZARNScene::SetSceneDeserializer(cs::SceneDeserializer* deserializer)
{
    // The scene owns the deserializer. Without this test, setting the same pointer again would
    // delete the object and then keep the dangling pointer.
    if (deserializer == m_SceneDeserializer)
        return;
    delete m_SceneDeserializer;
    m_SceneDeserializer = deserializer;
}

// Registers the roots the scene already holds for stepping and physics. Actors added before this
// call are not passed on to the new scene, so they stay undrawn; set the scene first.
void ZARNScene::SetScene(const boost::shared_ptr<cs::Scene>& scene)
{
    m_ComponentScene = scene;
    if (scene) {
        // A copy: registering an actor may change the scene's own list.
        const cs::Scene::ActorList roots = scene->GetRootActors();
        for (const boost::shared_ptr<cs::Actor>& actor : roots) {
            if (!actor)
                continue;
            m_UpdateManager.AddActor(actor);
            m_PhysicsWorld->OnActorAddedToScene(*actor);
        }
    }
    // The effects manager takes its scene at construction, so a new scene needs a new manager. One
    // is made for a null scene too.
    m_EffectsManager.reset(new rendering::EffectsManager(scene));
}

// Passes the track to drivers already in the list, while AddDriver covers those that come later,
// so either order leaves them with the track.
void ZARNScene::SetTrackComponent(const TrackPtr& track)
{
    m_Track = track;
    m_TrackActor = m_Track ? m_Track->GetActor() : boost::shared_ptr<cs::Actor>();
    if (!m_Track)
        return;
    m_Track->raceScene = this;
    for (const DriverPtr& driver : m_Drivers)
        driver->SetTrackComponent(m_Track);
    // Collects the animators of every non-null piece into one list, which PostTransformUpdate then
    // steps without walking the pieces again.
    for (const cs::component_ptr<track::TrackPieceComponent>& piece : m_Track->pieces) {
        if (piece)
            ExtractM3GAnimators(piece->GetActor());
    }
}

// Enters one actor in the three places that need it: the component scene for drawing, the update
// manager for stepping and the physics world for its bodies. The actor is dereferenced untested,
// so callers must rule out null, as AddRootActor and AddDriver do.
void ZARNScene::InternalAddActor(const boost::shared_ptr<cs::Actor>& actor)
{
    if (m_ComponentScene)
        m_ComponentScene->AddRootActor(actor);
    else
        QX_LOG(g_RaceSceneWarn) << "AddRootActor: no component scene yet; actor " << actor->GetName()
                                << " is stepped but not drawn\n";
    m_UpdateManager.AddActor(actor);
    m_PhysicsWorld->OnActorAddedToScene(*actor);
}

void ZARNScene::AddRootActor(const boost::shared_ptr<cs::Actor>& actor)
{
    QX_FAIL_COND(!actor, g_RaceSceneWarn);
    InternalAddActor(actor);
}

// A null driver is ignored silently, while one without an actor is refused with a warning. The
// driver joins the list last, after its track, registration and lights are set.
void ZARNScene::AddDriver(const DriverPtr& driver)
{
    if (!driver)
        return;
    // Without an actor the driver could not be reached by events nor
    // placed on the road; every reader of the list relies on one.
    QX_FAIL_COND(!driver->GetActor(), g_RaceSceneWarn, "a driver without an actor");
    if (m_Track)
        driver->SetTrackComponent(m_Track);
    InternalAddActor(driver->GetActor());
    // The environment decides once, for the whole race, whether the racing
    // cars drive with their lights on (their light meshes start off).
    if (m_EnvironmentVariant) {
        const cs::component_ptr<car::LightsComponent> lights =
            driver->GetActor()->FindComponent<car::LightsComponent>();
        if (lights)
            lights->EnableLights(m_EnvironmentVariant->enableRaycastCarLights);
    }
    m_Drivers.push_back(driver);
}

void ZARNScene::ExtractM3GAnimators(const boost::shared_ptr<cs::Actor>& actor)
{
    if (actor)
        actor->GetComponentsInChildren<cs::m3g::M3GAnimatorComponent>(actor, m_Animators);
}

void ZARNScene::Update(const qx::Timestep& step)
{
    // The step is in whole milliseconds and the simulation takes seconds: 33 ms becomes 0.033.
    m_PhysicsWorld->StepSimulation(static_cast<float>(step.GetMilliseconds()) * 0.001f);
    m_UpdateManager.FrameUpdate(step);
    m_TrackObjectQueryManager->OnUpdate();
    if (m_EffectsManager)
        m_EffectsManager->Update(step);
    if (m_CheckLineWatch)
        m_CheckLineWatch->OnUpdate(step);
    // The camera follows the physics step and the component updates, so the view and the culling
    // are worked out from this frame's state rather than the last one's.
    if (m_CameraControllerManager)
        InternalUpdateCameraAndCulling(step);
    for (size_t i = 0; i < m_Drivers.size(); ++i) {
        const DriverPtr driver = m_Drivers[i];
        driver->FrameUpdate(step);
    }
}

void ZARNScene::InternalUpdateCameraAndCulling(const qx::Timestep& step)
{
    m_CameraControllerManager->UpdateCompositeCamera(step);
    const cs::component_ptr<cs::cameras::CameraComponent>& camera = m_CameraControllerManager->GetCameraComponent();
    cs::Actor* cameraActor = camera ? camera->GetActorPointer() : nullptr;
    cs::transforms::TransformComponent* cameraTransform = cameraActor ? cameraActor->GetTransformComponent() : nullptr;
    // Sky, culling and layering all need the camera's transform. Without one the culler is not
    // run, and its visible pieces stay as the previous update left them.
    if (!cameraTransform)
        return;
    if (m_Track) {
        // Moving the sky with the camera keeps the car from ever driving closer to it.
        m_Track->UpdateSkydomePosition(cameraTransform->GetWorldPosition());
    } else if (!m_WarnedNoTrack) {
        // Once per scene: a race without a track is a loader fault, not a
        // per-frame event.
        m_WarnedNoTrack = true;
        QX_LOG(g_RaceSceneWarn) << "Update: the scene has no track; no sky, no culling\n";
    }
    m_TrackCuller->Update(cameraTransform->GetWorldTransform(), m_CameraControllerManager->GetCullingFrustum(),
                          nullptr);
    // Must follow the culler's update, whose fresh list of visible pieces it reads.
    rendering::TrackLayerer::Update(m_TrackCuller->visiblePieces);
}

void ZARNScene::PreTransformUpdate(const qx::Timestep& step)
{
    if (m_TrafficManager)
        m_TrafficManager->Update(step, m_Player);
}

// Runs the track first, then the animators, the drivers and last the fixed-step components. Of the
// layers added in the constructor, only the chopper's is of the fixed-step kind.
void ZARNScene::PostTransformUpdate(const qx::Timestep& step)
{
    if (m_Track)
        m_Track->Update(step);
    for (size_t i = 0; i < m_Animators.size(); ++i) {
        const AnimatorPtr animator = m_Animators[i];
        if (animator)
            animator->Animate(step);
    }
    // By index: a driver's update may bring a traffic car into the list.
    for (size_t i = 0; i < m_Drivers.size(); ++i) {
        // The copied handle stays valid if the list grows and moves its storage during the update,
        // where a reference into it would dangle. The size is read again on each turn, so a driver
        // appended meanwhile is updated in the same pass.
        const DriverPtr driver = m_Drivers[i];
        driver->Update(step);
    }
    m_UpdateManager.FixedUpdate(step);
}

// Only the controllers advance here, with the physics. The composite camera is updated from
// Update, once a frame.
void ZARNScene::PostStepCameraUpdate(const qx::Timestep& step)
{
    if (m_CameraControllerManager)
        m_CameraControllerManager->UpdateControllers(step);
}

// Neither Update nor the physics callbacks call this, so whoever steps the scene must call it too
// for the drivers' sounds to be updated.
void ZARNScene::UpdateDriverSounds(const qx::Timestep& step)
{
    for (size_t i = 0; i < m_Drivers.size(); ++i) {
        const DriverPtr driver = m_Drivers[i];
        driver->UpdateSounds(step);
    }
}

// The camera switches in any case. The reflection map's flag, off for the bonnet camera and on for
// every other type, is set only when there is a player with a car actor that has the map
// component.
void ZARNScene::SwitchInGameCamera(cameras::CameraType type)
{
    m_CameraControllerManager->SwitchInGameCamera(type);
    if (!m_Player)
        return;
    const boost::shared_ptr<cs::Actor> carActor = m_Player->GetCarActor();
    if (!carActor)
        return;
    // The car model may keep its paint on a child actor.
    const cs::component_ptr<car::HemisphereMapComponent> map = carActor->FindComponent<car::HemisphereMapComponent>();
    if (map)
        map->rotateWithCar = type != cameras::kCameraTypeBonnet;
}

// Gives an empty handle when no check line's actor has the name, so test the result before use.
ZARNScene::CheckLinePtr ZARNScene::GetCheckLine(const qx::String& name) const
{
    return FindByActorName(m_CheckLines, name);
}

ZARNScene::CheckLineListPtr ZARNScene::GetCheckLineList(const qx::String& name) const
{
    return FindByActorName(m_CheckLineLists, name);
}

// A driver counts as blocking only with an enabled actor and a known place on the track. Without a
// track or a current piece there is no distance to compare, so the driver is passed over.
bool ZARNScene::InternalBlocksStretch(const car::Driver& driver, float low, float high, bool wrapped) const
{
    const boost::shared_ptr<cs::Actor>& actor = driver.GetActor();
    if (!actor || !actor->IsEnabled())
        return false;
    const car::Driver::TrackPositionPtr& position = driver.GetTrackPositionComponent();
    if (!position || !position->track || !position->currentPiece)
        return false;
    return InStretch(position->GetMainPathDistance(), low, high, wrapped);
}

track::IRaceScene::TrackPositionPtr ZARNScene::GetPlayerTrackPosition() const
{
    const car::Driver* driver = GetPlayer().get();
    return driver ? driver->GetTrackPositionComponent() : TrackPositionPtr();
}

// The pointers are bare and give no ownership: use them only while the traffic drivers behind them
// are alive. Without a traffic manager the list is empty.
std::vector<track::ITrafficCar*> ZARNScene::GetTrafficCars() const
{
    std::vector<track::ITrafficCar*> cars;
    if (!GetTrafficManager())
        return cars;
    // Every traffic car is one (a scene's stand-in drivers may not be).
    for (const boost::shared_ptr<car::Driver>& driver : GetTrafficManager()->GetTrafficDrivers()) {
        track::ITrafficCar* car = dynamic_cast<track::ITrafficCar*>(driver.get());
        if (car != nullptr)
            cars.push_back(car);
    }
    return cars;
}

bool ZARNScene::IsSpawnPointClear(float from, float to, GameObjectFlags::GameObjectFlags flags) const
{
    // Only the car bit selects anything to look for; other values are
    // answered before the road is consulted.
    if ((flags & GameObjectFlags::kCarsAndGadgetObjects) == 0)
        return true;
    // Comparisons with NaN are false, so a NaN end would make every stretch test fail and the spot
    // look clear. The check therefore answers false, as it does below when the road cannot be
    // consulted.
    QX_FAIL_NOT_FINITE_V(g_RaceSceneWarn, false, from, to);
    // Without a main path no distance can be placed on the road, so no
    // stretch can be vouched for.
    QX_FAIL_COND_V(!m_Track, g_RaceSceneWarn, false, "the scene has no track");
    QX_FAIL_COND_V(m_Track->paths.empty() || !m_Track->paths.front(), g_RaceSceneWarn, false,
                   "the track has no main path");
    const track::PathComponent& mainPath = *m_Track->paths.front();
    const float a = mainPath.GetNormalisedDistance(from);
    const float b = mainPath.GetNormalisedDistance(to);
    // The stretch runs forward from a to b, so a > b means it crosses the end of the loop. With a
    // = 950 and b = 30, low is 30 and high is 950: a car at 980 or 10 blocks, one at 500 does not.
    const bool wrapped = a > b;
    const float low = wrapped ? b : a;
    const float high = wrapped ? a : b;

    if (m_RaceObjects) {
        const DriverList raceDrivers = m_RaceObjects->GetRaceDrivers();
        for (const DriverPtr& driver : raceDrivers) {
            if (driver && InternalBlocksStretch(*driver, low, high, wrapped))
                return false;
        }
    }
    if (m_TrafficManager) {
        for (const DriverPtr& driver : m_TrafficManager->GetTrafficDrivers()) {
            if (driver && InternalBlocksStretch(*driver, low, high, wrapped))
                return false;
        }
    }
    // Slicks, road blocks and spike strips are all asked of the race objects, so without them the
    // traffic was the last thing to test.
    if (!m_RaceObjects)
        return true;
    orvostl::vector<Vectormath::Aos::Vector3> positions;
    m_RaceObjects->GetOilSlickPositions(positions);
    for (const Vectormath::Aos::Vector3& position : positions) {
        // Slicks and spike strips come as world positions and must first be turned into a distance
        // along the track. Road blocks below are already given as distances.
        if (InStretch(m_Track->GetSplineCoordinate(position).distance, low, high, wrapped))
            return false;
    }
    orvostl::vector<float> distances;
    m_RaceObjects->GetRoadBlockDistances(distances);
    for (float distance : distances) {
        if (InStretch(distance, low, high, wrapped))
            return false;
    }
    // The vector is used again for the strips; emptying it keeps the slicks, already tested, from
    // being measured a second time.
    positions.clear();
    m_RaceObjects->GetSpikeStripPositions(positions);
    for (const Vectormath::Aos::Vector3& position : positions) {
        if (InStretch(m_Track->GetSplineCoordinate(position).distance, low, high, wrapped))
            return false;
    }
    return true;
}

// Returns true if at least one driver took the event. Drivers whose actor has no events component
// are skipped. The actor itself is used untested, relying on AddDriver to refuse a driver without
// one.
bool ZARNScene::OnEvent(const qx::Event& event)
{
    bool handled = false;
    for (size_t i = 0; i < m_Drivers.size(); ++i) {
        const boost::shared_ptr<cs::Actor>& actor = m_Drivers[i]->GetActor();
        const cs::component_ptr<general::components::EventsComponent> events =
            cs::component_ptr_cast<general::components::EventsComponent>(
                actor->GetComponent(general::components::EventsComponent::Type()));
        // Every driver hears the event, also after one has taken it.
        if (events && events->OnEvent(event))
            handled = true;
    }
    return handled;
}

}  // namespace layers
}  // namespace zarn
