/*
 * Scrolls rows of sub-layouts inside a view rectangle and turns taps on them into callbacks with
 * the row's index. The list follows one pointer at a time and hands its events to the rows until
 * the finger has moved far enough to drag; from then on only the scroll offset follows it. Updates
 * move the offset by spring and friction while no pointer is held. Drawing gives each row the
 * offset it was drawn at, and the rows' hit test reads that value, so a row has to go through a
 * draw before taps match its place on the screen.
 */
#include "zarn/ui/List.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <boost/make_shared.hpp>

#include "qx/PointerEvent.h"
#include "qx/SpriteGraphics.h"
#include "qx/TexturePack.h"
#include "qx/Timestep.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/LayoutData.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

namespace {

// The vertical rows' visibility margin, in units.
constexpr float kListDrawMargin = 2.0f;

// int(view) mod int(item), the rows' leftover at the end of the content; 0
// for an item narrower than a unit (the remainder would divide by zero) and
// for sizes an int cannot hold.
float ListRemainder(float view, float item)
{
    // The largest int32_t rounds up to 2147483648 as a float, which no longer fits, hence the
    // strict comparisons with it below.
    const float limit = static_cast<float>(std::numeric_limits<int32_t>::max());
    // Written as negated comparisons so that a NaN, which fails every comparison, also ends up
    // here.
    if (!(item >= 1.0f) || !(view >= 0.0f) || !(item < limit) || !(view < limit))
        return 0.0f;
    // A view of 500 with items of 79 leaves 500 - 6 * 79 = 26.
    return static_cast<float>(static_cast<int32_t>(view) % static_cast<int32_t>(item));
}

// The interface colour of a side, from the layout database's colour table.
qx::Color ListSideColour(bool cop)
{
    const qx::layout::LayoutData* layouts = qx::layout::LayoutData::GetInstance();
    if (!layouts)
        return qx::Color::WHITE;
    return layouts->GetColorByID(cop ? qx::String(L"COP_BLUE") : qx::String(L"RACER_ORANGE"));
}

}  // namespace

// ListItem ----------------------------------------------------------------------

ListItem::ListItem(const boost::shared_ptr<qx::layout::Entity>& subLayout, const qx::BaseRectangle<float>& itemRect,
                   const qx::BaseRectangle<float>& clipRect)
    : m_ItemRect(itemRect), m_ClipRect(clipRect)
{
    // The row works on a duplicate of the entity passed in. The pointer stays null when that
    // entity is no sub-layout, so its users check it first.
    if (subLayout)
        m_SubLayout = boost::dynamic_pointer_cast<qx::layout::SubLayout>(subLayout->Duplicate());
}

ListItem::~ListItem() {}

void ListItem::OnUpdate(const qx::Timestep& step)
{
    // Milliseconds become seconds here: a step of 16 is passed on as 0.016.
    if (m_SubLayout && m_SubLayout->referencedLayout())
        m_SubLayout->referencedLayout()->Update(static_cast<float>(step.GetMilliseconds()) * 0.001f, true);
}

void ListItem::SetDrawnOffset(float x, float y)
{
    m_DrawnX = x;
    m_DrawnY = y;
}

// Moves the point back by the last drawn offset and then tests the item rectangle. The far edges
// are excluded, so rows that adjoin do not both claim the border: with a drawn y of 160, an item y
// of 40 and a height of 80, the row takes 200 up to but not including 280.
bool ListItem::IsInside(float x, float y) const
{
    const float dx = x - m_DrawnX - m_ItemRect.x;
    const float dy = y - m_DrawnY - m_ItemRect.y;
    return 0.0f <= dx && dx < m_ItemRect.width && 0.0f <= dy && dy < m_ItemRect.height;
}

// Gives null when the layout is missing or the named entity is no mutable text, and the setters
// then skip it. The derived constructors may call it in their initialiser lists because the base,
// with m_SubLayout, is built before their members.
boost::shared_ptr<qx::layout::MutableText> ListItem::InternalFindText(const qx::String& name) const
{
    if (!m_SubLayout || !m_SubLayout->referencedLayout())
        return boost::shared_ptr<qx::layout::MutableText>();
    return boost::dynamic_pointer_cast<qx::layout::MutableText>(m_SubLayout->referencedLayout()->GetTextEntity(name));
}

// TimeboardListItem ---------------------------------------------------------------

