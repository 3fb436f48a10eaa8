#pragma once
// The police EMP (id 6): on activation it picks the nearest car, preferably
// one ahead (traffic included), and locks on over a fixed time in a fixed
// number of steps, drawing a camera-facing lock-on frame that travels from
// the police car to the target: green while the target is inside the lock
// zone, red while it is not. Only the lock state when the last step
// completes decides: in lock the target is hit (gadgets disabled, engine
// crippled) and a blast model plays on it ("ACTIVATE" -> "ACTIVE" for the
// blast time -> "DEACTIVATE", whose "EndDeactivate" hides it); out of lock
// the target has evaded.
//
//   blast model  "/published/models/cars/fx_emp.m3g"
//   frame image  "fx/texture_hud_emp_frame.m3g"
//
// Lock zone: the main-path distance between the cars (measured the short
// way round a looped track) is above 0 and below the lock range, and the
// target lies within the lock cone in front of the police car.
//
// Game thread only, from the owner's fixed step.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/animation/AnimPlayer3D.h"
#include "microedition/ReferenceCountedPointer.h"
#include "vectormath/Matrix4.h"
#include "zarn/powerups/PowerUp.h"

class Model;

namespace m3g {
class Mesh;
}

namespace zarn {
namespace powerups {

class EMPPowerUp : public PowerUp, public AnimPlayer3D::TriggerListener {
public:
    static const wchar_t* const kBlastModelFile;  // "/published/models/cars/fx_emp.m3g"
    static const wchar_t* const kFrameImage;      // "fx/texture_hud_emp_frame.m3g"
    static const wchar_t* const kLockColour;      // "UI_GREEN"
    static const wchar_t* const kOutOfLockColour;  // "UI_RED"

    static constexpr float kDefaultLockRange = 75.0f;  // metres of main path
    static constexpr float kAILockRange = 40.0f;       // "PowerUps/AI EMP Range"
    static constexpr float kLockConeCosine = 0.5f;
    static constexpr uint32_t kTotalLockTimeMs = 3000;
    static constexpr uint32_t kLockSteps = 4;
    static constexpr float kFrameSize = 3.0f;          // full width, metres
    static constexpr float kStartHeight = 1.0f;        // above the owner's car
    static constexpr float kMarkerSizeFactor = 0.9f;
    static constexpr float kCursorTravelShare = 0.5f;  // of the distance
    static constexpr float kCursorMoveOnShare = 0.75f;  // of a step
    static constexpr float kCursorGrowthPerMetre = 0.018f;
    static constexpr float kTargetFrameGrowthPerMetre = 0.025f;
    static constexpr float kMarkerGrowthPerMetre = 0.018f;
    static constexpr float kBlastGrowthPerMetre = 0.025f;
    static constexpr float kBlastActiveSeconds = 4.0f;
    static constexpr float kDisableSeconds = 4.0f;  // "PowerUps/EMP Disable Time"
    static constexpr int kFrameVertexCount = 12;
    // A lock line shorter than this has no direction: the frame keeps its
    // last placement for the step.
    static constexpr float kMinFrameDistance = 1e-4f;

    enum class Phase {
        kIdle,     // neither locking nor blasting
        kLocking,  // active: the frame is shown and the steps count
        kBlast,    // the blast model plays on the last target
    };

    EMPPowerUp();
    ~EMPPowerUp() override;

    // Words 1 to 3 of the record: blast time, steps done, time in step.
    void PrepareUpdate(multiplayer::PowerupUpdate& update) const override;
    // Received values are clamped: steps to the step count, time in step to
    // the step time, a blast time that is not finite or negative is refused.
    void ApplyUpdate(const multiplayer::PowerupUpdate& update) override;
    void PlayChargedVO() override;
    void PlayActivatedVO() override;
    void Cancel() override;
    // The current target leaving the race recharges the EMP from the start.
    void OnTargetEliminated(car::Driver* driver) override;
    void OnAnimTrigger(const qx::String& name, AnimPlayer3D* player) override;

    // Places the frame's twelve vertices for the lock's current step.
    void UpdateLockOnMeshVertices(const qx::Timestep& step);
    // "UI_RED" out of lock, "UI_GREEN" in lock.
    void UpdateLockOnMeshColours();
    // "emp/" + line on the owner's sound component.
    void PlayVO(const char* line, int priority);

    Phase GetPhase() const;
    // Null when the activation found no car; the jammer reads it.
    car::Driver* GetTarget() const override { return m_Target; }
    bool IsOutOfLock() const { return m_OutOfLock; }
    float GetLockRange() const { return m_LockRange; }
    // Not finite or not above 0 is refused with a log line.
    void SetLockRange(float metres);
    // The lock time and its step count for the next activation (tuning;
    // the defaults are kTotalLockTimeMs and kLockSteps). A count of 0 is
    // taken as 1 step.
    void SetLockTiming(uint32_t totalMs, uint32_t steps);
    uint32_t GetStepsDone() const { return m_StepsDone; }
    uint32_t GetStepCount() const { return m_StepCount; }
    uint32_t GetTimeInStep() const { return m_TimeInStep; }
    uint32_t GetStepTime() const { return m_StepTime; }
    float GetBlastTime() const { return m_BlastTime; }
    const boost::shared_ptr<Model>& GetBlastModel() const { return m_BlastModel; }
    const midp::ReferenceCountedPointer<m3g::Mesh>& GetFrameMesh() const { return m_FrameMesh; }
    const float* GetFramePositions() const { return m_FramePositions; }
    const uint32_t* GetFrameColours() const { return m_FrameColours; }

protected:
    bool OnUpdateActive(const qx::Timestep& step) override;
    void OnUpdateInactive(const qx::Timestep& step) override;
    void OnActivate() override;
    void OnDeactivate() override;

private:
    void InternalBuildFrameMesh();
    void InternalTestLock();
    void InternalUpdateFrame(const qx::Timestep& step);
    void InternalShowBlast(bool shown);

    car::Driver* m_Target = nullptr;
    Vectormath::Aos::Matrix4 m_OwnTransform = Vectormath::Aos::Matrix4::identity();
    boost::shared_ptr<Model> m_BlastModel;
    float m_BlastTime = 0.0f;
    float m_FramePositions[kFrameVertexCount * 3] = {};
    uint32_t m_FrameColours[kFrameVertexCount] = {};
    midp::ReferenceCountedPointer<m3g::Mesh> m_FrameMesh;
    float m_LockRange = kDefaultLockRange;
    uint32_t m_TotalLockTime = kTotalLockTimeMs;
    uint32_t m_LockSteps = kLockSteps;
    uint32_t m_StepsDone = 0;
    uint32_t m_StepCount = kLockSteps;
    uint32_t m_TimeInStep = 0;
    uint32_t m_StepTime = kTotalLockTimeMs / kLockSteps;
    bool m_OutOfLock = false;
    bool m_BlastAdded = false;
};

}  // namespace powerups
}  // namespace zarn
