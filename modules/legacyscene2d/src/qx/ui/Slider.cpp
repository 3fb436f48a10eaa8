#include "qx/ui/Slider.h"

#include <cmath>

#include "qx/log/Guard.h"
#include "qx/ui/DefaultDecorator.h"
#include "qx/ui/PointerDispatch.h"
#include "qx/ui/UILog.h"

namespace qx::ui {

// The creator sets the value right after construction; until then the
// slider rests at its minimum rather than on an indeterminate float.
Slider::Slider(const String& name_, float minimum, float maximum)
    : Widget(name_),
      m_Value(minimum),
      m_Minimum(minimum),
      m_Maximum(maximum),
      m_Decorator(DefaultDecorator::GetDefaultDecorator()),
      m_PointerId(-1)
{
}

Slider::~Slider() = default;

bool Slider::OnEvent(const Event& event)
{
    return detail::DispatchPointerEvent(*this, event, &Slider::OnPointerPress, &Slider::OnPointerMove,
                                        &Slider::OnPointerRelease, &Slider::OnPointerCancel);
}

void Slider::OnDraw(SpriteGraphics& graphics)
{
    m_Decorator->SliderDraw(*this, graphics);
}

void Slider::UpdateSizeConstraints()
{
    m_Decorator->SliderUpdateSizeConstraints(*this);
}

void Slider::OnValueChange()
{
    if (m_ValueChangeHandler) {
        m_ValueChangeHandler(m_Value);
        return;
    }
    const ValueChangeEvent event(name, m_Value);
    PostEvent(event);
}

void Slider::SetDecorator(const boost::shared_ptr<IDecorator>& decorator)
{
    QX_FAIL_COND(!decorator, warn, "the slider keeps its decorator");
    m_Decorator = decorator;
}

namespace {

// The value a finger at (x, y) selects, clamped into the range and taken
// (and reported) only when it differs from the current one.
void TakeValueAt(Slider& slider, int x, int y)
{
    float v = slider.GetDecorator()->SliderPointToValue(slider, x, y);
    // A decorator of the owner's might map a point to NaN, which no clamp
    // would catch and every later comparison would report again.
    QX_FAIL_COND(std::isnan(v), warn, "the decorator gave no value for (" << x << ", " << y << ")");
    // Either end may be the larger. Exact comparisons: only a real change
    // is reported.
    const float minimum = slider.GetMinimum();
    const float maximum = slider.GetMaximum();
    const float low = minimum < maximum ? minimum : maximum;
    const float high = minimum < maximum ? maximum : minimum;
    if (v < low)
        v = low;
    if (v > high)
        v = high;
    if (v == slider.GetValue())
        return;
    slider.SetValue(v);
    slider.OnValueChange();
}

}  // namespace

bool Slider::OnPointerPress(const PointerPressEvent& event)
{
    if (!HitTest(event.GetX(), event.GetY()) || m_PointerId != -1)
        return false;
    TakeValueAt(*this, event.GetX(), event.GetY());
    m_PointerId = event.GetPointer();
    return true;
}

bool Slider::OnPointerMove(const PointerMoveEvent& event)
{
    // The dragging finger is followed outside the bounds as well.
    if (event.GetPointer() != m_PointerId)
        return false;
    TakeValueAt(*this, event.GetX(), event.GetY());
    return true;
}

bool Slider::OnPointerRelease(const PointerReleaseEvent& event)
{
    if (event.GetPointer() != m_PointerId)
        return false;
    m_PointerId = -1;
    return true;
}

bool Slider::OnPointerCancel(const PointerCancelEvent& event)
{
    if (event.GetPointer() == m_PointerId)
        m_PointerId = -1;
    return false;
}

}  // namespace qx::ui
