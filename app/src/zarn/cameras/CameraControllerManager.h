#pragma once
// Owns every camera controller that may move the scene camera of one 3D
// scene and decides how much each counts: each controller is wrapped in a
// weighted state, snaps and cross-fades animate the weights, and once per
// frame the controllers are updated (UpdateControllers) and blended into the
// scene camera (UpdateCompositeCamera), whose culling frustum the track
// culler then reads. The manager also holds the three in-game views of the
// player's car and chooses how much of that car shows for the view.
//
//     manager.SetCameraComponent(camera);
//     manager.SnapTo(introCamera);
//     manager.CrossFadeTo(raceCamera, 1.5f, true);
//     // every frame:
//     manager.UpdateControllers(step);
//     manager.UpdateCompositeCamera(step);
//
// Thread and owner: one per 3D scene (race, main menu, showroom), held by
// the scene through boost::shared_ptr; built on the loader task that builds
// the scene, used on the game thread only afterwards. No locks.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/math/CullingFrustum.h"
#include "qx/OrvoSTL.h"
#include "qx/componentsold/ComponentPtr.h"
#include "vectormath/Vectormath.h"
#include "zarn/cameras/CameraShake.h"
#include "zarn/powerups/ids/EventIds.h"

namespace qx {
class Event;
class Timestep;
namespace componentsold {
namespace cameras {
class CameraComponent;
}
namespace transforms {
class TransformComponent;
}
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace debug {
class Tweaks;
}
namespace gamedata {
class Options;
}

namespace cameras {

class CameraController;
class CameraControllerState;
class CameraSpaceEffect;
class HorizonTilt;
class ICameraDriver;

// The in-game view of the player's car, as the "CameraMode" option stores it.
enum CameraType : int {
    kCameraTypeBumper = 0,
    kCameraTypeBonnet = 1,
    kCameraTypeChase = 2,
};

// What the player's car should show for the views that count now.
enum CarVisibility : int {
    kCarVisibilityUnchanged = 0,  // no view counts
    kCarVisibilityChassis = 1,  // the whole car
    kCarVisibilityBonnet = 2,  // only the bonnet mesh
    kCarVisibilityNone = 3,  // hidden
};

class CameraControllerManager {
public:
    typedef boost::shared_ptr<CameraController> ControllerPtr;
    typedef boost::shared_ptr<CameraControllerState> StatePtr;
    typedef orvostl::vector<StatePtr> StateList;
    // Applies a car visibility to the player's car; see SetCarVisibilityHandler.
    typedef boost::function<void(CarVisibility)> CarVisibilityHandler;

    // A weight at or below this counts as faded out.
    static constexpr float kWeightEpsilon = 0.0001f;

    // No camera, no states, the frustum of the identity matrix.
    CameraControllerManager();
    ~CameraControllerManager();

    CameraControllerManager(const CameraControllerManager&) = delete;
    CameraControllerManager& operator=(const CameraControllerManager&) = delete;

    // Stores the camera and its actor's transform (null when the actor has
    // none) and gives a camera the clip distances of the tuning table.
    void SetCameraComponent(
        const qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>& camera);
    const qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent>& GetCameraComponent() const
    {
        return m_CameraComponent;
    }

    // The user's settings read for the "HorizonTilt" and "CameraMode"
    // options; not owned, may be null (no horizon roll, the chase view).
    void SetOptions(const gamedata::Options* options) { m_Options = options; }
    // The tuning table read for clip distances and tilt scales; not owned.
    // Null (the default) reads the game's one table.
    void SetTweaks(const debug::Tweaks* tweaks) { m_Tweaks = tweaks; }

    // Every state's controller in list order, then the in-game views not
    // shown, so that a switch finds them settled.
    void UpdateControllers(const qx::Timestep& step);
    // Advances the weights, drops faded states and writes the blend into the
    // scene camera; rebuilds the frustum.
    void UpdateCompositeCamera(const qx::Timestep& step);

    // The controller alone at full weight, at once.
    void SnapTo(const ControllerPtr& controller);
    // Every other state fades out and the controller's fades in over seconds
    // (from its present weight when it is already known). With no states or
    // 0 seconds, a snap. showChassis shows the whole player car while more
    // than one view counts. A negative or non-finite time is refused.
    void CrossFadeTo(const ControllerPtr& controller, float seconds, bool showChassis);
    // As CrossFadeTo, swinging the horizontal position around centre.
    void CrossFadeToInPolar(const ControllerPtr& controller, float seconds, const Vectormath::Aos::Vector3& centre);

    // Makes the bonnet, bumper and chase views of the player's car for
    // driver and hands them to SetInGameCameras: all three follow the
    // driver's car actor, the chase view also the driver (weakly). A
    // racer's bonnet eye sits 0.12 m further forward than a cop's. A null
    // driver is refused.
    void InitializeInGameCameras(const boost::shared_ptr<const ICameraDriver>& driver, bool isCop);
    // The in-game views of the player's car (bumper 0, bonnet 1, chase 2):
    // each is told OnAdded (bonnet, bumper, chase), the in-game state is
    // appended at weight 0, and the view of the "CameraMode" option is
    // shown. None may be null (refused).
    void SetInGameCameras(const ControllerPtr& bumper, const ControllerPtr& bonnet, const ControllerPtr& chase);
    // Shows view type in the in-game state; any other value keeps the view.
    // Without in-game views only the type is stored.
    void SwitchInGameCamera(CameraType type);
    // Snap or fade to the in-game state's view; nothing before the in-game
    // views exist.
    void SnapToInGameCamera();
    void CrossFadeToInGameCamera(float seconds, bool showChassis);
    // The in-game state's controller; null before the in-game views exist.
    ControllerPtr GetCurrentInGameCamera() const;
    CameraType GetInGameCameraType() const { return m_InGameCameraType; }
    const ControllerPtr& GetBumperCamera() const { return m_BumperCamera; }
    const ControllerPtr& GetBonnetCamera() const { return m_BonnetCamera; }
    const ControllerPtr& GetChaseCamera() const { return m_ChaseCamera; }

