#pragma once
// What the gadget-button and health-bar tests of the HUD share: a local
// driver whose gadgets the test gives and charges, a race that answers
// with it, the HUD over the small test layout, and the driving input whose
// events (gadget starts, nitro toggles) are written down.

#include <initializer_list>

#include <boost/make_shared.hpp>

#include "../powerups/GadgetDoubles.h"
#include "HUDLayoutFixture.h"
#include "InputRecorder.h"
#include "RaceFakes.h"
#include "RecordingHUDLayer.h"
#include "qx/Orientation.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpState.h"

namespace zarn {
namespace layers {
namespace gadgethudtest {

// A gadget that charges for 10 s and stays in use for 1 s.
inline powerups::PowerUpState* GiveGadget(powerups::PowerUpManager& manager, powerups::PowerUpID id)
{
    const auto gadget = boost::make_shared<gadgettest::RecordingGadget>(id);
    const auto state = boost::make_shared<powerups::PowerUpState>(gadget, 1.0f, 10.0f, 10.0f);
    manager.AddPowerUp(state);
    return state.get();
}

// Charged by that share of its charge time (1 charges it fully).
inline void Charge(powerups::PowerUpState& state, float share)
{
    state.AddChargeSeconds(10.0f * share + (share >= 1.0f ? 0.5f : 0.0f));
    if (share >= 1.0f)
        state.Update(qx::Timestep(1));
}

class GadgetHUDRig {
public:
    GadgetHUDRig() : m_Race(boost::make_shared<layerstest::HUDRace>(m_Calls))
    {
        m_Driver->SetPowerUpManager(m_Gadgets);
        m_Race->local = m_Driver;
        m_Input->AddEventListener(&m_Heard);
    }
    ~GadgetHUDRig() { m_Input->RemoveEventListener(&m_Heard); }

    powerups::PowerUpState* Give(powerups::PowerUpID id) { return GiveGadget(*m_Gadgets, id); }
    void Give(std::initializer_list<powerups::PowerUpID> ids)
    {
        for (const powerups::PowerUpID id : ids)
            Give(id);
    }
    // A HUD of the side over the race, reset (its buttons built).
    boost::shared_ptr<RecordingHUDLayer> Make(bool cop = false)
    {
        const auto hud = boost::make_shared<RecordingHUDLayer>(boost::shared_ptr<ZARNScene>(), m_Race);
        hud->SetOrientation(boost::make_shared<qx::Orientation>(1024, 768, 0));
        hud->SetLocalPlayerCop(cop);
        hud->SetInputLayer(m_Input);
        hud->Reset();
        return hud;
    }

    hudtest::HUDFixture& Fixture() { return *m_Fixture; }
    void Reload(const std::set<std::string>& leftOut)
    {
        m_Fixture.reset();
        m_Fixture.reset(new hudtest::HUDFixture(leftOut));
    }

    std::unique_ptr<hudtest::HUDFixture> m_Fixture{new hudtest::HUDFixture()};
    layerstest::Calls m_Calls;
    boost::shared_ptr<layerstest::StillDriver> m_Driver = boost::make_shared<layerstest::StillDriver>();
    boost::shared_ptr<powerups::PowerUpManager> m_Gadgets = boost::make_shared<powerups::PowerUpManager>();
    boost::shared_ptr<layerstest::HUDRace> m_Race;
    boost::shared_ptr<layerstest::TestInputLayer> m_Input = boost::make_shared<layerstest::TestInputLayer>();
    inputtest::InputRecorder m_Heard;
};

}  // namespace gadgethudtest
}  // namespace layers
}  // namespace zarn
