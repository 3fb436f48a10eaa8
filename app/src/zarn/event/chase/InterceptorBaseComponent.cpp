/*
 * Holds what cop-and-racer chases have in common: setting up cars, health, chopper and objectives,
 * watching the opponent's direction, and passing results between two players. Initialize takes the
 * race description first, because the start line and the objectives are read from its actor.
 * LoadCar links a driver to the health component that OnDriverAdded puts on the car actor. While
 * racing, InRaceCallback feeds the turnaround watch, which OnReset restarts. Afterwards
 * MakeChaseResults packs both drivers' results on one device, and ApplyChaseResults stores them on
 * the other with the two sides swapped.
 */
#include "zarn/event/chase/InterceptorBaseComponent.h"

#include <cmath>

#include <boost/make_shared.hpp>

#include "general/components/EventsComponent.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/ai/InterceptorCopAIController.h"
#include "zarn/car/ai/InterceptorRacerAIController.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/EngineComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/description/StartLineNameComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/objectives/ValueBasedObjectivesComponent.h"
#include "zarn/event/race/HUDMessageOptions.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/PeerValues.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/objects/ChopperComponent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackFixedPositionComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

// InternalUpdateTurnaround posts the first to the HUD and plays the second when the watched racer
// has kept to a new direction long enough.
const wchar_t* const InterceptorBaseComponent::kTurnaroundMessage = L"COP_NOTIFY_RACERTURNEDAROUND";
const wchar_t* const InterceptorBaseComponent::kTurnaroundVoiceLine = L"racer_uturn/uturn";

const wchar_t* const InterceptorBaseComponent::kIntroStateKey = L"IntroState";
const wchar_t* const InterceptorBaseComponent::kTutorialIntroStateKey = L"TutorialIntroState";
const wchar_t* const InterceptorBaseComponent::kRacerEscapeOutroStateKey = L"RacerEscapeOutroState";
const wchar_t* const InterceptorBaseComponent::kCopLostRacerOutroStateKey = L"CopLostRacerOutroState";
const wchar_t* const InterceptorBaseComponent::kCopCaughtRacerOutroStateKey = L"CopCaughtRacerOutroState";
const wchar_t* const InterceptorBaseComponent::kRacerCrashOutroStateKey = L"RacerCrashOutroState";
const wchar_t* const InterceptorBaseComponent::kCopCrashOutroStateKey = L"CopCrashOutroState";

const wchar_t* const InterceptorBaseComponent::kIntroVoicePrefix = L"vo/intro/";
const wchar_t* const InterceptorBaseComponent::kCopWinVoice = L"vo/outro/cop_win";
const wchar_t* const InterceptorBaseComponent::kCopLoseVoice = L"vo/outro/cop_lose";
const wchar_t* const InterceptorBaseComponent::kCriticalHealthVoice = L"racer_health/critical";
const wchar_t* const InterceptorBaseComponent::kLowHealthVoice = L"racer_health/low";
const wchar_t* const InterceptorBaseComponent::kCarPrefabFolder = L"/published/cars/";
const wchar_t* const InterceptorBaseComponent::kPrefabSuffix = L".prefabs.sb";

namespace {

void StartApplicationComposedMusic()
{
    // Without a sound manager the request is dropped, so a chase can start silently.
    if (sound::SoundManager* manager = sound::SoundManager::GetSoundManager())
        manager->StartMusic(sound::SoundLoader::GetRandomComposedMusicID(), false);
}

// Wraps the member call in a free function, so that its address can be stored in PursuitServices.
boost::shared_ptr<qx::componentsold::Actor> LoadTaskChopper(EventLoaderTask& task)
{
    return task.LoadChopper();
}

}  // namespace

// Fills the table of outside calls that the constructor installs. StartMusic and LoadChopper test
// their entry before calling it, so an entry may also be left empty.
InterceptorBaseComponent::PursuitServices InterceptorBaseComponent::GetApplicationPursuitServices()
{
    PursuitServices services;
    services.m_LoadChopper = &LoadTaskChopper;
    services.m_StartComposedMusic = &StartApplicationComposedMusic;
    return services;
}

