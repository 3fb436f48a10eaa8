/*
 * Ties one car's actor, track, controller and power-up manager together and turns gadget callbacks
 * into events. A step goes to the current controller first and then to the subclass through
 * OnUpdate, and it needs both an actor and a track. The parts may arrive in different orders:
 * SetController hands the controller whatever is already there, and a vehicle or track set later
 * is passed on to it. Subclass hooks run after the shared pointers are stored, so they can use
 * them. Listeners are held as raw pointers and may be added or removed while an event is being
 * posted.
 */
#include "zarn/car/simulation/Driver.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "qx/componentsold/Actor.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/control/CutsceneCarController.h"
#include "zarn/car/effects/HemisphereMapComponent.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

Driver::Driver() {}

// Finds the parts itself and does not call OnSetVehicle: a virtual call from this constructor
// would not reach the subclass, which has to do its own setup in its own constructor.
Driver::Driver(const ActorPtr& actor) : m_Actor(actor)
{
    if (m_Actor) {
        m_TrackPosition = m_Actor->FindComponent<track::TrackPositionComponent>();
        m_RigidBody = m_Actor->FindComponent<physics::RigidBodyComponent>();
    }
}

Driver::~Driver()
{
    // The manager is shared and may outlive this driver, so its pointer back must be cleared. If
    // another driver has become the owner since, that link is left alone.
    if (m_PowerUpManager && m_PowerUpManager->GetOwner() == this)
        m_PowerUpManager->SetOwner(nullptr);
}

void Driver::Update(const qx::Timestep& step)
{
    if (!m_Actor || !m_Track)
        return;
    // The controller writes the inputs that the car's own step reads.
    if (m_CurrentController)
        m_CurrentController->Update(step);
    OnUpdate(step);
}

void Driver::FrameUpdate(const qx::Timestep& step)
{
    if (m_Actor && m_Track)
        OnFrameUpdate(step);
}

void Driver::UpdateSounds(const qx::Timestep& step)
{
    if (IsEnabled())
        OnUpdateSounds(step);
}

void Driver::SetTrackComponent(const TrackPtr& track)
{
    m_Track = track;
    if (!m_Track)
        return;
    if (m_CurrentController)
        m_CurrentController->SetTrackComponent(m_Track);
    OnSetTrackComponent();
}

void Driver::SetController(const ControllerPtr& controller)
{
    // The outgoing controller is switched off before the new one is connected. Switching off
    // resets the car's inputs, and done later it would wipe what the new controller had written to
    // the same car.
    if (m_CurrentController)
        m_CurrentController->SetActive(false);
    m_CurrentController = controller;
    if (!m_CurrentController)
        return;
    if (m_Actor)
        m_CurrentController->SetVehicle(m_Actor);
    if (m_Track)
        m_CurrentController->SetTrackComponent(m_Track);
    if (m_PowerUpManager)
        m_CurrentController->SetPowerUpManager(m_PowerUpManager);
    // Activated last, so that its OnActivate hook already finds the vehicle, track and power-up
    // manager that were available.
    m_CurrentController->SetActive(true);
    OnSetController();
}

void Driver::CreateCutsceneControllerAndSetCurrent()
{
    // Built on first use and kept, so later cutscenes use the same controller again.
    if (!m_CutsceneController)
        m_CutsceneController = boost::make_shared<CutsceneCarController>();
    SetController(m_CutsceneController);
}

void Driver::SetVehicleActor(const ActorPtr& actor)
{
    m_Actor = actor;
    m_RigidBody = m_Actor ? m_Actor->FindComponent<physics::RigidBodyComponent>() : RigidBodyPtr();
    if (!m_Actor)
        return;
    if (m_CurrentController)
        m_CurrentController->SetVehicle(m_Actor);
    OnSetVehicle();
}

void Driver::SetPowerUpManager(const boost::shared_ptr<powerups::PowerUpManager>& manager)
{
    // Setting the same manager again skips the release. A replaced manager loses its owner only if
    // that owner is still this driver.
    if (m_PowerUpManager && m_PowerUpManager != manager && m_PowerUpManager->GetOwner() == this)
        m_PowerUpManager->SetOwner(nullptr);
    m_PowerUpManager = manager;
    if (m_PowerUpManager)
        m_PowerUpManager->SetOwner(this);
}

bool Driver::IsUsingPowerUp(int powerUp) const
{
    return m_PowerUpManager && m_PowerUpManager->IsPowerUpActive(static_cast<powerups::PowerUpID>(powerUp));
}

