// The multi-takedown's type, its states read from the event data, what it
// plays and what the HUD, the helicopter and the race layer ask of it.

#include "zarn/event/crackdown/CrackdownComponent.h"

#include <boost/make_shared.hpp>

#include "microedition/m3g/Loader.h"
#include "microedition/qx/m3g/ObjectCache.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentType.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/driveractions/ChaseActions.h"
#include "zarn/event/description/CrackdownDescriptionComponent.h"
#include "zarn/event/race/StartPositionComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/AnimatedIntroComponent.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/sound/Sound.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/CrossableLine.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;
namespace sb = qx::serialization;

// Builds the multi-takedown's states from the event record and answers questions about its
// progress. Deserialize reads the base race keys and then runs LoadData, which finds or makes each
// cinematic, hangs timed callbacks on the intro and spawn actors and installs the in-race and
// result states. The queries read the racer in play, the opponent list and the event clock, which
// the mode's run updates. Sounds and car prefabs go through replaceable function objects, which
// the constructor fills with the helpers of the unnamed namespace.
const wchar_t* const CrackdownComponent::kIntroVoicePrefix = L"vo/intro/";
const wchar_t* const CrackdownComponent::kCarIntroSound = L"effects/eventeffects/crackdown_carintro";
const wchar_t* const CrackdownComponent::kRacerHealthCriticalVO = L"racer_health/critical";
const wchar_t* const CrackdownComponent::kRacerHealthLowVO = L"racer_health/low";
const wchar_t* const CrackdownComponent::kCopDriverName = L"Cop";
const wchar_t* const CrackdownComponent::kCarPrefabFolder = L"/published/cars/";

namespace {

// Loads through the shared object cache when there is one, so that a prefab can use objects
// already held there.
CrackdownComponent::ActorPtr LoadCarPrefab(const qx::String& path)
{
    if (qx::m3g::ObjectCache* cache = m3g::Loader::GetDefaultObjectCache())
        return cs::SceneDeserializer::DeserializePrefab(path, RaceComponent::kPrefabRootName, *cache,
                                                        cs::AssetCollection::AssetFilter());
    // This cache is destroyed on return, so nothing is shared between two loads that take this
    // path.
    qx::m3g::ObjectCache temporary;
    return cs::SceneDeserializer::DeserializePrefab(path, RaceComponent::kPrefabRootName, temporary,
                                                    cs::AssetCollection::AssetFilter());
}

// The sound manager frees the sound once it has played; without a manager
// nobody would, so nothing is made.
void PlayFireAndForget(const qx::String& name)
{
    if (sound::SoundManager::GetSoundManager())
        new sound::Sound(name, Vectormath::Aos::Vector3(0.0f), true);
}

void PlayVOCareer(const CrackdownComponent::RaycastPtr& driver, const qx::String& name, int priority)
{
    if (driver && driver->GetSoundComponent())
        driver->GetSoundComponent()->PlayVOCareer(name, priority);
}

void PlayVOCanonical(const CrackdownComponent::RaycastPtr& driver, const qx::String& name, int priority)
{
    if (driver && driver->GetSoundComponent())
        driver->GetSoundComponent()->PlayVOCanonical(name, priority);
}

void SetSiren(const CrackdownComponent::RaycastPtr& driver, bool on)
{
    if (!driver)
        return;
    // The driver's siren state is switched before the sound component is looked for, so a car
    // without one still changes state and merely stays silent.
    driver->SetSirenOn(on);
    if (!driver->GetSoundComponent())
        return;
    if (on)
        driver->GetSoundComponent()->StartSirenSound();
    else
        driver->GetSoundComponent()->StopSirenSound();
}

}  // namespace

// SetSoundServices replaces all four functions at once. A caller that wants to change one starts
// from this set, because calling an empty boost::function throws.
CrackdownComponent::SoundServices CrackdownComponent::GetApplicationSoundServices()
{
    SoundServices services;
    services.m_PlaySound = &PlayFireAndForget;
    services.m_PlayVOCareer = &PlayVOCareer;
    services.m_PlayVOCanonical = &PlayVOCanonical;
    services.m_SetSiren = &SetSiren;
    return services;
}

