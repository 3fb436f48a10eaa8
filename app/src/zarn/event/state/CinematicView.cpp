/*
 * Computes and applies the views of scripted camera shots, and passes a cinematic's flash and its
 * return to the in-game view on to the race and the camera manager. Blend only calculates, while
 * the other functions act through the camera or owner they are given. A null owner is accepted:
 * aiming then leaves the eye unraised, and the flash and the hand-over do nothing.
 */
#include "zarn/event/state/CinematicView.h"

#include "qx/log/Guard.h"
#include "qx/math/math.h"
#include <algorithm>

#include "zarn/cameras/CameraController.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/track/TrackComponent.h"

namespace zarn {
namespace event {
namespace state {

using Vectormath::Aos::Vector3;

CinematicView CinematicView::Blend(const CinematicView& from, const CinematicView& to, float weight)
{
    // With both shots missing this returns the other missing one, so the result's valid flag stays
    // false for the caller to test.
    if (!from.valid)
        return to;
    if (!to.valid)
        return from;
    // Eye heights of 2 and 6 at weight 0.25 give 2 * 0.75 + 6 * 0.25 = 3. The weight is not
    // clamped, so one above 1 carries on past the second shot.
    return CinematicView(from.eye * (1.0f - weight) + to.eye * weight,
                         from.target * (1.0f - weight) + to.target * weight);
}

void AimCinematicCamera(cameras::CameraController& camera, const CinematicStateComponent* owner, const Vector3& eye,
                        const Vector3& target)
{
    Vector3 raised = eye;
    float height = 0.0f;
    const CinematicStateComponent::TrackPtr track =
        owner ? owner->GetSceneTrackComponent() : CinematicStateComponent::TrackPtr();
    // The eye's y counts as height above the track: 2 over a track height of 10 becomes 12. The
    // target is used as given.
    if (track && track->GetHeight(eye, height))
        raised.setY(raised.getY() + height);
    QX_FAIL_NOT_FINITE(warn, raised.getX(), raised.getY(), raised.getZ(), target.getX(), target.getY(), target.getZ());
    camera.SetTransform(
        qx::math::lookAt(Vectormath::Aos::Point3(raised), Vectormath::Aos::Point3(target), Vector3(0.0f, 1.0f, 0.0f)));
}

void PlayCinematicFlash(const CinematicStateComponent* owner, float seconds)
{
    RaceComponent* race = owner ? owner->GetRaceComponent() : nullptr;
    if (race && race->GetServices().m_PlayWhiteFlash)
        race->GetServices().m_PlayWhiteFlash(seconds);
}

void HandOverToInGameCamera(const CinematicStateComponent* owner, float seconds, bool showChassis)
{
    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        owner ? owner->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    if (cameras)
        cameras->CrossFadeToInGameCamera(std::max(0.0f, seconds), showChassis);
}

}  // namespace state
}  // namespace event
}  // namespace zarn
