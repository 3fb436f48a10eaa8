/*
 * Lets the player pick one item from a list by two arrow buttons or a flick, showing the item's
 * text in a layout. Arrows and flicks meet in InternalStep, which wraps the index, writes the text
 * and calls ItemChanged for the callback and the sound. SetCurrentItem takes the same last two
 * steps for a given index. The list, the enabled flag and the layout together decide how the box
 * looks, so the methods that change one of them end in UpdateEnabledAppearance. The layout must be
 * set before colours and the parent rectangle, because SetLayout makes new arrow buttons.
 */
#include "zarn/ui/ArrowBox.h"

#include <algorithm>

#include <boost/make_shared.hpp>

#include "qx/layout/AbstractText.h"
#include "qx/layout/Entity.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/TextManager.h"
#include "qx/log/Guard.h"
#include "zarn/ui/Button.h"
#include "zarn/ui/SwipeEvent.h"
#include "zarn/ui/UILog.h"
#include "zarn/ui/WidgetSupport.h"

namespace zarn {
namespace ui {

// These names must match the entities of the layout. A missing button or text is logged, while a
// missing swipe area just leaves the box without flicks.
const wchar_t* const ArrowBox::kLeftButton = L"BTN_LEFT";
const wchar_t* const ArrowBox::kRightButton = L"BTN_RIGHT";
const wchar_t* const ArrowBox::kLeftArrow = L"ARROW_LEFT_B";
const wchar_t* const ArrowBox::kRightArrow = L"ARROW_RIGHT_B";
const wchar_t* const ArrowBox::kText = L"TEXT_LEFT_RIGHT";
const wchar_t* const ArrowBox::kSwipeArea = L"BTN_SWIPE";

// ArrowBoxItem ----------------------------------------------------------------

ArrowBoxItem::ArrowBoxItem() : m_Literal(0) {}

ArrowBoxItem::ArrowBoxItem(const qx::String& id, const qx::String& text) : m_Literal(1), m_Id(id), m_Text(text) {}

// The id serves both as the key for the text and as the identity that FindItem and GetCurrentItem
// work with.
ArrowBoxItem ArrowBoxItem::FromStringId(const qx::String& id)
{
    ArrowBoxItem item;
    item.m_Id = id;
    return item;
}

qx::String ArrowBoxItem::GetText() const
{
    if (m_Literal)
        return m_Text;
    // Looked up on each call, so the result follows the strings held at that moment. Without a
    // text manager it is empty.
    const qx::TextManager* texts = qx::TextManager::GetInstance();
    return texts ? texts->GetString(m_Id) : qx::String();
}

// ArrowBox --------------------------------------------------------------------

ArrowBox::ArrowBox() : m_LeftButton(boost::make_shared<Button>()), m_RightButton(boost::make_shared<Button>()) {}

// Returns a null pointer when there is no sub-layout, so the caller has to check the result.
boost::shared_ptr<ArrowBox> ArrowBox::Create(const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                                             const qx::Color& upColour, const qx::BaseRectangle<float>& parentRect,
                                             const ChangeCallback& callback)
{
    QX_FAIL_COND_V(!subLayout, g_UIWarn, boost::shared_ptr<ArrowBox>(), "arrow box: no sub-layout to build on");
    // Its own copy: the box's texts, colours and arrows stay its own.
    subLayout->CloneReferencedLayout();
    const boost::shared_ptr<ArrowBox> box = boost::make_shared<ArrowBox>();
    // Has to follow the clone, or the box would change the layout it was copied from. It also has
    // to precede the colour and rectangle, which would otherwise go to the buttons replaced here.
    box->SetLayout(subLayout->referencedLayout());
    box->SetUpUIEntityColour(upColour);
    box->SetParentLayoutRect(parentRect);
    box->m_Callback = callback;
    return box;
}

void ArrowBox::InternalReportMissing(const wchar_t* name)
{
    // InternalShowText comes here on every text change, so a name already reported is passed over
    // to keep the log short.
    if (!m_Reported.IsNew(name))
        return;
    QX_LOG(g_UIWarn) << "arrow box: the layout " << (m_Layout ? m_Layout->GetId() : qx::String()) << " has no "
                     << qx::String(name) << "; the box goes without it\n";
}

// Goes back to index 0 but keeps the items and writes no text. The text comes with the first
// AddItem, with SetCurrentItem or with a step.
void ArrowBox::SetLayout(const boost::shared_ptr<qx::layout::Layout>& layout)
{
    m_Layout = layout;
    if (!layout)
        return;
    m_CurrentIndex = 0;
    // The box owns its arrows, so their callbacks never outlive it.
    const boost::shared_ptr<qx::layout::SubLayout> left = layout->GetSubLayout(kLeftButton);
    const boost::shared_ptr<qx::layout::SubLayout> right = layout->GetSubLayout(kRightButton);
    if (!left)
        InternalReportMissing(kLeftButton);
    if (!right)
        InternalReportMissing(kRightButton);
    if (!layout->GetEntityRef<qx::layout::MutableText>(kText))
        InternalReportMissing(kText);
    m_LeftButton = Button::Create(left, kLeftArrow, [this] { DecrementIndex(); }, qx::String());
    m_RightButton = Button::Create(right, kRightArrow, [this] { IncrementIndex(); }, qx::String());
    UpdateEnabledAppearance();
}

void ArrowBox::SetParentLayoutRect(const qx::BaseRectangle<float>& rect)
{
    // Kept for the box's own swipe test as well as handed to the arrows.
    m_ParentRect = rect;
    if (m_LeftButton && m_RightButton) {
        m_LeftButton->SetParentLayoutRect(rect);
        m_RightButton->SetParentLayoutRect(rect);
    }
}

void ArrowBox::SetUpUIEntityColour(const qx::Color& colour)
{
    if (!m_LeftButton || !m_RightButton)
        return;
    m_LeftButton->SetUpUIEntityColour(colour);
    m_RightButton->SetUpUIEntityColour(colour);
    // Runs after the colours so that the alphas of the enabled or disabled state are the last ones
    // written.
    UpdateEnabledAppearance();
}

void ArrowBox::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    UpdateEnabledAppearance();
}

void ArrowBox::InternalShowText(const qx::String& text)
{
    if (!m_Layout)
        return;
    const boost::shared_ptr<qx::layout::MutableText> entity = m_Layout->GetEntityRef<qx::layout::MutableText>(kText);
    if (entity)
        entity->SetText(text);
    else
        InternalReportMissing(kText);
}

void ArrowBox::AddItem(const ArrowBoxItem& item)
{
    m_Items.push_back(item);
    // The first item is shown without the callback or the sound, so filling a box does not look
    // like a choice by the player.
    if (m_Items.size() == 1)
        InternalShowText(m_CurrentIndex == 0 ? m_Items[0].GetText() : ArrowBoxItem().GetText());
    // The second item is what turns the arrows of an enabled box on.
    UpdateEnabledAppearance();
}

void ArrowBox::AddItem(const qx::String& stringId)
{
    AddItem(ArrowBoxItem::FromStringId(stringId));
}

void ArrowBox::ClearItems()
{
    m_Items.clear();
    m_CurrentIndex = 0;
    InternalShowText(qx::String());
    UpdateEnabledAppearance();
}

// An index out of range is ignored. Choosing the current index again still runs the callback and
// the sound, so a callback that calls this without a condition would recurse.
void ArrowBox::SetCurrentItem(int index)
{
    if (!m_Layout || index < 0 || index >= GetItemCount())
        return;
    m_CurrentIndex = index;
    InternalShowText(m_Items[index].GetText());
    ItemChanged();
}

qx::String ArrowBox::GetCurrentItem() const
{
    // Needed for an empty list, where the index is 0 but there is no item 0.
    if (m_CurrentIndex < 0 || m_CurrentIndex >= GetItemCount())
        return qx::String();
    return m_Items[m_CurrentIndex].GetId();
}

// With duplicate ids the first match wins. The -1 for no match can go straight to SetCurrentItem,
// which ignores it.
int ArrowBox::FindItem(const qx::String& id) const
{
    for (size_t k = 0; k < m_Items.size(); ++k) {
        if (m_Items[k].GetId() == id)
            return static_cast<int>(k);
    }
    return -1;
}

void ArrowBox::InternalStep(int delta)
{
    const int count = GetItemCount();
    // With fewer than two items there is nothing to step to, so neither callback nor sound
    // follows.
    if (count < 2)
        return;
    // Only the sign of delta counts. Going back needs its own wrap because -1 % 3 is -1 in C++:
    // with three items, index 0 steps back to 2, and index 2 steps forward to 0.
    if (delta < 0)
        m_CurrentIndex = m_CurrentIndex - 1 < 0 ? count - 1 : m_CurrentIndex - 1;
    else
        m_CurrentIndex = (m_CurrentIndex + 1) % count;
    InternalShowText(m_Items[m_CurrentIndex].GetText());
    ItemChanged();
}

void ArrowBox::DecrementIndex()
{
    InternalStep(-1);
}

void ArrowBox::IncrementIndex()
{
    InternalStep(1);
}

void ArrowBox::ItemChanged()
{
    if (m_Callback) {
        // The copy keeps the callable alive if the handler replaces m_Callback while it runs.
        // Index and text are already the new ones by then.
        const ChangeCallback callback = m_Callback;
        callback(GetCurrentItem(), m_CurrentIndex);
    }
    PlayUISound();
}

void ArrowBox::PlayUISound()
{
    PlayWidgetToggleSound();
}

void ArrowBox::OnEvent(const qx::Event& event)
{
    if (!m_Layout)
        return;
    // The arrows see every event, even when the box is disabled; their own enabled state comes
    // from UpdateEnabledAppearance. A press reaches InternalStep through the callbacks set in
    // SetLayout.
    m_LeftButton->OnEvent(event);
    m_RightButton->OnEvent(event);
    // A disabled box does not step on a flick either, as on its arrows.
    if (!m_Enabled)
        return;
    const int32_t id = event.GetEventId();
    if (id != kSwipeLeftStartedEventId && id != kSwipeRightStartedEventId)
        return;
    const boost::shared_ptr<qx::layout::Entity> area = m_Layout->GetEntity(kSwipeArea);
    if (!area)
        return;
    // The two started events share their fields.
    const SwipeLeftStartedEvent* swipe = dynamic_cast<const SwipeLeftStartedEvent*>(&event);
    const SwipeRightStartedEvent* right = dynamic_cast<const SwipeRightStartedEvent*>(&event);
    if (!swipe && !right)
        return;
    const float x = swipe ? swipe->GetX() : right->GetX();
    const float y = swipe ? swipe->GetY() : right->GetY();
    // The area is tested against the parent rectangle, so m_ParentRect has to be current for
    // flicks to land.
    if (!area->ContainsPoint(m_ParentRect.x, m_ParentRect.y, m_ParentRect.width, m_ParentRect.height, x, y))
        return;
    // A flick to the left brings the next item, as the right arrow does, and a flick to the right
    // the previous one.
    if (swipe)
        IncrementIndex();
    else
        DecrementIndex();
}

void ArrowBox::UpdateEnabledAppearance()
{
    // An enabled box with one item or none still looks disabled, while m_Enabled keeps the owner's
    // wish until more items arrive.
    const bool enabled = m_Enabled && m_Items.size() > 1;
    if (!m_Layout)
        return;
    m_LeftButton->SetEnabled(enabled);
    m_RightButton->SetEnabled(enabled);
    m_Layout->SetColoredEntityAlphas(enabled ? 255 : Button::kDisabledAlpha);
    // Comes after the alphas of the whole layout, which would otherwise overwrite the text's own
    // disabled alpha.
    m_Layout->SetColoredEntityAlpha(kText, enabled ? 255 : kDisabledTextAlpha);
}

}  // namespace ui
}  // namespace zarn
