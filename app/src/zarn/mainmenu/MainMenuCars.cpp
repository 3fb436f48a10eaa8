/*
 * Shows a cop car and a racer car on a moving road in the main menu and exchanges either one when
 * the player picks another. A change event looks the car up, makes a loader task and starts a
 * swap, which UpdateCarState carries through leaving, loading, arriving and back to idle. Both
 * careers share one swap state, one offset and one current task, so a change for the other career
 * is deferred until idle. Update fixes the road speed and the swap state first, then places the
 * cars, turns their wheels and moves the road with those values. Replaced tasks stay in
 * m_RunningTasks until their threads have finished.
 */
#include "zarn/mainmenu/MainMenuCars.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "general/components/ComponentUpdateManager.h"
#include "general/math/PerlinNoise.h"
#include "microedition/m3g/Node.h"
#include "qx/Event.h"
#include "qx/IThread.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Scene.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/cameras/FreelookCameraController.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/effects/HemisphereMapDatabase.h"
#include "zarn/car/loading/CarLoader.h"
#include "zarn/car/loading/CarLoaderTask.h"
#include "zarn/car/simulation/RaycastAxleComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastWheelComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/ui/EventIds.h"
#include "zarn/ui/InterfaceEvents.h"

namespace zarn {
namespace mainmenu {

namespace {

qx::log::LogBuffer g_Warn("MainMenu/Cars/warn", &qx::log::warn, true, false);

namespace vm = Vectormath::Aos;

// Where each car reads the noise: sideways, then forward.
constexpr float kCopSidewaysNoise = 1000.0f;
// The four offsets read separate stretches of the same noise, so that neither the two cars nor the
// two directions of one car move in step.
constexpr float kCopForwardNoise = 2000.0f;
constexpr float kRacerSidewaysNoise = 3000.0f;
constexpr float kRacerForwardNoise = 4000.0f;
// 1 / kSwapMilliseconds, as the ease is written.
constexpr float kSwapRate = 0.0025f;

// The targets of the three interpolators that Update combines: the rate at which noise time runs
// and the two amplitudes that scale the noise.
struct WobbleValues {
    float timeScale;
    float sideways;
    float forward;
};

WobbleValues GetWobble(MainMenuCars::Wobble preset)
{
    const debug::Tweaks* tweaks = debug::Tweaks::GetInstance();
    switch (preset) {
    case MainMenuCars::kCarSelectWobble:
        return {tweaks->m_MainMenuBlendACarSelect, tweaks->m_MainMenuBlendBCarSelect,
                tweaks->m_MainMenuCarSelectAnimationSpeedScale};
    // All zero: noise time stands still and both offsets shrink to nothing.
    case MainMenuCars::kStillWobble:
        return {0.0f, 0.0f, 0.0f};
    case MainMenuCars::kMenuWobble:
    default:
        return {tweaks->m_MainMenuBlendAMenu, tweaks->m_MainMenuBlendBMenu, tweaks->m_MainMenuAnimationSpeedScale};
    }
}

// The owner's advancing step of an interpolator (held at the end except for
// the repeating pulse).
void Advance(Interpolator<float>& value, int dt)
{
    // The clamp keeps a finished interpolator at its end value: with a duration of 400, an elapsed
    // time of 390 and a step of 33 end at 400, not 423. The repeating pulse has to run past its
    // duration, so it is exempt.
    value.elapsed += dt;
    if (value.elapsed > value.duration && value.type != kRepeatingCosinePulse)
        value.elapsed = value.duration;
}

}  // namespace

boost::function<bool(const qx::String&, int, MainMenuCars::CarRequest&)> MainMenuCars::MakeCarLookUp(
    const boost::shared_ptr<gamedata::ProgressionManager>& progression, const gamedata::GameDescriptionComponent* game)
{
    // The function shares ownership of the progression manager but holds the game description as a
    // plain pointer, which must outlive it. Each failure returns before out is written, so a false
    // result leaves the request untouched.
    return [progression, game](const qx::String& carId, int career, CarRequest& out) {
        if (!progression || !game || (career != kCopCareer && career != kRacerCareer))
            return false;
        const auto description =
            game->GetCarDescription(carId, static_cast<gamedata::CareerType::CareerType>(career));
        if (!description)
            return false;
        out.prefabPath = description->m_PrefabFilename;
        out.colour = progression->GetCarColor(carId);
        out.environment = car::HemisphereMapDatabase::GetFrontEndTexture(career == kCopCareer);
        return true;
    };
}

boost::function<MainMenuCars::TaskPtr(const MainMenuCars::CarRequest&)> MainMenuCars::MakeCarTaskMaker(
    qx::m3g::ObjectCache& cache, const boost::shared_ptr<cameras::CameraControllerManager>& cameras)
{
    // The function keeps the cache's address, not a copy, so the cache must outlive the function
    // and the tasks made by it.
    qx::m3g::ObjectCache* store = &cache;
    return MakeCarTaskMaker([store] { return store; }, cameras);
}

boost::function<MainMenuCars::TaskPtr(const MainMenuCars::CarRequest&)> MainMenuCars::MakeCarTaskMaker(
    const boost::function<qx::m3g::ObjectCache*()>& cache,
    const boost::shared_ptr<cameras::CameraControllerManager>& cameras)
{
    return [cache, cameras](const CarRequest& request) {
        // The cache is asked for at each request, so one that appears or changes after this
        // function was made is still found. Without one the empty task makes InternalStartSwap
        // keep the shown car.
        qx::m3g::ObjectCache* store = cache ? cache() : nullptr;
        if (!store) {
            QX_LOG(g_Warn) << "the menu has no object cache to load a car through\n";
            return TaskPtr();
        }
        return boost::make_shared<car::CarLoaderTask>(*store, request.prefabPath, true, false, false, request.colour,
                                                      request.environment, cameras);
    };
}

MainMenuCars::MainMenuCars(const Services& services) : m_Services(services)
{
    // The interpolators start at the menu preset's values, so the first frames do not ease in from
    // zero.
    const WobbleValues rest = GetWobble(kMenuWobble);
    m_TimeScale = Interpolator<float>(rest.timeScale);
    m_SidewaysAmplitude = Interpolator<float>(rest.sideways);
    m_ForwardAmplitude = Interpolator<float>(rest.forward);
}

MainMenuCars::~MainMenuCars()
{
    // This moves a started current task into the list, so that the loop below meets it together
    // with the tasks replaced earlier.
    InternalRetireTask();
    for (const TaskPtr& task : m_RunningTasks) {
        // A task must not be destroyed while its thread is still running it. If the stop fails,
        // the heap copy of the pointer below is deliberately never deleted; it holds a reference
        // that keeps the task alive after this object has gone.
        if (task->StopAndWait()) {
            task->Join();
            continue;
        }
        QX_LOG(g_Warn) << "a car loader task still runs as the menu goes; it is kept\n";
        new TaskPtr(task);
    }
}

void MainMenuCars::SetCopCar(const ActorPtr& car, const LocatorPtr& locator)
{
    m_CopCar = car;
    // The body is looked up once here and used each frame to reach the wheels. An empty car gives
    // an empty body. Neither setter puts the actor into the scene or the update manager;
    // SwapCarActor does that for cars that arrive through a swap.
    m_CopCarBody = car ? car->FindComponent<car::RaycastCarComponent>() : BodyPtr();
    m_CopCarLocator = locator;
}

void MainMenuCars::SetRacerCar(const ActorPtr& car, const LocatorPtr& locator)
{
    m_RacerCar = car;
    m_RacerCarBody = car ? car->FindComponent<car::RaycastCarComponent>() : BodyPtr();
    m_RacerCarLocator = locator;
}

void MainMenuCars::SetWobble(Wobble preset)
{
    // The tweaks are read at this call, so a tweak changed later shows at the next SetWobble.
    const WobbleValues values = GetWobble(preset);
    m_TimeScale.SetTargetValue(values.timeScale, kWobbleMilliseconds, kLinear);
    m_SidewaysAmplitude.SetTargetValue(values.sideways, kWobbleMilliseconds, kLinear);
    m_ForwardAmplitude.SetTargetValue(values.forward, kWobbleMilliseconds, kLinear);
}

float MainMenuCars::InternalRoadSpeed() const
{
    return m_Services.roadSpeed ? m_Services.roadSpeed() : debug::Tweaks::GetInstance()->m_MainMenuRoadSpeed;
}

void MainMenuCars::Update(int dt)
{
    // Fetched once per frame, so that the wheels of both cars and the road pieces move by the same
    // speed.
    m_RoadSpeed = InternalRoadSpeed();
    // Runs before the cars are placed: a car taken over in this call, and the new swap offset,
    // then already count in this frame.
    UpdateCarState(dt);
    Advance(m_TimeScale, dt);
    Advance(m_SidewaysAmplitude, dt);
    Advance(m_ForwardAmplitude, dt);
    // The scaled step is added up, rather than the total time being scaled, so a change of time
    // scale alters the pace without a jump in the noise. A step of 16 ms at scale 0.5 adds 0.008.
    m_NoiseTime += static_cast<float>(dt) * 0.001f * m_TimeScale.GetValue();
    const float sideways = m_SidewaysAmplitude.GetValue();
    const float forward = m_ForwardAmplitude.GetValue();
    using general::math::PerlinNoise;
    if (m_CopCarLocator && m_CopCar) {
        const vm::Vector3 offset(PerlinNoise::Noise1(m_NoiseTime + kCopSidewaysNoise) * sideways, 0.0f,
                                 PerlinNoise::Noise1(m_NoiseTime + kCopForwardNoise) * forward);
        UpdateCarActor(dt, m_CopCar, m_CopCarBody, m_CopCarLocator, offset);
    }
    if (m_RacerCarLocator && m_RacerCar) {
        const vm::Vector3 offset(PerlinNoise::Noise1(m_NoiseTime + kRacerSidewaysNoise) * sideways, 0.0f,
                                 PerlinNoise::Noise1(m_NoiseTime + kRacerForwardNoise) * forward);
        UpdateCarActor(dt, m_RacerCar, m_RacerCarBody, m_RacerCarLocator, offset);
    }
    UpdateRoadMeshes(dt);
}

void MainMenuCars::UpdateCarActor(int dt, const ActorPtr& car, const BodyPtr& body, const LocatorPtr& locator,
                                  const Vectormath::Aos::Vector3& offset)
{
    if (!car || !locator)
        return;
    qx::componentsold::transforms::TransformComponent* transform = car->GetTransformComponent();
    if (transform) {
        // Sideways and forward positions are taken afresh from the locator every frame, so the
        // wobble and swap offsets do not pile up. The height is the car's own, and it stays put
        // because the offset's middle component is zero.
        vm::Vector3 position(locator->GetXTranslation(), transform->GetLocalPosition().getY(),
                             locator->GetZTranslation());
        // The swap offset moves just the car of the career being swapped; the other one keeps to
        // its locator.
        if ((m_SwapCareer == kRacerCareer && car == m_RacerCar) || (m_SwapCareer == kCopCareer && car == m_CopCar))
            position.setZ(position.getZ() + m_SwapOffset);
        transform->SetLocalPosition(position + offset);
        float q[4];
        locator->GetOrientationQuat(q);
        transform->SetLocalRotation(vm::Quat(q[0], q[1], q[2], q[3]));
    }
    if (!body)
        return;
    for (const auto& axle : body->GetAxles()) {
        if (!axle)
            continue;
        for (auto& attachment : axle->GetWheelAttachments()) {
            if (!attachment.wheel)
                continue;
            const float circumference = attachment.wheel->GetCircumference();
            // Written as a negated comparison so that a NaN circumference is turned away as well
            // as zero and negative ones.
            if (!(circumference > 0.0f))
                continue;  // a wheel without size cannot roll
            // Speed divided by circumference gives turns per second, and the factor 0.001 turns
            // milliseconds into seconds. At speed 10, circumference 2 and a step of 100 ms the
            // result is -0.5, while the road moves back by 1, which is half that circumference.
            attachment.wheel->RotateWheelAroundAxle(-(m_RoadSpeed / circumference) * static_cast<float>(dt) *
                                                    0.001f);
        }
    }
}

void MainMenuCars::UpdateRoadMeshes(int dt)
{
    const int n = static_cast<int>(m_Roads.size());
    // Both values follow from the number of road pieces, empty entries included. With four pieces
    // the threshold is -128 - kRoadLength and the wrap is 4 * kRoadLength.
    const float threshold = static_cast<float>(n - 3) * -128.0f - kRoadLength;
    const float wrap = static_cast<float>(n) * kRoadLength;
    for (const ActorPtr& road : m_Roads) {
        qx::componentsold::transforms::TransformComponent* transform = road ? road->GetTransformComponent() : nullptr;
        if (!transform)
            continue;
        vm::Vector3 position = transform->GetLocalPosition();
        float z = position.getZ() - m_RoadSpeed * 0.001f * static_cast<float>(dt);
        // The piece goes forward by the length of the whole row and keeps any overshoot past the
        // threshold, so the spacing to its neighbours does not drift. At most one wrap is added
        // per call.
        if (z <= threshold)
            z += wrap;
        position.setZ(z);
        transform->SetLocalPosition(position);
    }
}

void MainMenuCars::SwapCarActor(const ActorPtr& oldCar, const ActorPtr& newCar)
{
    // The freelook camera lets go of its car before the old actor leaves the scene. The new car is
    // not handed to it here.
    if (m_Services.freelook)
        m_Services.freelook->SetCarActor(ActorPtr());
    if (oldCar) {
        if (m_Services.updates)
            m_Services.updates->RemoveActor(oldCar);
        if (m_Services.scene)
            m_Services.scene->RemoveRootActor(oldCar);
    }
    if (newCar) {
        if (m_Services.updates)
            m_Services.updates->AddActor(newCar);
        if (m_Services.scene)
            m_Services.scene->AddRootActor(newCar);
    }
    // Comes last, once the old actor has been removed and the new one added.
    if (m_Services.updates)
        m_Services.updates->Activate();
}

void MainMenuCars::InternalTakeCar(ActorPtr& car, BodyPtr& body)
{
    // Needs a current task that has finished, so the caller must not retire the task before this
    // returns. An empty actor means the load failed; car and body then stay as they are.
    const ActorPtr arrived = m_CarLoaderTask->actor;
    if (!arrived) {
        QX_LOG(g_Warn) << "the menu car did not load; the old car stays\n";
        return;
    }
    // car still names the old actor here, and SwapCarActor needs it for the removal; the
    // assignment has to follow.
    SwapCarActor(car, arrived);
    car = arrived;
    body = arrived->FindComponent<car::RaycastCarComponent>();
}

void MainMenuCars::UpdateCarState(int dt)
{
    m_SwapTimer += static_cast<float>(dt);
    const bool noneRunning = InternalReapTasks();
    // Tasks load through the object cache, so a postponed clearing waits until none is running. It
    // also comes before the switch, and hence before the next task can be started in this same
    // call.
    if (noneRunning && m_CacheClearWaiting) {
        m_CacheClearWaiting = false;
        if (m_Services.clearCache)
            m_Services.clearCache();
    }
    // Direction 2 leaves towards negative z and arrives from positive z; direction 1 does the
    // reverse.
    const float sign = m_SwapDirection == 2 ? -1.0f : 1.0f;
    switch (m_SwapState) {
    case kIdle:
        m_SwapOffset = 0.0f;
        // A change that waited for the other career's swap goes now.
        if (m_DeferredCop.waiting) {
            // The cop's change goes first. A racer change waiting at the same time stays deferred
            // until a later update finds the state idle again.
            m_DeferredCop.waiting = false;
            InternalStartSwap(kCopCareer, m_DeferredCop.carId, m_DeferredCop.towardsPrevious);
        } else if (m_DeferredRacer.waiting) {
            m_DeferredRacer.waiting = false;
            InternalStartSwap(kRacerCareer, m_DeferredRacer.carId, m_DeferredRacer.towardsPrevious);
        }
        break;
    case kLeaving:
        if (m_SwapTimer >= kSwapMilliseconds) {
            // One load at a time: an earlier task still in its thread is
            // waited for, with the old car held off the mark.
            if (!noneRunning)
                break;
            m_TaskStarted = m_CarLoaderTask && m_CarLoaderTask->Start();
            if (!m_TaskStarted)
                QX_LOG(g_Warn) << "the menu car's loader thread did not start; the old car stays\n";
            // Entered even when the thread did not start: the next update then passes straight
            // through loading and the old car drives back in.
            m_SwapState = kLoading;
            m_SwapTimer = 0.0f;
        } else {
            const float t = m_SwapTimer * kSwapRate;
            // The square makes the car pull away slowly and gather speed: at 200 of the 400 ms t
            // is 0.5 and the car has covered a quarter of kSwapDistance.
            m_SwapOffset = sign * kSwapDistance * t * t;
        }
        break;
    case kLoading: {
        // In lockstep the frame is held for the load, so that the swap takes the same number of
        // frames however long the loader needs.
        if (m_TaskStarted && m_Services.lockstep && m_Services.lockstep())
            InternalAwaitLoad();
        // A task whose thread never started brings no car.
        if (m_TaskStarted && m_CarLoaderTask->GetProgress() < 1.0f)
            break;
        if (m_SwapCareer == kCopCareer) {
            m_CopCarPending = false;
            if (m_TaskStarted)
                InternalTakeCar(m_CopCar, m_CopCarBody);
        } else {
            m_RacerCarPending = false;
            if (m_TaskStarted)
                InternalTakeCar(m_RacerCar, m_RacerCarBody);
        }
        // The task is retired after InternalTakeCar has read its actor. Full progress does not
        // mean that the thread has left its run, so the cache is cleared here just when the
        // reaping leaves no task, and otherwise by a later update.
        InternalRetireTask();
        if (InternalReapTasks()) {
            if (m_Services.clearCache)
                m_Services.clearCache();
        } else {
            m_CacheClearWaiting = true;
        }
        m_SwapState = kArriving;
        m_SwapTimer = 0.0f;
        break;
    }
    case kArriving:
        if (m_SwapTimer >= kSwapMilliseconds) {
            // The state turns idle before the event is posted, so a listener that answers with
            // another change starts its swap at once instead of having it deferred.
            m_SwapState = kIdle;
            m_SwapTimer = 0.0f;
            InternalPostLoaded(m_SwapCareer);
        } else {
            // The mirrored ease, starting on the opposite side and slowing into place: at 100 ms t
            // is 0.75 and the car is 0.5625 of kSwapDistance away; at 400 ms it has arrived.
            const float t = (kSwapMilliseconds - m_SwapTimer) * kSwapRate;
            m_SwapOffset = -sign * kSwapDistance * t * t;
        }
        break;
    default:
        break;
    }
}

void MainMenuCars::InternalPostLoaded(int career)
{
    if (!m_Services.post)
        return;
    if (career == kCopCareer)
        m_Services.post(ui::PlayerCopCarLoadedEvent());
    else if (career == kRacerCareer)
        m_Services.post(ui::PlayerRacerCarLoadedEvent());
}

void MainMenuCars::InternalRetireTask()
{
    // A started task may still be in its thread, so it moves to the running list, where it is
    // later joined. One that never started has no thread to wait for and is simply released.
    if (m_CarLoaderTask && m_TaskStarted)
        m_RunningTasks.push_back(m_CarLoaderTask);
    m_CarLoaderTask.reset();
    m_TaskStarted = false;
}

void MainMenuCars::InternalAwaitLoad()
{
    // The car loader hands no work to the game thread, so the frame may hold
    // while it runs. A millisecond at a time, counted, to stay off the clock.
    const int waits = static_cast<int>(kLockstepWaitSeconds * 1000.0f);
    for (int wait = 0; wait < waits; ++wait) {
        // Progress is checked before each sleep, so a finished load costs no wait. Sleeps may last
        // longer than asked, which makes the limit a count of waits and not an exact time.
        if (m_CarLoaderTask->GetProgress() >= 1.0f)
            return;
        qx::IThread::Sleep(0.001f);
    }
    if (m_CarLoaderTask->GetProgress() < 1.0f)
        QX_LOG(g_Warn) << "the menu car took over " << kLockstepWaitSeconds
                       << " s to load; the swap goes on out of step with the frames\n";
}

bool MainMenuCars::InternalReapTasks()
{
    m_RunningTasks.erase(std::remove_if(m_RunningTasks.begin(), m_RunningTasks.end(),
                                        [](const TaskPtr& task) {
                                            // Tasks still in their run are kept for a later call.
                                            // The rest are joined before their pointers are
                                            // dropped, so no thread is left unjoined.
                                            if (task->IsInRun())
                                                return false;
                                            task->Join();
                                            return true;
                                        }),
                         m_RunningTasks.end());
    return m_RunningTasks.empty();
}

bool MainMenuCars::OnEvent(const qx::Event& event)
{
    // The id selects the case and the cast confirms the type; an event whose id matches but whose
    // type does not is reported as unhandled.
    switch (event.GetEventId()) {
    case ui::kPlayerCopCarChangedEventId:
        if (const auto* changed = dynamic_cast<const ui::PlayerCopCarChangedEvent*>(&event))
            return OnPlayerCopCarChangedEvent(changed->GetCarName(), changed->IsTowardsPrevious());
        break;
    case ui::kPlayerRacerCarChangedEventId:
        if (const auto* changed = dynamic_cast<const ui::PlayerRacerCarChangedEvent*>(&event))
            return OnPlayerRacerCarChangedEvent(changed->GetCarName(), changed->IsTowardsPrevious());
        break;
    case ui::kRacerCarColourChangedEventId:
        if (const auto* colour = dynamic_cast<const ui::RacerCarColourChangedEvent*>(&event))
            return OnRacerCarColourChangedEvent(colour->GetColor());
        break;
    default:
        break;
    }
    return false;
}

bool MainMenuCars::OnPlayerCopCarChangedEvent(const qx::String& carId, bool towardsPrevious)
{
    return InternalCarChanged(kCopCareer, carId, towardsPrevious);
}

bool MainMenuCars::OnPlayerRacerCarChangedEvent(const qx::String& carId, bool towardsPrevious)
{
    return InternalCarChanged(kRacerCareer, carId, towardsPrevious);
}

bool MainMenuCars::OnRacerCarColourChangedEvent(const qx::Color& colour)
{
    // Recolours the car now shown. A car still loading takes its colour from the request filled in
    // when its swap began.
    if (m_RacerCar)
        car::CarLoader::ApplyColor(m_RacerCar, colour, false);
    return true;
}

bool MainMenuCars::InternalCarChanged(int career, const qx::String& carId, bool towardsPrevious)
{
    if (career == kCopCareer)
        m_CopCarPending = true;
    else
        m_RacerCarPending = true;
    // The other career's swap is under way: this change waits until it is
    // idle (the latest change of the career wins).
    if (m_SwapState != kIdle && m_SwapCareer != career) {
        Deferred& deferred = career == kCopCareer ? m_DeferredCop : m_DeferredRacer;
        deferred.waiting = true;
        deferred.carId = carId;
        deferred.towardsPrevious = towardsPrevious;
        return true;
    }
    // Reached when idle or when the same career is already swapping; in the second case the swap
    // begins again with the new car.
    InternalStartSwap(career, carId, towardsPrevious);
    return true;
}

void MainMenuCars::InternalStartSwap(int career, const qx::String& carId, bool towardsPrevious)
{
    CarRequest request;
    TaskPtr task;
    // On a failed lookup the task stays empty, so both a missing car and a missing task maker end
    // in the branch below.
    if (!m_Services.lookUp || !m_Services.lookUp(carId, career, request)) {
        QX_LOG(g_Warn) << "no menu car " << carId << " of career " << career << "; the shown car stays\n";
    } else if (m_Services.makeTask) {
        task = m_Services.makeTask(request);
    }
    if (!task) {
        // Nothing to load: the change is answered at once, unless a swap of
        // this career is under way, which answers it when it ends.
        if (m_SwapState == kIdle || m_SwapCareer != career) {
            if (career == kCopCareer)
                m_CopCarPending = false;
            else
                m_RacerCarPending = false;
            InternalPostLoaded(career);
        }
        return;
    }
    // The task of an interrupted swap must be put aside before the pointer is overwritten. If its
    // thread is still running, the new swap waits for it at the end of leaving.
    InternalRetireTask();
    m_CarLoaderTask = task;
    m_SwapCareer = career;
    m_SwapTimer = 0.0f;
    m_SwapDirection = towardsPrevious ? 1 : 2;
    m_SwapState = kLeaving;
}

}  // namespace mainmenu
}  // namespace zarn
