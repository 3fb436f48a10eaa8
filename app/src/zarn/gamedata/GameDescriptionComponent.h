#pragma once
// The root of the content tree: loads the cop career and then the racer
// career (each complete, with its ranks, tiers, events and cars, before the
// next is read) and answers every look-up across them.
//
// Which career an operation takes: GetCareerDescription and the operations
// beside it take 1 as the cop career and any other value as the racer
// career; the rank rules (GetCurrentRank, GetNextRank) take 2 as racer and
// any other value as cop; the list operations take a set (bit 1 cop, bit 2
// racer, cop items first).
//
// The combined car, rank and race lists are one storage each, rebuilt in
// place by every call that returns them (and by GetRaceDescription by id),
// so a reference taken earlier shows the newest contents: copy a list that
// must outlive the next look-up. Built on the start-up task; read and
// rebuilt afterwards by the game thread alone.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "qx/QXString.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/Component.h"
#include "zarn/gamedata/records/CareerType.h"

namespace qx {
namespace componentsold {
class SceneDeserializer;
}
}  // namespace qx

namespace zarn {
namespace car {
class CarDescriptionComponent;
}
namespace event {
namespace description {
class RaceDescriptionComponent;
}
}  // namespace event

namespace gamedata {

class CareerDescriptionComponent;
class RankDescriptionComponent;
class TierDescriptionComponent;

class GameDescriptionComponent : public qx::componentsold::Component {
public:
    using CareerPtr = qx::componentsold::component_ptr<CareerDescriptionComponent>;
    using RankPtr = qx::componentsold::component_ptr<RankDescriptionComponent>;
    using TierPtr = qx::componentsold::component_ptr<TierDescriptionComponent>;
    using CarPtr = qx::componentsold::component_ptr<car::CarDescriptionComponent>;
    using RacePtr = qx::componentsold::component_ptr<event::description::RaceDescriptionComponent>;
    using CarList = orvostl::vector<CarPtr>;
    using RankList = orvostl::vector<RankPtr>;
    using RaceList = orvostl::vector<RacePtr>;
    using TierList = orvostl::vector<TierPtr>;
    using IDList = orvostl::vector<qx::String>;

    GameDescriptionComponent();
    ~GameDescriptionComponent() override;

    // "GameDescriptionComponent".
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // "CopCareerPrefabFilename", then "RacerCareerPrefabFilename", each
    // loaded from "/published/careers/". A career that cannot be loaded is
    // left null with a log line; every look-up then finds nothing in it.
    // Then names the comparison services' event and vehicle rows
    // (general::http::duelnet::DuelnetUtilities) in the careers' order.
    void LoadData(qx::componentsold::ISceneLookup& lookup, const qx::serialization::Object& record) override;

    // 1: the cop career, else the racer career (null when it did not load).
    const CareerPtr& GetCareerDescription(CareerType::CareerType career) const;
    // 1: cop, else racer. An empty id when the career has no tiers.
    const qx::String& GetStartingTierID(CareerType::CareerType career) const;
    const IDList& GetStartingCarIDs(CareerType::CareerType career);
    // 1: cop, else racer; -1 for an id no car of the career has.
    int GetCarDescriptionIndex(const qx::String& id, CareerType::CareerType career) const;
    CarPtr GetCarDescription(const qx::String& id, CareerType::CareerType career) const;
    // The event with that id in the tier with that id of the career (1:
    // cop, else racer); null when either is absent.
    RacePtr GetRaceDescription(CareerType::CareerType career, const qx::String& tierID,
                               const qx::String& eventID) const;

    // 2: racer, else cop. The last rank whose requirement the points reach;
    // the first rank when none after it is reached; a null handle when the
    // career has no ranks.
    const RankPtr& GetCurrentRank(CareerType::CareerType career, int32_t points) const;
    // 2: racer, else cop. The first rank that needs more than the points;
    // null when none does.
    RankPtr GetNextRank(CareerType::CareerType career, int32_t points) const;

    // Rebuilt in place for the careers of the set, cop items first.
    const CarList& GetCarDescriptions(int careers);
    const RankList& GetRankDescriptions(int careers);
    // Every tier's events, tier by tier in list order.
    const RaceList& GetRaceDescriptions(int careers);
    // Empties the caller's list and appends the tiers of the set.
    void GetTierDescriptions(TierList& tiers, int careers) const;

    // Searched in the cop career, then the racer career; null when absent.
    TierPtr GetTierDescription(const qx::String& id) const;
    RankPtr GetRankDescription(const qx::String& id) const;
    // Rebuilds the combined race list for both careers; the first event of
    // it with the id, null when none.
    RacePtr GetRaceDescription(const qx::String& id);

private:
    // The careers of the set, cop first; null careers left out.
    orvostl::vector<const CareerDescriptionComponent*> InternalCareers(int careers) const;
    const CareerDescriptionComponent* InternalCareer(bool cop) const;
    void InternalNameComparisonRows() const;

    boost::shared_ptr<qx::componentsold::Actor> m_CopCareerActor;
    CareerPtr m_CopCareer;
    boost::shared_ptr<qx::componentsold::Actor> m_RacerCareerActor;
    CareerPtr m_RacerCareer;
    CarList m_CarDescriptions;
    RankList m_RankDescriptions;
    RaceList m_RaceDescriptions;
};

}  // namespace gamedata
}  // namespace zarn
