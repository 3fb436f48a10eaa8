#include "zarn/event/EventLoaderTask.h"

#include <boost/make_shared.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/IThread.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "vectormath/Vectormath.h"
#include "zarn/Application.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/CameraCarComponent.h"
#include "zarn/car/CarLoader.h"
#include "zarn/car/CarSoundComponent.h"
#include "zarn/car/IDriverRace.h"
#include "zarn/car/PlayerCarController.h"
#include "zarn/car/RaceCarEffects.h"
#include "zarn/car/RaycastCarComponent.h"
#include "zarn/car/RaycastDriver.h"
#include "zarn/event/CheckLineManager.h"
#include "zarn/event/EventLog.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/layers/GameUILayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/ZARNScene.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackCuller.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

const char* const EventLoaderTask::kThreadName = "zarn::event::EventLoaderTask";
const wchar_t* const EventLoaderTask::kPlayerCarPath = L"/published/cars/models/box_car.prefabs.sb";
const wchar_t* const EventLoaderTask::kPlayerEngineBank = L"boxv8";

namespace {

const wchar_t* const kPrefabRoot = L"root";
const wchar_t* const kCameraActorName = L"RaceCamera";
// The tutorial's car keeps the white of its livery.
constexpr qx::Color kPlayerCarColour(255, 255, 255, 255);

// The first fog anywhere in the scene, for a track whose own actor has none.
cs::component_ptr<track::FogComponent> FindFirstFog(const cs::Scene& scene)
{
    cs::component_ptr<track::FogComponent> found;
    for (const boost::shared_ptr<cs::Actor>& root : scene.GetRootActors()) {
        if (!root || found)
            continue;
        root->ForEachActor([&found](const boost::shared_ptr<cs::Actor>& actor) {
            if (!found && actor)
                found = actor->FindComponent<track::FogComponent>();
        });
    }
    return found;
}

// The camera-to-world frame of an eye looking at a point, +Y up; the
// camera looks down its own -Z.
Matrix4 LookAt(const Vector3& eye, const Vector3& target)
{
    const Vector3 back = Vectormath::Aos::normalize(eye - target);
    Vector3 right = Vectormath::Aos::cross(Vector3(0.0f, 1.0f, 0.0f), back);
    if (Vectormath::Aos::lengthSqr(right) < 1e-6f)
        right = Vector3(1.0f, 0.0f, 0.0f);
    right = Vectormath::Aos::normalize(right);
    const Vector3 up = Vectormath::Aos::cross(back, right);
    return Matrix4(Vector4(right, 0.0f), Vector4(up, 0.0f), Vector4(back, 0.0f), Vector4(eye, 1.0f));
}

// The race as its drivers see it until the race itself comes to the
// loader: the player's car drives here, the main path runs forward. Props
// the player knocks over count, and its collisions sound and shake, only
// for the local driver.
class PlayerRace : public car::IDriverRace {
public:
    explicit PlayerRace(const car::Driver* player) : m_Player(player) {}
    const car::Driver* GetLocalDriver() const override { return m_Player; }
    bool IsPathBackwards() const override { return false; }

private:
    const car::Driver* m_Player;
};

// Where the race starts and which way it runs: the main path's start, else
// the start piece's place facing +X.
struct StartLine {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 along{1.0f, 0.0f, 0.0f};
};

StartLine FindStartLine(const layers::ZARNScene& scene)
{
    StartLine line;
    const cs::component_ptr<track::TrackComponent>& track = scene.GetTrackComponent();
    cs::component_ptr<track::PathComponent> path;
    for (const cs::component_ptr<track::PathComponent>& candidate : track->paths) {
        if (candidate && !path)
            path = candidate;
    }
    if (path) {
        const track::TrackSplinePointInfo at = path->GetSplinePointInfo(track::TrackSplineCoordinate(0.0f, 0.0f));
        line.position = at.splinePosition;
        if (Vectormath::Aos::lengthSqr(at.tangent) > 1e-6f)
            line.along = Vectormath::Aos::normalize(at.tangent);
    } else if (const cs::component_ptr<track::StartTrackPieceComponent>& piece = scene.GetStartTrackPiece()) {
        cs::Actor* actor = piece->GetActorPointer();
        if (cs::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr)
            line.position = transform->GetWorldPosition();
    }
    return line;
}

}  // namespace