InterceptorBaseComponent::InterceptorBaseComponent()
    : m_EscapeTimer(new TimerComponent()),
      m_PursuitServices(GetApplicationPursuitServices()),
      m_LowHealthLineGiven(false),
      m_CriticalHealthLineGiven(false),
      m_WatchedDirection(0),
      m_TurnaroundTime(0),
      m_InitialisationFailed(false)
{
    // The escape timer runs towards zero, unlike a timer that measures elapsed time; its start
    // value is not set here.
    m_EscapeTimer->m_CountingDown = true;
}

InterceptorBaseComponent::~InterceptorBaseComponent() = default;

// Names RaceComponent as the parent type and reuses its Deserialize, so no chase field of this
// class is read from serialized data.
const qx::componentsold::ComponentType* InterceptorBaseComponent::Type()
{
    return qx::componentsold::DefineComponentType<InterceptorBaseComponent>(
        L"InterceptorBaseComponent", RaceComponent::Type(), nullptr, &RaceComponent::Deserialize);
}

const qx::componentsold::ComponentType* InterceptorBaseComponent::GetType() const
{
    return Type();
}

void InterceptorBaseComponent::Initialize(EventLoaderTask& task)
{
    // The race component's own Initialize takes the same reference later;
    // the chase needs the event data actor before that.
    SetRaceDescription(task.GetRaceDescription());
    // A chase without a start line is only flagged as failed, not thrown out here. The early
    // return also leaves m_Objectives as it was, so m_InitialisationFailed has to be checked
    // before relying on either.
    if (!LocateStartLine(task)) {
        m_InitialisationFailed = true;
        return;
    }
    const DescriptionPtr& race = GetRaceDescription();
    const boost::shared_ptr<qx::componentsold::Actor> data = race ? race->GetActor() : boost::shared_ptr<qx::componentsold::Actor>();
    // Objectives are optional: if the event data has none, the pointer stays empty and
    // initialisation still counts as successful.
    m_Objectives = data ? data->FindComponent<objectives::ValueBasedObjectivesComponent>() : ObjectivesPtr();
}

// Goes from the event's data actor to the line's name, then to its position on the track, and
// builds the crossable line from that. Each missing step logs its own warning and returns false.
// SetRaceDescription must have run before this.
bool InterceptorBaseComponent::LocateStartLine(EventLoaderTask& task)
{
    // Cleared before the lookups, so that a failure cannot leave the line of an earlier event in
    // place.
    m_StartLine.reset();
    const DescriptionPtr& race = GetRaceDescription();
    const boost::shared_ptr<qx::componentsold::Actor> data = race ? race->GetActor() : boost::shared_ptr<qx::componentsold::Actor>();
    QX_FAIL_COND_V(!data, g_EventWarn, false, "chase: the event has no data actor, so no start line");
    const qx::componentsold::component_ptr<description::StartLineNameComponent> name =
        data->FindComponent<description::StartLineNameComponent>();
    QX_FAIL_COND_V(!name, g_EventWarn, false, "chase: the event data names no start line");
    const TrackPositionPtr position = GetPositionOfLine(name->GetStartLineName(), task.GetRaceScene());
    QX_FAIL_COND_V(!position, g_EventWarn, false,
                   "chase: start line " << name->GetStartLineName() << " is not on the track");
    m_StartLine = boost::make_shared<track::CrossableLine>(position, track::CrossableLine::Default);
    return true;
}

// A chase has no finishing order, so every driver gets the same rank, 0.
int32_t InterceptorBaseComponent::GetRanking(const DriverPtr&) const
{
    return 0;
}

void InterceptorBaseComponent::StartMusic()
{
    if (m_PursuitServices.m_StartComposedMusic)
        m_PursuitServices.m_StartComposedMusic();
}

