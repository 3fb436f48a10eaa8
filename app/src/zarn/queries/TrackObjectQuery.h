#pragma once
// How far apart two actors are and how fast the second moves relative to
// the first, measured once per frame. The pair is ordered: read it from the
// first end, whose local axes both ends' local values are given in (the
// second end's local values are the first's negated, not re-expressed in
// its own axes).
//
// Game thread only. Shared by whoever asks the manager for the same pair.

#include <boost/shared_ptr.hpp>

#include "zarn/queries/QueryObject.h"

namespace zarn {
namespace queries {

class TrackObjectQuery {
public:
    // Creates both ends and measures at once.
    TrackObjectQuery(const boost::shared_ptr<qx::componentsold::Actor>& actorA,
                     const boost::shared_ptr<qx::componentsold::Actor>& actorB);
    virtual ~TrackObjectQuery() {}

    TrackObjectQuery(const TrackObjectQuery&) = delete;
    TrackObjectQuery& operator=(const TrackObjectQuery&) = delete;

    // The manager's per-frame refresh.
    virtual void OnUpdate() { UpdateQuery(); }
    // Measures again. Ends that cannot be measured (no transform or no
    // body, or a destroyed actor) leave every value as it was.
    void UpdateQuery();

    // False when either end lacks a transform or a rigid body.
    bool IsMeasurable() const;

    const boost::shared_ptr<QueryObject>& GetFirst() const { return m_First; }
    const boost::shared_ptr<QueryObject>& GetSecond() const { return m_Second; }
    // |position of B - position of A|^2, m^2.
    float GetSquaredDistance() const { return m_SquaredDistance; }

protected:
    // For test doubles of the manager's refresh: ends of empty actors.
    TrackObjectQuery();

private:
    boost::shared_ptr<QueryObject> m_First;
    boost::shared_ptr<QueryObject> m_Second;
    float m_SquaredDistance = 0.0f;
};

}  // namespace queries
}  // namespace zarn
