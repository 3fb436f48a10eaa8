#pragma once
// Marks a prop actor of the track scene as a place for an object that a
// gadget leaves on the road. Type 1 is a roadblock slot. LoadData runs on
// the loader's worker thread and hands the component to the road-object
// record of the race it is loaded for, which the scene's builder hands in
// with the scene's simulation host.

#include <boost/shared_ptr.hpp>

#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace track {

class SpecialObjectManager;

class SpecialObjectComponent : public qx::componentsold::Component {
public:
    static const int kRoadblockSlot = 1;

    SpecialObjectComponent();
    ~SpecialObjectComponent() override;

    // "SpecialObjectComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "Type" (0 when missing), then registers with the road-object record
    // of the simulation host of the scene being loaded (the scene the
    // deserializer builds, else the actor's own). A scene without a host,
    // or a host without a record, registers nowhere.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    int GetObjectType() const;

    int objectType;
};

}  // namespace track
}  // namespace zarn
