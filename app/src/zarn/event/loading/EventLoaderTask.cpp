#include "zarn/event/loading/EventLoaderTask.h"

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/RunStatus.h"
#include "qx/IThread.h"
#include "qx/VFS.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "qx/pelio/PELIO.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/car/ai/AICarController.h"
#include "zarn/car/control/PlayerCarController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/effects/CameraCarComponent.h"
#include "zarn/car/effects/GearChangeFlareComponent.h"
#include "zarn/car/effects/NitroComponent.h"
#include "zarn/car/effects/OverdriveComponent.h"
#include "zarn/car/effects/RaceCarEffects.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/damage/IMultiplayerHealth.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/CameraControllerManagerEditor.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/race/CheckLineManager.h"
#include "zarn/event/race/IRaceHost.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/race/RaceHostScope.h"
#include "zarn/event/race/RaceWorld.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/gamedata/TierDescriptionComponent.h"
#include "zarn/layers/DeviceInputLayer.h"
#include "zarn/layers/RaceLayer.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "multiplayer/ConnectionManager.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/multiplayer/car/MultiplayerCarController.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/EnvironmentVariantComponent.h"
#include "zarn/track/SkydomeComponent.h"
#include "zarn/track/FogComponent.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/SpecialObjectManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackCuller.h"
#include "zarn/track/TrackLoaderSB.h"
#include "zarn/track/TrackPieceComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"
#include "zarn/traffic/TrafficManager.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/LayoutLayerFactory.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;
using Vectormath::Aos::Vector4;

const char* const EventLoaderTask::kThreadName = "zarn::event::EventLoaderTask";
const wchar_t* const EventLoaderTask::kPlayerCarPath = L"/published/cars/models/box_car.prefabs.sb";
const wchar_t* const EventLoaderTask::kPlayerEngineBank = L"boxv8";
const wchar_t* const EventLoaderTask::kTutorialTrackPath = L"/published/tracks/mountain_07.scene.sb";
const wchar_t* const EventLoaderTask::kChopperPrefabPath = L"/published/objects/chopper.sb";
const wchar_t* const EventLoaderTask::kMultiplayerModeText = L"Multiplayer";
const wchar_t* const EventLoaderTask::kSinglePlayerModeText = L"SinglePlayer";
const wchar_t* const EventLoaderTask::kQuickRaceModeText = L" QuickRace";
const wchar_t* const EventLoaderTask::kCopModeText = L" Cop";
const wchar_t* const EventLoaderTask::kRacerModeText = L" Racer";

