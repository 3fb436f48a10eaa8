#pragma once
// The screen shake: a random jitter of the camera position in camera x and
// y that starts at a given strength and dies away with a smoothstep over
// its length. Collisions and the overdrive gadget start it through the
// camera manager, which decides whether a new request replaces a running
// shake; the composite update adds the offset, turned by the blended
// camera rotation, to the camera position.
//
// The jitter comes from a generator of its own with a fixed seed, so a
// replayed run shakes exactly as it did the first time.
//
// Owner and thread: held by value by the camera manager; game thread only.

#include <cstdint>

#include "general/animation/Interpolator.h"
#include "qx/Timestep.h"
#include "vectormath/Vector3.h"

namespace zarn {
namespace cameras {

// A 32-bit multiplicative linear congruential generator giving uniform
// doubles in [0, 1): each draw multiplies the state by 663608941 (wrapping
// at 32 bits) and reads it as a signed fraction moved up by one half.
class ShakeRandom {
public:
    static constexpr uint32_t kDefaultSeed = 4294967295u;  // all 32 bits set
    static constexpr uint32_t kMultiplier = 663608941u;

    explicit ShakeRandom(uint32_t seed = kDefaultSeed) : m_State(seed) {}

    double RandomDoubleUniform();

private:
    uint32_t m_State;
};

class CameraShake {
public:
    // Inactive, with a zero progress, strength and offset.
    CameraShake();
    // As above with another seed for the jitter.
    explicit CameraShake(uint32_t seed);

    // Starts a new shake of strength metres lasting seconds, replacing a
    // running one. A negative or non-finite value, or a length beyond what
    // the millisecond clock holds, is refused with a log line and nothing
    // changes.
    void StartShake(float strength, float seconds);

    // Advances the shake by the step and draws this frame's offset; stops
    // it (zero offset) once its length has passed. Nothing while inactive.
    void OnUpdate(qx::Timestep step);

    bool IsActive() const { return active; }
    // 0 when the shake starts, 1 when it ends (smoothstep).
    float GetProgress() const { return progress.GetValue(); }
    float GetStrength() const { return strength; }
    // The displacement in camera space; z is always 0.
    const Vectormath::Aos::Vector3& GetOffset() const { return offset; }

private:
    bool active;
    ShakeRandom random;
    Interpolator<float> progress;
    float strength;
    Vectormath::Aos::Vector3 offset;
};

}  // namespace cameras
}  // namespace zarn
