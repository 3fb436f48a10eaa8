/*
 * Builds a small account world, makes the login and the comparison service agree on one session
 * key, and answers timeboard requests for the seeded events. The constructor wires this up once; a
 * request then runs through its handler into TimeboardJsonWithReports, which starts from kRows and
 * lays the received game reports over them. No wall is cached, so a new report shows in the next
 * answer. ReportLines reads the same reports for the printed log.
 */
#include "SeededServices.h"

#include "SeededFriends.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace fakeonline {

namespace {

const char kJsonType[] = "application/json; charset=utf-8";

// value has to stay in the "m:ss.cc" form that MillisecondsOf reads: any other text counts as 0 ms
// and would sort to the top of the wall.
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
    // The order counts: AddPersona names Bo's login, so that account is made first, and the
    // friendship and the request use the ids these calls return.
    m_Ann = m_Accounts.AddUser("ann@example.com", "secret7", "ANN-LOGIN-TOKEN", "Ann");
    m_Bo = m_Accounts.AddUser("bo@example.com", "secret8", "BO-LOGIN-TOKEN", "Bo");
    m_Cy = m_Accounts.AddPersona("bo@example.com", "Cy");
    m_Accounts.AddFriends(m_Ann, m_Bo);
    m_Accounts.AddFriendRequest(m_Cy, m_Ann);
    // Every login (the silent one of a next launch too) gets the session the
    // comparison service knows.
    m_Accounts.SetEverySessionKey(kSessionKey);
    m_Accounts.Install(server);
    // Held by pointer because it is made from the server, after the accounts are set up. It gets
    // the same key that every login hands out.
    m_Comparison.reset(new support::ComparisonRoutes(server, kSessionKey));
    // The friends' bounties and the recommendations feed (SeededFriends).
    SeedFriends(m_Accounts, *m_Comparison);
    // The walls take the reports: a race driven shows on its wall.
    m_Comparison->AnswerTimeboards([this](int eventID, support::HttpsReply& reply) {
        if (!IsSeededEvent(eventID))
            return false;
        reply = support::HttpsReply::Ok(TimeboardJsonWithReports(eventID));
        reply.headers.push_back({"Content-Type", kJsonType});
        return true;
    });
}

namespace {

struct WallRow {
    std::string player;
    int vehicle;
    std::string value;
    int attempts;
    long long milliseconds;
};

// "m:ss.cc" of a time in ms.
std::string TimeText(long long milliseconds)
{
    // The last digit is cut, not rounded. 62350 ms is 6235 hundredths: 6235 / 6000 gives 1 minute,
    // 62 % 60 gives 2 seconds and 6235 % 100 gives 35, so "1:02.35".
    const long long centiseconds = milliseconds / 10;
    char text[32];
    std::snprintf(text, sizeof(text), "%lld:%02lld.%02lld", centiseconds / 6000, centiseconds / 100 % 60,
                  centiseconds % 100);
    return text;
}

// The way back from TimeText: "1:02.35" gives (1 * 60 + 2) * 1000 + 35 * 10 = 62350. The last
// number counts as hundredths, so it needs both digits: "1:02.5" would read as 50 ms past 1:02.
// Text of another form gives 0.
long long MillisecondsOf(const char* text)
{
    int minutes = 0, seconds = 0, centiseconds = 0;
    if (std::sscanf(text, "%d:%d.%d", &minutes, &seconds, &centiseconds) != 3)
        return 0;
    return (minutes * 60LL + seconds) * 1000LL + centiseconds * 10LL;
}

// Position comes from the place in rows, so the caller sorts first. The texts go in unescaped and
// must not hold quotes or backslashes.
std::string WallItems(const std::vector<WallRow>& rows)
{
    std::string items;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WallRow& row = rows[i];
        if (!items.empty())
            items += ",";
        items += std::string("{\"Gamertag\":\"") + row.player + "\",\"Vehicle\":" + std::to_string(row.vehicle) +
                 ",\"Position\":" + std::to_string(i + 1) + ",\"Attempts\":" + std::to_string(row.attempts) +
                 ",\"IsPoster\":false,\"Comparison\":[{\"2LineHeading\":\"Best time\",\"Value\":\"" + row.value +
                 "\"}]}";
    }
    return items;
}

