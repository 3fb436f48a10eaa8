/*
 * Plays the friends-comparison service for tests: it checks a request's frame and session, picks a
 * reply and builds the JSON. The constructor registers handlers that share one State with the
 * routes object. In it, Portal and Upload call Refuse first and then look for a reply, with those
 * set by the test ahead of the samples. The setters write to the same State under its lock, so
 * replies can be swapped while the server is answering. Shape lays out a route's answer around
 * given literals, and HostileBodies builds most of its bodies from it.
 */
#include "support/ComparisonRoutes.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "support/OnlineAnswers.h"

namespace support {

namespace {

const char kComparisonJsonType[] = "application/json; charset=utf-8";

// Replies given to Answer do not pass through here, so they go out with just the headers the test
// put on them.
HttpsReply ComparisonJson(std::string body)
{
    HttpsReply reply = HttpsReply::Ok(std::move(body));
    reply.headers.push_back({"Content-Type", kComparisonJsonType});
    return reply;
}

// The first of several equal keys wins. A missing key and an empty value both give an empty
// string; HasParameter tells them apart.
std::string FirstValue(const LoggedRequest& request, const std::string& key)
{
    for (const auto& p : request.parameters)
        if (p.first == key)
            return p.second;
    return std::string();
}

bool HasParameter(const LoggedRequest& request, const std::string& key)
{
    for (const auto& p : request.parameters)
        if (p.first == key)
            return true;
    return false;
}

}  // namespace

struct ComparisonRoutes::State {
    // Guards every member below, as the handlers run on the server's threads while a test calls
    // the setters.
    std::mutex lock;
    std::string liveSession;
    std::map<ComparisonRoute, HttpsReply> answers;
    // Keyed by the event id as decimal text and matched against the raw "locationId", so "007"
    // does not find the wall of event 7.
    std::map<std::string, HttpsReply> timeboards;
    TimeboardSource timeboardSource;

    // Takes the lock itself, so it must be called without it: std::mutex cannot be locked twice by
    // one thread. The reply is returned as a copy, which a later Answer cannot change.
    HttpsReply AnswerFor(ComparisonRoute route)
    {
        std::lock_guard<std::mutex> hold(lock);
        const auto found = answers.find(route);
        if (found != answers.end())
            return found->second;
        switch (route) {
        case ComparisonRoute::Recommends:
            return ComparisonJson(OnlineAnswers::RecommendsJson(3));
        case ComparisonRoute::Refresh:
            return ComparisonJson(OnlineAnswers::StatusJson());
        case ComparisonRoute::Timeboard:
            return ComparisonJson(OnlineAnswers::TimeboardJson(10));
        case ComparisonRoute::FriendData:
            return ComparisonJson(FriendDataJson(6));
        case ComparisonRoute::FriendUpload:
        case ComparisonRoute::ProfileUpload:
            break;
        }
        return ComparisonJson("{}");
    }

    // True, with the refusal, when the frame or the session is wrong.
    bool Refuse(const LoggedRequest& request, const char* method, HttpsReply& refusal)
    {
        const HttpFields& p = request.parameters;
        // The size test comes first so that p[0] to p[2] exist. The checks go by position:
        // language=en, platform=ios, version=051 passes, while the same three with the last two
        // swapped get a 400.
        if (request.method != method || p.size() < 3 || p[0].first != "language" || p[0].second.empty() ||
            p[1] != HttpFields::value_type("platform", "ios") || p[2] != HttpFields::value_type("version", "051")) {
            refusal = HttpsReply::Status(400, "{\"Status\":\"BadRequest\"}");
            return true;
        }
        std::lock_guard<std::mutex> hold(lock);
        // The empty live session is tested on its own; otherwise a request with an empty "session"
        // would match it and be let in.
        if (liveSession.empty() || !HasParameter(request, "session") || FirstValue(request, "session") != liveSession) {
            refusal = HttpsReply::Status(403, "{\"Status\":\"SessionExpired\"}");
            return true;
        }
        return false;
    }

