/*
 * Drives one row of the friends list: its two texts and its accept and decline buttons. The
 * constructor looks the parts up in the row's sub layout and makes buttons for those it finds.
 * OnEvent places the buttons where the row was last drawn and passes the event on; a tap then
 * comes back through the button's lambda to OnAcceptButtonPressed or OnDeclineButtonPressed, which
 * call the screen with m_Index.
 */
#include "zarn/ui/FriendListItem.h"

#include "qx/Timestep.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "zarn/sound/SoundLoader.h"
#include "zarn/ui/LayoutButton.h"

namespace zarn {
namespace ui {

// InternalFindPart runs in the initialiser list and reads m_SubLayout, so it relies on the
// ListItem base being built first.
FriendListItem::FriendListItem(const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                               const qx::BaseRectangle<float>& itemRect, const qx::BaseRectangle<float>& clipRect,
                               const qx::String& personaEntity, const qx::String& rankEntity,
                               const qx::String& acceptEntity, const qx::String& declineEntity,
                               const RowCallback& onAccept, const RowCallback& onDecline,
                               general::http::corvid::FriendState friendState)
    : ListItem(subLayout, itemRect, clipRect),
      m_PersonaText(InternalFindText(personaEntity)),
      m_RankText(InternalFindText(rankEntity)),
      m_AcceptPart(InternalFindPart(acceptEntity)),
      m_DeclinePart(InternalFindPart(declineEntity)),
      m_OnAccept(onAccept),
      m_OnDecline(onDecline),
      m_FriendState(friendState)
{
    const boost::shared_ptr<qx::layout::Layout> layout =
        m_SubLayout ? m_SubLayout->referencedLayout() : boost::shared_ptr<qx::layout::Layout>();
    if (!layout)
        return;
    // Only a request can be accepted; a friend's row keeps the remove
    // (decline) button alone.
    const bool request = friendState == general::http::corvid::FRIEND_STATE_REQUEST;
    // A friend's row hides the part and leaves m_AcceptButton null, which OnEvent and OnUpdate
    // skip.
    if (m_AcceptPart) {
        m_AcceptPart->visible = request;
        if (request)
            m_AcceptButton.reset(new LayoutButton(layout, acceptEntity, [this] { return OnAcceptButtonPressed(); },
                                                  sound::SoundLoader::GetUISoundNavigate(), false));
    }
    if (m_DeclinePart)
        m_DeclineButton.reset(new LayoutButton(layout, declineEntity, [this] { return OnDeclineButtonPressed(); },
                                               sound::SoundLoader::GetUISoundNavigate(), false));
}

FriendListItem::~FriendListItem()
{
    // The buttons go before the row's layout copy they sit on.
    m_AcceptButton.reset();
    m_DeclineButton.reset();
}

boost::shared_ptr<qx::layout::SubLayout> FriendListItem::InternalFindPart(const qx::String& name) const
{
    if (!m_SubLayout || !m_SubLayout->referencedLayout())
        return boost::shared_ptr<qx::layout::SubLayout>();
    return m_SubLayout->referencedLayout()->GetSubLayout(name);
}

void FriendListItem::InternalSetText(const boost::shared_ptr<qx::layout::MutableText>& text, const qx::String& value)
{
    if (!text)
        return;
    text->SetText(value);
    text->ResetScrolling();
    text->SetScrollClip(m_ClipRect);
}

void FriendListItem::SetPersonaText(const qx::String& text)
{
    InternalSetText(m_PersonaText, text);
}

void FriendListItem::SetRankText(const qx::String& text)
{
    InternalSetText(m_RankText, text);
}

bool FriendListItem::OnAcceptButtonPressed()
{
    if (m_OnAccept) {
        // The callback may destroy this row and m_OnAccept with it, so a local copy is called and
        // no member is touched afterwards. Its result is dropped: the tap counts as handled either
        // way.
        const RowCallback callback = m_OnAccept;
        callback(m_Index);
    }
    return true;
}

bool FriendListItem::OnDeclineButtonPressed()
{
    if (m_OnDecline) {
        // Copied for the same reason as in OnAcceptButtonPressed.
        const RowCallback callback = m_OnDecline;
        callback(m_Index);
    }
    return true;
}

bool FriendListItem::OnEvent(const qx::Event& event)
{
    // The hit offset is the drawn position plus the item's own origin: drawn at x 10 with an item
    // rect at x 5, the button is tested from 15.
    const float x = m_DrawnX + m_ItemRect.x;
    const float y = m_DrawnY + m_ItemRect.y;
    bool used = false;
    for (const boost::shared_ptr<LayoutButton>& button : {m_AcceptButton, m_DeclineButton}) {
        if (!button)
            continue;
        button->hitOffsetX = x;
        button->hitOffsetY = y;
        // A callback may drop this row's list: keep the button alive.
        const boost::shared_ptr<LayoutButton> held = button;
        // OnEvent stands left of the ||, so the decline button still gets an event that the accept
        // button used; swapped, it would be skipped.
        used = held->OnEvent(event) || used;
    }
    return used;
}

void FriendListItem::OnUpdate(const qx::Timestep& step)
{
    ListItem::OnUpdate(step);
    if (m_AcceptButton)
        m_AcceptButton->OnUpdate(step);
    if (m_DeclineButton)
        m_DeclineButton->OnUpdate(step);
}

}  // namespace ui
}  // namespace zarn
