#pragma once
// The computer-driven opponents of an event, in the order of its data, and
// the record of one opponent that the chase and speed-trap descriptions
// embed as well. The modes make one AI driver from each record; every
// holder keeps its own copy of a record.
//
// Filled once by the scene deserializer while the event loads, then read
// by the mode on the same thread as it builds its drivers.

#include "qx/Color.h"
#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace event {

class OpponentsComponent : public qx::componentsold::Component {
public:
    struct OpponentDescription {
        // Fills every field from the object: a key that is absent or does
        // not convert gives the loaded default (Difficulty and
        // CorneringSpeedScale 0, Health 50, every gadget wait 5 to 10 s), so
        // a loaded record never keeps a fresh record's value. A health of 0
        // or less becomes 50; the colour ends up opaque. A "PrefabName" that
        // is no plain file name (holds "..", a slash or NUL) is reported
        // and read as empty.
        void Deserialize(const qx::serialization::Object& record);

        qx::String DriverName;
        qx::String PrefabName;
        qx::Color Color;
        float Difficulty = 1.0f;
        float CorneringSpeedScale = 1.0f;
        float SpeedScaleOffset = 0.0f;
        bool CannotNitro = false;
        float Health = 50.0f;
        float PowerupTimerMin = 5.0f;
        float PowerupTimerMax = 10.0f;
        float PowerupOverdriveMinTime = 5.0f;
        float PowerupOverdriveMaxTime = 10.0f;
        float PowerupOilSlickMinTime = 5.0f;
        float PowerupOilSlickMaxTime = 10.0f;
        float PowerupJammerMinTime = 5.0f;
        float PowerupJammerMaxTime = 10.0f;
        float PowerupRoadBlockMinTime = 5.0f;
        float PowerupRoadBlockMaxTime = 10.0f;
        float PowerupSpikeStripMinTime = 5.0f;
        float PowerupSpikeStripMaxTime = 10.0f;
        float PowerupEMPMinTime = 5.0f;
        float PowerupEMPMaxTime = 10.0f;
    };

    OpponentsComponent();
    ~OpponentsComponent() override;

    // "OpponentsComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // Appends one record per element of "OpponentArray" (none when it is
    // absent or no array); an element that is no object gives a record of
    // loaded defaults.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    orvostl::vector<OpponentDescription> opponents;
};

}  // namespace event
}  // namespace zarn
