/*
 * Puts a race on the layer stack and runs it there: this layer handles the HUD, input, fades,
 * flashes and drawing, and leaves the simulation to its RaceWorld. LoadHUD has to run before the
 * layer is inserted for the HUD to reach the stack. The insert notice then activates the scene,
 * stacks the other layers and starts the race. From there OnUpdate carries restarts and the world
 * forward, and OnDraw draws the scene through the race camera. What the layer needs of the
 * application comes through the Services table, whose functions are the helpers at the top.
 */
#include "zarn/layers/RaceLayer.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/pointer_cast.hpp>

#include "general/rendering/ImageUtilities.h"
#include "microedition/m3g/Camera.h"
#include "microedition/m3g/Fog.h"
#include "microedition/m3g/Mesh.h"
#include "microedition/m3g/Texture2D.h"
#include "microedition/m3g/World.h"
#include "microedition/m3g/renderer/Renderer.h"
#include "multiplayer/ConnectionManager.h"
#include "qx/EngineEvents.h"
#include "qx/Event.h"
#include "qx/LayerStack.h"
#include "qx/Task.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/m3g/MeshComponent.h"
#include "qx/componentsold/m3g/SceneRenderer.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/LineGraphics.h"
#include "qx/log/Guard.h"
#include "zarn/Application.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/debug/DebugMenuManager.h"
#include "zarn/debug/PhysicsWorldEditor.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/driveractions/DriverActionManager.h"
#include "zarn/driveractions/IActionMessageSink.h"
#include "zarn/event/crackdown/CrackdownComponent.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/roadrace/RoadRaceComponent.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/event/speedtrap/SpeedTrapComponent.h"
#include "zarn/event/timeattack/TimeAttackComponent.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/layers/CrackdownHUDLayer.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/FadeLayer.h"
#include "zarn/layers/GameUILayer.h"
#include "zarn/layers/HUDLayer.h"
#include "zarn/layers/InterceptorHUDLayer.h"
#include "zarn/layers/LayersLog.h"
#include "zarn/layers/RoadRaceHUDLayer.h"
#include "zarn/layers/SFXQuadLayer.h"
#include "zarn/layers/SirenrunHUDLayer.h"
#include "zarn/layers/SpeedTrapHUDLayer.h"
#include "zarn/layers/TimeAttackHUDLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/layers/simulation/IDriverActions.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/sound/SoundManager.h"

