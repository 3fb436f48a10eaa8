/*
 * Gives tests a complete race whose effects outside the scene end up in plain vectors and
 * counters. RaceRig puts a TestRaceComponent on an actor, gives it the recorder's callbacks, adds
 * the drivers and then builds the states; the callbacks must come first, because BuildStates hands
 * the state services on only if UseRecorder has stored them. After that a test drives the race
 * with Begin and EndRace, and the states' complete callbacks make the remaining switches. The
 * callbacks hold plain pointers to the recorder and the race, so both must stay alive and in place
 * while a state or the race can still call them.
 */
#pragma once
// A race mode for the race framework's tests, until the real modes land:
// the two pure slots, N drivers, a one-callback intro, an outro and the
// result state, chained by their complete callbacks the way every mode
// chains its own:
//   intro --complete--> in-race --EndRace--> outro --complete--> result
//   --screen finished--> none
// What the race reaches outside its scene (the race layer's events, the
// drivers' switch, music, sound fades, the tutorial text, the layer stack,
// the screens) lands in a RaceRecorder. Results screens are stand-in
// post-race layers whose IsFinished a test sets.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Layer.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ISceneLookup.h"
#include "qx/serialization/Object.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/event/race/RaceStateComponent.h"
#include "zarn/event/race/StateChangedEvent.h"
#include "zarn/event/state/InRaceStateComponent.h"
#include "zarn/event/state/ResultStateComponent.h"

namespace racetest {

typedef zarn::event::RaceComponent::StatePtr StatePtr;

// Counts what its hooks were asked; ends on its own once its frame clock
// passes its length (how the placeholder cinematic of a missing state ends).
class PlaceholderState : public zarn::event::RaceStateComponent {
public:
    static constexpr float kDefaultSeconds = 3.0f;

    explicit PlaceholderState(float seconds = kDefaultSeconds) : m_Seconds(seconds) {}

    static const qx::componentsold::ComponentType* Type()
    {
        // The last argument, where TestRaceComponent passes a Deserialize function, is null here:
        // the length comes from the constructor and not from a record.
        return qx::componentsold::DefineComponentType<PlaceholderState>(
            L"TestPlaceholderState", zarn::event::RaceStateComponent::Type(), &Create, nullptr);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create()
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>(new PlaceholderState());
    }

    void OnActivate() override { ++activations; }
    void OnDeactivate() override { ++deactivations; }
    void OnReset() override { ++resets; }
    void OnFrameUpdate(const qx::Timestep& step) override
    {
        // Counted before the length check, so the step that ends the state is included.
        ++frameHooks;
        // The comparison is strict. With a length of 3, a clock of 2.5 and a step of 0.5 gives
        // exactly 3 and the state goes on; a step of 0.75 gives 3.25 and ends it.
        if (m_Seconds > 0.0f && GetFrameClock() + step.GetSeconds() > m_Seconds)
            Finish();
    }
    void OnFixedUpdate(const qx::Timestep&) override { ++fixedHooks; }

    int activations = 0;
    int deactivations = 0;
    int resets = 0;
    int frameHooks = 0;
    int fixedHooks = 0;

private:
    // 0 never ends by itself.
    float m_Seconds;
};

// The results screen until the real screens exist.
class StandInPostRaceLayer : public qx::Layer, public zarn::event::state::IPostRaceScreen {
public:
    explicit StandInPostRaceLayer(int screenId) : qx::Layer("StandInPostRaceLayer"), screen(screenId) {}
    bool IsFinished() const override { return finished; }
    void OnDraw(const boost::intrusive_ptr<::m3g::Renderer>&) override {}

    const int screen;
    bool finished = false;
};

// Everything the race and its states asked of the world outside the scene.
struct RaceRecorder {
    struct StateChange {
        StatePtr previous;
        StatePtr current;
    };
    struct DriverStates {
        zarn::event::RaceComponent::DriverStateMod local;
        zarn::event::RaceComponent::DriverStateMod others;
        zarn::event::RaceComponent::TrafficState traffic;
    };
    struct Fade {
        std::wstring category;
        float volume;
        float speed;
    };

