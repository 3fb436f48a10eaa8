/*
 * Looks the track position up once, at construction, so a component added to the actor later is
 * not picked up here.
 */
#include "zarn/car/Driver.h"

#include "qx/componentsold/Actor.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace car {

Driver::Driver(const boost::shared_ptr<qx::componentsold::Actor>& actor) : m_Actor(actor)
{
    if (m_Actor)
        m_TrackPosition = qx::componentsold::component_ptr_cast<track::TrackPositionComponent>(
            m_Actor->GetComponent(track::TrackPositionComponent::Type()));
}

Driver::~Driver() {}

}  // namespace car
}  // namespace zarn
