/*
 * Plays a stateful account service in memory. Handle filters the path and header, splits the route
 * into command and session key, then takes the lock and asks InternalAnswer for the XML, which
 * InternalHostileBody may replace before it is sent. An empty string from InternalAnswer means an
 * unknown command, while a service error is an ordinary non-empty body. The Internal methods that
 * touch state take no lock and count on their caller holding m_Lock, which is not recursive, so
 * they must not call the public setters and getters.
 */
#include "support/AccountRoutes.h"

#include <algorithm>
#include <cctype>

namespace support {

namespace {

// This and kUserPrefix have to stay arrays: their lengths are taken as sizeof minus one for the
// terminating zero, which a pointer would break.
const char kPrefix[] = "/wal/";
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char kXmlType[] = "text/xml; charset=utf-8";
const char kMessageNotFound[] = "MESSAGING_ERR_MATCH_NOT_FOUND";
const char kUserPrefix[] = "usersessions/user/";

// Works character by character on the source, so the ampersands it writes are not escaped again:
// a<b&c becomes a&lt;b&amp;c.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        switch (ch) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// Inserts `inner` as it stands, which lets calls nest; plain text has to go through Escape first.
std::string Tag(const std::string& name, const std::string& inner)
{
    return "<" + name + ">" + inner + "</" + name + ">";
}

// The first of several equal keys wins. A missing field and an empty one both give an empty
// string; HasField tells them apart.
std::string Field(const HttpFields& fields, const std::string& key)
{
    for (const auto& field : fields) {
        if (field.first == key)
            return field.second;
    }
    return std::string();
}

bool HasField(const HttpFields& fields, const std::string& key)
{
    for (const auto& field : fields) {
        if (field.first == key)
            return true;
    }
    return false;
}

// Gives 0 for anything but 1 to 18 digits, a sign included. The largest int64_t has 19 digits, so
// 18 always fit and stoll cannot throw. Callers can treat 0 as no persona because generated ids
// start at 5000000001.
int64_t ParseID(const std::string& text)
{
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        return 0;
    return std::stoll(text);
}

bool IsLogin(const std::string& command)
{
    return command == "authentication/expressLogin" || command == "authentication/silentLogin";
}

}  // namespace

AccountRoutes::AccountRoutes() = default;

void AccountRoutes::Install(LoopbackHttpsServer& server)
{
    server.SetHandler([this](const LoggedRequest& request, HttpsReply& reply) { return Handle(request, reply); });
}

// False means the path is not under the prefix, and `reply` is left untouched; every refusal
// further down fills `reply` and returns true.
bool AccountRoutes::Handle(const LoggedRequest& request, HttpsReply& reply)
{
    if (request.path.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
        return false;
    if (!request.HasHeader(kHeaderName)) {
        reply = HttpsReply::Status(400, "no client id");
        return true;
    }
    const std::string route = request.path.substr(sizeof(kPrefix) - 1);
    std::string command = route;
    std::string key;
    HttpFields fields = request.parameters;
    if (IsLogin(route)) {
        // Credentials only in the body.
        if (!request.parameters.empty() || request.method != "POST") {
            reply = HttpsReply::Status(400, "credentials belong in the body");
            return true;
        }
        fields = LoopbackHttpsServer::ParseQuery(request.body);
    } else {
        // For "authentication/listPersonas/K%2F1" the slashes are at 14 and 27, giving the command
        // "authentication/listPersonas" and the key "K/1".
        const std::size_t component = route.find('/');
        // A missing first slash is passed on as npos; adding 1 to npos would wrap to 0 and search
        // the route from its start again.
        const std::size_t name = component == std::string::npos ? component : route.find('/', component + 1);
        // Exactly two slashes are accepted, so a slash inside the key has to arrive
        // percent-encoded.
        if (name == std::string::npos || route.find('/', name + 1) != std::string::npos) {
            reply = HttpsReply::Status(404, "no such command");
            return true;
        }
        command = route.substr(0, name);
        // Decoding comes after the split, otherwise a decoded slash would count as a separator.
        key = LoopbackHttpsServer::PercentDecode(route.substr(name + 1));
    }
    // Held until the reply is built, so one request's reads, changes and hostile mode belong
    // together even with several connection threads.
    std::lock_guard<std::mutex> hold(m_Lock);
    // Recorded before the session is looked up, so a key that matches no session is kept too. A
    // request without a key leaves the earlier one in place.
    if (!key.empty())
        m_LastSessionKey = key;
    const std::string body = InternalAnswer(command, key, fields);
    // Even an error with an empty name still has its tags, so only an unrecognised command gives
    // an empty body.
    if (body.empty()) {
        reply = HttpsReply::Status(404, "no such command");
        return true;
    }
    reply = HttpsReply::Ok(InternalHostileBody(command, kDeclaration + body));
    reply.headers.push_back({"Content-Type", kXmlType});
    return true;
}

// Runs after InternalAnswer has changed the state: a mode alters what the client is told, not what
// was stored. The modes for error names and for too many friends take effect in InternalError and
// InternalAnswer, and fall through to the unchanged body here.
std::string AccountRoutes::InternalHostileBody(const std::string& command, const std::string& body) const
{
    switch (m_Hostile) {
    case Hostile::Truncated:
        // The half is counted with the XML declaration, which is already in `body`.
        return body.substr(0, body.size() / 2);
    case Hostile::DeepNesting: {
        std::string deep;
        for (int i = 0; i < 10000; ++i)
            deep += "<n>";
        for (int i = 0; i < 10000; ++i)
            deep += "</n>";
        return kDeclaration + deep;
    }
    case Hostile::ExternalEntity:
        // The entity stands in both the token and the error name, so an expansion would show in
        // whichever of the two a client reads.
        return std::string(kDeclaration) + "<!DOCTYPE login [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
               Tag("login", Tag("pclogintoken", "&x;") + Tag("errorName", "&x;"));
    case Hostile::BillionLaughs: {
        std::string entities = "<!ENTITY l0 \"lol\">";
        // Each entity refers ten times to the one before it. With 3 characters in l0, l9 stands
        // for 10^9 copies or 3,000,000,000 characters, from a few hundred bytes of declarations.
        for (int i = 1; i < 10; ++i) {
            std::string value;
            for (int j = 0; j < 10; ++j)
                value += "&l" + std::to_string(i - 1) + ";";
            entities += "<!ENTITY l" + std::to_string(i) + " \"" + value + "\">";
        }
        return std::string(kDeclaration) + "<!DOCTYPE lolz [" + entities + "]>" + Tag("lolz", "&l9;");
    }
    default:
        (void)command;
        return body;
    }
}

// Callers pass fixed names, so the name is not escaped. The error code is 400 whatever the name.
std::string AccountRoutes::InternalError(const std::string& name) const
{
    std::string said = name;
    if (m_Hostile == Hostile::LowerCaseErrorName)
        std::transform(said.begin(), said.end(), said.begin(), [](char c) {
            // tolower is undefined for negative values other than EOF, hence the cast.
            return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
    if (m_Hostile == Hostile::EmptyErrorName)
        said.clear();
    return Tag("error", Tag("errorName", said) + Tag("errorCode", "400"));
}

// Uses find, so an unknown id adds no persona; it is answered with an empty display name and the
// id as given.
std::string AccountRoutes::InternalPersonaXml(int64_t personaID) const
{
    const auto found = m_Personas.find(personaID);
    const std::string name = found == m_Personas.end() ? std::string() : found->second.name;
    return Tag("displayname", Escape(name)) + Tag("personaid", std::to_string(personaID));
}

// Picks the session key in this order: the one for every login, the one for the next login, then a
// generated "SESSION-1", "SESSION-2" and so on. The counter moves only when a key is generated.
std::string AccountRoutes::InternalLogin(const User& user, const std::string& email, int64_t personaID)
{
    std::string key = m_EverySessionKey.empty() ? m_NextSessionKey : m_EverySessionKey;
    // Cleared at each login, even when m_EverySessionKey was the one used.
    m_NextSessionKey.clear();
    if (key.empty())
        key = "SESSION-" + std::to_string(m_NextSession++);
    // A key handed out again replaces its earlier session, so with one key for every login the
    // latest login owns it.
    m_Sessions[key] = Session{email, personaID};
    // The two user ids differ by one, so a client that mixes them up sends back a different
    // number.
    std::string info = Tag("sessionkey", Escape(key)) + Tag("email", Escape(email)) +
                       Tag("corviduserid", std::to_string(user.userID + 1)) +
                       Tag("userid", std::to_string(user.userID));
    if (personaID != 0)
        info += Tag("personadetails", InternalPersonaXml(personaID));
    return Tag("login", Tag("pclogintoken", Escape(user.token)) + Tag("sessioninfo", info));
}

// Compares names exactly, case included. The map is ordered by id, so among equal names the lowest
// id is found; 0 means none.
int64_t AccountRoutes::InternalFindPersona(const std::string& name) const
{
    for (const auto& persona : m_Personas) {
        if (persona.second.name == name)
            return persona.first;
    }
    return 0;
}

// Users and personas draw from the same counter, so their generated ids never coincide. The name
// is not checked here, and an e-mail not yet known gets a user with an empty password and token.
int64_t AccountRoutes::InternalNewPersona(const std::string& email, const std::string& name)
{
    const int64_t id = m_NextID++;
    m_Personas[id] = Persona{name, email};
    m_Users[email].personas.push_back(id);
    return id;
}

// The order of the commands is part of the rules: the logins need no session, everything after
// them does, and the commands after the NO_PERSONA check also need a chosen persona. An unknown
// command therefore reaches the empty string at the end only with a session on a persona; before
// that it gets the session or persona error.
std::string AccountRoutes::InternalAnswer(const std::string& command, const std::string& key, const HttpFields& fields)
{
    if (command == "authentication/expressLogin") {
        const std::string email = Field(fields, "mail");
        const auto user = m_Users.find(email);
        if (user == m_Users.end())
            return InternalError("AUTH_ERR_INVALID_USER");
        if (user->second.password != Field(fields, "pass"))
            return InternalError("AUTH_ERR_INVALID_PASSWORD");
        // Persona 0 means none chosen yet; loginPersona sets it later.
        return InternalLogin(user->second, email, 0);
    }
    if (command == "authentication/silentLogin") {
        const std::string token = Field(fields, "auth");
        const int64_t personaID = ParseID(Field(fields, "pid"));
        for (const auto& user : m_Users) {
            // Without the test for an empty token, a request lacking "auth" would match a user
            // whose token is empty. A wrong "type" skips every user and so ends as an invalid
            // user.
            if (token.empty() || user.second.token != token || Field(fields, "type") != "2")
                continue;
            // A malformed "pid" was parsed to 0, which is not an id the counter hands out, so it
            // fails here.
            if (std::find(user.second.personas.begin(), user.second.personas.end(), personaID) ==
                user.second.personas.end())
                return InternalError("AUTH_ERR_INVALID_PERSONA");
            return InternalLogin(user.second, user.first, personaID);
        }
        return InternalError("AUTH_ERR_INVALID_USER");
    }
    const auto session = m_Sessions.find(key);
    if (session == m_Sessions.end())
        return InternalError("AUTH_ERR_INVALID_SESSION");
    // A reference, because loginPersona stores the chosen persona through it.
    Session& current = session->second;
    // If AddSession named an e-mail without a user, this adds an empty one.
    const User& user = m_Users[current.email];

    if (command == "authentication/listPersonas") {
        std::string list;
        for (const int64_t id : user.personas)
            list += Tag("persona", InternalPersonaXml(id));
        return user.personas.empty() ? std::string("<personas/>") : Tag("personas", Tag("list", list));
    }
    if (command == "authentication/createPersona") {
        const std::string name = Field(fields, "pnam");
        // Lengths are in bytes, 3 to 16 inclusive. The order decides which error is told: "a!" is
        // too short, not a forbidden character.
        if (name.size() < 3)
            return InternalError("AUTH_ERR_FIELD_TOO_SHORT");
        if (name.size() > 16)
            return InternalError("AUTH_ERR_FIELD_TOO_LONG");
        if (!std::all_of(name.begin(), name.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
            }))
            return InternalError("AUTH_ERR_FIELD_NOT_ALLOWED");
        if (InternalFindPersona(name) != 0)
            return InternalError("AUTH_ERR_EXISTS");
        // Creating a persona does not choose it; the session's persona stays as it was until
        // loginPersona.
        const int64_t id = InternalNewPersona(current.email, name);
        return Tag("persona", InternalPersonaXml(id));
    }
    if (command == "authentication/loginPersona") {
        const int64_t id = InternalFindPersona(Field(fields, "pnam"));
        // The test for 0 comes first so that the index does not insert a persona 0. Another user's
        // persona gets the same error as an unknown one.
        if (id == 0 || m_Personas[id].email != current.email)
            return InternalError("AUTH_ERR_INVALID_PERSONA");
        current.personaID = id;
        return Tag("persona", Tag("sessionkey", Escape(key)) + Tag("email", Escape(current.email)) +
                                  Tag("corviduserid", std::to_string(user.userID + 1)) +
                                  Tag("userid", std::to_string(user.userID)) +
                                  Tag("personadetails", InternalPersonaXml(id)));
    }
    // Stands before the persona check, so a session without a persona can search as well.
    if (command == "usersessions/lookupUser") {
        const int64_t id = InternalFindPersona(Field(fields, "name"));
        if (id == 0)
            return InternalError("USER_ERR_USER_NOT_FOUND");
        return Tag("lookup", Tag("userinfo", Tag("name", Escape(m_Personas[id].name)) +
                                                 Tag("corvidid", std::to_string(id))));
    }
    if (current.personaID == 0)
        return InternalError("AUTH_ERR_NO_PERSONA");
    std::vector<int64_t>& own = m_FriendLists[current.personaID];

    if (command == "associationlists/getLists") {
        if (Field(fields, "alst|") != "1" || Field(fields, "alst|0|lid|lnm") != "friendList")
            return InternalError("ASSOCIATIONLIST_ERR_INVALID_LIST");
        std::string members;
        const auto member = [&](const std::string& name, int64_t id) {
            members += Tag("listmemberinfo", Tag("listmemberid", Tag("personaname", Escape(name)) +
                                                                     Tag("corvidid", std::to_string(id))));
        };
        // Counts from 0 to kMaxFriends inclusive, which makes 101 members with ids 7000000001 to
        // 7000000101. They appear in the answer only and are not stored.
        if (m_Hostile == Hostile::TooManyFriends) {
            for (int i = 0; i <= kMaxFriends; ++i)
                member("friend" + std::to_string(i), 7000000001LL + i);
        } else {
            for (const int64_t id : own)
                member(m_Personas[id].name, id);
        }
        const std::string list =
            members.empty() ? std::string("<listmembers/>") : Tag("listmembers", Tag("listmemberinfovector", members));
        return Tag("lists", Tag("listmembersvector", list));
    }
    if (command == "associationlists/addUsersToList" || command == "associationlists/removeUsersFromList") {
        // An id that cannot be parsed becomes 0. Unknown personas and the session's own persona
        // are refused before any list is touched.
        const int64_t id = ParseID(Field(fields, "bidl|0|blid"));
        if (Field(fields, "lid|lnm") != "friendList" || Field(fields, "bidl|") != "1" || Field(fields, "muta") != "1" ||
            m_Personas.count(id) == 0 || id == current.personaID)
            return InternalError("ASSOCIATIONLIST_ERR_INVALID_MEMBER");
        // May insert a new list; std::map keeps references valid on insertion, so `own` can still
        // be used.
        std::vector<int64_t>& theirs = m_FriendLists[id];
        const std::string entry = Tag("listmemberid", Tag("personaname", Escape(m_Personas[id].name)) +
                                                          Tag("corvidid", std::to_string(id)));
        const bool listed = std::find(own.begin(), own.end(), id) != own.end();
        if (command == "associationlists/addUsersToList") {
            // Adding a listed friend again succeeds without a second entry.
            if (!listed) {
                // Both lists are checked before either grows, so they stay mutual: with 99 on one
                // side and 100 on the other, neither changes.
                if (own.size() >= static_cast<size_t>(kMaxFriends) || theirs.size() >= static_cast<size_t>(kMaxFriends))
                    return InternalError("ASSOCIATIONLIST_ERR_LIST_IS_FULL_OR_TOO_MANY_USERS");
                own.push_back(id);
                theirs.push_back(current.personaID);
            }
            return Tag("added", Tag("listmemberinfovector", Tag("listmemberinfo", entry)));
        }
        if (!listed)
            return InternalError("ASSOCIATIONLIST_ERR_MEMBER_NOT_FOUND");
        // Removes every copy of the id, since AddFriends can put the same one in twice.
        own.erase(std::remove(own.begin(), own.end(), id), own.end());
        theirs.erase(std::remove(theirs.begin(), theirs.end(), current.personaID), theirs.end());
        return Tag("removed", Tag("removedlistmemberidvector", entry));
    }
    if (command == "messaging/sendMessage") {
        const std::string target = Field(fields, "targ");
        // "usersessions/user/5000000002" gives 5000000002. compare accepts a target shorter than
        // the prefix, and substr runs only once the prefix has matched.
        const int64_t id = target.compare(0, sizeof(kUserPrefix) - 1, kUserPrefix) == 0
                               ? ParseID(target.substr(sizeof(kUserPrefix) - 1))
                               : 0;
        if (m_Personas.count(id) == 0 || Field(fields, "type") != "1" || Field(fields, "flag") != "1")
            return InternalError("MESSAGING_ERR_INVALID_TARGET");
        // The sender comes from the message's attributes and is what purgeMessages later matches.
        const int64_t sender = ParseID(Field(fields, "attr|0xB0000"));
        m_Messages[id].push_back({sender, Field(fields, "attr|0xB0001")});
        return Tag("sent", Tag("messageid", std::to_string(m_NextMessage++)));
    }
    // Reading leaves the messages waiting; only purgeMessages takes them away.
    if (command == "messaging/getMessages") {
        const auto& waiting = m_Messages[current.personaID];
        if (waiting.empty())
            return InternalError(kMessageNotFound);
        std::string messages;
        for (const auto& message : waiting) {
            // The keys are the decimal forms of those in sendMessage: 0xB0000 is 720896 and
            // 0xB0001 is 720897.
            const std::string map = "<attrmap><entry key=\"720896\">" + std::to_string(message.first) +
                                    "</entry><entry key=\"720897\">" + Escape(message.second) + "</entry></attrmap>";
            messages += Tag("message", Tag("payload", map) + Tag("flag", "4"));
        }
        return Tag("inbox", Tag("messages", messages));
    }
    if (command == "messaging/purgeMessages") {
        const std::string source = Field(fields, "srce");
        const int64_t id = source.compare(0, sizeof(kUserPrefix) - 1, kUserPrefix) == 0
                               ? ParseID(source.substr(sizeof(kUserPrefix) - 1))
                               : 0;
        auto& waiting = m_Messages[current.personaID];
        const std::size_t before = waiting.size();
        // Drops all messages from one sender and keeps the others in order: with three waiting,
        // two of them from `id`, the count told is 2.
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                     [id](const std::pair<int64_t, std::string>& m) { return m.first == id; }),
                      waiting.end());
        if (waiting.size() == before)
            return InternalError(kMessageNotFound);
        return Tag("purged", Tag("count", std::to_string(before - waiting.size())));
    }
    if (command == "gamereporting/submitOfflineGameReport") {
        // The type and the game only have to be present and may be empty, while "fnsh" has to be
        // 1.
        if (Field(fields, "fnsh") != "1" || !HasField(fields, "rprt|gtyp") || !HasField(fields, "rprt|game"))
            return InternalError("GAMEREPORTING_ERR_INVALID_REPORT");
        m_Reports.push_back(fields);
        return "<report><![CDATA[accepted]]></report>";
    }
    return std::string();
}

// Called again for the same e-mail, it replaces password, token and user id but keeps the
// personas.
int64_t AccountRoutes::AddUser(const std::string& email, const std::string& password, const std::string& token,
                               const std::string& personaName)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    User& user = m_Users[email];
    user.password = password;
    user.token = token;
    user.userID = m_NextID++;
    return personaName.empty() ? 0 : InternalNewPersona(email, personaName);
}

