#pragma once
// The base of every query of the friends-comparison service. It reads the
// answer's body as the service's answers have always been read: one
// character per byte (no UTF-8 decoding), up to the first zero byte; a text
// that is one JSON object or array is parsed and its root handed to the
// concrete query (OnReceivedJSON). A body of more than one byte that begins
// with a line feed and is no JSON is the service's error page: the query
// fails with code 9. Any other body that is no JSON ends the query as
// succeeded with nothing read.
//
// It also builds the request frame every query shares: the portal script
// with "language", "platform", "version", "getComponent" and "action"
// first, or an upload script under "game/" with "language", "platform",
// "version" and "session" first. The addresses and the language are taken
// (as copies) when the request is built, on the query's thread.
//
// Threads: as HTTPQuery. OnReceivedJSON runs on the query's thread, at most
// once per query; the tree lives until it returns.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "general/http/HTTPQuery.h"
#include "general/http/duelnet/TimeboardRowDetails.h"
#include "microedition/JsonDocument.h"
#include "qx/QXString.h"

namespace general {
namespace http {
namespace duelnet {

class DuelnetQuery : public HTTPQuery {
public:
    using TimeboardRows = std::vector<boost::shared_ptr<TimeboardRowDetails>>;

    DuelnetQuery();
    ~DuelnetQuery() override;

    void OnDataReceived(std::vector<unsigned char> data) override;
    // The parsed answer's root (an object or an array).
    virtual void OnReceivedJSON(midp::JsonNode& root) = 0;

    // One named member of a container node, with a fixed default (false,
    // -1, empty) when the node is no container or has no such member.
    // A boolean gives its value, a number true when not zero, anything else
    // false.
    static bool GetBoolFromJSONNode(const midp::JsonNode& node, const qx::String& name);
    // A number truncated toward zero, clamped to the int32 range first (an
    // answer may carry 1e40); a boolean 1 or 0; null 0; a string the integer
    // its text begins with (0 when none, saturated beyond the range); a
    // container 0.
    static int32_t GetIntFromJSONNode(const midp::JsonNode& node, const qx::String& name);
    // The member's text: a string decoded, a number or boolean as written,
    // "null" for null, empty for a container.
    static qx::String GetStringFromJSONNode(const midp::JsonNode& node, const qx::String& name);

    // The rows of a wall's "Items" (the Timeboard query's and each story's
    // wall): an element without a "Comparison" container holding at least
    // one element gives no row; the others keep their order. Anything but a
    // container gives no rows.
    static TimeboardRows ReadTimeboardRows(const midp::JsonNode* items);

protected:
    // The portal script, then "language", "platform", "version",
    // "getComponent" and "action".
    void BuildPortalRequest(const wchar_t* component, const wchar_t* action);
    // The upload script under "game/", then "language", "platform",
    // "version" and "session".
    void BuildUploadRequest(const wchar_t* script, const qx::String& sessionKey);
    // Stamps the account service's last successful answer, unless this
    // query has recorded an error.
    void StampSuccess() const;
};

}  // namespace duelnet
}  // namespace http
}  // namespace general
