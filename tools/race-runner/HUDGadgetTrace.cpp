/*
 * Compares the HUD's present state with what the last call remembered and writes entries just for
 * the differences. The buttons go first, because the health part returns early while there is no
 * bar or its first update is pending.
 */
#include "HUDGadgetTrace.h"

#include "zarn/layers/HUDLayer.h"

namespace racerunner {

void HUDGadgetTrace::Write(JsonWriter& trace, int frame, const zarn::layers::HUDLayer& hud)
{
    const auto& buttons = hud.GetPowerUpButtons();
    // The list counts as rebuilt when its size or a button's address differs.
    bool rebuilt = buttons.size() != m_Buttons.size();
    for (size_t i = 0; !rebuilt && i < buttons.size(); ++i)
        rebuilt = buttons[i].get() != m_Buttons[i].button;
    if (rebuilt) {
        m_Buttons.clear();
        for (const auto& button : buttons)
            m_Buttons.push_back(Seen{button.get(), -1});
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int look = buttons[i]->GetLook();
        if (look == m_Buttons[i].look)
            continue;
        m_Buttons[i].look = look;
        trace.BeginObject();
        trace.Key("frame").Int(frame);
        trace.Key("hud").String(std::string("gadget"));
        trace.Key("slot").Int(static_cast<int64_t>(i + 1));
        trace.Key("gadget").Int(buttons[i]->GetPowerUpID());
        trace.Key("look").String(std::string(
            zarn::layers::PowerUpButton::GetLookName(static_cast<zarn::layers::PowerUpButton::Look>(look))));
        trace.EndObject();
    }

    const zarn::layers::HealthBarState* state = hud.GetPlayerHealthBar();
    // Health remembered from another bar must not be compared with this one's, or the switch could
    // pass for a hit.
    if (state != m_HealthState) {
        m_HealthState = state;
        m_HealthRead = false;
    }
    // The first reading only takes the health, as the bar does.
    if (!state || state->IsFirstUpdatePending())
        return;
    const float health = state->GetHealth();
    // Readings of 100, 80, 80, 90 and 85 give entries at 80 and 85: a rise is not written but
    // becomes the new level to compare with.
    if (m_HealthRead && health < m_Health) {
        trace.BeginObject();
        trace.Key("frame").Int(frame);
        trace.Key("hud").String(std::string("health"));
        trace.Key("fraction").Real(state->GetFraction());
        trace.EndObject();
    }
    m_Health = health;
    m_HealthRead = true;
}

}  // namespace racerunner