    // Entries are kept in call order. Apart from stack, which Remove shrinks, these lists only
    // grow, so a test that checks several phases with one recorder must count from the size it saw
    // before.
    std::vector<StateChange> changes;
    std::vector<DriverStates> driverStates;
    std::vector<qx::String> tutorialTexts;
    std::vector<Fade> fades;
    std::vector<int> screensCreated;
    std::vector<boost::shared_ptr<qx::Layer>> stack;
    std::vector<std::wstring> sounds;
    int musicStarts = 0;
    // Turned on by the start-music callback and never turned off by the recorder; a test that
    // wants silence again has to clear it.
    bool musicPlaying = false;
    int hudResets = 0;
    int saves = 0;
    // This value, host and returnToMenuSwitch are inputs set by the test. The callbacks read them
    // at each call, so a change takes effect at once, even after the services were handed out.
    uint32_t careerPoints = 0;
    bool host = true;
    bool returnToMenuSwitch = false;
    std::vector<bool> hudVisible;
    boost::shared_ptr<zarn::cameras::CameraControllerManager> cameras;
    // Run inside each state-changed event, after it is recorded.
    boost::function<void(const zarn::event::RaceStateChangedEvent&)> onStateChanged;

    // Records state changes and ignores other event types. The result is false in both cases, also
    // for an event that was recorded.
    bool Post(const qx::Event& event)
    {
        const zarn::event::RaceStateChangedEvent* changed =
            dynamic_cast<const zarn::event::RaceStateChangedEvent*>(&event);
        if (!changed)
            return false;
        changes.push_back(StateChange{changed->GetPreviousState(), changed->GetNewState()});
        // Calling an empty boost::function throws, so the hook is tested first; most tests can
        // leave it unset.
        if (onStateChanged)
            onStateChanged(*changed);
        return false;
    }

