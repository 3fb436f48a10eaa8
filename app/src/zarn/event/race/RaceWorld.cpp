/*
 * Moves one race forward along two paths. The frame path turns the step into race milliseconds and
 * passes that one value to the scene, the driver actions and the race component. The sub-step path
 * comes in from the physics world through a weak handle, counts the race time and has strayed cars
 * put back through InternalRespawn. They share the completion flag, which the frame path sets and
 * the sub-step path reads, and Reset rewinds it together with the time and the scale.
 */
#include "zarn/event/race/RaceWorld.h"

#include <cmath>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/ChaseCameraController.h"
#include "zarn/debug/DebugOptions.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceComponentAdapter.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/simulation/IDriverActions.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/rendering/EffectsManager.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
using Vectormath::Aos::Vector3;

// The respawner's callback captures this, so the world has to stay at one address for its whole
// life. The reason for a respawn is dropped, as each kind is handled alike.
RaceWorld::RaceWorld(const boost::shared_ptr<layers::ZARNScene>& scene,
                     const boost::shared_ptr<layers::IDriverActions>& driverActions,
                     const boost::shared_ptr<layers::IRaceComponent>& raceComponent, const Services& services)
    : m_Services(services),
      m_FixedUpdateHandle(boost::make_shared<RaceWorld*>(this)),
      m_RaceScene(scene),
      m_RaceComponent(raceComponent),
      m_DriverActionManager(driverActions),
      m_Paused(false),
      m_RaceTime(0),
      m_TimestepScale(1.0f),
      m_ScaledRemainderMilliseconds(0.0f),
      m_Completed(false),
      m_OffRoadRespawn([this](const OffRoadRespawn::RaycastPtr& driver, const track::TrackSplinePointInfo& at,
                              OffRoadRespawn::Reason) { InternalRespawn(driver, at); })
{
    if (m_RaceScene)
        m_RaceScene->SetRaceObjects(this);
    if (m_RaceScene && m_RaceScene->GetPhysicsWorld()) {
        using boost::placeholders::_1;
        // The callback gets a weak reference. A strong one would keep the handle alive after the
        // destructor and let a sub-step reach a destroyed world.
        const boost::weak_ptr<RaceWorld*> handle(m_FixedUpdateHandle);
        m_RaceScene->GetPhysicsWorld()->AddPostTransformUpdateCallback(
            boost::bind(&RaceWorld::InternalFixedUpdateThrough, handle, _1), kFixedUpdatePriority);
    }
}

RaceWorld::~RaceWorld()
{
    // From here on the lock in InternalFixedUpdateThrough fails and sub-steps pass the world by.
    m_FixedUpdateHandle.reset();
    if (m_RaceScene)
        m_RaceScene->SetRaceObjects(nullptr);
}

void RaceWorld::InternalFixedUpdateThrough(const boost::weak_ptr<RaceWorld*>& handle, const qx::Timestep& step)
{
    // The lock keeps the holder of the pointer alive, not the world itself, so the world must not
    // be destroyed on another thread during a sub-step.
    if (const boost::shared_ptr<RaceWorld*> world = handle.lock())
        (*world)->OnFixedUpdate(step);
}

void RaceWorld::Start()
{
    ActivateScene();
    RunStartActions();
    StartRace();
}

void RaceWorld::ActivateScene()
{
    if (m_RaceScene)
        m_RaceScene->GetUpdateManager().Activate();
}

void RaceWorld::RunStartActions()
{
    orvostl::vector<StartAction> actions;
    // An action added by a running action lands in the emptied member list and waits for the next
    // RunStartActions.
    actions.swap(m_StartActions);
    for (const StartAction& action : actions) {
        if (action)
            action(*this);
    }
}

void RaceWorld::StartRace()
{
    if (m_RaceComponent)
        m_RaceComponent->StartRace();
    if (HasTwoPlayerGame() && m_Services.m_SetTwoPlayerState)
        m_Services.m_SetTwoPlayerState(kTwoPlayerLoading);
}

