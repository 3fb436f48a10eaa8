#pragma once
// The animator of one layout entity during screen transitions: after an
// initial delay it slides the entity's anchor offset, fades its alpha and
// scales it, each by an eased interpolator, and may loop. Its screen's
// container updates it every frame with the screen state; Update says when
// it has finished, which is how a screen knows its transition is over.
//
// Every duration is a number of transition units of the tuning table's
// screen-transition time T (500 ms by default), truncated to whole
// milliseconds: a delay d lasts (int)(d * T) ms, a slide and a fade T, a
// blink's fades T/2.
//
//     AnimatedEntity title(entity, rect);
//     title.SetTransitionType(kSlideInFromLeft);          // offset -1 -> 0
//     title.SetTransitionFlags(kTransitionFadeIn, kLinear);  // alpha 0 -> 1
//     title.SetInitialDelay(0.5f);                          // waits T/2
//     while (!title.Update(step, kScreenTransitioningIn)) ...
//
// The entity's pose (offset 0, scale 1, alpha factor 1) is given back by
// Reset and when the animator is destroyed, so a layout shared by several
// screens never keeps the pose one screen's transition left on it.
//
// Owned by its screen's LayoutContainer through a shared pointer. Game
// thread only.

#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "qx/BaseRectangle.h"
#include "qx/Timestep.h"
#include "zarn/ui/ScreenState.h"

namespace qx {
namespace layout {
class Entity;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

// How the anchor offset moves, in view widths and heights. Types 1 to 8
// move one axis over T with smoothstep easing; 9 moves as SetTargetPosition
// gave, replayed on each loop.
enum TransitionType : int32_t {
    kNoSlide = 0,
    kSlideInFromLeft = 1,
    kSlideInFromRight = 2,
    kSlideInFromBelow = 3,
    kSlideInFromAbove = 4,
    kSlideOutToLeft = 5,
    kSlideOutToRight = 6,
    kSlideOutDownwards = 7,
    kSlideOutUpwards = 8,
    kCustomSlide = 9,
};

// Bits. The alpha mode is the lowest set of the first five.
typedef int32_t TransitionFlags;
constexpr TransitionFlags kTransitionHidden = 0x01;   // alpha 0, stays invisible
constexpr TransitionFlags kTransitionOpaque = 0x02;   // alpha 1 at once
constexpr TransitionFlags kTransitionFadeIn = 0x04;   // alpha 0 -> 1 over T
constexpr TransitionFlags kTransitionFadeOut = 0x08;  // alpha 1 -> 0 over T
// Fades in over T/2, then slides, then fades out over T/2 and snaps back
// to offset 0.
constexpr TransitionFlags kTransitionBlink = 0x10;
constexpr TransitionFlags kTransitionScale = 0x20;  // the scale interpolators run
// Restarts after each cycle, except while the screen transitions out.
constexpr TransitionFlags kTransitionLoop = 0x40;

class AnimatedEntity {
public:
    // The rectangle is kept for the owner; the animator does not use it. A
    // null entity makes an animator that finishes and touches nothing.
    AnimatedEntity(const boost::shared_ptr<qx::layout::Entity>& entity, const qx::BaseRectangle<float>& rect);
    // Gives the entity back its pose, as Reset.
    ~AnimatedEntity();
    AnimatedEntity(const AnimatedEntity&) = delete;
    AnimatedEntity& operator=(const AnimatedEntity&) = delete;

    // Clears done unless the loop bit is set, and puts the entity at offset
    // (0, 0), scale (1, 1), alpha factor 1. The interpolators stay.
    void Reset();
    // Sets the offset interpolators for the type and applies their start
    // at once (a slide-in jumps to where it starts). A type above 9 leaves
    // them as they are.
    void SetTransitionType(TransitionType type);
    // Sets the alpha interpolator for the flags' alpha mode, with easing for
    // the fades, and applies its start at once.
    void SetTransitionFlags(TransitionFlags flags, InterpolationType easing);
    // d transition units before anything moves. A negative or non-finite d
    // is refused with a log line and means no delay.
    void SetInitialDelay(float units);
    void SetAngle(float angle);
    // The offsets (in view widths and heights) move from -> to over T.
    void SetTargetPosition(float fromX, float fromY, float toX, float toY, InterpolationType easing);
    // The scale moves from -> to over T (it runs with kTransitionScale).
    void SetTargetScale(float fromX, float fromY, float toX, float toY, InterpolationType easing);
    // A sub-layout's whole layout, or a coloured entity's own factor.
    void SetAlphaFactor(float factor);

    // One frame; true once the transition has finished (a looping entity:
    // finished its first cycle).
    bool Update(const qx::Timestep& step, int32_t state);

    const boost::shared_ptr<qx::layout::Entity>& GetEntity() const { return m_Entity; }
    const qx::BaseRectangle<float>& GetRect() const { return m_Rect; }
    TransitionType GetTransitionType() const { return m_TransitionType; }
    TransitionFlags GetTransitionFlags() const { return m_TransitionFlags; }
    bool IsDone() const { return m_Done != 0.0f; }
    bool IsCycleComplete() const { return m_CycleComplete != 0.0f; }
    bool IsMoveEnabled() const { return m_MoveEnabled; }
    float GetAngle() const { return m_Angle; }
    // The frame step's multiplier (the event map's markers scale at 0.5).
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale);

    const Interpolator<float>& GetDelay() const { return m_Delay; }
    const Interpolator<float>& GetAlpha() const { return m_Alpha; }
    const Interpolator<float>& GetScaleX() const { return m_ScaleX; }
    const Interpolator<float>& GetScaleY() const { return m_ScaleY; }
    const Interpolator<float>& GetOffsetX() const { return m_OffsetX; }
    const Interpolator<float>& GetOffsetY() const { return m_OffsetY; }

    // The transition time T of the tuning table, truncated to whole
    // milliseconds; a value that is not finite or is negative is refused
    // with a log line and counts as 0.
    static int32_t GetTransitionTimeMilliseconds();
    // (int)(units * T), 0 for a negative or non-finite product (logged).
    static int32_t GetTransitionUnitMilliseconds(float units);

private:
    // Holds elapsed at the duration, except for the repeating pulse; the
    // part of step that ran past the end is returned.
    static int32_t InternalAdvance(Interpolator<float>& value, int32_t step);
    static bool InternalFinished(const Interpolator<float>& value);
    // The eased value, the pulses with pi in double precision.
    static float InternalValue(const Interpolator<float>& value);
    static void InternalArm(Interpolator<float>& value, float from, float to, int32_t duration,
                            InterpolationType easing);
    void InternalApplyOffset(float x, float y);
    void InternalApplyScale(float x, float y);
    void InternalRestPose();
    void InternalStartFadeOut();
    void InternalRestartCycle(int32_t state);

    boost::shared_ptr<qx::layout::Entity> m_Entity;
    TransitionType m_TransitionType = kNoSlide;
    TransitionFlags m_TransitionFlags = 0;
    float m_Done = 0.0f;
    float m_CycleComplete = 0.0f;
    float m_Angle = 0.0f;
    float m_TimeScale = 1.0f;
    Interpolator<float> m_Delay{0.0f};
    Interpolator<float> m_Alpha{1.0f};
    Interpolator<float> m_ScaleX{1.0f};
    Interpolator<float> m_ScaleY{1.0f};
    Interpolator<float> m_OffsetX{0.0f};
    Interpolator<float> m_OffsetY{0.0f};
    qx::BaseRectangle<float> m_Rect;
    bool m_MoveEnabled = true;
};

}  // namespace ui
}  // namespace zarn
