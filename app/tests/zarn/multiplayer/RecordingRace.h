#pragma once
// A race mode for the two-player race channel's tests: it fills a set race
// state and records the race states (with their steps) and results it is
// given. OwnedRace puts one on its own actor, which owns it as a loaded race
// root does.
//
//   mptest::OwnedRace owned;
//   owned.race->prepared.m_RaceTimerSeconds = 5.0f;

#include <cstdint>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "qx/componentsold/Actor.h"
#include "zarn/event/race/RaceComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceUpdate.h"

namespace mptest {

class RecordingRace : public zarn::event::RaceComponent {
public:
    static const qx::componentsold::ComponentType* Type()
    {
        return qx::componentsold::DefineComponentType<RecordingRace>(
            L"MultiplayerTestRace", zarn::event::RaceComponent::Type(), &Create, &zarn::event::RaceComponent::Deserialize);
    }
    const qx::componentsold::ComponentType* GetType() const override { return Type(); }
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create()
    {
        return qx::componentsold::component_ptr<qx::componentsold::Component>(new RecordingRace());
    }

    void PrepareMultiplayerUpdate(zarn::multiplayer::RaceUpdate& update) override
    {
        ++prepares;
        update = prepared;
    }
    void ApplyMultiplayerUpdate(const zarn::multiplayer::RaceUpdate& update, const qx::Timestep& step) override
    {
        applied.push_back(update);
        ages.push_back(step.GetMilliseconds());
    }
    void ApplyResults(const zarn::multiplayer::HostResult& result) override { results.push_back(result); }

    zarn::multiplayer::RaceUpdate prepared;
    int prepares = 0;
    std::vector<zarn::multiplayer::RaceUpdate> applied;
    std::vector<int32_t> ages;
    std::vector<zarn::multiplayer::HostResult> results;
};

struct OwnedRace {
    OwnedRace() : actor(boost::make_shared<qx::componentsold::Actor>(L"race"))
    {
        actor->AddComponent(qx::componentsold::component_ptr<qx::componentsold::Component>(new RecordingRace()));
        race = actor->FindComponent<RecordingRace>();
    }
    boost::shared_ptr<qx::componentsold::Actor> actor;
    qx::componentsold::component_ptr<RecordingRace> race;
};

}  // namespace mptest
