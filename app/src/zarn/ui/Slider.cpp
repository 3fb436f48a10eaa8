/*
 * Turns touches into a value from 0 to 1 in two ways. Slider maps a pixel on its axis to a
 * fraction of its extents and shifts the handle and touch rectangle to match; it tells nobody, so
 * its owner reads the position. SliderArrowBox keeps a target value and an eased one, draws the
 * eased one by clipping the bar, and reports changes through its callback. The box needs SetLayout
 * before SetParentLayoutRect, which does nothing without a layout, and OnUpdate on every frame to
 * run the easing and the hold timers.
 */
#include "zarn/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <boost/make_shared.hpp>

#include "qx/ClipPolygon.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/log/Guard.h"
#include "vectormath/Vector2.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/UILog.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

const wchar_t* const SliderArrowBox::kMinusButton = L"BTN_MINUS";
const wchar_t* const SliderArrowBox::kPlusButton = L"BTN_PLUS";
const wchar_t* const SliderArrowBox::kMinus = L"MINUS";
const wchar_t* const SliderArrowBox::kPlus = L"PLUS";
const wchar_t* const SliderArrowBox::kBar = L"BAR_FILL";

namespace {

// The slant of the bar artwork: 9/28 of its height.
constexpr float kBarSkew = 0.3214286f;

// A NaN fails both comparisons and comes back unchanged, so callers have to keep it out
// beforehand.
float SliderClampToUnit(float value)
{
    return value > 1.0f ? 1.0f : value < 0.0f ? 0.0f : value;
}

}  // namespace

void ClipSubLayoutBar(const boost::shared_ptr<qx::layout::SubLayout>& bar, float fraction,
                      const qx::BaseRectangle<float>& area)
{
    if (!bar)
        return;
    const qx::BaseRectangle<float> r = bar->GetRect(area.x, area.y, area.width, area.height);
    const float s = r.height * kBarSkew;
    // The slant is taken off the length so that a full bar ends at the rectangle's right edge. For
    // a bar at x 0, 100 wide and 28 high, s is 9 and the full length 92: the top edge runs from 8
    // to 100 and the bottom one from -1 to 91. At a fraction of 0.5 the length is 46 and the top
    // edge ends at 54.
    const float length = fraction * (r.width + 1.0f - s);
    const std::vector<Vectormath::Aos::Vector2> points{
        Vectormath::Aos::Vector2(r.x - 1.0f, r.y + r.height),
        Vectormath::Aos::Vector2(r.x - 1.0f + s, r.y - 1.0f),
        Vectormath::Aos::Vector2(r.x - 1.0f + s + length, r.y - 1.0f),
        Vectormath::Aos::Vector2(r.x - 1.0f + length, r.y + r.height),
    };
    bar->SetClipRegion(boost::make_shared<qx::ClipPolygon>(points));
}

// Slider ----------------------------------------------------------------------

Slider::Slider() {}

Slider::~Slider()
{
    if (const boost::shared_ptr<qx::layout::Entity> handle = m_Handle.lock())
        handle->SetAnchorOffset(0.0f, 0.0f);
    if (const boost::shared_ptr<qx::layout::Entity> rect = m_TouchRect.lock())
        rect->SetAnchorOffset(0.0f, 0.0f);
}

// Only stores the entity. The handle moves at the next UpdatePosition, so set the entities and the
// type before the extents or the position.
void Slider::SetSliderButtonEntity(const boost::shared_ptr<qx::layout::Entity>& handle)
{
    m_Handle = handle;
}

void Slider::SetHelperRectEntity(const boost::shared_ptr<qx::layout::Entity>& touchRect)
{
    m_TouchRect = touchRect;
}

// The minimum may be the larger number, which reverses the direction: with extents 300 and 100,
// pixel 250 is position 0.25.
void Slider::SetExtents(float minimum, float maximum)
{
    // Positions divide by the difference.
    QX_FAIL_COND(!std::isfinite(minimum) || !std::isfinite(maximum) || minimum == maximum, g_UIWarn,
                 "slider: refused the extents " << minimum << " and " << maximum
                                                << " (they must be finite and differ)");
    m_Minimum = minimum;
    m_Maximum = maximum;
    UpdatePosition();
}

