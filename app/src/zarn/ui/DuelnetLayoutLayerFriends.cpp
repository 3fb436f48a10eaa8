// The friends screens' rows and their handlers: the recommendations feed
// (64) and the friends with their incoming requests (66) built from what
// the queries fetched, the rows' accept and decline with their questions,
// and a story's tap that opens its event's wall.
//
// A change to the friend list (accept, decline, remove) runs the friends
// chain with the change first. Asked while a query or a screen change is
// under way, it waits: the change is kept (the last one asked) and runs
// once, from the frame step, when the friends screen is idle again, so a
// quick second press never starts a second chain.

#include <algorithm>
#include <utility>

#include <boost/make_shared.hpp>

#include "general/http/corvid/FriendDetails.h"
#include "general/http/duelnet/DuelnetUtilities.h"
#include "general/http/duelnet/StoryDetails.h"
#include "qx/layout/Layout.h"
#include "qx/layout/SubLayout.h"
#include "qx/layout/text/Format.h"
#include "qx/log/Guard.h"
#include "zarn/gamedata/records/CareerType.h"
#include "zarn/ui/DialogOptions.h"
#include "zarn/ui/DuelnetDialogOptions.h"
#include "zarn/ui/DuelnetLayoutLayer.h"
#include "zarn/ui/FriendListItem.h"
#include "zarn/ui/LayoutButton.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/List.h"
#include "zarn/ui/UILog.h"

