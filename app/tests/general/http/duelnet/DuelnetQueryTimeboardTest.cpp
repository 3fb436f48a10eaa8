/*
 * Runs timeboard queries through a ComparisonQueryRig and checks both ends: the request target the
 * rig saw, and the details the query holds after Run. Two helpers splice JSON text into answer
 * bodies, which a test plants on the Timeboard route before it runs its query; a test that plants
 * nothing gets the rig's own answer. One rig serves all the cases of a test, so the route is set
 * anew for each case and stamp counts are compared as differences.
 */
#include "general/http/duelnet/DuelnetQueryTimeboard.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "ComparisonQueryRig.h"
#include "support/OnlineAnswers.h"

namespace {

using comparisontest::ComparisonQueryRig;
using comparisontest::Utf8;
using general::http::HTTPQuery;
using general::http::duelnet::DuelnetEventID;
using general::http::duelnet::DuelnetQueryTimeboard;
using general::http::duelnet::TimeboardRowDetails;
using support::ComparisonRoute;
using support::HttpsReply;

const char kTimeboardPortal[] = "/_services/json_portal.ws.php?language=en&platform=ios&version=051";

// Builds one item by splicing text, with no escaping. `members` goes straight after the name, so
// it must be empty or begin with a comma. With `comparison` false the item has no "Comparison" at
// all, which makes the reader skip it.
std::string TimeboardItem(const std::string& name, const std::string& members, bool comparison = true)
{
    return "{\"Gamertag\":\"" + name + "\"" + members +
           (comparison ? ",\"Comparison\":[{\"2LineHeading\":\"Best\",\"Value\":\"1:02.50\"}]" : "") + "}";
}

// A root of `members` members whose first is the wall with these items.
std::string TimeboardRoot(const std::string& items, int members = 3)
{
    // EventId 999 differs from the 1234 the tests ask for, so a query that took its id from the
    // answer would be caught.
    std::string root = "{\"Timeboard\":{\"EventId\":999,\"Items\":[" + items + "]}";
    // The wall counts as the first member, so filling starts at 1: with members = 3 this adds
    // "m1":1 and "m2":2, with 2 only "m1":1.
    for (int i = 1; i < members; ++i)
        root += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    return root + "}";
}

// isCop is sent as 1 or 0 and useKPH picks kph or mph. The two cases flip both flags at once, and
// the whole target is compared, so the order of the parameters counts too.
TEST(DuelnetQueryTimeboardTest, TheRequestNamesSideEventAndUnits)
{
    struct Case {
        bool isCop, useKPH;
        const char* tail;
    };
    const Case cases[] = {
        {true, false, "&getComponent=timeboard&action=locationTimeboards&session=K&isCop=1&locationId=1234&units=mph"},
        {false, true, "&getComponent=timeboard&action=locationTimeboards&session=K&isCop=0&locationId=1234&units=kph"},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        auto query = std::make_shared<DuelnetQueryTimeboard>(L"K", DuelnetEventID(1234), c.isCop, c.useKPH);
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        EXPECT_EQ(std::string(kTimeboardPortal) + c.tail, rig.LastTarget());
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
    }
}

TEST(DuelnetQueryTimeboardTest, WallsAreReadFromTheFirstMemberOfAThreeMemberRoot)
{
    // Starts with a comma because TimeboardItem puts it directly behind the name.
    const std::string full = ",\"Position\":1,\"Attempts\":2,\"Vehicle\":3,\"IsPoster\":false";
    struct Case {
        const char* name;
        std::string body;
        bool wall;
        std::vector<std::string> names;  // the rows' player names, in order
        // How far the rig's stamp count rises during one run.
        uint64_t stamps;
    };
    // Skipping an item doesn't end the reading: C still follows A when B has no usable comparison.
    // What decides whether there is a wall is the size of the root, not its content: two members
    // give none, while three or four do, even where the first member is a number or lacks Items.
    // Those walls simply have no rows. The root may also be an array.
    const Case cases[] = {
        {"second of three lacks Comparison",
         TimeboardRoot(TimeboardItem("A", full) + "," + TimeboardItem("B", full, false) + "," + TimeboardItem("C", full)),
         true, {"A", "C"}, 1},
        {"empty Comparison",
         TimeboardRoot(TimeboardItem("A", full) + ",{\"Gamertag\":\"B\",\"Comparison\":[]}," + TimeboardItem("C", full)),
         true, {"A", "C"}, 1},
        {"Comparison not a container", TimeboardRoot("{\"Gamertag\":\"B\",\"Comparison\":7}"), true, {}, 1},
        {"two-member root", TimeboardRoot(TimeboardItem("A", full), 2), false, {}, 0},
        {"four-member root", TimeboardRoot(TimeboardItem("A", full), 4), true, {"A"}, 1},
        {"root array of three", "[{\"Items\":[" + TimeboardItem("A", full) + "]},1,2]", true, {"A"}, 1},
        {"wall without Items", "{\"Timeboard\":{\"EventId\":1},\"a\":1,\"b\":2}", true, {}, 1},
        {"Items not a container", "{\"Timeboard\":{\"Items\":\"none\"},\"a\":1,\"b\":2}", true, {}, 1},
        {"first member a number", "{\"Timeboard\":5,\"a\":1,\"b\":2}", true, {}, 1},
        {"first member an array", "{\"Timeboard\":[1,2],\"a\":1,\"b\":2}", true, {}, 1},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Routes().Answer(ComparisonRoute::Timeboard, HttpsReply::Ok(c.body));
        // The rig is shared by the cases, so its count carries over and only the difference
        // belongs to this run.
        const uint64_t stampsBefore = rig.Stamps();
        auto query = std::make_shared<DuelnetQueryTimeboard>(L"K", DuelnetEventID(1234), true, false);
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        // A root that is too small still counts as success; what tells it apart is the missing
        // details and the missing stamp.
        EXPECT_EQ(HTTPQuery::kSucceeded, query->GetResult());
        EXPECT_EQ(c.stamps, rig.Stamps() - stampsBefore);
        // Fatal on a mismatch, since the lines below dereference the details.
        ASSERT_EQ(c.wall, static_cast<bool>(query->GetTimeboardDetails()));
        if (!c.wall)
            continue;
        // The asked id, never the answer's.
        EXPECT_EQ(1234, query->GetTimeboardDetails()->m_EventID);
        std::vector<std::string> names;
        for (const auto& row : query->GetTimeboardDetails()->m_Rows)
            names.push_back(Utf8(row->m_Gamertag));
        EXPECT_EQ(c.names, names);
    }
}

TEST(DuelnetQueryTimeboardTest, RowMembersAreReadWithTheGettersDefaultsAndClamps)
{
    struct Case {
        const char* name;
        std::string members;
        int32_t position, attempts, vehicle;
        bool poster;
    };
    // Absent numbers become -1 and an absent flag false. Loose values are converted: 3.9 is cut to
    // 3, "7" is read as 7, true as 1, and 1 as a true flag. Values out of range stop at the
    // nearest limit: 4294967296 is 2 to the power 32, which would become 0 if only its low 32 bits
    // were kept, but INT32_MAX is expected.
    const Case cases[] = {
        {"all given", ",\"Position\":4,\"Attempts\":9,\"Vehicle\":12,\"IsPoster\":true", 4, 9, 12, true},
        {"none given", "", -1, -1, -1, false},
        {"written loosely", ",\"Position\":3.9,\"Attempts\":\"7\",\"Vehicle\":true,\"IsPoster\":1", 3, 7, 1, true},
        {"beyond the range", ",\"Position\":1e40,\"Attempts\":-1e40,\"Vehicle\":4294967296,\"IsPoster\":0",
         INT32_MAX, INT32_MIN, INT32_MAX, false},
    };
    ComparisonQueryRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item is written out here because TimeboardItem gives a single comparison. The second
        // one has a heading but no value, so mixing the two would show in the checks on the row.
        rig.Routes().Answer(ComparisonRoute::Timeboard, HttpsReply::Ok(TimeboardRoot(
            "{\"Gamertag\":\"A\"" + c.members +
            ",\"Comparison\":[{\"2LineHeading\":\"First\",\"Value\":\"1:00\"},{\"2LineHeading\":\"Second\"}]}")));
        auto query = std::make_shared<DuelnetQueryTimeboard>(L"K", DuelnetEventID(1234), false, true);
        ASSERT_TRUE(ComparisonQueryRig::Run(query));
        ASSERT_TRUE(query->GetTimeboardDetails());
        ASSERT_EQ(1u, query->GetTimeboardDetails()->m_Rows.size());
        // Refers into the details the query holds, so the query must stay alive while the row is
        // used.
        const TimeboardRowDetails& row = *query->GetTimeboardDetails()->m_Rows[0];
        EXPECT_EQ(L"A", row.m_Gamertag);
        // From the first comparison only.
        EXPECT_EQ(L"First", row.m_Heading);
        EXPECT_EQ(L"1:00", row.m_Value);
        EXPECT_EQ(c.position, row.m_Position);
        EXPECT_EQ(c.attempts, row.m_Attempts);
        EXPECT_EQ(c.vehicle, row.m_VehicleID);
        EXPECT_EQ(c.poster, row.m_IsPoster);
    }
}