bool Driver::IsPlayer() const
{
    return InternalIsLocalDriver();
}

bool Driver::InternalIsLocalDriver() const
{
    // The race is held weakly; once it has gone, no driver counts as the local one.
    const boost::shared_ptr<IDriverRace> race = m_Race.lock();
    return race && race->GetLocalDriver() == this;
}

void Driver::AddEventListener(qx::IEventListener* listener)
{
    if (!listener)
        return;
    // Removing first keeps a listener from being in the list twice. One that was already there
    // moves to the end.
    RemoveEventListener(listener);
    m_Listeners.push_back(listener);
}

void Driver::RemoveEventListener(qx::IEventListener* listener)
{
    if (!listener)
        return;
    if (m_PostDepth == 0) {
        m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener), m_Listeners.end());
        return;
    }
    // A post under way walks by position: closing the gap now would move the
    // next listener into a place already passed, and it would miss the
    // event. The holes go when the last post ends.
    for (qx::IEventListener*& entry : m_Listeners) {
        if (entry == listener) {
            entry = nullptr;
            m_ListenerHoles = true;
        }
    }
}

void Driver::PostEvent(const qx::Event& event)
{
    ++m_PostDepth;
    // The length is read again after every call, so that a listener added
    // during the post hears this event too.
    for (size_t k = 0; k < m_Listeners.size(); ++k) {
        qx::IEventListener* listener = m_Listeners[k];
        if (listener)
            listener->OnEvent(event);
    }
    // Posts can nest when a listener posts in turn. Only the outermost one, where the depth
    // returns to 0, may close the holes, since the outer loops still walk by position.
    if (--m_PostDepth == 0 && m_ListenerHoles) {
        m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), nullptr), m_Listeners.end());
        m_ListenerHoles = false;
    }
}

void Driver::UpdateHemisphereMap(const Vectormath::Aos::Matrix4& camera)
{
    OnUpdateHemisphereMap(camera);
}

void Driver::TransformHemisphereMap(Vectormath::Aos::Matrix4& m, const Vectormath::Aos::Matrix4& n)
{
    HemisphereMapComponent::TransformHemisphereMap(m, n);
}

template <class E>
void Driver::InternalPostPowerUpEvent(int powerUp, bool flag)
{
    PostEvent(E(powerUp, flag));
}

void Driver::OnCollision(const RigidBodyPtr& /*other*/) {}

void Driver::SetVisibility(bool /*visible*/) {}

void Driver::OnPowerUpSuccessful(int powerUp)
{
    InternalPostPowerUpEvent<powerups::PowerUpSuccessEvent>(powerUp, InternalIsLocalDriver());
}

void Driver::OnPowerUpFailure(int powerUp)
{
    InternalPostPowerUpEvent<powerups::PowerUpFailureEvent>(powerUp, InternalIsLocalDriver());
}

void Driver::OnBecameTargetForPowerUp(int powerUp)
{
    InternalPostPowerUpEvent<powerups::BecamePowerUpTargetEvent>(powerUp, !InternalIsLocalDriver());
}

void Driver::OnHitByPowerUp(int powerUp)
{
    // While the effect is still running, a further hit by the same power-up posts no event. This
    // class answers false, so the check matters only where a subclass overrides it.
    if (IsAffectedByPowerUp(powerUp))
        return;
    InternalPostPowerUpEvent<powerups::HitByPowerUpEvent>(powerUp, !InternalIsLocalDriver());
}

void Driver::OnEvadedPowerUp(int powerUp)
{
    InternalPostPowerUpEvent<powerups::EvadedPowerUpEvent>(powerUp, !InternalIsLocalDriver());
}

void Driver::OnCancelPowerUp(int /*powerUp*/) {}

bool Driver::IsAffectedByPowerUp(int /*powerUp*/)
{
    return false;
}

bool Driver::IsTraffic() const
{
    return false;
}

bool Driver::IsEnabled() const
{
    return true;
}

void Driver::OnFrameUpdate(const qx::Timestep& /*step*/) {}
void Driver::OnUpdateSounds(const qx::Timestep& /*step*/) {}
void Driver::OnSetController() {}
void Driver::OnSetTrackComponent() {}
void Driver::OnSetVehicle() {}
void Driver::OnUpdateHemisphereMap(const Vectormath::Aos::Matrix4& /*camera*/) {}

}  // namespace car
}  // namespace zarn
