#pragma once
// Maps world time (game-clock milliseconds) to sequence time and carries
// the blending weight of the tracks it drives.

#include <cstdint>

#include "microedition/m3g/Object3D.h"

namespace m3g {

class AnimationController : public Object3D {
public:
    AnimationController();

    // Stored only: sampling does not consult the interval.
    void SetActiveInterval(int start, int end);
    int GetActiveIntervalStart() const { return m_ActiveIntervalStart; }
    int GetActiveIntervalEnd() const { return m_ActiveIntervalEnd; }

    // Sets the reference point: sequenceTime at worldTime. Here and in
    // SetSpeed a NaN or an infinity is refused with a log line, and the
    // reference point and the speed stay as they were.
    void SetPosition(float sequenceTime, int worldTime);
    // Sequence time at a world time.
    float GetPosition(int worldTime) const;
    // Moves the reference point to worldTime first, so that the sequence
    // position does not jump when the speed changes.
    void SetSpeed(float speed, int worldTime);
    float GetSpeed() const { return m_Speed; }
    float GetReferenceSequenceTime() const { return m_ReferenceSequenceTime; }
    int GetReferenceWorldTime() const { return m_ReferenceWorldTime; }

    // A plain copy of the controller: the context is neither consulted nor
    // updated, so two requests give two copies.
    AnimationController* Duplicate(DuplicateContext* context = nullptr) const;

    Object3D* NewInstance() const override { return new AnimationController(); }
    void DuplicateTo(Object3D* copy, DuplicateContext* context) const override;
    int GetM3GUniqueClassID() const override { return kClassAnimationController; }

    // Factor applied to every sampled value; users set it directly.
    float m_Weight;

private:
    int32_t m_ActiveIntervalStart;
    int32_t m_ActiveIntervalEnd;
    float m_Speed;
    float m_ReferenceSequenceTime;
    int32_t m_ReferenceWorldTime;
};

}  // namespace m3g
