/*
 * Keeps a list of weighted camera states and turns requests for a view into weight changes. SnapTo
 * sets the weights at once, CrossFadeTo sets targets and rates, and both end by working out from
 * those weights what the player's car shows. The three in-game views share one state, whose
 * controller SwitchInGameCamera swaps. UpdateControllers steps the controllers first, then the
 * tilt and the shake. The in-game views have to be set before a snap or fade to them is accepted.
 */
#include "zarn/cameras/CameraControllerManager.h"

#include <cmath>
#include <initializer_list>

#include <boost/make_shared.hpp>

#include "microedition/m3g/Camera.h"
#include "qx/Event.h"
#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/cameras/CameraComponent.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/Guard.h"
#include "zarn/cameras/BonnetCameraController.h"
#include "zarn/cameras/BumperCameraController.h"
#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerState.h"
#include "zarn/cameras/CameraSpaceEffect.h"
#include "zarn/cameras/ChaseCameraController.h"
#include "zarn/cameras/HorizonTilt.h"
#include "zarn/cameras/ICameraDriver.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/gamedata/Options.h"

namespace {

qx::log::LogBuffer g_Warn("Cameras/CameraControllerManager/warn", &qx::log::warn, true, false);

constexpr float kRacerBonnetExtraOffsetZ = -0.12f;  // metres, car space

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Quat;
using Vectormath::Aos::Vector3;

}  // namespace

