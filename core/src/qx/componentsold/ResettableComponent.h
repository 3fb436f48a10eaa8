#pragma once
// Lets an actor tree return to the placement it had when it was loaded: a
// snapshot of the local position, rotation and scale of every transform of
// the actor's subtree, taken while the file loads and written back by Reset.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/componentsold/Component.h"
#include "vectormath/Vectormath.h"

namespace qx {
namespace componentsold {

class SceneLookup;

namespace transforms {
class TransformComponent;
}

class ResettableComponent : public Component {
public:
    struct TransformComponentDataStore {
        Vectormath::Aos::Vector3 localPosition;
        Vectormath::Aos::Quat localRotation;
        Vectormath::Aos::Vector3 localScale;
    };
    using DataStoreMap = orvostl::map<transforms::TransformComponent*, TransformComponentDataStore>;

    ResettableComponent();
    ~ResettableComponent() override;

    static const ComponentType* Type();
    const ComponentType* GetType() const override;
    static component_ptr<Component> Create();
    static void Deserialize(const component_ptr<Component>& component, const serialization::Object& record,
                            SceneDeserializer& deserializer);

    int32_t GetDeserializePriority() const override;
    void LoadData(ISceneLookup& lookup, const serialization::Object& record) override;

    void SaveComponentData(SceneDeserializer& deserializer, const boost::shared_ptr<Actor>& actor);
    void Reset();
    void RestoreComponentData(SceneLookup& lookup, const boost::shared_ptr<Actor>& actor);

    const DataStoreMap& GetDataStores() const { return m_DataStores; }

private:
    DataStoreMap m_DataStores;
};

}  // namespace componentsold
}  // namespace qx