// Gives a newly added car its health component and power-ups. The local car and the others differ
// in damage tables and in whether they can be hurt.
void InterceptorBaseComponent::OnDriverAdded(const DriverPtr& driver)
{
    RaceComponent::OnDriverAdded(driver);
    const boost::shared_ptr<car::RaycastDriver> raycast = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
    // Only a raycast driver that already has a car actor can carry health; any other driver gets
    // just the base class handling.
    if (!raycast || !raycast->GetCarActor())
        return;
    car::HealthComponent* health = new car::HealthComponent();
    // The component goes to the actor before it is configured; from here on the actor keeps it
    // alive while the raw pointer is used.
    raycast->GetCarActor()->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(health));
    health->SetMaxHealth(kInitialMaxHealth);
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const bool local = driver == GetLocalDriver();
    if (local) {
        health->SetDamageTables(&tweaks.m_DamagePlayerCarCollisions, &tweaks.m_DamagePlayerTrafficCollisions,
                                &tweaks.m_DamagePlayerWallCollisions);
        // Set explicitly in both branches. The local car can always be damaged at this stage; a
        // tutorial player is protected later, in LoadCar, by leaving out the health link.
        health->SetInvulnerable(false);
    } else {
        health->SetDamageTables(&tweaks.m_DamageAICarCollisions, &tweaks.m_DamageAITrafficCollisions,
                                &tweaks.m_DamageAIWallCollisions);
        // The remote car's health comes from its own device.
        health->SetInvulnerable(IsMultiplayer());
    }
    health->SetLocal(local);
    LoadPowerUps(raycast, false);
}

// Finds the component on the driver's actor whether or not the driver is linked to it. Null means
// there is no driver, no actor or no health component.
InterceptorBaseComponent::HealthPtr InterceptorBaseComponent::GetCarHealth(const car::Driver* driver)
{
    if (!driver || !driver->GetActor())
        return HealthPtr();
    return driver->GetActor()->FindComponent<car::HealthComponent>();
}

// Stricter than GetCarHealth: it returns the health only when the driver is linked to it. A
// tutorial player's car therefore has health through GetCarHealth but gives null here.
InterceptorBaseComponent::HealthPtr InterceptorBaseComponent::GetHealthLink(const car::Driver* driver)
{
    const car::RaycastDriver* raycast = dynamic_cast<const car::RaycastDriver*>(driver);
    if (!raycast || !raycast->GetHealthComponent())
        return HealthPtr();
    // The link is typed as the IDriverHealth interface, so the concrete component is fetched from
    // the actor and both are compared as interface pointers. Comparing them without the cast could
    // go wrong, as a base subobject may have a different address.
    const HealthPtr health = GetCarHealth(driver);
    // The link is the car's own component whenever it is set.
    if (!health || static_cast<car::IDriverHealth*>(health.get()) != raycast->GetHealthComponent().get())
        return HealthPtr();
    return health;
}

// Builds the AI for a police opponent. With no race scene the controller is still created, with an
// empty traffic manager and a null scene.
boost::shared_ptr<car::Controller>
InterceptorBaseComponent::CreateCopAIController(EventLoaderTask& task,
                                                const OpponentsComponent::OpponentDescription& opponent) const
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const boost::shared_ptr<car::InterceptorCopAIController> cop = boost::make_shared<car::InterceptorCopAIController>(
        scene ? scene->GetTrafficManager() : boost::shared_ptr<traffic::TrafficManager>(),
        car::SteeringAssistController::kAlongSpline,
        car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
    // The description is applied after construction, so callers receive a controller that already
    // has its opponent settings.
    cop->SetOpponentDescription(opponent);
    return cop;
}

// The counterpart for a racer opponent, with the same handling of a missing scene but no steering
// assist mode to choose.
boost::shared_ptr<car::Controller>
InterceptorBaseComponent::CreateRacerAIController(EventLoaderTask& task,
                                                  const OpponentsComponent::OpponentDescription& opponent) const
{
    const boost::shared_ptr<layers::ZARNScene>& scene = task.GetRaceScene();
    const boost::shared_ptr<car::InterceptorRacerAIController> racer =
        boost::make_shared<car::InterceptorRacerAIController>(
            scene ? scene->GetTrafficManager() : boost::shared_ptr<traffic::TrafficManager>(),
            car::AICarController::RaceServices(scene ? scene->GetScene().get() : nullptr));
    racer->SetOpponentDescription(opponent);
    return racer;
}

