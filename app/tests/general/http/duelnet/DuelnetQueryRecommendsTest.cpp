/*
 * Tests the recommendation feed and its refresh against the loopback server. The feed tests check
 * the request, then how stories and their timeboards are built from the sample answer and from
 * incomplete bodies, along with one success stamp per story. The refresh is checked for its
 * request, its outcome and the absence of stamps. Where a test sets an answer, it does so before
 * the query runs, and the stamps are read after the query has ended.
 */
#include "general/http/duelnet/DuelnetQueryRecommends.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ComparisonQueryRig.h"
#include "general/http/duelnet/DuelnetQueryRefreshRecommends.h"
#include "support/OnlineAnswers.h"

namespace {

using comparisontest::ComparisonQueryRig;
using comparisontest::Utf8;
using general::http::HTTPQuery;
using general::http::duelnet::DuelnetQueryRecommends;
using general::http::duelnet::DuelnetQueryRefreshRecommends;
using general::http::duelnet::StoryDetails;
using support::ComparisonRoute;
using support::HttpsReply;
namespace HTTPRequestError = general::http::HTTPRequestError;

const char kFeedPortal[] =
    "/_services/json_portal.ws.php?language=en&platform=ios&version=051&getComponent=duelnet_recommends";

// One timeboard row as JSON. Without the Comparison member the reader leaves the row out, which
// the walls test relies on. The name goes in unescaped, so it must hold no quotes or backslashes.
std::string FeedItem(const std::string& name, bool comparison = true)
{
    return "{\"Gamertag\":\"" + name + "\",\"Position\":1" +
           (comparison ? ",\"Comparison\":[{\"2LineHeading\":\"H\",\"Value\":\"V\"}]" : "") + "}";
}

TEST(DuelnetQueryRecommendsTest, TheFeedAndTheRefreshAskForTheirActions)
{
    ComparisonQueryRig rig;
    struct Case {
        const char* name;
        std::shared_ptr<HTTPQuery> query;
        const char* tail;
    };
    // The tail fixes the order of the parameters as well as their values. The refresh uses another
    // action and puts requestId ahead of the session.
    const Case cases[] = {
        {"feed in mph", std::make_shared<DuelnetQueryRecommends>(L"K", false),
         "&action=GetWebRecommendations&session=K&units=mph"},
        {"feed in kph", std::make_shared<DuelnetQueryRecommends>(L"K", true),
         "&action=GetWebRecommendations&session=K&units=kph"},
        {"refresh", std::make_shared<DuelnetQueryRefreshRecommends>(L"K", false),
         "&action=Index&requestId=1&session=K&units=mph"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ComparisonQueryRig::Run(c.query));
        EXPECT_EQ(HTTPQuery::kSucceeded, c.query->GetResult());
        EXPECT_EQ(std::string(kFeedPortal) + c.tail, rig.LastTarget());
    }
}

TEST(DuelnetQueryRecommendsTest, EveryMemberOfAStoryIsReadAndEachStoryStamps)
{
    ComparisonQueryRig rig;
    auto query = std::make_shared<DuelnetQueryRecommends>(L"K", false);
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    ASSERT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    const auto& stories = query->GetStories();
    ASSERT_EQ(3u, stories.size());
    // A stamp reads the clock once and the clock steps by one: from a start of S the three stories
    // store S+1, S+2 and S+3, so the difference is 3.
    EXPECT_EQ(3u, rig.Stamps());
    for (size_t i = 0; i < stories.size(); ++i) {
        SCOPED_TRACE(i);
        const StoryDetails& story = *stories[i];
        const int n = static_cast<int>(i);
        EXPECT_EQ(support::OnlineAnswers::PlayerName(n) + " beat your time", Utf8(story.m_Headline));
        EXPECT_EQ(L"Friend activity", story.m_Reason);
        // Odd stories have no comparison text, so of these three only the middle one is empty.
        EXPECT_EQ(i % 2 == 1, story.m_Compare.empty());
        EXPECT_EQ("Event " + std::to_string(i), Utf8(story.m_EventName));
        EXPECT_EQ(i % 3 == 2 ? L"speedtrap" : L"race", story.m_EventType);
        EXPECT_EQ(n + 1, story.m_Position);
        EXPECT_EQ(1001 + n, story.m_EventID);
        EXPECT_EQ(i % 2 == 1, story.m_IsCop);
        ASSERT_TRUE(story.m_Timeboard);
        EXPECT_EQ(1001 + n, story.m_Timeboard->m_EventID);
        EXPECT_EQ(3u, story.m_Timeboard->m_Rows.size());
    }
    EXPECT_EQ(L"1:00.00 vs 1:01.37", stories[0]->m_Compare);
}

TEST(DuelnetQueryRecommendsTest, StoriesAndTheirWallsFollowTheAnswer)
{
    struct Case {
        const char* name;
        std::string body;
        size_t stories;
        int32_t eventID;  // of the first story and its wall
        bool isCop;
        std::vector<std::string> rows;  // the first story's rows
    };
    // A story counts even when it is a bare number: it gets event -1, is no cop and has an empty
    // wall. A row without Comparison is dropped and its neighbours keep their order, so A, B, C
    // gives A, C. EventIsCop may be 1 or true. The stories are the first member of the root, be it
    // array or object. In the cases with no story the last three columns are not looked at.
    const Case cases[] = {
        {"second of three items lacks Comparison",
         "{\"S\":[{\"EventId\":5,\"EventIsCop\":1,\"Timeboard\":{\"Items\":[" + FeedItem("A") + "," +
             FeedItem("B", false) + "," + FeedItem("C") + "]}}]}",
         1, 5, true, {"A", "C"}},
        {"no EventId", "{\"S\":[{\"Timeboard\":{\"Items\":[" + FeedItem("A") + "]}}]}", 1, -1, false, {"A"}},
        {"no Timeboard", "{\"S\":[{\"EventId\":8,\"EventIsCop\":true}]}", 1, 8, true, {}},
        {"Timeboard without Items", "{\"S\":[{\"EventId\":8,\"Timeboard\":{}}]}", 1, 8, false, {}},
        {"Items not a container", "{\"S\":[{\"EventId\":8,\"Timeboard\":{\"Items\":1}}]}", 1, 8, false, {}},
        {"a story that is a number", "{\"S\":[7]}", 1, -1, false, {}},
        {"empty story list", "{\"S\":[]}", 0, 0, false, {}},
        {"story list a number", "{\"S\":3}", 0, 0, false, {}},
        {"empty root", "{}", 0, 0, false, {}},
        {"root array", "[[{\"EventId\":2}]]", 1, 2, false, {}},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Routes().Answer(ComparisonRoute::Recommends, HttpsReply::Ok(c.body));
        // The rig is shared by the cases and its stamps add up, so each case counts from here.
        const uint64_t stampsBefore = rig.Stamps();
        auto query = std::make_shared<DuelnetQueryRecommends>(L"K", false);
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
        ASSERT_EQ(c.stories, query->GetStories().size());
        EXPECT_EQ(c.stories, rig.Stamps() - stampsBefore);
        if (c.stories == 0)
            continue;
        const StoryDetails& story = *query->GetStories()[0];
        EXPECT_EQ(c.eventID, story.m_EventID);
        EXPECT_EQ(c.isCop, story.m_IsCop);
        // The wall exists even if the answer has no Timeboard, and it carries the story's event,
        // -1 included.
        ASSERT_TRUE(story.m_Timeboard);
        EXPECT_EQ(c.eventID, story.m_Timeboard->m_EventID);
        std::vector<std::string> rows;
        for (const auto& row : story.m_Timeboard->m_Rows)
            rows.push_back(Utf8(row->m_Gamertag));
        EXPECT_EQ(c.rows, rows);
    }
}

TEST(DuelnetQueryRecommendsTest, TheRefreshReadsNothingButFailsOnTheErrorPage)
{
    struct Case {
        const char* name;
        HttpsReply reply;
        int result;
        HTTPRequestError::HTTPRequestError code;
    };
    // The page after a line feed was transferred but is no JSON, hence kNotJson; the 500 fails the
    // transfer itself, hence kRequestFailed.
    const Case cases[] = {
        {"status", HttpsReply::Ok("{\"Status\":\"OK\"}"), HTTPQuery::kSucceeded, HTTPRequestError::kNone},
        {"error page", HttpsReply::Ok("\n<html>"), HTTPQuery::kFailed, HTTPRequestError::kNotJson},
        {"server error", HttpsReply::Status(500), HTTPQuery::kFailed, HTTPRequestError::kRequestFailed},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Routes().Answer(ComparisonRoute::Refresh, c.reply);
        auto query = std::make_shared<DuelnetQueryRefreshRecommends>(L"K", true);
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        EXPECT_EQ(c.result, query->GetResult());
        EXPECT_EQ(c.code, query->GetErrorCode());
    }
    EXPECT_EQ(0u, rig.Stamps());
}

}  // namespace
