#pragma once
// The eye and target of a scripted camera shot, and how the spawn
// cinematics blend and aim them. A shot of a car that has gone away is
// missing: a blend with it keeps the other shot, and with neither the camera
// stays where it is, so the cinematic still runs its whole time.
//
// Game thread only, like the cinematics.

#include "vectormath/Vector3.h"

namespace zarn {
namespace cameras {
class CameraController;
}  // namespace cameras

namespace event {
namespace state {

class CinematicStateComponent;

struct CinematicView {
    CinematicView() : valid(false), eye(0.0f, 0.0f, 0.0f), target(0.0f, 0.0f, 0.0f) {}
    CinematicView(const Vectormath::Aos::Vector3& e, const Vectormath::Aos::Vector3& t) : valid(true), eye(e), target(t)
    {
    }

    // (1 - weight) * from + weight * to, for eye and target alike.
    static CinematicView Blend(const CinematicView& from, const CinematicView& to, float weight);

    bool valid;
    Vectormath::Aos::Vector3 eye;
    Vectormath::Aos::Vector3 target;
};

// The camera at the eye raised by the owner's track height under it (none
// without a track or off it), looking at the target with world up. A
// non-finite shot is refused with a log line and leaves the camera as it was.
void AimCinematicCamera(cameras::CameraController& camera, const CinematicStateComponent* owner,
                        const Vectormath::Aos::Vector3& eye, const Vectormath::Aos::Vector3& target);

// The race layer's white flash through the owner's race; nothing without one.
void PlayCinematicFlash(const CinematicStateComponent* owner, float seconds);
// Cross-fades the owner's cameras to the in-game view. A fade time that a
// long frame has made negative hands over at once.
void HandOverToInGameCamera(const CinematicStateComponent* owner, float seconds, bool showChassis);

}  // namespace state
}  // namespace event
}  // namespace zarn