// Takes the police flag from the car description; a null description counts as a civilian car.
InterceptorBaseComponent::RaycastDriverPtr
InterceptorBaseComponent::LoadCar(EventLoaderTask& task, const wchar_t* name, const CarDescriptionPtr& car,
                                  const boost::shared_ptr<car::Controller>& controller, bool local,
                                  const qx::Color& colour)
{
    return LoadCar(task, name, car, controller, local, car && car->m_IsCop, colour);
}

// Takes the police flag from the caller, who can thereby override the description. The flag
// decides both the colour and, together with local and multiplayer, whether damage reaches the
// driver.
InterceptorBaseComponent::RaycastDriverPtr
InterceptorBaseComponent::LoadCar(EventLoaderTask& task, const wchar_t* name, const CarDescriptionPtr& car,
                                  const boost::shared_ptr<car::Controller>& controller, bool local, bool cop,
                                  const qx::Color& colour)
{
    // A null name becomes an empty string, since building the string from a null pointer must be
    // avoided.
    const qx::String driverName(name ? name : L"");
    // A police car is always white.
    const RaycastDriverPtr driver =
        LoadRaycastDriver(task, driverName, car, controller, local, cop, cop ? qx::Color::WHITE : colour);
    if (!driver)
        return driver;
    // The player's car and the others respond differently to being flipped over.
    driver->SetFlipResponse(local ? kLocalFlipResponse : kOtherFlipResponse);
    // A tutorial player cannot be wrecked, and an AI police car of a
    // single-player chase takes its damage only through the mode's rules.
    const bool noLink = (local && task.IsTutorial()) || (cop && !local && !IsMultiplayer());
    // Looked up on the actor, where OnDriverAdded put it. If it is missing, the driver simply
    // stays unlinked.
    const HealthPtr health = GetCarHealth(driver.get());
    if (!noLink && health) {
        // The car actor owns the component; the link keeps the actor alive.
        driver->SetHealthComponent(boost::shared_ptr<car::IDriverHealth>(driver->GetCarActor(), health.get()));
    }
    // Done last, with whatever controller the driver holds after loading, so that it becomes the
    // one used for racing.
    driver->SetRaceController(driver->GetController());
    return driver;
}

// Replaces any earlier chopper. The actor and its component are kept separately, and either can
// end up null, which is why OnReset tests m_Chopper first.
void InterceptorBaseComponent::LoadChopper(EventLoaderTask& task)
{
    m_ChopperActor = m_PursuitServices.m_LoadChopper ? m_PursuitServices.m_LoadChopper(task)
                                                     : boost::shared_ptr<qx::componentsold::Actor>();
    // Cleared before the early return; otherwise a failed load would leave a component from the
    // previous actor.
    m_Chopper = ChopperPtr();
    if (!m_ChopperActor)
        return;
    if (task.GetRaceScene())
        task.GetRaceScene()->AddRootActor(m_ChopperActor);
    // Can be null even with a loaded actor, if that actor has no ChopperComponent.
    m_Chopper = m_ChopperActor->FindComponent<objects::ChopperComponent>();
}

void InterceptorBaseComponent::OnStartRace()
{
    // The race timer is left stopped at zero; starting it is not done here. The escape timer is
    // not touched.
    if (const TimerPtr& timer = GetRaceTimer()) {
        timer->m_Running = false;
        timer->SetSeconds(0.0f);
    }
    // Drivers that are not raycast drivers are skipped, as they have no such Reset to call through
    // this cast.
    for (const DriverPtr& driver : GetDrivers()) {
        if (car::RaycastDriver* raycast = dynamic_cast<car::RaycastDriver*>(driver.get()))
            raycast->Reset();
    }
    // Works on the two stored health pointers, either of which may be empty, whereas OnReset goes
    // through the whole driver list.
    for (const HealthPtr& health : {m_RacerHealth, m_CopHealth})
        if (health)
            health->ResetHealth();
}

