// The account service's answers as each of its thirteen commands reads
// them: the body's bytes become an XML document and, when it is valid,
// every command reads it. Whatever the bytes say: a command either
// succeeds with whole results (non-empty names where a name is required,
// ids other than 0, at most the friend cap of friends) or fails with one of
// the account codes, and a failed read leaves no result that claims
// success.
//
// The input is one answer body.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "general/http/corvid/Corvid.h"
#include "general/http/corvid/CorvidAccountQueries.h"
#include "microedition/XMLDocument.h"
#include "support/OnlineAnswers.h"

namespace {

using namespace general::http::corvid;
using midp::SafeReferenceCountedPointer;
using midp::XMLDocument;
namespace HTTPRequestError = general::http::HTTPRequestError;

// Ends the process when a promise is broken, so the run stops on the input that broke it. Unlike
// assert, it still checks in builds that define NDEBUG.
void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "accountanswers: %s\n", what);
    std::abort();
}

// The range test leans on the enum's order: a code added between kInvalidUser and
// kUnreadableAnswer is accepted without a change here. The other service error and the full friend
// list are named one by one; an unknown error name, for example, gives 10, past the 8 that ends
// the range.
bool IsAccountCode(HTTPRequestError::HTTPRequestError code)
{
    return code == HTTPRequestError::kNone || (code >= HTTPRequestError::kInvalidUser &&
                                               code <= HTTPRequestError::kUnreadableAnswer) ||
           code == HTTPRequestError::kOtherServiceError || code == HTTPRequestError::kFriendListFull;
}

// Hands the document straight to the query, with no request sent, and checks the code on every
// call. Callers that drop the result therefore still get that check.
bool Ok(CorvidQuery& query, const SafeReferenceCountedPointer<XMLDocument>& document)
{
    query.OnReceivedXML(document);
    Require(IsAccountCode(query.GetErrorCode()), "a code no account answer gives");
    return query.GetErrorCode() == HTTPRequestError::kNone;
}

void CheckSession(const boost::shared_ptr<SessionDetails>& session)
{
    // The pointer is tested first, so a missing session fails the check instead of being
    // dereferenced.
    Require(session && !session->m_SessionKey.empty() && !session->m_Email.empty() && session->m_CorvidUserID != 0 &&
                session->m_UserID != 0,
            "a session without its fields");
}

// With `named` false an empty display name passes, as list entries may lack one; the id must be
// other than 0 either way.
void CheckPersona(const boost::shared_ptr<PersonaDetails>& persona, bool named)
{
    Require(persona && persona->m_PersonaID != 0 && (!named || !persona->m_DisplayName.empty()),
            "a persona without its fields");
}

