#pragma once
// The police helicopter of the chase races. It takes no part in physics: it
// flies along the track by its own track position at a height above the
// ground that depends on what it is doing, smooths every movement through
// filters, banks towards where it moves, spins its two rotors from their
// clip and, when the event allows it, swings its searchlight onto the car it
// chases.
//
// A small state machine takes it from patrolling over its police car
// (Patrol) down to a low hover ahead of the cop (Descend, Hover), over to
// the target (Approach) and on ahead of it on the far side of the road
// (Lead), and back to Patrol when the chase leaves its in-race state or the
// target is wrecked. Over or near a "NoChopper" piece, or off the track, it
// stays 40 m up and gives up the low states.
//
// Threads: made by the scene deserializer on the event loader's task (its
// wander generator seeded from the clock, then from the race's seed source
// by the loader, SeedWander); the
// chase mode sets its drivers and the searchlight switch before the actor
// joins the scene; from then on everything runs on the game thread inside
// the frame update of its update layer.
//
// Owner: the helicopter's actor owns it. The drivers are referenced weakly,
// the race component and the parts of its own prefab through component
// pointers (the scene owns those actors).

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/components/UpdateComponent.h"
#include "general/math/SignalFilter.h"
#include "qx/componentsold/Actor.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/common/RandomLinearCongruential.h"
#include "zarn/track/TrackSplineCoordinate.h"

namespace qx {
namespace componentsold {
namespace m3g {
class GroupComponent;
class MeshComponent;
}  // namespace m3g
}  // namespace componentsold
}  // namespace qx

namespace zarn {
namespace cameras {
class CameraControllerManager;
}
namespace car {
class RaycastDriver;
}
namespace track {
class TrackComponent;
class TrackPositionComponent;
}  // namespace track

namespace objects {

class IChopperRace;

class ChopperComponent : public general::components::UpdateComponent {
public:
    enum State {
        kPatrol = 0,
        kDescend = 1,
        kHover = 2,
        kApproach = 3,
        kLead = 4,
    };

    // Climb and descent limits of the vertical speed, m/s.
    static constexpr float MINIMUM_VERTICAL_VELOCITY = -15.0f;
    static constexpr float MAXIMUM_VERTICAL_VELOCITY = 10.0f;
    // Height above the ground wherever a low helicopter is not allowed, m.
    static constexpr float kNoChopperHeight = 40.0f;
    // How far around the helicopter a "NoChopper" piece still counts, m.
    static constexpr float kNoChopperLookAhead = 60.0f;
    // Horizontal speed limit while not climbing, m/s.
    static constexpr float kMaximumHorizontalSpeed = 100.0f;
    // Below this horizontal speed the helicopter keeps its rotation, m/s.
    static constexpr float kMinimumTiltSpeed = 0.5f;
    // Bank angle per m/s of horizontal speed: 45 degrees at 100 m/s.
    static constexpr float kTiltRadiansPerSpeed = 0.007853982f;
    // A yaw target this far from zero has lost every digit that matters
    // (and used to make the whole-turn loop run for ever): it is refused.
    static constexpr double kMaximumYawRadians = 1.0e6;

    static constexpr int kSpeedFilterMilliseconds = 2000;
    static constexpr int kYawFilterMilliseconds = 3000;
    // The wander is drawn again this often, ms.
    static constexpr int32_t kWanderMilliseconds = 500;
    static constexpr float kWanderOffsetRange = 4.0f;
    static constexpr float kWanderHeightRange = 1.0f;

    // Hover lasts this long before the approach, s.
    static constexpr float kHoverSeconds = 2.0f;
    // Descend and Hover fly this far ahead of the cop, m.
    static constexpr float kAheadOfCop = 20.0f;
    // Lead flies this far ahead of the player, or of another target, m.
    static constexpr float kAheadOfPlayer = 30.0f;
    static constexpr float kAheadOfTarget = 20.0f;
    // Ground samples this far ahead along the track, m.
    static constexpr float kGroundLookAhead = 15.0f;