void Slider::SetNormalisedPosition(float position)
{
    m_Position = position;
    UpdatePosition();
}

void Slider::UpdatePosition()
{
    const boost::shared_ptr<qx::layout::Entity> handle = m_Handle.lock();
    if (!handle || handle->GetVertices().empty())
        return;
    const qx::BaseRectangle<float> screen = GetWidgetScreenRect();
    // On a screen 1000 wide, take extents 100 and 300, position 0.5, and a first vertex with x 20
    // and anchorX 0.1. The target is pixel 200, the vertex rests at 120, and the offset is 80 /
    // 1000 = 0.08, a fraction of the screen and not pixels.
    const float target = m_Minimum + (m_Maximum - m_Minimum) * m_Position;
    handle->SetAnchorOffset(0.0f, 0.0f);
    const qx::layout::Vertex& first = handle->GetVertices()[0];
    const boost::shared_ptr<qx::layout::Entity> rect = m_TouchRect.lock();
    if (m_Type == Horizontal) {
        // The rest position leaves the anchor offset out, so each call starts from the layout's
        // own placement and offsets do not add up during a drag.
        const float rest = std::trunc(first.x + screen.width * first.anchorX);
        const float offset = (target - rest) / screen.width;
        handle->SetAnchorOffset(offset, 0.0f);
        // The touch rectangle takes the handle's offset instead of one of its own, which keeps the
        // distance between the two as laid out. Without a handle it does not move either.
        if (rect)
            rect->SetAnchorOffset(offset, 0.0f);
    } else if (m_Type == Vertical) {
        const float rest = std::trunc(first.y + screen.height * first.anchorY);
        const float offset = (target - rest) / screen.height;
        handle->SetAnchorOffset(0.0f, offset);
        if (rect)
            rect->SetAnchorOffset(0.0f, offset);
    }
}

void Slider::InternalTakePosition(float along)
{
    // With extents 100 and 300, pixel 250 gives 0.75, and pixel 350 gives 1.25, held to 1. A
    // finger past the end of the track therefore keeps the handle at that end. The caller has made
    // sure that the extents differ.
    m_Position = SliderClampToUnit((along - m_Minimum) / (m_Maximum - m_Minimum));
    UpdatePosition();
}

void Slider::OnEvent(const qx::Event& event)
{
    if (m_Type != Horizontal && m_Type != Vertical)
        return;
    WidgetPointer pointer;
    if (!GetWidgetPointer(event, pointer))
        return;
    // Every event reads the touch rectangle, and positions divide by the
    // extents' difference: without either the slider stays still.
    const boost::shared_ptr<qx::layout::Entity> rect = m_TouchRect.lock();
    if (!rect || rect->GetVertices().empty() || m_Minimum == m_Maximum)
        return;
    const bool horizontal = m_Type == Horizontal;
    const float along = static_cast<float>(horizontal ? pointer.x : pointer.y);
    switch (pointer.id) {
    case qx::kPointerPressEventId: {
        const qx::BaseRectangle<float> screen = GetWidgetScreenRect();
        const float x = static_cast<float>(pointer.x);
        const float y = static_cast<float>(pointer.y);
        // The touch rectangle is tried first because it moves with the handle and can reach beyond
        // the ends of the track.
        bool start = rect->ContainsPoint(0.0f, 0.0f, screen.width, screen.height, x, y);
        if (!start) {
            const qx::layout::Vertex& first = rect->GetVertices()[0];
            const float across = horizontal ? y : x;
            // Sorted for the range test, since the extents may be given in either order.
            const float low = std::min(m_Minimum, m_Maximum);
            const float high = std::max(m_Minimum, m_Maximum);
            float edge = 0.0f, size = 0.0f;
            if (horizontal) {
                // The anchor offset is included here, unlike in UpdatePosition, because the press
                // is tested against where the rectangle is now. The track is as thick as that
                // rectangle.
                edge = std::trunc(first.y + screen.height * (first.anchorY + first.anchorOffsetY));
                size = rect->GetHeight(0.0f, screen.height);
            } else {
                edge = std::trunc(first.x + screen.width * (first.anchorX + first.anchorOffsetX));
                size = rect->GetWidth(0.0f, screen.width);
            }
            start = low <= along && along <= high && edge <= across && across <= edge + size;
        }
        if (!start)
            return;
        m_Dragging = true;
        InternalTakePosition(along);
        return;
    }
    case qx::kPointerMoveEventId:
        // No hit test during a drag: the finger may wander off the track sideways and still move
        // the handle.
        if (m_Dragging)
            InternalTakePosition(along);
        return;
    case qx::kPointerReleaseEventId:
        if (m_Dragging) {
            m_Dragging = false;
            InternalTakePosition(along);
        }
        return;
    default:
        // Any other pointer event ends the drag and leaves the handle at the last position taken.
        m_Dragging = false;
        return;
    }
}