bool RaceWorld::OnEvent(const qx::Event& event)
{
    // The driver actions see every event, whatever the race component
    // makes of it.
    if (m_DriverActionManager)
        m_DriverActionManager->OnEvent(event);
    return m_RaceComponent && m_RaceComponent->Event(event);
}

bool RaceWorld::Update(const qx::Timestep& step)
{
    // Both conditions must hold for a frame to be skipped. If the race component alone goes back
    // to running, frames step again, but completion is not reported a second time until Reset
    // clears the flag.
    if (m_Completed && m_RaceComponent && m_RaceComponent->Completed())
        return false;

    const bool twoPlayer = HasTwoPlayerGame();
    // A rematch found during the intro becomes loading. The state has then left the rematch value,
    // so the next frame does not repeat the change.
    if (twoPlayer && m_RaceComponent && m_RaceComponent->IsInIntro() && m_Services.m_GetTwoPlayerState &&
        m_Services.m_SetTwoPlayerState && m_Services.m_GetTwoPlayerState() == kTwoPlayerRematch)
        m_Services.m_SetTwoPlayerState(kTwoPlayerLoading);

    int32_t raceMilliseconds = step.GetMilliseconds();
    if (!twoPlayer)
        raceMilliseconds =
            debug::DebugOptions::GetInstance()->ApplyInEventSlowMotionScale(raceMilliseconds).GetMilliseconds();
    // The race's own scale replaces the debug slow motion rather than
    // compounding it.
    // The scaled step is whole milliseconds, so the part cut off is carried
    // into the next frame: at a slow scale a short frame would otherwise
    // give 0 ms every time and the race (and whatever cinematic eases the
    // scale back) would never move on.
    if (m_TimestepScale != 1.0f) {
        // At scale 0.25 with 10 ms frames the first gives 2.5, so 2 ms run and 0.5 is carried; the
        // second gives 3.0, so 3 ms run and nothing is left. Together that is 5 ms out of 20,
        // where plain truncation would give 4.
        const float exact =
            static_cast<float>(step.GetMilliseconds()) * m_TimestepScale + m_ScaledRemainderMilliseconds;
        // The setters refuse negative scales, so for a forward step floor cuts towards zero and
        // the remainder stays at 0 or above and below 1.
        const float whole = std::floor(exact);
        raceMilliseconds = static_cast<int32_t>(whole);
        m_ScaledRemainderMilliseconds = exact - whole;
    } else {
        // Dropped at normal speed, so that an old fraction does not turn up in a later slow-down.
        m_ScaledRemainderMilliseconds = 0.0f;
    }
    const qx::Timestep raceStep(raceMilliseconds);

    if (m_RaceScene)
        m_RaceScene->Update(raceStep);
    if (m_DriverActionManager)
        m_DriverActionManager->OnUpdate(raceStep);
    if (m_RaceComponent)
        m_RaceComponent->FrameUpdate(raceStep);
    UpdateSound(raceStep);
    if (twoPlayer && m_Services.m_UpdateTwoPlayer)
        m_Services.m_UpdateTwoPlayer(step);
    if (twoPlayer)
        InternalTraceCars();
    // Checked after the race component's frame update, so the frame that completes the race is the
    // one that reports it.
    if (!m_Completed && m_RaceComponent && m_RaceComponent->Completed()) {
        m_Completed = true;
        return true;
    }
    return false;
}

