#pragma once
// What the driver actions read of the local player's car in one frame: its
// signed forward speed, its body's velocities, its axes, the handbrake and
// the rear slide angle. The race scene's player is read through
// ScenePlayerProbe; tests hand the actions a probe of their own so that a
// feat can be driven frame by frame without a car simulation behind it.
//
// Game thread only.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "vectormath/Vectormath.h"

namespace qx {
namespace componentsold {
class Actor;
}
}  // namespace qx

namespace zarn {
namespace track {
class IRaceScene;
}
namespace queries {
class TrackObjectQuery;
}

namespace driveractions {

struct PlayerSample {
    // m/s along the car's heading; negative when reversing.
    float speed = 0.0f;
    Vectormath::Aos::Vector3 linearVelocity{0.0f, 0.0f, 0.0f};
    Vectormath::Aos::Vector3 angularVelocity{0.0f, 0.0f, 0.0f};
    // The actor's local -z and +y in world space, as the world transform
    // holds them (not normalised).
    Vectormath::Aos::Vector3 forward{0.0f, 0.0f, -1.0f};
    Vectormath::Aos::Vector3 up{0.0f, 1.0f, 0.0f};
    bool handbrake = false;
    // Degrees: the largest slip of a wheel of the rear axles.
    float rearSlideAngle = 0.0f;
};

// The player's car and another car as their proximity query sees them.
struct PairSample {
    float squaredDistance = 0.0f;
    // (other - player), world, m/s.
    Vectormath::Aos::Vector3 relativeVelocity{0.0f, 0.0f, 0.0f};
    // Its part along the player car's heading: negative while the player
    // overtakes the other car or meets it head-on.
    float relativeForwardSpeed = 0.0f;
};

class IPlayerProbe {
public:
    virtual ~IPlayerProbe() {}
    // False when there is no player car to read; out is then left alone.
    virtual bool Sample(PlayerSample& out) const = 0;
    // False when no query between the player and that actor exists (or the
    // query could not measure); the action then skips the car. query is the
    // pair's query when the caller holds it, else empty.
    virtual bool SamplePair(const boost::shared_ptr<qx::componentsold::Actor>& other,
                            const boost::shared_ptr<queries::TrackObjectQuery>& query, PairSample& out) const = 0;
};

// Reads the scene's player driver: its car component, rigid body, world
// transform and input state. A part that is missing reads as its default
// (speed 0, no handbrake, no slide), so one missing component does not
// silence every action.
class ScenePlayerProbe : public IPlayerProbe {
public:
    explicit ScenePlayerProbe(const boost::weak_ptr<track::IRaceScene>& scene) : m_Scene(scene) {}
    bool Sample(PlayerSample& out) const override;
    // The given query, else the one the scene's query manager shares for
    // the pair.
    bool SamplePair(const boost::shared_ptr<qx::componentsold::Actor>& other,
                    const boost::shared_ptr<queries::TrackObjectQuery>& query, PairSample& out) const override;

private:
    boost::weak_ptr<track::IRaceScene> m_Scene;
};

// The probe an action reads through: the scene's unless one was set.
class PlayerProbeSlot {
public:
    explicit PlayerProbeSlot(const boost::weak_ptr<track::IRaceScene>& scene) : m_SceneProbe(scene) {}
    // Not owned; null returns to the scene's.
    void Set(const IPlayerProbe* probe) { m_Probe = probe; }
    const IPlayerProbe& Get() const { return m_Probe ? *m_Probe : m_SceneProbe; }

private:
    ScenePlayerProbe m_SceneProbe;
    const IPlayerProbe* m_Probe = nullptr;
};

}  // namespace driveractions
}  // namespace zarn
