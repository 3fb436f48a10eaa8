/*
 * Builds the states of a police chase from the scene record, starts its sounds and answers
 * questions about time, direction and health. The constructor installs the services, a set of
 * callables that look up the race host at each use, and Deserialize then calls LoadData, which
 * creates the intro, tutorial, in-race, outro and result states. Timed callbacks placed under the
 * intros start the sounds later. Whether a tutorial is pending decides which states exist, and the
 * tutorial queries rely on those pointers staying null otherwise.
 */
#include "zarn/event/interceptor/InterceptorComponent.h"

#include <boost/bind/bind.hpp>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "vectormath/Vector3.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/InterceptorDescriptionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/gamedata/Achievements.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/Options.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const InterceptorComponent::kTutorialOutroStateKey = L"TutorialOutroState";

const wchar_t* const InterceptorComponent::kIntroEffect = L"effects/eventeffects/crackdown_carintro";
const wchar_t* const InterceptorComponent::kExitRadiusVoice = L"radius/exit_outer";
const wchar_t* const InterceptorComponent::kEnterRadiusVoice = L"radius/enter_outer";

namespace {

void PlayApplicationSound(const qx::String& id)
{
    // Without a sound manager the request is dropped before anything is allocated.
    if (!sound::SoundManager::GetSoundManager())
        return;
    // A fire-and-forget sound frees itself once its event started.
    sound::Sound* played = new sound::Sound(id, Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f), true);
    played->Start();
    if (!played->WillFreeItself())
        delete played;
}

// An empty source and a source that returns null both come out as null, so the services need one
// check for either. Calling an empty source directly would throw.
IRaceHost* HostOf(const RaceHostSource& host)
{
    return host ? host() : nullptr;
}

}  // namespace

// The callables keep a copy of the host source, not the host, and ask it again on each call, so a
// host that is set or replaced later is picked up. Whatever the source captures must outlive the
// services.
InterceptorComponent::ChaseServices InterceptorComponent::GetApplicationChaseServices(const RaceHostSource& host)
{
    ChaseServices services;
    services.m_PlaySound = &PlayApplicationSound;
    // Never in a two-player race: the race type loads (and makes its
    // tutorial's cars and states) before the loader marks it two-player.
    services.m_IsTutorialPending = [host]() {
        IRaceHost* race = HostOf(host);
        return race && race->GetOptions() && race->GetOptions()->m_RunTutorial && !race->HasTwoPlayerSession();
    };
    services.m_GetCareer = [host]() {
        IRaceHost* race = HostOf(host);
        // Racer is the fallback career when there is no host or no progression manager.
        if (!race || !race->GetProgressionManager())
            return gamedata::CareerType::Racer;
        return race->GetProgressionManager()->GetSelectedCareer();
    };
    services.m_GetSelectedCar = [host](gamedata::CareerType::CareerType career) {
        IRaceHost* race = HostOf(host);
        if (!race || !race->GetProgressionManager())
            return qx::String();
        return race->GetProgressionManager()->GetSelectedCar(career);
    };
    services.m_GetGameCar = [host](const qx::String& id, gamedata::CareerType::CareerType career) {
        IRaceHost* race = HostOf(host);
        if (!race || !race->GetGameDescription())
            return RaceComponent::CarDescriptionPtr();
        return race->GetGameDescription()->GetCarDescription(id, career);
    };
    services.m_LoadCarPrefab = [host](const qx::String& path) {
        IRaceHost* race = HostOf(host);
        if (!race)
            return RaceComponent::ActorPtr();
        // The prefab is read through the host's object cache, with a default-built asset filter.
        return cs::SceneDeserializer::DeserializePrefab(path, qx::String(RaceComponent::kPrefabRootName),
                                                        race->GetObjectCache(), cs::AssetCollection::AssetFilter());
    };
    // The paint the player chose for the car; a car the progression does
    // not know keeps its description's colour.
    services.m_GetCarColour = [host](const car::CarDescriptionComponent& car) {
        IRaceHost* race = HostOf(host);
        if (!race || !race->GetProgressionManager())
            return car.m_DefaultColor;
        const qx::Color chosen = race->GetProgressionManager()->GetCarColor(car.m_ID);
        // A colour equal to a default-built qx::Color counts as no choice.
        return chosen == qx::Color() ? car.m_DefaultColor : chosen;
    };
    // A tutorial's cars are the tuning table's, one a career.
    services.m_GetTutorialCar = [](gamedata::CareerType::CareerType career) {
        const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
        // Any career other than Cop gets the racer's tutorial car.
        return career == gamedata::CareerType::Cop ? tweaks.m_TutorialCopCar : tweaks.m_TutorialRacerCar;
    };
    services.m_CommitAchievements = [host]() {
        IRaceHost* race = HostOf(host);
        if (race && race->GetAchievements())
            race->GetAchievements()->Commit();
    };
    return services;
}