int64_t AccountRoutes::AddPersona(const std::string& email, const std::string& name)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return InternalNewPersona(email, name);
}

// Does not apply kMaxFriends, so a list can be filled to the cap or past it. Names restart at
// "filler0" on each call, and each filler lists the persona in return.
void AccountRoutes::FillFriendList(int64_t personaID, int count)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    for (int i = 0; i < count; ++i) {
        const int64_t id = m_NextID++;
        m_Personas[id] = Persona{"filler" + std::to_string(i), "filler@example.com"};
        m_FriendLists[personaID].push_back(id);
        m_FriendLists[id].push_back(personaID);
    }
}

// Checks neither the cap nor duplicates, unlike addUsersToList.
void AccountRoutes::AddFriends(int64_t a, int64_t b)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_FriendLists[a].push_back(b);
    m_FriendLists[b].push_back(a);
}

// Queues the same pair that sendMessage stores, without using up a message id. An unknown sender
// gets an empty name.
void AccountRoutes::AddFriendRequest(int64_t from, int64_t to)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto sender = m_Personas.find(from);
    m_Messages[to].push_back({from, sender != m_Personas.end() ? sender->second.name : std::string()});
}

// Waits for a request that holds the lock, so the mode changes between answers and not within one.
void AccountRoutes::SetHostile(Hostile mode)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Hostile = mode;
}