namespace zarn {
namespace cameras {

namespace cs = qx::componentsold;

CameraControllerManager::CameraControllerManager()
    : m_CompositeTransform(new cs::transforms::TransformComponent()),
      m_HorizonTilt(new HorizonTilt()),
      m_InGameCameraType(kCameraTypeChase),
      m_Options(nullptr),
      m_Tweaks(nullptr),
      m_Blending(false),
      m_ShowChassisWhileBlending(false),
      m_PolarBlend(false),
      m_PolarCentre(0.0f, 0.0f, 0.0f),
      m_LastPosition(0.0f, 0.0f, 0.0f),
      m_LastRotation(Quat::identity()),
      m_LastFovy(CameraController::kDefaultFovyDegrees)
{
    // Gives GetCullingFrustum planes to return before the first composite update.
    InternalUpdateFrustum(Matrix4::identity());
    // The tilt fades in over the first second unless a scene disables it.
    m_HorizonTilt->SetTargetWeight(1.0f, 1.0f);
}

CameraControllerManager::~CameraControllerManager() = default;

const debug::Tweaks& CameraControllerManager::InternalGetTweaks() const
{
    return m_Tweaks ? *m_Tweaks : *debug::Tweaks::GetInstance();
}

void CameraControllerManager::SetCameraComponent(const cs::component_ptr<cs::cameras::CameraComponent>& camera)
{
    m_CameraComponent = camera;
    m_CameraTransform = camera ? camera->GetComponent<cs::transforms::TransformComponent>()
                               : cs::component_ptr<cs::transforms::TransformComponent>();
    InternalApplyClipDistances();
}

void CameraControllerManager::InternalApplyClipDistances()
{
    if (!m_CameraComponent || !m_CameraComponent->GetCamera())
        return;
    const debug::Tweaks& tweaks = InternalGetTweaks();
    m_CameraComponent->GetCamera()->SetNearClip(tweaks.m_CameraNearClipDistance);
    m_CameraComponent->GetCamera()->SetFarClip(tweaks.m_CameraFarClipDistance);
}

// Matches by pointer and returns the first hit. The in-game state answers only for the view it
// shows now, so snapping to a hidden in-game view works through a separate state.
CameraControllerManager::StatePtr CameraControllerManager::FindState(const ControllerPtr& controller) const
{
    for (const StatePtr& state : m_States) {
        if (state->controller == controller)
            return state;
    }
    return StatePtr();
}

CameraControllerManager::StatePtr CameraControllerManager::InternalFindOrAddState(const ControllerPtr& controller)
{
    StatePtr state = FindState(controller);
    if (state)
        return state;
    state.reset(new CameraControllerState(controller));
    // At weight 0 the newcomer adds nothing to the blend until the caller sets its weight or
    // target.
    state->SetWeight(0.0f);
    m_States.push_back(state);
    // Called after the append, so the controller can already find its state through the manager.
    controller->OnAdded(this);
    return state;
}

bool CameraControllerManager::InternalIsInGameView(const ControllerPtr& controller) const
{
    // Before the in-game views are set all three are null, and without the first test a null
    // controller would match them.
    return controller && (controller == m_BonnetCamera || controller == m_BumperCamera || controller == m_ChaseCamera);
}

void CameraControllerManager::UpdateControllers(const qx::Timestep& step)
{
    // By index: a controller's update may snap or fade to another
    // controller, which appends to the list.
    for (size_t i = 0; i < m_States.size(); ++i) {
        // A copy holds the controller for the length of its update, during which the state may be
        // given another view or the list may move.
        const ControllerPtr controller = m_States[i]->controller;
        if (controller)
            controller->Update(step);
    }
    // The shown view was updated through the state list; leaving it out here stops it being
    // stepped twice in a frame.
    if (m_InGameState) {
        const ControllerPtr shown = m_InGameState->controller;
        for (const ControllerPtr& view : {m_BonnetCamera, m_BumperCamera, m_ChaseCamera}) {
            if (view && view != shown)
                view->Update(step);
        }
    }
    m_HorizonTilt->Update(step);
    m_Shake.OnUpdate(step);
}

void CameraControllerManager::ApplyScreenShake(float strength, float seconds)
{
    QX_FAIL_NOT_FINITE(g_Warn, strength, seconds);
    // A running shake gives way only to a stronger one: at strength 0.4 and progress 0.5 it counts
    // as 0.2, so a request of 0.2 is ignored and one of 0.3 restarts it.
    if (m_Shake.IsActive() && !(m_Shake.GetProgress() * m_Shake.GetStrength() < strength))
        return;
    m_Shake.StartShake(strength, seconds);
}

void CameraControllerManager::EnableHorizonTilt(float seconds)
{
    InternalSetHorizonTiltTarget(1.0f, seconds);
}

void CameraControllerManager::DisableHorizonTilt(float seconds)
{
    InternalSetHorizonTiltTarget(0.0f, seconds);
}

void CameraControllerManager::InternalSetHorizonTiltTarget(float target, float seconds)
{
    // Written as a negated comparison so that NaN, which fails every ordered comparison, is
    // refused along with negative times.
    QX_FAIL_COND(!(seconds >= 0.0f) || std::isinf(seconds), g_Warn, "seconds " << seconds);
    // The tilt takes a rate per second: 2 seconds become 0.5, and 0 seconds get a rate of 1 to
    // avoid dividing by zero.
    m_HorizonTilt->SetTargetWeight(target, seconds == 0.0f ? 1.0f : 1.0f / seconds);
}

float CameraControllerManager::InternalGetTiltScale() const
{
    const debug::Tweaks& tweaks = InternalGetTweaks();
    switch (m_InGameCameraType) {
    case kCameraTypeBumper:
        return tweaks.m_HorizonTiltScaleBumperCamera;
    case kCameraTypeBonnet:
        return tweaks.m_HorizonTiltScaleBonnetCamera;
    case kCameraTypeChase:
        return tweaks.m_HorizonTiltScaleChaseCamera;
    // The type can come from a cast of the stored option and so lie outside the enum; the tilt is
    // then left unscaled.
    default:
        return 1.0f;
    }
}

float CameraControllerManager::GetTiltRadians() const
{
    return m_HorizonTilt->GetTilt() * m_HorizonTilt->GetWeight() * InternalGetTiltScale();
}

void CameraControllerManager::SnapTo(const ControllerPtr& controller)
{
    QX_FAIL_COND(!controller, g_Warn, "no controller");
    m_PolarBlend = false;
    // The controller's own state, if it has one, is zeroed here as well, so its full weight has to
    // be set after the loop.
    for (const StatePtr& state : m_States) {
        state->SetWeight(0.0f);
        state->SetTargetWeight(0.0f, 1.0f);
    }
    const StatePtr state = InternalFindOrAddState(controller);
    state->SetWeight(1.0f);
    state->SetTargetWeight(1.0f, 1.0f);
    m_ActiveState = state;
    UpdateCarVisibility();
}

void CameraControllerManager::CrossFadeTo(const ControllerPtr& controller, float seconds, bool showChassis)
{
    QX_FAIL_COND(!controller, g_Warn, "no controller");
    QX_FAIL_COND(!(seconds >= 0.0f) || std::isinf(seconds), g_Warn, "seconds " << seconds);
    m_ShowChassisWhileBlending = showChassis;
    m_PolarBlend = false;
    // With no states there is nothing to fade from, and 0 seconds would divide by zero below.
    if (m_States.empty() || seconds == 0.0f) {
        SnapTo(controller);
        return;
    }
    const StatePtr target = InternalFindOrAddState(controller);
    // Each rate is proportional to the present weight, so the fading states reach zero together:
    // over 2 seconds a weight of 0.6 falls by 0.3 per second and one of 0.4 by 0.2.
    for (const StatePtr& state : m_States)
        state->SetTargetWeight(0.0f, state->GetWeight() / seconds);
    // The loop has just sent the target towards zero as well, so this call has to come after it.
    target->SetTargetWeight(1.0f, 1.0f / seconds);
    m_ActiveState = target;
    UpdateCarVisibility();
}

void CameraControllerManager::CrossFadeToInPolar(const ControllerPtr& controller, float seconds,
                                                 const Vector3& centre)
{
    QX_FAIL_NOT_FINITE(g_Warn, centre.getX(), centre.getY(), centre.getZ());
    CrossFadeTo(controller, seconds, false);
    // Leaves out a fade that became a snap, and a refused one that left another controller active.
    // The polar flag is raised only after this, because CrossFadeTo clears it.
    if (m_States.size() < 2 || seconds == 0.0f || m_ActiveState == nullptr || m_ActiveState->controller != controller)
        return;
    m_PolarBlend = true;
    m_PolarCentre = centre;
    for (const StatePtr& state : m_States)
        state->SetLateralPolarInterpolation(centre);
}

void CameraControllerManager::InitializeInGameCameras(const boost::shared_ptr<const ICameraDriver>& driver, bool isCop)
{
    QX_FAIL_COND(!driver, g_Warn, "no driver");
    // Racers' cars put the eye a little further forward than police cars.
    const boost::shared_ptr<BonnetCameraController> bonnet =
        isCop ? boost::make_shared<BonnetCameraController>()
              : boost::make_shared<BonnetCameraController>(Vector3(0.0f, 0.0f, kRacerBonnetExtraOffsetZ));
    const boost::shared_ptr<BumperCameraController> bumper = boost::make_shared<BumperCameraController>();
    const boost::shared_ptr<ChaseCameraController> chase = boost::make_shared<ChaseCameraController>();
    const boost::shared_ptr<cs::Actor> car = driver->GetCarActor();
    bonnet->SetCarActor(car);
    bumper->SetCarActor(car);
    chase->SetCarActor(car);
    chase->SetDriver(driver);
    // Handed over last, because SetInGameCameras calls OnAdded and shows one of the views, which
    // by then have their car and driver.
    SetInGameCameras(bumper, bonnet, chase);
}

void CameraControllerManager::SetInGameCameras(const ControllerPtr& bumper, const ControllerPtr& bonnet,
                                               const ControllerPtr& chase)
{
    QX_FAIL_COND(!bumper || !bonnet || !chase, g_Warn, "an in-game view is missing");
    m_BonnetCamera = bonnet;
    m_BumperCamera = bumper;
    m_ChaseCamera = chase;
    // The in-game state enters the list without InternalFindOrAddState, which makes this call for
    // other controllers, so the views are told here, including those not shown.
    m_BonnetCamera->OnAdded(this);
    m_BumperCamera->OnAdded(this);
    m_ChaseCamera->OnAdded(this);
    // A second set of views goes into the same in-game state.
    if (!m_InGameState) {
        m_InGameState.reset(new CameraControllerState());
        m_InGameState->SetWeight(0.0f);
        m_InGameState->SetTargetWeight(0.0f, 0.0f);
        m_States.push_back(m_InGameState);
    }
    const int mode = m_Options ? m_Options->m_CameraMode.GetValue() : gamedata::Options::kCameraModeChase;
    SwitchInGameCamera(static_cast<CameraType>(mode));
}

// Changes only the controller inside the in-game state, not its weight, so the new view takes over
// at once with the share the old one had. The type is stored even before the views exist, and the
// tilt scale follows it.
void CameraControllerManager::SwitchInGameCamera(CameraType type)
{
    m_InGameCameraType = type;
    if (!m_InGameState)
        return;
    switch (type) {
    case kCameraTypeBumper:
        m_InGameState->controller = m_BumperCamera;
        break;
    case kCameraTypeBonnet:
        m_InGameState->controller = m_BonnetCamera;
        break;
    case kCameraTypeChase:
        m_InGameState->controller = m_ChaseCamera;
        break;
    default:
        break;
    }
    UpdateCarVisibility();
}

void CameraControllerManager::SnapToInGameCamera()
{
    QX_FAIL_COND(!m_InGameState || !m_InGameState->controller, g_Warn, "no in-game view");
    SnapTo(m_InGameState->controller);
    SwitchInGameCamera(m_InGameCameraType);
}

void CameraControllerManager::CrossFadeToInGameCamera(float seconds, bool showChassis)
{
    QX_FAIL_COND(!m_InGameState || !m_InGameState->controller, g_Warn, "no in-game view");
    CrossFadeTo(m_InGameState->controller, seconds, showChassis);
}

CameraControllerManager::ControllerPtr CameraControllerManager::GetCurrentInGameCamera() const
{
    return m_InGameState ? m_InGameState->controller : ControllerPtr();
}

// A view counts as soon as its target rises, while its weight is still 0, and a fading one counts
// until its weight is gone. With a cutscene camera ahead of the bonnet view in the list, the
// bonnet view is chosen; with the bonnet view ahead of the chase view, the bonnet view stays.
int CameraControllerManager::InternalCountViews(ControllerPtr& chosen) const
{
    int counting = 0;
    chosen.reset();
    for (const StatePtr& state : m_States) {
        if (!(state->GetWeight() > kWeightEpsilon || state->GetTargetWeight() > kWeightEpsilon))
            continue;
        // The first view that counts decides, unless a later one does
        // while the chosen one is not an in-game view.
        if (counting == 0 || !InternalIsInGameView(chosen))
            chosen = state->controller;
        ++counting;
    }
    return counting;
}

CarVisibility CameraControllerManager::GetWantedCarVisibility() const
{
    ControllerPtr chosen;
    const int counting = InternalCountViews(chosen);
    if (counting == 0)
        return kCarVisibilityUnchanged;
    // Tested before the single views, so that a fade out of the bonnet view can show the whole
    // car.
    if (counting > 1 && m_ShowChassisWhileBlending)
        return kCarVisibilityChassis;
    if (chosen && chosen == m_BonnetCamera)
        return kCarVisibilityBonnet;
    if (chosen && chosen == m_BumperCamera)
        return kCarVisibilityNone;
    return kCarVisibilityChassis;
}

// While no handler is set this returns before touching m_Blending, which then keeps its last
// value.
void CameraControllerManager::UpdateCarVisibility()
{
    // Without a car to show (menus, or the driver has gone) nothing changes.
    if (!m_CarVisibilityHandler)
        return;
    if (m_States.empty()) {
        m_Blending = false;
        return;
    }
    ControllerPtr chosen;
    m_Blending = InternalCountViews(chosen) > 1;
    const CarVisibility visibility = GetWantedCarVisibility();
    if (visibility != kCarVisibilityUnchanged)
        m_CarVisibilityHandler(visibility);
}

void CameraControllerManager::AddCameraSpaceEffect(const boost::shared_ptr<CameraSpaceEffect>& effect)
{
    QX_FAIL_COND(!effect, g_Warn, "no effect");
    m_CameraSpaceEffects.push_back(effect);
    effect->SetManager(this);
}

bool CameraControllerManager::OnEvent(const qx::Event& event)
{
    if (m_ChaseCamera)
        m_ChaseCamera->OnEvent(event);
    // The chase view has already had the event, shown or not, so it is skipped here rather than
    // given it twice.
    if (m_ActiveState && m_ActiveState->controller != m_ChaseCamera)
        m_ActiveState->OnEvent(event);
    if (event.GetEventId() == kActivatePowerUpEventId)
        OnActivatePowerUp(event);
    return false;
}

bool CameraControllerManager::OnActivatePowerUp(const qx::Event& /*event*/)
{
    return false;
}

}  // namespace cameras
}  // namespace zarn
