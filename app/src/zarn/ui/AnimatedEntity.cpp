/*
 * The setters for slide, alpha and scale arm interpolators with a start, an end and a duration,
 * and put the start on the entity at once; Update then advances them by the frame's step and
 * writes the eased values back. The delay gates all the rest. After it comes alpha, because a
 * blink's alpha decides whether the offsets may move, then the offsets, the scale and the
 * completion test. m_Done latches the first finish and ends the work of an animator without the
 * loop bit, while m_CycleComplete marks a finished cycle and lets a looping one be re-armed.
 */
#include "zarn/ui/AnimatedEntity.h"

#include <climits>
#include <cmath>

#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "zarn/debug/Tweaks.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace {

// Leaves out the scale and loop bits, so that SetTransitionFlags can take the lowest bit without
// mistaking either for an alpha mode.
constexpr TransitionFlags kAlphaModeBits =
    kTransitionHidden | kTransitionOpaque | kTransitionFadeIn | kTransitionFadeOut | kTransitionBlink;
constexpr double kAnimatedEntityTwoPi = 6.283185307179586;

// One row a slide type: the moving axis, from and to.
struct SlideRow {
    bool horizontal;
    float from;
    float to;
};

// SetTransitionType indexes this table with the type itself, so the rows must keep the enum's
// order and the range check there must end at the last row. The axis a row does not name is held
// at 0.
const SlideRow kSlideRows[] = {
    {true, 0.0f, 0.0f},    // 0: no slide (both axes still)
    {true, -1.0f, 0.0f},   // 1: in from the left
    {true, 1.0f, 0.0f},    // 2: in from the right
    {false, 1.0f, 0.0f},   // 3: in from below
    {false, -1.0f, 0.0f},  // 4: in from above
    {true, 0.0f, -1.0f},   // 5: out to the left
    {true, 0.0f, 1.0f},    // 6: out to the right
    {false, 0.0f, 1.0f},   // 7: out downwards
    {false, 0.0f, -1.0f},  // 8: out upwards
};

// Truncates, so 499.9 gives 499. The finite test is needed beside the sign test because a NaN
// compares false with everything and would reach the cast.
int32_t InternalMilliseconds(double value, const char* what)
{
    QX_FAIL_COND_V(!std::isfinite(value) || value < 0.0, g_UIWarn, 0,
                   "screens: " << what << " of " << value << " ms refused; none used");
    // Converting a double beyond the range of int is undefined, so large values stop here.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int32_t>(value);
}

}  // namespace

int32_t AnimatedEntity::GetTransitionTimeMilliseconds()
{
    // Read afresh on each call: a changed tuning value reaches whatever is armed next, while
    // running interpolators keep the duration they were given.
    return InternalMilliseconds(debug::Tweaks::GetInstance()->m_UITransitionTimeMS, "a transition time");
}

int32_t AnimatedEntity::GetTransitionUnitMilliseconds(float units)
{
    // T is already whole milliseconds here: with T at 500, 0.5 units make 250 ms.
    const float product = units * static_cast<float>(GetTransitionTimeMilliseconds());
    return InternalMilliseconds(product, "a transition delay");
}

AnimatedEntity::AnimatedEntity(const boost::shared_ptr<qx::layout::Entity>& entity,
                               const qx::BaseRectangle<float>& rect)
    : m_Entity(entity), m_Rect(rect)
{
}

AnimatedEntity::~AnimatedEntity()
{
    InternalRestPose();
}

