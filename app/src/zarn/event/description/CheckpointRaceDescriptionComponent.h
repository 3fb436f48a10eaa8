#pragma once
// The event data of a checkpoint race (and of the time-attack and
// speed-trap events built on it): the race description's fields at their
// defaults, the name of the checkpoint sequence and the component that
// names the start line.

#include "qx/QXString.h"
#include "zarn/event/description/RaceDescriptionComponent.h"

namespace zarn {
namespace event {
namespace description {

class StartLineNameComponent;

class CheckpointRaceDescriptionComponent : public RaceDescriptionComponent {
public:
    CheckpointRaceDescriptionComponent();
    ~CheckpointRaceDescriptionComponent() override;

    // "CheckpointRaceDescriptionComponent", under the component base type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "CheckpointSequenceName" and "StartLineName" (a reference whose
    // "Path" names the line's actor). A path that finds nothing falls back
    // to the start line component of this description's own actor. Reads
    // none of the race description's keys.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // Empty without a start line component.
    qx::String GetStartLineName() const;

    qx::String m_CheckpointSequenceName;
    qx::componentsold::component_ptr<StartLineNameComponent> m_StartLine;
};

}  // namespace description
}  // namespace event
}  // namespace zarn
