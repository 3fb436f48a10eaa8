#pragma once
// The account and friends service's shared state on this side: the current
// session and persona, the service's addresses, and the account record that
// lets the next start sign in again without asking (persona id, whether the
// device is tied to an account, dismissed login prompts). The long-lived
// login token is a credential: it is kept in the credential store under
// "PCLoginToken", never in the save, whose field of that name is written
// empty and read only to take over a token an older save still holds.
//
// The singleton sends nothing: the account queries report their successful
// answers to it, the friends screens store the login chain's results, the
// save game loads, saves and erases the record (through the online service
// records, after the comparison statistics).
//
// Threads: the game thread for everything, except OnCorvidQuerySuccessful,
// which the queries call on their own threads (the time is atomic), and the
// address getters, which hand out copies under a lock to whoever builds a
// request. The first GetInstance comes from the start-up task, before any
// query or screen exists.

#include <atomic>
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "general/http/corvid/FriendDetails.h"
#include "general/http/corvid/PersonaDetails.h"
#include "general/http/corvid/SessionDetails.h"
#include "qx/QXString.h"

namespace qx {
namespace serialization {
class Database;
class Object;
}  // namespace serialization
}  // namespace qx

namespace general {
namespace http {

class CredentialStore;

namespace corvid {

class Corvid {
public:
    // The game's client identifier, sent as "X-CORVID-ID"; no secret.
    static const wchar_t* const s_CorvidHeaderID;
    static constexpr int32_t CORVID_MAX_FRIENDS = 100;
    // A session is fresh for this long after the last successful answer.
    static constexpr float kLoginWindowMilliseconds = 300000.0f;

    static const wchar_t* const DATABASE_CORVIDPERSISTENTDATA_ID;
    static const wchar_t* const DATABASE_PCLOGINTOKEN_ID;
    static const wchar_t* const DATABASE_PERSONA_ID;
    static const wchar_t* const DATABASE_ISTIEDTOACCOUNT_ID;
    static const wchar_t* const DATABASE_IGNOREDCOUNT_ID;
    // The token's name in the credential store.
    static const wchar_t* const kCredentialName;

    // The one instance the game uses, made on the first call with the
    // machine's credential store (CredentialStore::CreateDefault: the
    // desktop's Secret Service, else the files of GetDefaultFolder()).
    static Corvid* GetInstance();

    // The service's addresses, settings of the build (empty in a fresh
    // build, so that nothing is reached): the web-access base, whose path
    // ends in "wal/", and the account site's base (scheme, host and path,
    // ending in "/") with the registration source the sign-up page names.
    // Start-up, before any query.
    static void SetServiceAddresses(const qx::String& serverURL, const qx::String& accountSiteURL,
                                    const qx::String& registrationSource);
    // Copies, for a query to keep.
    static qx::String GetServerURL();
    // The sign-up and password pages, ending in "locale=" for the caller to
    // append the account site's code of the language; empty while the
    // account site is not set.
    static qx::String GetRegisterURL();
    static qx::String GetForgotPasswordURL();

    // Tests make their own (the default one over the files of
    // GetDefaultFolder()); the game only GetInstance's.
    Corvid();
    explicit Corvid(const boost::shared_ptr<CredentialStore>& store);
    Corvid(const Corvid&) = delete;
    Corvid& operator=(const Corvid&) = delete;

    const boost::shared_ptr<CredentialStore>& GetCredentialStore() const { return m_CredentialStore; }

    bool IsLoggedIn() const;
    // Empty without a session; a stale session's key still.
    qx::String GetSessionKey() const;
    const boost::shared_ptr<SessionDetails>& GetSessionDetails() const { return m_SessionDetails; }
    const boost::shared_ptr<PersonaDetails>& GetPersonaDetails() const { return m_PersonaDetails; }

    // A session takes over its token and clears the dismissed prompts; an
    // empty pointer only drops the session.
    void SetSessionDetails(const boost::shared_ptr<SessionDetails>& details);
    // A persona ties the device to the account and becomes the remembered
    // persona; an empty pointer only drops the persona.
    void SetPersonaDetails(const boost::shared_ptr<PersonaDetails>& details);
    // Drops session and persona; the record, the time and the friend count
    // stay.
    void ResetCurrentSession();
    // Any thread: a query's answer arrived.
    void OnCorvidQuerySuccessful();
    uint64_t GetLastSuccessfulQueryTime() const { return m_LastSuccessfulQueryTime.load(); }

    void LoginIgnored() { ++m_IgnoredCount; }
    // From the second dismissal on.
    bool Blocked() const { return m_IgnoredCount > 1; }
    int32_t GetIgnoredCount() const { return m_IgnoredCount; }

    const qx::String& GetPersistentPCLoginToken() const { return m_PCLoginToken; }
    int64_t GetPersonaID() const { return m_PersonaID; }
    bool IsTiedToAccount() const { return m_IsTiedToAccount; }
    int32_t GetFriendCount() const { return m_FriendCount; }
    void SetFriendCount(int32_t count) { m_FriendCount = count; }

    // The account record of the database, made with its defaults when it is
    // missing or not an object.
    qx::serialization::Object GetPersistentDataObject(const boost::shared_ptr<qx::serialization::Database>& database);
    // Writes the record (its token field empty) and puts the token into the
    // credential store, an empty token removing the entry.
    void SavePersistentData(const boost::shared_ptr<qx::serialization::Database>& database);
    // Reads the record; a token still in the save is moved into the store,
    // otherwise the token comes from the store.
    void LoadPersistentData(const boost::shared_ptr<qx::serialization::Database>& database);
    // Signs out: the record back to its defaults, session and persona
    // dropped, and the stored token removed at once (not at the next save,
    // which may be disabled or fail). The time and the friend count stay.
    void ErasePersistentData();

private:
    void InternalStoreToken() const;

    boost::shared_ptr<SessionDetails> m_SessionDetails;
    boost::shared_ptr<PersonaDetails> m_PersonaDetails;
    qx::String m_PCLoginToken;
    int64_t m_PersonaID = -1;
    bool m_IsTiedToAccount = false;
    std::atomic<uint64_t> m_LastSuccessfulQueryTime{0};
    // The clock here is the monotonic (or a run's virtual) one, which may
    // read 0 at the start: a stamp of 0 is no proof of an answer.
    std::atomic<bool> m_HasSuccessfulQuery{false};
    int32_t m_IgnoredCount = 0;
    int32_t m_FriendCount = 0;
    boost::shared_ptr<CredentialStore> m_CredentialStore;
};

}  // namespace corvid
}  // namespace http
}  // namespace general
