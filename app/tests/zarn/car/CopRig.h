#pragma once
// Test support for the police AI: a scripted police controller that the
// manoeuvres read, a gadget that stays active until told, and a police
// driver armed with the police gadgets (real states and rules), charged
// and ready.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/Timestep.h"
#include "zarn/car/ai/ICopAIActionHost.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/powerups/PowerUp.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace coptest {

// Active from its activation until cancelled or told to finish.
class StubGadget : public zarn::powerups::PowerUp {
public:
    explicit StubGadget(zarn::powerups::PowerUpID id) : PowerUp(id) {}

    bool finished = false;

protected:
    bool OnUpdateActive(const qx::Timestep&) override { return finished; }
    void OnUpdateInactive(const qx::Timestep&) override {}
    void OnActivate() override {}
    void OnDeactivate() override {}
};

// The police controller as the manoeuvres see it: every answer is a field.
// The passing line, when on, is written as passingOffset and each request
// is recorded with its rubber-banding offset.
class ScriptedCopHost : public zarn::car::ICopAIActionHost {
public:
    float GetDistanceToTarget() const override { return distance; }
    float GetTargetLateralOffset() const override { return targetOffset; }
    float GetOwnLateralOffset() const override { return ownOffset; }
    float GetSteeringTarget() const override { return steeringTarget; }
    bool CalculatePassingLateralOffset(float& offset, float rubberBandingOffset) override
    {
        passingRequests.push_back(rubberBandingOffset);
        if (passing)
            offset = passingOffset;
        return passing;
    }
    bool IsTargetFacingSameWay() const override { return sameWay; }
    boost::shared_ptr<zarn::powerups::PowerUpManager> GetCopPowerUps() const override { return gadgets; }
    bool IsSpikeStripDeployed() const override { return stripDeployed; }

    float distance = 0.0f;
    float targetOffset = 0.0f;
    float ownOffset = 0.0f;
    float steeringTarget = 0.0f;
    bool passing = false;
    float passingOffset = 0.0f;
    std::vector<float> passingRequests;
    bool sameWay = true;
    bool stripDeployed = false;
    boost::shared_ptr<zarn::powerups::PowerUpManager> gadgets;
};

// A police driver whose roadblock, spike strip and EMP are charged.
struct ArmedCop {
    ArmedCop() : driver(boost::make_shared<zarn::car::RaycastDriver>(qx::String(L"cop"), true))
    {
        for (zarn::powerups::PowerUpID id :
             {zarn::powerups::Roadblock, zarn::powerups::SpikeStrip, zarn::powerups::EMP}) {
            gadgets[id] = boost::make_shared<StubGadget>(id);
            driver->GetPowerUpManager()->AddPowerUp(
                boost::make_shared<zarn::powerups::PowerUpState>(gadgets[id], 1000.0f, 0.0f, 0.0f));
        }
        // A zero charge time is charged after one step.
        driver->GetPowerUpManager()->Update(qx::Timestep(1));
    }

    const boost::shared_ptr<zarn::powerups::PowerUpManager>& GetPowerUps() const { return driver->GetPowerUpManager(); }

    boost::shared_ptr<zarn::car::RaycastDriver> driver;
    boost::shared_ptr<StubGadget> gadgets[7];
};

}  // namespace coptest