void InterceptorBaseComponent::OnReset()
{
    for (const DriverPtr& driver : GetDrivers()) {
        if (const HealthPtr health = GetCarHealth(driver.get()))
            health->ResetHealth();
    }
    // Cleared along with the health, so that a new attempt starts with neither warning marked as
    // given.
    m_LowHealthLineGiven = false;
    m_CriticalHealthLineGiven = false;
    if (m_Chopper)
        m_Chopper->ResetChopper();
    // Zero stands for a direction not yet known. The next update with the same opponent then
    // adopts the current direction as its reference instead of reporting a turnaround left over
    // from the last attempt.
    m_WatchedDirection = 0;
    m_TurnaroundTime = 0;
}

InterceptorBaseComponent::RaycastDriverPtr InterceptorBaseComponent::GetCop() const
{
    return m_Cop;
}

// The base answer keeps the chopper on patrol.
bool InterceptorBaseComponent::ChopperShouldLeavePatrol() const
{
    return false;
}

// Returns the cop when the local driver is the racer, and the racer in every other case. The
// result can be null while that car has not been loaded.
InterceptorBaseComponent::RaycastDriverPtr InterceptorBaseComponent::GetOpponent() const
{
    return GetLocalDriver() == m_Racer ? m_Cop : m_Racer;
}

void InterceptorBaseComponent::InRaceCallback(const qx::Timestep& step)
{
    InternalUpdateTurnaround(step);
}

// Reports a racer who turns round, but only after the new direction has lasted for
// kTurnaroundMilliseconds without a break, so a short spin stays silent. It runs on each in-race
// step and needs the elapsed time of that step.
void InterceptorBaseComponent::InternalUpdateTurnaround(const qx::Timestep& step)
{
    // Only a police player is told about the racer's turnaround.
    if (!IsLocalDriverCop())
        return;
    const RaycastDriverPtr opponent = GetOpponent();
    const track::TrackPositionComponent* position =
        opponent ? opponent->GetTrackPositionComponent().get() : nullptr;
    // A different opponent restarts the watch with its own direction as reference; comparing it
    // with the previous car's direction could raise a false message.
    if (opponent != m_WatchedOpponent) {
        m_WatchedOpponent = opponent;
        m_TurnaroundTime = 0;
        if (opponent)
            m_WatchedDirection = position ? static_cast<int32_t>(position->GetDirection()) : 0;
        return;
    }
    // With no track position nothing can be judged, so the step is skipped and the time gathered
    // so far is kept.
    if (!opponent || !position)
        return;
    const int32_t direction = static_cast<int32_t>(position->GetDirection());
    // First known direction after a reset: it becomes the reference and nothing is reported.
    if (m_WatchedDirection == 0) {
        m_WatchedDirection = direction;
        m_TurnaroundTime = 0;
        return;
    }
    // Turning back to the reference direction discards the gathered time, so separate short spins
    // never add up to a turnaround.
    if (direction == m_WatchedDirection) {
        m_TurnaroundTime = 0;
        return;
    }
    // With a threshold of 1000 ms, for example, steps of 400 ms give 400, 800 and 1200, and the
    // third one goes on to the message.
    m_TurnaroundTime += static_cast<int32_t>(step.GetMilliseconds());
    if (m_TurnaroundTime < kTurnaroundMilliseconds)
        return;
    // The new direction becomes the reference, so one turnaround is reported once. Driving the
    // original way again for long enough counts as another.
    m_WatchedDirection = direction;
    m_TurnaroundTime = 0;
    // The message and the voice line are independent: a missing HUD does not stop the voice, and a
    // missing sound component does not stop the message.
    if (IRaceHUD* hud = GetHUD()) {
        hud->PostEventMessage(layers::HUDMessageOptions(kTurnaroundMessage, 0));
    }
    const car::RaycastDriver* local = dynamic_cast<const car::RaycastDriver*>(GetLocalDriver().get());
    if (local && local->GetSoundComponent())
        local->GetSoundComponent()->PlayVOCareer(kTurnaroundVoiceLine, kTurnaroundVoicePriority);
}

