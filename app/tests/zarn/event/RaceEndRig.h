#pragma once
// The race end's test rig: the test mode of TestRaceComponent.h with the
// race-end hooks a mode fills (end rule, completion event, tutorial state,
// host record), a race description with its rewards, the local driver's
// car with an events component, and a ProgressDouble standing in for the
// progression, achievements, driver actions, save and two-player session.
// Everything the race end asks of them is noted in one journal, in order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "TestRaceComponent.h"
#include "general/components/EventsComponent.h"
#include "qx/IEventListener.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"
#include "zarn/Application.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/event/loading/EventLoaderTask.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/RaceEndServices.h"
#include "zarn/gamedata/CareerDescriptionComponent.h"
#include "zarn/gamedata/TierDescriptionComponent.h"

namespace raceendtest {

namespace Rating = zarn::event::Rating;
namespace CareerType = zarn::gamedata::CareerType;
using zarn::multiplayer::HostResult;

// The progression, achievements, driver actions, save and session as the
// race end sees them.
struct ProgressDouble {
    std::map<qx::String, Rating::Rating> ratings;
    std::map<int, uint32_t> points;
    CareerType::CareerType selected = CareerType::Racer;
    bool copCompleteWithGold = false;
    bool racerCompleteWithGold = false;
    int32_t bounty = 0;
    // Points the n-th UpdateProgression call pays the career it is asked
    // about last; once the list is used up each call pays `thenEach`.
    std::vector<uint32_t> unlockPayments;
    uint32_t thenEach = 0;
    CareerType::CareerType paidCareer = CareerType::Racer;

    bool session = false;
    std::vector<HostResult> sent;
    std::vector<int> flowStates;

    std::vector<std::string> journal;
    int progressionUpdates = 0;
    int achievementUpdates = 0;
    int commits = 0;
    int saves = 0;
    // The career points written by each save, as the file would hold them.
    std::vector<std::map<int, uint32_t>> saved;

    int Count(const std::string& entry) const
    {
        int count = 0;
        for (const std::string& line : journal)
            count += line == entry ? 1 : 0;
        return count;
    }
    // Where the first entry that starts so stands in the journal; -1 when
    // there is none.
    int IndexOf(const std::string& prefix) const
    {
        for (size_t i = 0; i < journal.size(); ++i)
            if (journal[i].compare(0, prefix.size(), prefix) == 0)
                return static_cast<int>(i);
        return -1;
    }

    zarn::event::RaceEndServices Services()
    {
        zarn::event::RaceEndServices services;
        services.m_GetSelectedCareer = [this]() { return selected; };
        services.m_GetCareerPoints = [this](CareerType::CareerType career) { return points[career]; };
        services.m_SetCareerPoints = [this](uint32_t value, CareerType::CareerType career) {
            journal.push_back("set points " + std::to_string(career));
            points[career] = value;
        };
        services.m_GetEventRating = [this](const qx::String& id) {
            std::map<qx::String, Rating::Rating>::const_iterator found = ratings.find(id);
            return found == ratings.end() ? Rating::None : found->second;
        };
        services.m_SetEventRating = [this](const qx::String& id, Rating::Rating rating) {
            journal.push_back("set rating " + std::to_string(rating));
            // A rating once achieved stays: the best is kept.
            std::map<qx::String, Rating::Rating>::iterator found = ratings.find(id);
            if (found == ratings.end() || rating < found->second)
                ratings[id] = rating;
        };
        services.m_IsCareerComplete = [this](CareerType::CareerType career, Rating::Rating rating) {
            if (rating != Rating::Gold)
                return false;
            return career == CareerType::Cop ? copCompleteWithGold : racerCompleteWithGold;
        };
        services.m_UpdateProgression = [this]() {
            journal.push_back("progression");
            const size_t call = static_cast<size_t>(progressionUpdates++);
            points[paidCareer] += call < unlockPayments.size() ? unlockPayments[call] : thenEach;
        };
        services.m_UpdateAchievements = [this]() {
            journal.push_back("achievements");
            ++achievementUpdates;
        };
        services.m_CommitAchievements = [this]() {
            journal.push_back("commit");
            ++commits;
        };
        services.m_EndDriverActions = [this]() {
            journal.push_back("driver actions");
            return bounty;
        };
        services.m_Save = [this]() {
            journal.push_back("save");
            ++saves;
            saved.push_back(points);
        };
        services.m_HasMultiplayerSession = [this]() { return session; };
        services.m_SendResult = [this](const HostResult& result) {
            journal.push_back("send result");
            sent.push_back(result);
        };
        services.m_SetMultiplayerState = [this](int state) {
            journal.push_back("flow " + std::to_string(state));
            flowStates.push_back(state);
        };
        return services;
    }
};

// Every event id it hears, in order.
class EventIds : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        return false;
    }
    std::vector<int> ids;
};

// The test mode with the hooks of a mode's race end.
class EndRace : public racetest::TestRaceComponent {
public:
    bool OnCheckRaceEndConditions() override { return endRule; }
    void PostCompletionEvent(Rating::Rating rating) override { completionRatings.push_back(rating); }
    bool HasTutorialState() const override { return tutorial; }
    HostResult GetAllResults() override { return hostRecord ? *hostRecord : RaceComponent::GetAllResults(); }
    void OnRaceEnded() override
    {
        ++raceEnds;
        RaceComponent::OnRaceEnded();
    }

