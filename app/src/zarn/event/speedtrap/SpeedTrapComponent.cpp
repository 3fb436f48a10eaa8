/*
 * Sets up a speed-trap race, keeps a record of traps and score for each driver, and puts it all
 * back for a restart. LoadData makes the cinematic states and must come before Initialize, which
 * hooks callbacks to them, finds the course, loads the cop and fills the records. Those records
 * are the shared state: the queries read counts and scores from them, EnableNextCheckline uses
 * them to pick the trap to show, and OnReset clears them without rebuilding them. Crossings arrive
 * through OnEvent.
 */
#include "zarn/event/speedtrap/SpeedTrapComponent.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/SpeedTrapDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/track/CheckLineComponent.h"
#include "zarn/track/CheckLineListComponent.h"
#include "zarn/track/CrossedCheckLineEvent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

// These three keys must match the names in the event data. A key that finds no state there is no
// error: ResolveOutro quietly makes a placeholder.
const wchar_t* const SpeedTrapComponent::kPlayerCrashOutroStateKey = L"PlayerCrashOutroState";
const wchar_t* const SpeedTrapComponent::kRacerBustedOutroStateKey = L"RacerBustedOutroState";
const wchar_t* const SpeedTrapComponent::kCopCrashOutroStateKey = L"CopCrashOutroState";
const wchar_t* const SpeedTrapComponent::kCheckpointStringID = L"SPEEDTRAP_CHECKPOINT";
const wchar_t* const SpeedTrapComponent::kBustedCountdownStringID = L"UI_BUSTED_COUNTDOWN";
const wchar_t* const SpeedTrapComponent::kTrapSound = L"effects/checkpoints/speedtrap";
const wchar_t* const SpeedTrapComponent::kCopTakedownActionName = L"CopTakedownAction";
const wchar_t* const SpeedTrapComponent::kCopCarFolder = L"/published/cars/";
const wchar_t* const SpeedTrapComponent::kLowHealthVoiceLine = L"racer_health/low";
const wchar_t* const SpeedTrapComponent::kCriticalHealthVoiceLine = L"racer_health/critical";

namespace {

// Reads the tweak on each call, so a changed value counts from the next reset.
float BustCountdownSeconds()
{
    return debug::Tweaks::GetInstance()->m_InterceptorRacerCatchTimerSeconds;
}

// An outro of the data, or a placeholder that films the racer.
SpeedTrapComponent::CinematicPtr ResolveOutro(SpeedTrapComponent& race, cs::ISceneLookup& lookup,
                                              const qx::serialization::Object& record, const wchar_t* key)
{
    SpeedTrapComponent::CinematicPtr state = RaceComponent::GetRaceStateFromDatabase<state::CinematicStateComponent>(
        record.Get<qx::serialization::Object>(key), lookup);
    // A state from the data keeps its own target, and only a placeholder is aimed at the racer.
    // Making the placeholder can fail too, so callers must test the result for empty.
    if (!state) {
        state = race.CreatePlaceholderState<state::CinematicStateComponent>();
        if (state)
            state->SetTarget(state::kCinematicTargetRacer);
    }
    return state;
}

}  // namespace

SpeedTrapInfo::~SpeedTrapInfo() = default;

// Counts the flags afresh on each call, so there is no separate total to keep in step when OnReset
// clears them. Flags of true, true, false give 2, and a record without traps gives 0.
int32_t SpeedTrapInfo::CountCrossed() const
{
    int32_t crossed = 0;
    for (const boost::shared_ptr<CheckLineInfo>& entry : m_CheckLines)
        crossed += entry->crossed ? 1 : 0;
    return crossed;
}

// Reads the bust countdown from the tweaks, so these must exist before a component is made. Both
// warning times start at kNoWarning, which is -1, so no warning is due at first.
SpeedTrapComponent::SpeedTrapComponent()
    : m_ThreeLeftWarningTime(kNoWarning),
      m_OneLeftWarningTime(kNoWarning),
      m_BustedCountdown(BustCountdownSeconds()),
      m_TrapMessagePending(false),
      m_LowHealthWarned(false),
      m_CriticalHealthWarned(false)
{
}