namespace {

// A gap along a looped path is never more than half its length.
float FoldGap(float gap, float length)
{
    // On a loop of length 1000, a gap of 700 becomes 300, the shorter way round; a gap of 400
    // stays as it is.
    return gap > length * 0.5f ? length - gap : gap;
}

float PathLength(const track::PathComponent& path)
{
    return path.endDistance - path.startDistance;
}

}  // namespace

// Judges a against b, seen along a's own direction of travel, so swapping the arguments can change
// the answer. A missing driver, track position or path gives kDriversNotComparable, which callers
// must handle apart from ahead and behind.
int32_t InterceptorBaseComponent::CheckDriverChasingOtherDriver(const car::Driver* a, const car::Driver* b) const
{
    const track::TrackPositionComponent* pa = a ? a->GetTrackPositionComponent().get() : nullptr;
    const track::TrackPositionComponent* pb = b ? b->GetTrackPositionComponent().get() : nullptr;
    if (!pa || !pb || !pa->currentPath || !pb->currentPath)
        return kDriversNotComparable;
    const track::PathComponent& pathA = *pa->currentPath;
    const track::PathComponent& pathB = *pb->currentPath;
    const float distanceA = pa->GetLocalPathDistance();
    const float distanceB = pb->GetLocalPathDistance();
    const bool branchA = pathA.startParent != nullptr;
    const bool branchB = pathB.startParent != nullptr;
    float compareTo = distanceB;
    // On the same piece of the same path both distances share one scale and can be compared
    // directly, even on a branch.
    if (&pathA == &pathB && pa->currentPiece == pb->currentPiece) {
        compareTo = distanceB;
    } else if (branchA) {
        // Two cars on branches that did not pass the test above have no common scale to compare
        // on.
        if (branchB)
            return kDriversNotComparable;
        const float s = pathA.startDistance;
        const float e = s > pathA.endDistance ? 2.0f * pathA.endDistance - s : pathA.endDistance;
        // The other car is level with the branch, so neither is in front. With a branch from 200
        // to 400, a car at 300 on the other path is not comparable.
        if (distanceB >= s && distanceB <= e)
            return kDriversNotComparable;
        const float length = PathLength(pathB);
        // Measures which end of the branch is nearer, going round the loop if that is shorter.
        // With length 1000, a branch from 200 to 400 and the car at 950, the raw gaps 750 and 550
        // fold to 250 and 450, so the start is nearer.
        const float toStart = FoldGap(std::fabs(distanceB - s), length);
        const float toEnd = FoldGap(std::fabs(distanceB - e), length);
        compareTo = toStart < toEnd ? pathB.startDistance : pathB.endDistance;
    } else {
        const float s = pathB.startDistance;
        const float e = s > pathB.endDistance ? 2.0f * pathB.endDistance - s : pathB.endDistance;
        if (distanceA >= s && distanceA <= e)
            return kDriversNotComparable;
        const float length = PathLength(pathA);
        const float toStart = FoldGap(std::fabs(distanceA - s), length);
        const float toEnd = FoldGap(std::fabs(distanceA - e), length);
        compareTo = toStart < toEnd ? s : pathB.endDistance;
    }
    // Distances grow in the forward direction, so driving the other way reverses the test. At 120
    // against 100, a is ahead when going forwards and behind otherwise; equal distances count as
    // ahead only when going forwards.
    const bool along = pa->GetDirection() == track::TrackCarDirection::Forwards;
    const bool ahead = along ? distanceA >= compareTo : distanceA < compareTo;
    return ahead ? kDriverAhead : kDriverBehind;
}

