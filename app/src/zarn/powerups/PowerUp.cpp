/*
 * Runs the activity of one gadget and answers its questions about the other cars. Activate, Update
 * and Deactivate flip the active flag and the activation count and call the hooks of the concrete
 * gadget, and the start and the end are posted as events. Everything that concerns the race goes
 * through the owner: GetDriver walks from state to manager to driver, and InternalRace turns that
 * driver's scene into a race. Until a state and a manager are linked there is no owner, and the
 * queries fall back to neutral answers. Distances between cars are compared after mapping both
 * onto the main path.
 */
#include "zarn/powerups/PowerUp.h"

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/debug/LineGraphics.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/control/Controller.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/powerups/PowerUpEvent.h"
#include "zarn/powerups/PowerUpManager.h"
#include "zarn/powerups/PowerUpRace.h"
#include "zarn/powerups/PowerUpState.h"
#include "zarn/track/ISimulationHost.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"

namespace zarn {
namespace powerups {

using Vectormath::Aos::Matrix4;
using Vectormath::Aos::Vector3;

namespace {

qx::log::LogBuffer g_Info("PowerUps/PowerUp/info", &qx::log::info, true, false);

// The track position of a driver that is on a path, else null.
const track::TrackPositionComponent* PathPosition(const car::Driver* driver)
{
    // A driver between paths still has a track position but no current path, and the mapping
    // helpers below dereference the path without a test. Callers must therefore check this result
    // for null first.
    if (!driver || !driver->GetTrackPositionComponent() || !driver->GetTrackPositionComponent()->currentPath)
        return nullptr;
    return driver->GetTrackPositionComponent().get();
}

float MainPathDistance(const track::TrackPositionComponent& position)
{
    return position.currentPath->MapCurrentPathToMainPath(position.GetLocalPathDistance());
}

// Distances mapped to the main path are measured on it, so that a looped
// main path wraps them even while a car is on a branch.
float SignedMainPathDistance(const track::TrackPositionComponent& position, float from, float to)
{
    const qx::componentsold::component_ptr<track::PathComponent> main = position.currentPath->GetMainPath();
    // Without a main path the driver's own path does the measuring.
    return main ? main->GetSignedDistance(from, to) : position.currentPath->GetSignedDistance(from, to);
}

}  // namespace

void PowerUp::PrepareUpdate(multiplayer::PowerupUpdate& update) const
{
    update.SetActivationCount(m_ActivationCount);
}

void PowerUp::ApplyUpdate(const multiplayer::PowerupUpdate& update)
{
    // Activate adds one to the count, so a mirror at 1 that receives 3 activates once and stands
    // at 2; the next record with 3 brings it level. An equal or lower count does nothing.
    if (m_State && m_State->IsActive() && update.GetActivationCount() > m_ActivationCount)
        Activate();
}

void PowerUp::Cancel()
{
    car::Driver* owner = GetDriver();
    bool ownerListed = false;
    // GetAllDrivers returns its own list of shared pointers, so the loop does not depend on the
    // race's list staying unchanged while drivers drop their effects.
    for (const DriverPtr& driver : GetAllDrivers()) {
        if (!driver)
            continue;
        ownerListed = ownerListed || driver.get() == owner;
        driver->OnCancelPowerUp(m_ID);
    }
    // Outside a race the owner still drops its own effect.
    if (owner && !ownerListed)
        owner->OnCancelPowerUp(m_ID);
    // This comes after the drivers have dropped the effect, so OnDeactivate runs when
    // OnCancelPowerUp has already been called on them.
    if (m_Active)
        Deactivate();
}

bool PowerUp::Update(const qx::Timestep& step)
{
    if (m_Active) {
        // A remote mirror waits for the record that ends its activity.
        if (OnUpdateActive(step) && !m_Remote) {
            Deactivate();
            return true;
        }
        return false;
    }
    OnUpdateInactive(step);
    return false;
}

void PowerUp::Activate()
{
    // An active gadget may be activated again without a Deactivate between: OnReactivate runs
    // first, with the old count, then OnActivate runs as on a first start, with the count already
    // raised.
    if (m_Active)
        OnReactivate();
    m_Active = true;
    ++m_ActivationCount;
    OnActivate();
    const bool local = InternalIsLocalDriver();
    IPowerUpRace& race = InternalRace();
    const ActivatedPowerUpEvent activated(m_ID, local);
    race.PostToHUD(activated);
    if (local)
        race.PostToCameras(activated);
    PlayActivatedVO();
}

void PowerUp::Deactivate()
{
    if (m_Active) {
        // The flag is cleared before the hook, so IsActive already answers false inside
        // OnDeactivate.
        m_Active = false;
        OnDeactivate();
        if (InternalIsLocalDriver())
            InternalRace().PostToCameras(DeactivatedPowerUpEvent(m_ID, true));
    }
    // The count is reset even if the gadget was not active, so counting starts from 0 again after
    // any call.
    m_ActivationCount = 0;
}

track::ISimulationHost* PowerUp::InternalSimulationHost() const
{
    const car::RaycastDriver* owner = GetDriver();
    return owner ? track::GetSimulationHost(owner->GetActor().get()) : nullptr;
}

IPowerUpRace& PowerUp::InternalRace() const
{
    return GetPowerUpRace(InternalSimulationHost());
}

bool PowerUp::InternalIsLocalDriver() const
{
    const car::RaycastDriver* owner = GetDriver();
    // The null test keeps a gadget without an owner from matching a race that answers null for its
    // local driver.
    return owner && owner == InternalRace().GetLocalDriver();
}

Vectormath::Aos::Vector3 PowerUp::GetWorldPosition() const
{
    const car::RaycastDriver* driver = GetDriver();
    if (!driver || !driver->GetTrackPositionComponent())
        return Vectormath::Aos::Vector3(0.0f);
    return driver->GetTrackPositionComponent()->worldPosition;
}

Vectormath::Aos::Vector3 PowerUp::GetWorldFacing() const
{
    const Vectormath::Aos::Matrix4 car = GetOpponentTransform(GetDriver());
    return -car.getCol(2).getXYZ();
}

car::RaycastDriver* PowerUp::GetDriver() const
{
    if (!m_State || !m_State->GetManager())
        return nullptr;
    // The cast also gives null when the owner is a driver of another class, so callers have to
    // expect null even with a manager in place.
    return dynamic_cast<car::RaycastDriver*>(m_State->GetManager()->GetOwner());
}

}  // namespace powerups
}  // namespace zarn