    // A wall set for the event comes first, then one made by the source, then the route's general
    // answer. Both of the first two are skipped for every other selector.
    HttpsReply Portal(const LoggedRequest& request)
    {
        HttpsReply refusal;
        if (Refuse(request, "GET", refusal))
            return refusal;
        const std::pair<std::string, std::string> asked(FirstValue(request, "getComponent"),
                                                        FirstValue(request, "action"));
        if (Selector(ComparisonRoute::Timeboard) == asked) {
            const std::string location = FirstValue(request, "locationId");
            TimeboardSource source;
            {
                std::lock_guard<std::mutex> hold(lock);
                const auto wall = timeboards.find(location);
                if (wall != timeboards.end())
                    return wall->second;
                // The source is copied here and called after the lock is released, so it may call
                // the setters itself, or take its time, without blocking other requests.
                source = timeboardSource;
            }
            char* end = nullptr;
            const long id = std::strtol(location.c_str(), &end, 10);
            HttpsReply made;
            // The whole text must be a number: "12x" stops at the x. An empty text would leave end
            // on the terminator, hence its own test. The range keeps the cast to int exact and
            // also drops the limit values strtol returns on overflow.
            if (source && !location.empty() && end && *end == '\0' && id > 0 && id < 100000000L &&
                source(static_cast<int>(id), made))
                return made;
        }
        // The upload routes are left out, so asking the portal for one of them ends in the 404.
        // Timeboard is here for events that neither a wall nor the source answered.
        for (ComparisonRoute route : {ComparisonRoute::Recommends, ComparisonRoute::Refresh,
                                      ComparisonRoute::Timeboard, ComparisonRoute::FriendData})
            if (Selector(route) == asked)
                return AnswerFor(route);
        return HttpsReply::Status(404, "{\"Status\":\"UnknownAction\"}");
    }

