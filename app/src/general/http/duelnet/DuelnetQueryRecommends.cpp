/*
 * Requests the feed in the chosen units and unpacks it story by story. The constructor only stores
 * the session key and the unit choice, which the request builder later writes into the URL. For
 * each story the JSON handler reads the texts and numbers, builds a wall from the nested rows and
 * joins the two through a shared pointer. Stories keep the answer's order and are added to
 * whatever the list already holds.
 */
#include "general/http/duelnet/DuelnetQueryRecommends.h"

namespace general {
namespace http {
namespace duelnet {

DuelnetQueryRecommends::DuelnetQueryRecommends(const qx::String& sessionKey, bool useKPH)
    : m_SessionKey(sessionKey), m_UseKPH(useKPH)
{
}

DuelnetQueryRecommends::~DuelnetQueryRecommends() = default;

void DuelnetQueryRecommends::OnBuildHTTPRequestDescription()
{
    BuildPortalRequest(L"duelnet_recommends", L"GetWebRecommendations");
    BuildURLParameter(L"session", m_SessionKey);
    BuildURLParameter(L"units", m_UseKPH ? L"kph" : L"mph");
}

void DuelnetQueryRecommends::OnReceivedJSON(midp::JsonNode& root)
{
    static const qx::String kHeadline(L"Headline");
    static const qx::String kReason(L"Reason");
    static const qx::String kCompare(L"Compare");
    static const qx::String kEventName(L"EventName");
    static const qx::String kEventType(L"EventType");
    static const qx::String kPosition(L"Position");
    static const qx::String kEventId(L"EventId");
    static const qx::String kEventIsCop(L"EventIsCop");
    static const qx::String kTimeboard(L"Timeboard");
    static const qx::String kItems(L"Items");
    if (!root.IsContainer() || root.GetSize() == 0)
        return;
    const midp::JsonNode& stories = *root.GetElement(0);
    for (uint32_t i = 0; stories.IsContainer() && i < stories.GetSize(); ++i) {
        const midp::JsonNode& story = *stories.GetElement(i);
        const qx::String headline = GetStringFromJSONNode(story, kHeadline);
        const qx::String reason = GetStringFromJSONNode(story, kReason);
        const qx::String compare = GetStringFromJSONNode(story, kCompare);
        const qx::String eventName = GetStringFromJSONNode(story, kEventName);
        const qx::String eventType = GetStringFromJSONNode(story, kEventType);
        const int32_t position = GetIntFromJSONNode(story, kPosition);
        const int32_t eventID = GetIntFromJSONNode(story, kEventId);
        const bool isCop = GetBoolFromJSONNode(story, kEventIsCop);
        // GetMember is asked only of a container, and a null here short-circuits the next line, so
        // items ends up null whichever level is missing.
        const midp::JsonNode* timeboard = story.IsContainer() ? story.GetMember(kTimeboard) : nullptr;
        const midp::JsonNode* items = timeboard && timeboard->IsContainer() ? timeboard->GetMember(kItems) : nullptr;
        // The wall gets the story's own event id, so the two agree by construction.
        const boost::shared_ptr<TimeboardDetails> wall(new TimeboardDetails(ReadTimeboardRows(items), eventID));
        m_Stories.push_back(boost::shared_ptr<StoryDetails>(
            new StoryDetails(headline, reason, compare, eventName, eventType, position, eventID, isCop, wall)));
        // The stamp sits inside the loop, so an answer without stories leaves it untouched and one
        // with three stories sets it three times.
        StampSuccess();
    }
}

}  // namespace duelnet
}  // namespace http
}  // namespace general
