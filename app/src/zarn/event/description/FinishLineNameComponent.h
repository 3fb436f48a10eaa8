#pragma once
// Names the check line on which an event's race ends, and its lap count.
// Sits on the event prefab's root actor beside the race description. The
// name is kept lower case, as actor names are, so it matches the line's
// actor.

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

class FinishLineNameComponent : public qx::componentsold::Component {
public:
    FinishLineNameComponent();
    ~FinishLineNameComponent() override;

    // "FinishLineNameComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "FinishLineName" (empty when absent) and "LapCount" (0 when absent).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    const qx::String& GetFinishLineName() const { return m_FinishLineName; }
    int32_t GetLapCount() const { return m_LapCount; }

private:
    qx::String m_FinishLineName;
    int32_t m_LapCount = 0;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
