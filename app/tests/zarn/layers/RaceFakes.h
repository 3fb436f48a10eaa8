#pragma once
// Recording stand-ins for the parts a race steps, the race component and the
// driver actions, shared by the tests of the race layer and of the race
// world it shows: every call lands in one Calls record, in order.

#include <cstdint>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/Event.h"
#include "qx/Timestep.h"
#include "zarn/car/simulation/Driver.h"
#include "zarn/layers/DrivingPointerInputLayer.h"
#include "zarn/layers/scene/IRaceComponent.h"
#include "zarn/layers/scene/IRaceUsageSource.h"
#include "zarn/layers/scene/ZARNScene.h"
#include "zarn/layers/simulation/IDriverActions.h"

namespace layerstest {

using zarn::layers::IDriverActions;
using zarn::layers::IRaceComponent;
using zarn::layers::IRaceUsageSource;
using zarn::layers::ZARNScene;

typedef std::vector<std::string> CallLog;

// Who was called, in order, across the race's parts.
struct Calls {
    CallLog log;
    std::vector<int32_t> frameSteps;
    std::vector<int32_t> fixedSteps;
    std::vector<int32_t> actionSteps;
    std::vector<int32_t> twoPlayerSteps;
    std::vector<int32_t> achievementSteps;
    std::vector<int> twoPlayerStates;
    std::vector<int> screensAsked;
};

class FakeRaceComponent : public IRaceComponent {
public:
    explicit FakeRaceComponent(Calls& calls) : m_Calls(calls) {}

    void FrameUpdate(const qx::Timestep& step) override
    {
        m_Calls.frameSteps.push_back(step.GetMilliseconds());
        if (onFrame)
            onFrame(step);
        if (completeAfterFrames > 0 && static_cast<int>(m_Calls.frameSteps.size()) >= completeAfterFrames)
            completed = true;
    }
    void FixedUpdate(const qx::Timestep& step) override { m_Calls.fixedSteps.push_back(step.GetMilliseconds()); }
    bool Event(const qx::Event& event) override
    {
        m_Calls.log.push_back("race event " + std::to_string(event.GetEventId()));
        return event.GetEventId() == consumedEventId;
    }
    bool Completed() const override { return completed; }
    bool IsInIntro() const override { return inIntro; }
    bool IsInRaceState() const override { return inRace; }
    void StartRace() override { m_Calls.log.push_back("start race"); }
    void Reset() override
    {
        m_Calls.log.push_back("race reset");
        completed = false;
    }
    bool IsMultiplayer() const override { return false; }
    bool IsQuickRace() const override { return false; }
    const qx::componentsold::ComponentType* GetType() const override { return nullptr; }
    IRaceUsageSource::PlayerSide GetPlayerSide() const override { return IRaceUsageSource::PlayerSide::kRacer; }
    ZARNScene::DriverList GetDrivers() const override { return drivers; }

    ZARNScene::DriverList drivers;
    // What the race's states do with the step, after it is recorded.
    boost::function<void(const qx::Timestep&)> onFrame;

    int consumedEventId = -1;
    int completeAfterFrames = 0;
    bool completed = false;
    bool inIntro = false;
    bool inRace = true;

private:
    Calls& m_Calls;
};

class FakeDriverActions : public IDriverActions {
public:
    explicit FakeDriverActions(Calls& calls) : m_Calls(calls) {}
    bool OnEvent(const qx::Event& event) override
    {
        m_Calls.log.push_back("actions event " + std::to_string(event.GetEventId()));
        // Handled or not, the race layer must not care.
        return true;
    }
    void OnUpdate(const qx::Timestep& step) override { m_Calls.actionSteps.push_back(step.GetMilliseconds()); }
    void Reset() override { m_Calls.log.push_back("actions reset"); }

private:
    Calls& m_Calls;
};

// The smallest driving input layer: no touch regions of its own, but the
// swipe layer it keeps below itself is real.
class TestInputLayer : public zarn::layers::DrivingPointerInputLayer {
public:
    void SetOrientation(const boost::shared_ptr<qx::Orientation>& orientation) override
    {
        qx::Layer::SetOrientation(orientation);
    }
    void ManualControlSet() override {}

protected:
    void OnReset() override {}
    void OnInvalidPointer(int) override {}
};

// A driver of no car at the scaled speed the test sets, whose listeners
// hear what the race posts to it.
class StillDriver : public zarn::car::Driver {
public:
    float GetSpeed() const override { return scaledSpeed * 0.79f; }
    float GetScaledSpeed() const override { return scaledSpeed; }
    float scaledSpeed = 0.0f;

protected:
    void OnUpdate(const qx::Timestep&) override {}
};

// The race as the HUD asks it: the local driver, the wrong way, the
// tutorial, whether the HUD and the outro's messages are drawn, the
// race-complete flag and the time of day.
class HUDRace : public FakeRaceComponent {
public:
    explicit HUDRace(Calls& calls) : FakeRaceComponent(calls) {}
    boost::shared_ptr<zarn::car::Driver> GetLocalPlayerDriver() const override { return local; }
    bool IsLocalDriverGoingWrongWay() const override { return wrongWay; }
    bool IsInTutorial() const override { return tutorial; }
    bool ShouldDrawHUD() const override { return drawHUD; }
    bool ShouldDrawHUDMessagesInOutro() const override { return outroMessages; }
    bool RaceCompleteFlagSet() const override { return raceComplete; }
    qx::String GetTimeOfDayStringID() const override { return timeOfDay; }

    boost::shared_ptr<zarn::car::Driver> local;
    bool wrongWay = false;
    bool tutorial = false;
    bool drawHUD = true;
    bool outroMessages = false;
    bool raceComplete = false;
    qx::String timeOfDay;
};

}  // namespace layerstest
