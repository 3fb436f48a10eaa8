/*
 * Holds the sign-in state in memory and moves it between the save's record and the credential
 * store. LoadPersistentData fills the members, the session and persona setters change them in
 * memory only, and SavePersistentData writes them out again. The token takes its own path through
 * InternalStoreToken, which also serves the take-over from a save and the sign-out. Query threads
 * touch only the time stamp and its flag, from which IsLoggedIn judges whether the session is
 * still fresh.
 */
#include "general/http/corvid/Corvid.h"

#include "general/http/CredentialStore.h"
#include "general/http/SharedSetting.h"
#include "qx/Platform.h"
#include "qx/log/LogBuffer.h"
#include "qx/serialization/Database.h"
#include "qx/serialization/Object.h"

namespace general {
namespace http {
namespace corvid {

namespace {

namespace sb = qx::serialization;

// "Corvid/info", on: the account record's hand-overs (a token taken over
// from an old save). Never a token, key, e-mail or password.
qx::log::LogBuffer g_CorvidInfo("Corvid/info", &qx::log::info, true, false);

// Function-local, so that they exist before any static initialiser asks.
SharedSetting& ServerURL()
{
    static SharedSetting setting;
    return setting;
}

SharedSetting& AccountSiteURL()
{
    static SharedSetting setting;
    return setting;
}

SharedSetting& RegistrationSource()
{
    static SharedSetting setting;
    return setting;
}

Corvid* s_Instance = nullptr;

}  // namespace

const wchar_t* const Corvid::s_CorvidHeaderID = L"zarn-2011-iphone";
// These texts are the keys of the saved record. Changing one makes the fields of existing saves
// read as missing, so that they fall back to their defaults.
const wchar_t* const Corvid::DATABASE_CORVIDPERSISTENTDATA_ID = L"CorvidPersistentData";
const wchar_t* const Corvid::DATABASE_PCLOGINTOKEN_ID = L"PCLoginToken";
const wchar_t* const Corvid::DATABASE_PERSONA_ID = L"PersonaID";
const wchar_t* const Corvid::DATABASE_ISTIEDTOACCOUNT_ID = L"IsTiedToAccount";
const wchar_t* const Corvid::DATABASE_IGNOREDCOUNT_ID = L"IgnoredCount";
// Same text as the save's token field but a separate key: with another name here, a token already
// in the credential store would no longer be found.
const wchar_t* const Corvid::kCredentialName = L"PCLoginToken";

Corvid* Corvid::GetInstance()
{
    // The creation takes no lock, so the first call must be over before a second thread can make
    // one.
    if (!s_Instance)
        s_Instance = new Corvid(CredentialStore::CreateDefault());
    return s_Instance;
}

void Corvid::SetServiceAddresses(const qx::String& serverURL, const qx::String& accountSiteURL,
                                 const qx::String& registrationSource)
{
    // Each setting has a lock of its own and the three are not changed as one, so a reader running
    // alongside could see new and old addresses mixed.
    ServerURL().Set(serverURL);
    AccountSiteURL().Set(accountSiteURL);
    RegistrationSource().Set(registrationSource);
}

qx::String Corvid::GetServerURL()
{
    return ServerURL().Get();
}

qx::String Corvid::GetRegisterURL()
{
    // One copy serves both the test and the result, so a Set in between cannot change the site
    // halfway. For example, site "S/" and source "R" give
    // "S/acctcreate.do?registrationSource=R&locale=".
    const qx::String site = AccountSiteURL().Get();
    if (site.empty())
        return qx::String();
    return site + L"acctcreate.do?registrationSource=" + RegistrationSource().Get() + L"&locale=";
}

qx::String Corvid::GetForgotPasswordURL()
{
    const qx::String site = AccountSiteURL().Get();
    return site.empty() ? qx::String() : site + L"forgotpassword.do?locale=";
}

Corvid::Corvid() : Corvid(boost::shared_ptr<CredentialStore>(new CredentialStore(CredentialStore::GetDefaultFolder())))
{
}

Corvid::Corvid(const boost::shared_ptr<CredentialStore>& store) : m_CredentialStore(store)
{
}

bool Corvid::IsLoggedIn() const
{
    if (!m_SessionDetails || !m_PersonaDetails || !m_HasSuccessfulQuery.load())
        return false;
    // Unsigned: a clock that went back gives a huge age, and so false.
    const uint64_t age = qx::Platform::GetPlatform().GetTime() - m_LastSuccessfulQueryTime.load();
    // The window's end is exclusive: an age of 299999 ms still counts as logged in, 300000 ms does
    // not.
    return static_cast<float>(age) < kLoginWindowMilliseconds;
}

qx::String Corvid::GetSessionKey() const
{
    return m_SessionDetails ? m_SessionDetails->m_SessionKey : qx::String();
}

void Corvid::SetSessionDetails(const boost::shared_ptr<SessionDetails>& details)
{
    m_SessionDetails = details;
    if (!details)
        return;
    // The new token is only in memory until the next SavePersistentData puts it into the
    // credential store.
    m_PCLoginToken = details->m_PCLoginToken;
    m_IgnoredCount = 0;
}

void Corvid::SetPersonaDetails(const boost::shared_ptr<PersonaDetails>& details)
{
    m_PersonaDetails = details;
    if (!details)
        return;
    // Dropping the persona later does not undo this; only ErasePersistentData or loading a record
    // can set it back to false.
    m_IsTiedToAccount = true;
    m_PersonaID = details->m_PersonaID;
}

// IsLoggedIn turns false at once, as both pointers are empty. The last answer's time stays, so a
// new session and persona set within its window count as logged in without another answer.
void Corvid::ResetCurrentSession()
{
    m_SessionDetails.reset();
    m_PersonaDetails.reset();
}

void Corvid::OnCorvidQuerySuccessful()
{
    // The time is stored before the flag, so a thread that sees the flag set also finds a real
    // time stamp.
    m_LastSuccessfulQueryTime.store(qx::Platform::GetPlatform().GetTime());
    m_HasSuccessfulQuery.store(true);
}

sb::Object Corvid::GetPersistentDataObject(const boost::shared_ptr<sb::Database>& database)
{
    // Without a database the result is a null object, which callers must test before using it.
    if (!database)
        return sb::Object();
    sb::Object root = database->GetRoot();
    const qx::String key(DATABASE_CORVIDPERSISTENTDATA_ID);
    const sb::Object found = root.Get<sb::Object>(key);
    if (!found.IsNull())
        return found;
    // The defaults match what ErasePersistentData leaves in memory. Loading comes through here
    // too, so it adds a record to a database that has none.
    const sb::Object created = database->CreateObject();
    created.Set(qx::String(DATABASE_PCLOGINTOKEN_ID), qx::String());
    created.Set(qx::String(DATABASE_PERSONA_ID), -1LL);
    created.Set(qx::String(DATABASE_ISTIEDTOACCOUNT_ID), false);
    created.Set(qx::String(DATABASE_IGNOREDCOUNT_ID), 0);
    root.Set(key, created);
    return created;
}

void Corvid::SavePersistentData(const boost::shared_ptr<sb::Database>& database)
{
    const sb::Object record = GetPersistentDataObject(database);
    // Without a record only the save's part is skipped; the token still goes to the credential
    // store below.
    if (!record.IsNull()) {
        record.Set(qx::String(DATABASE_PCLOGINTOKEN_ID), qx::String());
        record.Set(qx::String(DATABASE_PERSONA_ID), static_cast<long long>(m_PersonaID));
        record.Set(qx::String(DATABASE_ISTIEDTOACCOUNT_ID), m_IsTiedToAccount);
        record.Set(qx::String(DATABASE_IGNOREDCOUNT_ID), static_cast<int>(m_IgnoredCount));
    }
    InternalStoreToken();
}

void Corvid::LoadPersistentData(const boost::shared_ptr<sb::Database>& database)
{
    const sb::Object record = GetPersistentDataObject(database);
    if (record.IsNull())
        return;
    const qx::String saved = record.Get<qx::String>(qx::String(DATABASE_PCLOGINTOKEN_ID), qx::String());
    // A token in the save wins: the store's entry is then not read but written over.
    if (!saved.empty()) {
        // A save from before the credential store: the token moves there
        // now, and the next save writes the field empty.
        m_PCLoginToken = saved;
        QX_LOG(g_CorvidInfo) << "Corvid: the login token kept in the save moves to the credential store\n";
        InternalStoreToken();
    } else if (!m_CredentialStore || !m_CredentialStore->Fetch(qx::String(kCredentialName), m_PCLoginToken)) {
        // With no store or a failed read, a token held from before the load must not survive it.
        m_PCLoginToken.clear();
    }
    // The 0 applies only to a record that lacks the field; a newly made record holds -1.
    m_PersonaID = record.Get<long long>(qx::String(DATABASE_PERSONA_ID), 0LL);
    m_IsTiedToAccount = record.Get<bool>(qx::String(DATABASE_ISTIEDTOACCOUNT_ID), false);
    m_IgnoredCount = record.Get<int>(qx::String(DATABASE_IGNOREDCOUNT_ID), 0);
}

void Corvid::ErasePersistentData()
{
    // The token must be empty before InternalStoreToken runs below, since that is what makes it
    // remove the entry instead of storing it.
    m_PCLoginToken.clear();
    m_PersonaID = -1;
    m_IsTiedToAccount = false;
    m_IgnoredCount = 0;
    ResetCurrentSession();
    // Signing out ends the token's life here, whether or not a save follows.
    InternalStoreToken();
}

// Brings the store's entry in line with the token in memory. The results of Remove and Store are
// not passed on, so callers cannot tell whether the entry was changed.
void Corvid::InternalStoreToken() const
{
    if (!m_CredentialStore)
        return;
    const qx::String name(kCredentialName);
    // The store logs its own failures; the token then lives in memory only.
    if (m_PCLoginToken.empty())
        m_CredentialStore->Remove(name);
    else
        m_CredentialStore->Store(name, m_PCLoginToken);
}

}  // namespace corvid
}  // namespace http
}  // namespace general
