/*
 * Keeps one session flag and public fields that a test fills before it drives the agent. A sign-in
 * or sign-out changes the flag first and then tells the delegate, and the token and expiry are
 * given out only while the flag is set. A request is held against the scripted failures and then
 * against the canned rows. Because the delegate is called before a method returns, a follow-up
 * call by the agent runs nested inside the first, and it is still recorded later, as the record is
 * written before the delegate hears anything.
 */
#pragma once
// A social toolkit for tests: it answers the six query texts of the agent
// from canned rows, signs in when told to, settles dialogs as scripted, and
// records every call in order. Answers come during the call, as a toolkit
// may give them.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "qx/pelio/social/ISocialToolkit.h"
#include "qx/pelio/social/SocialnetAgent.h"

namespace qx {
namespace pelio {
namespace socialnet {
namespace testing {

class ScriptedSocialToolkit : public ISocialToolkit {
public:
    enum class DialogOutcome { Complete, NotComplete, Fail };

    // The rows of each query; the users and page-fan queries by prefix.
    SocialRows myInfo;
    SocialRows friends;
    SocialRows users;
    // Both permissions are granted unless a test replaces these rows, so a plain sign-in runs
    // through to the user query.
    SocialRows offlinePermission{{{"offline_access", "1"}}};
    SocialRows publishPermission{{{"publish_stream", "1"}}};
    SocialRows pageFan;
    // Query texts (or prefixes) that fail instead.
    std::set<std::string> failing;
    bool signInSucceeds = true;
    std::string token = "token-abc";
    double expiration = 0.0;
    DialogOutcome dialogOutcome = DialogOutcome::Complete;
    std::vector<std::string> calls;

    void Authorize(const std::vector<std::string>& permissions, ISocialToolkitDelegate* delegate) override
    {
        std::string joined;
        for (const std::string& p : permissions)
            joined += (joined.empty() ? "" : ",") + p;
        calls.push_back("Authorize " + joined);
        // The flag changes before the delegate is told, because the agent may read the token from
        // inside DidLogin.
        m_Valid = signInSucceeds;
        if (signInSucceeds)
            delegate->DidLogin();
        else
            delegate->DidNotLogin(false);
    }
    void Logout(ISocialToolkitDelegate* delegate) override
    {
        calls.push_back("Logout");
        m_Valid = false;
        delegate->DidLogout();
    }
    bool IsSessionValid() const override { return m_Valid; }
    std::string AccessToken() const override { return m_Valid ? token : std::string(); }
    double ExpirationDate() const override { return m_Valid ? expiration : 0.0; }
    bool HandleOpenURL(const std::string& url) override
    {
        calls.push_back("HandleOpenURL " + url);
        return true;
    }
    void Request(const std::string& method, const SocialParams& params, const std::string& httpMethod,
                 ISocialToolkitDelegate* delegate) override
    {
        // A request without a query parameter gives an empty text, and its record then ends with
        // the HTTP method.
        const auto query = params.find("query");
        const std::string text = query == params.end() ? std::string() : query->second;
        calls.push_back("Request " + method + " " + httpMethod + (text.empty() ? "" : " " + text));
        // Other methods get an empty but successful answer, and the failing set is not consulted
        // for them.
        if (method != "fql.query") {
            delegate->RequestDidLoad(SocialRows());
            return;
        }
        // Failures go before the canned rows, so a query listed here fails even when rows are set
        // for it. An empty entry would match every fql.query text.
        for (const std::string& prefix : failing) {
            if (text.compare(0, prefix.size(), prefix) == 0) {
                delegate->RequestDidFail("scripted failure");
                return;
            }
        }
        // Four queries are fixed texts and must match whole; the last two go on after a fixed
        // start. A text that matches none of them fails, so a changed query in the agent does not
        // pass unnoticed.
        if (text == SocialnetAgent::kMyInfoQuery)
            delegate->RequestDidLoad(myInfo);
        else if (text == SocialnetAgent::kFriendsQuery)
            delegate->RequestDidLoad(friends);
        else if (text == SocialnetAgent::kOfflineQuery)
            delegate->RequestDidLoad(offlinePermission);
        else if (text == SocialnetAgent::kPublishQuery)
            delegate->RequestDidLoad(publishPermission);
        else if (text.compare(0, std::string(SocialnetAgent::kUsersQueryStart).size(), SocialnetAgent::kUsersQueryStart) == 0)
            delegate->RequestDidLoad(users);
        else if (text.compare(0, std::string(SocialnetAgent::kLikeQueryStart).size(), SocialnetAgent::kLikeQueryStart) == 0)
            delegate->RequestDidLoad(pageFan);
        else
            delegate->RequestDidFail("unknown query");
    }
    // The outcome is reported between the two appearance calls.
    void Dialog(const std::string& name, const SocialParams& params, ISocialToolkitDelegate* delegate) override
    {
        (void)params;
        calls.push_back("Dialog " + name);
        delegate->DialogWillAppear();
        if (dialogOutcome == DialogOutcome::Complete)
            delegate->DialogCompleteWithUrl("done://");
        else if (dialogOutcome == DialogOutcome::NotComplete)
            delegate->DialogDidNotCompleteWithUrl("cancel://");
        else
            delegate->DialogDidFail("scripted failure");
        delegate->DialogWillDisappear();
    }
    // Not recorded, unlike the button type, so it does not disturb tests that count or index the
    // calls.
    void SetButtonSignedIn(bool signedIn) override { m_Button = signedIn; }
    bool IsButtonSignedIn() const override { return m_Button; }
    void SetButtonType(int type) override { calls.push_back("ButtonType " + std::to_string(type)); }
    void RefreshButtonImage() override {}

    // Matches the start of a record, so "Request" counts requests of all methods and a longer
    // prefix narrows the count to one query.
    size_t CountCalls(const std::string& prefix) const
    {
        size_t count = 0;
        for (const std::string& call : calls)
            count += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

private:
    bool m_Valid = false;
    bool m_Button = false;
};

}  // namespace testing
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
