/*
 * Builds the state sequence of a police chase from its serialized record, and answers the
 * questions the running chase asks about direction, helicopter and tutorial. LoadData creates the
 * states and hangs timed callbacks on their actors; when those fire, they start the sounds, the
 * voice lines and the blue flash. Sounds and flashes go through replaceable service functions,
 * which are tested before use. OnStateChanged remembers that the result state was reached, and the
 * helicopter rule depends on that.
 */
#include "zarn/event/sirenrun/SirenrunComponent.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/SceneDeserializer.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/ai/CopSpawner.h"
#include "zarn/car/damage/HealthComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/event/description/SirenrunDescriptionComponent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/EventLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"
#include "zarn/event/state/SpawnCrackdownOpponentCinematicComponent.h"
#include "zarn/event/state/SpawnOpponentCinematicComponent.h"
#include "zarn/event/state/TimedCallbackComponent.h"
#include "zarn/event/state/TutorialStateComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {

namespace cs = qx::componentsold;

const wchar_t* const SirenrunComponent::kFinishLinePrefab = L"/published/objects/finishline.prefabs.sb";
const wchar_t* const SirenrunComponent::kCopTakedownActionName = L"CopTakedownAction";
const char* const SirenrunComponent::kBustedCountdownText = "UI_BUSTED_COUNTDOWN";

namespace {

// Gives an empty string while there is no text manager, so callers always have something to show.
qx::String ApplicationText(const char* id)
{
    qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(id) : qx::String();
}

}  // namespace

SirenrunComponent::SirenrunServices SirenrunComponent::GetApplicationSirenrunServices(const RaceHostSource& host)
{
    SirenrunServices services;
    services.m_GetText = &ApplicationText;
    const boost::function<void(float, float, float, float, float)> flash =
        RaceComponent::GetApplicationServices(host).m_PlayColouredFlash;
    // Adapts the colour object to the host's five numbers. GetARGB yields alpha first while the
    // flash function takes it last, so the order matters: pure blue goes out as 0, 0, 255 and then
    // alpha. The function is captured by copy because the lambda outlives this call.
    services.m_PlayColouredFlash = [flash](float seconds, const qx::Color& colour) {
        unsigned char alpha = 0, red = 0, green = 0, blue = 0;
        colour.GetARGB(alpha, red, green, blue);
        flash(seconds, red, green, blue, alpha);
    };
    return services;
}

SirenrunComponent::SirenrunComponent()
    : m_ResultReached(false),
      m_BustCountdown(debug::Tweaks::GetInstance()->m_InterceptorRacerCatchTimerSeconds),
      m_InitialTime(0.0f),
      m_StartDistance(0.0f),
      m_FinishDistance(0.0f),
      m_MainPathLength(0.0f),
      m_FirstStepCounter(1),
      m_FinishArmed(true),
      m_PreviousDistance(0.0f),
      m_CurrentDistance(0.0f),
      m_Reverse(false),
      m_SirenrunServices(GetApplicationSirenrunServices([this]() { return GetRaceHost(); }))
{
    // The services receive a callable that asks this component for its host whenever it is run. It
    // holds this, so the services must not outlive the component.
    SetChaseServices(InterceptorComponent::GetApplicationChaseServices([this]() { return GetRaceHost(); }));
    // The escape timer starts out stopped at zero; constructing the component does not set it
    // going.
    m_EscapeTimer->m_Running = false;
    m_EscapeTimer->SetSeconds(0.0f);
}

SirenrunComponent::~SirenrunComponent() = default;

const cs::ComponentType* SirenrunComponent::Type()
{
    return cs::DefineComponentType<SirenrunComponent>(L"SirenrunComponent", InterceptorBaseComponent::Type(),
                                                      &Create, &Deserialize);
}

const cs::ComponentType* SirenrunComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> SirenrunComponent::Create()
{
    return cs::component_ptr<cs::Component>(new SirenrunComponent());
}

void SirenrunComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                    const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    // The base part is read before LoadData builds the states. A component of another type gets
    // the base part alone.
    RaceComponent::Deserialize(component, record, deserializer);
    if (SirenrunComponent* chase = dynamic_cast<SirenrunComponent*>(component.get()))
        chase->LoadData(deserializer, record);
}

// Puts a timed callback on the same actor as the state, so that the two belong together. A missing
// state is skipped quietly, which lets LoadData pass states without testing them. The callbacks
// given there capture the component itself.
void SirenrunComponent::InternalAddTimedCallback(const StatePtr& state, float seconds,
                                                 const boost::function<void()>& callback)
{
    if (!state)
        return;
    const ActorPtr actor = state.GetActorReference().lock();
    const cs::component_ptr<state::TimedCallbackComponent> timed =
        CreatePlaceholderState<state::TimedCallbackComponent>(actor.get());
    if (!timed)
        return;
    timed->SetTriggerTime(seconds);
    timed->SetOnCompleteCallback(callback);
}

// Creates every state the chase can enter, in an order that matters where a callback is attached:
// the state has to exist by then, or the callback is silently dropped.
void SirenrunComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    const bool tutorial = IsTutorialPending();

    const CinematicPtr intro =
        LoadCinematic(lookup, record, kIntroStateKey, state::kCinematicTargetStartLine, kNoCutscene);
    SetIntroState(intro);
    // A trigger time of 0 ties the sounds to the beginning of the intro.
    InternalAddTimedCallback(intro, 0.0f, [this]() { StartSounds(); });
    SetupIntroToShowEventDescription();

    if (tutorial) {
        m_TutorialIntro = GetRaceStateFromDatabase<state::CinematicStateComponent>(
            record.Get<qx::serialization::Object>(kTutorialIntroStateKey, qx::serialization::Object()), lookup);
        if (!m_TutorialIntro) {
            // The tutorial cannot start without its intro: a stand-in keeps
            // the tutorial playable.
            QX_LOG(g_EventWarn) << "SirenrunComponent: the tutorial event has no TutorialIntroState; a placeholder "
                                   "stands in\n";
            m_TutorialIntro = CreatePlaceholderState<state::CinematicStateComponent>();
            if (m_TutorialIntro)
                m_TutorialIntro->SetTarget(state::kCinematicTargetStartLine);
        }
        m_TutorialState = CreatePlaceholderState<state::TutorialStateComponent>();
        m_TutorialOutro = CreatePlaceholderState<state::CinematicStateComponent>();
        // The outro's actor also carries the component that brings in the opponent, so both run as
        // one state.
        if (m_TutorialOutro) {
            const ActorPtr actor = m_TutorialOutro.GetActorReference().lock();
            CreatePlaceholderState<state::SpawnOpponentCinematicComponent>(actor.get());
        }
        // The tutorial opens without the police voice line, which comes only during its outro. The
        // ordinary intro plays both together through StartSounds.
        InternalAddTimedCallback(m_TutorialIntro, 0.0f, [this]() { StartSoundsNoCopSounds(); });
        InternalAddTimedCallback(m_TutorialOutro, kTutorialCopSoundsAtSeconds, [this]() { StartCopSounds(); });
    }

    SetInRaceState(CreatePlaceholderState<state::InRaceStateComponent>());
    LoadChaseOutros(lookup, record, kCutsceneBelowState);
    // This has to follow LoadChaseOutros, because an outro still empty here would get no flash.
    InternalAddTimedCallback(m_CopCaughtRacerOutro, kBlueFlashAtSeconds, [this]() { PlayBlueFlash(); });

    m_SpawnOpponentCinematic = CreatePlaceholderState<state::CinematicStateComponent>();
    // Works like the tutorial outro: the cinematic, the spawning component and the timed voice
    // line share one actor.
    if (m_SpawnOpponentCinematic) {
        const ActorPtr actor = m_SpawnOpponentCinematic.GetActorReference().lock();
        CreatePlaceholderState<state::SpawnCrackdownOpponentCinematicComponent>(actor.get());
        InternalAddTimedCallback(m_SpawnOpponentCinematic, kSpawnVoiceAtSeconds, [this]() { PlaySpawnOpponentVO(); });
    }

    m_ResultState = CreatePlaceholderState<state::ResultStateComponent>();
}

