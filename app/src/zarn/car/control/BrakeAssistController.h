#pragma once
// Brakes a car ahead of bends: the AI controller's braking help. It looks
// ahead along the track by the distance the car covers in the look-ahead
// time, works out the speed the bend there allows, and brakes when the
// car would still be faster on arrival. A plain object made by the AI
// controller, which feeds GetCurrentBrake into the brake input after each
// Update. Game thread only.

#include "qx/Timestep.h"
#include "qx/componentsold/ComponentPtr.h"
#include "zarn/car/control/SteeringAssistController.h"

namespace zarn {
namespace car {

class BrakeAssistController {
public:
    typedef SteeringAssistController::CarPtr CarPtr;
    typedef SteeringAssistController::TrackPositionPtr TrackPositionPtr;
    typedef SteeringAssistController::TrackDirection TrackDirection;

    // The brake rises at this rate (per second) once a bend needs it.
    static constexpr float kBrakeRatePerSecond = 2.0f;

    BrakeAssistController(const CarPtr& car, const TrackPositionPtr& trackPosition, TrackDirection direction);

    void Update(const qx::Timestep& step);

    float GetCurrentBrake() const { return m_CurrentBrake; }
    float GetTargetBrake() const { return m_TargetBrake; }
    // -1 until the first update reads the engine's scaled maximum speed.
    float GetMaxSpeed() const { return m_MaxSpeed; }
    // A limit of the caller's (an AI car pulling over); the first update
    // keeps it.
    void SetMaxSpeed(float speed) { m_MaxSpeed = speed; }
    // Scales the bend speed; the AI sets it between "AI/Brake Assist min
    // Scale" and "AI/Brake Assist max Scale".
    void SetCorneringFactor(float factor) { m_CorneringFactor = factor; }
    float GetCorneringFactor() const { return m_CorneringFactor; }
    // The speed the car will have after the look-ahead time at speed v,
    // against its drag and rolling resistance.
    float PredictSpeed(float v) const;

private:
    void InternalRelease();

    float m_MaxSpeed;
    float m_CurrentBrake;
    float m_TargetBrake;
    float m_BrakeRate;
    CarPtr m_Car;
    TrackPositionPtr m_TrackPosition;
    TrackDirection m_Direction;
    float m_CorneringFactor;
};

}  // namespace car
}  // namespace zarn
