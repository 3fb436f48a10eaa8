#include "SeededServices.h"

#include "SeededFriends.h"

namespace fakeonline {

namespace {

const char kJsonType[] = "application/json; charset=utf-8";

struct SeededRow {
    const char* player;
    int vehicle;
    const char* value;
    int position;
    int attempts;
};

// Best first as the service orders them; its "Position" is not the place.
// The cars are the comparison ids of the generated content's first, third
// and second cars.
const SeededRow kRows[SeededServices::kRowsPerWall] = {
    {"Ann", 383627, "1:02.35", 3, 1},
    {"Bo", 172714, "1:04.10", 1, 2},
    {"Cy", 118530, "1:09.87", 2, 0},
};

}  // namespace

SeededServices::SeededServices(support::LoopbackHttpsServer& server)
{
    m_Ann = m_Accounts.AddUser("ann@example.com", "secret7", "ANN-LOGIN-TOKEN", "Ann");
    m_Bo = m_Accounts.AddUser("bo@example.com", "secret8", "BO-LOGIN-TOKEN", "Bo");
    m_Cy = m_Accounts.AddPersona("bo@example.com", "Cy");
    m_Accounts.AddFriends(m_Ann, m_Bo);
    m_Accounts.AddFriendRequest(m_Cy, m_Ann);
    m_Accounts.SetNextSessionKey(kSessionKey);
    m_Accounts.Install(server);
    m_Comparison.reset(new support::ComparisonRoutes(server, kSessionKey));
    // The friends' bounties and the recommendations feed (SeededFriends).
    SeedFriends(m_Accounts, *m_Comparison);
    for (int k = 0; k < kEventCount; ++k) {
        support::HttpsReply reply = support::HttpsReply::Ok(TimeboardJson(kFirstEventID + k));
        reply.headers.push_back({"Content-Type", kJsonType});
        m_Comparison->AnswerTimeboard(kFirstEventID + k, reply);
    }
}

std::string SeededServices::TimeboardJson(int32_t eventID)
{
    std::string items;
    for (const SeededRow& row : kRows) {
        if (!items.empty())
            items += ",";
        items += std::string("{\"Gamertag\":\"") + row.player + "\",\"Vehicle\":" + std::to_string(row.vehicle) +
                 ",\"Position\":" + std::to_string(row.position) + ",\"Attempts\":" + std::to_string(row.attempts) +
                 ",\"IsPoster\":false,\"Comparison\":[{\"2LineHeading\":\"Best time\",\"Value\":\"" + row.value +
                 "\"}]}";
    }
    return "{\"Timeboard\":{\"EventId\":" + std::to_string(eventID) + ",\"Title\":\"Friends\",\"Items\":[" + items +
           "]},\"Units\":\"kph\",\"Status\":\"OK\"}";
}

}  // namespace fakeonline