EventLoaderTask::EventLoaderTask(const RacePointer& race)
    : EventLoaderTask(*qx::app::Application::GetApplication(), race)
{
}

EventLoaderTask::EventLoaderTask(qx::app::Application& application, const RacePointer& race)
    : m_Application(application), m_Race(race), m_TwoPlayer(static_cast<bool>(application.GetMultiplayer()))
{
}

EventLoaderTask::~EventLoaderTask()
{
    // The layer before the scene it runs, the scene before its camera.
    m_RaceLayer.reset();
    m_RaceScene.reset();
    m_CameraActor.reset();
    m_VariantActor.reset();
}

boost::shared_ptr<qx::Layer> EventLoaderTask::GetGameLayer() const
{
    return m_RaceLayer;
}

void EventLoaderTask::Run()
{
    qx::IThread::SetName(kThreadName);
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    // Textures read while loading reach the graphics device through this
    // task's render jobs, on the game thread.
    cache.SetLoaderTask(this);
    const bool loaded = InternalLoad();
    // The replacements are for this load's files only: the next load clears
    // the cache while this race's variant may still live, and the variant
    // must not reach into a cache that is gone.
    if (m_RaceScene && m_RaceScene->GetEnvironmentVariant())
        m_RaceScene->GetEnvironmentVariant()->UninstallTextureFilter();
    if (!loaded) {
        m_RaceLayer.reset();
        m_RaceScene.reset();
    }
    cache.SetLoaderTask(nullptr);
    // The race's achievements start once its scene is complete (its player
    // too, once there are cars).
    if (loaded && m_Application.GetAchievements())
        m_Application.GetAchievements()->StartEvent(*this);
    m_Application.FinishLoadEvent(*this);
    // Last: the game thread reads what Run stored only after this.
    SetProgress(1.0f);
}

bool EventLoaderTask::InternalLoad()
{
    QX_FAIL_COND_V(!m_Race, g_EventWarn, false, "no event to load");
    m_RaceScene = boost::make_shared<layers::ZARNScene>();
    const cs::component_ptr<track::EnvironmentVariantComponent> variant = InternalLoadVariant();
    m_RaceScene->SetEnvironmentVariant(variant);
    if (!InternalLoadTrack())
        return false;
    InternalApplyVariant(variant);
    m_RaceScene->GetTrackCuller()->SetTrackComponent(m_RaceScene->GetTrackComponent());
    InternalSetUpCamera();
    InternalAddPlayerCar();
    InternalCreateCheckLineManager();
    InternalBuildRaceLayer();
    return true;
}

cs::component_ptr<track::EnvironmentVariantComponent> EventLoaderTask::InternalLoadVariant()
{
    const qx::String& path = m_Race->GetEnvironmentVariantFilename();
    if (path.empty())
        return cs::component_ptr<track::EnvironmentVariantComponent>();
    // Attached to no scene; a component handle does not own its actor, so
    // the actor is held here until the race scene takes it for the race.
    m_VariantActor = cs::SceneDeserializer::DeserializePrefab(
        path, qx::String(kPrefabRoot), m_Application.GetObjectCache(), cs::AssetCollection::AssetFilter());
    const cs::component_ptr<track::EnvironmentVariantComponent> variant =
        m_VariantActor ? m_VariantActor->FindComponent<track::EnvironmentVariantComponent>()
             : cs::component_ptr<track::EnvironmentVariantComponent>();
    if (!variant) {
        QX_LOG(g_EventWarn) << "EventLoaderTask: " << path
                            << " gave no environment variant; the track keeps its own look\n";
        return variant;
    }
    // Before the track: its textures are read through the replacements.
    variant->InstallTextureFilter(m_Application.GetObjectCache());
    return variant;
}