// Defined here, where the types that the header only declares are complete.
SpeedTrapComponent::~SpeedTrapComponent() = default;

const cs::ComponentType* SpeedTrapComponent::Type()
{
    // The parent's Type() is evaluated as an argument, so the checkpoint race's type is defined
    // before this one refers to it.
    return cs::DefineComponentType<SpeedTrapComponent>(L"SpeedTrapComponent", CheckpointRaceComponent::Type(),
                                                       &Create, &Deserialize);
}

const cs::ComponentType* SpeedTrapComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SpeedTrapComponent::Create()
{
    // A new component has no states, course or description; Deserialize and Initialize fill them
    // in.
    return cs::component_ptr<cs::Component>(new SpeedTrapComponent());
}

void SpeedTrapComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                     const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    // A component of another type is logged and left alone before the parent class reads anything
    // into it.
    QX_FAIL_COND(!cs::component_ptr_cast<SpeedTrapComponent>(component), g_EventWarn, "not a speed trap");
    // The checkpoint race's deserialisation reaches this LoadData through
    // the virtual call; a second call here would make every state twice and
    // arm the intro's description twice.
    CheckpointRaceComponent::Deserialize(component, record, deserializer);
}

void SpeedTrapComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    // Also makes the fresh in-race state this mode runs its rules in.
    CheckpointRaceComponent::LoadData(lookup, record);

    m_CrashOutroState = ResolveOutro(*this, lookup, record, kPlayerCrashOutroStateKey);
    // Messages stay visible in the crash, win, lose and busted outros, which end the race. The
    // cop's crash, which happens while the race goes on, does not get this setting.
    if (m_CrashOutroState)
        m_CrashOutroState->SetShowHUDMessages(true);
    if (GetPlayerWinOutro())
        GetPlayerWinOutro()->SetShowHUDMessages(true);
    if (GetPlayerLoseOutro())
        GetPlayerLoseOutro()->SetShowHUDMessages(true);

    m_BustedOutroState = ResolveOutro(*this, lookup, record, kRacerBustedOutroStateKey);
    if (m_BustedOutroState)
        m_BustedOutroState->SetShowHUDMessages(true);
    // The timer is put on the busted outro's own actor so that the flash belongs to that outro,
    // with its trigger time at 0.35 seconds.
    const cs::component_ptr<state::TimedCallbackComponent> blue = CreatePlaceholderState<state::TimedCallbackComponent>(
        m_BustedOutroState ? m_BustedOutroState->GetActorPointer() : nullptr);
    if (blue) {
        // The binding holds a bare pointer to this component, as do the other bindings in this
        // class. They don't keep it alive, so the states must not fire them after it has gone.
        blue->SetOnCompleteCallback(boost::bind(&SpeedTrapComponent::PlayBlueFlash, this));
        blue->SetTriggerTime(kBlueFlashTriggerSeconds);
    }

    m_CopCrashOutroState = ResolveOutro(*this, lookup, record, kCopCrashOutroStateKey);

    // The spawn cinematic is the mode's own, whatever the data holds.
    m_CopSpawnState = CreatePlaceholderState<state::CinematicStateComponent>();
    // Both additions hang on the cinematic's actor: the component that runs the spawn cinematic
    // and the timer for the voice line. Without an actor the state is kept, but has neither.
    if (m_CopSpawnState && m_CopSpawnState->GetActorPointer()) {
        cs::Actor* spawnActor = m_CopSpawnState->GetActorPointer();
        spawnActor->AddComponent(cs::component_ptr<cs::Component>(new state::SpawnCrackdownOpponentCinematicComponent()));
        const cs::component_ptr<state::TimedCallbackComponent> voice =
            CreatePlaceholderState<state::TimedCallbackComponent>(spawnActor);
        if (voice) {
            voice->SetOnCompleteCallback(boost::bind(&SpeedTrapComponent::PlaySpawnOpponentVO, this));
            voice->SetTriggerTime(kSpawnVoiceTriggerSeconds);
        }
    }
}