void SirenrunComponent::StartSounds()
{
    RaceComponent::StartSounds();
    StartCopSounds();
}

void SirenrunComponent::StartSoundsNoCopSounds()
{
    RaceComponent::StartSounds();
}

// Plays the intro voice line, whose sound name is a fixed prefix followed by m_IntroVoiceName.
void SirenrunComponent::StartCopSounds()
{
    if (!m_ChaseServices.m_PlaySound)
        return;
    qx::String intro(kIntroVoicePrefix);
    intro += m_IntroVoiceName;
    m_ChaseServices.m_PlaySound(intro);
}

void SirenrunComponent::PlayBlueFlash()
{
    InternalPlayColouredFlash(0, 0, 255);
}

void SirenrunComponent::InternalPlayColouredFlash(uint8_t r, uint8_t g, uint8_t b) const
{
    if (m_SirenrunServices.m_PlayColouredFlash)
        m_SirenrunServices.m_PlayColouredFlash(kColouredFlashSeconds, qx::Color(r, g, b, kColouredFlashAlpha));
}

// Two things send the helicopter off patrol: the racer's health falling below half, or the race
// timer reading a minute or less. With a maximum of 80, a health of 39 is enough and 40 is not.
// Once the result state has been reached the answer stays false.
bool SirenrunComponent::ChopperShouldLeavePatrol() const
{
    if (m_ResultReached)
        return false;
    // A maximum of 0 says nothing about damage, so only the timer decides then.
    if (m_RacerHealth && m_RacerHealth->GetMaxHealth() > 0.0f &&
        m_RacerHealth->GetHealth() < 0.5f * m_RacerHealth->GetMaxHealth())
        return true;
    return GetRaceTimer() && GetRaceTimer()->GetSeconds() <= kOneMinuteLeftSeconds;
}

bool SirenrunComponent::IsInTutorial() const
{
    // Outside the tutorial m_TutorialState is empty, and without the first test it could equal an
    // empty current state.
    return m_TutorialState && GetCurrentState() == StatePtr(m_TutorialState);
}

// Judges the local player whichever driver is passed in. Facing against the course is enough, even
// for a car standing still, and m_Reverse swaps which direction that is.
bool SirenrunComponent::DriverGoingWrongWay(car::Driver*) const
{
    if (!IsInRaceState())
        return false;
    const DriverPtr local = GetLocalDriver();
    const track::TrackPositionComponent* position = local ? local->GetTrackPositionComponent().get() : nullptr;
    if (!position)
        return false;
    const track::TrackCarDirection::CarDirection against =
        m_Reverse ? track::TrackCarDirection::Forwards : track::TrackCarDirection::Backwards;
    return position->GetDirection() == against;
}

bool SirenrunComponent::IsCopSpawned() const
{
    // A spawner that exists but is in any other state does not count as a spawned cop.
    return m_CopSpawner && m_CopSpawner->GetState() == car::CopSpawner::StateInPlay;
}

// Sets m_ResultReached on entering the result state and does not clear it on later changes, so
// ChopperShouldLeavePatrol stays off afterwards. The test for an existing m_ResultState keeps an
// empty current state from matching before LoadData has run.
void SirenrunComponent::OnStateChanged()
{
    RaceComponent::OnStateChanged();
    if (m_ResultState && GetCurrentState() == StatePtr(m_ResultState))
        m_ResultReached = true;
}

}  // namespace event
}  // namespace zarn