namespace zarn {
namespace powerups {

PowerUp::DriverList PowerUp::GetAllDrivers() const
{
    return InternalRace().GetDrivers();
}

float PowerUp::GetOpponentDistance(car::Driver* driver) const
{
    const track::TrackPositionComponent* position = PathPosition(driver);
    return position ? MainPathDistance(*position) : 0.0f;
}

float PowerUp::GetDistanceToOpponent(car::Driver* driver) const
{
    const track::TrackPositionComponent* own = PathPosition(GetDriver());
    const track::TrackPositionComponent* other = PathPosition(driver);
    if (!own || !other)
        return 0.0f;
    // With the owner at 100 and the other car at 140 this is 40. An owner driving backwards along
    // the track gets -40, because the car is then behind in its direction of travel.
    const float distance = SignedMainPathDistance(*own, MainPathDistance(*own), MainPathDistance(*other));
    return own->GetDirection() == track::TrackCarDirection::Backwards ? -distance : distance;
}

bool PowerUp::IsOpponentGoingTheWrongWay(car::Driver* driver) const
{
    if (!driver)
        return false;
    // Traffic and drivers outside a road race are judged by their track direction alone; a driver
    // without a track position counts as going the right way.
    const IPowerUpRace& race = InternalRace();
    if (race.IsRoadRace() && !driver->IsTraffic())
        return race.DriverGoingWrongWay(driver);
    return driver->GetTrackPositionComponent() &&
           driver->GetTrackPositionComponent()->GetDirection() == track::TrackCarDirection::Backwards;
}

bool PowerUp::CanDespawnObject(car::Driver* driver, float objectDistance, float margin) const
{
    if (!driver || !driver->GetTrackPositionComponent())
        return true;
    const track::TrackPositionComponent* position = PathPosition(driver);
    // Off every path the driver cannot be placed relative to the object.
    if (!position)
        return true;
    // Measured from the object to the driver. With the object at 500 and a margin of 20, a driver
    // at 530 gives 30 and releases it; one going the wrong way releases it at 470, where the value
    // is -30.
    const float past = SignedMainPathDistance(*position, objectDistance, MainPathDistance(*position));
    return IsOpponentGoingTheWrongWay(driver) ? past < -margin : past > margin;
}

bool PowerUp::CanDespawnObject(const DriverPtr& driver, float objectDistance, float margin) const
{
    return CanDespawnObject(driver.get(), objectDistance, margin);
}

bool PowerUp::CanDespawnObject(const DriverPtr& driver, const Vector3& position, float radius) const
{
    if (!driver || !driver->GetRigidBody())
        return true;
    const Vector3 offset = driver->GetRigidBody()->GetWorldTransform().getTranslation() - position;
    // Squared lengths are compared, which saves a square root. With a radius of 10, an offset of
    // (8, 0, 6) gives 100 against 100, so an object exactly at the radius stays.
    return Vectormath::Aos::lengthSqr(offset) > radius * radius;
}

Matrix4 PowerUp::GetOpponentTransform(car::Driver* driver)
{
    if (!driver || !driver->GetActor())
        return Matrix4::identity();
    const qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> transform =
        qx::componentsold::component_ptr_cast<qx::componentsold::transforms::TransformComponent>(
            driver->GetActor()->GetComponent(qx::componentsold::transforms::TransformComponent::Type()));
    return transform ? transform->GetWorldTransform() : Matrix4::identity();
}

car::Driver* PowerUp::GetClosestOpponent(bool aheadOnly, bool includeTraffic, float* outDistance) const
{
    const IPowerUpRace& race = InternalRace();
    const bool roadRace = race.IsRoadRace();
    const car::Driver* owner = GetDriver();
    car::Driver* best = nullptr;
    // The largest float lets the first car ahead win the comparison below without a special case.
    float bestDistance = kNoOpponentDistance;
    for (const DriverPtr& listed : race.GetDrivers()) {
        car::Driver* driver = listed.get();
        if (!driver || !driver->IsEnabled() || driver == owner)
            continue;
        if (roadRace && race.DriverCompletedRace(driver))
            continue;
        if (!includeTraffic && driver->IsTraffic())
            continue;
        // A car under its AI substitute (or with no controller running) is
        // not in play.
        const car::Driver::ControllerPtr& controller = driver->GetController();
        if (!controller || controller == driver->GetAIController() || !controller->IsActive())
            continue;
        const float distance = GetDistanceToOpponent(driver);
        // Written as a negation so that a NaN is rejected too. It also drops 0, the answer for a
        // driver without a track position or path.
        if (aheadOnly && !(distance > 0.0f))
            continue;
        // Distances of -10, 80 and 30 in that order choose -10, then 80 because it is ahead, then
        // 30 because it is nearer. Equal distances keep the driver listed first.
        if (distance >= 0.0f) {
            // A car ahead always beats a car behind.
            if (bestDistance < 0.0f || distance < bestDistance) {
                best = driver;
                bestDistance = distance;
            }
        } else if (!best || distance > bestDistance) {
            // Reached for a car behind when nothing is chosen yet or when it is nearer than the
            // chosen one: -5 replaces -10, but never a car ahead, whose distance is not negative.
            best = driver;
            bestDistance = distance;
        }
    }
    if (outDistance)
        *outDistance = bestDistance;
    return best;
}

car::Driver* PowerUp::GetBestRankedOpponent() const
{
    const IPowerUpRace& race = InternalRace();
    if (!race.IsRoadRace())
        return GetClosestOpponent(false, true);
    car::Driver* best = nullptr;
    uint32_t bestRanking = 0;
    for (const DriverPtr& listed : race.GetDrivers()) {
        car::Driver* driver = listed.get();
        if (!driver || !driver->IsEnabled() || driver->IsTraffic() || race.DriverCompletedRace(driver))
            continue;
        const uint32_t ranking = race.GetRanking(driver);
        // A lower number is a better ranking, and the first of two equal ones stays. Testing best
        // first keeps the starting 0 of bestRanking from ever being compared.
        if (!best || ranking < bestRanking) {
            best = driver;
            bestRanking = ranking;
        }
    }
    // A leading cop is its own best-ranked opponent; the gadgets that aim
    // by ranking take it as it stands.
    if (best && best == GetDriver())
        QX_LOG(g_Info) << "GetBestRankedOpponent: gadget " << m_ID << " answers its own driver\n";
    return best;
}

void PowerUp::DrawLine(const Vector3& start, const Vector3& end, const qx::Color& colour)
{
    // Null once the engine has shut its debug batch down.
    if (qx::debug::LineGraphics* lines = qx::debug::LineGraphics::GetLineGraphics(kDebugLineCapacity))
        lines->DrawLine(start, end, colour);
}

}  // namespace powerups
}  // namespace zarn
