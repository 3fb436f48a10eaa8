#pragma once
// A row of the friends screen: a friend (with a remove button) or an
// incoming friend request (with accept and decline buttons). The row's
// buttons report the row's index through the callbacks; the screen decides
// what an index means.
//
//     boost::make_shared<FriendListItem>(row, rowRect, viewRect, L"PLAYER", L"RANK", L"BTN_OK_GREEN",
//                                        L"BTN_CANCEL", accept, decline, FRIEND_STATE_REQUEST);
//
// A name that the row layout does not hold leaves that part empty: a text
// that is not there is not set, a button that is not there is not made.
// Game thread only.

#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "general/http/corvid/FriendDetails.h"
#include "qx/BaseRectangle.h"
#include "qx/QXString.h"
#include "zarn/ui/List.h"

namespace qx {
namespace layout {
class SubLayout;
}
}  // namespace qx

namespace zarn {
namespace ui {

class LayoutButton;

class FriendListItem : public ListItem {
public:
    // The row's index; true when handled.
    typedef boost::function<bool(int32_t index)> RowCallback;

    FriendListItem(const boost::shared_ptr<qx::layout::SubLayout>& subLayout,
                   const qx::BaseRectangle<float>& itemRect, const qx::BaseRectangle<float>& clipRect,
                   const qx::String& personaEntity, const qx::String& rankEntity, const qx::String& acceptEntity,
                   const qx::String& declineEntity, const RowCallback& onAccept, const RowCallback& onDecline,
                   general::http::corvid::FriendState friendState);
    ~FriendListItem() override;

    // The texts, scrolled back to their start and clipped to the list.
    void SetPersonaText(const qx::String& text);
    void SetRankText(const qx::String& text);

    // The buttons' taps: the callback with the row's index; true.
    bool OnAcceptButtonPressed();
    bool OnDeclineButtonPressed();

    // Pointer events go to the buttons where the row was last drawn, the
    // accept button first; true when one used it.
    bool OnEvent(const qx::Event& event) override;
    void OnUpdate(const qx::Timestep& step) override;

    general::http::corvid::FriendState GetFriendState() const { return m_FriendState; }
    // Null when the row has none.
    const boost::shared_ptr<LayoutButton>& GetAcceptButton() const { return m_AcceptButton; }
    const boost::shared_ptr<LayoutButton>& GetDeclineButton() const { return m_DeclineButton; }
    const boost::shared_ptr<qx::layout::MutableText>& GetPersonaText() const { return m_PersonaText; }
    const boost::shared_ptr<qx::layout::MutableText>& GetRankText() const { return m_RankText; }

private:
    void InternalSetText(const boost::shared_ptr<qx::layout::MutableText>& text, const qx::String& value);
    boost::shared_ptr<qx::layout::SubLayout> InternalFindPart(const qx::String& name) const;

    boost::shared_ptr<qx::layout::MutableText> m_PersonaText;
    boost::shared_ptr<qx::layout::MutableText> m_RankText;
    boost::shared_ptr<qx::layout::SubLayout> m_AcceptPart;
    boost::shared_ptr<qx::layout::SubLayout> m_DeclinePart;
    RowCallback m_OnAccept;
    RowCallback m_OnDecline;
    general::http::corvid::FriendState m_FriendState;
    boost::shared_ptr<LayoutButton> m_AcceptButton;
    boost::shared_ptr<LayoutButton> m_DeclineButton;
};

}  // namespace ui
}  // namespace zarn