// Update uses the returned leftover to start a blink's slide within the frame. With 240 of 250 ms
// elapsed, a step of 16 stops at 250 and returns 6; an interpolator that had already ended returns
// the whole step.
int32_t AnimatedEntity::InternalAdvance(Interpolator<float>& value, int32_t step)
{
    if (step <= 0)
        return 0;
    // The sum is 64-bit because a repeating pulse's elapsed time may stand near INT_MAX.
    const int64_t elapsed = static_cast<int64_t>(value.elapsed) + step;
    // A repeating pulse takes its phase from elapsed time over duration, so holding it at the end
    // would freeze it. It reports no leftover.
    if (value.type == kRepeatingCosinePulse) {
        value.elapsed = elapsed > INT_MAX ? INT_MAX : static_cast<int32_t>(elapsed);
        return 0;
    }
    if (elapsed <= value.duration) {
        value.elapsed = static_cast<int32_t>(elapsed);
        return 0;
    }
    const int32_t before = value.elapsed;
    value.elapsed = value.duration;
    return before >= value.duration ? step : static_cast<int32_t>(elapsed - value.duration);
}

// A duration of 0 counts as finished as soon as it is armed, so constant values never delay
// completion. A repeating pulse counts as finished from the end of its first period, although its
// value keeps changing.
bool AnimatedEntity::InternalFinished(const Interpolator<float>& value)
{
    return value.elapsed >= value.duration;
}

float AnimatedEntity::InternalValue(const Interpolator<float>& value)
{
    // Gives the exact end value without rounding, and keeps a zero duration out of the division
    // below.
    if (value.elapsed == value.duration || value.duration == 0)
        return value.to;
    const float t = static_cast<float>(value.elapsed) / static_cast<float>(value.duration);
    float eased;
    // Both pulses begin and end at the "to" value and touch "from" halfway: t = 0 gives a fraction
    // of 1, t = 0.5 gives 0, t = 1 gives 1 again.
    if (value.type == kCosinePulse || value.type == kRepeatingCosinePulse) {
        eased = static_cast<float>((std::cos(kAnimatedEntityTwoPi * t) + 1.0) * 0.5);
        eased = eased < 0.0f ? 0.0f : (eased > 1.0f ? 1.0f : eased);
    } else {
        eased = GetEasedFraction(value.type, t);
    }
    return value.from + eased * (value.to - value.from);
}

// The ends are passed by value, so an interpolator can be re-armed with its own from and to, as
// InternalRestartCycle does.
void AnimatedEntity::InternalArm(Interpolator<float>& value, float from, float to, int32_t duration,
                                 InterpolationType easing)
{
    value.from = from;
    value.to = to;
    value.elapsed = 0;
    value.duration = duration;
    value.type = easing;
}

void AnimatedEntity::InternalApplyOffset(float x, float y)
{
    if (m_Entity)
        m_Entity->SetAnchorOffset(x, y);
}

void AnimatedEntity::InternalApplyScale(float x, float y)
{
    if (!m_Entity)
        return;
    m_Entity->scaleX = x;
    m_Entity->scaleY = y;
    m_Entity->transformed = true;
}

void AnimatedEntity::InternalRestPose()
{
    if (!m_Entity)
        return;
    m_Entity->SetAnchorOffset(0.0f, 0.0f);
    m_Entity->scaleX = 1.0f;
    m_Entity->scaleY = 1.0f;
    SetAlphaFactor(1.0f);
}

void AnimatedEntity::Reset()
{
    // The interpolators keep their elapsed time, so a finished animator that is not re-armed
    // writes its end values again and finishes on its next Update. A looping one keeps m_Done,
    // which does not stop its updates.
    if ((m_TransitionFlags & kTransitionLoop) == 0)
        m_Done = 0.0f;
    InternalRestPose();
}

void AnimatedEntity::SetTransitionType(TransitionType type)
{
    m_TransitionType = type;
    if (!m_Entity)
        return;
    if (type < kNoSlide || type > kSlideOutUpwards)
        return;  // 9 and above: as SetTargetPosition left them
    const SlideRow& row = kSlideRows[type];
    // With no slide, a duration of 0 lets the offsets count as finished at once instead of holding
    // up completion for T.
    const int32_t duration = type == kNoSlide ? 0 : GetTransitionTimeMilliseconds();
    Interpolator<float>& moving = row.horizontal ? m_OffsetX : m_OffsetY;
    Interpolator<float>& still = row.horizontal ? m_OffsetY : m_OffsetX;
    InternalArm(moving, row.from, row.to, duration, kSmoothstep);
    InternalArm(still, 0.0f, 0.0f, 0, kSmoothstep);
    InternalApplyOffset(InternalValue(m_OffsetX), InternalValue(m_OffsetY));
}

