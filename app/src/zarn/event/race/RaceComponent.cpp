/*
 * Runs a race as a chain of states over a list of drivers, and reaches the game outside it only
 * through replaceable service functions. Initialize takes the scene, description and starting
 * career points on the loader's worker; after that the fixed and frame updates step the current
 * state, and a state's completion leads through SetNextState and AdvanceState to the next one.
 * Drivers and results are parallel lists, so code that changes one must keep the other in step.
 * Reset clears flags and results, then resets states, physics and drivers in that order, and ends
 * in StartRace, which reseeds the AI's decisions. Much of the virtual surface here is an empty or
 * neutral default for the modes to replace.
 */
#include "zarn/event/race/RaceComponent.h"

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "qx/ThreadLock.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/debug/DebugMenu.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/car/ai/AIDecisionRandom.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/simulation/IDriverRace.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/car/sound/CarSoundComponent.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/race/IRaceHUD.h"
#include "zarn/event/race/IRaceView.h"
#include "zarn/event/race/ITutorialHUD.h"
#include "zarn/event/race/RaceHostScope.h"
#include "zarn/event/race/StateChangedEvent.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/simulation/RaceSeedSource.h"
#include "zarn/gamedata/ProgressionManager.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/physics/PhysicsWorld.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/sound/SoundManager.h"
#include "zarn/track/TrackComponent.h"