// A missing description or course is logged but does not stop the set-up. The race is then built
// without traps, and the player's health falls back to kOpponentMaxHealth.
void SpeedTrapComponent::Initialize(EventLoaderTask& task)
{
    // Before the checkpoint race adds the player's driver: OnDriverAdded
    // needs "PlayerHealth".
    SetRaceDescription(task.GetRaceDescription());
    const cs::Actor* descriptionActor = GetRaceDescription() ? GetRaceDescription()->GetActorPointer() : nullptr;
    if (descriptionActor)
        m_Description = descriptionActor->FindComponent<description::SpeedTrapDescriptionComponent>();
    if (!m_Description)
        QX_LOG(g_EventWarn) << "SpeedTrapComponent::Initialize: the event has no speed-trap description\n";

    CheckpointRaceComponent::Initialize(task);

    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    CheckLineListPtr course;
    if (m_Description && scene)
        course = scene->GetCheckLineList(m_Description->m_CheckpointSequenceName);
    // Logged only when there is a description, since its absence has already been logged above and
    // would explain the missing course.
    if (m_Description && !course)
        QX_LOG(g_EventWarn) << "SpeedTrapComponent::Initialize: no checkpoint sequence \""
                            << m_Description->m_CheckpointSequenceName << "\"\n";
    // A refused course leaves the records without traps: nothing to pass.
    const bool raced = course && SetCheckLineList(scene, course);

    LoadCop(task);

    // Every driver gets a record even when no course is raced, so later lookups find a score of 0
    // and no traps instead of nothing.
    for (const DriverPtr& driver : GetDrivers()) {
        const InfoPtr record = boost::make_shared<SpeedTrapInfo>(driver);
        if (raced)
            for (size_t i = 0; i < course->checkLines.size(); ++i) {
                // Each driver has its own entries, while the check lines they point to are shared.
                // One driver's crossing thus leaves the others' flags alone.
                const boost::shared_ptr<SpeedTrapInfo::CheckLineInfo> entry =
                    boost::make_shared<SpeedTrapInfo::CheckLineInfo>();
                entry->line = course->checkLines[i];
                // The entries keep the course order, so three lines get the indices 0, 1 and 2.
                // EnableNextCheckline relies on that order.
                entry->index = static_cast<int32_t>(i);
                record->m_CheckLines.push_back(entry);
            }
        m_SpeedTrapInfos.push_back(record);
    }

    InitializeCinematic(m_CrashOutroState);
    InitializeCinematic(m_BustedOutroState);
    InitializeCinematic(m_CopCrashOutroState);
    InitialiseCopTakedownAction(task);
    // There may be no cop even after LoadCop, and the two outros are then left without one.
    if (m_CopDriver) {
        if (m_CopCrashOutroState)
            m_CopCrashOutroState->SetCop(m_CopDriver);
        if (m_BustedOutroState)
            m_BustedOutroState->SetCop(m_CopDriver);
    }
    // The crash and busted outros finish through OnOutroComplete, because they close the race. The
    // cop's crash and its return have handlers of their own, because the race continues after
    // them.
    if (m_CrashOutroState)
        m_CrashOutroState->SetOnCompleteCallback(boost::bind(&SpeedTrapComponent::OnOutroComplete, this));
    if (m_BustedOutroState)
        m_BustedOutroState->SetOnCompleteCallback(boost::bind(&SpeedTrapComponent::OnOutroComplete, this));
    if (m_CopCrashOutroState)
        m_CopCrashOutroState->SetOnCompleteCallback(
            boost::bind(&SpeedTrapComponent::OnCopCrashCinematicComplete, this));
    if (m_CopSpawnState)
        m_CopSpawnState->SetOnCompleteCallback(
            boost::bind(&SpeedTrapComponent::OnSpawnOpponentCinematicComplete, this));

    ResetDriver(boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver()));
    if (m_CopDriver)
        ResetDriver(m_CopDriver);
}

