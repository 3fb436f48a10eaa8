/*
 * Joins sample answers out of string pieces, with no JSON or XML library involved. A small table
 * of names already escaped by hand feeds both formats, and plain arithmetic on the player index
 * fills in the other values, so one index means the same player in a JSON body and in an XML one.
 * Walls and friend lists are built first and nested into larger bodies. Json() and Xml() then pair
 * the finished bodies with route, format and content type, and All() joins the two lists. Nothing
 * here changes shared state, so the calls may come in any order.
 */
#include "OnlineAnswers.h"

#include <cstdio>

namespace support {

namespace {

const char kOnlineJsonType[] = "application/json; charset=utf-8";
const char kOnlineXmlType[] = "text/xml; charset=utf-8";
// Goes in front of the root element exactly once per body. FriendListXml, ErrorXml and the account
// lambda in Xml() each add it, so a body from the first two must not be passed through that
// lambda.
const char kOnlineXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The names as UTF-8, with their JSON-escaped and XML-escaped forms.
struct OnlineSampleName {
    // What a reader must end up with after decoding either of the other two forms.
    const char* utf8;
    // Goes between JSON quotes as it stands; no later step escapes it, so a new row has to bring
    // its own escapes.
    const char* json;
    // Escaped for element text only: the double quote stays plain, which would not do inside an
    // attribute value.
    const char* xml;
};

// The row number is the player index, and Xml() picks rows by fixed number, so reordering them
// changes which answer carries which name. The last name starts with U+1F600, which does not fit
// in 16 bits: JSON needs the surrogate pair d83d, de00, while XML takes one character reference.
const OnlineSampleName kOnlineNames[] = {
    {"Ann", "Ann", "Ann"},
    {"R&D <Crew>", "R&D <Crew>", "R&amp;D &lt;Crew&gt;"},
    {"Zo\xC3\xAB", "Zo\\u00eb", "Zo\xC3\xAB"},
    {"Quote\"d \\ back", "Quote\\\"d \\\\ back", "Quote\"d \\ back"},
    {"\xF0\x9F\x98\x80Smile", "\\ud83d\\ude00Smile", "&#x1F600;Smile"},
};
// Follows the table, so an added row moves the point where numbered names begin. With five rows,
// index 5 is the first of them, "Racer005".
constexpr int kOnlineNamedPlayers = sizeof kOnlineNames / sizeof kOnlineNames[0];

// The format must take exactly one int. Text beyond 31 characters is cut by snprintf; the width in
// "%03d" is a minimum, so index 1234 gives "Racer1234" in full.
std::string OnlineNumbered(const char* format, int index)
{
    char text[32];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

// An index outside the table, negative ones included, falls back to a numbered name. That name
// holds nothing that needs escaping, so the same text serves as UTF-8, JSON and XML.
std::string OnlineJsonName(int index)
{
    return index >= 0 && index < kOnlineNamedPlayers ? kOnlineNames[index].json : OnlineNumbered("Racer%03d", index);
}

// The range test must match the ones in OnlineJsonName and PlayerName, or one index would name
// different players in the two formats.
std::string OnlineXmlName(int index)
{
    return index >= 0 && index < kOnlineNamedPlayers ? kOnlineNames[index].xml : OnlineNumbered("Racer%03d", index);
}

// A lap time as the service writes its display text: "1:02.50".
std::string OnlineTimeText(int index)
{
    // Starts at one minute, 6000 hundredths, and adds 1.37 seconds per index, so later rows are
    // slower, in step with their rising position.
    const int hundredths = 6000 + index * 137;
    char text[32];
    // Index 2 gives 6274 hundredths: 1 minute, 62 % 60 = 2 seconds and 74 hundredths, hence
    // "1:02.74". Seconds and hundredths are padded to two digits, minutes are not.
    std::snprintf(text, sizeof text, "%d:%02d.%02d", hundredths / 6000, (hundredths / 100) % 60, hundredths % 100);
    return text;
}

// Returns only the array, so that TimeboardJson and RecommendsJson can both embed it. Zero or
// negative rows give "[]".
std::string OnlineTimeboardItems(int rows)
{
    std::string s = "[";
    for (int i = 0; i < rows; ++i) {
        // The comma goes before each item but the first, because JSON allows none after the last.
        if (i > 0)
            s += ",";
        // Values cycle within small ranges: Vehicle runs from 1 to 12 and Attempts from 1 to 23.
        // Row 12 has Vehicle 1, Position 13 and Attempts 1 + 84 % 23 = 16. Only the third row is
        // the poster, so a wall of fewer than three rows has none. The heading holds a JSON \n
        // escape, which decodes to a line break.
        s += "{\"Gamertag\":\"" + OnlineJsonName(i) + "\",\"Vehicle\":" + std::to_string(1 + i % 12) +
             ",\"Position\":" + std::to_string(i + 1) + ",\"Attempts\":" + std::to_string(1 + (i * 7) % 23) +
             ",\"IsPoster\":" + (i == 2 ? "true" : "false") +
             ",\"Comparison\":[{\"2LineHeading\":\"Best time\\nof the week\",\"Value\":\"" + OnlineTimeText(i) + "\"}]}";
    }
    return s + "]";
}

// Inserts the text unescaped, which is what lets calls nest; plain text must therefore arrive
// already escaped. The name is reused for the closing tag, so it cannot carry attributes.
std::string OnlineElement(const std::string& name, const std::string& text)
{
    return "<" + name + ">" + text + "</" + name + ">";
}

}  // namespace

// Gives the decoded form, the value to compare with after reading a body built from OnlineJsonName
// or OnlineXmlName.
std::string OnlineAnswers::PlayerName(int index)
{
    return index >= 0 && index < kOnlineNamedPlayers ? kOnlineNames[index].utf8 : OnlineNumbered("Racer%03d", index);
}

// Distinct for each index, and computed in long long because of the LL constants. Index 3 gives
// 1000023757.
long long OnlineAnswers::PlayerId(int index)
{
    return 1000000000LL + 7919LL * index;
}

std::string OnlineAnswers::TimeboardJson(int rows, int eventId)
{
    // The wall first; the rest of the root is not read, but a root of
    // fewer than three members is no wall.
    return "{\"Timeboard\":{\"EventId\":" + std::to_string(eventId) + ",\"Title\":\"Friends\",\"Items\":" +
           OnlineTimeboardItems(rows) + "},\"Units\":\"mph\",\"Status\":\"OK\",\"Generated\":1450000000}";
}

// Each story's wall starts again at player 0, so the walls are identical and only the story's own
// fields differ.
std::string OnlineAnswers::RecommendsJson(int stories, int rowsPerStory)
{
    std::string s = "{\"Stories\":[";
    for (int i = 0; i < stories; ++i) {
        if (i > 0)
            s += ",";
        // Odd stories have an empty Compare and an EventIsCop of 1, written as a number and not a
        // JSON boolean. Story 0 compares "1:00.00 vs 1:01.37". Every third story, beginning with
        // index 2, is a speedtrap.
        s += "{\"Headline\":\"" + OnlineJsonName(i) + " beat your time\",\"Reason\":\"Friend activity\",\"Compare\":\"" +
             (i % 2 ? std::string() : OnlineTimeText(i) + " vs " + OnlineTimeText(i + 1)) + "\",\"EventName\":\"Event " +
             std::to_string(i) + "\",\"EventType\":\"" + (i % 3 == 2 ? "speedtrap" : "race") +
             "\",\"Position\":" + std::to_string(i + 1) + ",\"EventId\":" + std::to_string(1001 + i) +
             ",\"EventIsCop\":" + (i % 2 ? "1" : "0") + ",\"Timeboard\":{\"Items\":" +
             OnlineTimeboardItems(rowsPerStory) + "}}";
    }
    return s + "],\"Status\":\"OK\"}";
}

std::string OnlineAnswers::FriendDataJson(int friends)
{
    std::string s = "{\"Friends\":[";
    for (int i = 0; i < friends; ++i) {
        if (i > 0)
            s += ",";
        // Bounties as the service sends them: mostly whole, one with a fraction.
        s += "{\"gamertag\":\"" + OnlineJsonName(i) + "\",\"copBounty\":" + std::to_string(125000 + i * 1000) +
             ",\"racerBounty\":" + (i == 1 ? std::string("98000.7") : std::to_string(98000 - i * 500)) + "}";
    }
    return s + "],\"Status\":\"OK\"}";
}

std::string OnlineAnswers::StatusJson()
{
    return "{\"Status\":\"OK\"}";
}

// With no friends the member vector is still there, but empty.
std::string OnlineAnswers::FriendListXml(int friends)
{
    std::string members;
    for (int i = 0; i < friends; ++i)
        members += "<listmemberinfo>" +
                   OnlineElement("listmemberid", OnlineElement("personaname", OnlineXmlName(i)) +
                                               OnlineElement("corvidid", std::to_string(PlayerId(i))) +
                                               OnlineElement("type", "1")) +
                   OnlineElement("timeadded", std::to_string(1450000000 + i)) + "</listmemberinfo>";
    return kOnlineXmlDeclaration +
           OnlineElement("getlists",
                   OnlineElement("listmembersvector",
                           OnlineElement("listmembers", OnlineElement("listinfo", OnlineElement("lid", "<lnm>friendList</lnm>")) +
                                                      OnlineElement("listmemberinfovector", members))));
}

// The name goes in unescaped, so it must hold no markup characters. The error code is 400 whatever
// the name.
std::string OnlineAnswers::ErrorXml(const std::string& errorName)
{
    return kOnlineXmlDeclaration + OnlineElement("error", OnlineElement("errorName", errorName) + "<errorCode>400</errorCode>");
}

std::vector<OnlineAnswer> OnlineAnswers::Json()
{
    const auto portal = [](const char* name, const char* component, const char* action, std::string body) {
        return OnlineAnswer{name, kPortalPath, {{"getComponent", component}, {"action", action}},
                            OnlineAnswer::Format::Json, kOnlineJsonType, std::move(body)};
    };
    const auto upload = [](const char* name, const char* script) {
        return OnlineAnswer{name, std::string("game/") + script, {}, OnlineAnswer::Format::Json, kOnlineJsonType,
                            StatusJson()};
    };
    // The sizes reach the special cases: ten rows cover the table names and five numbered ones,
    // three stories include a speedtrap, and six friends include the fractional bounty.
    return {
        portal("duelnet.timeboard", "timeboard", "locationTimeboards", TimeboardJson(10)),
        portal("duelnet.recommends", "duelnet_recommends", "GetWebRecommendations", RecommendsJson(3)),
        portal("duelnet.refresh", "duelnet_recommends", "Index", StatusJson()),
        portal("duelnet.friends", "friends", "GetFriendData", FriendDataJson(6)),
        upload("duelnet.friendUpload", "friend_upload.php"),
        upload("duelnet.profileUpload", "post_duelnet_event.php"),
    };
}

std::vector<OnlineAnswer> OnlineAnswers::Xml()
{
    // The command includes its component, so "usersessions/lookupUser" yields both the name
    // "account.usersessions/lookupUser" and the path "wal/usersessions/lookupUser".
    const auto account = [](const char* command, std::string body) {
        return OnlineAnswer{std::string("account.") + command, std::string("wal/") + command, {},
                            OnlineAnswer::Format::Xml, kOnlineXmlType, kOnlineXmlDeclaration + body};
    };
    // A run of sibling elements without a root; each use has to wrap it in an enclosing element.
    const std::string session = OnlineElement("sessionkey", "SESSION-KEY-0001") + OnlineElement("email", "ann@example.com") +
                                OnlineElement("corviduserid", "2000000001") + OnlineElement("userid", "3000000001");
    const std::string persona =
        OnlineElement("personadetails", OnlineElement("displayname", OnlineXmlName(0)) + OnlineElement("personaid", std::to_string(PlayerId(0))));
    // Written out by hand because OnlineElement cannot add the key attribute. The map carries
    // player 1's id and name, plus an entry under another key.
    const std::string attributes =
        "<attrmap><entry key=\"720896\">" + std::to_string(PlayerId(1)) + "</entry><entry key=\"720897\">" +
        OnlineXmlName(1) + "</entry><entry key=\"1\">other</entry></attrmap>";
    std::vector<OnlineAnswer> answers = {
        account("authentication/expressLogin",
                OnlineElement("login", OnlineElement("pclogintoken", "LOGIN-TOKEN-0001") + OnlineElement("sessioninfo", session))),
        account("authentication/silentLogin",
                OnlineElement("login", OnlineElement("pclogintoken", "LOGIN-TOKEN-0001") +
                                     OnlineElement("sessioninfo", session + persona))),
        account("authentication/loginPersona", OnlineElement("persona", session + persona)),
        account("authentication/createPersona",
                OnlineElement("persona", OnlineElement("displayname", OnlineXmlName(2)) +
                                       OnlineElement("personaid", std::to_string(PlayerId(2))))),
        account("authentication/listPersonas",
                OnlineElement("personas",
                        OnlineElement("list", OnlineElement("persona", OnlineElement("displayname", OnlineXmlName(0)) +
                                                               OnlineElement("personaid", std::to_string(PlayerId(0)))) +
                                            OnlineElement("persona", OnlineElement("displayname", OnlineXmlName(4)) +
                                                                   OnlineElement("personaid", std::to_string(PlayerId(4))))))),
        {"account.associationlists/getLists", "wal/associationlists/getLists", {}, OnlineAnswer::Format::Xml,
         kOnlineXmlType, FriendListXml(5)},
        account("usersessions/lookupUser",
                OnlineElement("lookup", OnlineElement("userinfo", OnlineElement("name", OnlineXmlName(3)) +
                                                          OnlineElement("corvidid", std::to_string(PlayerId(3)))))),
        account("associationlists/addUsersToList",
                OnlineElement("added", OnlineElement("listmemberinfovector",
                                         OnlineElement("listmemberinfo",
                                                 OnlineElement("listmemberid", OnlineElement("personaname", OnlineXmlName(3)) +
                                                                             OnlineElement("corvidid", std::to_string(
                                                                                                     PlayerId(3)))))))),
        account("associationlists/removeUsersFromList",
                OnlineElement("removed", OnlineElement("removedlistmemberidvector",
                                           OnlineElement("listmemberid", OnlineElement("personaname", OnlineXmlName(3)) +
                                                                       OnlineElement("corvidid",
                                                                               std::to_string(PlayerId(3))))))),
        account("messaging/sendMessage", OnlineElement("sent", OnlineElement("messageid", "17"))),
        account("messaging/getMessages",
                OnlineElement("inbox", OnlineElement("messages", OnlineElement("message", OnlineElement("payload", attributes) +
                                                                            OnlineElement("flag", "4")) +
                                                         // A message without a map is skipped.
                                                         OnlineElement("message", OnlineElement("flag", "4"))))),
        account("messaging/purgeMessages", OnlineElement("purged", OnlineElement("count", "1"))),
        account("gamereporting/submitOfflineGameReport", "<report><![CDATA[accepted]]></report>"),
    };
    // Shares its path with the first answer, so tell the two by name, not by path. The body is
    // replaced whole because ErrorXml brings its own declaration.
    OnlineAnswer refused = account("authentication/expressLogin", "");
    refused.name = "account.error";
    refused.body = ErrorXml("AUTH_ERR_INVALID_PASSWORD");
    answers.push_back(refused);
    return answers;
}

std::vector<OnlineAnswer> OnlineAnswers::All()
{
    std::vector<OnlineAnswer> answers = Json();
    // The temporary list lives until the loop ends, so its elements can be moved from.
    for (OnlineAnswer& answer : Xml())
        answers.push_back(std::move(answer));
    return answers;
}

}  // namespace support
