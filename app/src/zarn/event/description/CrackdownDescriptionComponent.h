#pragma once
// The multi-takedown event's data: the takedowns each rating needs, the
// event clock, the intro voice line, and whether the police helicopter
// joins in.
//
// Filled once by the scene deserializer while the event loads, then only
// read by the mode and the career event screen.

#include <cstdint>

#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {
namespace description {

class CrackdownDescriptionComponent : public qx::componentsold::Component {
public:
    CrackdownDescriptionComponent();
    ~CrackdownDescriptionComponent() override;

    // "CrackdownDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Hands the record to LoadData.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "BronzeOpponentsToBeat", "SilverOpponentsToBeat",
    // "GoldOpponentsToBeat", "TotalTime", "IntroVO"; a key that is absent or
    // does not convert gives the default. Sets hasChopper.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Takedowns needed for each rating; the mode tests gold first.
    int32_t m_BronzeOpponentsToBeat = 1;
    int32_t m_SilverOpponentsToBeat = 2;
    int32_t m_GoldOpponentsToBeat = 3;
    // Seconds on the event clock when the intro completes.
    float m_TotalTime = 60.0f;
    // The intro voice line, played as "vo/intro/" + this name; empty plays
    // none.
    qx::String m_IntroVO;
    // Every loaded event has the helicopter outside a multiplayer race.
    bool hasChopper = false;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