void AnimatedEntity::SetTransitionFlags(TransitionFlags flags, InterpolationType easing)
{
    m_TransitionFlags = flags;
    // A constant 1 is the starting point, and it stands for the opaque mode and for flags without
    // an alpha mode.
    InternalArm(m_Alpha, 1.0f, 1.0f, 0, easing);
    const TransitionFlags mode = flags & kAlphaModeBits;
    // Isolates the lowest set bit: for 0x0C, fade in and fade out together, 0x0C & -0x0C is 0x04,
    // so the fade-in wins. No mode bit gives 0, which takes the default case.
    const TransitionFlags lowest = mode & -mode;
    const int32_t time = GetTransitionTimeMilliseconds();
    // An entity re-armed after a blink slides again: only the blink holds
    // the offsets until the entity is fully visible.
    m_MoveEnabled = lowest != kTransitionBlink;
    switch (lowest) {
    case kTransitionHidden:
        InternalArm(m_Alpha, 0.0f, 0.0f, 0, easing);
        break;
    case kTransitionOpaque:
        break;
    case kTransitionFadeIn:
        InternalArm(m_Alpha, 0.0f, 1.0f, time, easing);
        break;
    case kTransitionFadeOut:
        InternalArm(m_Alpha, 1.0f, 0.0f, time, easing);
        break;
    case kTransitionBlink:
        InternalArm(m_Alpha, 0.0f, 1.0f, static_cast<int32_t>(time * 0.5), easing);
        break;
    default:
        break;
    }
    // Update returns before touching alpha while the delay runs, so the value written here is what
    // shows through the whole delay.
    SetAlphaFactor(InternalValue(m_Alpha));
}

void AnimatedEntity::SetInitialDelay(float units)
{
    // Update asks only whether this has finished, so its value and easing do not affect the
    // entity.
    InternalArm(m_Delay, 0.0f, 1.0f, GetTransitionUnitMilliseconds(units), kLinear);
}

void AnimatedEntity::SetAngle(float angle)
{
    if (!m_Entity)
        return;
    QX_FAIL_NOT_FINITE(g_UIWarn, angle);
    m_Angle = angle;
    m_Entity->rotation = angle;
    m_Entity->transformed = true;
}

void AnimatedEntity::SetTimeScale(float scale)
{
    // Zero is accepted and holds the animation still, since InternalAdvance ignores a step of 0.
    QX_FAIL_COND(!std::isfinite(scale) || scale < 0.0f, g_UIWarn, "screens: time scale " << scale << " refused");
    m_TimeScale = scale;
}

// Use this with kCustomSlide: SetTransitionType with a type from 0 to 8 arms the offsets again and
// discards these ends.
void AnimatedEntity::SetTargetPosition(float fromX, float fromY, float toX, float toY, InterpolationType easing)
{
    QX_FAIL_NOT_FINITE(g_UIWarn, fromX, fromY, toX, toY);
    const int32_t time = GetTransitionTimeMilliseconds();
    InternalArm(m_OffsetX, fromX, toX, time, easing);
    InternalArm(m_OffsetY, fromY, toY, time, easing);
    InternalApplyOffset(InternalValue(m_OffsetX), InternalValue(m_OffsetY));
}