TimeboardListItem::TimeboardListItem(const boost::shared_ptr<qx::layout::Entity>& subLayout,
                                     const qx::BaseRectangle<float>& itemRect,
                                     const qx::BaseRectangle<float>& clipRect, const qx::String& heading,
                                     const qx::String& subHeading, const qx::String& value,
                                     const qx::String& subValue, const qx::String& position,
                                     const TapCallback& callback)
    : ListItem(subLayout, itemRect, clipRect),
      m_Heading(InternalFindText(heading)),
      m_SubHeading(InternalFindText(subHeading)),
      m_Value(InternalFindText(value)),
      m_SubValue(InternalFindText(subValue)),
      m_Position(InternalFindText(position)),
      m_Callback(callback)
{
}

// For texts that scroll within the row's clip rectangle. Scrolling is reset after the text is set,
// so that a new text does not go on from the old one's position.
void TimeboardListItem::InternalSetScrolling(const boost::shared_ptr<qx::layout::MutableText>& text,
                                             const qx::String& value)
{
    if (!text)
        return;
    text->SetText(value);
    text->ResetScrolling();
    text->SetScrollClip(m_ClipRect);
}

void TimeboardListItem::SetHeadingText(const qx::String& text)
{
    if (m_Heading)
        m_Heading->SetText(text);
}

void TimeboardListItem::SetSubHeadingText(const qx::String& text)
{
    InternalSetScrolling(m_SubHeading, text);
}

void TimeboardListItem::SetValueText(const qx::String& text)
{
    InternalSetScrolling(m_Value, text);
}

void TimeboardListItem::SetSubValueText(const qx::String& text)
{
    InternalSetScrolling(m_SubValue, text);
}

void TimeboardListItem::SetPositionText(const qx::String& text)
{
    if (m_Position)
        m_Position->SetText(text);
}

// Keeps no press state of its own: a release inside the row is a tap. It relies on the list
// holding back the release that ends a drag.
bool TimeboardListItem::OnEvent(const qx::Event& event)
{
    WidgetPointer pointer;
    if (!GetWidgetPointer(event, pointer) || pointer.id != qx::kPointerReleaseEventId)
        return false;
    if (!m_SubLayout || !m_Callback)
        return false;
    if (!IsInside(static_cast<float>(pointer.x), static_cast<float>(pointer.y)))
        return false;
    // The local copy keeps the callable alive while it runs, even if the call replaces or destroys
    // the row's own.
    const TapCallback callback = m_Callback;
    return callback(m_Index);
}

// RecommendsListItem --------------------------------------------------------------

RecommendsListItem::RecommendsListItem(const boost::shared_ptr<qx::layout::Entity>& subLayout,
                                       const qx::BaseRectangle<float>& itemRect,
                                       const qx::BaseRectangle<float>& clipRect, const qx::String& heading,
                                       const qx::String& subHeading, bool cop, const TapCallback& callback)
    : ListItem(subLayout, itemRect, clipRect),
      m_Heading(InternalFindText(heading)),
      m_SubHeading(InternalFindText(subHeading)),
      m_RestColour(ListSideColour(cop)),
      m_Callback(callback)
{
    // Gives the duplicate its resting colour from the start; m_RestColour is already set when the
    // constructor's body runs.
    InternalLight(false);
}

void RecommendsListItem::SetHeadingText(const qx::String& text)
{
    if (m_Heading)
        m_Heading->SetText(text);
}

void RecommendsListItem::SetSubHeadingText(const qx::String& text)
{
    if (!m_SubHeading)
        return;
    m_SubHeading->SetText(text);
    m_SubHeading->ResetScrolling();
    m_SubHeading->SetScrollClip(m_ClipRect);
}

// m_Pressed and the colour change together, so a lit row is also one that a release can tap.
void RecommendsListItem::InternalLight(bool pressed)
{
    m_Pressed = pressed;
    if (m_SubLayout && m_SubLayout->referencedLayout())
        m_SubLayout->referencedLayout()->SetColoredEntityColors(pressed ? qx::Color::WHITE : m_RestColour, 1);
}