    HttpsReply Upload(ComparisonRoute route, const LoggedRequest& request)
    {
        HttpsReply refusal;
        if (Refuse(request, "POST", refusal))
            return refusal;
        return AnswerFor(route);
    }
};

ComparisonRoutes::ComparisonRoutes(LoopbackHttpsServer& server, std::string liveSession)
    : m_State(std::make_shared<State>())
{
    m_State->liveSession = std::move(liveSession);
    // The handlers capture this pointer and not the routes object, so the State lives as long as
    // any of them.
    const std::shared_ptr<State> state = m_State;
    server.Handle(std::string("/") + OnlineAnswers::kPortalPath,
                  [state](const LoggedRequest& request) { return state->Portal(request); });
    // For an upload the selector's first part is the script's name, which gives paths such as
    // "/game/friend_upload.php".
    for (ComparisonRoute route : {ComparisonRoute::FriendUpload, ComparisonRoute::ProfileUpload})
        server.Handle("/game/" + Selector(route).first,
                      [state, route](const LoggedRequest& request) { return state->Upload(route, request); });
}

void ComparisonRoutes::SetLiveSession(std::string session)
{
    std::lock_guard<std::mutex> hold(m_State->lock);
    m_State->liveSession = std::move(session);
}

// Replaces the route's earlier reply from the next request on. For Timeboard, walls set by event
// and walls from the source still go first.
void ComparisonRoutes::Answer(ComparisonRoute route, HttpsReply reply)
{
    std::lock_guard<std::mutex> hold(m_State->lock);
    m_State->answers[route] = std::move(reply);
}

void ComparisonRoutes::AnswerTimeboard(int eventId, HttpsReply reply)
{
    std::lock_guard<std::mutex> hold(m_State->lock);
    // The id becomes text here to match the key that Portal looks up.
    m_State->timeboards[std::to_string(eventId)] = std::move(reply);
}

void ComparisonRoutes::AnswerTimeboards(TimeboardSource source)
{
    std::lock_guard<std::mutex> hold(m_State->lock);
    m_State->timeboardSource = std::move(source);
}

// The one table behind the portal's dispatch, the upload paths and the printed names; a change
// here moves all three.
std::pair<std::string, std::string> ComparisonRoutes::Selector(ComparisonRoute route)
{
    switch (route) {
    case ComparisonRoute::Recommends:
        return {"duelnet_recommends", "GetWebRecommendations"};
    case ComparisonRoute::Refresh:
        return {"duelnet_recommends", "Index"};
    case ComparisonRoute::Timeboard:
        return {"timeboard", "locationTimeboards"};
    case ComparisonRoute::FriendData:
        return {"friends", "GetFriendData"};
    case ComparisonRoute::FriendUpload:
        return {"friend_upload.php", ""};
    case ComparisonRoute::ProfileUpload:
        return {"post_duelnet_event.php", ""};
    }
    return {};
}

// Listed by hand, so a new route has to be added here as well as in the switches.
std::vector<ComparisonRoute> ComparisonRoutes::All()
{
    return {ComparisonRoute::Recommends,  ComparisonRoute::Refresh,      ComparisonRoute::Timeboard,
            ComparisonRoute::FriendData, ComparisonRoute::FriendUpload, ComparisonRoute::ProfileUpload};
}

// Gives "timeboard/locationTimeboards" for a portal route and just "friend_upload.php" for an
// upload.
std::string ComparisonRoutes::Name(ComparisonRoute route)
{
    const std::pair<std::string, std::string> selector = Selector(route);
    return selector.second.empty() ? selector.first : selector.first + "/" + selector.second;
}

std::string ComparisonRoutes::FriendDataJson(int friends)
{
    // The shared sample's bytes: the player name under the service's key.
    return OnlineAnswers::FriendDataJson(friends);
}

// The literals go in as they are, with no quoting or escaping. A name must bring its own quotes,
// and passing "7" with quotes as the number turns every number member into a string.
std::string ComparisonRoutes::Shape(ComparisonRoute route, const std::string& number, const std::string& name,
                                    const std::string& extra)
{
    // Each list below holds this item twice. With the story's five text members and three in each
    // item, a Recommends body repeats the name 11 times, so 100 KB names make it more than 1.1 MB.
    const std::string item = "{" + extra + "\"Gamertag\":" + name + ",\"Vehicle\":" + number + ",\"Position\":" +
                             number + ",\"Attempts\":" + number + ",\"IsPoster\":" + number +
                             ",\"Comparison\":[{\"2LineHeading\":" + name + ",\"Value\":" + name + "}]}";
    switch (route) {
    case ComparisonRoute::Recommends:
        return "{\"Stories\":[{" + extra + "\"Headline\":" + name + ",\"Reason\":" + name + ",\"Compare\":" + name +
               ",\"EventName\":" + name + ",\"EventType\":" + name + ",\"Position\":" + number +
               ",\"EventId\":" + number + ",\"EventIsCop\":" + number + ",\"Timeboard\":{\"Items\":[" + item +
               "," + item + "]}}],\"Status\":\"OK\"}";
    case ComparisonRoute::Timeboard:
        return "{\"Timeboard\":{\"EventId\":" + number + ",\"Items\":[" + item + "," + item +
               "]},\"Units\":\"mph\",\"Status\":\"OK\"}";
    case ComparisonRoute::FriendData:
        return "{\"Friends\":[{" + extra + "\"" + kPlayerNameKey + "\":" + name + ",\"copBounty\":" + number +
               ",\"racerBounty\":" + number + "}],\"Status\":\"OK\"}";
    case ComparisonRoute::Refresh:
    case ComparisonRoute::FriendUpload:
    case ComparisonRoute::ProfileUpload:
        break;
    }
    return "{" + extra + "\"Status\":" + name + ",\"Count\":" + number + "}";
}

std::vector<HostileBody> ComparisonRoutes::HostileBodies(ComparisonRoute route)
{
    const std::string plain = Shape(route, "1", "\"Ann\"");
    // These open the element, ahead of the real members. A reader that keeps the first of two
    // equal keys sees "first" and 5, one that keeps the last sees "Ann" and 1.
    const std::string duplicates =
        route == ComparisonRoute::FriendData
            ? std::string("\"gamertag\":\"first\",\"copBounty\":5,\"racerBounty\":6,")
            : std::string("\"Gamertag\":\"first\",\"Headline\":\"first\",\"Position\":5,\"Status\":\"first\",");
    // The number cases sit at conversion limits: 1e40 fits a double but not a float, 4294967296 is
    // one more than 32 unsigned bits hold, and 3.9 loses its fraction as an integer. The raw UTF-8
    // name has sequences of two, three and four bytes. In the surrogate case the doubled
    // backslashes leave the escapes in the body for the JSON reader to meet. The truncated body
    // stops at half its length, with its outer object still open.
    std::vector<HostileBody> bodies = {
        {"error page after a line feed", "\n<html><body><h1>500 Internal Server Error</h1></body></html>"},
        {"error page", "<html><body><h1>500 Internal Server Error</h1></body></html>"},
        {"plain text", "Service temporarily unavailable"},
        {"bare scalar", "42"},
        {"truncated", plain.substr(0, plain.size() / 2)},
        {"raw UTF-8", Shape(route, "1", "\"Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80\"")},
        {"lone surrogates", Shape(route, "1", "\"\\ud800x\\udfff\\udc00\\ud83d\"")},
        {"duplicate keys", Shape(route, "1", "\"Ann\"", duplicates)},
        {"1e40", Shape(route, "1e40", "\"Ann\"")},
        {"-1e40", Shape(route, "-1e40", "\"Ann\"")},
        {"4294967296", Shape(route, "4294967296", "\"Ann\"")},
        {"3.9", Shape(route, "3.9", "\"Ann\"")},
        {"string 7", Shape(route, "\"7\"", "\"Ann\"")},
        {"100 KB names", Shape(route, "1", "\"" + std::string(100 * 1024, 'N') + "\"")},
    };
    return bodies;
}

}  // namespace support
