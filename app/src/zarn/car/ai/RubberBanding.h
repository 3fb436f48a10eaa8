#pragma once
// Keeps computer cars near the player. RubberBandingController turns an AI
// racer's signed distance to its rubber-banding target into a speed factor
// that its controller adds to full throttle; CopAIRubberBanding turns the
// distance between a police car and where its manoeuvre wants it into
// throttle and brake positions.
//
// Plain values held inside their controller: no references, no
// allocation. Game thread only (they read the tuning values).

namespace zarn {
namespace car {

// Ramps from 0 at lo to 1 at hi, clamped. Tuning may make the two ends
// equal: the ramp is then a step, 0 below and 1 from the end up, never a
// division by zero.
float RampBetween(float value, float lo, float hi);

class RubberBandingController {
public:
    // Difficulty 0: every value at its Easy setting.
    RubberBandingController();

    // Not clamped: each value is Easy + d x (Hard - Easy).
    void SetDifficulty(float difficulty);
    float GetDifficulty() const { return m_Difficulty; }

    // Positive speeds the car up, negative slows it down; distance (m) is
    // positive when the target is ahead.
    float GetSpeedFactor(float distance) const;

    float GetRelaxSpeedMin() const { return m_RelaxSpeedMin; }
    float GetRelaxSpeedMax() const { return m_RelaxSpeedMax; }
    float GetRelaxDistanceMin() const { return m_RelaxDistanceMin; }
    float GetRelaxDistanceMax() const { return m_RelaxDistanceMax; }
    float GetPanicSpeedMin() const { return m_PanicSpeedMin; }
    float GetPanicSpeedMax() const { return m_PanicSpeedMax; }
    float GetPanicDistanceMin() const { return m_PanicDistanceMin; }
    float GetPanicDistanceMax() const { return m_PanicDistanceMax; }

private:
    float m_Difficulty;
    float m_RelaxSpeedMin;
    float m_RelaxSpeedMax;
    float m_RelaxDistanceMin;
    float m_RelaxDistanceMax;
    float m_PanicSpeedMin;
    float m_PanicSpeedMax;
    float m_PanicDistanceMin;
    float m_PanicDistanceMax;
};

class CopAIRubberBanding {
public:
    static constexpr float kNearDistanceMetres = 20.0f;
    static constexpr float kFarAheadSpeedDropMetresPerSecond = 10.0f;
    static constexpr float kAheadRampMetresPerSecond = 10.0f;
    static constexpr float kFarBehindSpeedGainMetresPerSecond = 20.0f;
    static constexpr float kBehindRampMetresPerSecond = 10.0f;
    static constexpr float kThrottleCeiling = 2.0f;
    // Further ahead than this the police car is asked to stop.
    static constexpr float kStopAheadMetres = 300.0f;

    CopAIRubberBanding();

    // distance (m) is positive when the police car is ahead of where it
    // wants to be; speeds in m/s. Writes both outputs.
    void CalculateInputs(float distance, float targetSpeed, bool targetBoosting, float ownSpeed, float& throttle,
                         float& brake) const;

private:
    float m_NearDistance;
    float m_FarAheadSpeedDrop;
    float m_AheadRamp;
    float m_FarBehindSpeedGain;
    float m_BehindRamp;
    float m_ThrottleCeiling;
};

}  // namespace car
}  // namespace zarn
