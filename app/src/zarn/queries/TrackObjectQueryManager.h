#pragma once
// The proximity queries between the actors of one race, one shared query per
// ordered pair of actors for as long as somebody holds it. The manager never
// owns a query: it keeps weak pointers, refreshes the live queries once per
// frame (the race scene calls OnUpdate after physics) and forgets the ones
// nobody holds any more on its next refresh or search. A pair's two
// directions share one entry.
//
// Game thread only.

#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/OrvoSTL.h"
#include "zarn/queries/TrackObjectQuery.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace queries {

class TrackObjectQueryManager {
public:
    typedef boost::shared_ptr<qx::componentsold::Actor> ActorPtr;
    // (A, B) first and, when asked for, (B, A) second; either may be empty.
    typedef std::pair<boost::weak_ptr<TrackObjectQuery>, boost::weak_ptr<TrackObjectQuery>> Entry;

    TrackObjectQueryManager() {}
    virtual ~TrackObjectQueryManager() {}
    TrackObjectQueryManager(const TrackObjectQueryManager&) = delete;
    TrackObjectQueryManager& operator=(const TrackObjectQueryManager&) = delete;

    // The shared query for (A, B): the live one when somebody holds it, else
    // a new one (measured at once). Never fails; an actor that cannot be
    // measured gives a query whose values stay zero.
    boost::shared_ptr<TrackObjectQuery> GetQuery(const ActorPtr& actorA, const ActorPtr& actorB);
    // The registered live query from A to B, else empty. Drops dead entries
    // on the way.
    void FindQuery(boost::shared_ptr<TrackObjectQuery>& out, const ActorPtr& actorA, const ActorPtr& actorB);
    // Registers a query made elsewhere (a test double of the refresh) in an
    // entry of its own; an empty pointer is ignored. Not owned.
    void AddQuery(const boost::shared_ptr<TrackObjectQuery>& query);

    // Once per frame: drops dead entries and refreshes the live queries in
    // entry order, first member before second.
    void OnUpdate();

    const orvostl::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    orvostl::vector<Entry> m_Entries;
};

}  // namespace queries
}  // namespace zarn