// SliderArrowBox --------------------------------------------------------------

SliderArrowBox::SliderArrowBox() : m_Minus(boost::make_shared<Button>()), m_Plus(boost::make_shared<Button>()) {}

// A null layout makes the box ignore events, while the buttons and the bar keep what they had.
// After a new layout, call SetParentLayoutRect again, as the bar's hit rectangle is worked out
// only there.
void SliderArrowBox::SetLayout(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    m_Layout = layout;
    if (!layout)
        return;
    const struct {
        const wchar_t* sub;
        const wchar_t* down;
        Button& button;
    } buttons[] = {{kMinusButton, kMinus, *m_Minus}, {kPlusButton, kPlus, *m_Plus}};
    for (const auto& b : buttons) {
        const boost::shared_ptr<qx::layout::SubLayout> sub = layout->GetSubLayout(b.sub);
        if (!sub)
            QX_LOG(g_UIWarn) << "slider box: the layout " << layout->GetId() << " has no " << qx::String(b.sub)
                             << "; that button stays inert\n";
        b.button.SetSubLayout(sub);
        b.button.SetupDefaultEntities();
        b.button.SetDownEntity(qx::String(b.down));
        b.button.SetSelected(false);
    }
    m_Bar = layout->GetSubLayout(kBar);
    if (!m_Bar)
        QX_LOG(g_UIWarn) << "slider box: the layout " << layout->GetId() << " has no " << qx::String(kBar)
                         << "; the box shows no bar\n";
    InternalRedrawBar();
}

void SliderArrowBox::SetParentLayoutRect(const qx::BaseRectangle<float>& rect)
{
    if (!m_Minus || !m_Plus || !m_Layout)
        return;
    m_Minus->SetParentLayoutRect(rect);
    m_Plus->SetParentLayoutRect(rect);
    // This rectangle serves the hit tests, while the parent one places the clip. Nothing is
    // redrawn here; the next redraw picks up the change.
    m_BarRect = m_Layout->GetEntityRect(kBar, rect.x, rect.y, rect.width, rect.height);
    m_ParentRect = rect;
}

void SliderArrowBox::SetUpUIEntityColour(const qx::Color& colour)
{
    if (!m_Minus || !m_Plus)
        return;
    m_Minus->SetUpUIEntityColour(colour);
    m_Plus->SetUpUIEntityColour(colour);
}

void SliderArrowBox::InternalRedrawBar()
{
    if (m_Bar)
        ClipSubLayoutBar(m_Bar, m_Value.GetValue(), m_ParentRect);
}

void SliderArrowBox::SetNormalisedSliderPosition(float value, bool notify)
{
    QX_FAIL_COND(!std::isfinite(value), g_UIWarn, "slider box: refused the value " << value);
    value = SliderClampToUnit(value);
    // Compared with the target and not with what the bar shows, so repeating a value in mid-ease
    // neither restarts the animation nor notifies.
    const bool changed = value != m_Value.to;
    if (changed) {
        // Read before the other fields change, since the shown value depends on them. A bar easing
        // from 0.2 to 0.6 that is told 0.8 while it shows 0.4 goes on from 0.4 without a jump.
        m_Value.from = m_Value.GetValue();
        m_Value.to = value;
        m_Value.type = kSmoothstep;
        m_Value.elapsed = 0;
        m_Value.duration = kAnimationMilliseconds;
    }
    if (notify && changed && m_ChangeCallback) {
        // Called through a copy, so a callback may replace or clear m_ChangeCallback while it
        // runs. The new target is already in place by then.
        const boost::function<void()> callback = m_ChangeCallback;
        callback();
    }
    InternalRedrawBar();
}