    static const wchar_t* const kSearchlightPath;  // "chopper/MESH_searchlight_add/mesh"
    static const wchar_t* const kMainRotorPath;    // "chopper/MESH_main_rotor"
    static const wchar_t* const kRearRotorPath;    // "chopper/MESH_rear_rotor"
    static const wchar_t* const kMainRotorMeshPath;  // "chopper/MESH_main_rotor/mesh"
    static const wchar_t* const kRearRotorMeshPath;  // "chopper/MESH_rear_rotor/mesh"

    // What the helicopter reaches outside its prefab: the race component
    // and the camera manager of the race being played. A test hands in its
    // own; an empty one asks the simulation host of the helicopter's scene.
    struct Services {
        boost::function<IChopperRace*()> m_GetRaceComponent;
        boost::function<boost::shared_ptr<cameras::CameraControllerManager>()> m_GetCameraControllerManager;
    };

    ChopperComponent();
    explicit ChopperComponent(const qx::String& layerName);
    ~ChopperComponent() override;

    // Seeds the wander generator afresh: the one who builds the helicopter
    // for a race gives a seed from the race's source.
    void SeedWander(uint32_t seed) { m_Random.Seed(seed); }

    // "ChopperComponent", registered under the update component's type.
    static const qx::componentsold::ComponentType* Type();
    const qx::componentsold::ComponentType* GetType() const override;
    static qx::componentsold::component_ptr<qx::componentsold::Component> Create();
    // "LayerName" (wide string, default empty) as the update layer.
    static void Deserialize(const qx::componentsold::component_ptr<qx::componentsold::Component>& component,
                            const qx::serialization::Object& record,
                            qx::componentsold::SceneDeserializer& deserializer);

    // Takes the track position, switches the searchlight on or off (off:
    // its mesh gets a fog of density 0) and finds the rotors. Without a
    // track position the helicopter stays inert, with a log line; missing
    // searchlight or rotor actors leave only those parts inert.
    void OnActorAddedToScene(qx::componentsold::Scene* scene) override;

    void SetServices(const Services& services) { m_Services = services; }

    // Before the actor joins the scene.
    void SetSpotlightEnabled(bool enabled) { m_SearchlightEnabled = enabled; }
    bool IsSpotlightEnabled() const { return m_SearchlightEnabled; }
    // Weak references. A driver given while the helicopter's track position
    // has no track lends it its track and that track's first path (at once,
    // or when the actor joins the scene).
    void SetCopDriver(const boost::shared_ptr<car::RaycastDriver>& cop);
    void SetTargetDriver(const boost::shared_ptr<car::RaycastDriver>& target);
    boost::shared_ptr<car::RaycastDriver> GetCopDriver() const { return m_Cop.lock(); }
    boost::shared_ptr<car::RaycastDriver> GetTargetDriver() const { return m_Target.lock(); }
    // Back to Patrol; the next update places the helicopter at once.
    void ResetChopper();

    void Update(const qx::Timestep& step) override;

    // The yaw target moved by whole turns to within half a turn of the
    // filtered yaw, in one step. False, with out untouched, when the target
    // or the result is not finite or lies beyond kMaximumYawRadians.
    static bool WrapYawTarget(double target, double filtered, float& out);

    // What the update works on, for the race's other parts and for tests.
    State GetState() const { return m_State; }
    float GetStateTime() const { return m_StateTime; }
    float GetFlightHeight() const { return m_FlightHeight; }
    float GetWanderAmplitude() const { return m_WanderAmplitude; }
    float GetWanderOffset() const { return m_WanderOffset; }
    float GetWanderHeight() const { return m_WanderHeight; }
    bool IsInNoChopperZone() const { return m_NoChopperZone; }
    bool IsResetPending() const { return m_ResetPending; }
    float GetRotorTime() const { return m_RotorTime; }
    const track::TrackSplineCoordinate& GetDesiredCoordinate() const { return m_DesiredCoordinate; }
    const SignalFilter& GetForwardSpeedFilter() const { return m_ForwardSpeed; }
    const SignalFilter& GetLateralSpeedFilter() const { return m_LateralSpeed; }
    const SignalFilter& GetVerticalSpeedFilter() const { return m_VerticalSpeed; }
    SignalFilter& GetYawFilter() { return m_Yaw; }
    const qx::componentsold::component_ptr<track::TrackPositionComponent>& GetTrackPosition() const
    {
        return m_TrackPosition;
    }
    // The race when it is a police chase, else null.
    IChopperRace* GetInterceptor() const { return m_Interceptor; }