namespace {

const wchar_t* const kPrefabRoot = L"root";
const wchar_t* const kCameraActorName = L"RaceCamera";
// The tutorial's car keeps the white of its livery.
constexpr qx::Color kPlayerCarColour(255, 255, 255, 255);

// The other player's car replays its records on this race layer's clock
// and takes its health from them.
void ConnectRemoteCars(const RaceComponent& race, const boost::shared_ptr<layers::RaceLayer>& layer)
{
    for (const RaceComponent::DriverPtr& driver : race.GetDrivers()) {
        const boost::shared_ptr<car::MultiplayerCarController> remote =
            driver ? boost::dynamic_pointer_cast<car::MultiplayerCarController>(driver->GetRaceController())
                   : boost::shared_ptr<car::MultiplayerCarController>();
        if (!remote)
            continue;
        remote->SetRace(layer);
        const boost::shared_ptr<car::RaycastDriver> raycast = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
        remote->SetHealth(raycast ? boost::dynamic_pointer_cast<car::IMultiplayerHealth>(raycast->GetHealthComponent())
                                  : boost::shared_ptr<car::IMultiplayerHealth>());
    }
}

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

// The service module's record; before it is set up, its do-nothing default.
void LogToServiceModule(int32_t code, int32_t key1, const qx::String& value1, int32_t key2, const qx::String& value2)
{
    qx::pelio::PELIO::GetPELIO().LogOrvoServer(code, key1, value1, key2, value2);
}

// The AI that drives a car whose own driving the race takes over: plainly,
// along the track, over the race's traffic (none before the traffic stage
// or in a two-player race).
boost::shared_ptr<car::Controller> CreateAISubstitute(EventLoaderTask& task)
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const boost::shared_ptr<car::AICarController> ai = boost::make_shared<car::AICarController>(
        scene ? scene->GetTrafficManager() : boost::shared_ptr<traffic::TrafficManager>(),
        car::SteeringAssistController::kAlongSpline, true,
        car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
    ai->SetSubstitute(true);
    return ai;
}

// Names of the actor and of everything below it emptied, their storage
// released.
void StripNames(cs::Actor& actor)
{
    actor.ReleaseName();
    for (const boost::shared_ptr<cs::Actor>& child : actor.GetChildren()) {
        if (child)
            StripNames(*child);
    }
}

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

EventLoaderTask::Services EventLoaderTask::GetApplicationServices()
{
    Services services;
    services.m_LogUsage = &LogToServiceModule;
    services.m_UpdateServices = [] { qx::pelio::PELIO::GetPELIO().Update(); };
    services.m_PauseLogging = [] { qx::pelio::PELIO::GetPELIO().PauseLogging(); };
    services.m_CreateAISubstitute = &CreateAISubstitute;
    return services;
}

EventLoaderTask::EventLoaderTask(IRaceHost& application, const RacePointer& race)
    : EventLoaderTask(application, race, GetApplicationServices())
{
}

EventLoaderTask::EventLoaderTask(IRaceHost& application, const RacePointer& race, const Services& services)
    : m_Application(application),
      m_Services(services),
      m_Race(race),
      m_Stage(kStageSceneAndTrack),
      m_TwoPlayer(application.HasTwoPlayerSession()),
      m_QuickRace(false),
      m_Tutorial(false),
      m_Failed(false),
      m_LoadingCache(nullptr),
      m_InputLayer(boost::make_shared<layers::DeviceInputLayer>()),
      m_InputListened(false)
{
    // The worker builds the race from this copy, never from the flow, which
    // the game thread keeps moving while the race loads.
    if (m_TwoPlayer)
        m_SessionData = application.GetTwoPlayerSessionData();
    // A two-player race comes before a quick race, a quick race before the
    // tutorial: at most one of them is set.
    if (!m_TwoPlayer && race && race->CanChangeEnvironmentVariant())
        m_QuickRace = true;
    else if (!m_TwoPlayer && m_Services.m_RunTutorial)
        m_Tutorial = m_Services.m_RunTutorial();
    else if (!m_TwoPlayer && application.GetOptions())
        m_Tutorial = application.GetOptions()->m_RunTutorial;
    // Here, on the game thread, which owns the progression: the worker
    // would write it while the game thread's screens read it.
    const cs::component_ptr<gamedata::TierDescriptionComponent> tier =
        race ? race->GetTierDescription() : cs::component_ptr<gamedata::TierDescriptionComponent>();
    if (tier && tier->m_Career && application.GetProgressionManager())
        application.GetProgressionManager()->SetLastCareerRaced(
            tier->m_Career->m_IsCopCareer ? gamedata::CareerType::Cop : gamedata::CareerType::Racer);
    // The menus' preloaded event map goes before the menus' packs do; the
    // screen stack still holds it while the fade runs. The last race's
    // controllers stop hearing the screens.
    if (ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance()) {
        factory->ReleaseEventSelect();
        factory->ClearEventListeners();
    }
    // The race's sound banks, here on the game thread that owns the sound
    // manager, before the cars that take their sirens and gadget sounds
    // from them are loaded; the race's start loads what is missing.
    sound::SoundLoader::LoadGameEvents();
}

EventLoaderTask::~EventLoaderTask()
{
    // The layer before the scene it runs, the scene before its camera.
    m_RaceView.reset();
    m_GameLayer.reset();
    m_RaceLayer.reset();
    m_InputLayer.reset();
    m_RaceWorld.reset();
    m_DriverActionManager.reset();
    m_RaceMode = RaceComponentPointer();
    m_RaceScene.reset();
    m_RaceRootActor.reset();
    m_CameraActor.reset();
    m_VariantActor.reset();
}

boost::shared_ptr<qx::Layer> EventLoaderTask::GetGameLayer() const
{
    return m_GameLayer;
}

void EventLoaderTask::Run()
{
    qx::IThread::SetName(kThreadName);
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    // Textures read while loading reach the graphics device through this
    // task's render jobs, on the game thread.
    cache.SetLoaderTask(this);
    m_LoadingCache = &cache;
    // Each stage in its turn (TaskLockstep): with the lockstep on, a stage
    // runs while the game thread holds one frame for it; the progress of 1
    // is the worker's last touch of the task. Asked to stop (the run ends),
    // it leaves between two stages, and a wait for its turn ends with the
    // request.
    while (GetProgress() < 1.0f) {
        if (IsCancelRequested()) {
            if (m_LoadingCache) {
                m_LoadingCache->SetLoaderTask(nullptr);
                m_LoadingCache = nullptr;
            }
            return;
        }
        GetLockstep().WaitForTurn([this] { return IsCancelRequested(); });
        if (IsCancelRequested())
            continue;
        if (m_Services.m_UpdateServices)
            m_Services.m_UpdateServices();
        LoadNext();
    }
}

void EventLoaderTask::AddInputEventListener(qx::IEventListener* listener)
{
    QX_FAIL_COND(!listener, g_EventWarn, "no listener for the driving input layer");
    QX_FAIL_COND(!m_InputLayer, g_EventWarn, "the driving input layer is gone; the listener hears nothing");
    m_InputLayer->AddEventListener(listener);
    m_InputListened = true;
    // The layer holds the controller by a plain pointer and may outlive it.
    if (car::PlayerCarController* player = dynamic_cast<car::PlayerCarController*>(listener)) {
        const boost::weak_ptr<layers::DeviceInputLayer> layer = m_InputLayer;
        player->AddUnregistration([layer, listener] {
            if (const boost::shared_ptr<layers::DeviceInputLayer> input = layer.lock())
                input->RemoveEventListener(listener);
        });
    }
}

void EventLoaderTask::InternalBuildRaceLayer()
{
    // Nobody at the wheel hears the touches and tilt: the race has no input
    // layer on its stack.
    if (!m_InputListened)
        m_InputLayer.reset();
    // The race itself is the loader's to build; the layer is the
    // presentation's: the application builds it over this world and keeps
    // it as its race layer; the loader only hands it on.
    m_RaceWorld = boost::make_shared<RaceWorld>(m_RaceScene, m_DriverActionManager, m_RaceComponent);
    const RaceLayerHandOver built = m_Application.BuildRaceLayer(*this);
    m_RaceLayer = built.m_Layer;
    if (m_TwoPlayer && m_RaceMode && m_RaceLayer)
        ConnectRemoteCars(*m_RaceMode, m_RaceLayer);
    m_GameLayer = built.m_GameLayer;
    m_RaceView = built.m_View;
}

void EventLoaderTask::InternalComplete()
{
    if (m_LoadingCache) {
        m_LoadingCache->SetLoaderTask(nullptr);
        m_LoadingCache = nullptr;
    }
    SetProgress(1.0f);
}

void EventLoaderTask::LoadNext()
{
    static_assert(kStageCount == kStageDone, "the stage count names every stage");
    if (m_Stage >= kStageDone)
        return;
    const int stage = m_Stage;
    if (m_StageHook)
        m_StageHook(stage);
    if (!InternalLoadStage(stage)) {
        // Asked to stop, a stage leaves its cars and parts unloaded: that is
        // the run ending, not the event failing. Run leaves at its check.
        if (IsCancelRequested())
            return;
        InternalFail();
        return;
    }
    switch (stage) {
    case kStageRaceLayer:
        // The usage record follows at once; the progress keeps 6/7.
        InternalAdvanceProgress();
        m_Stage = kStageUsage;
        break;
    case kStageUsage:
        m_Stage = kStageFinish;
        break;
    case kStageFinish:
        m_Stage = kStageDone;
        break;
    case kStageTraffic:
    case kStageSceneAndTrack:
    case kStageRaceRoot:
    case kStageRaceInitialisation:
    case kStageCameras:
        InternalAdvanceProgress();
        ++m_Stage;
        break;
    default:
        break;
    }
}

bool EventLoaderTask::InternalLoadStage(int stage)
{
    switch (stage) {
    case kStageSceneAndTrack:
        return InternalLoadSceneAndTrack();
    case kStageRaceRoot:
        return InternalLoadRaceRoot();
    case kStageTraffic:
        // A two-player race has no ambient traffic; the stage still counts.
        if (!m_TwoPlayer)
            InternalCreateTraffic();
        return true;
    case kStageRaceInitialisation:
        return InternalInitialiseRace();
    case kStageCameras:
        InternalSetUpCamera();
        return true;
    case kStageRaceLayer:
        InternalBuildRaceLayer();
        return true;
    case kStageUsage:
        InternalPostUsage();
        return true;
    case kStageFinish:
        InternalFinish();
        return true;
    default:
        return true;
    }
}

void EventLoaderTask::InternalAdvanceProgress()
{
    SetProgress(GetProgress() + kProgressStep);
}

void EventLoaderTask::InternalFail()
{
    m_Failed = true;
    // The race the game was asked for cannot be shown; the stage's own line
    // said why.
    qx::RunStatus::ReportFailure(
        "the event " + (m_Race ? qx::StringToStdString(m_Race->GetEventID()) : std::string("(none)")) +
        " could not be loaded");
    m_Stage = kStageDone;
    if (m_RaceScene && m_RaceScene->GetEnvironmentVariant())
        m_RaceScene->GetEnvironmentVariant()->UninstallTextureFilter();
    // Nothing of a refused event is handed over.
    if (m_RaceLayer && m_Application.GetRaceLayer() == m_RaceLayer)
        m_Application.SetRaceLayer(boost::shared_ptr<layers::RaceLayer>());
    m_RaceView.reset();
    m_GameLayer.reset();
    m_RaceLayer.reset();
    m_RaceWorld.reset();
    m_RaceMode = RaceComponentPointer();
    m_DriverActionManager.reset();
    m_RaceScene.reset();
    m_RaceRootActor.reset();
    m_Application.FinishLoadEvent(*this);
    InternalComplete();
}

bool EventLoaderTask::InternalLoadSceneAndTrack()
{
    QX_FAIL_COND_V(!m_Race, g_EventWarn, false, "no event to load");
    // The race's screen packs in place of the menus', read here with the
    // race's textures (the menus' loaders do the reverse).
    if (ui::LayoutLayerFactory* factory = ui::LayoutLayerFactory::GetInstance()) {
        factory->ClearTexturePack(ui::LayoutLayerFactory::kMainMenuPackPath);
        factory->LoadTexturePack(ui::LayoutLayerFactory::kInGamePackPath);
        factory->LoadTexturePack(ui::LayoutLayerFactory::kDialogPackPath);
    }
    const cs::component_ptr<gamedata::TierDescriptionComponent>& tier = m_Race->GetTierDescription();
    const cs::component_ptr<gamedata::CareerDescriptionComponent> career =
        tier ? tier->m_Career : cs::component_ptr<gamedata::CareerDescriptionComponent>();
    // A career's event is rated, paid and saved against its career.
    QX_FAIL_COND_V(!m_TwoPlayer && !m_QuickRace && !career, g_EventWarn, false,
                   "the career event " << m_Race->GetEventID() << " belongs to no career's tier");
    const qx::String track = m_Tutorial ? qx::String(kTutorialTrackPath) : m_Race->GetTrackFilename();
    m_RaceScene = boost::make_shared<layers::ZARNScene>();
    // The record the track's slots report to, which the scene frees again
    // as it goes.
    if (const boost::shared_ptr<track::ISimulationHost> host = m_Application.GetSimulationHost())
        m_RaceScene->SetSpecialObjectManager(host->GetSpecialObjectManager());
    const cs::component_ptr<track::EnvironmentVariantComponent> variant = InternalLoadVariant();
    QX_FAIL_COND_V(!variant, g_EventWarn, false,
                   "EventLoaderTask: " << m_Race->GetEnvironmentVariantFilename() << " gave no environment variant");
    m_RaceScene->SetEnvironmentVariant(variant);
    if (!InternalLoadTrack(track))
        return false;
    InternalApplyVariant(variant);
    // The knock-over props stand on the road they were placed beside.
    m_RaceScene->GetTrackComponent()->SnapTrackCollidablesToTrack(m_RaceScene);
    m_RaceScene->GetTrackCuller()->SetTrackComponent(m_RaceScene->GetTrackComponent());
    m_DriverActionManager = boost::make_shared<driveractions::DriverActionManager>(m_RaceScene);
    return true;
}

bool EventLoaderTask::InternalLoadRaceRoot()
{
    const qx::String& path = m_Race->GetRaceTypeFilename();
    // An event whose race type is not in the content is refused unless the
    // services let it race without a mode; one that is there must load.
    qx::FileInfo info;
    const bool present = !path.empty() && qx::VFS::GetVFS()->GetFileInfo(path, info);
    if (!present) {
        QX_FAIL_COND_V(m_Services.m_RequireRaceType, g_EventWarn, false,
                       "the event's race type " << path << " is not in the content");
        return true;
    }
    {
        // The modes ask their services while their data is read.
        const RaceHostScope building(m_Application);
        m_RaceRootActor = cs::SceneDeserializer::DeserializePrefab(path, qx::String(kPrefabRoot),
                                                                   m_Application.GetObjectCache(),
                                                                   cs::AssetCollection::AssetFilter());
    }
    QX_FAIL_COND_V(!m_RaceRootActor, g_EventWarn, false, "the event's race type " << path << " does not load");
    m_RaceMode = m_RaceRootActor->FindComponent<RaceComponent>();
    QX_FAIL_COND_V(!m_RaceMode, g_EventWarn, false, "the race type " << path << " carries no race component");
    m_RaceScene->AddRootActor(m_RaceRootActor);
    m_RaceMode->SetZARNScene(m_RaceScene);
    m_RaceMode->SetRaceHost(&m_Application);
    m_RaceComponent = boost::make_shared<RaceComponentAdapter>(m_RaceMode);
    // The host samples its race mode for the client; the client applies the
    // host's race state and result to its own.
    if (m_TwoPlayer)
        m_SessionData.m_HostMonitor = boost::make_shared<multiplayer::HostMonitor>(
            m_RaceMode, m_SessionData.m_IsHost, ::multiplayer::ConnectionManager::GetSharedConnectionManager());
    return true;
}

void EventLoaderTask::InternalCreateTraffic()
{
    const boost::shared_ptr<physics::PhysicsWorld>& world = m_RaceScene->GetPhysicsWorld();
    if (!world)
        return;
    // The traffic loads its cars through the game's object cache and keeps
    // clear of the first roadblock of the game's road-object record.
    IRaceHost* host = &m_Application;
    traffic::TrafficManager::Services services;
    services.loadPrefab = [host](const qx::String& path) {
        return car::CarLoader().LoadPrefab(path, host->GetObjectCache(), qx::Color(255, 255, 255, 255));
    };
    services.firstRoadblockDistance = [host](float& distance) {
        return host->GetSpecialObjectManager() && host->GetSpecialObjectManager()->GetRoadBlockTrackDistance(0, distance);
    };
    m_RaceScene->SetTrafficManager(boost::make_shared<traffic::TrafficManager>(
        m_RaceScene->GetTrackComponent(), m_RaceScene, *world, m_Race->GetTrafficPopulation(),
        m_Race->GetMinRespawnDelay(), m_Race->GetMaxRespawnDelay(), services));
}

bool EventLoaderTask::InternalInitialiseRace()
{
    if (m_RaceMode) {
        if (m_TwoPlayer)
            m_RaceMode->InitializeMultiplayer(*this);
        else if (m_QuickRace)
            m_RaceMode->InitialiseQuickRace(*this);
        m_RaceMode->Initialize(*this);
        QX_FAIL_COND_V(m_RaceMode->HasInitialisationFailed(), g_EventWarn, false,
                       "the race mode could not set the event up");
        // The local car's states for the other device are sampled from it.
        if (m_TwoPlayer) {
            const boost::shared_ptr<car::RaycastDriver> local =
                boost::dynamic_pointer_cast<car::RaycastDriver>(m_RaceMode->GetLocalDriver());
            QX_FAIL_COND_V(!local, g_EventWarn, false, "the two-player race has no local car to send");
            m_SessionData.m_DriverMonitor = boost::make_shared<car::RaycastDriverMonitor>(local);
        }
    } else {
        InternalAddPlayerCar();
    }
    InternalCreateCheckLineManager();
    if (m_RaceMode && m_RaceScene->GetCheckLineManager())
        m_RaceScene->GetCheckLineManager()->RegisterEventListener(m_RaceMode.get());
    return true;
}

qx::String EventLoaderTask::GetModeText() const
{
    if (m_TwoPlayer)
        return qx::String(kMultiplayerModeText);
    qx::String text(kSinglePlayerModeText);
    if (m_QuickRace) {
        text += kQuickRaceModeText;
        return text;
    }
    const cs::component_ptr<gamedata::TierDescriptionComponent> tier =
        m_Race ? m_Race->GetTierDescription() : cs::component_ptr<gamedata::TierDescriptionComponent>();
    text += (tier && tier->m_IsCopTier) ? kCopModeText : kRacerModeText;
    return text;
}

void EventLoaderTask::InternalPostUsage()
{
    if (m_Services.m_LogUsage)
        m_Services.m_LogUsage(kRaceStartUsageEvent, kRaceStartUsageKey, m_CarLabel, kRaceStartUsageKey,
                              GetModeText());
    if (m_Services.m_PauseLogging)
        m_Services.m_PauseLogging();
}

void EventLoaderTask::InternalFinish()
{
    InternalStripTrackNames();
    // The replacements are for this load's files only: the next load clears
    // the cache while this race's variant may still live, and the variant
    // must not reach into a cache that is gone.
    if (m_RaceScene->GetEnvironmentVariant())
        m_RaceScene->GetEnvironmentVariant()->UninstallTextureFilter();
    // The race's achievements start once its scene is complete.
    if (m_Application.GetAchievements())
        m_Application.GetAchievements()->StartEvent(*this);
    m_Application.FinishLoadEvent(*this);
    // Last: the game thread reads what the stages stored only after this.
    InternalComplete();
}

void EventLoaderTask::InternalStripTrackNames()
{
    const cs::component_ptr<track::TrackComponent>& track = m_RaceScene->GetTrackComponent();
    if (!track)
        return;
    for (const cs::component_ptr<track::TrackPieceComponent>& piece : track->pieces) {
        if (cs::Actor* actor = piece ? piece->GetActorPointer() : nullptr)
            StripNames(*actor);
    }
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

bool EventLoaderTask::InternalLoadTrack(const qx::String& path)
{
    cs::SceneDeserializer* deserializer =
        path.empty() ? nullptr : cs::SceneDeserializer::NewInstance(path, m_Application.GetObjectCache());
    QX_FAIL_COND_V(!deserializer, g_EventWarn, false, "the event's track " << path << " does not load");
    // Before the track's components are read: what they ask of the game
    // they find through their scene.
    if (const boost::shared_ptr<cs::Scene>& scene = deserializer->GetScene())
        scene->SetContext(m_Application.GetSimulationHost());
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
    InternalAttachVariantSkydome(*track);
}

void EventLoaderTask::InternalAttachVariantSkydome(track::TrackComponent& track)
{
    // A track that brings a sky of its own keeps it; otherwise the sky is
    // the variant's (a dusk sky for a dusk look), and without either the
    // race shows the clear colour above the horizon.
    if (track.skydome || !m_VariantActor)
        return;
    const cs::component_ptr<track::SkydomeComponent> dome = m_VariantActor->FindComponent<track::SkydomeComponent>();
    const boost::shared_ptr<cs::Actor> domeActor = dome ? dome->GetActor() : boost::shared_ptr<cs::Actor>();
    if (!domeActor)
        return;
    // The dome's actor leaves the variant's prefab, which no scene holds,
    // for the race scene: entering it prepares the dome to be drawn behind
    // everything, and the track moves it with the camera every frame.
    if (cs::Actor* parent = domeActor->GetParent())
        parent->RemoveChild(domeActor);
    m_RaceScene->AddRootActor(domeActor);
    track.skydome = dome;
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
    // The player's views take over from the start camera.
    if (const boost::shared_ptr<car::RaycastDriver> player = m_RaceScene->GetPlayer()) {
        manager->InitializeInGameCameras(player, player->IsCop());
        manager->SnapToInGameCamera();
    }
    debug::DebugMenuManager::GetDebugMenuManager()->Add(
        L"Camera", boost::make_shared<debug::CameraControllerManagerEditor>(m_RaceScene));
}

void EventLoaderTask::InternalAddPlayerCar()
{
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    // Painted, merged and filtered for the device's tier like every car that
    // drives.
    const boost::shared_ptr<cs::Actor> actor =
        car::CarLoader().LoadPrefab(qx::String(kPlayerCarPath), cache, kPlayerCarColour);
    const bool isCar = actor && actor->FindComponent<car::RaycastCarComponent>();
    // A race without the player's car is not the race asked for (unless
    // the run ended while it loaded).
    if (!isCar && !IsCancelRequested())
        qx::RunStatus::ReportFailure("the player's car " + qx::StringToStdString(qx::String(kPlayerCarPath)) +
                                     " did not load");
    QX_FAIL_COND(!isCar, g_EventWarn,
                 "the player's car " << qx::String(kPlayerCarPath) << " does not load; the race runs without it");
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
    const boost::shared_ptr<car::PlayerCarController> controller = boost::make_shared<car::PlayerCarController>();
    driver->SetController(controller);
    AddInputEventListener(controller.get());
    // The race camera follows the car from behind from the first frame,
    // reading its simulation through the car's camera component.
    actor->AddComponent(cs::component_ptr<cs::Component>(
        new car::CameraCarComponent(driver->GetCar(), boost::weak_ptr<const car::RaycastDriver>(driver))));
    driver->InitDebug(driver->GetName(), driver);
}

void EventLoaderTask::InternalCreateCheckLineManager()
{
    CheckLineManager::CheckLineList lines(m_RaceScene->GetCheckLines().begin(), m_RaceScene->GetCheckLines().end());
    // The race's drivers, not the traffic's: the box car alone without a
    // race mode.
    CheckLineManager::DriverList drivers;
    if (m_RaceMode)
        drivers.assign(m_RaceMode->GetDrivers().begin(), m_RaceMode->GetDrivers().end());
    else if (m_RaceScene->GetPlayer())
        drivers.push_back(m_RaceScene->GetPlayer());
    m_RaceScene->SetCheckLineManager(
        boost::make_shared<CheckLineManager>(lines, drivers, m_RaceScene->GetTrackComponent()));
}

qx::String EventLoaderTask::MakeCarLabel(const car::CarDescriptionComponent& car)
{
    // A maker's text of four characters or fewer leaves the first part
    // empty rather than running off its end.
    const qx::String& maker = car.m_Manufacturer;
    const qx::String first = maker.size() > kCarLabelManufacturerSkip ? maker.substr(kCarLabelManufacturerSkip)
                                                                       : qx::String();
    qx::String label = first;
    label += L" ";
    label += car.m_SoundBaseName;
    return label;
}

boost::shared_ptr<car::RaycastDriver> EventLoaderTask::LoadRaycastDriver(
    const CarDescriptionPointer& description, const boost::shared_ptr<car::Controller>& controller,
    const qx::String& name, bool player, bool cop, bool sound, const qx::Color& colour)
{
    QX_FAIL_COND_V(!description, g_EventWarn, boost::shared_ptr<car::RaycastDriver>(), "no car to load");
    // Each car is a long load: once the run ends the remaining cars are
    // left out, and the stage that asked for them ends soon after.
    if (IsCancelRequested())
        return boost::shared_ptr<car::RaycastDriver>();
    QX_FAIL_COND_V(!m_RaceScene || !m_RaceScene->GetTrackComponent(), g_EventWarn,
                   boost::shared_ptr<car::RaycastDriver>(), "a car loaded before the race's track");
    qx::m3g::ObjectCache& cache = m_Application.GetObjectCache();
    const boost::shared_ptr<car::RaycastDriver> driver = boost::make_shared<car::RaycastDriver>(name, cop);
    const boost::shared_ptr<cs::Actor> actor = car::CarLoader().LoadPrefab(description->m_PrefabFilename, cache, colour);
    const cs::component_ptr<car::RaycastCarComponent> carComponent =
        actor ? actor->FindComponent<car::RaycastCarComponent>() : cs::component_ptr<car::RaycastCarComponent>();
    const cs::component_ptr<car::NitroComponent> nitro =
        actor ? actor->FindComponent<car::NitroComponent>() : cs::component_ptr<car::NitroComponent>();
    QX_FAIL_COND_V(!carComponent || !nitro, g_EventWarn, boost::shared_ptr<car::RaycastDriver>(),
                   "the car " << description->m_PrefabFilename << " does not load as a car with nitro");
    if (const cs::component_ptr<track::EnvironmentVariantComponent>& variant = m_RaceScene->GetEnvironmentVariant()) {
        ::m3g::Texture2D* map = cop ? variant->copEnvironmentMap.get() : variant->racerEnvironmentMap.get();
        if (map && m_Application.GetTier() != 0)
            car::CarLoader::AddHemisphereMap(actor, map, m_RaceScene->GetCameraControllerManager());
        if (player)
            car::CarLoader::CreateNitroCameraSpaceEffect(actor);
    }
    // The car never keeps its driver alive.
    carComponent->SetOwnerDriver(driver);
    driver->SetVehicleActor(actor);
    driver->SetTrackComponent(m_RaceScene->GetTrackComponent());
    if (sound) {
        actor->AddComponent(cs::component_ptr<cs::Component>(
            new car::CarSoundComponent(player, cop, description->m_SoundBaseName)));
        driver->SetSoundComponent(actor->FindComponent<car::CarSoundComponent>());
    }
    const boost::shared_ptr<cs::Actor> flareActor = boost::make_shared<cs::Actor>();
    car::GearChangeFlareComponent* flare = new car::GearChangeFlareComponent(carComponent, nitro);
    flareActor->AddComponent(cs::component_ptr<cs::Component>(flare));
    actor->AddChild(flareActor);
    if (!cop) {
        const boost::shared_ptr<cs::Actor> overdriveActor = boost::make_shared<cs::Actor>();
        overdriveActor->AddComponent(cs::component_ptr<cs::Component>(new car::OverdriveComponent(actor.get(), player)));
        actor->AddChild(overdriveActor);
    }
    // Scheduled again, so that the update components added above tick.
    general::components::ComponentUpdateManager& updates = m_RaceScene->GetUpdateManager();
    updates.RemoveActor(actor);
    updates.AddActor(actor);
    flare->Activate();
    // Made current by the race, not here.
    driver->SetRaceController(controller);
    if (m_Services.m_CreateAISubstitute)
        driver->SetAIController(m_Services.m_CreateAISubstitute(*this));
    if (player)
        m_CarLabel = MakeCarLabel(*description);
    driver->InitDebug(name, driver);
    return driver;
}

boost::shared_ptr<cs::Actor> EventLoaderTask::LoadChopper()
{
    const cs::component_ptr<track::EnvironmentVariantComponent> variant =
        m_RaceScene ? m_RaceScene->GetEnvironmentVariant() : cs::component_ptr<track::EnvironmentVariantComponent>();
    QX_FAIL_COND_V(!variant, g_EventWarn, boost::shared_ptr<cs::Actor>(),
                   "a helicopter loaded before the race's environment");
    if (IsCancelRequested())
        return boost::shared_ptr<cs::Actor>();
    const boost::shared_ptr<cs::Actor> actor = cs::SceneDeserializer::DeserializePrefab(
        qx::String(kChopperPrefabPath), qx::String(kPrefabRoot), m_Application.GetObjectCache(),
        cs::AssetCollection::AssetFilter());
    const cs::component_ptr<objects::ChopperComponent> chopper =
        actor ? actor->FindComponent<objects::ChopperComponent>() : cs::component_ptr<objects::ChopperComponent>();
    QX_FAIL_COND_V(!chopper, g_EventWarn, boost::shared_ptr<cs::Actor>(),
                   "the helicopter " << qx::String(kChopperPrefabPath) << " does not load");
    // The race's draws, in the order the race is built.
    chopper->SeedWander(GetRaceSeedSource(m_RaceScene->GetScene().get()).NextSeed());
    chopper->SetSpotlightEnabled(variant->enableChopperSpotlights);
    return actor;
}

}  // namespace event
}  // namespace zarn