// Counts down while the button looks pressed and starts afresh once it does not. With 16 ms frames
// the 94th step brings 1.5 s below zero and causes the jump. The spent timer then blocks another
// jump until the button is let go.
void SliderArrowBox::InternalHold(const Button& button, float& timer, float seconds, float end)
{
    if (!button.IsFillVisible()) {
        timer = kHoldSeconds;
        return;
    }
    if (timer <= 0.0f)
        return;
    timer -= seconds;
    if (timer < 0.0f)
        SetNormalisedSliderPosition(end, true);
}

void SliderArrowBox::OnUpdate(const qx::Timestep& step)
{
    m_Value.elapsed += step.GetMilliseconds();
    // Held at the duration so that a finished ease stays on its target; a repeating pulse has no
    // end and must keep counting.
    if (m_Value.elapsed > m_Value.duration && m_Value.type != kRepeatingCosinePulse)
        m_Value.elapsed = m_Value.duration;
    InternalRedrawBar();
    const float seconds = static_cast<float>(step.GetMilliseconds()) * 0.001f;
    InternalHold(*m_Minus, m_MinusHold, seconds, 0.0f);
    InternalHold(*m_Plus, m_PlusHold, seconds, 1.0f);
}

void SliderArrowBox::PlayUISound()
{
    PlayWidgetToggleSound();
}

void SliderArrowBox::InternalStep(float delta)
{
    // Steps from the value shown, not from the target. After a tap from 0.50 to 0.55, a second tap
    // while the bar shows 0.52 aims for 0.57. At either end the value stays put but the sound
    // still plays.
    SetNormalisedSliderPosition(SliderClampToUnit(m_Value.GetValue() + delta), true);
    PlayUISound();
    InternalRedrawBar();
}

void SliderArrowBox::OnEvent(const qx::Event& event)
{
    if (!m_Layout)
        return;
    // The buttons come before the bar, and an event one of them takes goes no further.
    if (m_Minus->OnEvent(event)) {
        InternalStep(-kStep);
        return;
    }
    if (m_Plus->OnEvent(event)) {
        InternalStep(kStep);
        return;
    }
    WidgetPointer pointer;
    if (!GetWidgetPointer(event, pointer))
        return;
    const float dx = static_cast<float>(pointer.x) - m_BarRect.x;
    const float dy = static_cast<float>(pointer.y) - m_BarRect.y;
    // The right and bottom edges are outside, so dx / width stays below 1 and a bar of zero width
    // is never divided by. On a bar 200 wide, dx 50 gives 0.25.
    const bool inside = 0.0f <= dx && dx < m_BarRect.width && 0.0f <= dy && dy < m_BarRect.height;
    switch (pointer.id) {
    case qx::kPointerPressEventId:
        // The press alone does not change the value; a tap on the bar sets it at the release.
        if (inside)
            m_Dragging = true;
        break;
    case qx::kPointerMoveEventId:
        // Moves off the bar are ignored but keep the drag alive, so coming back resumes it. Slider
        // instead holds its handle at the end.
        if (m_Dragging && inside)
            SetNormalisedSliderPosition(dx / m_BarRect.width, true);
        break;
    case qx::kPointerReleaseEventId:
        if (m_Dragging) {
            if (inside)
                SetNormalisedSliderPosition(dx / m_BarRect.width, true);
            // One sound for the whole drag, also when the finger is lifted off the bar.
            PlayUISound();
            m_Dragging = false;
        }
        break;
    default:
        m_Dragging = false;
        break;
    }
}

}  // namespace ui
}  // namespace zarn
