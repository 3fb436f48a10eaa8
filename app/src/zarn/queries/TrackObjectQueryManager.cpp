#include "zarn/queries/TrackObjectQueryManager.h"

#include <algorithm>

namespace zarn {
namespace queries {

void TrackObjectQueryManager::AddQuery(const boost::shared_ptr<TrackObjectQuery>& query)
{
    if (query)
        m_Queries.push_back(query);
}

void TrackObjectQueryManager::OnUpdate()
{
    // A query listed twice holds two counts of its own; it stays while
    // anyone outside holds one. Decide for all before copying any, since
    // the copies add counts of their own.
    orvostl::vector<bool> keep(m_Queries.size());
    for (size_t i = 0; i < m_Queries.size(); ++i) {
        const long listed = std::count(m_Queries.begin(), m_Queries.end(), m_Queries[i]);
        keep[i] = m_Queries[i].use_count() > listed;
    }
    orvostl::vector<boost::shared_ptr<TrackObjectQuery>> kept;
    for (size_t i = 0; i < m_Queries.size(); ++i) {
        if (keep[i])
            kept.push_back(m_Queries[i]);
    }
    m_Queries.swap(kept);
    kept.clear();
    // A query's update may add queries; walk by index over what is listed now.
    for (size_t i = 0; i < m_Queries.size(); ++i) {
        boost::shared_ptr<TrackObjectQuery> query = m_Queries[i];
        query->Update();
    }
}

}  // namespace queries
}  // namespace zarn