// Each command gets a fresh query but the same document, so an answer meant for one is also read
// by the twelve others. The result is true for any valid XML, even when every command fails on it.
bool ReadInput(const uint8_t* data, size_t size)
{
    const SafeReferenceCountedPointer<XMLDocument> document(new XMLDocument(data, size));
    if (!document->IsValidXml())
        return false;

    CorvidQueryLogin login(L"e", L"p");
    if (Ok(login, document)) {
        CheckSession(login.m_SessionDetails);
        // Checked here and not in CheckSession, because the silent login shares that check and
        // isn't held to a token.
        Require(!login.m_SessionDetails->m_PCLoginToken.empty(), "a login without its token");
    } else {
        Require(!login.m_SessionDetails, "a failed login keeps a session");
    }
    CorvidQuerySilentLogin silent(L"t", 1);
    if (Ok(silent, document)) {
        CheckSession(silent.m_SessionDetails);
        CheckPersona(silent.m_PersonaDetails, true);
    }
    CorvidQueryLoginPersona persona(L"t", L"k", L"n");
    if (Ok(persona, document)) {
        CheckSession(persona.m_SessionDetails);
        // The token must be the one given to the constructor, whatever the body holds.
        Require(persona.m_SessionDetails->m_PCLoginToken == L"t", "the persona login's token is not the caller's");
        CheckPersona(persona.m_PersonaDetails, true);
    } else {
        Require(!persona.m_SessionDetails && !persona.m_PersonaDetails, "a failed persona login keeps results");
    }
    CorvidQueryCreatePersona create(L"k", L"n");
    if (Ok(create, document))
        CheckPersona(create.m_PersonaDetails, true);
    CorvidQueryListPersonas personas(L"k");
    // The result is dropped on purpose: the loop also runs after a failed read, so personas left
    // behind by it must be whole too.
    Ok(personas, document);
    for (const auto& entry : personas.m_Personas)
        CheckPersona(entry, false);
    CorvidQueryListFriends friends(L"k", 1);
    Ok(friends, document);
    // The cap holds after a failed read as well, since nothing here depends on the result of Ok.
    Require(friends.m_Friends.size() <= static_cast<size_t>(Corvid::CORVID_MAX_FRIENDS), "more friends than the cap");
    for (const auto& entry : friends.m_Friends) {
        Require(entry && entry->m_FriendState == FRIEND_STATE_FRIEND, "a friend not in the friend state");
        CheckPersona(entry->m_PersonaDetails, false);
    }
    CorvidQuerySearchPersona search(L"k", L"n");
    // Success without a match is a valid outcome, so the persona is checked only when one was
    // found.
    if (Ok(search, document) && search.m_Found)
        CheckPersona(search.m_PersonaDetails, true);
    // Stands outside the success branch, so a failed search can't claim a match without a persona
    // either.
    Require(!search.m_Found || search.m_PersonaDetails, "found without a persona");
    // For the commands that only act, such as this one, the check inside Ok is the whole test.
    CorvidQueryAddFriend add(L"k", 1, L"n");
    Ok(add, document);
    CorvidQueryRemoveFriend remove(L"k", 1, L"n");
    Ok(remove, document);
    CorvidQuerySendFriendRequest send(L"k", 1, 2, L"n");
    Ok(send, document);
    CorvidQueryReceiveFriendRequest inbox(L"k");
    Ok(inbox, document);
    for (const auto& entry : inbox.m_Requests) {
        Require(entry && entry->m_FriendState == FRIEND_STATE_REQUEST, "a request not in the request state");
        CheckPersona(entry->m_PersonaDetails, false);
    }
    CorvidQueryPurgeFriendRequest purge(L"k", 1);
    Ok(purge, document);
    // An empty report is enough, as only the reading of the answer is under test.
    CorvidQuerySubmitGameReport report(L"k", general::http::duelnet::GameReport(), 1, L"race_single");
    Ok(report, document);
    return true;
}

qx::fuzz::Seeds AccountAnswerSeeds()
{
    qx::fuzz::Seeds seeds;
    // The replay reads every truncation of every seed: the friend list is
    // kept to three members.
    for (const support::OnlineAnswer& answer : support::OnlineAnswers::Xml()) {
        // The stock friend list is skipped here and replaced by the three-member one below.
        if (answer.name != "account.associationlists/getLists")
            seeds.push_back(qx::fuzz::ToSeed(answer.body));
    }
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::FriendListXml(3)));
    // Neither this name nor the next is in the table of known error names, so both take the path
    // for other service errors.
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::ErrorXml("USER_ERR_USER_NOT_FOUND")));
    seeds.push_back(qx::fuzz::ToSeed(support::OnlineAnswers::ErrorXml("MESSAGING_ERR_MATCH_NOT_FOUND")));
    // Valid XML with an empty root: it passes the validity check, so every command has to cope
    // with finding nothing.
    seeds.push_back(qx::fuzz::ToSeed("<p/>"));
    return seeds;
}

}  // namespace

QX_FUZZ_TARGET("accountanswers", ReadInput, AccountAnswerSeeds);