void SpeedTrapComponent::InitializeMultiplayer(EventLoaderTask& task)
{
    CheckpointRaceComponent::InitializeMultiplayer(task);
}

void SpeedTrapComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) {}

void SpeedTrapComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) {}

bool SpeedTrapComponent::OnEvent(const qx::Event& event)
{
    if (event.GetEventId() == track::CrossedCheckLineEvent::kEventId) {
        // The id alone does not prove the class, so an event with the same id but another type is
        // ignored.
        if (const track::CrossedCheckLineEvent* crossed = dynamic_cast<const track::CrossedCheckLineEvent*>(&event))
            OnCrossedCheckLine(*crossed);
    }
    return false;
}

// Gives each added car a health component. The player's takes its maximum from the description,
// which Initialize must have stored by then; every other car gets kOpponentMaxHealth and the AI
// damage tables.
void SpeedTrapComponent::OnDriverAdded(const DriverPtr& driver)
{
    CheckpointRaceComponent::OnDriverAdded(driver);
    const boost::shared_ptr<car::RaycastDriver> raycast = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
    // The parent class has already taken the driver in at this point, so a driver without a car
    // stays in the race, only without health.
    QX_FAIL_COND(!raycast || !raycast->GetCarActor(), g_EventWarn, "a driver without a car gets no health");
    const ActorPtr carActor = raycast->GetCarActor();
    car::HealthComponent* health = new car::HealthComponent();
    // From here the actor owns the component. The bare pointer stays usable below because carActor
    // holds the actor for the rest of the function.
    carActor->AddComponent(cs::component_ptr<cs::Component>(health));
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    const bool player = driver == GetLocalDriver();
    if (player) {
        health->SetMaxHealth(m_Description ? m_Description->m_PlayerHealth : kOpponentMaxHealth);
        health->SetDamageTables(&tweaks.m_DamagePlayerCarCollisions, &tweaks.m_DamagePlayerTrafficCollisions,
                                &tweaks.m_DamagePlayerWallCollisions);
        // The car actor owns the component; the handle keeps the actor.
        raycast->SetHealthComponent(boost::shared_ptr<car::IDriverHealth>(carActor, health));
    } else {
        health->SetMaxHealth(kOpponentMaxHealth);
        health->SetDamageTables(&tweaks.m_DamageAICarCollisions, &tweaks.m_DamageAITrafficCollisions,
                                &tweaks.m_DamageAIWallCollisions);
    }
    health->SetInvulnerable(false);
    health->SetLocal(player);
}