bool EventLoaderTask::InternalLoadTrack()
{
    const qx::String& path = m_Race->GetTrackFilename();
    cs::SceneDeserializer* deserializer =
        path.empty() ? nullptr : cs::SceneDeserializer::NewInstance(path, m_Application.GetObjectCache());
    QX_FAIL_COND_V(!deserializer, g_EventWarn, false, "the event's track " << path << " does not load");
    // The race scene owns the deserializer from here, as long as the scene.
    m_RaceScene->SetSceneDeserializer(deserializer);
    track::TrackLoader::Result loaded = track::TrackLoaderSB().Load(*deserializer);
    QX_FAIL_COND_V(!loaded.track || !loaded.scene, g_EventWarn, false, path << " holds no track");
    if (!loaded.track->fog)
        loaded.track->fog = FindFirstFog(*loaded.scene);
    m_RaceScene->SetScene(loaded.scene);
    m_RaceScene->SetTrackComponent(loaded.track);
    // The scene keeps the start marker that sits beside the start piece.
    if (cs::Actor* start = loaded.startPiece ? loaded.startPiece->GetActorPointer() : nullptr)
        m_RaceScene->SetStartTrackPiece(start->FindComponent<track::StartTrackPieceComponent>());
    m_RaceScene->SetCheckLines(loaded.checkLines);
    m_RaceScene->SetCheckLineLists(loaded.checkLineLists);
    return true;
}

void EventLoaderTask::InternalApplyVariant(const cs::component_ptr<track::EnvironmentVariantComponent>& variant)
{
    const cs::component_ptr<track::TrackComponent>& track = m_RaceScene->GetTrackComponent();
    if (variant && variant->fogReplacement && track->fog)
        track->fog->CopyFrom(variant->fogReplacement);
    // The light nodes take the variant's file name, the pieces its tag; with
    // no variant the empty tag keeps every piece's own road.
    track->ApplyEnvironmentVariantToLightNodes(m_Race->GetEnvironmentVariantFilename());
    track->ApplyVisibilityTag(variant ? variant->visibilityTag : qx::String());
}

void EventLoaderTask::InternalSetUpCamera()
{
    // A fixed view from behind the start line along the main path, for a
    // race without the player's car; the car's views take over once it is
    // on the line.
    const StartLine line = FindStartLine(*m_RaceScene);
    const Vector3& start = line.position;
    const Vector3& along = line.along;
    const Vector3 up(0.0f, 1.0f, 0.0f);
    const Vector3 eye = start - along * kCameraBehindMetres + up * kCameraHeightMetres;
    const Vector3 target = start + along * kLookAheadMetres;

    m_CameraActor = boost::make_shared<cs::Actor>(qx::String(kCameraActorName));
    m_CameraActor->AddComponent(cs::component_ptr<cs::Component>(new cs::cameras::CameraComponent()));
    const cs::component_ptr<cs::cameras::CameraComponent> camera =
        m_CameraActor->FindComponent<cs::cameras::CameraComponent>();
    // The scene keeps the camera's actor as long as the race: the manager
    // holds only the component.
    m_RaceScene->AddRootActor(m_CameraActor);
    const boost::shared_ptr<cameras::CameraControllerManager>& manager = m_RaceScene->GetCameraControllerManager();
    manager->SetCameraComponent(camera);
    m_StartCamera = boost::make_shared<cameras::CameraController>();
    m_StartCamera->SetTransform(LookAt(eye, target));
    manager->SnapTo(m_StartCamera);
}

void EventLoaderTask::InternalAddPlayerCar()
{
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    // Painted, merged and filtered for the device's tier like every car that
    // drives.
    const boost::shared_ptr<cs::Actor> actor =
        car::CarLoader().LoadPrefab(qx::String(kPlayerCarPath), cache, kPlayerCarColour);
    QX_FAIL_COND(!actor || !actor->FindComponent<car::RaycastCarComponent>(), g_EventWarn,
                 "the player's car " << kPlayerCarPath << " does not load; the race runs without it");
    const boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(actor);
    // Before the car enters the scene, which is still this worker's: the
    // effects find their wheels and particle systems when it does.
    car::RaceCarEffects::Add(actor, true, !driver->IsCop(), cache);
    car::CarLoader::CreateNitroCameraSpaceEffect(actor);
    const boost::shared_ptr<PlayerRace> race = boost::make_shared<PlayerRace>(driver.get());
    m_RaceScene->SetDriverRace(race);
    driver->SetRace(race);
    m_RaceScene->AddDriver(driver);
    m_RaceScene->SetPlayer(driver);
    const StartLine line = FindStartLine(*m_RaceScene);
    driver->SetCarPosition(line.position + Vector3(0.0f, kPlayerCarRideHeightMetres, 0.0f));
    driver->SetCarToFaceDown(line.along);
    driver->SetController(boost::make_shared<car::PlayerCarController>());
    // The race camera follows the car from behind from the first frame,
    // reading its simulation through the car's camera component.
    actor->AddComponent(cs::component_ptr<cs::Component>(
        new car::CameraCarComponent(driver->GetCar(), boost::weak_ptr<const car::RaycastDriver>(driver))));
    const boost::shared_ptr<cameras::CameraControllerManager>& cameras = m_RaceScene->GetCameraControllerManager();
    cameras->InitializeInGameCameras(driver, driver->IsCop());
    cameras->SnapToInGameCamera();
}

