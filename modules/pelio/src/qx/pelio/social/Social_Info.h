#pragma once
// The social record of the service library: the signed-in user of the
// social network, its tokens and the backend's, the friends, the data of
// the leaderboard and challenge queries, and the delegate of the agent that
// turns each outcome into a library event or a queued backend request.
// Main thread only; its timers run on the settings' clock (Update).
//
// Renewing the backend token is held in check: one renewal at a time, at
// least kMinRenewalSeconds between two (doubling after each renewal that
// got no session, up to kMaxRenewalSeconds), and a renewal asked too early
// is armed for the first moment it is allowed. Form bodies are
// percent-encoded; the signed-in user's id must be an id; friends' rows
// are never logged.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qx/pelio/social/SocialEvents.h"
#include "qx/pelio/social/SocialnetAgent.h"

namespace qx {
namespace pelio {
namespace socialnet {

struct SocialSettings {
    std::string tempFolder;  // ends with "/": "prevsocialnetuid"; "" keeps it in memory
    std::function<double()> clock;
    SocialEventSink sendEvent;
    SocialRequestQueue addState;
    // Clears the controller's answer-pending flag.
    std::function<void()> clearResponsePending;
    std::string platform;     // the device model, lower case, "_" for blanks
    std::string gameVersion;  // the bundle's version
};

// A leaderboard's entries by social-network id: "havrokUserId", "value",
// "rank", "metadata". A challenge: "applicationUserId", "havrokUserId",
// "value", "challengeURI", "usrValue", "gameData".
typedef std::map<std::string, std::string> SocialEntry;
typedef std::map<std::string, SocialEntry> SocialEntries;

class Social_Info : public ISocialnetAgentDelegate {
public:
    static constexpr double kMinRenewalSeconds = 60.0;
    static constexpr double kMaxRenewalSeconds = 3600.0;
    static constexpr const char* kPrevUidFile = "prevsocialnetuid";
    static constexpr const char* kApplicationName = "socialnet";

    Social_Info(ISocialToolkit& toolkit, const SocialSettings& settings);
    ~Social_Info() override;

    void initSocial(const std::string& applicationId);
    void setExtPermissions(const std::vector<std::string>* permissions);
    bool isConnected() const;

    // Renews the backend token (queues request 35), within the limits above.
    void getToken();
    // The token request's answer arrived; with a session or without.
    void TokenAnswered(bool gotSession);
    // Arms the renewal timer `delaySeconds` from now (at least the minimum
    // spacing).
    void ArmRenewal(double delaySeconds);
    void stopRenewTimer() { m_RenewalArmed = false; }
    bool RenewalArmed() const { return m_RenewalArmed; }
    double RenewalAt() const { return m_RenewalAt; }

    SocialEntries* getLeaderboard(int32_t requestId);
    void setLeaderboard(const SocialEntries& board, int32_t requestId);

    // The form body of the backend requests: "key=value&" for each pair in
    // order, both percent-encoded. Empty pairs keep the body.
    void setPostParams(const std::vector<std::pair<std::string, std::string>>& pairs);
    void setPostParamsData(const std::string* text);
    std::string getParamsData() const;
    static std::string FormEncode(const std::string& text);

    bool loadPrevSocialnetUid(std::string& uid) const;
    bool savePrevSocialnetUid(const std::string& uid);

    // The timers: the agent's token expiry and the renewal.
    void Update();
    double Now() const { return m_Settings.clock ? m_Settings.clock() : 0.0; }

    // The agent's delegate.
    void userLoggedIn(const SocialRow& row, const std::string& accessToken) override;
    void userLogInFailed() override;
    void userLoggedOut() override;
    void getFriendsFinished(const SocialRows& rows) override;
    void getFriendsFailed() override;
    void getUsersInfoFinished(const SocialRows& rows) override;
    void getUsersInfoFailed() override;
    void askPermissionFinished(bool done, int kind) override;
    void askPermissionCancelled(int kind) override;
    void postStreamFinished(bool done) override;
    void postStreamCancelled() override;
    void getLikeFinished(bool fan) override;
    void getLikeFailed() override;
    void socialnetTokenExpired() override;
    void dialogWillAppear() override;
    void dialogWillDisappear() override;
    void socialnetDialogFailed() override;
    void socialnetDialogCancelled() override;

    void Send(int32_t event, int32_t id, const SocialPayload* payload) const;
    void Queue(int32_t type) const;

    std::unique_ptr<SocialnetAgent> mSocialnetAgent;
    std::unique_ptr<SocialUser> mUser;
    std::vector<SocialUser> friendsArray;
    SocialEntries completedChallenges;
    SocialEntries pendingChallenges;
    std::map<std::string, SocialEntries> leaderboardsIndex;
    std::map<std::string, std::string> friendsIdsQ;
    std::string socialnetAccessToken;
    std::string hvSessionKey;
    std::string socialnetuid;
    std::string platform;
    std::string gameName;
    std::string gameVersion;
    std::string appName = kApplicationName;
    std::string params;
    std::string friendsList;
    int32_t requestId = 0;
    bool renewToken = false;
    double friendsLastUpdatedTime = 0.0;
    std::vector<std::string> permissions;
    // Library-wide flags kept with the record.
    bool gettingChallenges = false;
    bool m_IsConnected = false;  // a backend session exists
    bool isLoggingOut = false;
    size_t RenewalsQueued() const { return m_RenewalsQueued; }

private:
    ISocialToolkit& m_Toolkit;
    SocialSettings m_Settings;
    bool m_RenewalArmed = false;
    double m_RenewalAt = 0.0;
    double m_NextRenewalAllowed = 0.0;
    double m_RenewalSpacing = kMinRenewalSeconds;
    size_t m_RenewalsQueued = 0;
};

}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
