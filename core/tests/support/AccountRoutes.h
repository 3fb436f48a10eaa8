#pragma once
// The account and friends service's routes for the loopback HTTPS server,
// with state: users (e-mail, password, login token), sessions, personas,
// friend lists (at most kMaxFriends members), friend requests (messages of
// type 1 whose attributes 720896 and 720897 carry the sender's persona id
// and name) and the game reports received. Answers are XML; a service
// error is a status 200 answer with an element "errorName".
//
// Every route needs the header "X-CORVID-ID" (a 400 without it). The
// session key is the last path segment, percent-decoded; the logins read
// their fields from a form body (a login whose fields come in the query
// string is refused with status 400, so no test passes by accident).
//
// Hostile modes make every answer hostile: error names in lower case or
// empty, truncated XML, 10 000-deep nesting, a document type with an
// external entity, the billion laughs, a friend list longer than the cap.
// The next session keys handed out can be chosen, to send keys holding
// "../", "?", "#", CR LF or 100 KB back to the client.
//
//     support::LoopbackHttpsServer server;
//     support::AccountRoutes routes;
//     routes.AddUser("a@b.c", "p w", "TOKEN");
//     routes.Install(server);  // under "/wal/"
//
// Threads: the server's connection threads call Handle; the setters and
// getters take the same lock.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/LoopbackHttpsServer.h"

namespace support {

class AccountRoutes {
public:
    enum class Hostile {
        None,
        LowerCaseErrorName,  // error answers name their error in lower case
        EmptyErrorName,      // error answers carry an empty "errorName"
        Truncated,           // every answer cut in the middle
        DeepNesting,         // 10 000 nested elements
        ExternalEntity,      // a DOCTYPE declaring an external entity
        BillionLaughs,       // nested entity expansions
        TooManyFriends,      // the friend list holds kMaxFriends + 1 members
    };
    static constexpr int kMaxFriends = 100;
    static constexpr const char* kHeaderName = "X-CORVID-ID";

    AccountRoutes();

    // Serves every path under "/wal/"; the routes must outlive the server.
    void Install(LoopbackHttpsServer& server);
    bool Handle(const LoggedRequest& request, HttpsReply& reply);

    // A user with one persona of `personaName` (none when empty); returns
    // the persona's id (0 for none).
    int64_t AddUser(const std::string& email, const std::string& password, const std::string& token,
                    const std::string& personaName = std::string());
    // A persona of another user, for searches and friend requests.
    int64_t AddPersona(const std::string& email, const std::string& name);
    // Puts `count` made-up personas on the persona's friend list.
    void FillFriendList(int64_t personaID, int count);
    // The two personas on each other's friend lists.
    void AddFriends(int64_t a, int64_t b);
    // A friend request from one persona waiting for another.
    void AddFriendRequest(int64_t from, int64_t to);
    void SetHostile(Hostile mode);
    // A session of the user on the persona (0: none yet) under `key`, as a
    // login would have made it.
    void AddSession(const std::string& key, const std::string& email, int64_t personaID);
    // The key the next login hands out (once); generated keys otherwise.
    void SetNextSessionKey(const std::string& key);
    // The key every login hands out (a stand-in service whose other routes
    // know one session); empty: as SetNextSessionKey has it.
    void SetEverySessionKey(const std::string& key);

    // The decoded session key of the last request that carried one.
    std::string LastSessionKey() const;
    // The reports received, each as its parameters in order.
    std::vector<HttpFields> Reports() const;
    std::vector<int64_t> Friends(int64_t personaID) const;
    // Requests waiting for the persona: (sender id, sender name).
    std::vector<std::pair<int64_t, std::string>> Messages(int64_t personaID) const;

private:
    struct User {
        std::string password;
        std::string token;
        int64_t userID = 0;
        std::vector<int64_t> personas;
    };
    struct Persona {
        std::string name;
        std::string email;
    };
    struct Session {
        std::string email;
        int64_t personaID = 0;
    };

    std::string InternalAnswer(const std::string& command, const std::string& key, const HttpFields& fields);
    std::string InternalLogin(const User& user, const std::string& email, int64_t personaID);
    std::string InternalPersonaXml(int64_t personaID) const;
    std::string InternalError(const std::string& name) const;
    std::string InternalHostileBody(const std::string& command, const std::string& body) const;
    int64_t InternalFindPersona(const std::string& name) const;
    int64_t InternalNewPersona(const std::string& email, const std::string& name);

    mutable std::mutex m_Lock;
    Hostile m_Hostile = Hostile::None;
    std::map<std::string, User> m_Users;
    std::map<int64_t, Persona> m_Personas;
    std::map<std::string, Session> m_Sessions;
    std::map<int64_t, std::vector<int64_t>> m_FriendLists;
    std::map<int64_t, std::vector<std::pair<int64_t, std::string>>> m_Messages;
    std::vector<HttpFields> m_Reports;
    std::string m_NextSessionKey;
    std::string m_EverySessionKey;
    std::string m_LastSessionKey;
    int64_t m_NextID = 5000000001LL;
    int m_NextSession = 1;
    int m_NextMessage = 1;
};

}  // namespace support
