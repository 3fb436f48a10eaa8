// The comparison service's answers as each of its queries reads them: the
// body's bytes become the text (a character a byte, to the first zero
// byte) and a text that parses goes to every query's reading of its
// answer, as the query base hands it on. Whatever the bytes say: no read
// goes past a container's entries, a wall comes only from a root of three
// members or more and carries the asked event, every story carries a wall
// of its own event, and no reading holds more records than its list has
// entries.
//
// The input is one answer body.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "general/http/duelnet/DuelnetQueryFriendList.h"
#include "general/http/duelnet/DuelnetQueryRecommends.h"
#include "general/http/duelnet/DuelnetQueryRefreshRecommends.h"
#include "general/http/duelnet/DuelnetQuerySyncFriends.h"
#include "general/http/duelnet/DuelnetQuerySyncProfile.h"
#include "general/http/duelnet/DuelnetQueryTimeboard.h"
#include "microedition/JsonReader.h"
#include "support/ComparisonRoutes.h"
#include "support/OnlineAnswers.h"

namespace {

using namespace general::http::duelnet;

constexpr int kFuzzedEventID = 4321;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "comparisonanswers: %s\n", what);
    std::abort();
}

// The entries of the root's first member, the list every fetch reads.
uint32_t FirstListSize(const midp::JsonNode& root)
{
    const midp::JsonNode* first = root.GetSize() > 0 ? root.GetElement(0) : nullptr;
    return first && first->IsContainer() ? first->GetSize() : 0;
}

void ReadWall(midp::JsonNode& root)
{
    DuelnetQueryTimeboard query(L"K", DuelnetEventID(kFuzzedEventID), true, false);
    query.OnReceivedJSON(root);
    const boost::shared_ptr<TimeboardDetails>& wall = query.GetTimeboardDetails();
    Require(static_cast<bool>(wall) == (root.GetSize() >= 3), "a wall without three root members, or none with");
    if (!wall)
        return;
    Require(wall->m_EventID == kFuzzedEventID, "the wall is not the asked event's");
    const midp::JsonNode& first = *root.GetElement(0);
    const midp::JsonNode* items = first.IsContainer() ? first.GetMember(L"Items") : nullptr;
    const uint32_t itemCount = items && items->IsContainer() ? items->GetSize() : 0;
    Require(wall->m_Rows.size() <= itemCount, "more rows than items");
    for (const auto& row : wall->m_Rows)
        Require(static_cast<bool>(row), "an empty row");
}

void ReadFeed(midp::JsonNode& root)
{
    DuelnetQueryRecommends query(L"K", true);
    query.OnReceivedJSON(root);
    Require(query.GetStories().size() == FirstListSize(root), "not one story per entry");
    for (const auto& story : query.GetStories()) {
        Require(story && story->m_Timeboard, "a story without a wall");
        Require(story->m_Timeboard->m_EventID == story->m_EventID, "a story's wall is another event's");
    }
    DuelnetQueryRefreshRecommends refresh(L"K", true);
    refresh.OnReceivedJSON(root);
}

void ReadFriends(midp::JsonNode& root)
{
    DuelnetQueryFriendList query(L"K");
    query.OnReceivedJSON(root);
    Require(query.GetFriendsData().size() == FirstListSize(root), "not one record per friend");
    for (const auto& details : query.GetFriendsData())
        Require(details && details->m_CopRank == 0 && details->m_RacerRank == 0, "a record with ranks");
    DuelnetQuerySyncFriends friends(L"K", std::vector<boost::shared_ptr<general::http::corvid::FriendDetails>>());
    friends.OnReceivedJSON(root);
    DuelnetQuerySyncProfile profile(L"K", 1, 2);
    profile.OnReceivedJSON(root);
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const midp::SafeReferenceCountedPointer<midp::JsonDocument> document =
        midp::JsonReader::Parse(midp::JsonReader::TextFromBytes(data, size));
    if (!document)
        return false;
    ReadWall(document->GetRoot());
    ReadFeed(document->GetRoot());
    ReadFriends(document->GetRoot());
    return true;
}

qx::fuzz::Seeds ComparisonSeeds()
{
    using support::ComparisonRoute;
    using support::ComparisonRoutes;
    qx::fuzz::Seeds seeds;
    // The replay reads every truncation of every seed: a few rows each.
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::TimeboardJson(2)));
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::RecommendsJson(2, 1)));
    seeds.push_back(qx::fuzz::ToSeed(ComparisonRoutes::FriendDataJson(3)));
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::StatusJson()));
    for (const char* number : {"1e40", "-1e40", "3.9", "\"7\""})
        for (ComparisonRoute route : {ComparisonRoute::Timeboard, ComparisonRoute::FriendData})
            seeds.push_back(qx::fuzz::ToSeed(ComparisonRoutes::Shape(route, number, "\"\\ud800\"")));
    return seeds;
}

}  // namespace

QX_FUZZ_TARGET("comparisonanswers", ReadInput, ComparisonSeeds);
