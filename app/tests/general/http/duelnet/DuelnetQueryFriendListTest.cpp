/*
 * Runs the friend list query against the loopback server and checks the request it sends, the
 * records it reads from differing JSON bodies, and the names in the sample answer. Each test makes
 * its own rig, which fixes the service address and the language, then makes a query, runs it to
 * its end and reads the result. Where the body matters, it is set on the route before the query
 * starts.
 */
#include "general/http/duelnet/DuelnetQueryFriendList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComparisonQueryRig.h"
#include "support/OnlineAnswers.h"

namespace {

using comparisontest::ComparisonQueryRig;
using comparisontest::Utf8;
using general::http::HTTPQuery;
using general::http::duelnet::DuelnetQueryFriendList;
using support::ComparisonRoute;
using support::HttpsReply;

// The compared part of a friend's details as plain values, so that whole lists can be checked with
// one ==, order and duplicates included.
struct FriendRecord {
    std::string name;
    int32_t cop, racer;
    bool operator==(const FriendRecord& other) const
    {
        return name == other.name && cop == other.cop && racer == other.racer;
    }
};

// Lets gtest print names and bounties when two lists differ; without it a failure would show raw
// bytes.
std::ostream& operator<<(std::ostream& os, const FriendRecord& r)
{
    return os << r.name << " " << r.cop << " " << r.racer;
}

TEST(DuelnetQueryFriendListTest, TheRequestNamesOnlyTheSession)
{
    ComparisonQueryRig rig;
    auto query = std::make_shared<DuelnetQueryFriendList>(L"K");
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    const auto requests = rig.Server().Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("/_services/json_portal.ws.php?language=en&platform=ios&version=051&getComponent=friends&"
              "action=GetFriendData&session=K",
              requests[0].target);
    // These are language, platform, version, getComponent, action and session; nothing more, such
    // as units, is sent.
    EXPECT_EQ(6u, requests[0].parameters.size());
    // The language is the one set when the request is built.
    general::http::duelnet::Duelnet::SetLocale(L"zh_Hans");
    auto again = std::make_shared<DuelnetQueryFriendList>(L"K");
    ASSERT_TRUE(ComparisonQueryRig::Run(again));
    general::http::duelnet::Duelnet::SetLocale(L"en");
    EXPECT_EQ(HTTPQuery::kSucceeded, again->GetResult());
    // The language leads the query string, so it is parameters[0]; back() is the second request.
    EXPECT_EQ("zh_Hans", rig.Server().Requests().back().parameters[0].second);
}

TEST(DuelnetQueryFriendListTest, RecordsFollowTheFirstMemberOfTheRoot)
{
    const std::string two = "[{\"gamertag\":\"A\",\"copBounty\":1,\"racerBounty\":2},"
                            "{\"gamertag\":\"B\",\"copBounty\":3,\"racerBounty\":4}]";
    struct Case {
        const char* name;
        std::string body;
        std::vector<FriendRecord> records;
    };
    // A missing bounty reads as -1 and a missing name as empty text. Fractions are cut, so 98000.7
    // gives 98000, and 1e40 stops at INT32_MAX. A member given twice counts with its first value,
    // while two records with one name both stay. A list that is empty, a number or absent is still
    // a success, with no records.
    const Case cases[] = {
        {"root array", "[" + two + "]", {{"A", 1, 2}, {"B", 3, 4}}},
        {"root object", "{\"Friends\":" + two + ",\"Status\":\"OK\"}", {{"A", 1, 2}, {"B", 3, 4}}},
        {"bounties as sent", "{\"F\":[{\"gamertag\":\"Friend1\",\"copBounty\":125000,\"racerBounty\":98000.7}]}",
         {{"Friend1", 125000, 98000}}},
        {"missing members", "{\"F\":[{\"copBounty\":5}]}", {{"", 5, -1}}},
        // The player name is read under its own key only.
        {"another name key", "{\"F\":[{\"name\":\"A\",\"copBounty\":1,\"racerBounty\":2}]}", {{"", 1, 2}}},
        {"one name twice", "{\"F\":[{\"gamertag\":\"A\",\"copBounty\":1},{\"gamertag\":\"A\",\"copBounty\":9}]}",
         {{"A", 1, -1}, {"A", 9, -1}}},
        {"bounties beyond the range", "{\"F\":[{\"gamertag\":\"A\",\"copBounty\":1e40,\"racerBounty\":-1e40}]}",
         {{"A", INT32_MAX, INT32_MIN}}},
        {"a member given twice", "{\"F\":[{\"gamertag\":\"first\",\"gamertag\":\"second\",\"copBounty\":1,"
                                 "\"copBounty\":2,\"racerBounty\":3}]}",
         {{"first", 1, 3}}},
        {"empty list", "{\"F\":[]}", {}},
        {"list a number", "{\"F\":12}", {}},
        {"empty root", "[]", {}},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Routes().Answer(ComparisonRoute::FriendData, HttpsReply::Ok(c.body));
        auto query = std::make_shared<DuelnetQueryFriendList>(L"K");
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
        std::vector<FriendRecord> records;
        for (const auto& details : query->GetFriendsData()) {
            records.push_back({Utf8(details->m_Name), details->m_CopBounty, details->m_RacerBounty});
            // No body here has ranks: they stay 0, unlike a missing bounty, which reads as -1.
            EXPECT_EQ(0, details->m_CopRank);
            EXPECT_EQ(0, details->m_RacerRank);
        }
        EXPECT_EQ(c.records, records);
    }
    // The friends' data never stamps the account service.
    EXPECT_EQ(0u, rig.Stamps());
}

TEST(DuelnetQueryFriendListTest, TheSampleFriendsKeepTheirNames)
{
    ComparisonQueryRig rig;
    auto query = std::make_shared<DuelnetQueryFriendList>(L"K");
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    const auto& friends = query->GetFriendsData();
    // No answer was set, so the route gives its sample. The size check is fatal because friends[1]
    // is indexed below.
    ASSERT_EQ(6u, friends.size());
    for (size_t i = 0; i < friends.size(); ++i)
        EXPECT_EQ(support::OnlineAnswers::PlayerName(static_cast<int>(i)), Utf8(friends[i]->m_Name)) << i;
    EXPECT_EQ(98000, friends[1]->m_RacerBounty);
}

}  // namespace
