#pragma once
// The proximity queries between the actors of one race, shared by whoever
// asks the same question (the driver actions, the AI). The race scene owns
// the manager and refreshes every query once per frame; a query nobody
// else holds any more is dropped on that refresh. Game thread only.

#include <boost/shared_ptr.hpp>

#include "qx/OrvoSTL.h"

namespace zarn {
namespace queries {

// One shared question about the actors near a car; Update works out the
// answer for the frame.
class TrackObjectQuery {
public:
    virtual ~TrackObjectQuery() {}
    virtual void Update() = 0;
};

class TrackObjectQueryManager {
public:
    TrackObjectQueryManager() {}
    TrackObjectQueryManager(const TrackObjectQueryManager&) = delete;
    TrackObjectQueryManager& operator=(const TrackObjectQueryManager&) = delete;

    // An empty pointer is ignored; a query added twice is updated twice.
    void AddQuery(const boost::shared_ptr<TrackObjectQuery>& query);
    // Drops the queries only the manager holds, then updates the rest in
    // the order they were added.
    void OnUpdate();

    const orvostl::vector<boost::shared_ptr<TrackObjectQuery>>& GetQueries() const { return m_Queries; }

private:
    orvostl::vector<boost::shared_ptr<TrackObjectQuery>> m_Queries;
};

}  // namespace queries
}  // namespace zarn
