/*
 * Turns the player's car and the road ahead into key presses, and logs only the changes. Each
 * frame View measures the speed and the bearings, the KeyDriver picks keys from them, and
 * InternalLog compares those with the keys held since the last frame.
 */
#include "zarn/car/control/DriveKeys.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qx/componentsold/Actor.h"
#include "qx/componentsold/transforms/TransformComponent.h"
#include "qx/log/LogBuffer.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/physics/RigidBodyComponent.h"
#include "zarn/track/PathComponent.h"
#include "zarn/track/TrackPositionComponent.h"
#include "zarn/track/TrackSplinePointInfo.h"

namespace zarn {
namespace car {

namespace {

using Vectormath::Aos::Vector3;

// "Car/DriveKeys/info", on: the keys themselves.
qx::log::LogBuffer g_DriveKeysInfo("Car/DriveKeys/info", &qx::log::info, true, false);

constexpr float kViewDegreesPerRadian = 57.29578f;

// Where the car points: the car actor's -Z axis; zero without one.
Vector3 ViewForwardOf(const RaycastDriver& driver)
{
    const qx::componentsold::Actor* actor = driver.GetCarActor().get();
    qx::componentsold::transforms::TransformComponent* transform = actor ? actor->GetTransformComponent() : nullptr;
    return transform ? Vector3(-transform->GetWorldTransform().getCol(2).getXYZ()) : Vector3(0.0f);
}

// The turn (degrees, the steering sign) from one horizontal direction to
// another; 0 when either is none.
float ViewYawBetween(const Vector3& from, const Vector3& to)
{
    // Height is ignored. Facing -Z with the target at X -1, Z -1, cross and dot are both 1 and the
    // turn is 45 degrees, so left is positive. The lengths need no normalising, as atan2 uses only
    // the ratio and the signs.
    const float cross = from.getZ() * to.getX() - from.getX() * to.getZ();
    const float dot = from.getX() * to.getX() + from.getZ() * to.getZ();
    const float yaw = std::atan2(cross, dot) * kViewDegreesPerRadian;
    return std::isfinite(yaw) ? yaw : 0.0f;
}

}  // namespace

// The lean is kept because each new player's KeyDriver is made from it.
DriveKeys::DriveKeys(const qx::KeyLean::Settings& lean) : m_Lean(lean) {}

DriveKeys::~DriveKeys() = default;

bool DriveKeys::IsWanted()
{
    const char* value = std::getenv("ZARN_DRIVE_KEYS");
    return value && std::strcmp(value, "1") == 0;
}

KeyDriverView DriveKeys::View(const RaycastDriver& driver, bool backwards)
{
    KeyDriverView view;
    const Vector3 forward = ViewForwardOf(driver);
    if (driver.GetRigidBody()) {
        const Vector3 velocity = driver.GetRigidBody()->GetLinearVelocity();
        // Speed along the car's nose, so it is negative when the car rolls backwards.
        const float speed = forward.getX() * velocity.getX() + forward.getZ() * velocity.getZ();
        view.speed = std::isfinite(speed) ? speed : 0.0f;
    }
    const Driver::TrackPositionPtr& position = driver.GetTrackPositionComponent();
    if (!position || !position->currentPath || !driver.GetCarActor())
        return view;
    const float d = position->pathCoordinate.distance;
    for (int i = 0; i < KeyDriverView::kPointCount; ++i) {
        const float ahead = KeyDriver::kLookDistances[i];
        // Offset 0 is the centre line. At distance 200, a look of 20 reads the point at 180 when
        // backwards.
        const track::TrackSplineCoordinate at(backwards ? d - ahead : d + ahead, 0.0f);
        const Vector3 target = position->currentPath->GetSplinePointInfo(at).position;
        // Measured from the car's own position, so the bearing holds both its heading error and
        // its distance from the centre line.
        view.bearings[i] = ViewYawBetween(forward, target - driver.GetCarPosition());
    }
    return view;
}

bool DriveKeys::Update(const boost::shared_ptr<RaycastDriver>& player, bool backwards, int32_t stepMilliseconds)
{
    if (!player || !player->GetTrackPositionComponent()) {
        m_Driver.reset();
        m_Player.reset();
        // Logs the release of whatever was down, so the outside driver is not left holding keys.
        // Later frames without a player log nothing more.
        InternalLog(0, false);
        return false;
    }
    // A new player gets a fresh key model, but m_Keys and m_Brake stay: they record what the log
    // last said is down, and the next InternalLog works from that.
    if (!m_Driver || m_Player.lock() != player) {
        m_Player = player;
        m_Driver.reset(new KeyDriver(m_Lean));
    }
    m_Driver->Update(View(*player, backwards), stepMilliseconds);
    InternalLog(m_Driver->GetSteeringKeys(), m_Driver->IsBraking());
    return true;
}

// The keys are bits of one mask. Going from Left to Right logs Left up, then Right down; an
// unchanged mask logs nothing.
void DriveKeys::InternalLog(int keys, bool brake)
{
    const struct {
        int key;
        const char* name;
    } steering[] = {{qx::KeyLean::kLeft, "Left"}, {qx::KeyLean::kRight, "Right"}};
    // Let go first, so that two keys are never down at once.
    for (const auto& key : steering)
        if ((m_Keys & key.key) && !(keys & key.key))
            QX_LOG(g_DriveKeysInfo) << "drive keys: " << key.name << " up\n";
    for (const auto& key : steering)
        if (!(m_Keys & key.key) && (keys & key.key))
            QX_LOG(g_DriveKeysInfo) << "drive keys: " << key.name << " down\n";
    if (brake != m_Brake)
        QX_LOG(g_DriveKeysInfo) << "drive keys: space " << (brake ? "down" : "up") << "\n";
    // Stored only after the comparisons above, which need the old state.
    m_Keys = keys;
    m_Brake = brake;
}

}  // namespace car
}  // namespace zarn