// The parent's reset runs first, and this mode's values are then written over whatever it left in
// the clock.
void SpeedTrapComponent::OnReset()
{
    CheckpointRaceComponent::OnReset();
    if (const TimerPtr& clock = GetRaceTimer()) {
        // The clock is stopped and refilled: a time limit of 90 leaves it standing at 90. Without
        // a description it stands at 0.
        clock->m_Running = false;
        clock->SetSeconds(m_Description ? m_Description->m_TimeLimit : 0.0f);
    }
    if (IRaceHUD* hud = GetHUD())
        hud->SetWarningMessageVisible(false);
    // The records are reused, so each entry keeps its line and index and loses only its crossing.
    // The first trap of the course is then the next one again.
    for (const InfoPtr& record : m_SpeedTrapInfos) {
        record->m_Score = 0.0f;
        for (const boost::shared_ptr<SpeedTrapInfo::CheckLineInfo>& entry : record->m_CheckLines)
            entry->crossed = false;
    }
    const boost::shared_ptr<car::RaycastDriver> local = boost::dynamic_pointer_cast<car::RaycastDriver>(GetLocalDriver());
    const HealthPtr playerHealth = InternalPlayerHealth();
    if (local && !local->IsCop() && playerHealth) {
        // The maximum is set before the health is reset, so that the reset works from the
        // description's value and not from one left by the last run.
        playerHealth->SetMaxHealth(m_Description ? m_Description->m_PlayerHealth : kOpponentMaxHealth);
        playerHealth->ResetHealth();
    }
    // Any of these states may be empty, since making even a placeholder can fail.
    for (const CinematicPtr& cinematic : {m_CrashOutroState, m_BustedOutroState, m_CopCrashOutroState, m_CopSpawnState})
        if (cinematic)
            cinematic->Reset();
    // Cleared so that the low and critical health warnings can each be given again in the new run.
    m_LowHealthWarned = false;
    m_CriticalHealthWarned = false;
    // The cop is reset only when both its driver and its health exist, as the block uses both. Its
    // siren is stopped here so that it doesn't sound on into the restart.
    if (m_CopDriver && m_CopHealth) {
        if (m_CopDriver->GetSoundComponent())
            m_CopDriver->GetSoundComponent()->StopSirenSound();
        m_CopHealth->ResetHealth();
        ResetDriver(m_CopDriver);
    }
    m_BustedCountdown = BustCountdownSeconds();
}

void SpeedTrapComponent::OnOutroComplete()
{
    // The crash and busted outros bound in Initialize end here, and the checkpoint race handles
    // the rest.
    CheckpointRaceComponent::OnOutroComplete();
}

// Searches the records in order and returns the first match, or an empty pointer. Callers must
// test for a null driver first: a record whose driver has gone matches null and would be returned
// as if it were theirs.
SpeedTrapComponent::InfoPtr SpeedTrapComponent::InternalRecordOf(const car::Driver* driver) const
{
    for (const InfoPtr& record : m_SpeedTrapInfos)
        if (record->IsFor(driver))
            return record;
    return InfoPtr();
}

// Looks the component up on every call instead of storing it. The result is empty without a local
// driver, an actor or a health component, so callers have to test it.
SpeedTrapComponent::HealthPtr SpeedTrapComponent::InternalPlayerHealth() const
{
    const DriverPtr local = GetLocalDriver();
    if (!local || !local->GetActor())
        return HealthPtr();
    return local->GetActor()->FindComponent<car::HealthComponent>();
}

int32_t SpeedTrapComponent::GetNumCheckLinesCrossed() const
{
    const DriverPtr local = GetLocalDriver();
    const InfoPtr record = local ? InternalRecordOf(local.get()) : InfoPtr();
    return record ? record->CountCrossed() : 0;
}

float SpeedTrapComponent::GetSpeedTrapValue(const boost::shared_ptr<car::Driver>& driver) const
{
    const InfoPtr record = driver ? InternalRecordOf(driver.get()) : InfoPtr();
    return record ? record->m_Score : 0.0f;
}

bool SpeedTrapComponent::IsCopSpawned() const
{
    // False before there is a spawner, and also in each of the spawner's other states.
    return m_CopSpawner && m_CopSpawner->GetState() == car::CopSpawner::StateInPlay;
}

// Takes the first entry not yet crossed, in course order. With the first two of four traps crossed
// it shows the third, index 2. When all are crossed, or there is no record, it shows nothing, and
// it does not hide a mesh shown earlier.
void SpeedTrapComponent::EnableNextCheckline(const boost::shared_ptr<car::Driver>& driver)
{
    const InfoPtr record = driver ? InternalRecordOf(driver.get()) : InfoPtr();
    if (!record)
        return;
    for (const boost::shared_ptr<SpeedTrapInfo::CheckLineInfo>& entry : record->m_CheckLines)
        if (!entry->crossed) {
            EnableChecklineMesh(entry->line);
            return;
        }
}

}  // namespace event
}  // namespace zarn
