#pragma once
// The one persistent record of the service library: the ids the maker's
// service gave this device, user and application, the analytics state that
// outlives a run, and the server messages waiting to be shown.
//
// Saved as "mtxprods": a JSON array of three objects, the record and two
// empty dictionaries, in the application's private temporary folder
// ($XDG_RUNTIME_DIR/zarn, else $XDG_CACHE_HOME/zarn, else
// $HOME/.cache/zarn; made 0700), never the system's shared temporary
// folder. The file is 0600, written whole to a new file and renamed over
// the old one, and never followed through a link. The record never holds
// an e-mail, a password or a birth date: those fields stay empty and are
// neither written nor read.
//
// Main thread, or the thread that owns the controller.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/function.hpp>

#include "qx/pelio/ServiceJson.h"

namespace qx {
namespace pelio {

// A server message waiting to be shown.
struct ServerMessage {
    int32_t messageId = 0;
    std::string title;
    std::string message;
    std::string url;
};

class OrvoMTX_UserInfo {
public:
    // A saved file larger than this is not read.
    static constexpr size_t kMaxFileBytes = 1024u * 1024u;
    static constexpr const char* kFileName = "mtxprods";

    OrvoMTX_UserInfo() = default;

    // The private temporary folder, made (0700) when missing; "" (logged)
    // when none can be made or the one found is not ours alone.
    static std::string GetPrivateFolder();
    // The folder named by these variables (any may be null), not made.
    static std::string ChoosePrivateFolder(const char* runtimeDir, const char* cacheHome, const char* home);

    // Writes the record to `folder`/mtxprods; false, with "Data Saving
    // Error", when it could not.
    bool Save(const std::string& folder) const;
    // Reads `folder`/mtxprods; false (a new record is then used) when it is
    // missing, too large, not JSON or holds fewer than three objects.
    bool Load(const std::string& folder);
    // The record as saved and read back (the fuzz target and tests).
    std::string ToText() const;
    bool FromText(const std::string& text);

    // Queues a message unless its id is excluded or already waiting.
    void addMessage(const ServerMessage& message);
    // Shows the oldest waiting message through `show`, if any.
    void showMessages(const boost::function<void(const ServerMessage&)>& show) const;
    // The user closed a message: kept, it stays; else it goes and its id
    // is never queued again.
    void messageFinished(const ServerMessage& message, bool keep);

    int32_t m_iOrvoUID = 0;
    int32_t m_iAnonOrvoUID = 0;
    int32_t m_iHWID = 0;
    int32_t m_iAppProdId = 0;
    int32_t m_iAppSellId = 0;
    int32_t m_iMGPId = 0;
    bool m_bMarketOpt = false;
    bool m_bUserRegistered = false;
    std::string m_BundleId;
    std::string m_LangCode;
    std::string m_AppVersion;
    std::string m_DeviceToken;
    std::string m_UserName;
    std::string m_Country;
    // Events recorded but not yet in the tracking store, by key.
    std::map<std::string, std::map<std::string, std::string>> m_TrackingData;
    std::map<std::string, std::string> m_EventsCounter;
    bool m_bAppLoggingDisabled = false;
    bool m_bUserLoggingDisabled = false;
    std::vector<std::string> m_DisabledEvents;
    std::vector<ServerMessage> m_Messages;
    std::vector<int32_t> m_ExcludedMessageIds;
    std::string m_HavrokGameCode;
    std::string m_SocialnetAppId;
};

}  // namespace pelio
}  // namespace qx
