#pragma once
// A touch slider: the position of one finger becomes a value between a
// minimum and a maximum (either may be the larger), reported to its handler
// or, without one, as a ValueChangeEvent bubbling up the tree. How it looks
// and maps positions to values is its decorator's.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "qx/BaseEvent.h"
#include "qx/EngineEvents.h"
#include "qx/PointerEvent.h"
#include "qx/ui/Widget.h"

namespace qx::ui {

inline constexpr wchar_t _ValueChangeEventName[] = L"ValueChangeEvent";

// Carries a copy of the slider's name and its new value.
class ValueChangeEvent : public BaseEvent<kValueChangeEventId, &_ValueChangeEventName> {
public:
    ValueChangeEvent(const String& name, float value) : m_Name(name), m_Value(value) {}
    const String& GetName() const { return m_Name; }
    float GetValue() const { return m_Value; }

private:
    String m_Name;
    float m_Value;
};

class Slider : public Widget {
public:
    // Decorators are never deleted through this interface.
    class IDecorator {
    public:
        // The value a finger at (x, y) selects, before clamping.
        virtual float SliderPointToValue(const Slider& slider, int x, int y) = 0;
        virtual void SliderDraw(const Slider& slider, SpriteGraphics& graphics) = 0;
        virtual void SliderUpdateSizeConstraints(Slider& slider) = 0;

    protected:
        ~IDecorator() = default;
    };

    // The value is the creator's to set before the slider is shown.
    Slider(const String& name, float minimum, float maximum);
    ~Slider() override;

    // Pointer events 1 to 4 go to their handlers; nothing else is consumed.
    bool OnEvent(const Event& event) override;
    // The decorator draws; the slider's children are not drawn.
    void OnDraw(SpriteGraphics& graphics) override;
    void UpdateSizeConstraints() override;

    // Reports the current value: the handler if set, else a
    // ValueChangeEvent posted upward.
    virtual void OnValueChange();

    bool OnPointerPress(const PointerPressEvent& event);
    bool OnPointerMove(const PointerMoveEvent& event);
    bool OnPointerRelease(const PointerReleaseEvent& event);
    bool OnPointerCancel(const PointerCancelEvent& event);

    float GetValue() const { return m_Value; }
    void SetValue(float value) { m_Value = value; }
    float GetMinimum() const { return m_Minimum; }
    float GetMaximum() const { return m_Maximum; }
    // The pointer dragging the slider, -1 for none.
    int GetPointerId() const { return m_PointerId; }

    const boost::shared_ptr<IDecorator>& GetDecorator() const { return m_Decorator; }
    void SetDecorator(const boost::shared_ptr<IDecorator>& decorator);
    void SetValueChangeHandler(const boost::function<void(float)>& handler) { m_ValueChangeHandler = handler; }

private:
    float m_Value;
    float m_Minimum;
    float m_Maximum;
    boost::shared_ptr<IDecorator> m_Decorator;
    boost::function<void(float)> m_ValueChangeHandler;
    int m_PointerId;
};

}  // namespace qx::ui
