/*
 * Keeps the record of the signed-in user and translates callbacks from the network agent into
 * library events and queued backend requests. A sign-in stores the user and queues a lookup;
 * friends and users answers fill the lists that the events carry. Token renewal is a small state
 * machine: getToken starts one or puts it off, ArmRenewal sets a time, Update fires it, and
 * TokenAnswered ends it. Update must therefore be called regularly. Events and requests use the
 * record's current requestId unless a callback passes 0.
 */
#include "qx/pelio/social/Social_Info.h"

#include <algorithm>

#include "qx/pelio/PELIOLog.h"
#include "qx/pelio/mgp/MgpBundle.h"

namespace qx {
namespace pelio {
namespace socialnet {

Social_Info::Social_Info(ISocialToolkit& toolkit, const SocialSettings& settings)
    : platform(settings.platform), gameVersion(settings.gameVersion), m_Toolkit(toolkit), m_Settings(settings)
{
}

Social_Info::~Social_Info() = default;

// Without a sink the event is dropped silently.
void Social_Info::Send(int32_t event, int32_t id, const SocialPayload* payload) const
{
    if (m_Settings.sendEvent)
        m_Settings.sendEvent(event, id, payload);
}

// The request is tagged with the current requestId, so its answer is matched to whatever that
// holds at this moment.
void Social_Info::Queue(int32_t type) const
{
    if (m_Settings.addState)
        m_Settings.addState(type, requestId);
}

void Social_Info::initSocial(const std::string& applicationId)
{
    // The old agent is destroyed before its successor is constructed, so two agents never report
    // to this record at once. A renewal it had under way is forgotten with it.
    mSocialnetAgent.reset();
    renewToken = false;
    // An empty permission list is passed as null. The list is what setExtPermissions stored before
    // an agent existed.
    mSocialnetAgent.reset(new SocialnetAgent(m_Toolkit, applicationId, permissions.empty() ? nullptr : &permissions,
                                             m_Settings.clock));
    mSocialnetAgent->SetDelegate(this);
    leaderboardsIndex.clear();
    friendsIdsQ.clear();
}

// With an agent the list goes straight to it; before that it is kept for initSocial. A null list
// changes nothing.
void Social_Info::setExtPermissions(const std::vector<std::string>* list)
{
    if (!list)
        return;
    if (mSocialnetAgent)
        mSocialnetAgent->setPermissions(*list);
    else
        permissions = *list;
}

bool Social_Info::isConnected() const
{
    return mSocialnetAgent && mSocialnetAgent->isConnected();
}

// Starts a token renewal unless one is running or the last one was too recent. A call that comes
// too early is not lost: it arms the timer for the first allowed moment.
void Social_Info::getToken()
{
    if (renewToken) {
        QX_LOG(g_PELIOTrace) << "Social Info: a token renewal is running; no other\n";
        return;
    }
    const double now = Now();
    if (now < m_NextRenewalAllowed) {
        // Too soon after the last one: armed for the first allowed moment.
        if (!m_RenewalArmed || m_RenewalAt > m_NextRenewalAllowed) {
            m_RenewalArmed = true;
            m_RenewalAt = m_NextRenewalAllowed;
        }
        QX_LOG(g_PELIOTrace) << "Social Info: token renewal put off to " << m_RenewalAt << "\n";
        return;
    }
    m_RenewalArmed = false;
    renewToken = true;
    // The wait uses the spacing before it is doubled: with a spacing of 10, the next renewal is
    // allowed 10 seconds from now and the one after that a further 20 after its start, up to
    // kMaxRenewalSeconds. Only a token answer with a session resets it.
    m_NextRenewalAllowed = now + m_RenewalSpacing;
    m_RenewalSpacing = std::min(kMaxRenewalSeconds, m_RenewalSpacing * 2.0);
    ++m_RenewalsQueued;
    Queue(kSocialToken);
}

// Has to be called for each outcome of a token request, because getToken refuses to start another
// while renewToken is set. Success resets the spacing but leaves m_NextRenewalAllowed, so the wait
// already begun still holds.
void Social_Info::TokenAnswered(bool gotSession)
{
    renewToken = false;
    if (gotSession)
        m_RenewalSpacing = kMinRenewalSeconds;
}

// Replaces any time armed earlier. The minimum keeps a very short token lifetime from causing a
// rapid series of renewals.
void Social_Info::ArmRenewal(double delaySeconds)
{
    m_RenewalArmed = true;
    m_RenewalAt = Now() + std::max(delaySeconds, kMinRenewalSeconds);
}

void Social_Info::Update()
{
    if (mSocialnetAgent)
        mSocialnetAgent->Update();
    if (m_RenewalArmed && Now() >= m_RenewalAt) {
        // Disarmed before the call because getToken may arm the timer again when it puts the
        // renewal off; clearing it afterwards would lose that.
        m_RenewalArmed = false;
        getToken();
    }
}

// The pointer leads into the index and is valid until that board is erased, which
// getUsersInfoFinished does once it has delivered it. Null when no board is stored under the id.
SocialEntries* Social_Info::getLeaderboard(int32_t id)
{
    const auto found = leaderboardsIndex.find(std::to_string(id));
    return found == leaderboardsIndex.end() ? nullptr : &found->second;
}

void Social_Info::setLeaderboard(const SocialEntries& board, int32_t id)
{
    leaderboardsIndex[std::to_string(id)] = board;
}

std::string Social_Info::FormEncode(const std::string& text)
{
    return PercentEncode(text);
}

// Each pair ends in "&", the last included: a=b and c=d give "a=b&c=d&". An empty list keeps the
// previous body. Only the size is logged, since the values may be personal.
void Social_Info::setPostParams(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (pairs.empty())
        return;
    params.clear();
    for (const auto& pair : pairs)
        params += FormEncode(pair.first) + "=" + FormEncode(pair.second) + "&";
    QX_LOG(g_PELIOTrace) << "Params: " << params.size() << " bytes\n";
}

// The text is taken as it stands, without encoding; null keeps the previous body.
void Social_Info::setPostParamsData(const std::string* text)
{
    if (text)
        params = *text;
}

std::string Social_Info::getParamsData() const
{
    QX_LOG(g_PELIOTrace) << "Get Params: " << params.size() << " bytes\n";
    return params;
}

bool Social_Info::loadPrevSocialnetUid(std::string& uid) const
{
    uid.clear();
    // No folder: the record lives in memory only.
    if (m_Settings.tempFolder.empty())
        return false;
    // The file's content must be a valid id as well as readable, so a damaged file counts as no
    // previous user. `uid` is meaningful only when this returns true.
    return ReadMgpFile(m_Settings.tempFolder + kPrevUidFile, uid, 64) && IsSocialId(uid);
}

bool Social_Info::savePrevSocialnetUid(const std::string& uid)
{
    QX_LOG(g_PELIOTrace) << "savePrevSocialnetUid\n";
    if (m_Settings.tempFolder.empty())
        return false;
    const bool saved = WriteMgpFile(m_Settings.tempFolder + kPrevUidFile, uid);
    QX_LOG(g_PELIOTrace) << (saved ? "Prev Socialnet Login: Data Saved\n" : "Prev Socialnet Login: Saving Error\n");
    return saved;
}

// Refuses a row without a valid uid before changing the record, since the uid later goes into
// request addresses. During a renewal only the uid and access token are replaced, and mUser keeps
// its backend id for the token request; otherwise a new user is made and the lookup begins.
void Social_Info::userLoggedIn(const SocialRow& row, const std::string& accessToken)
{
    const auto found = row.find("uid");
    const std::string uid = found == row.end() ? std::string() : found->second;
    if (!IsSocialId(uid)) {
        QX_LOG(g_PELIOWarn) << "Social Info: the signed-in user's id is not an id; the sign-in is refused\n";
        userLogInFailed();
        return;
    }
    QX_LOG(g_PELIOTrace) << "Social Info: user signed in: " << uid << "\n";
    if (renewToken) {
        socialnetuid = uid;
        socialnetAccessToken = accessToken;
        Queue(kSocialToken);
        return;
    }
    mUser.reset(new SocialUser(row));
    socialnetuid = uid;
    socialnetAccessToken = accessToken;
    mUser->socialnetUserId = uid;
    std::string previous;
    // A first sign-in or a different user queues the clearing of feeds ahead of the lookup.
    // Without a folder nothing is remembered, so this happens at each new sign-in.
    if (!loadPrevSocialnetUid(previous) || previous != socialnetuid) {
        QX_LOG(g_PELIOTrace) << " Clearing feeds of prevSocialnetUid\n";
        Queue(kSocialClearFeeds);
        savePrevSocialnetUid(socialnetuid);
    }
    Queue(kSocialUserLookup);
}

void Social_Info::userLogInFailed()
{
    // A failure during a renewal raises no login error, because the user did not ask to sign in.
    if (renewToken)
        return;
    SocialPayload payload;
    payload.kind = SocialPayload::Kind::Error;
    payload.error = ConnectionError();
    Send(MTX_EVENT_SOCIAL_LOGIN_ERROR, requestId, &payload);
}

void Social_Info::userLoggedOut()
{
    stopRenewTimer();
    // Set before the token request is queued, because Describe reads it to choose the sign-out
    // header. The flag stays set until a successful user lookup clears it.
    isLoggingOut = true;
    Send(MTX_EVENT_SOCIAL_LOGGED_OUT, 0, nullptr);
    Queue(kSocialToken);
    friendsArray.clear();
    socialnetuid.clear();
    hvSessionKey.clear();
    socialnetAccessToken.clear();
    m_IsConnected = false;
    mUser.reset();
}

void Social_Info::getFriendsFinished(const SocialRows& rows)
{
    friendsLastUpdatedTime = Now();
    // The friends' rows stay out of the log.
    QX_LOG(g_PELIOTrace) << "Get Friends Finished: No Of Friends: " << rows.size() << "\n";
    // Both lists are rebuilt from this answer, so friends from an earlier one do not linger.
    friendsArray.clear();
    friendsList.clear();
    for (const SocialRow& row : rows) {
        friendsArray.push_back(SocialUser(row));
        const SocialUser& user = friendsArray.back();
        // friendsArray takes every row, but only application users with a valid id are sent to the
        // backend: with users 11 and 13 using the application and 12 not, the list is "11,13".
        if (user.is_app_user != 0 && IsSocialId(user.socialnetUserId))
            friendsList += (friendsList.empty() ? "" : ",") + user.socialnetUserId;
    }
    // The friends event waits for the backend's answer, which adds the backend ids to
    // friendsArray.
    Queue(kSocialFriends);
}

void Social_Info::getFriendsFailed()
{
    SocialPayload payload;
    payload.kind = SocialPayload::Kind::Error;
    payload.error = ConnectionError();
    Send(MTX_EVENT_SOCIAL_FRIENDS_ERROR, requestId, &payload);
}

namespace {

// `present` tells a missing field from an empty one, so callers can keep a member's default when
// the field is absent.
std::string EntryField(const SocialEntry& entry, const char* name, bool& present)
{
    const auto found = entry.find(name);
    present = found != entry.end();
    return present ? found->second : std::string();
}

// Pairs each row with each challenge of the same user, so a user with three challenges appears
// three times in `out`. Challenges without a matching row are left out.
void FillChallengeUsers(const SocialRows& rows, const SocialEntries& challenges, std::vector<SocialUser>& out)
{
    for (const SocialRow& row : rows) {
        for (const auto& challenge : challenges) {
            SocialUser user(row);
            bool present = false;
            // The call on the left sets `present` before the right side reads it. Without that
            // second test, a challenge lacking the field would match a row lacking a uid, both
            // being "".
            if (EntryField(challenge.second, "applicationUserId", present) != user.socialnetUserId || !present)
                continue;
            user.havrokUserId = EntryField(challenge.second, "havrokUserId", present);
            const std::string value = EntryField(challenge.second, "value", present);
            if (present)
                user.score = SocialInteger(value, 0);
            const std::string uri = EntryField(challenge.second, "challengeURI", present);
            if (present) {
                const size_t at = uri.find("/challenges/");
                // Skips the 12 characters of "/challenges/": in "/v1/challenges/77" it is found at
                // 3, so the id starts at 15 and is "77". A URI without it is used whole.
                user.challengeId = at == std::string::npos ? uri : uri.substr(at + 12);
            }
            const std::string usrValue = EntryField(challenge.second, "usrValue", present);
            if (present)
                user.usrScore = SocialInteger(usrValue, 0);
            const std::string gameData = EntryField(challenge.second, "gameData", present);
            if (present)
                user.metaData = gameData;
            out.push_back(user);
        }
    }
}

}  // namespace

// One callback serves two queries, and gettingChallenges says which was asked. For a leaderboard,
// requestId is also the key under which setLeaderboard must have stored the entries beforehand.
void Social_Info::getUsersInfoFinished(const SocialRows& rows)
{
    QX_LOG(g_PELIOTrace) << "Get Users Info Finished: No Of Users: " << rows.size() << "\n";
    if (gettingChallenges) {
        SocialPayload payload;
        payload.kind = SocialPayload::Kind::Challenges;
        FillChallengeUsers(rows, pendingChallenges, payload.users);
        FillChallengeUsers(rows, completedChallenges, payload.completed);
        // Cleared before the event goes out, so a handler that starts another challenges query
        // does not have its flag wiped afterwards.
        gettingChallenges = false;
        Send(MTX_EVENT_SOCIAL_CHALLENGES_DONE, requestId, &payload);
    } else {
        SocialPayload payload;
        payload.kind = SocialPayload::Kind::Users;
        const SocialEntries* board = getLeaderboard(requestId);
        for (const SocialRow& row : rows) {
            SocialUser user(row);
            // Without a stored board every row is skipped, and the event still goes out with an
            // empty list.
            if (!board)
                continue;
            // Board entries are keyed by social-network user id; rows without an entry are
            // dropped.
            const auto entry = board->find(user.socialnetUserId);
            if (entry == board->end())
                continue;
            bool present = false;
            user.havrokUserId = EntryField(entry->second, "havrokUserId", present);
            const std::string value = EntryField(entry->second, "value", present);
            if (present)
                user.score = SocialInteger(value, 0);
            const std::string rank = EntryField(entry->second, "rank", present);
            if (present)
                user.rank = SocialInteger(rank, 0);
            const std::string meta = EntryField(entry->second, "metadata", present);
            if (present)
                user.metaData = meta;
            payload.users.push_back(user);
        }
        // Rows with equal ranks keep the order of the answer. A missing or unreadable rank is 0
        // and sorts ahead of rank 1.
        std::stable_sort(payload.users.begin(), payload.users.end(),
                         [](const SocialUser& a, const SocialUser& b) { return a.rank < b.rank; });
        QX_LOG(g_PELIOTrace) << "No Of Users: " << payload.users.size() << "\n";
        Send(MTX_EVENT_SOCIAL_LEADERBOARD_DONE, requestId, &payload);
        // `board` points at this entry, so it must not be used after the erase.
        leaderboardsIndex.erase(std::to_string(requestId));
    }
    if (m_Settings.clearResponsePending)
        m_Settings.clearResponsePending();
}

// The flag must still be set when the event is chosen, since it decides between the challenges
// error and the leaderboard error.
void Social_Info::getUsersInfoFailed()
{
    SocialPayload payload;
    payload.kind = SocialPayload::Kind::Error;
    payload.error = ConnectionError();
    Send(gettingChallenges ? MTX_EVENT_SOCIAL_CHALLENGES_ERROR : MTX_EVENT_SOCIAL_LEADERBOARD_ERROR, requestId,
         &payload);
    // The next users answer is a leaderboard's again, not these challenges'.
    gettingChallenges = false;
    if (m_Settings.clearResponsePending)
        m_Settings.clearResponsePending();
}

// The permission kind travels as decimal text; the payload keeps its default kind, Text.
void Social_Info::askPermissionFinished(bool done, int kind)
{
    SocialPayload payload;
    payload.text = std::to_string(kind);
    Send(done ? MTX_EVENT_SOCIAL_PERMISSION_DONE : MTX_EVENT_SOCIAL_PERMISSION_ERROR, requestId, &payload);
}

void Social_Info::askPermissionCancelled(int kind)
{
    SocialPayload payload;
    payload.text = std::to_string(kind);
    Send(MTX_EVENT_SOCIAL_PERMISSION_CANCELLED, requestId, &payload);
}

void Social_Info::postStreamFinished(bool done)
{
    Send(done ? MTX_EVENT_SOCIAL_POST_DONE : MTX_EVENT_SOCIAL_POST_ERROR, requestId, nullptr);
}

void Social_Info::postStreamCancelled()
{
    Send(MTX_EVENT_SOCIAL_POST_CANCELLED, requestId, nullptr);
}

// The answer is sent as "1" or "0" in the text payload, so "0" is a successful answer and not an
// error.
void Social_Info::getLikeFinished(bool fan)
{
    SocialPayload payload;
    payload.text = fan ? "1" : "0";
    Send(MTX_EVENT_SOCIAL_LIKE_DONE, requestId, &payload);
}

void Social_Info::getLikeFailed()
{
    SocialPayload payload;
    payload.kind = SocialPayload::Kind::Error;
    payload.error = ConnectionError();
    Send(MTX_EVENT_SOCIAL_LIKE_ERROR, requestId, &payload);
}

// This and the dialog events below carry request id 0, as they are not tied to the current
// request.
void Social_Info::socialnetTokenExpired()
{
    QX_LOG(g_PELIOTrace) << "Social Info: Socialnet Access Token Expired\n";
    Send(MTX_EVENT_SOCIAL_TOKEN_EXPIRED, 0, nullptr);
}

void Social_Info::dialogWillAppear()
{
    QX_LOG(g_PELIOTrace) << "Social Info: Socialnet Dialog Will Appear\n";
    Send(MTX_EVENT_SOCIAL_DIALOG_WILL_APPEAR, 0, nullptr);
}

void Social_Info::dialogWillDisappear()
{
    QX_LOG(g_PELIOTrace) << "Social Info: Socialnet Dialog Will Disappear\n";
    Send(MTX_EVENT_SOCIAL_DIALOG_WILL_DISAPPEAR, 0, nullptr);
}

void Social_Info::socialnetDialogFailed()
{
    QX_LOG(g_PELIOTrace) << "Social Info: Socialnet Dialog Failed To Load\n";
    Send(MTX_EVENT_SOCIAL_DIALOG_FAILED, 0, nullptr);
}

void Social_Info::socialnetDialogCancelled()
{
    QX_LOG(g_PELIOTrace) << "Social Info: Socialnet Dialog Cancelled\n";
    Send(MTX_EVENT_SOCIAL_DIALOG_CANCELLED, 0, nullptr);
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
