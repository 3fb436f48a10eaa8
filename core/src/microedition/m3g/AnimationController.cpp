/*
 * Maps world time to sequence time along a straight line, given by a reference pair of times and a
 * speed. SetPosition moves the pair, SetSpeed changes the slope and GetPosition evaluates the
 * line. The weight and the active interval play no part in that mapping.
 */
#include "microedition/m3g/AnimationController.h"

#include "qx/log/Guard.h"

namespace m3g {

// With these defaults sequence time equals world time.
AnimationController::AnimationController()
    : m_Weight(1.0f), m_ActiveIntervalStart(0), m_ActiveIntervalEnd(0), m_Speed(1.0f),
      m_ReferenceSequenceTime(0.0f), m_ReferenceWorldTime(0)
{
}

void AnimationController::SetActiveInterval(int start, int end)
{
    m_ActiveIntervalStart = start;
    m_ActiveIntervalEnd = end;
}

void AnimationController::SetPosition(float sequenceTime, int worldTime)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, sequenceTime);
    m_ReferenceSequenceTime = sequenceTime;
    m_ReferenceWorldTime = worldTime;
}

float AnimationController::GetPosition(int worldTime) const
{
    // The difference is taken in integers (wide enough that far-apart
    // times cannot overflow), then scaled as a float.
    const int64_t elapsed = static_cast<int64_t>(worldTime) - m_ReferenceWorldTime;
    // With sequence time 100 at world time 1000 and speed 2, world time 1050 gives 100 + 50 * 2 =
    // 200.
    return m_ReferenceSequenceTime + static_cast<float>(elapsed) * m_Speed;
}

void AnimationController::SetSpeed(float speed, int worldTime)
{
    QX_FAIL_NOT_FINITE(qx::log::warn, speed);
    // Must run while the old speed and reference world time still stand: it makes the current
    // position the new reference, so a change of speed causes no jump.
    m_ReferenceSequenceTime = GetPosition(worldTime);
    m_ReferenceWorldTime = worldTime;
    m_Speed = speed;
}

void AnimationController::DuplicateTo(Object3D* copy, DuplicateContext* context) const
{
    Object3D::DuplicateTo(copy, context);
    // The cast is unchecked, so copy must be an AnimationController.
    AnimationController* target = static_cast<AnimationController*>(copy);
    target->m_ActiveIntervalStart = m_ActiveIntervalStart;
    target->m_ActiveIntervalEnd = m_ActiveIntervalEnd;
    target->m_Weight = m_Weight;
    target->m_Speed = m_Speed;
    target->m_ReferenceSequenceTime = m_ReferenceSequenceTime;
    target->m_ReferenceWorldTime = m_ReferenceWorldTime;
}

AnimationController* AnimationController::Duplicate(DuplicateContext* context) const
{
    AnimationController* copy = new AnimationController();
    DuplicateTo(copy, context);
    return copy;
}

}  // namespace m3g