    // Compares pointers, not contents: two screens with the same id are still different layers.
    bool Contains(const boost::shared_ptr<qx::Layer>& layer) const
    {
        for (const boost::shared_ptr<qx::Layer>& entry : stack)
            if (entry == layer)
                return true;
        return false;
    }
    void Remove(const boost::shared_ptr<qx::Layer>& layer)
    {
        // Takes out the first match only, so a layer pushed twice stays on the stack once.
        // Returning right after the erase also avoids going on with shifted indices. An absent
        // layer changes nothing.
        for (size_t i = 0; i < stack.size(); ++i)
            if (stack[i] == layer) {
                stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Makes a new layer for whatever id is asked and notes the id. It does not touch the stack; a
    // screen gets there only through the push callback.
    boost::shared_ptr<qx::Layer> CreateScreen(int id)
    {
        screensCreated.push_back(id);
        return boost::make_shared<StandInPostRaceLayer>(id);
    }

    // Each callback refers to this recorder by its address, so a copy of the recorder would not
    // receive anything from services made here.
    zarn::event::RaceComponent::Services RaceServices()
    {
        zarn::event::RaceComponent::Services services;
        services.m_PostToRaceLayer = boost::bind(&RaceRecorder::Post, this, boost::placeholders::_1);
        services.m_GetCareerPoints = [this]() { return careerPoints; };
        services.m_IsMusicPlaying = [this]() { return musicPlaying; };
        // Counts the start and also marks music as playing, so a race that asks first whether
        // music is playing gets a consistent answer afterwards.
        services.m_StartLicensedMusic = [this]() {
            ++musicStarts;
            musicPlaying = true;
        };
        services.m_StartCategoryFade = [this](const wchar_t* category, float volume, float speed) {
            // The category is copied into a wstring, so the caller's text need not outlive the
            // call; it must not be null.
            fades.push_back(Fade{category, volume, speed});
        };
        services.m_ResetHUD = [this]() { ++hudResets; };
        services.m_ShowTutorialText = [this](const qx::String& text) { tutorialTexts.push_back(text); };
        services.m_SetDriverStates = [this](zarn::event::RaceComponent::DriverStateMod local,
                                            zarn::event::RaceComponent::DriverStateMod others,
                                            zarn::event::RaceComponent::TrafficState traffic) {
            driverStates.push_back(DriverStates{local, others, traffic});
        };
        services.m_IsTwoPlayerHost = [this]() { return host; };
        return services;
    }

    // The race is captured as a plain pointer and handed back to the states on request.
    // TestRaceComponent passes itself and stores the result, which keeps the pointer valid as long
    // as that copy lives.
    zarn::event::RaceStateComponent::Services StateServices(zarn::event::RaceComponent* race)
    {
        zarn::event::RaceStateComponent::Services services;
        services.m_GetRaceComponent = [race]() { return race; };
        services.m_GetCameraControllerManager = [this]() { return cameras; };
        services.m_PushLayer = [this](const boost::shared_ptr<qx::Layer>& layer) { stack.push_back(layer); };
        services.m_RemoveLayer = boost::bind(&RaceRecorder::Remove, this, boost::placeholders::_1);
        services.m_ContainsLayer = boost::bind(&RaceRecorder::Contains, this, boost::placeholders::_1);
        services.m_CreateScreen = boost::bind(&RaceRecorder::CreateScreen, this, boost::placeholders::_1);
        services.m_PlayInterfaceSound = [this](const wchar_t* name) { sounds.push_back(name); };
        services.m_SaveIfOptionsChanged = [this]() { ++saves; };
        services.m_IsReturnToMenuSwitchOn = [this]() { return returnToMenuSwitch; };
        services.m_SetHUDVisible = [this](bool visible) { hudVisible.push_back(visible); };
        return services;
    }
};

// A scene lookup over a table of paths.
class TableLookup : public qx::componentsold::ISceneLookup {
public:
    // A reference cannot be empty, so with no collection to return the call throws, and a test
    // that reaches it fails visibly.
    qx::componentsold::AssetCollection& GetAssetCollection() override { throw std::logic_error("no assets"); }
    qx::componentsold::component_ptr<qx::componentsold::Component>
    FindComponent(const qx::String& path, const qx::componentsold::ComponentType* type) override
    {
        std::map<qx::String, qx::componentsold::component_ptr<qx::componentsold::Component>>::const_iterator found =
            components.find(path);
        // An unknown path and a component of the wrong type both give an empty pointer, while a
        // component of a derived type is accepted. The entry is dereferenced for its type, so the
        // table must not hold empty pointers.
        if (found == components.end() || !found->second->GetType()->IsOfType(type))
            return qx::componentsold::component_ptr<qx::componentsold::Component>();
        return found->second;
    }

    std::map<qx::String, qx::componentsold::component_ptr<qx::componentsold::Component>> components;
};

// The order of the race lives in the overridden complete callbacks, and the public counters show
// which hooks the base has called.
class TestRaceComponent : public zarn::event::RaceComponent {
public:
    static constexpr const wchar_t* kIntroKey = L"IntroState";
    static constexpr const wchar_t* kOutroKey = L"PlayerWinOutroState";

    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<TestRaceComponent>(
            L"TestRaceComponent", zarn::event::RaceComponent::Type(), &Create, &RaceComponent::Deserialize);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create()
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>(new TestRaceComponent());
    }

    // The mode's services and those it gives every state it makes or finds.
    void UseRecorder(RaceRecorder& recorder)
    {
        // The race gets its own services at once, but those for the states are only stored,
        // because the states may not exist yet. BuildStates passes them on.
        SetServices(recorder.RaceServices());
        m_StateServices = recorder.StateServices(this);
        m_HasStateServices = true;
    }

    // The states from the record's keys; every key that finds nothing
    // becomes a placeholder below this component's actor.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override
    {
        // Only the intro and the outro are looked up. The in-race and result states are made by
        // BuildStates whatever the record says.
        intro = GetRaceStateFromDatabase(record.Get<qx::serialization::Object>(kIntroKey), lookup,
                                         zarn::event::RaceStateComponent::Type());
        outro = GetRaceStateFromDatabase(record.Get<qx::serialization::Object>(kOutroKey), lookup,
                                         zarn::event::RaceStateComponent::Type());
        BuildStates();
    }

    // The sequence made in code, placeholders in every empty slot.
    void BuildStates()
    {
        // Read before the empty slots are filled, since afterwards a found state and a placeholder
        // look the same. A second call would therefore report no placeholders, keep the intro and
        // outro, and make new in-race and result states.
        introWasPlaceholder = !intro;
        outroWasPlaceholder = !outro;
        if (!intro)
            intro = CreatePlaceholderState<PlaceholderState>();
        if (!outro)
            outro = CreatePlaceholderState<PlaceholderState>();
        inRace = CreatePlaceholderState<zarn::event::state::InRaceStateComponent>();
        result = CreatePlaceholderState<zarn::event::state::ResultStateComponent>();
        SetIntroState(intro);
        SetupIntroToShowEventDescription();
        SetInRaceState(inRace);
        // The list needs one element type, hence the conversion of the two concrete pointers to
        // StatePtr.
        for (const StatePtr& state : {intro, StatePtr(inRace), outro, StatePtr(result)}) {
            if (!state)
                continue;
            if (m_HasStateServices)
                state->SetServices(m_StateServices);
        }
        // Bound to a plain this pointer, so a state must not complete once the race is gone. The
        // call is virtual, so an override in a derived mode would run.
        intro->SetOnCompleteCallback(boost::bind(&TestRaceComponent::OnIntroComplete, this));
        outro->SetOnCompleteCallback(boost::bind(&TestRaceComponent::OnOutroComplete, this));
        result->SetOnCompleteCallback(boost::bind(&TestRaceComponent::OnResultStateComplete, this));
    }

    // N racers; the first is the local driver.
    void AddDrivers(int count, bool localIsCop = false)
    {
        // Names run driver0, driver1 and so on, with one digit for up to ten drivers. The cop flag
        // reaches only the first driver; a count of 0 adds nobody and leaves the local driver
        // unset.
        for (int i = 0; i < count; ++i) {
            boost::shared_ptr<zarn::car::RaycastDriver> driver = boost::make_shared<zarn::car::RaycastDriver>(
                qx::String(L"driver") + qx::String(1, static_cast<wchar_t>(L'0' + i)), i == 0 && localIsCop);
            AddDriver(driver);
            if (i == 0)
                SetLocalDriver(driver);
        }
    }

    // Needs the intro that BuildStates puts in place.
    void Begin()
    {
        SetNextState(intro);
        AdvanceState(false);
    }
    // The mode's end rule.
    void EndRace(bool keepInRaceRunning)
    {
        // The flag goes straight to AdvanceState; the other switches in this class pass false.
        SetNextState(outro);
        AdvanceState(keepInRaceRunning);
    }

    void OnIntroComplete() override
    {
        RaceComponent::OnIntroComplete();
        // Counted before the switch, so code that runs during the change to the in-race state
        // already sees this intro as completed.
        ++introCompletes;
        SetNextState(inRace);
        AdvanceState(false);
    }
    void OnOutroComplete() override
    {
        RaceComponent::OnOutroComplete();
        SetNextState(result);
        AdvanceState(false);
    }
    void OnResultStateComplete() override
    {
        ++resultCompletes;
        // No next state is set here, so the race leaves the result for no state at all.
        AdvanceState(false);
    }
    // These three overrides only count and do not call the base versions.
    void OnReset() override { ++resets; }
    void OnStartRace() override { ++starts; }
    void OnStateChanged() override { ++stateChanges; }

    void PrepareMultiplayerUpdate(zarn::multiplayer::RaceUpdate&) override { ++prepares; }
    void ApplyMultiplayerUpdate(const zarn::multiplayer::RaceUpdate&, const qx::Timestep&) override { ++applies; }

    using RaceComponent::SetLocalDriver;
    using RaceComponent::SetRaceCompleteFlag;

    // The intro and outro may be found in a scene and so have the general state type. The next two
    // are always made here, and their concrete types let a test reach their own members.
    StatePtr intro;
    StatePtr outro;
    qx::componentsold::component_ptr<zarn::event::state::InRaceStateComponent> inRace;
    qx::componentsold::component_ptr<zarn::event::state::ResultStateComponent> result;
    bool introWasPlaceholder = false;
    bool outroWasPlaceholder = false;
    int introCompletes = 0;
    int resultCompletes = 0;
    int resets = 0;
    int starts = 0;
    int stateChanges = 0;
    int prepares = 0;
    int applies = 0;

private:
    zarn::event::RaceStateComponent::Services m_StateServices;
    bool m_HasStateServices = false;
};

// The test mode on its own actor, hooked to a recorder, with its states.
struct RaceRig {
    // The race joins its actor first, because placeholder states are made below that actor. The
    // services come before BuildStates, which would otherwise leave the states without them.
    explicit RaceRig(int drivers = 2, bool localIsCop = false)
        : actor(boost::make_shared<qx::componentsold::Actor>(L"race")), race(new TestRaceComponent())
    {
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
        race->UseRecorder(recorder);
        race->AddDrivers(drivers, localIsCop);
        race->BuildStates();
    }

    // The race's actor owns the race; the recorder outlives both.
    RaceRecorder recorder;
    boost::shared_ptr<qx::componentsold::Actor> actor;
    TestRaceComponent* race;
};

}  // namespace racetest
