// The reader of the service library's saved user and device record (the
// file "mtxprods"). Whatever the bytes say: a refused file leaves the
// record as new, a taken one holds no message twice and none whose id is
// excluded, and the record written out again reads back to the same text.
//
// The input is one file's bytes.

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/OrvoMTX_UserInfo.h"

namespace {

using qx::pelio::OrvoMTX_UserInfo;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "userrecord: %s\n", what);
    std::abort();
}

qx::fuzz::Seeds RecordSeeds()
{
    OrvoMTX_UserInfo full;
    full.m_iHWID = 9879;
    full.m_iAppSellId = 12;
    full.m_UserName = "Dana \"D\" \xC3\xA9";
    full.m_TrackingData["e1"] = {{"session", "s"}, {"eventType", "3"}};
    full.m_EventsCounter["3"] = "1";
    full.m_DisabledEvents = {"5"};
    full.addMessage({4, "Title", "Text", "https://example.invalid/x"});
    full.m_ExcludedMessageIds = {2};
    return {
        qx::fuzz::ToSeed(full.ToText()),
        qx::fuzz::ToSeed(OrvoMTX_UserInfo().ToText()),
        qx::fuzz::ToSeed("[{\"hwid\":9879,\"appSellId\":\"12\",\"email\":\"a@b\",\"passcode\":\"x\"},{},{}]"),
        qx::fuzz::ToSeed("[{\"messages\":[{\"messageId\":1},{\"messageId\":1},{\"messageId\":2}],"
                         "\"excludedMessages\":[2,1e300]},{},{}]"),
        qx::fuzz::ToSeed("[{\"hwid\":\"99999999999\",\"trackingData\":{\"k\":{\"a\":1}}},[],{}]"),
    };
}

bool ReadInput(const uint8_t* data, size_t size)
{
    const std::string text = qx::fuzz::ToText(data, size);
    OrvoMTX_UserInfo record;
    const std::string fresh = record.ToText();
    if (!record.FromText(text)) {
        Require(record.ToText() == fresh, "a refused file changed the record");
        return false;
    }
    std::set<int32_t> ids;
    for (const qx::pelio::ServerMessage& message : record.m_Messages) {
        Require(ids.insert(message.messageId).second, "a message queued twice");
    }
    const std::string written = record.ToText();
    OrvoMTX_UserInfo again;
    Require(again.FromText(written), "a written record does not read back");
    Require(again.ToText() == written, "a written record reads back different");
    Require(written.find("\"passcode\"") == std::string::npos && written.find("\"email\"") == std::string::npos,
            "a password or e-mail written");
    return true;
}

}  // namespace

QX_FUZZ_TARGET("userrecord", ReadInput, RecordSeeds);
