#pragma once
// The Sirenrun chase's event data: the cop that chases the player, whether
// the chase runs against the track's direction and brings in the
// helicopter, the clock and its rating thresholds, and the player's health.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the mode and the career event screen.

#include "qx/componentsold/Component.h"
#include "zarn/event/description/OpponentsComponent.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {

class SirenrunDescriptionComponent : public qx::componentsold::Component {
public:
    SirenrunDescriptionComponent();
    ~SirenrunDescriptionComponent() override;

    // "SirenrunDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "Opponent" (loaded even when absent, so the cop takes the loaded
    // defaults), "Chopper", "GoldTimeRemaining", "SilverTimeRemaining",
    // "InitialTime", "ReverseTrack", "PlayerHealth". A health of zero or
    // less is reported and read as 100.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    OpponentsComponent::OpponentDescription m_Opponent;
    bool m_ReverseTrack = false;
    // Outside a multiplayer race, the helicopter joins the cop.
    bool m_Chopper = false;
    // Seconds left on the clock at the finish for gold and for silver; less
    // gives bronze.
    float m_GoldTimeRemaining = 120.0f;
    float m_SilverTimeRemaining = 60.0f;
    // Seconds on the clock when the in-race state begins.
    float m_InitialTime = 180.0f;
    float m_PlayerHealth = 100.0f;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
