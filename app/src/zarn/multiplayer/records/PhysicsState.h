#pragma once
// The body part of the two-player car-state record: where the sender's car
// is, how it moves, and the gravity and damping its body runs under, so that
// the remote copy can be replayed from the same state. Plain data, copied
// field by field into and out of the packet.

namespace zarn {
namespace multiplayer {

struct PhysicsState {
    float position[3] = {};  // world, metres
    float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w of the transform's local rotation
    float linearVelocity[3] = {};  // m/s
    float angularVelocity[3] = {};  // rad/s
    float gravityForce[3] = {};  // N: the body's gravity times its mass
    float angularDamping = 0.0f;
};

}  // namespace multiplayer
}  // namespace zarn
