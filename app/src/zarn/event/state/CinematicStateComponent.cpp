/*
 * Runs a group of cinematic steps as one race state and switches off damage to the racer and the
 * cop meanwhile. Activation gathers the steps, starts them and takes the longest duration; fixed
 * and frame updates then pass time to the unfinished ones. Steps may finish in either update, but
 * the state itself ends in the frame update. The target getters turn a start line, a finish line
 * or a car into a position, orientation, distance or path for the steps. A damage flag saved at
 * activation is given back by whichever ending comes first.
 */
#include "zarn/event/state/CinematicStateComponent.h"

#include <algorithm>
#include <cmath>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/state/AnimatedCutsceneComponent.h"
#include "zarn/event/state/CinematicComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/traffic/TrafficManager.h"

namespace zarn {
namespace event {
namespace state {

namespace {

// The ordinary-damage switch of a car's health; null for a car that has
// none (or one that cannot be wrecked).
car::HealthComponent* HealthOf(const CinematicStateComponent::DriverPtr& driver)
{
    return driver ? dynamic_cast<car::HealthComponent*>(driver->GetHealthComponent().get()) : nullptr;
}

// A step whose actor has gone (taken out of the scene while the state runs)
// is passed over, and counts as finished so that the state still ends.
bool IsGone(const CinematicStateComponent::StepPtr& step)
{
    return !step || step.GetActorReference().expired();
}

bool IsTargetValue(int32_t value)
{
    // Tests a range and not a list, so the targets must stay contiguous between the start line and
    // the own target.
    return value >= kCinematicTargetStartLine && value <= kCinematicTargetOwn;
}

}  // namespace

// The services capture this object, so their functions must not be used after it is gone. No
// damage flag is owed until an activation has saved one.
CinematicStateComponent::CinematicStateComponent()
    : m_CinematicServices(InternalApplicationCinematicServices()),
      m_Target(kCinematicTargetStartLine),
      m_Clock(0.0f),
      m_Duration(0.0f),
      m_SavedCopDamage(true),
      m_SavedRacerDamage(true),
      m_DamageOwed(false)
{
}

CinematicStateComponent::~CinematicStateComponent() = default;

CinematicStateComponent::CinematicServices CinematicStateComponent::InternalApplicationCinematicServices()
{
    // The state owns its services, so the functions may hold it.
    CinematicServices services;
    // Like the functions below that need the race or its scene, this looks them up when called.
    // The services can therefore be built in the constructor, and a call made while there is no
    // race layer does nothing.
    services.m_SetSimulationSpeed = [this](float speed) {
        if (const boost::shared_ptr<IRaceView> race = GetRaceLayer())
            race->SetSimulationSpeed(speed);
    };
    services.m_SetPhysicsTimeScale = [this](float scale) {
        const boost::shared_ptr<layers::ZARNScene> scene = GetRaceScene();
        if (scene && scene->GetPhysicsWorld())
            scene->GetPhysicsWorld()->SetTimeScale(scale);
    };
    services.m_SetStateForRaycastDriver = [this](car::RaycastDriver& driver, RaceComponent::DriverStateMod mods) {
        RaceComponent* race = GetRaceComponent();
        // Unlike the other services this one logs when it cannot act, since the driver stays in a
        // state the step did not ask for.
        if (!race) {
            QX_LOG(warn) << "CinematicStateComponent: no race component; " << driver.GetName() << " keeps its state (asked "
                         << static_cast<int>(mods) << ")\n";
            return;
        }
        race->SetStateForRaycastDriver(&driver, mods);
    };
    services.m_SetCategoryVolume = [](const wchar_t* category, float volume) {
        if (sound::SoundManager* sounds = sound::SoundManager::GetSoundManager())
            sounds->SetCategoryVolume(qx::StringToStdString(qx::String(category)).c_str(), volume);
    };
    services.m_GetTrafficCars = [this]() {
        const boost::shared_ptr<layers::ZARNScene> scene = GetRaceScene();
        // Without a scene or its traffic the caller gets an empty list and can loop over it
        // without a check.
        if (!scene || !scene->GetTrafficManager())
            return TrafficCarList();
        return scene->GetTrafficManager()->GetCars();
    };
    services.m_SetTrafficSpawning = [this](bool spawning) {
        const boost::shared_ptr<layers::ZARNScene> scene = GetRaceScene();
        if (scene && scene->GetTrafficManager())
            scene->GetTrafficManager()->spawningEnabled = spawning;
    };
    return services;
}

CinematicStateComponent::TrackPtr CinematicStateComponent::GetSceneTrackComponent() const
{
    const boost::shared_ptr<layers::ZARNScene> scene = GetRaceScene();
    // The scene's track takes precedence, and m_Track serves while the scene has none.
    return scene && scene->GetTrackComponent() ? scene->GetTrackComponent() : m_Track;
}

const qx::componentsold::ComponentType* CinematicStateComponent::Type()
{
    return qx::componentsold::DefineComponentType<CinematicStateComponent>(
        L"CinematicStateComponent", RaceStateComponent::Type(), &Create, &Deserialize);
}

const qx::componentsold::ComponentType* CinematicStateComponent::GetType() const
{
    return Type();
}

qx::componentsold::component_ptr<qx::componentsold::Component> CinematicStateComponent::Create()
{
    return qx::componentsold::component_ptr<qx::componentsold::Component>(new CinematicStateComponent());
}

void CinematicStateComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                                          const qx::serialization::Object& record,
                                          qx::componentsold::SceneDeserializer& deserializer)
{
    if (const qx::componentsold::component_ptr<CinematicStateComponent> cinematic =
            qx::componentsold::component_ptr_cast<CinematicStateComponent>(component))
        cinematic->LoadData(deserializer, record);
}

void CinematicStateComponent::LoadData(qx::componentsold::ISceneLookup&, const qx::serialization::Object& record)
{
    const int32_t target = record.Get<int32_t>(L"Target", 0);
    // An absent key reads as 0 silently, while an unknown number is logged before it becomes the
    // start line.
    if (!IsTargetValue(target)) {
        QX_LOG(warn) << "CinematicStateComponent: Target " << target << " is no target; read as 0\n";
        m_Target = kCinematicTargetStartLine;
        return;
    }
    m_Target = static_cast<CinematicTarget>(target);
}

void CinematicStateComponent::SetTarget(CinematicTarget target)
{
    QX_FAIL_COND(!IsTargetValue(target), warn, "CinematicStateComponent: target " << static_cast<int32_t>(target)
                                                                                  << " refused");
    m_Target = target;
}

void CinematicStateComponent::OnActivate()
{
    // A state activated again without having ended gives the last flags
    // back first, so that it does not save its own "no damage" as theirs.
    InternalRestoreDamageFlags();

    // Rebuilt on each activation, so steps added to or removed from the actor since the last run
    // are taken into account.
    m_Components.clear();
    if (boost::shared_ptr<qx::componentsold::Actor> actor = GetActor())
        actor->GetComponentsInChildren<CinematicComponent>(actor, m_Components);
    for (const StepPtr& step : m_Components) {
        // The owner goes in before OnActivate, because a step reaches the race, the cameras and
        // the cars through it.
        step->SetOwner(this);
        step->OnActivate();
    }
    m_Clock = 0.0f;
    m_Duration = 0.0f;
    // A separate loop after all steps are active, since a cutscene's duration is the time left in
    // an animation that its activation starts. Steps of 3 s and 5 s give 5 s.
    for (const StepPtr& step : m_Components)
        m_Duration = std::max(m_Duration, step->GetDurationSecs());
    InternalSaveDamageFlags();
}

void CinematicStateComponent::OnFrameUpdate(const qx::Timestep& step)
{
    bool allFinished = true;
    // Indexed and copied: a step's callback may end the state, whose next
    // activation rebuilds the list.
    for (size_t i = 0; i < m_Components.size(); ++i) {
        // The copy holds the step while its callback runs, even if the list is rebuilt under the
        // loop. The size is read again on each pass for the same reason.
        const StepPtr current = m_Components[i];
        if (IsGone(current))
            continue;
        if (!current->IsFinished())
            current->OnFrameUpdate(step);
        // Asks again after the update, so a step that finished in this very frame does not hold
        // the state up for another one.
        if (allFinished && !IsGone(current) && !current->IsFinished())
            allFinished = false;
    }
    // A state without steps ends on its first frame update.
    if (!m_Components.empty() && !allFinished)
        return;
    // A step's callback may have ended the state already.
    if (IsFinished())
        return;
    // Given back before Finish, so that whatever follows the end meets the cars with their own
    // flags. A later OnDeactivate finds nothing owed and changes nothing.
    InternalRestoreDamageFlags();
    Finish();
}

void CinematicStateComponent::OnFixedUpdate(const qx::Timestep& step)
{
    for (size_t i = 0; i < m_Components.size(); ++i) {
        const StepPtr current = m_Components[i];
        if (!IsGone(current) && !current->IsFinished())
            current->OnFixedUpdate(step);
    }
    // The clock stops at the longest duration: 4.99 s plus a 16 ms step gives 5 s, not 5.006 s. It
    // does not end the state, and with steps that report no duration it stays at 0.
    m_Clock = std::min(m_Clock + static_cast<float>(step.GetMilliseconds()) * qx::Timestep::kSecondsPerMillisecond,
                       m_Duration);
}

void CinematicStateComponent::OnDeactivate()
{
    // Finished steps are deactivated too, unlike in the updates, so each one still present can
    // undo what it set up.
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (!IsGone(m_Components[i]))
            m_Components[i]->OnDeactivate();
    InternalRestoreDamageFlags();
}

void CinematicStateComponent::OnReset()
{
    // Activation does not clear a step's finished flag, so without this a second run would pass
    // over the steps that ended in the first. It reaches the steps gathered by the last
    // activation.
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (!IsGone(m_Components[i]))
            m_Components[i]->OnReset();
    InternalRestoreDamageFlags();
}

// Reads each flag before switching it off. Were one car handled twice, the second read would find
// the false just written and save that as the racer's own flag. A debt is noted when at least one
// car has a health component.
void CinematicStateComponent::InternalSaveDamageFlags()
{
    const DriverPtr cop = GetCop();
    const DriverPtr racer = GetRacer();
    if (car::HealthComponent* health = HealthOf(cop)) {
        m_SavedCopDamage = health->GetAnySourceDamage();
        health->SetAnySourceDamage(false);
        m_DamageOwed = true;
    }
    // One car that is both racer and cop is saved once, as the cop.
    if (racer != cop) {
        if (car::HealthComponent* health = HealthOf(racer)) {
            m_SavedRacerDamage = health->GetAnySourceDamage();
            health->SetAnySourceDamage(false);
            m_DamageOwed = true;
        }
    }
}

void CinematicStateComponent::InternalRestoreDamageFlags()
{
    // Activation, the end, deactivation and reset all call this, so the debt is cleared on the
    // first call. A repeated restore could overwrite a flag that other code has set since.
    if (!m_DamageOwed)
        return;
    m_DamageOwed = false;
    // The cars are looked up again and not remembered, so the racer and the cop have to stay the
    // same between saving and restoring.
    const DriverPtr cop = GetCop();
    const DriverPtr racer = GetRacer();
    if (car::HealthComponent* health = HealthOf(cop))
        health->SetAnySourceDamage(m_SavedCopDamage);
    if (racer != cop)
        if (car::HealthComponent* health = HealthOf(racer))
            health->SetAnySourceDamage(m_SavedRacerDamage);
}

CinematicTarget CinematicStateComponent::InternalResolve(CinematicTarget target) const
{
    // Resolved once. A state whose own target is again the own target names neither a line nor a
    // car, and the getters then return their defaults.
    return target == kCinematicTargetOwn ? GetTarget() : target;
}

CinematicStateComponent::LinePtr CinematicStateComponent::InternalLine(CinematicTarget target) const
{
    switch (target) {
    case kCinematicTargetStartLine:
        return m_StartLine;
    case kCinematicTargetFinishLine:
        return m_FinishLine;
    default:
        return LinePtr();
    }
}

CinematicStateComponent::DriverPtr CinematicStateComponent::GetTargetDriver(CinematicTarget target) const
{
    // Lines have no driver and give an empty pointer, which callers have to test.
    switch (InternalResolve(target)) {
    case kCinematicTargetRacer:
        return GetRacer();
    case kCinematicTargetCop:
        return GetCop();
    default:
        return DriverPtr();
    }
}

Vectormath::Aos::Vector3 CinematicStateComponent::GetTargetPosition(CinematicTarget target) const
{
    const CinematicTarget resolved = InternalResolve(target);
    // A line is tried first, then a car. A line target that has not been set falls through both
    // and gives the world origin, just as a missing car does.
    if (const LinePtr line = InternalLine(resolved))
        return line->GetSplinePointInfo().position;
    if (const DriverPtr driver = GetTargetDriver(resolved))
        return driver->GetCarPosition();
    return Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
}

Vectormath::Aos::Quat CinematicStateComponent::GetTargetOrientation(CinematicTarget target) const
{
    const CinematicTarget resolved = InternalResolve(target);
    if (const LinePtr line = InternalLine(resolved)) {
        const Vectormath::Aos::Vector3 forward = line->GetSplinePointInfo().tangent;
        // Takes only the heading, so a line on a slope still gives an upright frame. A tangent of
        // (1, 0, 0) has a yaw of a quarter turn and gives (0, 0.707, 0, 0.707), which turns the z
        // axis onto x.
        const float yaw = std::atan2(forward.getX(), forward.getZ());
        return Vectormath::Aos::Quat(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
    }
    if (const DriverPtr driver = GetTargetDriver(resolved)) {
        // Half a turn about the vertical, with the single-precision sine and
        // cosine of a quarter turn the cameras were placed with.
        const Vectormath::Aos::Quat q = driver->GetCarRotation();
        // A quaternion holds half the angle, hence a quarter turn here. The product puts (0, -s,
        // 0, c) on the left, so the turn is about the world's vertical, after the car's own
        // rotation. An unrotated car (0, 0, 0, 1) gives (0, -1, 0, c), with c very small but not
        // exactly 0.
        const float halfTurn = 3.14159265358979f * 0.5f;
        const float s = std::sin(halfTurn);
        const float c = std::cos(halfTurn);
        return Vectormath::Aos::Quat(q.getX() * c - q.getZ() * s, q.getY() * c - q.getW() * s,
                                     q.getZ() * c + q.getX() * s, q.getW() * c + q.getY() * s);
    }
    return Vectormath::Aos::Quat(0.0f, 0.0f, 0.0f, 1.0f);
}

float CinematicStateComponent::GetTargetSplineDistance(CinematicTarget target) const
{
    const CinematicTarget resolved = InternalResolve(target);
    if (const LinePtr line = InternalLine(resolved))
        return line->GetDistance();
    // A car without a track position gives 0, which cannot be told from a real distance of 0.
    // GetTargetPath returns an empty path in that case and so shows the difference.
    if (const DriverPtr driver = GetTargetDriver(resolved))
        if (const car::Driver::TrackPositionPtr& position = driver->GetTrackPositionComponent())
            return position->GetSplineDistance();
    return 0.0f;
}

CinematicStateComponent::PathPtr CinematicStateComponent::GetTargetPath(CinematicTarget target) const
{
    const CinematicTarget resolved = InternalResolve(target);
    // Follows the same order as GetTargetSplineDistance, so a path and a distance asked for with
    // one target belong together.
    if (const LinePtr line = InternalLine(resolved))
        return line->path;
    if (const DriverPtr driver = GetTargetDriver(resolved))
        if (const car::Driver::TrackPositionPtr& position = driver->GetTrackPositionComponent())
            return position->currentPath;
    return PathPtr();
}

qx::componentsold::component_ptr<AnimatedCutsceneComponent> CinematicStateComponent::FindCutsceneComponent() const
{
    const boost::shared_ptr<qx::componentsold::Actor> actor = GetActor();
    if (!actor)
        return qx::componentsold::component_ptr<AnimatedCutsceneComponent>();
    // Asks the state's own actor, whereas activation also gathers steps from below it. A cutscene
    // placed on a child is run but not found here.
    return qx::componentsold::component_ptr_cast<AnimatedCutsceneComponent>(
        actor->GetComponent(AnimatedCutsceneComponent::Type()));
}

float CinematicStateComponent::CalcGroundHeight(float x, float z) const
{
    float height = 0.0f;
    // The probe point has height 0, so the answer depends on x and z alone. A missing track and a
    // point off the ground both give 0.
    if (!m_Track || !m_Track->GetHeight(Vectormath::Aos::Vector3(x, 0.0f, z), height))
        return 0.0f;
    return height;
}

}  // namespace state
}  // namespace event
}  // namespace zarn
