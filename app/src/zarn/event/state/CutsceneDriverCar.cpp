/*
 * Passes a cutscene's reads and writes of a car on to its driver. Each forwarding method locks the
 * weak pointer afresh and keeps the resulting shared pointer until it returns, so the driver
 * cannot be destroyed halfway through a call. Once the driver is gone, the setters do nothing and
 * the getters answer zero or false. Between calls only the flip reset's two flags are remembered.
 */
#include "zarn/event/state/CutsceneDriverCar.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace event {
namespace state {

CutsceneDriverCar::CutsceneDriverCar(const boost::shared_ptr<car::RaycastDriver>& driver)
    : m_Driver(driver), m_ResetWasAllowed(false), m_ResetHeld(false)
{
}

CutsceneDriverCar::~CutsceneDriverCar() = default;

void CutsceneDriverCar::SetAutoOrientationReset(bool enabled)
{
    const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock();
    if (!driver)
        return;
    const uint32_t flags = driver->GetFlipResponse();
    if (!enabled) {
        // Only the first of several off calls saves the flag. A second one would read the bit
        // already cleared and save false, and the later on call would then leave the reset off for
        // good.
        if (!m_ResetHeld)
            m_ResetWasAllowed = (flags & car::RaycastDriver::FlipResetAllowed) != 0;
        m_ResetHeld = true;
        driver->SetFlipResponse(flags & ~static_cast<uint32_t>(car::RaycastDriver::FlipResetAllowed));
        return;
    }
    // An on call without an earlier off changes nothing, so a driver that had no automatic reset
    // is not given one.
    if (!m_ResetHeld)
        return;
    m_ResetHeld = false;
    // The flags were read in this call, so only the reset bit is added and changes made to the
    // other bits during the hold survive.
    if (m_ResetWasAllowed)
        driver->SetFlipResponse(flags | car::RaycastDriver::FlipResetAllowed);
}

Vectormath::Aos::Vector3 CutsceneDriverCar::GetCarPosition() const
{
    const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock();
    return driver ? driver->GetCarPosition() : Vectormath::Aos::Vector3(0.0f, 0.0f, 0.0f);
}

void CutsceneDriverCar::SetCarTransform(const Vectormath::Aos::Matrix4& transform)
{
    if (const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock())
        driver->SetCarTransform(transform);
}

void CutsceneDriverCar::SetCarVelocity(const Vectormath::Aos::Vector3& velocity)
{
    if (const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock())
        driver->SetCarVelocity(velocity);
}

float CutsceneDriverCar::GetChassisRestHeight() const
{
    const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock();
    return driver && driver->GetCar() ? driver->GetCar()->GetChassisRestHeight() : 0.0f;
}

bool CutsceneDriverCar::GetTrackFrame(Vectormath::Aos::Vector3& tangent, Vectormath::Aos::Vector3& normal) const
{
    const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock();
    const car::Driver::TrackPositionPtr position = driver ? driver->GetTrackPositionComponent() : car::Driver::TrackPositionPtr();
    // The point info is read only for a car on a track piece. On false both outputs keep the
    // caller's values, so the result must be tested first.
    if (!position || !position->track || !position->currentPiece)
        return false;
    tangent = position->pointInfo.tangent;
    normal = position->pointInfo.normal;
    return true;
}

bool CutsceneDriverCar::GetLaunchTransform(Vectormath::Aos::Matrix4& world) const
{
    const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock();
    // The rigid body is required although only the transform is read: a true result also tells the
    // caller that SetBodyVelocities has a body to act on at that moment.
    if (!driver || !driver->GetRigidBody() || !driver->GetActor() || !driver->GetActor()->GetTransformComponent())
        return false;
    world = driver->GetActor()->GetTransformComponent()->GetWorldTransform();
    return true;
}

void CutsceneDriverCar::SetBodyVelocities(const Vectormath::Aos::Vector3& linear, const Vectormath::Aos::Vector3& angular)
{
    const boost::shared_ptr<car::RaycastDriver> driver = m_Driver.lock();
    if (!driver || !driver->GetRigidBody())
        return;
    driver->GetRigidBody()->SetLinearVelocity(linear);
    driver->GetRigidBody()->SetAngularVelocity(angular);
}

}  // namespace state
}  // namespace event
}  // namespace zarn
