#pragma once
// The friends-comparison service's routes on the loopback HTTPS server:
// the portal script "_services/json_portal.ws.php" (GET, dispatched on
// "getComponent" and "action") and the two upload scripts under "game/"
// (POST, answered "{}"). Each request must begin with "language" (not
// empty), "platform"=ios and "version"=051, in that order, and carry the
// live session as "session": a request that does not is refused (400 for a
// broken frame or method, 403 for a session that is not live, 404 for an
// unknown component or action), so a client that builds its frame wrongly
// fails in the tests instead of reading data.
//
// The default answers are the sample answers of OnlineAnswers (the friends'
// data with its player name under "gamertag"); Answer replaces one
// route's reply, e.g. with one of HostileBodies.
//
//     support::LoopbackHttpsServer server;
//     support::ComparisonRoutes routes(server, "K");
//     routes.Answer(support::ComparisonRoute::Timeboard, support::HttpsReply::Ok("{}"));
//
// Threads: the routes answer on the server's connection threads; Answer and
// SetLiveSession may be called meanwhile (under the routes' lock). The
// server's handlers share the routes' state, so either may go first.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/LoopbackHttpsServer.h"

namespace support {

enum class ComparisonRoute { Recommends, Refresh, Timeboard, FriendData, FriendUpload, ProfileUpload };

struct HostileBody {
    std::string name;
    std::string body;
};

class ComparisonRoutes {
public:
    // The answer's member holding a friend's player name.
    static constexpr const char* kPlayerNameKey = "gamertag";

    ComparisonRoutes(LoopbackHttpsServer& server, std::string liveSession);
    ComparisonRoutes(const ComparisonRoutes&) = delete;
    ComparisonRoutes& operator=(const ComparisonRoutes&) = delete;

    // The session the routes accept ("" accepts none).
    void SetLiveSession(std::string session);
    void Answer(ComparisonRoute route, HttpsReply reply);
    // The wall of one event ("locationId"), in place of the route's answer
    // for that event.
    void AnswerTimeboard(int eventId, HttpsReply reply);
    // Walls made when asked for, for the events without a wall of their own
    // (a service whose walls take the reports it was sent): true with the
    // reply, false for the route's answer. Called on the server's
    // connection threads.
    using TimeboardSource = std::function<bool(int eventId, HttpsReply& reply)>;
    void AnswerTimeboards(TimeboardSource source);

    // "timeboard", "duelnet_recommends" ... and the action, or the upload
    // script's name with an empty action.
    static std::pair<std::string, std::string> Selector(ComparisonRoute route);
    static std::vector<ComparisonRoute> All();
    static std::string Name(ComparisonRoute route);

    // The friends' data with `friends` friends, each with "gamertag",
    // "copBounty" and "racerBounty": the sample of OnlineAnswers, its names
    // escaped as there, one racer bounty with a fraction.
    static std::string FriendDataJson(int friends);

    // Hostile bodies in the shape of the route's answer: the service's error
    // page after a line feed, the same page without it, plain text, a bare
    // scalar, truncated JSON, raw UTF-8 bytes, lone surrogate escapes,
    // duplicate keys, numbers 1e40, -1e40, 4294967296, 3.9 and the string
    // "7" in every number member, and 100 KB names.
    static std::vector<HostileBody> HostileBodies(ComparisonRoute route);
    // The route's answer shape with `number` (a JSON literal) in every
    // number member and `name` (a JSON string literal) in every text
    // member; `extra` (members and a comma, or "") opens each element.
    static std::string Shape(ComparisonRoute route, const std::string& number, const std::string& name,
                             const std::string& extra = std::string());

private:
    struct State;
    std::shared_ptr<State> m_State;
};

}  // namespace support