// No answer is planted, so this reads the rig's own sample wall. Its ten rows must come out in the
// order they were sent, with nothing dropped.
TEST(DuelnetQueryTimeboardTest, TheSampleWallKeepsItsRowsAndNames)
{
    ComparisonQueryRig rig;
    auto query = std::make_shared<DuelnetQueryTimeboard>(L"K", DuelnetEventID(77), true, false);
    ASSERT_TRUE(ComparisonQueryRig::Run(query));
    ASSERT_TRUE(query->GetTimeboardDetails());
    const auto& rows = query->GetTimeboardDetails()->m_Rows;
    ASSERT_EQ(10u, rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The names' escapes decoded, beyond ASCII and beyond 16 bits too.
        EXPECT_EQ(support::OnlineAnswers::PlayerName(static_cast<int>(i)), Utf8(rows[i]->m_Gamertag));
        // Positions count from 1, so row 0 has position 1 and row 9 position 10.
        EXPECT_EQ(static_cast<int32_t>(i + 1), rows[i]->m_Position);
        EXPECT_EQ(L"Best time\nof the week", rows[i]->m_Heading);
        // Just the third row is the poster's.
        EXPECT_EQ(i == 2, rows[i]->m_IsPoster);
    }
    EXPECT_EQ(77, query->GetTimeboardDetails()->m_EventID);
}

}  // namespace
