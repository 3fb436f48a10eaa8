/*
 * Keeps the queued flag in the tip itself, while the displayed state is asked for and written
 * through the manager by key. Without a manager a tip counts as not displayed.
 */
#include "zarn/tips/PopUpTip.h"

#include "zarn/tips/PopUpTipManager.h"

namespace zarn {
namespace tips {

PopUpTip::PopUpTip(PopUpTipManager* manager, const qx::String& key, const qx::String& textId, PopUpTip* next,
                   float displayTime)
    : PopUpTip(manager, key, textId, qx::String(), next, displayTime)
{
}

PopUpTip::PopUpTip(PopUpTipManager* manager, const qx::String& key, const qx::String& textId,
                   const qx::String& secondTextId, PopUpTip* next, float displayTime)
    : m_manager(manager), m_key(key), m_textId(textId), m_secondTextId(secondTextId), m_next(next),
      m_displayTime(displayTime)
{
    if (m_manager)
        m_manager->RegisterTip(this);
}

PopUpTip::~PopUpTip() = default;

bool PopUpTip::ShouldCheck() const
{
    return !m_queued && !HasBeenDisplayed();
}

bool PopUpTip::HasBeenDisplayed() const
{
    return m_manager && m_manager->IsKeyDisplayed(m_key);
}

void PopUpTip::MarkAsDisplayed()
{
    if (m_manager)
        m_manager->MarkKeyDisplayed(m_key);
    m_queued = false;
}

// Each tip is pushed before it recurses into m_next, so a chain stands in the queue root first; a
// chain that looped would never end.
void PopUpTip::Enqueue()
{
    if (m_manager)
        m_manager->Enqueue(this);
    if (m_next)
        m_next->Enqueue();
    m_queued = true;
}

}  // namespace tips
}  // namespace zarn