namespace zarn {
namespace ui {

namespace corvid = general::http::corvid;
namespace duelnet = general::http::duelnet;

namespace {

const wchar_t kFriendsRowTemplate[] = L"UI_LIST_BUTTON_1";

// A text id's text; none for no id.
qx::String FriendsRankText(const qx::String& id)
{
    return id.empty() ? qx::String() : DuelnetLayoutLayer::LookUpText(id.c_str());
}

// "UI_COP_RACER_RANK" with "{0}" the cop rank's text and "{1}" the racer
// rank's. Both places are found in the text as it stands and the later one
// is replaced first, so that a rank's own text is never read as a place.
qx::String FriendsRankLine(const qx::String& copRank, const qx::String& racerRank)
{
    qx::String line = DuelnetLayoutLayer::LookUpText(L"UI_COP_RACER_RANK");
    struct Place {
        qx::internal::ReplacePosition at;
        qx::String value;
    };
    Place places[2] = {{qx::internal::GetReplacePosition(line, 0), FriendsRankText(copRank)},
                       {qx::internal::GetReplacePosition(line, 1), FriendsRankText(racerRank)}};
    if (places[0].at.position < places[1].at.position)
        std::swap(places[0], places[1]);
    for (const Place& place : places)
        if (place.at.position >= 0)
            line.replace(static_cast<size_t>(place.at.position), static_cast<size_t>(place.at.length), place.value);
    return line;
}

// A text from an answer as shown: at most kMaxShownTextLength characters.
qx::String FriendsShown(const qx::String& text)
{
    return text.size() <= DuelnetLayoutLayer::kMaxShownTextLength
               ? text
               : text.substr(0, DuelnetLayoutLayer::kMaxShownTextLength);
}

qx::String FriendsPersonaName(const boost::shared_ptr<corvid::FriendDetails>& entry)
{
    return entry && entry->m_PersonaDetails ? FriendsShown(entry->m_PersonaDetails->m_DisplayName) : qx::String();
}

// The list's clip in the layout, within the view: the rows' texts scroll
// inside it.
qx::BaseRectangle<float> FriendsClip(const qx::layout::Layout& layout, const qx::BaseRectangle<float>& view)
{
    return layout.GetEntityRect(L"LIST_CLIP", view.x, view.y, view.width, view.height);
}

// The rows to build of a list of `count` entries.
size_t FriendsRowsOf(size_t count, const char* what)
{
    if (count <= DuelnetLayoutLayer::kMaxListRows)
        return count;
    QX_LOG(g_UIWarn) << "friends: " << count << " " << what << "; the first " << DuelnetLayoutLayer::kMaxListRows
                     << " are listed\n";
    return DuelnetLayoutLayer::kMaxListRows;
}

}  // namespace

// Lists ---------------------------------------------------------------------

void DuelnetLayoutLayer::ShowRecommends()
{
    const boost::shared_ptr<List> list = CreateList();
    const std::vector<boost::shared_ptr<duelnet::StoryDetails>>& stories = m_Machine->GetStories();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> row =
        layout ? layout->GetSubLayout(kFriendsRowTemplate) : boost::shared_ptr<qx::layout::SubLayout>();
    size_t rows = 0;
    if (list && row) {
        const size_t count = FriendsRowsOf(stories.size(), "stories");
        for (size_t k = 0; k < count; ++k) {
            const boost::shared_ptr<duelnet::StoryDetails>& story = stories[k];
            if (!story)
                continue;
            const auto item = boost::make_shared<RecommendsListItem>(
                row, list->GetItemRect(), FriendsClip(*layout, GetFullViewRect()), L"PLAYER", L"CAR", story->m_IsCop,
                [this](int32_t index) { return OnRecommendedListItemPressed(index); });
            item->SetHeadingText(FriendsShown(story->m_Headline));
            item->SetSubHeadingText(FriendsShown(story->m_Compare.empty() ? story->m_Reason : story->m_Compare));
            list->AddItem(item);
            ++rows;
        }
    }
    FinishList(rows, L"UI_NO_RECOMMENDS");
    ShowLoggedInAs();
}

void DuelnetLayoutLayer::ShowFriends()
{
    const boost::shared_ptr<List> list = CreateList();
    const DuelnetQueryMachine::Friends& entries = m_Machine->GetFriendListEntries();
    const boost::shared_ptr<qx::layout::Layout> layout = GetCurrentLayout();
    const boost::shared_ptr<qx::layout::SubLayout> row =
        layout ? layout->GetSubLayout(kFriendsRowTemplate) : boost::shared_ptr<qx::layout::SubLayout>();
    size_t rows = 0;
    if (list && row) {
        // Friends and requests each up to the cap, so that a full friend
        // list still shows its requests.
        size_t friends = 0;
        size_t requests = 0;
        size_t left = 0;
        for (size_t k = 0; k < entries.size(); ++k) {
            const boost::shared_ptr<corvid::FriendDetails>& entry = entries[k];
            if (!entry)
                continue;
            size_t& kind = entry->m_FriendState == corvid::FRIEND_STATE_FRIEND ? friends : requests;
            if (kind == kMaxListRows) {
                ++left;
                continue;
            }
            ++kind;
            const auto item = boost::make_shared<FriendListItem>(
                row, list->GetItemRect(), FriendsClip(*layout, GetFullViewRect()), L"PLAYER", L"RANK", L"BTN_OK_GREEN",
                L"BTN_CANCEL", [this](int32_t index) { return OnAcceptFriendPressed(index); },
                [this](int32_t index) { return OnDeclineFriendPressed(index); }, entry->m_FriendState);
            item->SetPersonaText(FriendsPersonaName(entry));
            if (entry->m_FriendState == corvid::FRIEND_STATE_FRIEND) {
                item->SetRankText(FriendsRankLine(entry->m_CopRankName, entry->m_RacerRankName));
            } else {
                item->SetRankText(LookUpText(L"UI_FRIEND_REQUEST"));
            }
            list->AddItem(item);
            ++rows;
        }
        if (left > 0)
            QX_LOG(g_UIWarn) << "friends: " << entries.size() << " friends and requests; " << left
                             << " past the list's " << kMaxListRows << " of each kind are not listed\n";
    }
    FinishList(rows, L"UI_NO_FRIENDS");
    const LayoutLayerFactory* factory = LayoutLayerFactory::GetInstance();
    if (!factory)
        return;
    if (list)
        list->SetUIColor(factory->GetFriendsUIEntityColour());
    if (LayoutButton* add = GetAddFriendButton())
        add->SetIconColour(factory->GetFriendsUIEntityColour());
}

// Rows ----------------------------------------------------------------------

bool DuelnetLayoutLayer::OnAcceptFriendPressed(int32_t index)
{
    const DuelnetQueryMachine::Friends& entries = m_Machine->GetFriendListEntries();
    if (index < 0 || static_cast<size_t>(index) >= entries.size() || !entries[static_cast<size_t>(index)])
        return true;
    const boost::shared_ptr<corvid::FriendDetails> entry = entries[static_cast<size_t>(index)];
    m_Machine->SetSelectedRequest(entry);
    const boost::shared_ptr<DialogOptions> dialog = boost::make_shared<DialogOptions>(
        ReplaceFirstPlaceholder(LookUpText(L"UI_ADD_PERSONA"), FriendsPersonaName(entry)), false);
    dialog->confirmCallback = [this] { OnAcceptFriend(); };
    dialog->declineCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

bool DuelnetLayoutLayer::OnDeclineFriendPressed(int32_t index)
{
    const DuelnetQueryMachine::Friends& entries = m_Machine->GetFriendListEntries();
    if (index < 0 || static_cast<size_t>(index) >= entries.size() || !entries[static_cast<size_t>(index)])
        return true;
    const boost::shared_ptr<corvid::FriendDetails> entry = entries[static_cast<size_t>(index)];
    m_Machine->SetSelectedRequest(entry);
    const wchar_t* question =
        entry->m_FriendState == corvid::FRIEND_STATE_FRIEND ? L"UI_REMOVE_PERSONA" : L"UI_DECLINE_REQUEST";
    const boost::shared_ptr<DialogOptions> dialog = boost::make_shared<DialogOptions>(
        ReplaceFirstPlaceholder(LookUpText(question), FriendsPersonaName(entry)), false);
    dialog->confirmCallback = [this] { OnDeclineFriend(); };
    dialog->declineCallback = [this] { OnDummyDecline(); };
    TransitionToDialog(dialog);
    return true;
}

bool DuelnetLayoutLayer::OnAcceptFriend()
{
    const boost::shared_ptr<corvid::FriendDetails>& selected = m_Machine->GetSelectedRequest();
    if (!selected || selected->m_FriendState != corvid::FRIEND_STATE_REQUEST)
        return true;
    InternalStartFriendsChange(QueryAddFriend);
    if (m_Services.m_LogUsagePair)
        m_Services.m_LogUsagePair(kFriendsUsageEvent, kUsageKey, L"Request Received", kUsageKey, L"Accept");
    return true;
}

bool DuelnetLayoutLayer::OnDeclineFriend()
{
    const boost::shared_ptr<corvid::FriendDetails> selected = m_Machine->GetSelectedRequest();
    if (!selected)
        return true;
    if (selected->m_FriendState == corvid::FRIEND_STATE_FRIEND) {
        InternalStartFriendsChange(QueryRemoveFriend);
    } else if (selected->m_FriendState == corvid::FRIEND_STATE_REQUEST) {
        // A request is deleted on the server once, however often it was
        // declined.
        const DuelnetQueryMachine::Friends& queued = m_Machine->GetRequestsToPurge();
        if (std::find(queued.begin(), queued.end(), selected) == queued.end())
            m_Machine->AddRequestToPurge(selected);
        InternalStartFriendsChange(QueryPurgeFriendRequest);
        if (m_Services.m_LogUsagePair)
            m_Services.m_LogUsagePair(kFriendsUsageEvent, kUsageKey, L"Request Received", kUsageKey, L"Reject");
    }
    return true;
}

bool DuelnetLayoutLayer::InternalFriendsQueryBusy() const
{
    return GetQueryState() != QueryNone || m_TimeboardQueryRunning || m_TransitionPending;
}

void DuelnetLayoutLayer::InternalStartFriendsChange(DuelnetQueryState state)
{
    if (InternalFriendsQueryBusy()) {
        // One follow-up, whatever the number of presses: the last change
        // asked for. It is kept here, not by the machine, so that the
        // running chain does not take it on its way.
        m_QueuedFriendsChange = state;
        return;
    }
    m_QueuedFriendsChange = QueryNone;
    m_Machine->SetPendingFriendsQuery(state);
    GenerateQuery(kFriendsScreen, false);
}

void DuelnetLayoutLayer::InternalRunQueuedFriendsChange()
{
    if (m_QueuedFriendsChange == QueryNone || InternalFriendsQueryBusy() || GetCurrentScreen() != kFriendsScreen ||
        GetCurrentScreenState() != kScreenActive)
        return;
    const DuelnetQueryState state = m_QueuedFriendsChange;
    m_QueuedFriendsChange = QueryNone;
    // The chain that ran meanwhile may have done it already: a declined
    // request it deleted on its way.
    if (state == QueryPurgeFriendRequest && m_Machine->GetRequestsToPurge().empty())
        return;
    m_Machine->SetPendingFriendsQuery(state);
    GenerateQuery(kFriendsScreen, true);
}

void DuelnetLayoutLayer::AddDuelnetFriendsDataToFriendsList(
    const std::vector<boost::shared_ptr<duelnet::DriverDetails>>& drivers)
{
    m_Machine->AddDuelnetFriendsDataToFriendsList(drivers);
}

// Stories -------------------------------------------------------------------

bool DuelnetLayoutLayer::OnRecommendedListItemPressed(int32_t index)
{
    const std::vector<boost::shared_ptr<duelnet::StoryDetails>>& stories = m_Machine->GetStories();
    if (GetCurrentScreen() != kRecommendsScreen || index < 0 || static_cast<size_t>(index) >= stories.size())
        return false;
    const boost::shared_ptr<duelnet::StoryDetails> story = stories[static_cast<size_t>(index)];
    if (!story)
        return false;
    // The story carries its wall: it is shown without a query.
    m_TimeboardDetails = story->m_Timeboard;
    m_Machine->SetTimeboardDetails(story->m_Timeboard);
    // The selectors on the story's event, on the story's side.
    const duelnet::DuelnetEventID eventID = static_cast<duelnet::DuelnetEventID>(story->m_EventID);
    const qx::String eventName = duelnet::DuelnetUtilities::GetEventNameFromID(eventID);
    if (InternalSelectEvent(eventName))
        m_EventName = eventName;
    else
        QX_LOG(g_UIWarn) << "friends: the story's event " << story->m_EventID << " is none of the game's\n";
    m_Career = story->m_IsCop ? gamedata::CareerType::Cop : gamedata::CareerType::Racer;
    m_WallChosen = true;
    m_TimeboardEventID = eventID;
    m_SelectedEventID = eventID;
    m_TimeboardCop = story->m_IsCop;
    m_Machine->SetTimeboardRequest(eventID, story->m_IsCop);
    SetQueryResult(QueryTimeboard, ResultSucceeded);
    TransitionToScreen(kTimeboardScreen);
    InternalLogUsage(kRecommendsUsageEvent, L"Click on story");
    return true;
}

}  // namespace ui
}  // namespace zarn
