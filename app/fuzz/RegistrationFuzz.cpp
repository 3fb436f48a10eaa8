// The service library's reading of its registration answers: the device
// registration (hardware, sell, product and page ids, the bundle id, the
// game code, the social application id and the conversion goal) and the
// user-id answer. Whatever the bytes say: an answer without a numeric
// result code is refused; every id taken is one (numbers in range, never
// the unassigned hardware id 9879; texts of letters, digits, "_" and "-"),
// so that a request completed with them gains no parameter or path.
//
// The input is one answer's body.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzTarget.h"
#include "qx/pelio/MTXLibrary.h"
#include "qx/pelio/OrvoMTX_Controller.h"
#include "qx/pelio/OrvoMTX_Records.h"

namespace {

using qx::pelio::JsonValue;
using qx::pelio::RegistrationAnswer;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "registration: %s\n", what);
    std::abort();
}

bool SafeOrEmpty(const std::string& text) { return text.empty() || qx::pelio::IsSafeServerId(text); }

qx::fuzz::Seeds AnswerSeeds()
{
    return {
        qx::fuzz::ToSeed("{\"resultCode\":0,\"hwId\":4711,\"sellId\":12,\"productId\":77,\"MGPId\":5,"
                         "\"bundleId\":\"com-example_zarn\",\"havrokGameCode\":\"ZRN\",\"socialnetAppId\":\"123\","
                         "\"conversionGoalId\":\"goal_1\"}"),
        qx::fuzz::ToSeed("{\"resultCode\":0,\"uid\":9001}"),
        qx::fuzz::ToSeed("{\"resultCode\":0,\"hwId\":9879,\"bundleId\":\"a&auid=x#\",\"uid\":-1}"),
        qx::fuzz::ToSeed("{\"resultCode\":\"0\",\"hwId\":\"4711\",\"uid\":2147483648,\"sellId\":-3}"),
        qx::fuzz::ToSeed("{\"resultCode\":-5}"),
    };
}

bool ReadInput(const uint8_t* data, size_t size)
{
    JsonValue body;
    int64_t resultCode = 0;
    if (!qx::pelio::ReadServiceAnswer(qx::fuzz::ToText(data, size), body, resultCode))
        return false;
    Require(resultCode >= INT32_MIN && resultCode <= INT32_MAX, "a result code out of range");
    const RegistrationAnswer answer = qx::pelio::ReadRegistrationAnswer(body);
    Require(!answer.hasHardwareId || (answer.hardwareId > 0 && answer.hardwareId != 9879), "a hardware id taken that is none");
    Require(!answer.hasUserId || answer.userId > 0, "a user id taken that is none");
    Require(!answer.hasSellId || answer.sellId >= 0, "a negative sell id taken");
    Require(!answer.hasProductId || answer.productId >= 0, "a negative product id taken");
    Require(!answer.hasPageId || answer.pageId >= 0, "a negative page id taken");
    Require(SafeOrEmpty(answer.bundleId) && SafeOrEmpty(answer.gameCode) && SafeOrEmpty(answer.socialAppId) &&
                SafeOrEmpty(answer.conversionGoalId),
            "a text id taken with other characters");

    // What the ids do to a request: the placeholders become digits, and the
    // address keeps its parameters.
    const std::string url = "https://h/p?hwId=0&apiVer=1.0.1&uid=0&sellId=0&language=en";
    const std::string completed = qx::pelio::OrvoMTX_Controller::CompleteURL(
        url, answer.hasUserId ? answer.userId : 0, answer.hasHardwareId ? answer.hardwareId : 0,
        answer.hasSellId ? answer.sellId : 0);
    size_t separators = 0;
    for (const char c : completed) {
        separators += c == '&' || c == '?' || c == '#' || c == '/' ? 1 : 0;
        Require(c > ' ' && c < 127, "a completed address with a blank or a byte outside ASCII");
    }
    Require(separators == 8, "a completed address gained a parameter or a path");
    if (!answer.conversionGoalId.empty()) {
        const std::string ping =
            qx::pelio::OrvoMTX_ConversionTracking::BuildURL("ads.example.invalid", answer.conversionGoalId, "d-1");
        Require(!ping.empty() && ping.find('#') == std::string::npos, "a conversion address refused or split");
    }
    return true;
}

}  // namespace

QX_FUZZ_TARGET("registration", ReadInput, AnswerSeeds);