// The event clock is made here and not on load, since GetRacePlayingTime and GetEventClock
// dereference it without a test.
CrackdownComponent::CrackdownComponent()
    : m_OneTargetLeft(false),
      m_EventClock(new TimerComponent()),
      m_TotalTime(0.0f),
      // All bits set: the generator takes its seed from the engine clock,
      // so the spawn distances differ from run to run.
      m_Random(0xFFFFFFFFu),
      m_SpawnDelay(0),
      m_Sounds(GetApplicationSoundServices()),
      m_CarPrefabLoader(&LoadCarPrefab)
{
}

CrackdownComponent::~CrackdownComponent() = default;

const cs::ComponentType* CrackdownComponent::Type()
{
    return cs::DefineComponentType<CrackdownComponent>(L"CrackdownComponent", InterceptorBaseComponent::Type(),
                                                       &Create, &Deserialize);
}

const cs::ComponentType* CrackdownComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> CrackdownComponent::Create()
{
    return cs::component_ptr<cs::Component>(new CrackdownComponent());
}

void CrackdownComponent::Deserialize(const cs::component_ptr<cs::Component>& component, const sb::Object& record,
                                     cs::SceneDeserializer& deserializer)
{
    RaceComponent::Deserialize(component, record, deserializer);
    // LoadData is reached only when the component really is of this type; for another type the
    // race keys above are all that is read.
    if (const cs::component_ptr<CrackdownComponent> crackdown = cs::component_ptr_cast<CrackdownComponent>(component))
        crackdown->LoadData(deserializer, record);
}

// The callbacks set here capture this as a raw pointer, so the states that hold them must not fire
// after the component is gone. A placeholder that cannot be made leaves its pointer empty, which
// is why each one is tested before use.
void CrackdownComponent::LoadData(cs::ISceneLookup& lookup, const sb::Object& record)
{
    typedef state::CinematicStateComponent Cinematic;
    // A state the data does not name becomes a placeholder aimed as given.
    const auto resolve = [this, &lookup, &record](const wchar_t* key, state::CinematicTarget target) {
        CinematicPtr found = GetRaceStateFromDatabase<Cinematic>(record.Get<sb::Object>(key), lookup);
        // A state that the data supplies keeps its own target; only a placeholder is aimed below.
        if (found)
            return found;
        found = CreatePlaceholderState<Cinematic>();
        if (found)
            found->SetTarget(target);
        return found;
    };

    // The intro does not go through resolve because its placeholder also needs an animated intro
    // component on the same actor.
    CinematicPtr intro = GetRaceStateFromDatabase<Cinematic>(record.Get<sb::Object>(L"IntroState"), lookup);
    if (!intro) {
        intro = CreatePlaceholderState<Cinematic>();
        if (intro) {
            intro->SetTarget(state::kCinematicTargetStartLine);
            // The state gives only a weak reference to its actor; this local pointer keeps the
            // actor alive while its raw pointer is in use.
            const ActorPtr introActor = intro.GetActorReference().lock();
            CreatePlaceholderState<state::AnimatedIntroComponent>(introActor.get());
        }
    }
    if (intro) {
        const ActorPtr introActor = intro.GetActorReference().lock();
        // Added to an intro from the data as well as to a placeholder, so StartSounds is called
        // 2.5 s in either way.
        const cs::component_ptr<state::TimedCallbackComponent> sounds =
            CreatePlaceholderState<state::TimedCallbackComponent>(introActor.get());
        if (sounds) {
            sounds->SetTriggerTime(kStartSoundsSeconds);
            sounds->SetOnCompleteCallback([this]() { StartSounds(); });
        }
    }
    SetIntroState(intro);
    SetupIntroToShowEventDescription();

    // The racers are the mode's to enable, drive and park: the in-race
    // state's start switches the player's car alone.
    state::InRaceStateComponent* inRace = new state::InRaceStateComponent();
    inRace->SetOpponentState(0);
    // The component is made by hand so that its opponent state is already set when it is handed
    // over.
    SetInRaceState(CreatePlaceholderState<state::InRaceStateComponent>(nullptr, inRace));

    m_TimeUpOutro = resolve(L"TimeUpOutroState", state::kCinematicTargetCop);
    m_CompleteOutro = resolve(L"CompleteOutroState", state::kCinematicTargetRacer);
    m_DefeatState = resolve(L"DefeatOpponentState", state::kCinematicTargetRacer);

    // No key is read for the spawn state: it is always built here, from the spawn cinematic plus a
    // callback for the racer's voice line at 0.4 s.
    m_SpawnState = CreatePlaceholderState<Cinematic>();
    if (m_SpawnState) {
        const ActorPtr spawnActor = m_SpawnState.GetActorReference().lock();
        InternalAddSpawnCinematic(spawnActor.get());
        const cs::component_ptr<state::TimedCallbackComponent> voice =
            CreatePlaceholderState<state::TimedCallbackComponent>(spawnActor.get());
        if (voice) {
            voice->SetTriggerTime(kSpawnVoiceSeconds);
            voice->SetOnCompleteCallback([this]() { PlaySpawnOpponentVO(); });
        }
    }

    m_ResultState = CreatePlaceholderState<state::ResultStateComponent>();
}

