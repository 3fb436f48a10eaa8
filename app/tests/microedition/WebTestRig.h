#pragma once
// The web tests' rig: the transfer handles started once for the process,
// trusting the loopback server's test CA, and quick ways to describe and
// perform a request. Each rig applies its own settings (time-outs, body
// cap) and puts the defaults back when it goes.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "microedition/CppObjCInterop.h"
#include "microedition/CurlEasySingleton.h"
#include "microedition/HTTPDataRequest.h"
#include "microedition/HTTPQueryBuilder.h"
#include "microedition/HTTPRequestDescription.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace webtest {

using Fields = std::vector<std::pair<std::string, std::string>>;

inline midp::SafeReferenceCountedPointer<midp::String> Text(const std::string& utf8)
{
    return midp::String::FromUTF8(utf8);
}

// The CA file of the process: written once, kept until the process ends.
inline const std::string& CaFile()
{
    static const std::string* path = [] {
        static qx::testsupport::TempDir dir;
        const std::string file = dir.Path("test-ca.pem");
        EXPECT_TRUE(support::TestCertificates::Get().WriteCaFile(file));
        return new std::string(file);
    }();
    return *path;
}

// Settings that trust the test CA, with time-outs short enough for tests.
inline midp::HTTPSettings TestSettings()
{
    midp::HTTPSettings settings;
    settings.caFile = CaFile();
    settings.connectTimeoutMs = 5000;
    settings.lowSpeedSeconds = 10;
    return settings;
}

class WebTestRig {
public:
    explicit WebTestRig(const midp::HTTPSettings& settings = TestSettings())
    {
        EXPECT_TRUE(general::http::CurlEasySingleton::StartUp(settings));
        general::http::CurlEasySingleton::SetSettings(settings);
    }
    ~WebTestRig() { general::http::CurlEasySingleton::SetSettings(TestSettings()); }
    WebTestRig(const WebTestRig&) = delete;
    WebTestRig& operator=(const WebTestRig&) = delete;
};

inline midp::HTTPRequestDescription Describe(const std::string& url, const Fields& parameters = Fields(),
                                             const Fields& headers = Fields())
{
    midp::HTTPRequestDescription description;
    description.SetBaseURL(Text(url));
    midp::HTTPQueryBuilder builder;
    for (const auto& p : parameters)
        builder.AddValue(Text(p.first), Text(p.second));
    for (const auto& h : headers)
        description.AddHeader(Text(h.first), Text(h.second));
    description.SetQuery(builder);
    return description;
}

inline midp::HTTPRequestDescription DescribePost(const std::string& url, const std::string& body)
{
    midp::HTTPRequestDescription description = Describe(url);
    description.SetRequestBody(Text(body));
    description.SetMethod(midp::HTTPRequestDescription::POST);
    return description;
}

struct Outcome {
    int status = 0;  // the request's
    CURLcode failure = CURLE_OK;
    int httpStatus = 0;
    std::string body;
};

inline Outcome Perform(const midp::HTTPRequestDescription& description)
{
    midp::HTTPDataRequest request(description, general::http::CurlEasySingleton::GetInstance());
    request.Start();
    Outcome outcome;
    outcome.status = request.GetStatus();
    outcome.failure = request.GetFailureCode();
    outcome.httpStatus = request.GetHTTPStatus();
    outcome.body.assign(request.GetData().begin(), request.GetData().end());
    return outcome;
}

}  // namespace webtest