void EventLoaderTask::InternalCreateCheckLineManager()
{
    CheckLineManager::CheckLineList lines(m_RaceScene->GetCheckLines().begin(), m_RaceScene->GetCheckLines().end());
    CheckLineManager::DriverList drivers(m_RaceScene->GetDrivers().begin(), m_RaceScene->GetDrivers().end());
    m_RaceScene->SetCheckLineManager(
        boost::make_shared<CheckLineManager>(lines, drivers, m_RaceScene->GetTrackComponent()));
}

void EventLoaderTask::StartRaceSound(layers::RaceLayer& race)
{
    sound::SoundLoader::LoadGameEvents();
    const boost::shared_ptr<layers::ZARNScene>& scene = race.GetRaceScene();
    const boost::shared_ptr<car::RaycastDriver> player =
        scene ? scene->GetPlayer() : boost::shared_ptr<car::RaycastDriver>();
    const boost::shared_ptr<cs::Actor> actor = player ? player->GetCarActor() : boost::shared_ptr<cs::Actor>();
    if (!actor || actor->FindComponent<car::CarSoundComponent>())
        return;
    // The car is in the scene already, so the sound is told so itself: it
    // finds its car and engine there.
    actor->AddComponent(cs::component_ptr<cs::Component>(
        new car::CarSoundComponent(true, player->IsCop(), qx::String(kPlayerEngineBank))));
    const cs::component_ptr<car::CarSoundComponent> sound = actor->FindComponent<car::CarSoundComponent>();
    if (!sound)
        return;
    sound->OnActorAddedToScene(scene->GetScene().get());
    sound->StartEngineSound();
}

void EventLoaderTask::InternalBuildRaceLayer()
{
    layers::RaceLayer::Services services = layers::RaceLayer::GetApplicationServices();
    qx::app::Application* application = &m_Application;
    services.m_GameInterfaceLayer = [application]() -> boost::shared_ptr<qx::Layer> {
        return application->GetGameUILayer();
    };
    services.m_FlushUploadTextureQueue = [application](const boost::intrusive_ptr<::m3g::Renderer>& renderer) {
        application->FlushUploadTextureQueue(renderer);
    };
    // No cars, drivers, driver actions or race component yet: the layer runs
    // the scene alone.
    m_RaceLayer = boost::make_shared<layers::RaceLayer>(m_RaceScene, boost::shared_ptr<layers::IDriverActions>(),
                                                        boost::shared_ptr<layers::DrivingPointerInputLayer>(),
                                                        m_RaceComponent, services);
    m_RaceLayer->LoadHUD(*this);
    m_RaceLayer->SetRaceDescription(m_Race.get());
    // The previous race's layer is let go on the game thread, not here: its
    // scene and meshes are the game thread's. It goes when this race starts,
    // before this race loads its sounds, because its scene unloads the game's
    // sound events and its car the engine bank of the same names.
    const boost::shared_ptr<boost::shared_ptr<layers::RaceLayer>> previous =
        boost::make_shared<boost::shared_ptr<layers::RaceLayer>>(m_Application.GetRaceLayer());
    m_RaceLayer->AddStartAction([previous](layers::RaceLayer& race) {
        previous->reset();
        StartRaceSound(race);
    });
    m_Application.SetRaceLayer(m_RaceLayer);
}

}  // namespace event
}  // namespace zarn
