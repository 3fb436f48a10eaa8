#pragma once
// The stand-in account and comparison services with a seeded world, for the
// game's headless friends runs: two accounts with three personas, a
// friendship, one friend request waiting, and a Timeboard wall for each of
// the generated content's first eleven events of each career (comparison
// ids 2000001 to 2000011 and 2000025 to 2000035), which takes the game
// reports the service is sent. The account service answers under "/wal/", the comparison
// service at its portal and upload paths; the session the login hands out
// is the one the comparison service accepts.
//
//     ann@example.com / secret7   persona "Ann"   (friends with "Bo"; "Cy" asks)
//     bo@example.com  / secret8   personas "Bo" and "Cy"
//
// Threads: made before the server answers; the routes answer on the
// server's connection threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/AccountRoutes.h"
#include "support/ComparisonRoutes.h"
#include "support/LoopbackHttpsServer.h"

namespace fakeonline {

class SeededServices {
public:
    static constexpr const char* kSessionKey = "SEEDED-SESSION-0001";
    static constexpr int32_t kFirstEventID = 2000001;
    // The racer career's first event.
    static constexpr int32_t kFirstRacerEventID = 2000025;
    // Walls for the first this many events of each career.
    static constexpr int kEventCount = 11;
    static bool IsSeededEvent(int32_t eventID);
    static constexpr int kRowsPerWall = 3;

    // The routes are installed on the server, which they must outlive.
    explicit SeededServices(support::LoopbackHttpsServer& server);
    SeededServices(const SeededServices&) = delete;
    SeededServices& operator=(const SeededServices&) = delete;

    // The wall answer of one event: the three personas' rows, the service's
    // own places deliberately out of the answer's order.
    static std::string TimeboardJson(int32_t eventID);
    // The same wall after the reports the service was sent: a persona's
    // row shows its best reported time of the event (a persona without a
    // row gets one), the rows best first.
    std::string TimeboardJsonWithReports(int32_t eventID) const;
    // One line per game report received: "game report persona=<name>
    // event=<id> time=<ms>" (or "score=" for a speed trap).
    std::vector<std::string> ReportLines() const;

    int64_t GetAnn() const { return m_Ann; }
    int64_t GetBo() const { return m_Bo; }
    int64_t GetCy() const { return m_Cy; }

private:
    support::AccountRoutes m_Accounts;
    std::unique_ptr<support::ComparisonRoutes> m_Comparison;
    int64_t m_Ann = 0;
    int64_t m_Bo = 0;
    int64_t m_Cy = 0;
};

}  // namespace fakeonline
