/*
 * Turns asynchronous toolkit calls into delegate reports, using socialnetRequestState to tell
 * which operation an answer belongs to. Queries, permission asks and posts set that state before
 * they call the toolkit, and an operation that ends is set back to kIdle before the delegate is
 * called, so the delegate may start the next one from inside its callback. A sign-in is a chain:
 * DidLogin checks the offline permission, then the publish permission, then queries the user's own
 * row, and the answer to that last query decides between userLoggedIn and userLogInFailed.
 * permissionRequested tells whether a permission check ends in a report or moves on along this
 * chain.
 */
#include "qx/pelio/social/SocialnetAgent.h"

#include "qx/pelio/PELIOLog.h"

namespace qx {
namespace pelio {
namespace socialnet {

namespace {

// Reads a permission column from the first row. No row, no such column or a text other than "1"
// and "true" all count as not granted, so "True" gives false.
bool RowFlag(const SocialRows& rows, const char* name)
{
    if (rows.empty())
        return false;
    const auto found = rows.front().find(name);
    if (found == rows.front().end())
        return false;
    return found->second == "1" || found->second == "true";
}

}  // namespace

// The toolkit is held by reference and must outlive the agent. No delegate is set here, so
// outcomes go unreported until SetDelegate is called.
SocialnetAgent::SocialnetAgent(ISocialToolkit& toolkit, const std::string& applicationId,
                               const std::vector<std::string>* permissions, const Clock& clock)
    : socialnetApplicationId(applicationId), m_Toolkit(toolkit), m_Clock(clock)
{
    // An empty list is treated like null and picks the defaults. setPermissions has no such
    // fallback: an empty list given there is what the next sign-in asks for.
    if (permissions && !permissions->empty())
        m_Permissions = *permissions;
    else
        m_Permissions = {"read_stream", "offline_access", "publish_stream"};
}

SocialnetAgent::~SocialnetAgent() = default;

// The toolkit itself acts as the button, so the caller gets back the reference the agent was built
// with. The type is set before the refresh so that the new image can follow it.
ISocialToolkit& SocialnetAgent::getLoginButton(int type)
{
    m_Toolkit.SetButtonType(type);
    m_Toolkit.RefreshButtonImage();
    return m_Toolkit;
}

void SocialnetAgent::socialnetButtonClicked()
{
    // The button's own flag decides, not the session: DidLogin sets it and DidLogout clears it. A
    // sign-out by button passes false, so the delegate hears of it.
    if (m_Toolkit.IsButtonSignedIn())
        socialnetLogout(false);
    else
        socialnetLogin();
}

void SocialnetAgent::socialnetLogin()
{
    // With a valid session the toolkit is not asked again, and no delegate callback follows from
    // this call.
    if (m_Toolkit.IsSessionValid())
        return;
    m_Toolkit.Authorize(m_Permissions, this);
}

void SocialnetAgent::socialnetLogout(bool ignore)
{
    // Set before the call, so that it already holds if the toolkit answers from within Logout.
    // DidLogout uses it up.
    bIgnoreCallback = ignore;
    m_Toolkit.Logout(this);
}

bool SocialnetAgent::handleOpenURL(const std::string& url)
{
    return m_Toolkit.HandleOpenURL(url);
}

bool SocialnetAgent::isConnected() const
{
    return m_Toolkit.IsSessionValid();
}

std::string SocialnetAgent::getSocialnetAccessToken() const
{
    return m_Toolkit.AccessToken();
}

// The caller must have set socialnetRequestState first: the rows come back without a mark of the
// query that asked for them.
void SocialnetAgent::InternalQuery(const std::string& query)
{
    SocialParams params;
    params["query"] = query;
    m_Toolkit.Request("fql.query", params, "POST", this);
}

void SocialnetAgent::askPermission(int kind)
{
    // The state makes DidLogin and the dialog callbacks treat the answer as a permission ask, not
    // as a fresh sign-in. A kind other than kOfflineAccess counts as publish.
    socialnetRequestState = kind == kOfflineAccess ? kAskOffline : kAskPublish;
    m_Toolkit.Authorize({kind == kOfflineAccess ? "offline_access" : "publish_stream"}, this);
}

void SocialnetAgent::userHasPermission(int kind, bool requested)
{
    // With requested true, the answer ends in askPermissionFinished. With false, the check is a
    // step of the sign-in chain, and the answer starts the next step.
    permissionRequested = requested;
    socialnetRequestState = kind == kOfflineAccess ? kCheckOffline : kCheckPublish;
    InternalQuery(kind == kOfflineAccess ? kOfflineQuery : kPublishQuery);
}

void SocialnetAgent::getMyInfo()
{
    socialnetRequestState = kMyInfo;
    InternalQuery(kMyInfoQuery);
}

void SocialnetAgent::getFriends()
{
    socialnetRequestState = kFriends;
    InternalQuery(kFriendsQuery);
}

bool SocialnetAgent::getUsersInfo(const std::string& ids)
{
    size_t start = 0;
    bool ok = !ids.empty();
    // Checks the pieces between commas one by one. The bound includes ids.size() for a trailing
    // comma: "12," passes "12", then start is 3, equal to the size, and the empty last piece is
    // checked and refused.
    while (ok && start <= ids.size()) {
        const size_t comma = ids.find(',', start);
        ok = IsSocialId(ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Refused before the state is touched, so an operation already in flight keeps its state. The
    // delegate is called before this method returns.
    if (!ok) {
        QX_LOG(g_PELIOWarn) << "Socialnet Agent: a users query with an id that is not one refused\n";
        if (m_Delegate)
            m_Delegate->getUsersInfoFailed();
        return false;
    }
    socialnetRequestState = kUsersInfo;
    InternalQuery(std::string(kUsersQueryStart) + ids + kUsersQueryEnd);
    return true;
}

bool SocialnetAgent::getLikeResult(const std::string& pageId)
{
    // A busy agent and a bad id both end in getLikeFailed, but just the bad id is logged. The
    // running operation's state stays as it is.
    if (socialnetRequestState != kIdle || !IsSocialId(pageId)) {
        if (!IsSocialId(pageId))
            QX_LOG(g_PELIOWarn) << "Socialnet Agent: a page-fan check of a page id that is not one refused\n";
        if (m_Delegate)
            m_Delegate->getLikeFailed();
        return false;
    }
    socialnetRequestState = kLike;
    socialnetLikeId = pageId;
    InternalQuery(kLikeQueryStart + pageId);
    return true;
}

void SocialnetAgent::publishFeed(const std::string& attachment, const std::string& actionLinks, const std::string& uid)
{
    SocialParams params;
    params["user_message_prompt"] = "Share on Socialnet";
    params["attachment"] = attachment;
    if (!actionLinks.empty())
        params["action_links"] = actionLinks;
    // An empty uid leaves out "target_id". A bad one is reported as a failed post before kPost is
    // set, and no dialog opens.
    if (!uid.empty()) {
        if (!IsSocialId(uid)) {
            QX_LOG(g_PELIOWarn) << "Socialnet Agent: a post to a wall that is not an id refused\n";
            if (m_Delegate)
                m_Delegate->postStreamFinished(false);
            return;
        }
        params["target_id"] = uid;
    }
    socialnetRequestState = kPost;
    m_Toolkit.Dialog("stream.publish", params, this);
}

// Posts without a dialog, so the outcome arrives through RequestDidLoad or RequestDidFail, while
// publishFeed's arrives through the dialog callbacks. Both share kPost and the same delegate
// reports.
void SocialnetAgent::publishFeedDirectly(const std::string& attachment, const std::string& actionLinks)
{
    SocialParams params;
    params["user_message_prompt"] = "Share on Socialnet";
    params["attachment"] = attachment;
    if (!actionLinks.empty())
        params["action_links"] = actionLinks;
    socialnetRequestState = kPost;
    m_Toolkit.Request("stream.publish", params, "POST", this);
}

// Sets no request state. If the agent is idle when the answer comes, it ends in the default branch
// and no delegate call follows.
void SocialnetAgent::uploadPhoto(const std::string& imageData)
{
    SocialParams params;
    params["picture"] = imageData;
    m_Toolkit.Request("photos.upload", params, "POST", this);
}

void SocialnetAgent::Update()
{
    // The expiry date is compared directly with the clock, so both must count from the same
    // origin. Without a clock the timer does not fire.
    if (m_ExpiryArmed && m_Clock && m_Clock() >= m_ExpiryAt)
        tokenExpired();
}

void SocialnetAgent::tokenExpired()
{
    // Disarmed first, so one expiry is reported once and a sign-in started by the delegate can arm
    // the timer anew.
    m_ExpiryArmed = false;
    if (m_Delegate)
        m_Delegate->socialnetTokenExpired();
}

void SocialnetAgent::DidLogin()
{
    m_Toolkit.SetButtonSignedIn(true);
    m_Toolkit.RefreshButtonImage();
    const double expiry = m_Toolkit.ExpirationDate();
    // A date of 0 or less leaves the timer off.
    m_ExpiryArmed = expiry > 0.0;
    m_ExpiryAt = expiry;
    // The toolkit answers a permission ask with this callback too. In that case the permission is
    // read back with a query instead of being taken as granted; otherwise the sign-in chain begins
    // with the offline check.
    if (socialnetRequestState == kAskOffline)
        userHasPermission(kOfflineAccess, true);
    else if (socialnetRequestState == kAskPublish)
        userHasPermission(kPublishStream, true);
    else
        userHasPermission(kOfflineAccess, false);
}

void SocialnetAgent::DidNotLogin(bool cancelled)
{
    (void)cancelled;
    const int state = socialnetRequestState;
    socialnetRequestState = kIdle;
    if (!m_Delegate)
        return;
    // The state saved above separates a refused permission ask from a failed sign-in. A cancelled
    // ask is also reported as finished with false here, not through askPermissionCancelled.
    if (state == kAskOffline || state == kAskPublish)
        m_Delegate->askPermissionFinished(false, state == kAskOffline ? kOfflineAccess : kPublishStream);
    else
        m_Delegate->userLogInFailed();
}

void SocialnetAgent::DidLogout()
{
    m_Toolkit.SetButtonSignedIn(false);
    m_Toolkit.RefreshButtonImage();
    m_ExpiryArmed = false;
    // Copied and cleared before the report, so ignoring covers a single sign-out and the next one
    // is reported again.
    const bool ignore = bIgnoreCallback;
    bIgnoreCallback = false;
    if (!ignore && m_Delegate)
        m_Delegate->userLoggedOut();
}

void SocialnetAgent::RequestDidLoad(const SocialRows& rows)
{
    switch (socialnetRequestState) {
    case kCheckOffline:
        hasOfflinePermission = RowFlag(rows, "offline_access");
        if (permissionRequested) {
            socialnetRequestState = kIdle;
            if (m_Delegate)
                m_Delegate->askPermissionFinished(true, kOfflineAccess);
        } else {
            // In the sign-in chain a missing permission does not stop the sign-in: the flag is
            // stored and the publish check follows.
            userHasPermission(kPublishStream, false);
        }
        return;
    case kCheckPublish:
        hasPublishPermission = RowFlag(rows, "publish_stream");
        if (permissionRequested) {
            socialnetRequestState = kIdle;
            if (m_Delegate)
                m_Delegate->askPermissionFinished(true, kPublishStream);
        } else {
            getMyInfo();
        }
        return;
    case kMyInfo:
        socialnetRequestState = kIdle;
        if (!m_Delegate)
            return;
        // No row of the signed-in user: the sign-in failed.
        if (rows.empty())
            m_Delegate->userLogInFailed();
        else
            m_Delegate->userLoggedIn(rows.front(), m_Toolkit.AccessToken());
        return;
    case kFriends:
        socialnetRequestState = kIdle;
        if (m_Delegate)
            m_Delegate->getFriendsFinished(rows);
        return;
    case kUsersInfo:
        socialnetRequestState = kIdle;
        if (m_Delegate)
            m_Delegate->getUsersInfoFinished(rows);
        return;
    case kLike: {
        socialnetRequestState = kIdle;
        bool fan = false;
        // Fan means that the first row names the very page that was asked for. No row is a valid
        // answer and gives false, not a failure.
        if (!rows.empty()) {
            const auto found = rows.front().find("page_id");
            fan = found != rows.front().end() && found->second == socialnetLikeId;
        }
        if (m_Delegate)
            m_Delegate->getLikeFinished(fan);
        return;
    }
    case kPost:
        socialnetRequestState = kIdle;
        if (m_Delegate)
            m_Delegate->postStreamFinished(true);
        return;
    default:
        // Nothing in flight: ignored.
        socialnetRequestState = kIdle;
        return;
    }
}

void SocialnetAgent::RequestDidFail(const std::string& error)
{
    QX_LOG(g_PELIOTrace) << "Socialnet Agent: didFailWithError: " << error << "\n";
    const int state = socialnetRequestState;
    socialnetRequestState = kIdle;
    switch (state) {
    case kMyInfo:
        if (m_Delegate)
            m_Delegate->userLogInFailed();
        return;
    // A failed check counts as not granted. During sign-in the chain still goes on, so the sign-in
    // itself fails at the query of the user's row, not here.
    case kCheckOffline:
        hasOfflinePermission = false;
        if (permissionRequested) {
            if (m_Delegate)
                m_Delegate->askPermissionFinished(false, kOfflineAccess);
        } else {
            userHasPermission(kPublishStream, false);
        }
        return;
    case kCheckPublish:
        hasPublishPermission = false;
        if (permissionRequested) {
            if (m_Delegate)
                m_Delegate->askPermissionFinished(false, kPublishStream);
        } else {
            getMyInfo();
        }
        return;
    case kFriends:
        if (m_Delegate)
            m_Delegate->getFriendsFailed();
        return;
    case kUsersInfo:
        if (m_Delegate)
            m_Delegate->getUsersInfoFailed();
        return;
    case kLike:
        if (m_Delegate)
            m_Delegate->getLikeFailed();
        return;
    case kPost:
        if (m_Delegate)
            m_Delegate->postStreamFinished(false);
        return;
    default:
        return;
    }
}

void SocialnetAgent::DialogCompleteWithUrl(const std::string& url)
{
    (void)url;
    // A completed permission dialog does not prove the grant, so the permission is queried before
    // the delegate hears of it. A completed post needs no further query.
    switch (socialnetRequestState) {
    case kAskOffline: userHasPermission(kOfflineAccess, true); return;
    case kAskPublish: userHasPermission(kPublishStream, true); return;
    case kPost:
        socialnetRequestState = kIdle;
        if (m_Delegate)
            m_Delegate->postStreamFinished(true);
        return;
    default: socialnetRequestState = kIdle; return;
    }
}

void SocialnetAgent::DialogDidNotCompleteWithUrl(const std::string& url)
{
    (void)url;
    const int state = socialnetRequestState;
    socialnetRequestState = kIdle;
    // The flags are cleared before the delegate test, so getPermission is right even when no
    // delegate is set.
    if (state == kAskOffline)
        hasOfflinePermission = false;
    if (state == kAskPublish)
        hasPublishPermission = false;
    if (!m_Delegate)
        return;
    if (state == kAskOffline)
        m_Delegate->askPermissionCancelled(kOfflineAccess);
    else if (state == kAskPublish)
        m_Delegate->askPermissionCancelled(kPublishStream);
    else if (state == kPost)
        m_Delegate->postStreamCancelled();
    else
        m_Delegate->socialnetDialogCancelled();
}

void SocialnetAgent::DialogDidFail(const std::string& error)
{
    QX_LOG(g_PELIOTrace) << "Socialnet Agent: dialog failed: " << error << "\n";
    const int state = socialnetRequestState;
    socialnetRequestState = kIdle;
    // Same order as for a closed dialog, but a failure is reported as finished with false instead
    // of cancelled. Without a permission ask or post in flight, the general dialog failure is
    // reported.
    if (state == kAskOffline)
        hasOfflinePermission = false;
    if (state == kAskPublish)
        hasPublishPermission = false;
    if (!m_Delegate)
        return;
    if (state == kAskOffline)
        m_Delegate->askPermissionFinished(false, kOfflineAccess);
    else if (state == kAskPublish)
        m_Delegate->askPermissionFinished(false, kPublishStream);
    else if (state == kPost)
        m_Delegate->postStreamFinished(false);
    else
        m_Delegate->socialnetDialogFailed();
}

void SocialnetAgent::DialogWillAppear()
{
    if (m_Delegate)
        m_Delegate->dialogWillAppear();
}

void SocialnetAgent::DialogWillDisappear()
{
    if (m_Delegate)
        m_Delegate->dialogWillDisappear();
}

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
