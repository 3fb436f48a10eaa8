#pragma once
// Sample answer bodies of the game's two web services, written out by hand
// from the services' answer shapes (never by the game's own code), for the
// loopback HTTPS server, the readers' tests, their fuzz seeds and the
// benchmarks.
//
// - The friends-comparison service answers in JSON. Its fetches go to the
//   portal script "_services/json_portal.ws.php" and are told apart by the
//   parameters "getComponent" and "action"; its uploads go to scripts under
//   "game/". A fetch's payload is the first member of the answer's root.
// - The account and friends service answers in XML, at "wal/" followed by
//   the component and the command (and the session key, which the samples
//   leave out of the path). Errors are an element "errorName" under the
//   root.
//
// Every body is deterministic: the same arguments give the same bytes. The
// texts carry what the readers must decode (escapes, entities, CDATA, text
// beyond ASCII) so that a sample read back checks the decoding too.
//
//     for (const support::OnlineAnswer& answer : support::OnlineAnswers::All())
//         server.Serve("/" + answer.path, support::HttpsReply::Ok(answer.body));

#include <string>
#include <utility>
#include <vector>

namespace support {

struct OnlineAnswer {
    enum class Format { Json, Xml };
    // A name for test output: "timeboard", "account.expressLogin".
    std::string name;
    // The route under the service base: "_services/json_portal.ws.php",
    // "wal/authentication/expressLogin".
    std::string path;
    // For the portal: ("getComponent", ...), ("action", ...). Empty otherwise.
    std::vector<std::pair<std::string, std::string>> selectors;
    Format format;
    std::string contentType;
    std::string body;
};

class OnlineAnswers {
public:
    static constexpr const char* kPortalPath = "_services/json_portal.ws.php";

    // The Timeboard wall of an event with `rows` rows: a root of four
    // members whose first is the wall ("EventId", "Items"); each item has
    // "Gamertag", "Vehicle", "Position", "Attempts", "IsPoster" and a
    // "Comparison" array of one object ("2LineHeading", "Value").
    static std::string TimeboardJson(int rows, int eventId = 1234);
    // The recommendations feed with `stories` stories, each carrying a
    // wall of `rowsPerStory` rows.
    static std::string RecommendsJson(int stories, int rowsPerStory = 3);
    // The friends' comparison data: "gamertag", "copBounty", "racerBounty".
    static std::string FriendDataJson(int friends);
    // What the refresh and the uploads get back (read by nobody).
    static std::string StatusJson();

    // The friend list of the account service with `friends` members
    // ("listmembersvector/listmembers/listmemberinfovector", each member's
    // "listmemberid/personaname" and "listmemberid/corvidid").
    static std::string FriendListXml(int friends);
    // An error answer naming the service's error.
    static std::string ErrorXml(const std::string& errorName);

    // The player tag, persona name or display name of sample player `index`:
    // a few carry characters that need escaping or lie beyond ASCII
    // (UTF-8 here; the JSON bodies write them as \u escapes).
    static std::string PlayerName(int index);
    // Its id on the account service.
    static long long PlayerId(int index);

    // One answer for every route of both services, comparison first.
    static std::vector<OnlineAnswer> All();
    static std::vector<OnlineAnswer> Json();
    static std::vector<OnlineAnswer> Xml();
};

}  // namespace support