namespace zarn {
namespace event {

// The menu refuses a path with a leading "/", so the entry is named without
// one.
const wchar_t* const RaceComponent::kDebugResetPath = L"RaceComponent/reset";
const wchar_t* const RaceComponent::kInGameSoundCategory = L"sounds/in_game";

namespace {

// The menu holds one reset entry for the newest race component. A race
// loads on the loader's worker while the previous race may still be torn
// down on the game thread, so the entry's owner is kept under a lock, and
// only the owner takes the entry away.
qx::ThreadLock& DebugEntryLock()
{
    // Built on first use, which the language makes safe between threads, so it does not depend on
    // the order in which global objects are constructed.
    static qx::ThreadLock lock;
    return lock;
}

// Read or written only with DebugEntryLock held, as the two debug-entry methods below do. It is
// weak, so it never keeps a finished race's handle alive.
boost::weak_ptr<RaceComponent*>& DebugEntryOwner()
{
    static boost::weak_ptr<RaceComponent*> owner;
    return owner;
}

// The handle is a small shared cell holding the component's address. InternalRemoveDebugEntry
// drops that cell, after which the lock here gives null and choosing the entry does nothing.
void DebugReset(const boost::weak_ptr<RaceComponent*>& handle)
{
    if (boost::shared_ptr<RaceComponent*> race = handle.lock())
        (*race)->Reset();
}

// An empty source and a source that answers null look the same to the callers: both give null.
// Nothing is cached, so a host set later is found by the next call.
IRaceHost* HostOf(const RaceHostSource& host)
{
    return host ? host() : nullptr;
}

boost::shared_ptr<IRaceView> HostRaceLayer(const RaceHostSource& host)
{
    IRaceHost* race = HostOf(host);
    return race ? race->GetRaceView() : boost::shared_ptr<IRaceView>();
}

// Without a host, or with a host that has no progression manager, the answer is 0, the same as for
// a career that has no points.
uint32_t HostCareerPoints(const RaceHostSource& host)
{
    IRaceHost* race = HostOf(host);
    if (!race || !race->GetProgressionManager())
        return 0;
    const gamedata::ProgressionManager& progression = *race->GetProgressionManager();
    return progression.GetCareerPoints(progression.GetSelectedCareer());
}

bool ApplicationMusicPlaying()
{
    sound::SoundManager* sounds = sound::SoundManager::GetSoundManager();
    return sounds && sounds->IsMusicPlaying();
}

void StartApplicationLicensedMusic()
{
    sound::SoundManager* sounds = sound::SoundManager::GetSoundManager();
    if (!sounds)
        return;
    // The licensed events are loaded before a random one is picked, so the ID is chosen once they
    // are there to play.
    sound::SoundLoader::LoadMusicEventsLicensed();
    sounds->StartMusic(sound::SoundLoader::GetRandomLicensedMusicID(), false);
}

// The speed arrives as a float but selects an enumerator: it is truncated to an index and
// range-checked before the cast. For example kInGameSoundFadeSpeed, 3.0, becomes index 3, and a
// speed of -1 is refused with a log line. The check runs even when there is no sound manager.
void StartApplicationCategoryFade(const wchar_t* category, float volume, float speed)
{
    sound::SoundManager* sounds = sound::SoundManager::GetSoundManager();
    const int index = static_cast<int>(speed);
    QX_FAIL_COND(!(index >= 0 && index < sound::SoundManager::kFadeSpeedCount), state::warn, "fade speed " << speed);
    if (sounds)
        sounds->StartCategoryFade(category, static_cast<sound::SoundManager::FadeSpeed>(index), volume);
}

// The race as its drivers see it.
class DriverRace : public car::IDriverRace {
public:
    // Keeps a plain reference, so this object must not be used after the race component is gone;
    // the component holds the owning pointer in m_DriverRace.
    explicit DriverRace(const RaceComponent& race) : m_Race(race) {}
    const car::Driver* GetLocalDriver() const override { return m_Race.GetLocalDriver().get(); }
    bool IsPathBackwards() const override { return m_Race.IsPathBackwards(); }

private:
    const RaceComponent& m_Race;
};

}  // namespace

// The lambdas copy the source, not the host, so services made before a host or race view exists
// start working once there is one. m_SetDriverStates and m_IsTwoPlayerHost are left empty here,
// and for the latter InitializeMultiplayer falls back on the loader's copy of the session.
RaceComponent::Services RaceComponent::GetApplicationServices(const RaceHostSource& host)
{
    Services services;
    // Answers false both when there is no race view and when the view did not consume the event.
    services.m_PostToRaceLayer = [host](const qx::Event& event) {
        const boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        return race && race->OnEvent(event);
    };
    services.m_GetCareerPoints = [host]() { return HostCareerPoints(host); };
    services.m_IsMusicPlaying = &ApplicationMusicPlaying;
    services.m_StartLicensedMusic = &StartApplicationLicensedMusic;
    services.m_StartCategoryFade = &StartApplicationCategoryFade;
    services.m_PlayWhiteFlash = [host](float seconds) {
        if (const boost::shared_ptr<IRaceView> race = HostRaceLayer(host))
            race->PlayWhiteFlash(seconds);
    };
    services.m_PlayColouredFlash = [host](float seconds, float red, float green, float blue, float alpha) {
        if (const boost::shared_ptr<IRaceView> race = HostRaceLayer(host))
            race->PlayColouredFlash(seconds, red, green, blue, alpha);
    };
    services.m_GetObjectCache = [host]() -> qx::m3g::ObjectCache* {
        IRaceHost* race = HostOf(host);
        return race ? &race->GetObjectCache() : nullptr;
    };
    services.m_UseReducedPhysics = [host]() {
        IRaceHost* race = HostOf(host);
        return race && race->UseReducedPhysics();
    };
    services.m_GetCareerCar = [host]() { return GetApplicationCareerCar(HostOf(host)); };
    services.m_GetQuickRaceCar = [host]() {
        IRaceHost* race = HostOf(host);
        return race ? race->GetQuickRaceCar() : CarDescriptionPtr();
    };
    services.m_GetHUD = [host]() -> IRaceHUD* {
        const boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        return race ? race->GetRaceHUD() : nullptr;
    };
    services.m_ResetHUD = [host]() {
        // The shared pointer to the view is held until the call ends, so the view cannot go away
        // while its HUD is being reset.
        const boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        if (IRaceHUD* hud = race ? race->GetRaceHUD() : nullptr)
            hud->Reset();
    };
    services.m_ShowTutorialText = [host](const qx::String& text) {
        const boost::shared_ptr<IRaceView> race = HostRaceLayer(host);
        IRaceHUD* hud = race ? race->GetRaceHUD() : nullptr;
        if (!hud)
            return;
        hud->GetTutorialHUD().ShowTutorialText(text);
        hud->GetTutorialHUD().HideAllTutorialAnimations();
    };
    return services;
}

// The default services capture this component and read m_RaceHost when called, so a host given
// later through SetRaceHost reaches them without rebuilding them. The timer made here is a plain
// allocation that m_OwnsTimer marks for deletion, because the component pointer holding it may
// equally refer to a timer owned by an actor.
RaceComponent::RaceComponent()
    : m_RaceHost(RaceHostScope::GetHostBeingBuilt()),
      m_Services(GetApplicationServices([this]() { return m_RaceHost; })),
      m_Multiplayer(false),
      m_Host(true),
      m_QuickRace(false),
      m_RaceComplete(false),
      m_RaceEnded(false),
      m_RaceTime(0.0f),
      m_OwnsTimer(true),
      m_RaceTimer(new TimerComponent()),
      m_CareerPointsAtStart(0),
      m_CareerPointsGained(0),
      m_MultiplayerWinBonus(0),
      m_QuickRaceRatingBonus(0),
      m_EventReward(0),
      m_Bounty(0),
      m_OtherCareerPoints(0),
      m_CareerCompleted(false),
      m_AllGold(false),
      m_Restarted(false),
      m_KeepInRaceRunning(false),
      m_StateChangedThisStep(false),
      m_Switching(false),
      m_EventDescriptionArmed(false),
      m_EventDescriptionShown(false),
      m_StartMusicOnFirstFrame(false),
      m_DebugHandle(boost::make_shared<RaceComponent*>(this)),
      m_EndServices(GetApplicationRaceEndServices([this]() { return m_RaceHost; }))
{
    // Done in the body, once every member has its value, because from here the menu can reach this
    // component through m_DebugHandle.
    InternalAddDebugEntry();
}

RaceComponent::~RaceComponent()
{
    // Comes before the rest is torn down, so the menu entry can no longer lead to a component that
    // is partly destroyed.
    InternalRemoveDebugEntry();
    // Only the timer made by the constructor is deleted. After SetRaceTimer the flag is false and
    // the timer is left to its own actor.
    if (m_OwnsTimer)
        delete m_RaceTimer.get();
    m_RaceTimer.reset();
}

const qx::componentsold::ComponentType* RaceComponent::Type()
{
    return qx::componentsold::DefineComponentType<RaceComponent>(L"RaceComponent", Component::Type(), nullptr,
                                                                 &Deserialize);
}

const qx::componentsold::ComponentType* RaceComponent::GetType() const
{
    return Type();
}

// A null record leaves both texts as they were, while a record lacking one of the keys sets that
// text to an empty string.
void RaceComponent::Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                                const qx::serialization::Object& record, qx::componentsold::SceneDeserializer&)
{
    qx::componentsold::component_ptr<RaceComponent> race =
        qx::componentsold::component_ptr_cast<RaceComponent>(component);
    QX_FAIL_COND(!race, state::warn, "not a race component");
    if (record.IsNull())
        return;
    race->m_CopIntroDescription = record.Get<qx::String>(L"CopIntroDescriptionStringID", qx::String());
    race->m_RacerIntroDescription = record.Get<qx::String>(L"RacerIntroDescriptionStringID", qx::String());
}

// The newest component takes over the ownership, and the menu gets only a weak handle. Changing
// the owner and adding the entry under one lock keeps a race being destroyed on the other thread
// from removing the entry in between.
void RaceComponent::InternalAddDebugEntry()
{
    qx::ThreadLockGuard guard(DebugEntryLock());
    DebugEntryOwner() = m_DebugHandle;
    qx::debug::DebugMenu::Add(
        qx::String(kDebugResetPath),
        boost::function<void()>(boost::bind(&DebugReset, boost::weak_ptr<RaceComponent*>(m_DebugHandle))));
}

void RaceComponent::InternalRemoveDebugEntry()
{
    qx::ThreadLockGuard guard(DebugEntryLock());
    // Compared before the handle is dropped. If race A is built and then race B, the owner is B's
    // handle: A's destructor finds a mismatch and leaves the entry, and B's destructor later
    // removes it.
    const bool owner = DebugEntryOwner().lock() == m_DebugHandle;
    m_DebugHandle.reset();
    if (owner)
        qx::debug::DebugMenu::Remove(qx::String(kDebugResetPath));
}

void RaceComponent::Initialize(EventLoaderTask& task)
{
    // Taken again in Reset, so a restarted race starts from the points held at the restart rather
    // than those held at loading.
    if (m_Services.m_GetCareerPoints)
        m_CareerPointsAtStart = m_Services.m_GetCareerPoints();
    m_Scene = task.GetRaceScene();
    m_RaceDescription = task.GetRaceDescription();
    m_RaceTime = m_RaceDescription ? m_RaceDescription->GetRaceTime() : 0.0f;
    AddDefaultActions(task);
    // This runs on the loader's worker, and the sound manager belongs to
    // the game thread: the music starts with the race's first frame.
    m_StartMusicOnFirstFrame = true;
}

void RaceComponent::InitializeMultiplayer(EventLoaderTask& task)
{
    m_Multiplayer = true;
    // The loader's copy of the session, taken on the game thread: this runs
    // on its worker.
    if (m_Services.m_IsTwoPlayerHost)
        m_Host = m_Services.m_IsTwoPlayerHost();
    else
        m_Host = task.HadTwoPlayerSession() ? task.GetSessionData().m_IsHost : true;
}

void RaceComponent::InitialiseQuickRace(EventLoaderTask&)
{
    m_QuickRace = true;
}

void RaceComponent::AddDriver(const DriverPtr& driver)
{
    QX_FAIL_COND(!driver, state::warn, "no driver");
    // The driver and its empty result are appended together, so index i means the same driver in
    // both lists. GetEventResult and SetEventResult depend on this pairing.
    m_Drivers.push_back(driver);
    m_Results.push_back(boost::shared_ptr<EventResult>());
    // Made with the first driver and shared by the later ones.
    if (!m_DriverRace)
        m_DriverRace = boost::make_shared<DriverRace>(*this);
    driver->SetRace(m_DriverRace);
    OnDriverAdded(driver);
    // Comes after OnDriverAdded, so a current controller set by a mode in that hook is replaced
    // whenever the driver has a race controller.
    if (driver->GetRaceController())
        driver->SetController(driver->GetRaceController());
}

void RaceComponent::AdvanceState(bool keepInRaceStateRunning)
{
    // A switch asked for from inside another (a state finishing as it is
    // activated, a receiver of the state-changed event) waits for that one
    // to end, so that each switch sees one previous and one new state and
    // no state is activated twice.
    m_PendingSwitches.push_back(keepInRaceStateRunning);
    if (m_Switching)
        return;
    m_Switching = true;
    // The size is read on each pass and the list is walked by index, because a nested AdvanceState
    // appends to it and may move its storage. If switch 0 activates a state that finishes at once,
    // the nested call adds entry 1 and returns, and this loop then makes switch 1.
    for (size_t next = 0; next < m_PendingSwitches.size(); ++next)
        InternalSwitchState(m_PendingSwitches[next]);
    m_PendingSwitches.clear();
    m_Switching = false;
}

// Each switch uses up m_NextState. A second AdvanceState with no SetNextState in between therefore
// leaves no current state, and Completed then answers true.
void RaceComponent::InternalSwitchState(bool keepInRaceStateRunning)
{
    const StatePtr previous = m_CurrentState;
    if (previous)
        previous->Deactivate();
    // Taken before the activation, so that a next state set from inside it
    // survives for the switch that follows.
    m_CurrentState = m_NextState;
    m_NextState.reset();
    // Entering the intro again lets its description appear again, provided it was armed.
    if (m_CurrentState && m_CurrentState == m_IntroState)
        m_EventDescriptionShown = false;
    const StatePtr current = m_CurrentState;
    if (current) {
        // The state's default services ask the race's host.
        current->SetRaceHost(m_RaceHost);
        current->Activate();
    }
    // Posted after the activation, so receivers find the new state already current and active.
    // Either state may be empty, at the start or the end of the chain.
    InternalPostStateChanged(previous, current);
    OnStateChanged();
    m_KeepInRaceRunning = keepInRaceStateRunning;
    // Lets OnFixedUpdate know that a switch happened inside the step it is running.
    m_StateChangedThisStep = true;
    // Must follow the deactivation above: when the race goes from the in-race state to an outro,
    // the state to be kept running is the very one that was just deactivated.
    if (keepInRaceStateRunning && m_InRaceState)
        m_InRaceState->UnPause();
}

void RaceComponent::InternalPostStateChanged(const StatePtr& previous, const StatePtr& current)
{
    const RaceStateChangedEvent event(previous, current);
    if (m_Services.m_PostToRaceLayer)
        m_Services.m_PostToRaceLayer(event);
}

// A state that begins during this step also gets its first fixed update in the same step. If the
// intro finishes in its FixedUpdate, the switch sets the flag and the last call steps the in-race
// state at once, so no tick is lost between them. A switch made between steps does not count,
// because the flag is cleared on entry.
void RaceComponent::OnFixedUpdate(const qx::Timestep& step)
{
    m_StateChangedThisStep = false;
    if (m_CurrentState)
        m_CurrentState->FixedUpdate(step);
    if (m_KeepInRaceRunning && m_InRaceState)
        m_InRaceState->FixedUpdate(step);
    if (m_StateChangedThisStep && m_CurrentState)
        m_CurrentState->FixedUpdate(step);
}

void RaceComponent::OnFrameUpdate(const qx::Timestep& step)
{
    if (m_StartMusicOnFirstFrame) {
        m_StartMusicOnFirstFrame = false;
        StartMusic();
    }
    if (m_CurrentState)
        m_CurrentState->FrameUpdate(step);
    // Beside another state the in-race state runs its fixed step from the
    // frame too, with the frame's step, and no frame update of its own.
    if (m_KeepInRaceRunning && m_InRaceState)
        m_InRaceState->FixedUpdate(step);
    // Runs after the state's frame update, so the intro's frame clock already includes this frame.
    InternalUpdateEventDescription();
}

void RaceComponent::InternalUpdateEventDescription()
{
    if (!m_EventDescriptionArmed || m_EventDescriptionShown || !IsInIntro())
        return;
    // The comparison is strict: a clock of 1.99 or exactly 2.0 shows nothing, and 2.02 shows the
    // text. The flag is set before the call, so the following frames do not show it again.
    if (m_IntroState->GetFrameClock() > kEventDescriptionDelaySeconds) {
        m_EventDescriptionShown = true;
        ShowEventDescription();
    }
}

bool RaceComponent::IsInIntro() const
{
    if (!m_CurrentState || !m_IntroState)
        return false;
    // Needed before the actors are compared below: two expired references both lock to null and
    // would count as the same actor, so a destroyed intro could pass for a running one.
    if (m_CurrentState.GetActorReference().expired() || m_IntroState.GetActorReference().expired())
        return false;
    return m_CurrentState == m_IntroState &&
           m_CurrentState.GetActorReference().lock() == m_IntroState.GetActorReference().lock();
}

bool RaceComponent::IsInRaceState() const
{
    return m_CurrentState && m_CurrentState == m_InRaceState && !m_CurrentState.GetActorReference().expired();
}

// Nothing in this file disarms it again, so after a restart the description is shown once more,
// since Reset clears only the shown flag.
void RaceComponent::SetupIntroToShowEventDescription()
{
    m_EventDescriptionArmed = true;
    m_EventDescriptionShown = false;
}

// The side is decided at the moment of showing, not when the intro was armed. With no local
// driver, or one that is not a raycast driver, the racer text is used.
void RaceComponent::ShowEventDescription()
{
    if (m_Services.m_ShowTutorialText)
        m_Services.m_ShowTutorialText(IsLocalDriverCop() ? m_CopIntroDescription : m_RacerIntroDescription);
}

qx::String RaceComponent::GetTimeOfDayStringID() const
{
    return m_RaceDescription ? m_RaceDescription->GetTimeOfDayStringID() : qx::String();
}

bool RaceComponent::IsLocalDriverCop() const
{
    const car::RaycastDriver* local = dynamic_cast<const car::RaycastDriver*>(m_LocalDriver.get());
    return local && local->IsCop();
}

// Runs in a fixed order: sound and track first, then flags and results, the mode's OnReset, the
// states, the physics world, the drivers, and finally the notices and StartRace. A mode's OnReset
// therefore sees flags and results already cleared, but states, physics and cars as the last run
// left them.
void RaceComponent::Reset()
{
    m_Restarted = true;
    boost::shared_ptr<car::RaycastDriver> local = boost::dynamic_pointer_cast<car::RaycastDriver>(m_LocalDriver);
    // The mute lasts until OnIntroComplete lifts it, and the purge drops the voice lines still
    // queued from the last run.
    if (local && local->GetSoundComponent()) {
        local->GetSoundComponent()->SetMuted(true);
        local->GetSoundComponent()->PurgeVOQueue();
    }
    // Music that is already playing is left alone. With no service to ask, it counts as silent and
    // is started.
    if (!m_Services.m_IsMusicPlaying || !m_Services.m_IsMusicPlaying())
        StartMusic();
    if (boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene()) {
        if (scene->GetTrackComponent())
            scene->GetTrackComponent()->ResetTrackCollidables();
    }
    m_RaceEnded = false;
    m_RaceComplete = false;
    m_CareerCompleted = false;
    m_AllGold = false;
    // The intro starts its clock again, and with it the description's delay.
    m_EventDescriptionShown = false;
    // Remembered before OnReset and the states' resets, which may switch states. If they do not,
    // the event posted below names the same state as both previous and current.
    const StatePtr kept = m_CurrentState;
    // The entries are emptied but not removed, so the list keeps its length and its pairing with
    // m_Drivers.
    for (boost::shared_ptr<EventResult>& result : m_Results)
        result.reset();
    OnReset();
    if (m_IntroState)
        m_IntroState->Reset();
    if (m_InRaceState)
        m_InRaceState->Reset();
    if (boost::shared_ptr<layers::ZARNScene> scene = GetZARNScene()) {
        if (scene->GetPhysicsWorld())
            scene->GetPhysicsWorld()->Reset();
    }
    // Copied: a driver's reset may reach back into the race.
    const DriverList drivers = m_Drivers;
    for (const DriverPtr& driver : drivers) {
        if (!driver)
            continue;
        if (driver->GetAIController())
            driver->GetAIController()->Reset();
        if (driver->GetRaceController())
            driver->GetRaceController()->Reset();
        // Only raycast drivers have a car to restore here. Enabling the car and activating its
        // race controller undoes a switch-off from the last run, whatever caused it.
        if (car::RaycastDriver* raycast = dynamic_cast<car::RaycastDriver*>(driver.get())) {
            raycast->Reset();
            raycast->SetEnabled(true);
            if (raycast->GetRaceController())
                raycast->GetRaceController()->SetActive(true);
        }
    }
    InternalPostStateChanged(kept, m_CurrentState);
    if (m_Services.m_ResetHUD)
        m_Services.m_ResetHUD();
    m_CareerPointsGained = 0;
    if (m_Services.m_GetCareerPoints)
        m_CareerPointsAtStart = m_Services.m_GetCareerPoints();
    // Last, so that a mode's OnStartRace finds cars, HUD and career points already in their
    // starting state.
    StartRace();
}

void RaceComponent::StartRace()
{
    m_RaceComplete = false;
    // A race that starts again may end (and pay) again.
    m_RaceEnded = false;
    // The AI's nitro and gadget waits and the fleeing racers' roadblock
    // decisions, both of the race's scene, start afresh with every race,
    // from the seed source of that scene.
    const uint32_t seed = GetRaceSeedSource(GetActorPointer()).NextSeed();
    // Reseeded before OnStartRace, so decisions drawn inside a mode's hook already use the new
    // sequence.
    car::GetAIDecisionRandom(GetActorPointer()).Reseed(seed);
    OnStartRace();
}

// An empty answer has two meanings: the driver is not in this race, or it has no result yet.
boost::shared_ptr<EventResult> RaceComponent::GetEventResult(const DriverPtr& driver) const
{
    for (size_t i = 0; i < m_Drivers.size() && i < m_Results.size(); ++i) {
        if (m_Drivers[i] == driver)
            return m_Results[i];
    }
    return boost::shared_ptr<EventResult>();
}

// Replaces an earlier result without asking, and an empty pointer clears it. A driver that was
// never added is refused with a log line, so the lists keep equal lengths.
void RaceComponent::SetEventResult(const DriverPtr& driver, const boost::shared_ptr<EventResult>& result)
{
    for (size_t i = 0; i < m_Drivers.size() && i < m_Results.size(); ++i) {
        if (m_Drivers[i] == driver) {
            m_Results[i] = result;
            return;
        }
    }
    QX_LOG(state::warn) << "SetEventResult: refused, the driver is not in the race\n";
}

boost::shared_ptr<car::RaycastDriver>
RaceComponent::GetRaycastDriver(const boost::weak_ptr<qx::componentsold::Actor>& actor) const
{
    const boost::shared_ptr<qx::componentsold::Actor> car = actor.lock();
    // Without this return, an actor that no longer exists would match a driver whose car actor is
    // null.
    if (!car)
        return boost::shared_ptr<car::RaycastDriver>();
    for (const DriverPtr& driver : m_Drivers) {
        boost::shared_ptr<car::RaycastDriver> raycast = boost::dynamic_pointer_cast<car::RaycastDriver>(driver);
        if (raycast && raycast->GetCarActor() == car)
            return raycast;
    }
    return boost::shared_ptr<car::RaycastDriver>();
}

// The base has no rule about direction, so a mode that detects wrong-way driving must override
// this one. The overload taking a shared pointer forwards here.
bool RaceComponent::DriverGoingWrongWay(car::Driver*) const
{
    return false;
}

float RaceComponent::GetRacePlayingTime() const
{
    return m_InRaceState ? m_InRaceState->GetFixedClock() : 0.0f;
}

int32_t RaceComponent::GetRanking(const DriverPtr&) const
{
    return 0;
}

void RaceComponent::StartMusic()
{
    if (m_Services.m_StartLicensedMusic)
        m_Services.m_StartLicensedMusic();
}

bool RaceComponent::OnEvent(const qx::Event&)
{
    return false;
}

void RaceComponent::OnDriverAdded(const DriverPtr& driver)
{
    // A mode that loads a car after the base Initialize (the speed trap's
    // cop) still has it watched by the proximity actions.
    InternalAddProximityTarget(driver);
}

void RaceComponent::OnReset() {}

void RaceComponent::OnStartRace() {}

void RaceComponent::OnStateChanged() {}

bool RaceComponent::OnCheckRaceEndConditions()
{
    return false;
}

void RaceComponent::OnResultStateComplete() {}

// Ends the mute that Reset put on the local car. Without a local raycast driver or its sound
// component nothing happens.
void RaceComponent::OnIntroComplete()
{
    boost::shared_ptr<car::RaycastDriver> local = boost::dynamic_pointer_cast<car::RaycastDriver>(m_LocalDriver);
    if (local && local->GetSoundComponent())
        local->GetSoundComponent()->SetMuted(false);
}

// Fades the category to full volume, 1.0; OnOutroComplete takes it back to 0.0 at the same speed.
// The engine sound needs a local raycast driver with a sound component, while the fade does not.
void RaceComponent::StartSounds()
{
    if (m_Services.m_StartCategoryFade)
        m_Services.m_StartCategoryFade(kInGameSoundCategory, 1.0f, kInGameSoundFadeSpeed);
    boost::shared_ptr<car::RaycastDriver> local = boost::dynamic_pointer_cast<car::RaycastDriver>(m_LocalDriver);
    if (local && local->GetSoundComponent())
        local->GetSoundComponent()->StartEngineSound();
}

void RaceComponent::OnOutroComplete()
{
    if (m_Services.m_StartCategoryFade)
        m_Services.m_StartCategoryFade(kInGameSoundCategory, 0.0f, kInGameSoundFadeSpeed);
}

void RaceComponent::PostCompletionEvent(Rating::Rating) {}

// Clearing the ownership flag matters as much as the deletion: it keeps a second call, and the
// destructor, from deleting a timer that belongs to an actor.
void RaceComponent::SetRaceTimer(const TimerPtr& timer)
{
    if (m_OwnsTimer && m_RaceTimer)
        delete m_RaceTimer.get();
    m_RaceTimer = timer;
    m_OwnsTimer = false;
}

RaceComponent::StatePtr RaceComponent::GetRaceStateFromDatabase(const qx::serialization::Object& record,
                                                                qx::componentsold::ISceneLookup& lookup,
                                                                const qx::componentsold::ComponentType* type)
{
    if (record.IsNull())
        return StatePtr();
    const qx::String path = record.Get<qx::String>(L"path", qx::String());
    // The lookup is narrowed by the type asked for, and the cast gives an empty pointer when the
    // result is not a race state. The template version in the header casts once more to the
    // concrete state.
    return qx::componentsold::component_ptr_cast<RaceStateComponent>(lookup.FindComponent(path, type));
}

// A false answer makes CreatePlaceholderState return an empty pointer, and the new actor goes
// together with the state it owns. On success the parent's child list keeps both alive.
bool RaceComponent::InternalAttachPlaceholder(qx::componentsold::Actor* parent,
                                              const boost::shared_ptr<qx::componentsold::Actor>& actor)
{
    qx::componentsold::Actor* below = parent ? parent : GetActorPointer();
    QX_FAIL_COND_V(!below, state::warn, false, "a placeholder state needs the race component on an actor");
    below->AddChild(actor);
    return true;
}

}  // namespace event
}  // namespace zarn