void CrackdownComponent::PrepareMultiplayerUpdate(multiplayer::RaceUpdate&) {}

void CrackdownComponent::ApplyMultiplayerUpdate(const multiplayer::RaceUpdate&, const qx::Timestep&) {}

// Counted afresh from the defeated flags, so there is no separate total to keep in step with the
// list.
int32_t CrackdownComponent::GetNumTakedowns() const
{
    int32_t count = 0;
    for (const CrackdownOpponent& opponent : m_Opponents)
        if (opponent.defeated)
            ++count;
    return count;
}

// The clock counts down, so with a total of 120 s and 45 s left the answer is 75 s.
float CrackdownComponent::GetRacePlayingTime() const
{
    return m_TotalTime - m_EventClock->GetSeconds();
}

// Being ahead of the racer is not enough, since a cop who overtakes in the same direction is still
// on course. Only ahead and facing the other way counts, and a missing track position on either
// car answers false.
bool CrackdownComponent::DriverGoingWrongWay(car::Driver* driver) const
{
    if (!IsInRaceState() || !m_RacerInPlay || !driver || driver != GetLocalDriver().get())
        return false;
    if (CheckDriverChasingOtherDriver(driver, m_RacerInPlay.get()) != kDriverAhead)
        return false;
    const car::Driver::TrackPositionPtr& own = driver->GetTrackPositionComponent();
    const car::Driver::TrackPositionPtr& racer = m_RacerInPlay->GetTrackPositionComponent();
    return own && racer && own->GetDirection() != racer->GetDirection();
}

bool CrackdownComponent::ChopperShouldLeavePatrol() const
{
    // The racer can be set while its car is disabled, so both are checked.
    return IsInRaceState() && m_RacerInPlay && m_RacerInPlay->IsEnabled();
}

void CrackdownComponent::SetupCinematicLocators(const CinematicPtr& state)
{
    QX_FAIL_COND(!state, g_EventWarn, "SetupCinematicLocators: no state");
    // The racer is read at the time of the call, so the locators must be set again once
    // m_RacerInPlay changes.
    state->SetRacer(m_RacerInPlay);
    state->SetCop(m_Cop);
    state->SetStartLinePosition(GetStartLinePosition());
    const boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene();
    state->SetTrackComponent(scene ? scene->GetTrackComponent() : layers::ZARNScene::TrackPtr());
}

void CrackdownComponent::SetupCinematicLocators(const StatePtr& state)
{
    // A state named by the data may be another kind of race state, which
    // has no locators to set.
    if (const CinematicPtr cinematic = cs::component_ptr_cast<state::CinematicStateComponent>(state))
        SetupCinematicLocators(cinematic);
}

RaceComponent::TrackPositionPtr CrackdownComponent::GetStartLinePosition() const
{
    return GetStartLine() ? GetStartLine()->position : TrackPositionPtr();
}

CrackdownComponent::CrackdownOpponent* CrackdownComponent::InternalFindRacerInPlay()
{
    // Without this test an empty m_RacerInPlay would match an entry whose driver is empty too.
    if (!m_RacerInPlay)
        return nullptr;
    // The result points into m_Opponents and must not be kept across a change to the list's size.
    for (CrackdownOpponent& opponent : m_Opponents)
        if (opponent.driver == m_RacerInPlay)
            return &opponent;
    return nullptr;
}

// Takes racers in list order and looks only at the defeated flag, so a racer already on the road
// is returned until it is marked as taken down.
CrackdownComponent::CrackdownOpponent* CrackdownComponent::InternalFindUndefeated()
{
    for (CrackdownOpponent& opponent : m_Opponents)
        if (!opponent.defeated)
            return &opponent;
    return nullptr;
}

void CrackdownComponent::InternalSwitchTo(const StatePtr& state)
{
    // The next state must be set first, because AdvanceState then moves on to it.
    SetNextState(state);
    AdvanceState(false);
}

}  // namespace event
}  // namespace zarn
