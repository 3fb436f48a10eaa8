#pragma once
// One axis of the chase view's smoothing: a damped spring stepped at a fixed
// 10 ms as a position-only (Verlet) update, so the velocity is the distance
// between value and previousValue.

namespace zarn {
namespace cameras {

struct ChaseSpring {
    static constexpr int kStepMilliseconds = 10;
    // The stiffness is per 10 ms step squared, scaled to keep the tuned
    // numbers readable (180 and 140).
    static constexpr float kStiffnessScale = 0.0001f;

    ChaseSpring(float stiff, float damp) : stiffness(stiff), damping(damp) {}

    // value and previousValue jump to the target: the spring is at rest
    // there.
    void Reset()
    {
        value = target;
        previousValue = target;
    }

    // One 10 ms step toward the target.
    void Step()
    {
        const float next = (2.0f - damping) * value - (1.0f - damping) * previousValue -
                           stiffness * (value - target) * kStiffnessScale;
        previousValue = value;
        value = next;
    }

    // Moves the spring by delta without changing its velocity.
    void Shift(float delta)
    {
        value += delta;
        previousValue += delta;
    }

    float stiffness;
    float damping;
    float value = 0.0f;
    float previousValue = 0.0f;
    float target = 0.0f;
};

}  // namespace cameras
}  // namespace zarn