void AccountRoutes::AddSession(const std::string& key, const std::string& email, int64_t personaID)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Sessions[key] = Session{email, personaID};
}

void AccountRoutes::SetNextSessionKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_NextSessionKey = key;
}

void AccountRoutes::SetEverySessionKey(const std::string& key)
{
    std::lock_guard<std::mutex> hold(m_Lock);
    m_EverySessionKey = key;
}

// Like the getters below, returns a copy made under the lock, so a test can look at it while
// connection threads go on.
std::string AccountRoutes::LastSessionKey() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_LastSessionKey;
}

std::vector<HttpFields> AccountRoutes::Reports() const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Reports;
}

// find is used because a const map has no operator[]; a persona without a list gives an empty
// vector.
std::vector<int64_t> AccountRoutes::Friends(int64_t personaID) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto found = m_FriendLists.find(personaID);
    return found == m_FriendLists.end() ? std::vector<int64_t>() : found->second;
}

std::vector<std::pair<int64_t, std::string>> AccountRoutes::Messages(int64_t personaID) const
{
    std::lock_guard<std::mutex> hold(m_Lock);
    const auto found = m_Messages.find(personaID);
    return found == m_Messages.end() ? std::vector<std::pair<int64_t, std::string>>() : found->second;
}

}  // namespace support
