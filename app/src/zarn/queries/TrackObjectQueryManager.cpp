/*
 * Finds, creates and refreshes shared measurements between ordered pairs of actors, keeping only
 * weak pointers so that the callers decide how long each one lives. GetQuery searches through
 * FindQuery and, on a miss, builds a query and files it beside its live reverse or in a new entry.
 * OnUpdate then refreshes whatever is still held. Both walks erase entries whose two sides are
 * dead, so an index or reference into the entries must not be kept across calls.
 */
#include "zarn/queries/TrackObjectQueryManager.h"

#include <boost/make_shared.hpp>

namespace zarn {
namespace queries {

namespace {

bool Matches(const boost::shared_ptr<TrackObjectQuery>& query, const qx::componentsold::Actor* actorA,
             const qx::componentsold::Actor* actorB)
{
    // A destroyed actor locks to null and matches nobody.
    const boost::shared_ptr<qx::componentsold::Actor> first = query->GetFirst()->GetActor().lock();
    const boost::shared_ptr<qx::componentsold::Actor> second = query->GetSecond()->GetActor().lock();
    // A query with an empty or destroyed actor never matches, so GetQuery makes a new one for each
    // such request.
    return first && second && first.get() == actorA && second.get() == actorB;
}

}  // namespace

void TrackObjectQueryManager::FindQuery(boost::shared_ptr<TrackObjectQuery>& out, const ActorPtr& actorA,
                                        const ActorPtr& actorB)
{
    out.reset();
    for (size_t i = 0; i < m_Entries.size();) {
        Entry& entry = m_Entries[i];
        boost::shared_ptr<TrackObjectQuery> first = entry.first.lock();
        boost::shared_ptr<TrackObjectQuery> second = entry.second.lock();
        if (!first && !second) {
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A query from make_shared shares one allocation with its reference counts, so a leftover
        // weak pointer would hold that memory.
        if (!first)
            entry.first.reset();
        if (first && Matches(first, actorA.get(), actorB.get())) {
            out = first;
            return;
        }
        if (second && Matches(second, actorA.get(), actorB.get())) {
            out = second;
            return;
        }
        ++i;
    }
}

boost::shared_ptr<TrackObjectQuery> TrackObjectQueryManager::GetQuery(const ActorPtr& actorA, const ActorPtr& actorB)
{
    boost::shared_ptr<TrackObjectQuery> query;
    FindQuery(query, actorA, actorB);
    if (query)
        return query;
    // Only this local pointer holds the new query until the return; if the caller drops the
    // result, its entry is already dead.
    query = boost::make_shared<TrackObjectQuery>(actorA, actorB);

    boost::shared_ptr<TrackObjectQuery> reverse;
    FindQuery(reverse, actorB, actorA);
    // If (B, A) is the first member of an entry, (A, B) becomes its second; if (B, A) is the
    // second, (A, B) takes over the first.
    if (reverse) {
        for (Entry& entry : m_Entries) {
            if (entry.first.lock() == reverse) {
                entry.second = query;
                return query;
            }
            if (entry.second.lock() == reverse) {
                entry.first = query;
                return query;
            }
        }
    }
    m_Entries.push_back(Entry(query, boost::weak_ptr<TrackObjectQuery>()));
    return query;
}

void TrackObjectQueryManager::AddQuery(const boost::shared_ptr<TrackObjectQuery>& query)
{
    if (query)
        m_Entries.push_back(Entry(query, boost::weak_ptr<TrackObjectQuery>()));
}

void TrackObjectQueryManager::OnUpdate()
{
    // Walk by index: a query's refresh may ask for new queries, which are
    // appended and refreshed in this same walk.
    for (size_t i = 0; i < m_Entries.size();) {
        // These shared pointers keep both queries alive through their refresh, even if the refresh
        // drops the last outside holder.
        boost::shared_ptr<TrackObjectQuery> first = m_Entries[i].first.lock();
        boost::shared_ptr<TrackObjectQuery> second = m_Entries[i].second.lock();
        if (!first && !second) {
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (!first)
            m_Entries[i].first.reset();
        if (first)
            first->OnUpdate();
        if (second)
            second->OnUpdate();
        ++i;
    }
}

}  // namespace queries
}  // namespace zarn