InterceptorComponent::InterceptorComponent()
    : m_RacerOutside(true),
      m_TimeLimit(0.0f),
      m_FinalCountdown(false),
      m_RadiusVoiceCooldown(kRadiusVoiceCooldownSeconds),
      m_CatchTimerSeconds(0.0f)
{
    // The source captures this component, so copies of these services must not be used after it is
    // destroyed. Installing them here puts them in place before Deserialize reaches LoadData.
    SetChaseServices(GetApplicationChaseServices([this]() { return GetRaceHost(); }));
}

InterceptorComponent::~InterceptorComponent() = default;

const cs::ComponentType* InterceptorComponent::Type()
{
    return cs::DefineComponentType<InterceptorComponent>(L"InterceptorComponent", InterceptorBaseComponent::Type(),
                                                         &Create, &Deserialize);
}

const cs::ComponentType* InterceptorComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> InterceptorComponent::Create()
{
    return cs::component_ptr<cs::Component>(new InterceptorComponent());
}

void InterceptorComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                       const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    // The race's fields are read first, then the chase's states. A component of another type gets
    // the race's fields and nothing more.
    RaceComponent::Deserialize(component, record, deserializer);
    if (InterceptorComponent* chase = dynamic_cast<InterceptorComponent*>(component.get()))
        chase->LoadData(deserializer, record);
}

// Hangs a small timer actor under the state's actor, or under the chase's own actor when the state
// is null or has none. With neither actor there is nowhere to put the timer, and no sound is
// scheduled.
void InterceptorComponent::InternalAddTimedSounds(const StatePtr& state, float seconds, bool copSounds)
{
    cs::Actor* parent = state && state->GetActorPointer() ? state->GetActorPointer() : GetActorPointer();
    if (!parent)
        return;
    const ActorPtr actor(new cs::Actor());
    state::TimedCallbackComponent* timed = new state::TimedCallbackComponent();
    // From here the actor shares ownership of the timer; the raw pointer stays usable below
    // because the actor keeps it alive.
    actor->AddComponent(cs::component_ptr<cs::Component>(timed));
    timed->SetTriggerTime(seconds);
    // The state outlives none of its children; the chase owns both actors.
    timed->SetOnCompleteCallback(copSounds ? boost::function<void()>([this]() { StartSounds(); })
                                           : boost::function<void()>([this]() { StartSoundsNoCopSounds(); }));
    parent->AddChild(actor);
}

void InterceptorComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    // Asked once, so the whole load follows one answer even if the option behind it changes.
    const bool tutorial = IsTutorialPending();

    const CinematicPtr intro =
        LoadCinematic(lookup, record, kIntroStateKey, state::kCinematicTargetStartLine, kNoCutscene);
    SetIntroState(intro);
    // The normal intro is loaded with or without a tutorial, and its sounds, siren included, wait
    // kIntroSoundsSeconds.
    InternalAddTimedSounds(intro, kIntroSoundsSeconds, true);

    if (tutorial) {
        m_TutorialIntro =
            LoadCinematic(lookup, record, kTutorialIntroStateKey, state::kCinematicTargetStartLine, kNoCutscene);
        m_TutorialState = CreatePlaceholderState<state::TutorialStateComponent>();
        m_TutorialOutro =
            LoadCinematic(lookup, record, kTutorialOutroStateKey, state::kCinematicTargetStartLine, kNoCutscene);
        // The tutorial intro starts its sounds with no delay and without the siren and intro
        // voice, which are left to the normal intro.
        InternalAddTimedSounds(m_TutorialIntro, 0.0f, false);
    } else {
        // The event description belongs to the normal intro and is set up when no tutorial is
        // pending.
        SetupIntroToShowEventDescription();
    }

    SetInRaceState(CreatePlaceholderState<state::InRaceStateComponent>());
    LoadChaseOutros(lookup, record, kCutsceneOnState);
    m_ResultState = CreatePlaceholderState<state::ResultStateComponent>();
}

