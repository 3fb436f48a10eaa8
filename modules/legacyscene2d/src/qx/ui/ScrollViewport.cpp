#include "qx/ui/ScrollViewport.h"

#include <cstdint>

#include "qx/SpriteGraphics.h"
#include "qx/ui/PointerDispatch.h"
#include "qx/ui/UILog.h"

namespace qx::ui {

namespace {

// One axis of the scroll position: the content moves left or up (never
// past its far edge lining up with the viewport's) and only on an axis that
// scrolls and whose content is larger than the viewport.
int ClampAxis(bool scrolls, int extent, const Constraint& content, int64_t wanted)
{
    if (!scrolls || content.base <= extent)
        return 0;
    const int64_t lowest = static_cast<int64_t>(extent) - content.base;
    if (wanted < lowest)
        wanted = lowest;
    if (wanted > 0)
        wanted = 0;
    return static_cast<int>(wanted);
}

}  // namespace

ScrollViewport::ScrollViewport(bool scrollHorizontal, bool scrollVertical)
    : Widget(String()),
      m_ScrollHorizontal(scrollHorizontal),
      m_ScrollVertical(scrollVertical),
      m_ScrollX(0),
      m_ScrollY(0),
      m_DragPointerId(-1),
      m_LastPointerX(0),
      m_LastPointerY(0)
{
}

ScrollViewport::~ScrollViewport() = default;

bool ScrollViewport::OnEvent(const Event& event)
{
    return detail::DispatchPointerEvent(*this, event, &ScrollViewport::OnPointerPressEvent,
                                        &ScrollViewport::OnPointerMoveEvent, &ScrollViewport::OnPointerReleaseEvent,
                                        &ScrollViewport::OnPointerCancelEvent);
}

void ScrollViewport::OnDraw(SpriteGraphics& graphics)
{
    // No clip: whatever the content draws outside the viewport shows too.
    graphics.Push();
    graphics.Translate(static_cast<float>(m_ScrollX), static_cast<float>(m_ScrollY), 0.0f);
    GroupBase::OnDraw(graphics);
    graphics.Pop();
}

void ScrollViewport::UpdateSizeConstraints()
{
    ForEach([this](const scene2d::NodePtr& child) { UpdateSizeConstraintsChild(child); });
}

void ScrollViewport::UpdateSizeConstraintsChild(const scene2d::NodePtr& child)
{
    auto* content = dynamic_cast<Widget*>(child.get());
    if (content == nullptr)
        return;
    content->UpdateSizeConstraints();
    const FrameConstraints frame = content->GetFrameConstraints();
    m_ContentWidth = frame.horizontal;
    m_ContentHeight = frame.vertical;
    // A scrolling axis needs no room of its own and takes a share of any
    // spare room; a fixed axis needs what the content needs.
    widthConstraint = m_ScrollHorizontal ? Constraint(0, 1) : m_ContentWidth;
    heightConstraint = m_ScrollVertical ? Constraint(0, 1) : m_ContentHeight;
}

void ScrollViewport::OnRepack(const BaseRectangle<int>& r)
{
    ForEach([this, &r](const scene2d::NodePtr& child) { OnRepackChild(r, child); });
}

void ScrollViewport::OnRepackChild(const BaseRectangle<int>& r, const scene2d::NodePtr& child)
{
    // The content starts at the viewport's corner; what it needs beyond the
    // viewport's far edges is what scrolling reveals.
    if (auto* content = dynamic_cast<Widget*>(child.get()))
        content->SetBounds(r);
}

void ScrollViewport::SetScroll(int x, int y)
{
    m_ScrollX = ClampAxis(m_ScrollHorizontal, bounds.width, m_ContentWidth, x);
    m_ScrollY = ClampAxis(m_ScrollVertical, bounds.height, m_ContentHeight, y);
}

namespace {

// The same event in the content's coordinates.
template <class PointerEventT>
PointerEventT Translated(const PointerEventT& event, int scrollX, int scrollY)
{
    return PointerEventT(SaturateToInt(static_cast<int64_t>(event.GetX()) - scrollX),
                         SaturateToInt(static_cast<int64_t>(event.GetY()) - scrollY), event.GetPointer());
}

}  // namespace

bool ScrollViewport::OnPointerPressEvent(const PointerPressEvent& event)
{
    // A press never starts a drag (only a move does), and it goes to the
    // content wherever it lands: the content tests its own bounds.
    return SendEventToChildren(Translated(event, m_ScrollX, m_ScrollY));
}

bool ScrollViewport::OnPointerMoveEvent(const PointerMoveEvent& event)
{
    const int x = event.GetX();
    const int y = event.GetY();
    const bool canScroll = (m_ScrollHorizontal && bounds.width < m_ContentWidth.base) ||
                           (m_ScrollVertical && bounds.height < m_ContentHeight.base);
    if (m_DragPointerId == -1 && HitTest(x, y) && canScroll) {
        // The first move inside takes the finger over for dragging: what it
        // pressed in the content is let go (a button gives no click). That
        // move itself does not scroll.
        SendEventToChildren(Translated(PointerCancelEvent(x, y, event.GetPointer()), m_ScrollX, m_ScrollY));
        m_DragPointerId = event.GetPointer();
        m_LastPointerX = x;
        m_LastPointerY = y;
        return true;
    }
    if (event.GetPointer() != m_DragPointerId)
        return SendEventToChildren(Translated(event, m_ScrollX, m_ScrollY));

    m_ScrollX = ClampAxis(m_ScrollHorizontal, bounds.width, m_ContentWidth,
                          static_cast<int64_t>(m_ScrollX) + (static_cast<int64_t>(x) - m_LastPointerX));
    m_ScrollY = ClampAxis(m_ScrollVertical, bounds.height, m_ContentHeight,
                          static_cast<int64_t>(m_ScrollY) + (static_cast<int64_t>(y) - m_LastPointerY));
    m_LastPointerX = x;
    m_LastPointerY = y;
    return true;
}

bool ScrollViewport::OnPointerReleaseEvent(const PointerReleaseEvent& event)
{
    // The dragging finger's release ends the drag; the content never sees
    // it, so nothing there clicks.
    if (event.GetPointer() == m_DragPointerId) {
        m_DragPointerId = -1;
        return true;
    }
    return SendEventToChildren(Translated(event, m_ScrollX, m_ScrollY));
}

bool ScrollViewport::OnPointerCancelEvent(const PointerCancelEvent& event)
{
    if (event.GetPointer() == m_DragPointerId) {
        m_DragPointerId = -1;
        return false;
    }
    return SendEventToChildren(Translated(event, m_ScrollX, m_ScrollY));
}

}  // namespace qx::ui