// The timestep scale is not applied here; a slower simulation reaches the sub-steps through the
// physics world's own time scale. The achievements get the step as it came, without the debug slow
// motion.
void RaceWorld::OnFixedUpdate(const qx::Timestep& step)
{
    int32_t fixedMilliseconds = step.GetMilliseconds();
    if (!HasTwoPlayerGame())
        fixedMilliseconds =
            debug::DebugOptions::GetInstance()->ApplyInEventSlowMotionScale(fixedMilliseconds).GetMilliseconds();
    if (m_RaceComponent && m_RaceComponent->IsInRaceState() && m_Services.m_UpdateAchievements)
        m_Services.m_UpdateAchievements(step);
    // Counted before the race component's update, so the time it can read there already includes
    // this sub-step.
    m_RaceTime += fixedMilliseconds;
    if (m_RaceComponent)
        m_RaceComponent->FixedUpdate(qx::Timestep(fixedMilliseconds));
    // Completion holds back just the respawns; the race time and the fixed update above go on for
    // any sub-step that still arrives.
    if (m_RaceScene && !m_Completed)
        m_OffRoadRespawn.FixedUpdate(qx::Timestep(fixedMilliseconds), m_RaceScene->GetDrivers());
}

void RaceWorld::InternalRespawn(const OffRoadRespawn::RaycastPtr& driver, const track::TrackSplinePointInfo& at)
{
    const bool player = m_RaceScene && driver == m_RaceScene->GetPlayer();
    const RaceComponentAdapter* adapter = dynamic_cast<const RaceComponentAdapter*>(m_RaceComponent.get());
    RaceComponent* race = adapter ? adapter->GetRaceComponent() : nullptr;
    // The race component does the whole respawn of the player's car. Other cars, and the player's
    // when there is no adapter or no race behind it, are placed directly below.
    if (player && race) {
        race->RespawnDriver(driver, at);
        return;
    }
    driver->SetCarPosition(at.position);
    driver->resetOrientation();
    // The player flag is true only when there is a scene, so the scene needs no second test here.
    const boost::shared_ptr<cameras::CameraControllerManager> manager =
        player ? m_RaceScene->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    const boost::shared_ptr<cameras::ChaseCameraController> chase =
        manager ? boost::dynamic_pointer_cast<cameras::ChaseCameraController>(manager->GetChaseCamera())
                : boost::shared_ptr<cameras::ChaseCameraController>();
    if (chase)
        chase->ResetToCarRotation();
}

void RaceWorld::UpdateSound(const qx::Timestep& step)
{
    if (!m_RaceScene)
        return;
    m_RaceScene->UpdateDriverSounds(step);
    // A race without a player's car (free camera, a scene still being
    // assembled) keeps the listener where it was.
    const boost::shared_ptr<car::RaycastDriver>& player = m_RaceScene->GetPlayer();
    const boost::shared_ptr<cs::Actor> carActor = player ? player->GetCarActor() : boost::shared_ptr<cs::Actor>();
    const cs::component_ptr<physics::RigidBodyComponent> body =
        carActor ? carActor->FindComponent<physics::RigidBodyComponent>()
                 : cs::component_ptr<physics::RigidBodyComponent>();
    // The driver sounds above have been updated by now even when no listener can be placed.
    if (!body || !m_Services.m_SetListener)
        return;
    m_Services.m_SetListener(body->GetWorldTransform().getTranslation(), body->GetLinearVelocity());
}

void RaceWorld::SetTimestepScale(float scale)
{
    // The finite check is needed beside the sign check: NaN compares false with < 0 and would pass
    // the second test. Zero is accepted and gives frames of 0 ms, with the carried fraction kept.
    QX_FAIL_NOT_FINITE(g_EventWarn, scale);
    QX_FAIL_COND(scale < 0.0f, g_EventWarn, "RaceWorld: timestep scale " << scale << " refused");
    m_TimestepScale = scale;
}

void RaceWorld::SetSimulationSpeed(float speed)
{
    QX_FAIL_NOT_FINITE(g_EventWarn, speed);
    QX_FAIL_COND(speed < 0.0f, g_EventWarn, "RaceWorld: simulation speed " << speed << " refused");
    // Both checks come before either scale changes, so a refused speed leaves the frame step and
    // the physics as they were. A later SetTimestepScale changes the frame step alone.
    m_TimestepScale = speed;
    if (m_RaceScene && m_RaceScene->GetPhysicsWorld())
        m_RaceScene->GetPhysicsWorld()->SetTimeScale(speed);
}

