#pragma once
// What a cutscene needs of a car it moves: the car's driver as the race
// holds it (the raycast driver in a race). The cutscene player keeps only a
// weak reference: a car may leave the race while a cutscene plays, and is
// then skipped.
//
// Game thread only, like the player.

#include "vectormath/Vectormath.h"

namespace zarn {
namespace rendering {

class CutsceneCar {
public:
    virtual ~CutsceneCar() {}

    // The driver's own righting of an overturned car; a cutscene switches it
    // off while it places the car, so that a placement cannot set it off.
    virtual void SetAutoOrientationReset(bool enabled) = 0;
    // The car body's world position (y up).
    virtual Vectormath::Aos::Vector3 GetCarPosition() const = 0;
    // Places the car body and its actor.
    virtual void SetCarTransform(const Vectormath::Aos::Matrix4& transform) = 0;
    virtual void SetCarVelocity(const Vectormath::Aos::Vector3& velocity) = 0;
    // The chassis' height above the road at rest ("ChassisRestHeight").
    virtual float GetChassisRestHeight() const = 0;
    // The tangent and the sideways normal of the spline point the car's
    // track position holds; false while that position has no track or no
    // current piece.
    virtual bool GetTrackFrame(Vectormath::Aos::Vector3& tangent, Vectormath::Aos::Vector3& normal) const = 0;
    // The actor's world transform; false when the actor lacks a rigid body
    // or a transform, and so cannot be launched.
    virtual bool GetLaunchTransform(Vectormath::Aos::Matrix4& world) const = 0;
    // The rigid body's velocities (metres and radians per second).
    virtual void SetBodyVelocities(const Vectormath::Aos::Vector3& linear, const Vectormath::Aos::Vector3& angular) = 0;
};

}  // namespace rendering
}  // namespace zarn
