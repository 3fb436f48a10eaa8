// The service library's reading of a finished transfer's answer: the
// body checked and trimmed into the answer's text, then, as an upload's
// answer, parsed for its result code. Whatever the bytes say: a body that
// is taken is valid UTF-8 with no white space at either end and is no
// longer than the body; an upload counts as accepted only with a JSON
// object whose "resultCode" is 0 or more; and a parsed answer written out
// again reads back to the same text.
//
// The input is one answer body; its first byte picks the status (2xx for
// even bytes, 4xx/5xx and 3xx for others).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/OrvoMTX_Network.h"
#include "qx/pelio/ServiceJson.h"

namespace {

using qx::pelio::IsValidUTF8;
using qx::pelio::JsonValue;
using qx::pelio::OrvoMTX_Controller;
using qx::pelio::OrvoMTX_Network;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "networkanswer: %s\n", what);
    std::abort();
}

qx::fuzz::Seeds AnswerSeeds()
{
    return {
        qx::fuzz::ToSeed(std::string("\x00", 1) + "{\"resultCode\":0}"),
        qx::fuzz::ToSeed(std::string("\x02", 1) + " \r\n{\"resultCode\":-5,\"tickers\":[{\"tickerId\":3}]}\n"),
        qx::fuzz::ToSeed(std::string("\x04", 1) + "{\"resultCode\":\"12\",\"title\":\"\\u00e9\\ud83d\\ude00\"}"),
        qx::fuzz::ToSeed(std::string("\x06", 1) + "<html><body>Sign in</body></html>"),
        qx::fuzz::ToSeed(std::string("\x08", 1) + "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"),
        qx::fuzz::ToSeed(std::string("\x0a", 1) + "{\"resultCode\":1e400}"),
        qx::fuzz::ToSeed(std::string("\x0c", 1) + "\xC3\x28 not text"),
        qx::fuzz::ToSeed(std::string("\x0e", 1) + std::string("\0{\"resultCode\":0}\0", 18)),
    };
}

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return false;
    const unsigned pick = data[0];
    const long status = (pick & 1) == 0 ? 200 + static_cast<long>(pick % 7) : (pick % 3 == 0 ? 302 : 400 + static_cast<long>(pick));
    const std::string body = qx::fuzz::ToText(data + 1, size - 1);

    std::string response;
    const bool taken = OrvoMTX_Network::ReadAnswerBody(status, body, response);
    Require(taken || response.empty(), "a refused body left text behind");
    if (!taken)
        return status >= 200 && status <= 299;
    Require(status >= 200 && status <= 299, "a body taken from a failed status");
    Require(IsValidUTF8(response), "a taken body that is not UTF-8");
    Require(response.size() <= body.size(), "a taken body longer than the bytes");
    // A NUL is no white space (a search of the C string would find its
    // terminator).
    const std::string space = " \t\r\n\v\f";
    Require(response.empty() ||
                (space.find(response.front()) == std::string::npos && space.find(response.back()) == std::string::npos),
            "a taken body not trimmed");

    int64_t resultCode = 0;
    const bool accepted = OrvoMTX_Controller::IsAcceptedUpload(response, resultCode);
    JsonValue parsed;
    const bool isJson = JsonValue::Parse(response, parsed, "fuzz");
    Require(!accepted || (isJson && parsed.IsObject()), "an upload accepted without a JSON object");
    Require(accepted == (resultCode >= 0), "acceptance and result code disagree");
    if (isJson) {
        const std::string written = parsed.Write();
        JsonValue again;
        Require(JsonValue::Parse(written, again, "fuzz"), "written JSON does not read back");
        Require(again.Write() == written, "written JSON reads back different");
    }
    return true;
}

}  // namespace

QX_FUZZ_TARGET("networkanswer", ReadInput, AnswerSeeds);
