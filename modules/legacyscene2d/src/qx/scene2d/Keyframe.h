#pragma once
// One step of a node animation: values tweened from their start to their
// end over a duration, shaped by an easing function.

#include <memory>
#include <vector>

#include <boost/function.hpp>

#include "qx/BaseRectangle.h"

namespace qx::scene2d {

class AbstractKeyframeValue {
public:
    virtual ~AbstractKeyframeValue();
    // Sets the target to the blend between from and to at factor f.
    virtual void Apply(float f) = 0;
    // Called when the keyframe (re)starts.
    virtual void Begin() = 0;
};

// A tweened value of type T. Its target is not owned.
template <class T>
class KeyframeValue : public AbstractKeyframeValue {
public:
    KeyframeValue(T* target, const T& from, const T& to) : m_Target(target), m_From(from), m_To(to) {}

    // Per component: (float)from + f * (float)(to - from), truncated.
    void Apply(float f) override;
    // from = the target's current value.
    void Begin() override;

    T* GetTarget() const { return m_Target; }
    const T& GetFrom() const { return m_From; }
    const T& GetTo() const { return m_To; }

private:
    T* m_Target;
    T m_From;
    T m_To;
};

// Widget bounds (x, y, width, height) are the one animated type.
template <>
void KeyframeValue<BaseRectangle<int>>::Apply(float f);
template <>
void KeyframeValue<BaseRectangle<int>>::Begin();

class Keyframe {
public:
    using Easing = boost::function<float(float)>;

    // The duration is in seconds. A keyframe without an easing function
    // blends linearly.
    Keyframe(const Easing& easing, float duration);
    ~Keyframe();

    Keyframe(const Keyframe&) = delete;
    Keyframe& operator=(const Keyframe&) = delete;

    // currentTime = 0, then every value's Begin, in order.
    void Begin();
    // currentTime = t; every value's Apply with easing(t / duration).
    void SetCurrentTime(float t);
    // SetCurrentTime(duration), then onFinish if set.
    void Finish();

    float GetDuration() const { return m_Duration; }
    float GetCurrentTime() const { return m_CurrentTime; }

    void SetOnFinish(const boost::function<void()>& onFinish) { m_OnFinish = onFinish; }

    // Appends a value; the keyframe owns it.
    void AppendValue(std::unique_ptr<AbstractKeyframeValue> value);
    const std::vector<std::unique_ptr<AbstractKeyframeValue>>& GetValues() const { return m_Values; }

    // Normalised time as the blend factor.
    static float Linear(float t);

private:
    Easing m_Easing;
    float m_Duration;
    float m_CurrentTime;
    boost::function<void()> m_OnFinish;
    std::vector<std::unique_ptr<AbstractKeyframeValue>> m_Values;
};

}  // namespace qx::scene2d
