/*
 * Runs the cutscene as an intro that gives its cars an exit speed and returns the view to the
 * in-game camera. Activation and placing come from the base class, which also saves that camera.
 * The fixed step is replaced as a whole, because the camera has to be handed back before Finish
 * runs the complete callback. Dropping the saved camera marks the return as done, so it happens
 * once, by fade or by snap.
 */
#include "zarn/event/state/AnimatedIntroComponent.h"

#include <algorithm>

#include "qx/componentsold/SceneDeserializer.h"
#include "qx/log/Guard.h"
#include "qx/serialization/Object.h"
#include "zarn/cameras/CameraControllerManager.h"
#include "zarn/event/race/EventStateLog.h"
#include "zarn/event/state/CinematicStateComponent.h"
#include "zarn/rendering/CutscenePlayer.h"

namespace zarn {
namespace event {
namespace state {

namespace cs = qx::componentsold;

AnimatedIntroComponent::AnimatedIntroComponent() : m_ExitSpeed(0.0f) {}

AnimatedIntroComponent::~AnimatedIntroComponent() = default;

const cs::ComponentType* AnimatedIntroComponent::Type()
{
    return cs::DefineComponentType<AnimatedIntroComponent>(L"AnimatedIntroComponent",
                                                           AnimatedCutsceneComponent::Type(), &Create, &Deserialize);
}

const cs::ComponentType* AnimatedIntroComponent::GetType() const
{
    return Type();
}

cs::component_ptr<cs::Component> AnimatedIntroComponent::Create()
{
    return cs::component_ptr<cs::Component>(new AnimatedIntroComponent());
}

void AnimatedIntroComponent::Deserialize(const cs::component_ptr<cs::Component>& component,
                                         const qx::serialization::Object& record, cs::SceneDeserializer& deserializer)
{
    if (const cs::component_ptr<AnimatedIntroComponent> intro = cs::component_ptr_cast<AnimatedIntroComponent>(component))
        intro->LoadData(deserializer, record);
}

void AnimatedIntroComponent::LoadData(cs::ISceneLookup& lookup, const qx::serialization::Object& record)
{
    // The base reads its keys and makes the player first; the exit speed is applied later, in
    // OnActivate.
    AnimatedCutsceneComponent::LoadData(lookup, record);
    const float kph = record.Get<float>(L"ExitSpeed", 0.0f);
    if (!qx::IsFinite(kph)) {
        QX_LOG(warn) << "AnimatedIntroComponent: ExitSpeed is " << kph << "; read as 0\n";
        m_ExitSpeed = 0.0f;
        return;
    }
    m_ExitSpeed = kph * kKphToMetresPerSecond;
}

void AnimatedIntroComponent::SetExitSpeed(float metresPerSecond)
{
    QX_FAIL_COND(!qx::IsFinite(metresPerSecond), warn,
                 "AnimatedIntroComponent: exit speed " << metresPerSecond << " refused");
    m_ExitSpeed = metresPerSecond;
}

void AnimatedIntroComponent::OnActivate()
{
    // Has to come first: it starts the player and hands it the animated cars whose speed is set
    // next. A zero or negative exit speed leaves the player's own speed in place.
    AnimatedCutsceneComponent::OnActivate();
    if (GetCutscenePlayer() && m_ExitSpeed > kMinimumSplineSpeed)
        GetCutscenePlayer()->SetAnimatingCarsSpeed(m_ExitSpeed);
}

void AnimatedIntroComponent::OnFixedUpdate(const qx::Timestep& step)
{
    UpdateCutscene(step);
    CinematicStateComponent* owner = GetOwner();
    const boost::shared_ptr<cameras::CameraControllerManager> cameras =
        owner ? owner->GetCameraControllerManager() : boost::shared_ptr<cameras::CameraControllerManager>();
    if (IsPlaying()) {
        const float remaining = GetDurationSecs();
        // Tested on each step until it holds, so a switch to the chase view inside the fade window
        // still starts the fade. The view that never becomes chase falls through to the snap at
        // the end.
        if (GetSavedInGameCamera() && GetNextCameraFade() && remaining <= GetNextCameraFadeTime() && cameras &&
            cameras->GetInGameCameraType() == cameras::kCameraTypeChase) {
            // A fade asked for inside the lead snaps instead of being refused
            // (and the in-game camera lost).
            cameras->CrossFadeTo(GetSavedInGameCamera(), std::max(0.0f, remaining - kFadeLeadSeconds), true);
            // Keeps the next step from starting the fade again, and the end from snapping over it.
            DropSavedInGameCamera();
        }
        return;
    }
    // Also without a player: there is nothing to wait for.
    if (GetSavedInGameCamera()) {
        // Still set here means no fade was started. Snapping before Finish lets the complete
        // callback run with the view already returned.
        if (cameras)
            cameras->SnapTo(GetSavedInGameCamera());
        DropSavedInGameCamera();
    }
    Finish();
}

}  // namespace state
}  // namespace event
}  // namespace zarn