// The world's own values go back first, so a part that asks for the race time or completion during
// its reset reads 0 and false. The paused flag, the services and waiting start actions are left as
// they are.
void RaceWorld::Reset()
{
    m_Completed = false;
    m_RaceTime = 0;
    m_TimestepScale = 1.0f;
    m_ScaledRemainderMilliseconds = 0.0f;
    if (m_Services.m_ResetMasterPitch)
        m_Services.m_ResetMasterPitch();
    if (m_DriverActionManager)
        m_DriverActionManager->Reset();
    if (m_RaceComponent)
        m_RaceComponent->Reset();
    if (m_Services.m_ResetAchievements)
        m_Services.m_ResetAchievements();
    if (m_RaceScene && m_RaceScene->GetEffectsManager())
        m_RaceScene->GetEffectsManager()->Reset();
    m_OffRoadRespawn.Reset();
}

// Asked anew on each call, so the answer can change during a race. A missing function counts as no
// two-player game.
bool RaceWorld::HasTwoPlayerGame() const
{
    return m_Services.m_HasTwoPlayerGame && m_Services.m_HasTwoPlayerGame();
}

layers::ZARNScene::DriverList RaceWorld::GetRaceDrivers() const
{
    return m_RaceComponent ? m_RaceComponent->GetDrivers() : layers::ZARNScene::DriverList();
}

void RaceWorld::GetOilSlickPositions(orvostl::vector<Vector3>& out) const
{
    // Emptied instead of left untouched, so a vector the caller reuses does not keep old
    // positions.
    out.clear();
}

void RaceWorld::GetRoadBlockDistances(orvostl::vector<float>& out) const
{
    out.clear();
}

void RaceWorld::GetSpikeStripPositions(orvostl::vector<Vector3>& out) const
{
    out.clear();
}

void RaceWorld::InternalTraceCars()
{
    static constexpr int32_t kCarTraceInterval = 100;  // ms of the race clock
    if (!multiplayer::Settings::GetInstance().traceCarPositions || !m_RaceComponent ||
        !m_RaceComponent->IsMultiplayer())
        return;
    // With the clock at 250 the slot is 2; at 299 it is still 2 and nothing is logged; at 300 it
    // is 3 and a line follows. A clock that jumps over several slots gives one line.
    const int32_t slot = m_RaceTime / kCarTraceInterval;
    // Tested for a difference, not for a larger value, so the trace also goes on when the clock is
    // set back. The initial -1 lets slot 0 be logged.
    if (slot == m_CarTraceSlot)
        return;
    m_CarTraceSlot = slot;
    const boost::shared_ptr<car::Driver> local = m_RaceComponent->GetLocalPlayerDriver();
    std::ostringstream line;
    line << "two-player cars at " << m_RaceTime << " ms:";
    using qx::componentsold::transforms::TransformComponent;
    for (const boost::shared_ptr<car::Driver>& driver : m_RaceComponent->GetDrivers()) {
        const qx::componentsold::component_ptr<TransformComponent> transform =
            driver && driver->GetActor() ? driver->GetActor()->FindComponent<TransformComponent>()
                                         : qx::componentsold::component_ptr<TransformComponent>();
        // A driver without an actor or transform is left out, so a line can list fewer cars than
        // the race has.
        if (!transform)
            continue;
        const Vectormath::Aos::Vector3 at = transform->GetWorldPosition();
        line << (driver == local ? " local " : " remote ") << at.getX() << " " << at.getY() << " " << at.getZ();
    }
    QX_LOG(g_EventInfo) << line.str() << "\n";
}

}  // namespace event
}  // namespace zarn
