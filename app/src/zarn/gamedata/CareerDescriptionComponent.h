#pragma once
// One career: its ranks, tiers and cars, each loaded from its own prefab by
// LoadData and owned through its root actor, marked as belonging to the cop
// or the racer side, and found by id. The actor, description and id lists
// of each kind run in parallel (index k is one item) in the order the
// career file lists them: the first tier is the starting tier, and the
// ranks rise in "CareerPointsRequired".
//
// Built on the start-up task while the content loads; read afterwards by
// the game thread alone. GetStartingCarIDs fills its list on first use, so
// the career is for one thread at a time.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {
class CarDescriptionComponent;
}

namespace gamedata {

class GameDescriptionComponent;
class RankDescriptionComponent;
class TierDescriptionComponent;

class CareerDescriptionComponent : public qx::componentsold::Component {
public:
    using ActorList = orvostl::vector<boost::shared_ptr<qx::componentsold::Actor>>;
    using IDList = orvostl::vector<qx::String>;
    using RankPtr = qx::componentsold::component_ptr<RankDescriptionComponent>;
    using TierPtr = qx::componentsold::component_ptr<TierDescriptionComponent>;
    using CarPtr = qx::componentsold::component_ptr<car::CarDescriptionComponent>;

    // The answer of GetCarDescriptionIndex for an id no car of the career
    // has.
    static constexpr int kNoCar = -1;

    CareerDescriptionComponent();
    ~CareerDescriptionComponent() override;

    // "CareerDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "IsCopCareer" (false when absent), then every rank of
    // "RankPrefabFilenames", every tier of "TierPrefabFilenames" and every
    // car of "CarPrefabFilenames", in that order, each complete before the
    // career marks it. A child prefab that cannot be used is left out of
    // all three of its lists with a log line.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // The first tier id; an empty id for a career without tiers.
    const qx::String& GetStartingTierID() const;
    // The cars whose required rank needs exactly 0 points; filled on the
    // first call that finds any and kept.
    const IDList& GetStartingCarIDs();
    // The position of the first car with the id; kNoCar when none has it.
    int GetCarDescriptionIndex(const qx::String& id) const;
    // The first car with the id; null when none has it.
    CarPtr GetCarDescription(const qx::String& id) const;
    // The first tier with the id; a null handle when none has it.
    const TierPtr& GetTierDescription(const qx::String& id) const;
    // The first rank with the id; null when none has it.
    RankPtr GetRankDescription(const qx::String& id) const;

    // Set by the game description once the career has loaded.
    qx::String m_CareerID;
    bool m_IsCopCareer;
    ActorList m_RankActors;
    orvostl::vector<RankPtr> m_RankDescriptions;
    IDList m_RankIDs;
    ActorList m_TierActors;
    orvostl::vector<TierPtr> m_TierDescriptions;
    IDList m_TierIDs;
    ActorList m_CarActors;
    orvostl::vector<CarPtr> m_CarDescriptions;
    IDList m_CarIDs;
    IDList m_StartingCarIDs;
    // Holds no count on the game description.
    qx::componentsold::component_ptr<GameDescriptionComponent> m_GameDescription;
};

}  // namespace gamedata
}  // namespace zarn