void AnimatedEntity::SetTargetScale(float fromX, float fromY, float toX, float toY, InterpolationType easing)
{
    QX_FAIL_NOT_FINITE(g_UIWarn, fromX, fromY, toX, toY);
    const int32_t time = GetTransitionTimeMilliseconds();
    InternalArm(m_ScaleX, fromX, toX, time, easing);
    InternalArm(m_ScaleY, fromY, toY, time, easing);
    // Without kTransitionScale nothing advances the scale, so the entity stays at this start scale
    // until the rest pose is restored.
    InternalApplyScale(InternalValue(m_ScaleX), InternalValue(m_ScaleY));
}

void AnimatedEntity::SetAlphaFactor(float factor)
{
    if (!m_Entity)
        return;
    // A sub-layout returns here even when it references no layout, so it is never tried as a
    // coloured entity. An entity of neither kind keeps its alpha.
    if (qx::layout::SubLayout* sub = dynamic_cast<qx::layout::SubLayout*>(m_Entity.get())) {
        if (sub->referencedLayout())
            sub->referencedLayout()->SetAlphaFactor(factor);
        return;
    }
    if (qx::layout::AbstractColoredEntity* coloured = dynamic_cast<qx::layout::AbstractColoredEntity*>(m_Entity.get()))
        coloured->SetAlphaFactor(factor);
}

void AnimatedEntity::InternalStartFadeOut()
{
    // Starts from 1 whatever the alpha is now, so it belongs where the entity is fully visible.
    // The easing of the fade-in carries over.
    InternalArm(m_Alpha, 1.0f, 0.0f, static_cast<int32_t>(GetTransitionTimeMilliseconds() * 0.5), m_Alpha.type);
}

bool AnimatedEntity::Update(const qx::Timestep& timestep, int32_t state)
{
    const bool loop = (m_TransitionFlags & kTransitionLoop) != 0;
    const bool blink = (m_TransitionFlags & kTransitionBlink) != 0;
    if (m_Done != 0.0f && !loop)
        return true;
    if (m_TransitionType == kNoSlide && m_TransitionFlags == 0) {
        m_Done = 1.0f;
        return true;
    }
    int32_t step = timestep.GetMilliseconds();
    // The product is truncated: 16 ms at 0.5 becomes 8, but 1 ms becomes 0 and makes no progress
    // in that frame.
    if (m_TimeScale != 1.0f)
        step = static_cast<int32_t>(static_cast<float>(step) * m_TimeScale);

    // The frame that ends the delay moves nothing else. With 90 of 100 ms waited, a step of 16
    // ends the delay, and the 6 ms left over are dropped.
    if (!InternalFinished(m_Delay)) {
        InternalAdvance(m_Delay, step);
        return m_Done != 0.0f;
    }

    // Alpha.
    const bool wasMoving = m_MoveEnabled;
    const int32_t pastFadeIn = InternalAdvance(m_Alpha, step);
    if (m_TransitionFlags & kTransitionHidden) {
        InternalArm(m_Alpha, 0.0f, 0.0f, 0, m_Alpha.type);
    } else if (blink && InternalFinished(m_Alpha)) {
        if (InternalValue(m_Alpha) >= 1.0f) {
            m_MoveEnabled = true;
            // When the screen is leaving, the fade-out does not wait for the slide, and the
            // offsets go on moving while the entity fades.
            if (state == kScreenTransitioningOut)
                InternalStartFadeOut();
        }
        // A separate test rather than an else: a fade-out just armed with a duration of 0 already
        // has the value 0 and ends the blink in this frame.
        if (InternalValue(m_Alpha) <= 0.0f) {
            InternalApplyOffset(0.0f, 0.0f);
            m_MoveEnabled = false;
            m_CycleComplete = 1.0f;
            m_Done = 1.0f;
        }
    }
    SetAlphaFactor(InternalValue(m_Alpha));

    // Offsets. A blink's slide starts when its fade-in ends, within the
    // frame: only the part of the step after the fade-in moves it.
    if (m_MoveEnabled) {
        // If a 250 ms fade-in stood at 240, a step of 16 moves the slide by 6. From the next frame
        // on it takes the whole step.
        const int32_t moveStep = wasMoving ? step : pastFadeIn;
        InternalAdvance(m_OffsetX, moveStep);
        InternalAdvance(m_OffsetY, moveStep);
        InternalApplyOffset(InternalValue(m_OffsetX), InternalValue(m_OffsetY));
        if (state != kScreenTransitioningOut && blink && InternalFinished(m_OffsetX) && InternalFinished(m_OffsetY)) {
            InternalStartFadeOut();
            // Without this, the finished offsets would start the fade-out again on every frame and
            // the blink would never end.
            m_MoveEnabled = false;
        }
    }

    // Scale.
    if (m_TransitionFlags & kTransitionScale) {
        InternalAdvance(m_ScaleX, step);
        InternalAdvance(m_ScaleY, step);
        InternalApplyScale(InternalValue(m_ScaleX), InternalValue(m_ScaleY));
    }

    // Completion. The scale counts only while it runs: an animator re-armed
    // without the scale flag (a screen's own fade of the common background,
    // whose unroll armed the scale) would otherwise never finish.
    const bool scaled = (m_TransitionFlags & kTransitionScale) == 0 ||
                        (InternalFinished(m_ScaleX) && InternalFinished(m_ScaleY));
    const bool moved =
        InternalFinished(m_Delay) && scaled && InternalFinished(m_OffsetX) && InternalFinished(m_OffsetY);
    if (m_Done == 0.0f) {
        if (moved && InternalFinished(m_Alpha)) {
            if (!blink) {
                m_Done = 1.0f;
                m_CycleComplete = 1.0f;
            } else if (InternalValue(m_Alpha) <= 0.0f) {
                m_Done = 1.0f;
            }
        }
    } else if (moved && InternalFinished(m_Alpha)) {
        m_CycleComplete = 1.0f;
    }

    // A cycle that ends while the screen transitions out keeps its mark, so the loop restarts on
    // the first Update with another state.
    if (m_Done != 0.0f && m_CycleComplete != 0.0f && loop && state != kScreenTransitioningOut)
        InternalRestartCycle(state);
    return m_Done != 0.0f;
}