bool RecommendsListItem::OnEvent(const qx::Event& event)
{
    WidgetPointer pointer;
    if (!m_SubLayout || !GetWidgetPointer(event, pointer))
        return false;
    const bool inside = IsInside(static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    switch (pointer.id) {
    case qx::kPointerPressEventId:
        if (inside)
            InternalLight(true);
        return false;
    case qx::kPointerMoveEventId:
        // The light follows the finger: a row it leaves goes dark and the row it enters lights up,
        // without a press of its own.
        InternalLight(inside);
        return false;
    case qx::kPointerReleaseEventId: {
        // Worked out before the light goes off, since InternalLight(false) clears m_Pressed.
        const bool tap = m_Callback && inside && m_Pressed;
        InternalLight(false);
        if (!tap)
            return false;
        const TapCallback callback = m_Callback;
        return callback(m_Index);
    }
    default:
        // A cancel lands here. The list sends one when a drag begins, which puts out the pressed
        // row.
        InternalLight(false);
        return false;
    }
}

// List ------------------------------------------------------------------------------

List::List(uint8_t flags, const qx::BaseRectangle<float>& viewRect, const boost::shared_ptr<qx::TexturePack>& pack,
           const qx::BaseRectangle<float>& itemRect)
    : m_ViewRect(viewRect), m_ItemRect(itemRect), m_Pack(pack), m_Flags(flags)
{
    // Rows are stepped one unit closer than their height, so they overlap by that unit: items 80
    // high start at 0, 79, 158 and so on.
    m_ItemRect.height = itemRect.height - 1.0f;
    // Slides in from far away; the spring brings it into place.
    if (m_Flags & kVertical)
        m_OffsetY = kSlideInViews * m_ViewRect.height;
    else if (m_Flags & kHorizontal)
        m_OffsetX = kSlideInViews * m_ViewRect.width;
}

void List::AddItem(const boost::shared_ptr<ListItem>& item)
{
    if (!item)
        return;
    // Taken before the row is added, so the first row gets 0. The row's callback receives this
    // number.
    item->SetIndex(static_cast<int32_t>(m_Items.size()));
    m_Items.push_back(item);
    const float count = static_cast<float>(m_Items.size());
    if (m_Flags & kHorizontal) {
        m_ContentRect = qx::BaseRectangle<float>(
            0.0f, 0.0f, count * m_ItemRect.width + ListRemainder(m_ViewRect.width, m_ItemRect.width), 0.0f);
    } else if (m_Flags & kVertical) {
        // Ten rows of 79 in a view of 500 give 790 + 26 = 816, and the list can then scroll down
        // to an offset of 500 - 816 = -316.
        m_ContentRect = qx::BaseRectangle<float>(
            0.0f, 0.0f, 0.0f, count * m_ItemRect.height + ListRemainder(m_ViewRect.height, m_ItemRect.height));
    }
}

void List::SetScrollOffset(float x, float y)
{
    m_OffsetX = x;
    m_OffsetY = y;
}

// Offsets run from this bound up to 0. Content that fits the view gives 0 for both ends, so the
// list then rests at its start.
float List::GetLowerBoundX() const
{
    return std::min(m_ViewRect.width - m_ContentRect.width, 0.0f);
}

float List::GetLowerBoundY() const
{
    return std::min(m_ViewRect.height - m_ContentRect.height, 0.0f);
}

bool List::InternalOutOfBoundsX() const
{
    return m_OffsetX > 0.0f || m_OffsetX < GetLowerBoundX();
}

bool List::InternalOutOfBoundsY() const
{
    return m_OffsetY > 0.0f || m_OffsetY < GetLowerBoundY();
}

bool List::InternalInView(int32_t x, int32_t y) const
{
    const float dx = static_cast<float>(x) - m_ViewRect.x;
    const float dy = static_cast<float>(y) - m_ViewRect.y;
    return 0.0f <= dx && dx < m_ViewRect.width && 0.0f <= dy && dy < m_ViewRect.height;
}

void List::InternalToRows(const qx::Event& event)
{
    // A copy: a row's callback may change the screen that owns the list.
    const std::vector<boost::shared_ptr<ListItem>> rows = m_Items;
    // The rows' results are ignored and the event goes to each of them; they find out for
    // themselves whether the point is theirs.
    for (const boost::shared_ptr<ListItem>& row : rows)
        row->OnEvent(event);
}

bool List::OnEvent(const qx::Event& event)
{
    WidgetPointer pointer;
    if (!GetWidgetPointer(event, pointer))
        return false;
    switch (pointer.id) {
    case qx::kPointerPressEventId:
        return OnPointerPressEvent(pointer.x, pointer.y, pointer.pointer, event);
    case qx::kPointerMoveEventId:
        return OnPointerMoveEvent(pointer.x, pointer.y, pointer.pointer, event);
    case qx::kPointerReleaseEventId:
        return OnPointerReleaseEvent(pointer.x, pointer.y, pointer.pointer, event);
    default:
        // Whatever other pointer event arrives is handled as a cancel.
        return OnPointerCancelEvent(pointer.pointer);
    }
}

bool List::OnPointerPressEvent(int32_t x, int32_t y, int32_t pointer, const qx::Event& event)
{
    // -1 means that no pointer is held. A second finger is turned away while the first is down,
    // and so is a press outside the view.
    if (m_ActivePointer != -1 || !InternalInView(x, y))
        return false;
    m_ActivePointer = pointer;
    m_LastX = x;
    m_LastY = y;
    m_Dragging = false;
    InternalToRows(event);
    // Not consumed: the screen's other handlers see the press too.
    return false;
}

bool List::OnPointerMoveEvent(int32_t x, int32_t y, int32_t pointer, const qx::Event& event)
{
    if (m_ActivePointer == -1 || pointer != m_ActivePointer)
        return false;
    // Rows see moves only until the drag starts.
    if (InternalInView(x, y) && !m_Dragging)
        InternalToRows(event);
    // While suspended the offset stays put, but the drag test below still runs, so a long move
    // still cancels the rows' press. The flag is cleared when the held pointer is released or
    // cancelled.
    if (!(m_Flags & kScrollingSuspended)) {
        // OnUpdate stores m_LastStep only while no pointer is held, so this is the step from
        // before the press. A move of 12 in 16 milliseconds gives a velocity of 750; a zero step
        // keeps the old velocity instead of dividing by zero.
        const float stepSeconds = static_cast<float>(m_LastStep) * 0.001f;
        const bool vertical = (m_Flags & kVertical) != 0;
        const bool horizontal = (m_Flags & kHorizontal) != 0;
        if (horizontal) {
            const float moved = static_cast<float>(x - m_LastX);
            // Past a bound the content follows at half the finger's speed. This is tested before
            // the move is added, so the step that crosses the edge still counts in full.
            const bool rubber = InternalOutOfBoundsX() || (vertical && InternalOutOfBoundsY());
            m_OffsetX += rubber ? moved * 0.5f : moved;
            if (m_LastStep != 0)
                m_VelocityX = moved / stepSeconds;
        }
        if (vertical) {
            const float moved = static_cast<float>(y - m_LastY);
            const bool rubber = InternalOutOfBoundsY() || (horizontal && InternalOutOfBoundsX());
            m_OffsetY += rubber ? moved * 0.5f : moved;
            if (m_LastStep != 0)
                m_VelocityY = moved / stepSeconds;
        }
    }
    if (!m_Dragging && std::abs(x - m_LastX) <= kTapSlopPixels && std::abs(y - m_LastY) <= kTapSlopPixels)
        return true;
    // Sent once, before m_Dragging is set, so that a lit row goes dark.
    if (!m_Dragging)
        InternalToRows(qx::PointerCancelEvent(x, y, m_ActivePointer));
    m_Dragging = true;
    m_LastX = x;
    m_LastY = y;
    return true;
}

bool List::OnPointerReleaseEvent(int32_t x, int32_t y, int32_t pointer, const qx::Event& event)
{
    if (m_ActivePointer != -1 && pointer == m_ActivePointer) {
        // The list's state is settled before the rows run, because a row's callback may change the
        // screen that owns the list; no member is read after it. The velocity stays, so the list
        // glides on after a drag.
        m_ActivePointer = -1;
        m_Flags = static_cast<uint8_t>(m_Flags & ~kScrollingSuspended);
        if (!m_Dragging && InternalInView(x, y))
            InternalToRows(event);
        return true;
    }
    // With no pointer held, for instance after a press outside the view, a release over the view
    // still reaches the rows but is not consumed.
    if (m_ActivePointer == -1 && InternalInView(x, y))
        InternalToRows(event);
    return false;
}

bool List::OnPointerCancelEvent(int32_t pointer)
{
    if (m_ActivePointer == -1 || pointer != m_ActivePointer)
        return false;
    m_ActivePointer = -1;
    m_Flags = static_cast<uint8_t>(m_Flags & ~kScrollingSuspended);
    return true;
}

// Returns the velocity after the spring has acted. The push is zero within the bounds and grows
// with the distance outside them, pointing back: an offset of 30 gives -30 times kSpringPerSecond,
// and one of -330 with a lower bound of -316 gives 14 times it.
float List::InternalAxisVelocity(float offset, float lower, float velocity) const
{
    float push = 0.0f;
    if (offset > 0.0f)
        push = -offset;
    else if (offset < lower)
        push = lower - offset;
    push *= kSpringPerSecond;
    const bool same = (push > 0.0f && velocity > 0.0f) || (push < 0.0f && velocity < 0.0f) ||
                      (push == 0.0f && velocity == 0.0f);
    // A velocity already heading back is replaced by the push, so the spring does not build up
    // speed from update to update. Otherwise the push is added, which brakes an outward glide and
    // leaves one within the bounds unchanged.
    return same ? push : velocity + push;
}

void List::OnUpdate(const qx::Timestep& step)
{
    // A held pointer sets offset and velocity itself, so spring and friction wait until it is
    // gone. The rows are updated either way.
    if (m_ActivePointer == -1) {
        m_LastStep = step.GetMilliseconds();
        const bool suspended = (m_Flags & kScrollingSuspended) != 0;
        if ((m_Flags & kHorizontal) && !suspended)
            m_VelocityX = InternalAxisVelocity(m_OffsetX, GetLowerBoundX(), m_VelocityX);
        else
            m_VelocityX = 0.0f;
        if ((m_Flags & kVertical) && !suspended)
            m_VelocityY = InternalAxisVelocity(m_OffsetY, GetLowerBoundY(), m_VelocityY);
        else
            m_VelocityY = 0.0f;
        const float dt = static_cast<float>(step.GetMilliseconds()) * 0.001f;
        // Friction takes its share before the offset moves, so this step already runs at the
        // reduced speed.
        m_VelocityX -= kFrictionPerSecond * m_VelocityX * dt;
        m_VelocityY -= kFrictionPerSecond * m_VelocityY * dt;
        m_OffsetX += m_VelocityX * dt;
        m_OffsetY += m_VelocityY * dt;
    }
    // Runs over m_Items itself, so a row's update must not add or remove rows.
    for (const boost::shared_ptr<ListItem>& row : m_Items)
        row->OnUpdate(step);
}

void List::OnDraw(qx::SpriteGraphics& graphics)
{
    const qx::BaseRectangle<float> screen = GetWidgetScreenRect();
    graphics.Push();
    graphics.PushAppearance();
    graphics.SetClip(m_ViewRect);
    const bool vertical = (m_Flags & kVertical) != 0;
    // Vertical wins when both flags are set.
    const bool horizontal = !vertical && (m_Flags & kHorizontal) != 0;
    float x = m_OffsetX;
    float y = m_OffsetY;
    // Counts from 1, so row n reaches from (n - 1) to n item sizes past the offset.
    int n = 1;
    for (const boost::shared_ptr<ListItem>& row : m_Items) {
        // Stays false for a list with neither direction flag, which therefore draws no rows.
        bool drawn = false;
        if (vertical) {
            // With an offset of -316 and rows of 79, row 3 ends at -79 and is skipped, while row 4
            // ends at 0 and is drawn.
            drawn = !(m_OffsetY + n * m_ItemRect.height < -kListDrawMargin ||
                      m_OffsetY + kListDrawMargin + (n - 1) * m_ItemRect.height > m_ViewRect.height);
        } else if (horizontal) {
            drawn = !(m_OffsetX + n * m_ItemRect.width < 0.0f ||
                      m_OffsetX + (n - 1) * m_ItemRect.width > m_ViewRect.width);
        }
        if (drawn && row->GetSubLayout())
            row->GetSubLayout()->Draw(graphics, m_Pack, x, y, screen.width, screen.height, 255);
        // Rows out of view get their offset too; with an old one they could answer taps at a place
        // they have left.
        row->SetDrawnOffset(x, y);
        if (vertical)
            y += m_ItemRect.height;
        else if (horizontal)
            x += m_ItemRect.width;
        ++n;
    }
    // Undoes the two pushes in reverse order.
    graphics.PopAppearance();
    graphics.Pop();
}

// Colours the rows present now; those added later keep their own colour. A RecommendsListItem
// still holds its m_RestColour and goes back to it the next time its light is put out.
void List::SetUIColor(const qx::Color& colour)
{
    for (const boost::shared_ptr<ListItem>& row : m_Items) {
        if (row->GetSubLayout() && row->GetSubLayout()->referencedLayout())
            row->GetSubLayout()->referencedLayout()->SetColoredEntityColors(colour, 1);
    }
}

}  // namespace ui
}  // namespace zarn
