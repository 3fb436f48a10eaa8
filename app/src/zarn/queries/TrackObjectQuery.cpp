#include "zarn/queries/TrackObjectQuery.h"

#include <boost/make_shared.hpp>

#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/physics/RigidBodyComponent.h"

namespace zarn {
namespace queries {

using Vectormath::Aos::Vector3;

TrackObjectQuery::TrackObjectQuery(const boost::shared_ptr<qx::componentsold::Actor>& actorA,
                                   const boost::shared_ptr<qx::componentsold::Actor>& actorB)
    : m_First(boost::make_shared<QueryObject>(actorA)), m_Second(boost::make_shared<QueryObject>(actorB))
{
    UpdateQuery();
}

TrackObjectQuery::TrackObjectQuery()
    : m_First(boost::make_shared<QueryObject>(boost::shared_ptr<qx::componentsold::Actor>())),
      m_Second(boost::make_shared<QueryObject>(boost::shared_ptr<qx::componentsold::Actor>()))
{
}

bool TrackObjectQuery::IsMeasurable() const
{
    return m_First->IsMeasurable() && m_Second->IsMeasurable();
}

void TrackObjectQuery::UpdateQuery()
{
    // The manager refuses actors it cannot measure; a double of the refresh
    // has none and keeps its zeros.
    if (!IsMeasurable())
        return;
    const Vector3 d = m_Second->GetTransform()->GetWorldPosition() - m_First->GetTransform()->GetWorldPosition();
    const Vector3 localD = m_First->GetTransform()->InverseTransformDirection(d);
    m_First->SetLocalRelativePosition(localD);
    m_Second->SetLocalRelativePosition(-localD);
    m_SquaredDistance = Vectormath::Aos::lengthSqr(d);

    const Vector3 r = m_Second->GetBody()->GetLinearVelocity() - m_First->GetBody()->GetLinearVelocity();
    m_First->SetRelativeVelocity(r);
    m_Second->SetRelativeVelocity(-r);
    // Both ends in A's axes: the pair is read from its first end.
    const Vector3 localR = m_First->GetTransform()->InverseTransformDirection(r);
    m_First->SetLocalRelativeVelocity(localR);
    m_Second->SetLocalRelativeVelocity(-localR);
}

}  // namespace queries
}  // namespace zarn
