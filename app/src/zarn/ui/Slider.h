#pragma once
// Two widgets that set a value from 0 to 1.
//
// Slider: a handle entity of the screen's layout dragged along a track
// between two extents (screen pixels on its axis), moved by the anchor
// offsets of the handle and of its touch rectangle entity. A press on the
// touch rectangle, or on the track, starts a drag and puts the handle under
// the finger. The extents must differ (a pair of equal ones is refused with
// a log line), and events are ignored until the touch rectangle is set.
// The layout owns the entities and outlives the slider, which holds them
// weakly and puts their anchor offsets back to (0, 0) when it goes.
//
// SliderArrowBox: the volume control: a bar ("BAR_FILL") between a minus
// and a plus button ("BTN_MINUS", "BTN_PLUS", pressed look on "MINUS" and
// "PLUS"). A tap steps the value by 0.05, a button held 1.5 s jumps to the
// end, a drag on the bar sets the value; the bar eases to each new value
// over 100 ms (smoothstep), drawn as a slanted clip of the bar.
//
// Owned by their screen through boost::shared_ptr; the screen passes them
// its events (and, to the box, every frame step). Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "general/animation/Interpolator.h"
#include "qx/BaseRectangle.h"
#include "qx/Color.h"

namespace qx {
class Event;
class Timestep;
namespace layout {
class Entity;
class Layout;
class SubLayout;
}  // namespace layout
}  // namespace qx

namespace zarn {
namespace ui {

class Button;

class Slider {
public:
    enum SliderType : int32_t { Horizontal = 1, Vertical = 2 };

    Slider();
    // The handle's and the touch rectangle's anchor offsets back to (0, 0).
    ~Slider();
    Slider(const Slider&) = delete;
    Slider& operator=(const Slider&) = delete;

    void SetSliderButtonEntity(const boost::shared_ptr<qx::layout::Entity>& handle);
    void SetHelperRectEntity(const boost::shared_ptr<qx::layout::Entity>& touchRect);
    // 0 and other values make the slider inert.
    void SetSliderType(int32_t type) { m_Type = type; }
    int32_t GetSliderType() const { return m_Type; }
    // Equal or non-finite extents are refused with a log line; the old
    // ones stay. Repositions the handle.
    void SetExtents(float minimum, float maximum);
    float GetMinimumExtent() const { return m_Minimum; }
    float GetMaximumExtent() const { return m_Maximum; }
    // Stored as given (not clamped); repositions the handle.
    void SetNormalisedPosition(float position);
    float GetNormalisedPosition() const { return m_Position; }
    bool IsDragging() const { return m_Dragging; }
    void OnEvent(const qx::Event& event);
    // Puts the handle's first vertex on the position's pixel; nothing
    // without a handle.
    void UpdatePosition();

private:
    void InternalTakePosition(float along);

    boost::weak_ptr<qx::layout::Entity> m_Handle;
    boost::weak_ptr<qx::layout::Entity> m_TouchRect;
    int32_t m_Type = 0;
    float m_Minimum = 0.0f;
    float m_Maximum = 0.0f;
    float m_Position = 0.0f;
    bool m_Dragging = false;
};

class SliderArrowBox {
public:
    static const wchar_t* const kMinusButton;  // "BTN_MINUS"
    static const wchar_t* const kPlusButton;   // "BTN_PLUS"
    static const wchar_t* const kMinus;        // "MINUS"
    static const wchar_t* const kPlus;         // "PLUS"
    static const wchar_t* const kBar;          // "BAR_FILL"
    static constexpr float kStep = 0.05f;
    static constexpr float kHoldSeconds = 1.5f;
    static constexpr int kAnimationMilliseconds = 100;

    SliderArrowBox();
    SliderArrowBox(const SliderArrowBox&) = delete;
    SliderArrowBox& operator=(const SliderArrowBox&) = delete;

    void SetLayout(const boost::shared_ptr<qx::layout::Layout>& layout);
    void SetParentLayoutRect(const qx::BaseRectangle<float>& rect);
    void SetUpUIEntityColour(const qx::Color& colour);
    // Clamped to 0..1 (a value that is not finite is refused with a log
    // line); a change eases the bar over 100 ms and, with notify, calls the
    // change callback.
    void SetNormalisedSliderPosition(float value, bool notify);
    // The control's value (the animation's target).
    float GetNormalisedSliderPosition() const { return m_Value.to; }
    // What the bar shows now.
    float GetShownSliderPosition() const { return m_Value.GetValue(); }
    void OnUpdate(const qx::Timestep& step);
    void OnEvent(const qx::Event& event);
    void PlayUISound();

    const boost::shared_ptr<Button>& GetMinusButton() const { return m_Minus; }
    const boost::shared_ptr<Button>& GetPlusButton() const { return m_Plus; }
    const boost::shared_ptr<qx::layout::SubLayout>& GetBar() const { return m_Bar; }
    const qx::BaseRectangle<float>& GetBarRect() const { return m_BarRect; }
    float GetMinusHoldTimer() const { return m_MinusHold; }
    float GetPlusHoldTimer() const { return m_PlusHold; }
    bool IsDragging() const { return m_Dragging; }

    // Called with no arguments whenever a notifying change alters the value.
    boost::function<void()> m_ChangeCallback;

private:
    void InternalRedrawBar();
    void InternalStep(float delta);
    void InternalHold(const Button& button, float& timer, float seconds, float end);

    boost::shared_ptr<qx::layout::Layout> m_Layout;
    boost::shared_ptr<Button> m_Minus;
    boost::shared_ptr<Button> m_Plus;
    float m_MinusHold = kHoldSeconds;
    float m_PlusHold = kHoldSeconds;
    qx::BaseRectangle<float> m_BarRect;
    qx::BaseRectangle<float> m_ParentRect;
    Interpolator<float> m_Value;
    boost::shared_ptr<qx::layout::SubLayout> m_Bar;
    bool m_Dragging = false;
};

// The bar routine of the screens: clips the bar to a parallelogram leaning
// right by 9/28 of its height, the fraction of its length (not clamped),
// with a pixel of margin left, top and right; the bar placed in the area.
void ClipSubLayoutBar(const boost::shared_ptr<qx::layout::SubLayout>& bar, float fraction,
                      const qx::BaseRectangle<float>& area);

}  // namespace ui
}  // namespace zarn
