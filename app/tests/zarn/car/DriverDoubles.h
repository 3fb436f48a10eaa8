#pragma once
// Test doubles for a driver's seams: a race that names its local driver,
// and a listener that records the events it hears (and may act on the
// driver while hearing one).

#include <functional>
#include <string>
#include <vector>

#include "qx/Event.h"
#include "qx/IEventListener.h"
#include "zarn/car/damage/IDriverHealth.h"
#include "zarn/car/simulation/IDriverRace.h"

namespace cartest {

class FakeRace : public zarn::car::IDriverRace {
public:
    const zarn::car::Driver* GetLocalDriver() const override { return localDriver; }
    bool IsPathBackwards() const override { return pathBackwards; }

    const zarn::car::Driver* localDriver = nullptr;
    bool pathBackwards = false;
};

class RecordingHealth : public zarn::car::IDriverHealth {
public:
    float GetMaxHealth() const override { return maxHealth; }
    void ApplyDamage(float amount, bool forced) override { hits.push_back({amount, forced}); }

    struct Hit {
        float amount;
        bool forced;
    };
    float maxHealth = 200.0f;
    std::vector<Hit> hits;
};

class RecordingListener : public qx::IEventListener {
public:
    explicit RecordingListener(std::string listenerName = "", std::vector<std::string>* sharedLog = nullptr)
        : name(std::move(listenerName)), log(sharedLog)
    {
    }

    bool OnEvent(const qx::Event& event) override
    {
        ids.push_back(event.GetEventId());
        if (log)
            log->push_back(name);
        if (onEvent)
            onEvent(event);
        return consume;
    }

    std::string name;
    std::vector<std::string>* log;
    std::vector<int> ids;
    std::function<void(const qx::Event&)> onEvent;
    bool consume = false;
};

}  // namespace cartest