void InterceptorComponent::StartSounds()
{
    RaceComponent::StartSounds();
    StartCopSounds();
}

void InterceptorComponent::StartSoundsNoCopSounds()
{
    // The qualified call bypasses this class's own StartSounds, which would add the siren and the
    // voice.
    RaceComponent::StartSounds();
}

// The siren depends on a loaded cop car with a sound component, but the voice and the effect play
// without one. The service is checked first because calling an empty boost::function throws.
void InterceptorComponent::StartCopSounds()
{
    if (m_Cop && m_Cop->GetSoundComponent())
        m_Cop->GetSoundComponent()->StartSirenSound();
    if (!m_ChaseServices.m_PlaySound)
        return;
    qx::String intro(kIntroVoicePrefix);
    intro += m_IntroVoiceName;
    m_ChaseServices.m_PlaySound(intro);
    m_ChaseServices.m_PlaySound(qx::String(kIntroEffect));
}

bool InterceptorComponent::ChopperShouldLeavePatrol() const
{
    return m_EscapeTimer->m_Running;
}

bool InterceptorComponent::IsInTutorialIntro() const
{
    // The null check matters: without a tutorial, a null intro would compare equal to a null
    // current state and wrongly answer true.
    return m_TutorialIntro && GetCurrentState() == StatePtr(m_TutorialIntro);
}

InterceptorComponent::StatePtr InterceptorComponent::GetTutorialState() const
{
    return m_TutorialState;
}

bool InterceptorComponent::IsInTutorial() const
{
    return m_TutorialState && GetCurrentState() == StatePtr(m_TutorialState);
}

// Turns the timer's reading into time already played: a limit of 180 s with 45 s on the timer
// gives 135 s. Without a race timer the full limit is returned.
float InterceptorComponent::GetRacePlayingTime() const
{
    return m_TimeLimit - (GetRaceTimer() ? GetRaceTimer()->GetSeconds() : 0.0f);
}

// The cop's direction is judged against the racer's, not against the track, so a cop following a
// racer that drives the track backwards is not going the wrong way. Outside the race state, for
// the racer itself, or when CheckDriverChasingOtherDriver gives anything but kDriverAhead, the
// answer is false.
bool InterceptorComponent::DriverGoingWrongWay(car::Driver* driver) const
{
    if (!IsInRaceState() || !driver || driver != m_Cop.get() || !m_Racer)
        return false;
    if (CheckDriverChasingOtherDriver(m_Cop.get(), m_Racer.get()) != kDriverAhead)
        return false;
    const track::TrackPositionComponent* cop = m_Cop->GetTrackPositionComponent().get();
    const track::TrackPositionComponent* racer = m_Racer->GetTrackPositionComponent().get();
    return cop && racer && cop->GetDirection() != racer->GetDirection();
}

float InterceptorComponent::GetOpponentHealthPercent() const
{
    const HealthPtr& health = GetLocalDriver() == m_Racer ? m_CopHealth : m_RacerHealth;
    // Written as a negated comparison so that a maximum of zero, a negative one or NaN is turned
    // away before the division. With 150 of 200 health left the result is 75.
    if (!health || !(health->GetMaxHealth() > 0.0f))
        return 0.0f;
    return health->GetHealth() / health->GetMaxHealth() * 100.0f;
}

// Reads the tuning table on each call, with separate values for two-player and single-player
// chases, so a changed value takes effect at the next call. GetWinTimerSeconds works the same way.
float InterceptorComponent::GetEscapeDistance() const
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    return IsMultiplayer() ? tweaks.m_MultiplayerEscapeDistance : tweaks.m_InterceptorWinDistance;
}

float InterceptorComponent::GetWinTimerSeconds() const
{
    const debug::Tweaks& tweaks = *debug::Tweaks::GetInstance();
    return IsMultiplayer() ? tweaks.m_MultiplayerWinTimer : tweaks.m_InterceptorWinTimer;
}

}  // namespace event
}  // namespace zarn
