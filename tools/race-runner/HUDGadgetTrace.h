#pragma once
// The HUD's gadget buttons and the player's health bar in the race's
// trace: a "hud" entry whenever a button's look changes (charging, ready,
// in use, grey, jammed) and after each hit on the player's car with the
// health fraction the bar shows, e.g.
//
//     {"frame":412,"hud":"gadget","slot":1,"gadget":0,"look":"ready"}
//     {"frame":977,"hud":"health","fraction":0.8}
//
// Slots count the buttons from 1 in the HUD's order. Game thread, once a
// frame after the HUD's update.

#include <vector>

#include "JsonWriter.h"

namespace zarn {
namespace layers {
class HUDLayer;
class HealthBarState;
class PowerUpButton;
}  // namespace layers
}  // namespace zarn

namespace racerunner {

class HUDGadgetTrace {
public:
    void Write(JsonWriter& trace, int frame, const zarn::layers::HUDLayer& hud);

private:
    struct Seen {
        const zarn::layers::PowerUpButton* button;
        int look;
    };
    // The buttons of the last frame with their looks; a rebuilt list (a
    // restart) starts afresh.
    std::vector<Seen> m_Buttons;
    const zarn::layers::HealthBarState* m_HealthState = nullptr;
    bool m_HealthRead = false;
    float m_Health = 0.0f;
};

}  // namespace racerunner