// A report's result field of the persona: the key ends in
// "|res|<persona>|<tag>" (after the report's own prefix).
std::string ResultField(const support::HttpFields& report, const std::string& persona, const char* tag)
{
    // The bars around the id keep personas apart: "|res|12|race" does not match a key ending in
    // "|res|112|race". An absent field comes back empty, just like one without a value.
    const std::string key = "|res|" + persona + "|" + tag;
    for (const auto& field : report)
        if (field.first.size() >= key.size() &&
            field.first.compare(field.first.size() - key.size(), key.size(), key) == 0)
            return field.second;
    return std::string();
}

}  // namespace

bool SeededServices::IsSeededEvent(int32_t eventID)
{
    // Each range leaves out its end: 2000001 + 11 = 2000012 is the first id past the one, 2000036
    // the first past the other.
    return (eventID >= kFirstEventID && eventID < kFirstEventID + kEventCount) ||
           (eventID >= kFirstRacerEventID && eventID < kFirstRacerEventID + kEventCount);
}

std::string SeededServices::TimeboardJsonWithReports(int32_t eventID) const
{
    std::vector<WallRow> rows;
    for (const SeededRow& row : kRows)
        rows.push_back({row.player, row.vehicle, row.value, row.attempts, MillisecondsOf(row.value)});
    const std::pair<int64_t, const char*> personas[] = {{m_Ann, "Ann"}, {m_Bo, "Bo"}, {m_Cy, "Cy"}};
    bool reported = false;
    for (const support::HttpFields& report : m_Accounts.Reports()) {
        for (const auto& persona : personas) {
            const std::string id = std::to_string(persona.first);
            // Compared as text: a report without a race for this persona gives an empty string,
            // which equals no id and is passed over.
            if (ResultField(report, id, "race") != std::to_string(eventID))
                continue;
            // A missing or unreadable time becomes 0 in atoll and is skipped, so it cannot take
            // the first place.
            const long long time = std::atoll(ResultField(report, id, "time").c_str());
            if (time <= 0)
                continue;
            const int vehicle = std::atoi(ResultField(report, id, "vehi").c_str());
            auto mine = std::find_if(rows.begin(), rows.end(),
                                     [&](const WallRow& r) { return r.player == persona.second; });
            if (mine == rows.end()) {
                rows.push_back({persona.second, vehicle, TimeText(time), 1, time});
            } else if (!reported || time < mine->milliseconds) {
                // The first report replaces the seeded time; later ones
                // only when better.
                *mine = {persona.second, vehicle, TimeText(time), mine->attempts + 1, time};
            }
            reported = true;
        }
    }
    // Without a usable report for this event the fixed wall goes out, with the positions 3, 1, 2
    // from kRows; the rebuilt wall below numbers its rows 1, 2, 3.
    if (!reported)
        return TimeboardJson(eventID);
    // Sorts on the milliseconds because two different times can show the same hundredths. The
    // stable sort leaves equal times in the order of kRows.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WallRow& a, const WallRow& b) { return a.milliseconds < b.milliseconds; });
    return "{\"Timeboard\":{\"EventId\":" + std::to_string(eventID) + ",\"Title\":\"Friends\",\"Items\":[" +
           WallItems(rows) + "]},\"Units\":\"kph\",\"Status\":\"OK\"}";
}

std::vector<std::string> SeededServices::ReportLines() const
{
    std::vector<std::string> lines;
    const std::pair<int64_t, const char*> personas[] = {{m_Ann, "Ann"}, {m_Bo, "Bo"}, {m_Cy, "Cy"}};
    for (const support::HttpFields& report : m_Accounts.Reports()) {
        for (const auto& persona : personas) {
            const std::string id = std::to_string(persona.first);
            const std::string race = ResultField(report, id, "race");
            const std::string trap = ResultField(report, id, "evnt");
            // The race result goes first, and "evnt" counts only without one; a persona with
            // neither gets no line. Events outside the seeded ranges are listed too, and the time
            // is printed as received, not as "m:ss.cc".
            if (!race.empty())
                lines.push_back(std::string("game report persona=") + persona.second + " event=" + race +
                                " time=" + ResultField(report, id, "time"));
            else if (!trap.empty())
                lines.push_back(std::string("game report persona=") + persona.second + " event=" + trap +
                                " score=" + ResultField(report, id, "bnty"));
        }
    }
    return lines;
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
