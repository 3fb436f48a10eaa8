#pragma once
// One rank of a career: the string-table id of its title and the career
// points that reach it. Its career sets the id, the side and the back
// reference once the rank's prefab has loaded.
//
// Built on the start-up task while the content loads, read-only afterwards.

#include <cstdint>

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

class RankDescriptionComponent : public qx::componentsold::Component {
public:
    RankDescriptionComponent();
    ~RankDescriptionComponent() override;

    // "RankDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "RankTitle" (empty when absent), "CareerPointsRequired" (0).
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The rank prefab's file name as its career lists it.
    qx::String m_RankID;
    qx::String m_RankTitle;
    bool m_IsCopRank;
    int32_t m_CareerPointsRequired;
    // Holds no count on the career.
    qx::componentsold::component_ptr<CareerDescriptionComponent> m_Career;
};

}  // namespace gamedata
}  // namespace zarn