    // Receives the visibility the views ask of the player's car; the race
    // binds it to its player driver (and keeps it safe once the driver has
    // gone). Empty by default: nothing is applied.
    void SetCarVisibilityHandler(const CarVisibilityHandler& handler) { m_CarVisibilityHandler = handler; }
    // Works out whether more than one view counts and hands the visibility
    // they want to the handler (nothing when no view counts).
    void UpdateCarVisibility();
    // The visibility UpdateCarVisibility would apply now.
    CarVisibility GetWantedCarVisibility() const;

    // Starts the screen shake with strength (metres) and seconds unless a
    // running shake's progress times its strength is at least the strength
    // asked for. Cars call it when they collide, the overdrive when it fires.
    void ApplyScreenShake(float strength, float seconds);
    const CameraShake& GetShake() const { return m_Shake; }

    // The horizon tilt fades to full (enable) or no (disable) weight over
    // seconds; 0 seconds fades at 1 per second rather than jumping. A
    // negative or non-finite time is refused.
    void EnableHorizonTilt(float seconds);
    void DisableHorizonTilt(float seconds);
    // The roll the horizon tilt gives the camera now, in radians: its angle
    // times its weight times the scale of the in-game view.
    float GetTiltRadians() const;
    // For giving the tilt its device; never null.
    const boost::shared_ptr<HorizonTilt>& GetHorizonTilt() const { return m_HorizonTilt; }

    // Appends a model drawn in camera space and makes this manager its
    // owner; the composite update places it every frame. Effects stay for
    // the manager's life. A null effect is refused.
    void AddCameraSpaceEffect(const boost::shared_ptr<CameraSpaceEffect>& effect);

    // Gives the event to the chase view and to the active state (when its
    // controller is not the chase view), and an activated gadget to
    // OnActivatePowerUp; never consumes it.
    bool OnEvent(const qx::Event& event);
    // The activated-gadget event; the manager has nothing to do with it.
    bool OnActivatePowerUp(const qx::Event& event);

    // The id of the activated-gadget event.
    static constexpr int32_t kActivatePowerUpEventId = powerups::kActivatedPowerUpEventId;

    // The composite pose before shake and roll, attached to no actor.
    qx::componentsold::transforms::TransformComponent& GetCompositeTransform() const { return *m_CompositeTransform; }
    // The final camera's six normalised planes, from the last composite update.
    const general::math::CullingFrustum& GetCullingFrustum() const { return m_Frustum; }

    const StateList& GetStates() const { return m_States; }
    // The state of controller, or null.
    StatePtr FindState(const ControllerPtr& controller) const;
    const StatePtr& GetActiveState() const { return m_ActiveState; }
    const StatePtr& GetInGameState() const { return m_InGameState; }
    // More than one state counted at the last visibility update.
    bool IsBlending() const { return m_Blending; }
    bool IsPolarBlend() const { return m_PolarBlend; }

private:
    StatePtr InternalFindOrAddState(const ControllerPtr& controller);
    bool InternalIsInGameView(const ControllerPtr& controller) const;
    // The states whose weight or target counts; chosen is the controller
    // that decides the car's visibility.
    int InternalCountViews(ControllerPtr& chosen) const;
    const debug::Tweaks& InternalGetTweaks() const;
    void InternalApplyClipDistances();
    // Steps 2 and 3 of the composite update: advances and sums the weights,
    // drops the faded states. Returns the number still active.
    int InternalUpdateWeights(const qx::Timestep& step, float& totalWeight);
    // The weighted blend of the states; false when no weight is left to
    // blend by.
    bool InternalBlend(float totalWeight, int activeCount, Vectormath::Aos::Vector3& position,
                       Vectormath::Aos::Quat& rotation, float& fovy);
    void InternalUpdateFrustum(const Vectormath::Aos::Matrix4& viewProjection);
    void InternalSetHorizonTiltTarget(float target, float seconds);
    float InternalGetTiltScale() const;

    qx::componentsold::component_ptr<qx::componentsold::cameras::CameraComponent> m_CameraComponent;
    qx::componentsold::component_ptr<qx::componentsold::transforms::TransformComponent> m_CameraTransform;
    boost::shared_ptr<qx::componentsold::transforms::TransformComponent> m_CompositeTransform;
    general::math::CullingFrustum m_Frustum;
    StateList m_States;
    StatePtr m_ActiveState;
    StatePtr m_InGameState;
    boost::shared_ptr<HorizonTilt> m_HorizonTilt;
    CameraShake m_Shake;
    orvostl::vector<boost::shared_ptr<CameraSpaceEffect>> m_CameraSpaceEffects;
    CameraType m_InGameCameraType;
    ControllerPtr m_BonnetCamera;
    ControllerPtr m_BumperCamera;
    ControllerPtr m_ChaseCamera;
    CarVisibilityHandler m_CarVisibilityHandler;
    const gamedata::Options* m_Options;
    const debug::Tweaks* m_Tweaks;
    bool m_Blending;
    bool m_ShowChassisWhileBlending;
    bool m_PolarBlend;
    Vectormath::Aos::Vector3 m_PolarCentre;
    // The last blended pose and field of view, kept for a frame in which no
    // state has weight.
    Vectormath::Aos::Vector3 m_LastPosition;
    Vectormath::Aos::Quat m_LastRotation;
    float m_LastFovy;
};

}  // namespace cameras
}  // namespace zarn
