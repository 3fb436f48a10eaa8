#pragma once
// The local player's car: the driving input events (touch, tilt, on-screen
// buttons, swipes) become requests, and once per fixed step the requests
// become the six control inputs: automatic acceleration, reverse after a
// short stop, the gadget boost overriding throttle and brakes, the drift
// factor from speed and throttle, and the steering response curve with its
// dead zones and the player's tilt sensitivity. Gadget buttons go to the
// driver's gadget manager.
//
// Owner and thread: made by the race framework for the local player's
// driver; registered with the screen factory for its swipes from
// construction to destruction. Whoever registers it with a sender that
// neither owns it nor knows when it dies (the race's driving input layer)
// hands the controller the undoing (AddUnregistration), which its
// destructor runs: a controller replaced and let go is never called again.
// Game thread only: events arrive from the input layers and the screen
// factory on the game thread.
//
// PlayerCarController.cpp sits in zarn/car/driver/, above the gadgets it
// presses.

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qx/IEventListener.h"
#include "zarn/car/control/Controller.h"

namespace general {
namespace math {
class Spline2D;
}
}  // namespace general

namespace zarn {
namespace gamedata {
class Options;
}
namespace track {
class TrackPositionComponent;
}

namespace car {

class RaycastCarComponent;

class PlayerCarController : public Controller, public qx::IEventListener {
public:
    // Where the controller reads the player's options and the race's pause.
    // Empty members read the simulation host of the car's scene (no host:
    // no automatic acceleration, sensitivity 1, never paused).
    struct Services {
        const gamedata::Options* options = nullptr;
        std::function<bool()> isRacePaused;
    };

    // Steering is limited to this many degrees either way.
    static constexpr float kMaxSteeringDegrees = 30.0f;
    // Within this forward speed (m/s) the car counts as standing.
    static constexpr float kStationarySpeed = 2.0f;
    // A released handbrake fades out over 4 s.
    static constexpr float kHandbrakeFadePerMillisecond = 0.00025f;
    static constexpr float kDriftFallRatePerSecond = 2.0f;

    PlayerCarController();
    explicit PlayerCarController(const Services& services);
    ~PlayerCarController() override;

    bool OnEvent(const qx::Event& event) override;
    void Reset() override;

    // Run once, in the order added, when the controller is destroyed: each
    // takes the controller out of a sender's listeners. Empty ones are
    // ignored.
    void AddUnregistration(std::function<void()> unregister);

    // The drift factor a step aims for at a forward speed (m/s) and throttle.
    static float GetDriftTarget(float forwardSpeed, float throttle);

    // The steering input for a request in degrees.
    float AdjustSteeringAngle(float requestDegrees) const;

    // When set, an inactive controller holds the car with full brake and
    // handbrake (the end of a one-on-one chase).
    void SetHoldBrakes(bool hold) { m_HoldBrakes = hold; }
    bool IsHoldingBrakes() const { return m_HoldBrakes; }

    float GetThrottleRequest() const { return m_ThrottleRequest; }
    float GetBrakeRequest() const { return m_BrakeRequest; }
    float GetHandbrakeRequest() const { return m_HandbrakeRequest; }
    float GetSteeringRequest() const { return m_SteeringRequest; }
    float GetStationaryTime() const { return m_StationaryTime; }
    float GetDriftFactor() const { return m_DriftFactor; }

protected:
    void OnUpdate(const qx::Timestep& step) override;
    void OnSetVehicle() override;
    void OnSetTrackComponent() override {}

private:
    bool InternalHandleDriving(const qx::Event& event);
    bool InternalHandleSwipe(const qx::Event& event);
    bool InternalHandleGadget(const qx::Event& event);
    bool InternalIsRacePaused() const;
    const gamedata::Options* InternalOptions() const;
    bool InternalAutoAccelerate() const;
    float InternalTiltSensitivity() const;
    // Police cars boost with nitro, racers with overdrive.
    bool InternalBoostIsNitro() const;

    Services m_Services;
    float m_ThrottleRequest;
    float m_BrakeRequest;
    float m_HandbrakeRequest;
    float m_StationaryTime;
    float m_SteeringRequest;
    boost::shared_ptr<general::math::Spline2D> m_SteeringCurve;
    boost::shared_ptr<general::math::Spline2D> m_DriftSteeringCurve;
    qx::componentsold::component_ptr<RaycastCarComponent> m_Car;
    qx::componentsold::component_ptr<track::TrackPositionComponent> m_TrackPosition;
    float m_DriftFactor;
    float m_DriftTarget;
    float m_DriftFallRate;
    bool m_HoldBrakes;
    std::vector<std::function<void()>> m_Unregistrations;
};

}  // namespace car
}  // namespace zarn
