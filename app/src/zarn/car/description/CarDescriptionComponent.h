#pragma once
// The static record of one car: the text ids of its maker and model, the
// prefab of its 3D model, the base name of its engine sound, four ratings
// on a scale of 10, the rank that unlocks it and its default paint. Its
// users read the fields directly; the career that lists the car sets its
// id, side and career after the prefab has loaded, and a chase race may set
// the side again for the car it puts on the other side.
//
// Built on a loading thread before it enters a scene; read afterwards by
// the game thread.

#include "qx/Color.h"
#include "qx/QXString.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace gamedata {
class CareerDescriptionComponent;
}

namespace car {

class CarDescriptionComponent : public qx::componentsold::Component {
public:
    CarDescriptionComponent();
    ~CarDescriptionComponent() override;

    // "CarDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "Manufacturer", "Model", "PrefabFilename", "SoundBaseName",
    // "Acceleration", "Handling", "Nitro", "Speed",
    // "RequiredRankPrefabFilename", and the colour: "Red", "Green", "Blue"
    // at the top level when "Red" is there, else from a "DefaultCarColor"
    // object, else opaque white. A rating that is absent, not a number, NaN
    // or infinite reads 0 (the last two with a log line).
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    qx::String m_Manufacturer;
    qx::String m_Model;
    // Handed unchanged to the car loader.
    qx::String m_PrefabFilename;
    // Empty: the car has no engine sound.
    qx::String m_SoundBaseName;
    // The file name its career lists; empty outside a career.
    qx::String m_ID;
    float m_Speed;
    float m_Handling;
    float m_Acceleration;
    float m_Nitro;
    bool m_IsCop;
    // The id of the rank that unlocks the car, in its own career.
    qx::String m_RequiredRankPrefabFilename;
    qx::Color m_DefaultColor;
    // Holds no count on the career.
    qx::componentsold::component_ptr<gamedata::CareerDescriptionComponent> m_Career;

private:
    void InternalRead(const qx::serialization::Object& record);
};

}  // namespace car
}  // namespace zarn
