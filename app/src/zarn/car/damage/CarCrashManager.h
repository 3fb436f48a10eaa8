#pragma once
// Wrecks a car once the race has decided it is done for (a racer busted, a
// police car taken down, a car at zero health). The race's wreck cinematic
// makes one and starts it on the car's driver: starting throws the death
// sparks, stops an AI driver, launches a slow car along the road, frees the
// car to spin and kicks it upward at the body corner nearest the crash,
// leaning toward the middle of the road, and plays the busted sounds. The
// update keeps the tumbling car's velocities within limits.
//
// The random draws come from the driver's generator, so a seeded driver
// crashes the same way every time. Game thread, inside the fixed step.

#include <functional>

#include <boost/shared_ptr.hpp>

#include "qx/QXString.h"
#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vector4.h"
#include "zarn/physics/CollisionEventDispatcher.h"

namespace zarn {
namespace car {

class RaycastDriver;
class VehicleInputStateComponent;

class CarCrashManager {
public:
    enum CarCrashType : int32_t {
        // The race's only kind: the kick and the velocity limits.
        CrashTypeRoll = 0,
    };
    // Plays a one-shot sound event.
    using SoundPlayer = std::function<void(const qx::String& event)>;

    // A car slower than this is launched at it along the road, m/s.
    static constexpr float kLaunchSpeed = 20.0f;
    static constexpr float kLinearDamping = 0.2f;
    // Limits of the tumbling car's velocities, linear and angular alike.
    static constexpr float kMaxHorizontalVelocity = 40.0f;
    static constexpr float kMaxVerticalVelocity = 4.0f;
    // The kick's lean toward the middle of the road at most.
    static constexpr float kMaxTilt = 0.5f;
    static constexpr int kBodyCornerCount = 6;
    // Local x, y, z of the body corners the kick may strike, metres.
    static const float kBodyCorners[kBodyCornerCount][3];

    // Idle: nothing happens until Initialize.
    CarCrashManager();

    // Starts the sequence on the driver; a null driver is refused with a
    // line on "Car/RaycastCarComponent/warn" and leaves it idle.
    void Initialize(const boost::shared_ptr<RaycastDriver>& driver, CarCrashType type);
    // Nothing while idle; otherwise counts the time and, for the roll,
    // keeps the body's velocities within the limits.
    void Update(const qx::Timestep& step);
    // Moves the point to the body corner nearest the crash and, near the
    // road's edge, leans the impulse toward the middle of the road.
    void CalculateRollImpulse(Vectormath::Aos::Vector4& impulse, Vectormath::Aos::Vector4& point) const;

    // Null (the default) plays fire-and-forget sound events.
    void SetSoundPlayer(const SoundPlayer& player) { m_SoundPlayer = player; }

    bool IsRunning() const { return m_Running; }
    float GetElapsed() const { return m_Elapsed; }
    CarCrashType GetCrashType() const { return m_CrashType; }
    const physics::CollisionInfo& GetCrashCollision() const { return m_CrashCollision; }
    bool HasCrashCollision() const { return m_HasCrashCollision; }
    const boost::shared_ptr<RaycastDriver>& GetDriver() const { return m_Driver; }

private:
    void InternalLaunch();
    void InternalPlay(const qx::String& event) const;

    boost::shared_ptr<RaycastDriver> m_Driver;
    CarCrashType m_CrashType = CrashTypeRoll;
    physics::CollisionInfo m_CrashCollision;
    // The car had a health component that has taken a collision.
    bool m_HasCrashCollision = false;
    qx::componentsold::component_ptr<VehicleInputStateComponent> m_InputState;
    float m_Elapsed = 0.0f;
    bool m_Running = false;
    SoundPlayer m_SoundPlayer;
};

}  // namespace car
}  // namespace zarn
