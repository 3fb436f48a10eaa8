#pragma once
// The agent that drives the social network's toolkit for the social record:
// sign-in with permissions (then the permission checks and the query of the
// signed-in user), sign-out, token expiry, queries of friends and users,
// the page-fan check, wall posts and photo upload. One operation runs at a
// time (socialnetRequestState); every outcome goes to the delegate. Main
// thread only; the token-expiry timer runs on the module's clock (Update).
//
// Ids handed to a query are checked first: social-network ids are 1 to 20
// decimal digits, so no text of a caller reaches a query's text.

#include <functional>
#include <string>
#include <vector>

#include "qx/pelio/social/ISocialToolkit.h"

namespace qx {
namespace pelio {
namespace socialnet {

// The social record's side of the agent.
class ISocialnetAgentDelegate {
public:
    virtual ~ISocialnetAgentDelegate() {}
    virtual void userLoggedIn(const SocialRow& row, const std::string& accessToken) = 0;
    virtual void userLogInFailed() = 0;
    virtual void userLoggedOut() = 0;
    virtual void getFriendsFinished(const SocialRows& rows) = 0;
    virtual void getFriendsFailed() = 0;
    virtual void getUsersInfoFinished(const SocialRows& rows) = 0;
    virtual void getUsersInfoFailed() = 0;
    virtual void askPermissionFinished(bool done, int kind) = 0;
    virtual void askPermissionCancelled(int kind) = 0;
    virtual void postStreamFinished(bool done) = 0;
    virtual void postStreamCancelled() = 0;
    virtual void getLikeFinished(bool fan) = 0;
    virtual void getLikeFailed() = 0;
    virtual void socialnetTokenExpired() = 0;
    virtual void dialogWillAppear() = 0;
    virtual void dialogWillDisappear() = 0;
    virtual void socialnetDialogFailed() = 0;
    virtual void socialnetDialogCancelled() = 0;
};

class SocialnetAgent : public ISocialToolkitDelegate {
public:
    enum RequestState {
        kIdle = 0,
        kMyInfo = 1,
        kFriends = 2,
        kUsersInfo = 3,
        kAskPublish = 4,
        kAskOffline = 5,
        kPost = 6,
        kCheckPublish = 7,
        kCheckOffline = 8,
        kLike = 10,
    };
    // Permission kinds.
    static constexpr int kPublishStream = 0;
    static constexpr int kOfflineAccess = 1;

    static constexpr const char* kMyInfoQuery =
        "SELECT uid,name,sex,pic_square,first_name,last_name,is_app_user from user WHERE uid = me()";
    static constexpr const char* kFriendsQuery =
        "SELECT uid, name, sex, pic_square, first_name, last_name, is_app_user from user WHERE uid IN (SELECT uid2 "
        "FROM friend WHERE uid1= me()) order by first_name";
    static constexpr const char* kUsersQueryStart =
        "SELECT uid,name,sex,pic_square,first_name,last_name,is_app_user from user WHERE uid IN (";
    static constexpr const char* kUsersQueryEnd = ") order by first_name";
    static constexpr const char* kOfflineQuery = "SELECT offline_access from permissions WHERE uid=me()";
    static constexpr const char* kPublishQuery = "SELECT publish_stream from permissions WHERE uid=me()";
    static constexpr const char* kLikeQueryStart = "SELECT page_id from page_fan WHERE uid = me() and page_id = ";

    typedef std::function<double()> Clock;

    // The application id; the permissions, or null for "read_stream",
    // "offline_access", "publish_stream".
    SocialnetAgent(ISocialToolkit& toolkit, const std::string& applicationId,
                   const std::vector<std::string>* permissions, const Clock& clock);
    ~SocialnetAgent() override;

    void SetDelegate(ISocialnetAgentDelegate* delegate) { m_Delegate = delegate; }
    void setPermissions(const std::vector<std::string>& permissions) { m_Permissions = permissions; }
    const std::vector<std::string>& Permissions() const { return m_Permissions; }

    ISocialToolkit& getLoginButton(int type);
    void socialnetButtonClicked();
    void socialnetLogin();
    void socialnetLogout(bool ignore);
    bool handleOpenURL(const std::string& url);
    bool isConnected() const;
    std::string getSocialnetAccessToken() const;
    bool getPermission(int kind) const { return kind == kOfflineAccess ? hasOfflinePermission : hasPublishPermission; }

    void askPermission(int kind);
    void userHasPermission(int kind, bool requested);
    void getMyInfo();
    void getFriends();
    // Ids joined by ","; false (and the failure reported) when one is not
    // a social-network id.
    bool getUsersInfo(const std::string& ids);
    // False when another operation runs or the page id is not an id.
    bool getLikeResult(const std::string& pageId);
    void publishFeed(const std::string& attachment, const std::string& actionLinks, const std::string& uid);
    void publishFeedDirectly(const std::string& attachment, const std::string& actionLinks);
    void uploadPhoto(const std::string& imageData);

    // The token-expiry timer.
    void Update();
    bool ExpiryTimerArmed() const { return m_ExpiryArmed; }
    double ExpiryTimerAt() const { return m_ExpiryAt; }

    int socialnetRequestState = kIdle;
    bool hasPublishPermission = false;
    bool hasOfflinePermission = false;
    bool permissionRequested = false;
    std::string socialnetApplicationId;
    std::string socialnetLikeId;
    bool bIgnoreCallback = false;

    // The toolkit's callbacks.
    void DidLogin() override;
    void DidNotLogin(bool cancelled) override;
    void DidLogout() override;
    void RequestDidLoad(const SocialRows& rows) override;
    void RequestDidFail(const std::string& error) override;
    void RequestWasCancelled() override { socialnetRequestState = kIdle; }
    void DialogCompleteWithUrl(const std::string& url) override;
    void DialogDidNotCompleteWithUrl(const std::string& url) override;
    void DialogDidFail(const std::string& error) override;
    void DialogWillAppear() override;
    void DialogWillDisappear() override;

private:
    void InternalQuery(const std::string& query);
    void tokenExpired();

    ISocialToolkit& m_Toolkit;
    ISocialnetAgentDelegate* m_Delegate = nullptr;
    std::vector<std::string> m_Permissions;
    Clock m_Clock;
    bool m_ExpiryArmed = false;
    double m_ExpiryAt = 0.0;
};

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
