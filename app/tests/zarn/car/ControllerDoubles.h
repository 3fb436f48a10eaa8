/*
 * Turns calls on the power-up manager and the controller's hooks into ordered lists of short
 * strings that a test can compare whole, so both the order and the arguments of the calls are
 * checked. Nothing real runs behind the manager: it keeps an active flag per id, and its query
 * answers from that.
 */
#pragma once
// Test doubles for the controllers' seams: a gadget manager that records
// every call, and a controller that records its hooks.

#include <sstream>
#include <string>
#include <vector>

#include "zarn/car/control/Controller.h"
#include "zarn/powerups/PowerUpManager.h"

namespace cartest {

class RecordingPowerUpManager : public zarn::powerups::PowerUpManager {
public:
    void Update(const qx::Timestep& step) override { updates.push_back(step.GetMilliseconds()); }
    bool ActivatePowerUp(zarn::powerups::PowerUpID id) override
    {
        calls.push_back("activate " + std::to_string(id));
        active[id] = true;
        return true;
    }
    bool DeactivatePowerUp(zarn::powerups::PowerUpID id) override
    {
        calls.push_back("deactivate " + std::to_string(id));
        active[id] = false;
        return true;
    }
    bool IsPowerUpActive(zarn::powerups::PowerUpID id) const override { return active[id]; }
    void DisablePowerUps(float seconds) override
    {
        std::ostringstream out;
        // A stream writes 2.5 as "disable 2.5", where std::to_string would give "disable
        // 2.500000", so expected strings stay short.
        out << "disable " << seconds;
        calls.push_back(out.str());
    }
    // Only logs: the active flag stays as the last activation or deactivation left it.
    void CancelPowerUp(zarn::powerups::PowerUpID id) override { calls.push_back("cancel " + std::to_string(id)); }
    void DeploySpikeStrip() override { calls.push_back("deploy strip"); }

    std::vector<int> updates;
    std::vector<std::string> calls;
    // Indexed straight by id, so ids must lie in 0 to 6.
    bool active[7] = {};
};

class RecordingController : public zarn::car::Controller {
public:
    std::vector<std::string> hooks;

    using zarn::car::Controller::InternalSetInput;

protected:
    void OnActivate() override { hooks.push_back("activate"); }
    void OnDeactivate() override { hooks.push_back("deactivate"); }
    void OnUpdate(const qx::Timestep& step) override { hooks.push_back("update " + std::to_string(step.GetMilliseconds())); }
    void OnSetVehicle() override { hooks.push_back("vehicle"); }
    void OnSetTrackComponent() override { hooks.push_back("track"); }
};

}  // namespace cartest