// Stops the power-ups of every driver that has a manager. After a crash the narrower cancel is
// used, which leaves road blocks alone.
void InterceptorBaseComponent::CancelChaseGadgets(bool crash) const
{
    for (const DriverPtr& driver : GetDrivers()) {
        const boost::shared_ptr<powerups::PowerUpManager>& gadgets = driver->GetPowerUpManager();
        if (!gadgets)
            continue;
        // Has to come before either cancel, as it sets how the graphics behave once the power-ups
        // are deactivated.
        gadgets->KeepGraphicAfterDeactivatedAllPowerUps();
        if (crash)
            gadgets->CancelNonRoadBlockPowerUps();
        else
            gadgets->CancelAllPowerUps();
    }
}

// Does nothing when the driver, its car actor or the engine component is missing, so callers need
// not check first.
void InterceptorBaseComponent::DisableCarNitro(const car::RaycastDriver* driver)
{
    if (!driver || !driver->GetCarActor())
        return;
    if (const qx::componentsold::component_ptr<car::EngineComponent> engine =
            driver->GetCarActor()->FindComponent<car::EngineComponent>())
        engine->DisableNitro();
}

// Delivers an event through the car actor's EventsComponent; without one the event is dropped
// silently.
void InterceptorBaseComponent::PostToCar(const car::RaycastDriver* driver, const qx::Event& event)
{
    if (!driver || !driver->GetCarActor())
        return;
    const qx::componentsold::component_ptr<general::components::EventsComponent> events =
        driver->GetCarActor()->FindComponent<general::components::EventsComponent>();
    if (events)
        events->OnEvent(event);
}

// Packs results from this device's point of view: the local driver goes into the host fields and
// the opponent into the plain ones. ApplyChaseResults relies on this layout.
multiplayer::HostResult InterceptorBaseComponent::MakeChaseResults()
{
    multiplayer::HostResult result;
    int32_t type = 0;
    int32_t rating = 0;
    peer::ResultWords(GetEventResult(GetLocalDriver()), type, rating);
    result.SetHostResultType(type);
    result.SetHostRating(rating);
    // The same two variables are filled again, so the host's values must already be stored in the
    // result by now.
    peer::ResultWords(GetEventResult(DriverPtr(GetOpponent())), type, rating);
    result.SetResultType(type);
    result.SetRating(rating);
    return result;
}

// Stores the host's results on the client. The plain fields belong to the client's own driver and
// the host fields to its opponent: a record with host type 1 and plain type 0 gives the local
// driver 0 and the opponent 1.
void InterceptorBaseComponent::ApplyChaseResults(const multiplayer::HostResult& result, const char* mode)
{
    // The host already holds its own results and must not have them overwritten by a record.
    if (IsHost())
        return;
    QX_FAIL_COND(!GetLocalDriver(), g_EventWarn, mode << ": the host's results have no local driver");
    SetEventResult(GetLocalDriver(),
                   boost::make_shared<RatedEventResult>(peer::ResultType(mode, result.GetResultType()),
                                                        peer::RatingOf(mode, result.GetRating())));
    // A missing opponent is tolerated, and the local result set above still stands.
    if (const DriverPtr opponent = GetOpponent())
        SetEventResult(opponent,
                       boost::make_shared<RatedEventResult>(peer::ResultType(mode, result.GetHostResultType()),
                                                            peer::RatingOf(mode, result.GetHostRating())));
}

// Decodes the bytes and applies them only if the whole read succeeds; a failed read leaves the
// results untouched and returns false. The warning gives the size as 0 when bytes is null.
bool InterceptorBaseComponent::ApplyChaseResultsRecord(const uint8_t* bytes, size_t size, const char* mode)
{
    multiplayer::HostResult result;
    QX_FAIL_COND_V(!multiplayer::HostResult::Read(bytes, size, result), g_EventWarn, false,
                   mode << ": a results record of " << (bytes ? size : 0) << " bytes dropped (it takes "
                        << multiplayer::HostResult::kSize << ")");
    // Goes through the mode's own ApplyResults rather than straight to ApplyChaseResults. The true
    // that follows means the record was readable, not that anything was stored, since a host
    // ignores it.
    ApplyResults(result);
    return true;
}

}  // namespace event
}  // namespace zarn
