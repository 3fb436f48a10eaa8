/*
 * Stands in for a car's nitro effect in tests, turning the calls it receives into short strings in
 * one shared list, so that a test can compare both content and order.
 */
#pragma once
// A nitro effect that records what the engine tells it.

#include <string>
#include <vector>

#include "qx/componentsold/Component.h"
#include "zarn/car/simulation/EngineComponent.h"

namespace cartest {

class RecordingNitroEffect : public qx::componentsold::Component, public zarn::car::INitroEffect {
public:
    const qx::componentsold::ComponentType* GetType() const override { return qx::componentsold::Component::Type(); }
    void EnableEffect(bool enable) override { calls.push_back(enable ? "show" : "hide"); }
    void EnableNitro() override { calls.push_back("nitro on"); }
    void DisableNitro() override { calls.push_back("nitro off"); }

    // In call order; entries stay until a test clears them.
    std::vector<std::string> calls;
};

}  // namespace cartest