    // The wanted height of the current state: the ground (the higher of the
    // point below and the point 15 m ahead) plus the wander plus the flight
    // height, or 40 m in the no-chopper zone.
    float GetDesiredPositionY() const;

private:
    void InternalSetState(State state);
    void InternalUseDriverTrack(const boost::shared_ptr<car::RaycastDriver>& driver);
    const track::TrackComponent* InternalTrack() const;
    bool InternalOnTrack() const;
    float InternalWorldHeight() const;
    float InternalSignedPathDistance(float from, float to) const;

    void SnapToDesiredPosition();
    void UpdatePositionAndOrientation(int32_t milliseconds);
    void UpdateControlsTarget();
    void UpdateAIDesiredPositionAhead(const boost::shared_ptr<car::RaycastDriver>& target);
    void UpdateSpotlight();
    void UpdateAIState();
    void UpdateOverhang();
    void UpdateAIDesiredRotationSplineAngled(const boost::shared_ptr<car::RaycastDriver>& driver);
    void UpdateAIDesiredRotationSpline(const boost::shared_ptr<car::RaycastDriver>& driver);
    void UpdateAIDesiredPosition(int32_t milliseconds);
    void InternalSetYawTarget(double target);
    static void UpdateGroup(const qx::componentsold::component_ptr<qx::componentsold::m3g::GroupComponent>& group,
                            const qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent>& mesh,
                            int time);

    Services m_Services;
    Orvo::StdC::RandomLinearCongruential m_Random;
    boost::weak_ptr<cameras::CameraControllerManager> m_CameraManager;
    State m_State = kPatrol;
    float m_StateTime = 0.0f;
    IChopperRace* m_Race = nullptr;
    IChopperRace* m_Interceptor = nullptr;
    bool m_ResetPending = false;
    bool m_SearchlightEnabled = false;
    boost::shared_ptr<qx::componentsold::Actor> m_Searchlight;
    qx::componentsold::component_ptr<qx::componentsold::m3g::GroupComponent> m_MainRotorGroup;
    qx::componentsold::component_ptr<qx::componentsold::m3g::GroupComponent> m_RearRotorGroup;
    qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> m_MainRotorMesh;
    qx::componentsold::component_ptr<qx::componentsold::m3g::MeshComponent> m_RearRotorMesh;
    float m_RotorTime = 0.0f;
    boost::weak_ptr<car::RaycastDriver> m_Target;
    boost::weak_ptr<car::RaycastDriver> m_Cop;
    qx::componentsold::component_ptr<track::TrackPositionComponent> m_TrackPosition;
    // The track lent by a driver; the track position holds only its search.
    qx::componentsold::component_ptr<track::TrackComponent> m_Track;
    float m_WanderAmplitude = 1.0f;
    int32_t m_WanderTimer = -1;
    float m_WanderOffset = 0.0f;
    float m_WanderHeight = 0.0f;
    track::TrackSplineCoordinate m_DesiredCoordinate;
    float m_FlightHeight = kNoChopperHeight;
    SignalFilter m_ForwardSpeed;
    SignalFilter m_LateralSpeed;
    SignalFilter m_VerticalSpeed;
    SignalFilter m_Yaw;
    bool m_NoChopperZone = false;
    // The last yaw target was refused (and logged).
    bool m_YawRefused = false;
};

}  // namespace objects
}  // namespace zarn