void AnimatedEntity::InternalRestartCycle(int32_t)
{
    // Must come first: the calls below put the start alpha, scale and offset on the entity, and
    // the rest pose would overwrite them.
    InternalRestPose();
    m_CycleComplete = 0.0f;
    // Later cycles fade linearly, whatever easing the first one was given.
    SetTransitionFlags(m_TransitionFlags, kLinear);
    // A finished delay, so only the first cycle waits.
    InternalArm(m_Delay, 0.0f, 1.0f, 0, kLinear);
    m_Angle = 0.0f;
    if (m_Entity)
        m_Entity->rotation = 0.0f;
    const int32_t time = GetTransitionTimeMilliseconds();
    // Only a scaling entity's scale replays: one that never runs its scale
    // interpolators would otherwise never finish a cycle again.
    const bool scaling = (m_TransitionFlags & kTransitionScale) != 0;
    InternalArm(m_ScaleX, m_ScaleX.from, m_ScaleX.to, scaling ? time : 0, m_ScaleX.type);
    InternalArm(m_ScaleY, m_ScaleY.from, m_ScaleY.to, scaling ? time : 0, m_ScaleX.type);
    if (scaling)
        InternalApplyScale(m_ScaleX.from, m_ScaleY.from);
    // Types 1 to 8 are not armed again: a slide-in plays in the first cycle only, and later cycles
    // hold its end offset of 0.
    if (m_TransitionType == kCustomSlide) {
        InternalArm(m_OffsetX, m_OffsetX.from, m_OffsetX.to, time, m_OffsetX.type);
        InternalArm(m_OffsetY, m_OffsetY.from, m_OffsetY.to, time, m_OffsetY.type);
        InternalApplyOffset(m_OffsetX.from, m_OffsetY.from);
    }
}

}  // namespace ui
}  // namespace zarn
