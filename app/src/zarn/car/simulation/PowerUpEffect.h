#pragma once
// What a hostile gadget is doing to a car: one record per gadget id on the
// hit car's raycast driver, from the hit until its duration has passed, it
// is called off, or the race restarts.

namespace zarn {
namespace car {

struct PowerUpEffect {
    bool active = false;
    // Drawn at every hit; picks the sign of steering offsets and of a spin.
    bool direction = false;
    float elapsed = 0.0f;   // seconds since the hit
    float duration = 0.0f;  // seconds
    // Spike strip: spin, rad/s. EMP: steering amplitude, degrees.
    float parameter1 = 0.0f;
    // EMP: steering half period, seconds.
    float parameter2 = 0.0f;
};

}  // namespace car
}  // namespace zarn