namespace zarn {
namespace layers {

namespace cs = qx::componentsold;
using Vectormath::Aos::Matrix4;

// The shared debug line batch keeps the capacity of its first call, which is
// usually this layer's flush: room for the swept boxes of every car
// (RenderCCDOBBs, twelve lines a body), not only kDebugLineCapacity's 16
// vertices, or the boxes would never be drawn.
constexpr int kLineBatchCapacity = 4096;
using Vectormath::Aos::Vector3;

namespace {

// The stack's notice to a layer that has just been placed on it.
constexpr int32_t kLayerInsertedEvent = qx::kLayerInsertEventId;
// The sound manager's normal pitch (octaves).
constexpr float kNormalPitch = 0.0f;

typedef qx::app::Application App;

// Expects the application to exist. The interface layer itself may be empty, which the callers
// test.
boost::shared_ptr<qx::Layer> ApplicationGameInterfaceLayer()
{
    return App::GetApplication()->GetGameUILayer();
}

// OnDraw calls this in each frame that has a camera. Without an application or an interface layer
// the matrix is dropped.
void SetApplicationInterfaceViewProjection(const Vectormath::Aos::Matrix4& viewProjection)
{
    App* application = App::GetApplication();
    if (application && application->GetGameUILayer())
        application->GetGameUILayer()->SetViewProjection(viewProjection);
}

bool ApplicationHasTwoPlayerGame()
{
    return static_cast<bool>(App::GetApplication()->GetMultiplayer());
}

// The state crosses the Services table as a plain int, and having no two-player flow reads as
// None. SetApplicationTwoPlayerState casts back the other way, so its argument must be a value of
// the same enum.
int ApplicationTwoPlayerState()
{
    const boost::shared_ptr<multiplayer::ZARNMultiplayer>& flow = App::GetApplication()->GetMultiplayer();
    return flow ? static_cast<int>(flow->GetState()) : static_cast<int>(multiplayer::ZARNState::None);
}

void SetApplicationTwoPlayerState(int state)
{
    if (const boost::shared_ptr<multiplayer::ZARNMultiplayer>& flow = App::GetApplication()->GetMultiplayer())
        flow->SetState(static_cast<multiplayer::ZARNState::ZARNState>(state));
}

void UpdateApplicationTwoPlayer(const qx::Timestep& step)
{
    if (const boost::shared_ptr<multiplayer::ZARNMultiplayer>& flow = App::GetApplication()->GetMultiplayer())
        flow->OnUpdate(step);
}

void ApplicationUpdateAchievements(const qx::Timestep& step)
{
    if (const boost::shared_ptr<gamedata::Achievements>& achievements = App::GetApplication()->GetAchievements())
        achievements->UpdateEvent(step);
}

void ApplicationResetAchievements()
{
    if (const boost::shared_ptr<gamedata::Achievements>& achievements = App::GetApplication()->GetAchievements())
        achievements->Reset();
}

int ApplicationConnectionType()
{
    // The leading colons pick the global multiplayer namespace; without them the name would be
    // looked up in zarn::multiplayer first.
    return static_cast<int>(::multiplayer::ConnectionManager::GetSharedConnectionManager()->GetConnectionType());
}

// FirstRenderTextureUpload calls this last, once the textures of the scene's meshes have been
// uploaded.
void ApplicationFlushUploadTextureQueue(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    App::GetApplication()->FlushUploadTextureQueue(renderer);
}

}  // namespace

namespace {

// Gives the constructors of the different HUD classes one common signature, so that the table
// below can hold them as plain function pointers.
template <class ModeHUD>
boost::shared_ptr<HUDLayer> MakeModeHUD(const boost::shared_ptr<ZARNScene>& scene,
                                        const boost::shared_ptr<IRaceComponent>& race)
{
    return boost::make_shared<ModeHUD>(scene, race);
}

// Each mode's HUD by the type of its race component, tested in the order
// time attack, interceptor, road race, speed trap, Sirenrun, crackdown; the
// first the race component is (or derives from) wins, so the eliminator
// takes the road race's.
const struct {
    // A function, not its result: the type is asked for at lookup, so filling the table does not
    // depend on the component types being set up already.
    const qx::componentsold::ComponentType* (*type)();
    boost::shared_ptr<HUDLayer> (*make)(const boost::shared_ptr<ZARNScene>&, const boost::shared_ptr<IRaceComponent>&);
} kModeHUDs[] = {
    {&event::TimeAttackComponent::Type, &MakeModeHUD<TimeAttackHUDLayer>},
    {&event::InterceptorComponent::Type, &MakeModeHUD<InterceptorHUDLayer>},
    {&event::RoadRaceComponent::Type, &MakeModeHUD<RoadRaceHUDLayer>},
    {&event::SpeedTrapComponent::Type, &MakeModeHUD<SpeedTrapHUDLayer>},
    {&event::SirenrunComponent::Type, &MakeModeHUD<SirenrunHUDLayer>},
    {&event::CrackdownComponent::Type, &MakeModeHUD<CrackdownHUDLayer>},
};

}  // namespace

boost::shared_ptr<HUDLayer> RaceLayer::CreateModeHUD(const boost::shared_ptr<ZARNScene>& scene,
                                                     const boost::shared_ptr<IRaceComponent>& race)
{
    // A missing race leaves the type null; no row then matches and the result is empty, as for a
    // mode without a HUD.
    const qx::componentsold::ComponentType* type = race ? race->GetType() : nullptr;
    for (const auto& mode : kModeHUDs) {
        if (type && type->IsOfType(mode.type()))
            return mode.make(scene, race);
    }
    return boost::shared_ptr<HUDLayer>();
}

namespace {

// The race HUD of the event's mode, built and loaded on the event loader's
// task; its units are the options' own. A race of no mode with a HUD (a
// free drive) runs without one.
boost::shared_ptr<qx::Layer> LoadApplicationHUD(RaceLayer& race, qx::Task& task)
{
    const boost::shared_ptr<HUDLayer> hud = RaceLayer::CreateModeHUD(race.GetRaceScene(), race.GetRaceComponent());
    if (!hud)
        return hud;
    // The input layer and driver actions are handed over before Load, so they are in place while
    // it runs. Driver actions of another class than DriverActionManager arrive as an empty
    // pointer.
    hud->SetInputLayer(race.GetInputLayer());
    hud->SetDriverActions(boost::dynamic_pointer_cast<driveractions::DriverActionManager>(race.GetDriverActions()));
    hud->Load(task);
    return hud;
}

}  // namespace

// Fills the table for a race run by the real application. The layer tests most entries before the
// call, so a caller that builds its own table may leave those empty and go without the feature.
RaceLayer::Services RaceLayer::GetApplicationServices()
{
    Services services;
    services.m_LoadHUD = &LoadApplicationHUD;
    services.m_GameInterfaceLayer = &ApplicationGameInterfaceLayer;
    services.m_SetInterfaceViewProjection = &SetApplicationInterfaceViewProjection;
    services.m_HasTwoPlayerGame = &ApplicationHasTwoPlayerGame;
    services.m_GetTwoPlayerState = &ApplicationTwoPlayerState;
    services.m_SetTwoPlayerState = &SetApplicationTwoPlayerState;
    services.m_UpdateTwoPlayer = &UpdateApplicationTwoPlayer;
    services.m_GetConnectionType = &ApplicationConnectionType;
    services.m_UpdateAchievements = &ApplicationUpdateAchievements;
    services.m_ResetAchievements = &ApplicationResetAchievements;
    services.m_FlushUploadTextureQueue = &ApplicationFlushUploadTextureQueue;
    services.m_CreateScreen = [](int screenId) -> boost::shared_ptr<qx::Layer> {
        qx::app::Application* application = qx::app::Application::GetApplication();
        return application ? application->CreateScreen(screenId) : boost::shared_ptr<qx::Layer>();
    };
    // False without an application as well, in which case InternalComplete shows no results
    // screen.
    services.m_HasResults = [] {
        const qx::app::Application* application = qx::app::Application::GetApplication();
        return application && application->IsGameRace();
    };
    return services;
}

// Wraps the loose parts in a RaceWorld and passes it on, so both ways of building the layer share
// the set-up below.
RaceLayer::RaceLayer(const boost::shared_ptr<ZARNScene>& scene, const boost::shared_ptr<IDriverActions>& driverActions,
                     const boost::shared_ptr<DrivingPointerInputLayer>& inputLayer,
                     const boost::shared_ptr<IRaceComponent>& raceComponent, const Services& services)
    : RaceLayer(boost::make_shared<event::RaceWorld>(scene, driverActions, raceComponent), inputLayer, services)
{
}

// A null world is replaced by one with no scene, driver actions or race component. The methods can
// therefore use m_RaceWorld without a test, but must still test what they get out of it.
RaceLayer::RaceLayer(const boost::shared_ptr<event::RaceWorld>& world,
                     const boost::shared_ptr<DrivingPointerInputLayer>& inputLayer, const Services& services)
    : qx::Layer("Layer"),
      m_Services(services),
      m_RaceWorld(world ? world
                        : boost::make_shared<event::RaceWorld>(boost::shared_ptr<ZARNScene>(),
                                                               boost::shared_ptr<IDriverActions>(),
                                                               boost::shared_ptr<IRaceComponent>())),
      m_InputLayer(inputLayer),
      m_RaceDescription(nullptr),
      m_ViewProjection(Matrix4::identity()),
      m_World(new ::m3g::World()),
      m_Restarting(false),
      m_UsageRecords(*this)
{
    // The background layer at the bottom of the stack has cleared the
    // colour already; the race only needs a fresh depth buffer.
    m_Background.SetDepthClearEnable(true);
    m_Background.SetColorClearEnable(false);
    // The sound manager is shared, so a pitch set before this race would otherwise carry over into
    // it.
    sound::SoundManager::GetSoundManager()->SetMasterPitch(kNormalPitch);
    // The world gets its own, smaller table, made from this layer's services.
    m_RaceWorld->SetServices(InternalWorldServices(m_Services));
    // The race's physics values in the debug menu until the application
    // clears the editors, before this layer and its scene go.
    if (const boost::shared_ptr<ZARNScene>& scene = m_RaceWorld->GetRaceScene()) {
        if (scene->GetPhysicsWorld())
            debug::DebugMenuManager::GetDebugMenuManager()->Add(
                L"Physics", boost::make_shared<debug::PhysicsWorldEditor>(*scene->GetPhysicsWorld()));
    }
}

RaceLayer::~RaceLayer() = default;

// Copies the entries the world needs as they are, so one left empty here is empty there too. The
// listener and pitch entries are added and go straight to the sound manager.
event::RaceWorld::Services RaceLayer::InternalWorldServices(const Services& services)
{
    event::RaceWorld::Services world;
    world.m_HasTwoPlayerGame = services.m_HasTwoPlayerGame;
    world.m_GetTwoPlayerState = services.m_GetTwoPlayerState;
    world.m_SetTwoPlayerState = services.m_SetTwoPlayerState;
    world.m_UpdateTwoPlayer = services.m_UpdateTwoPlayer;
    world.m_UpdateAchievements = services.m_UpdateAchievements;
    world.m_ResetAchievements = services.m_ResetAchievements;
    world.m_SetListener = [](const Vector3& position, const Vector3& velocity) {
        // The vectors are converted from Bullet's convention to FMOD's. They are locals passed by
        // address, so the pointers hold for the length of the call alone.
        const qx::audio::Vector3 listenerPosition = sound::BulletToFMOD(position);
        const qx::audio::Vector3 listenerVelocity = sound::BulletToFMOD(velocity);
        sound::SoundManager::GetSoundManager()->Set3DListenerAttributes(&listenerPosition, &listenerVelocity, nullptr,
                                                                        nullptr);
    };
    world.m_ResetMasterPitch = [] { sound::SoundManager::GetSoundManager()->SetMasterPitch(kNormalPitch); };
    return world;
}

// Runs on the loading task, before the layer is inserted: it makes the HUD, connects the driver
// actions to it and asks for the texture upload.
void RaceLayer::LoadHUD(qx::Task& task)
{
    if (m_Services.m_LoadHUD)
        m_HUD = m_Services.m_LoadHUD(*this, task);
    // The driver actions show their feats on the HUD's profile banner.
    const boost::shared_ptr<driveractions::DriverActionManager> manager =
        boost::dynamic_pointer_cast<driveractions::DriverActionManager>(GetDriverActions());
    // The sink is set even when the cast finds none, as in a race without a HUD; the manager then
    // gets an empty one.
    if (manager)
        manager->SetMessageSink(boost::dynamic_pointer_cast<driveractions::IActionMessageSink>(m_HUD));
    // A race of no HUD kind still needs its textures on the graphics side
    // before the first frame.
    using boost::placeholders::_1;
    // The callback is bound to the bare this pointer, so the layer has to live until the task has
    // run it.
    task.RunWithRenderer(boost::bind(&RaceLayer::FirstRenderTextureUpload, this, _1));
}

void RaceLayer::FirstRenderTextureUpload(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    const boost::shared_ptr<ZARNScene>& scene = GetRaceScene();
    if (scene && scene->GetScene()) {
        const cs::Scene::MeshList& meshes = scene->GetScene()->GetMeshes();
        for (size_t i = 0; i < meshes.size(); ++i) {
            // A component without a mesh has nothing to upload.
            if (meshes[i] && meshes[i]->GetMesh())
                general::rendering::ImageUtilities::UploadTexturesForMesh(renderer, meshes[i]->GetMesh().get());
        }
    }
    // Outside the scene test, so textures already waiting in the queue are uploaded even when the
    // race has no scene.
    if (m_Services.m_FlushUploadTextureQueue)
        m_Services.m_FlushUploadTextureQueue(renderer);
}

bool RaceLayer::OnEvent(const qx::Event& event)
{
    // The world sees the event first. If it takes an insert notice, the layers above are not
    // stacked and the race is not started from here.
    if (m_RaceWorld->OnEvent(event))
        return true;
    if (event.GetEventId() == kLayerInsertedEvent)
        InternalOnInserted();
    // The insert notice is acted on but not consumed, so it is still reported as unhandled.
    return false;
}

void RaceLayer::InternalOnInserted()
{
    // Comes before the stack test, so the scene is activated even when the method then gives up
    // for want of a stack. In that case the start actions do not run and the race does not start.
    m_RaceWorld->ActivateScene();
    qx::LayerStack* stack = GetLayerStack();
    QX_FAIL_COND(!stack, g_LayersWarn, "RaceLayer: inserted without a layer stack");
    // Each goes directly above this layer, so the last inserted lies lowest:
    // race, interface, HUD, input from the bottom.
    if (m_InputLayer)
        stack->InsertAbove(*this, m_InputLayer);
    if (m_HUD)
        stack->InsertAbove(*this, m_HUD);
    if (m_Services.m_GameInterfaceLayer) {
        if (const boost::shared_ptr<qx::Layer> gameInterface = m_Services.m_GameInterfaceLayer())
            stack->InsertAbove(*this, gameInterface);
    }
    // The world's own start actions run first, then this layer's, and the race starts after both,
    // so an action still finds the race not yet started by this insertion.
    m_RaceWorld->RunStartActions();
    // Taken first: an action that inserts this layer again must not run
    // the list twice.
    orvostl::vector<StartAction> actions;
    actions.swap(m_StartActions);
    // The loop walks the local list, so an action that adds to m_StartActions neither disturbs it
    // nor runs in this pass.
    for (const StartAction& action : actions) {
        if (action)
            action(*this);
    }
    m_RaceWorld->StartRace();
}

// A frame goes through finished flashes, the restart fade and then the world. Flashes come first
// so that they are cleared away even while a restart holds the world still.
bool RaceLayer::OnUpdate(const qx::Timestep& step)
{
    InternalRemoveFinishedFlashes();
    if (m_RestartFade) {
        // The same fade layer serves both halves of a restart, and m_Restarting tells them apart:
        // true on the way to black, false on the way back in.
        if (m_RestartFade->FadeFinished()) {
            if (m_Restarting) {
                // The screen is black: put the race back to its start.
                m_Restarting = false;
                Reset();
                if (m_HUD)
                    m_HUD->SetVisible(true);
                // A restart can begin from a paused race, so the HUD and the world are both
                // released here, undoing SetPaused(true).
                m_RaceWorld->SetPaused(false);
                // Started after the reset, so the picture that comes back is already that of the
                // race at its start.
                m_RestartFade->FadeIn();
            } else {
                if (qx::LayerStack* stack = GetLayerStack())
                    stack->Remove(*m_RestartFade);
                // BeginRestart refuses while this pointer is set, so clearing it is what permits
                // the next restart.
                m_RestartFade.reset();
            }
        }
        // The world stands still until the screen is black. Once the reset is done the flag is
        // false, so the race already runs in that same frame and all through the fade back in.
        if (m_Restarting)
            return false;
    }
    // A true result from the world means the race is complete.
    if (m_RaceWorld->Update(step))
        InternalComplete();
    return false;
}

// Shows the results screen if there is one to show. The completion record is posted on each path
// out, whether or not the screen appeared. An absent m_HasResults counts as having results.
void RaceLayer::InternalComplete()
{
    // A race of none of the game's careers or lists (a sample kit race a
    // script drives) has no results to count up: the race stays on its
    // last frame until the next load.
    if (m_Services.m_HasResults && !m_Services.m_HasResults()) {
        QX_LOG(g_LayersWarn) << "RaceLayer: the race is complete; it is none of the game's, so it has no results\n";
        m_UsageRecords.PostTelemetryEventComplete();
        return;
    }
    boost::shared_ptr<qx::Layer> results;
    if (m_Services.m_CreateScreen)
        results = m_Services.m_CreateScreen(kCareerResultsScreen);
    qx::LayerStack* stack = GetLayerStack();
    // Pushed over the race, which is not removed and stays on the stack beneath it.
    if (results && stack)
        stack->Push(results);
    else
        QX_LOG(g_LayersWarn) << "RaceLayer: the race is complete but the results screen "
                             << kCareerResultsScreen << " could not be shown\n";
    m_UsageRecords.PostTelemetryEventComplete();
}

// Draws the scene through the race camera. Without a camera transform the depth clear and the
// scene are skipped, but the debug lines are still flushed.
void RaceLayer::OnDraw(const boost::intrusive_ptr<::m3g::Renderer>& renderer)
{
    QX_FAIL_COND(!renderer, g_LayersWarn, "RaceLayer: drawn without a renderer");
    const boost::shared_ptr<ZARNScene>& scene = GetRaceScene();
    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        scene ? scene->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    const cs::component_ptr<cs::cameras::CameraComponent> camera =
        cameras ? cameras->GetCameraComponent() : cs::component_ptr<cs::cameras::CameraComponent>();
    cs::Actor* cameraActor = camera ? camera->GetActorPointer() : nullptr;
    cs::transforms::TransformComponent* cameraTransform = cameraActor ? cameraActor->GetTransformComponent() : nullptr;
    // A camera transform can only have come from a scene with a camera manager, so scene and
    // cameras are used below without further tests.
    if (cameraTransform) {
        renderer->Clear(&m_Background);
        const Matrix4 cameraToWorld = cameraTransform->GetWorldTransform();
        const Matrix4 view = Vectormath::Aos::inverse(cameraToWorld);
        const Matrix4& projection = camera->GetProjectionTransform();
        cs::m3g::SetCamera(*renderer, camera, projection, cameraToWorld, view);
        // The view is the inverse of the camera's world matrix and applies first, then the
        // projection. GetCameraView in the HUD builds the same product, so what it projects lines
        // up with the scene.
        m_ViewProjection = projection * view;
        // Passed on now because the interface lies above this layer and should project with this
        // frame's camera, not the last one's.
        if (m_Services.m_SetInterfaceViewProjection)
            m_Services.m_SetInterfaceViewProjection(m_ViewProjection);
        // The cars' reflections follow the view, before they are drawn.
        const Matrix4& composite = cameras->GetCompositeTransform().GetLocalTransform();
        for (const boost::shared_ptr<car::Driver>& driver : scene->GetDrivers())
            if (driver)
                driver->UpdateHemisphereMap(composite);
        cs::m3g::Render(*renderer, m_World.get(), scene->GetScene());
        // The swept boxes go into the debug line batch flushed below, over
        // the scene.
        if (debug::Tweaks::GetInstance()->m_CollisionsRenderCollisionInfo && scene->GetPhysicsWorld())
            scene->GetPhysicsWorld()->RenderCCDOBBs();
        // Takes off the fog the scene may have left on the renderer, so that it does not reach
        // what is drawn afterwards.
        renderer->SetFog(midp::ReferenceCountedPointer<::m3g::Fog>());
    }
    // Outside the camera branch, so lines gathered in a frame without a camera do not wait for a
    // later one.
    if (qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(kLineBatchCapacity))
        lines->Flush(renderer);
}

void RaceLayer::SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation)
{
    // The base class takes the orientation before the width and height are read for the aspect
    // ratio.
    qx::Layer::SetOrientation(orientation);
    const boost::shared_ptr<ZARNScene>& scene = GetRaceScene();
    if (!scene || !scene->GetCameraControllerManager() || GetHeight() <= 0)
        return;
    const cs::component_ptr<cs::cameras::CameraComponent>& camera =
        scene->GetCameraControllerManager()->GetCameraComponent();
    // The casts keep this from being an integer division: 960 by 640 gives 1.5, not 1. The height
    // was tested above because it is the divisor.
    if (camera && camera->GetCamera())
        camera->GetCamera()->SetAspectRatio(static_cast<float>(GetWidth()) / static_cast<float>(GetHeight()));
}

// The HUD is hidden while the race is paused. A restart brings both back by itself, without
// another call to this method.
void RaceLayer::SetPaused(bool paused)
{
    if (m_HUD)
        m_HUD->SetVisible(!paused);
    m_RaceWorld->SetPaused(paused);
}

void RaceLayer::SetTimestepScale(float scale)
{
    // NaN would pass the test for negatives, as its comparisons are false, so it is refused
    // separately. A refused scale leaves the old one in force, and 0 is accepted.
    QX_FAIL_NOT_FINITE(g_LayersWarn, scale);
    QX_FAIL_COND(scale < 0.0f, g_LayersWarn, "RaceLayer: timestep scale " << scale << " refused");
    m_RaceWorld->SetTimestepScale(scale);
}

// Follows the same rules as SetTimestepScale: finite and not negative, otherwise the world keeps
// its present speed.
void RaceLayer::SetSimulationSpeed(float speed)
{
    QX_FAIL_NOT_FINITE(g_LayersWarn, speed);
    QX_FAIL_COND(speed < 0.0f, g_LayersWarn, "RaceLayer: simulation speed " << speed << " refused");
    m_RaceWorld->SetSimulationSpeed(speed);
}

// Starts the fade to black and returns; the reset itself happens in OnUpdate once the fade has
// finished.
void RaceLayer::BeginRestart()
{
    // A restart, or the fade back in of the last one, is under way.
    if (m_RestartFade)
        return;
    QX_FAIL_COND(!GetLayerStack(), g_LayersWarn, "RaceLayer: restart refused, the race is not on the layer stack");
    m_RestartFade = boost::make_shared<FadeLayer>();
    // Placed over the HUD and the interface, so the black covers them too while the race is put
    // back.
    InternalInsertAboveOverlays(m_RestartFade);
    m_RestartFade->FadeOut();
    m_Restarting = true;
    // Posted after the checks above, so a refused restart leaves no record.
    m_UsageRecords.PostTelemetryEventRestart();
}

// m_HUD is kept as a plain layer, so the cast is needed; it gives null without a HUD or when the
// loaded layer is not a HUDLayer.
event::IRaceHUD* RaceLayer::GetRaceHUD() const
{
    return dynamic_cast<HUDLayer*>(m_HUD.get());
}

// Without an input layer the listener is not registered, and nothing is logged.
void RaceLayer::AddInputEventListener(qx::IEventListener* listener)
{
    if (m_InputLayer)
        m_InputLayer->AddEventListener(listener);
}

void RaceLayer::PlayWhiteFlash(float duration)
{
    PlayColouredFlash(duration, kWhiteFlashChannel, kWhiteFlashChannel, kWhiteFlashChannel, FadeLayer::kOpaqueAlpha);
}

// The flash starts at once and is also kept in m_Flashes, through which OnUpdate takes it off the
// stack when it is done.
void RaceLayer::PlayColouredFlash(float duration, float red, float green, float blue, float alpha)
{
    QX_FAIL_COND(!GetLayerStack(), g_LayersWarn, "RaceLayer: flash refused, the race is not on the layer stack");
    // The flash layer refuses and logs bad durations and channels itself.
    const boost::shared_ptr<SFXQuadLayer> flash = boost::make_shared<SFXQuadLayer>(duration, red, green, blue, alpha);
    flash->SetBlendMode(kFlashBlendMode);
    // Goes directly above the topmost overlay, so a new flash lies beneath flashes or a restart
    // fade that are already there.
    InternalInsertAboveOverlays(flash);
    m_Flashes.push_back(flash);
}

void RaceLayer::InternalRemoveFinishedFlashes()
{
    qx::LayerStack* stack = GetLayerStack();
    for (size_t i = 0; i < m_Flashes.size();) {
        // A copy of the pointer, so the flash stays alive while it is taken off the stack and
        // erased from the list.
        const boost::shared_ptr<SFXQuadLayer> flash = m_Flashes[i];
        // A flash the stack let go of (a clear at the next load) is done too.
        const bool onStack = stack && flash->GetLayerStack() == stack;
        if (onStack && !flash->FadeFinished()) {
            ++i;
            continue;
        }
        if (onStack)
            stack->Remove(*flash);
        // The index is not advanced here, because the next flash moves into this place. With A, B,
        // C and B finished, C slides to index 1 and is looked at next.
        m_Flashes.erase(m_Flashes.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Picks the highest of HUD, interface and race that is on this layer's stack, since the result is
// the anchor for an insertion there. The input layer is not considered, so what is inserted above
// the HUD lies below the input.
const qx::Layer& RaceLayer::InternalTopOverlay() const
{
    qx::LayerStack* stack = GetLayerStack();
    if (m_HUD && stack && m_HUD->GetLayerStack() == stack)
        return *m_HUD;
    if (m_Services.m_GameInterfaceLayer && stack) {
        const boost::shared_ptr<qx::Layer> gameInterface = m_Services.m_GameInterfaceLayer();
        if (gameInterface && gameInterface->GetLayerStack() == stack)
            return *gameInterface;
    }
    return *this;
}

// Does nothing without a stack; BeginRestart and PlayColouredFlash check for one first and log the
// refusal.
void RaceLayer::InternalInsertAboveOverlays(const boost::shared_ptr<qx::Layer>& layer)
{
    if (qx::LayerStack* stack = GetLayerStack())
        stack->InsertAbove(InternalTopOverlay(), layer);
}

bool RaceLayer::InternalHasTwoPlayerGame() const
{
    return m_RaceWorld->HasTwoPlayerGame();
}

bool RaceLayer::IsMultiplayer() const
{
    // A race without a race component counts as not multiplayer, and likewise as not a quick race
    // below.
    return GetRaceComponent() && GetRaceComponent()->IsMultiplayer();
}

bool RaceLayer::IsQuickRace() const
{
    return GetRaceComponent() && GetRaceComponent()->IsQuickRace();
}

const qx::componentsold::ComponentType* RaceLayer::GetRaceComponentType() const
{
    return GetRaceComponent() ? GetRaceComponent()->GetType() : nullptr;
}

IRaceUsageSource::PlayerSide RaceLayer::GetPlayerSide() const
{
    const boost::shared_ptr<ZARNScene>& scene = GetRaceScene();
    // The component's answer is used only once the track, the player and the race component are
    // all there; until then the side is none.
    if (!scene || !scene->GetTrackComponent() || !scene->GetPlayer() || !GetRaceComponent())
        return PlayerSide::kNone;
    return GetRaceComponent()->GetPlayerSide();
}

int RaceLayer::GetConnectionType() const
{
    // Without the service the type is reported as 0.
    return m_Services.m_GetConnectionType ? m_Services.m_GetConnectionType() : 0;
}

bool RaceLayer::IsInRaceState() const
{
    const boost::shared_ptr<IRaceComponent>& race = GetRaceComponent();
    // False before there is a race component, so callers need no test of their own.
    return race && race->IsInRaceState();
}

bool RaceLayer::HasMultiplayerSession() const
{
    return InternalHasTwoPlayerGame();
}

}  // namespace layers
}  // namespace zarn