    bool endRule = false;
    bool tutorial = false;
    const HostResult* hostRecord = nullptr;
    std::vector<Rating::Rating> completionRatings;
    int raceEnds = 0;
};

enum class Kind { Career, QuickRace, TwoPlayerHost, TwoPlayerClient };

struct Rewards {
    int32_t gold = 100000;
    int32_t silver = 50000;
    int32_t bronze = 20000;
};

// A race of two drivers, the first the local one, loaded as the kind asks
// over a description with the rewards and the event id "event1".
struct RaceEndRig {
    static constexpr const wchar_t* kEventID = L"event1";

    explicit RaceEndRig(Kind kind = Kind::Career, bool localIsCop = false, const Rewards& rewards = Rewards())
        : actor(boost::make_shared<qx::componentsold::Actor>(L"race")),
          race(new EndRace()),
          descriptionActor(boost::make_shared<qx::componentsold::Actor>(L"description")),
          description(new zarn::event::description::RaceDescriptionComponent()),
          car(boost::make_shared<qx::componentsold::Actor>(L"car")),
          carEvents(new general::components::EventsComponent())
    {
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(race));
        race->UseRecorder(recorder);
        // The points at race start come from the same progression.
        zarn::event::RaceComponent::Services services = race->GetServices();
        services.m_GetCareerPoints = [this]() { return progress.points[progress.selected]; };
        race->SetServices(services);
        race->SetRaceEndServices(progress.Services());
        race->AddDrivers(2, localIsCop);
        race->BuildStates();

        descriptionActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(description));
        qx::serialization::Database data;
        qx::serialization::Object record = data.GetRoot();
        record.Set(qx::String(L"GoldReward"), rewards.gold);
        record.Set(qx::String(L"SilverReward"), rewards.silver);
        record.Set(qx::String(L"BronzeReward"), rewards.bronze);
        racetest::TableLookup lookup;
        description->LoadData(lookup, record);
        description->SetEventID(kEventID);

        car->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(carEvents));
        carEvents->RegisterEvent(&carHeard);
        Local()->SetVehicleActor(car);
        Local()->AddEventListener(&driverHeard);

        recorder.host = kind != Kind::TwoPlayerClient;
        zarn::event::EventLoaderTask task(
            app, zarn::event::EventLoaderTask::RacePointer(description, descriptionActor));
        if (kind == Kind::QuickRace)
            race->InitialiseQuickRace(task);
        if (kind == Kind::TwoPlayerHost || kind == Kind::TwoPlayerClient)
            race->InitializeMultiplayer(task);
        race->Initialize(task);
    }
    ~RaceEndRig() { carEvents->UnregisterEvent(&carHeard); }

    const zarn::event::RaceComponent::DriverPtr& Local() const { return race->GetDrivers()[0]; }

    void SetLocalResult(int32_t type, Rating::Rating rating)
    {
        race->SetEventResult(Local(), boost::make_shared<zarn::event::RatedEventResult>(
                                          static_cast<zarn::event::EventResultType::EventResultType>(type), rating));
    }
    void SetLocalUnratedResult(int32_t type)
    {
        race->SetEventResult(Local(), boost::make_shared<zarn::event::EventResult>(
                                          static_cast<zarn::event::EventResultType::EventResultType>(type)));
    }

    // Puts the event in a tier of a career; the event is last in its tier
    // when eventIsLast, the tier last in its career when tierIsLast.
    void PlaceInCareer(bool eventIsLast, bool tierIsLast)
    {
        careerActor = boost::make_shared<qx::componentsold::Actor>(L"career");
        tierActor = boost::make_shared<qx::componentsold::Actor>(L"tier");
        zarn::gamedata::CareerDescriptionComponent* career = new zarn::gamedata::CareerDescriptionComponent();
        zarn::gamedata::TierDescriptionComponent* tier = new zarn::gamedata::TierDescriptionComponent();
        careerActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(career));
        tierActor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(tier));
        tier->m_TierID = L"tier2";
        tier->m_EventIDs = {L"event0", kEventID};
        if (!eventIsLast)
            tier->m_EventIDs.push_back(L"event2");
        tier->m_Career =
            qx::componentsold::component_ptr<zarn::gamedata::CareerDescriptionComponent>(career, careerActor);
        career->m_TierIDs = {L"tier1", L"tier2"};
        if (!tierIsLast)
            career->m_TierIDs.push_back(L"tier3");
        description->SetTierDescription(
            qx::componentsold::component_ptr<zarn::gamedata::TierDescriptionComponent>(tier, tierActor));
    }

    // Declared first: the race and the application's task outlive nothing
    // they reach.
    racetest::RaceRecorder recorder;
    ProgressDouble progress;
    EventIds carHeard;
    EventIds driverHeard;
    qx::app::Application app;
    boost::shared_ptr<qx::componentsold::Actor> actor;
    EndRace* race;
    boost::shared_ptr<qx::componentsold::Actor> descriptionActor;
    zarn::event::description::RaceDescriptionComponent* description;
    boost::shared_ptr<qx::componentsold::Actor> car;
    general::components::EventsComponent* carEvents;
    boost::shared_ptr<qx::componentsold::Actor> careerActor;
    boost::shared_ptr<qx::componentsold::Actor> tierActor;
};

}  // namespace raceendtest
