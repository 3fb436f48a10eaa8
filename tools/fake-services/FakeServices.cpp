/*
 * Wraps one loopback HTTPS server and sets the answer for each path. The constructor gives the
 * JSON routes resultCode 0 and the remaining paths a short fixed body, so a test needs to change
 * only the paths it is about, through Answer or Make. Both of these end in the server's Serve, and
 * the logged requests are read back from the same server.
 */
#include "fake-services/FakeServices.h"

namespace support {

namespace {

LoopbackHttpsServer::Options WithCertificate(ServerCertificate certificate)
{
    LoopbackHttpsServer::Options options;
    options.certificate = certificate;
    return options;
}

// members is pasted in as it stands, so it has to be valid JSON: code 0 with "uid":5 gives
// {"resultCode":0,"uid":5}. Empty members add no comma, which would break the object.
std::string ResultBody(int resultCode, const std::string& members)
{
    std::string body = "{\"resultCode\":" + std::to_string(resultCode);
    if (!members.empty())
        body += "," + members;
    return body + "}";
}

}  // namespace

const std::vector<std::string>& FakeServices::Routes()
{
    static const std::vector<std::string> routes = {
        "/main/user/api/iphone/getUid",          "/main/director/api/iphone/getIdByBundle",
        "/main/m2u/api/iphone/storePushToken",   "/main/m2u/api/core/getBanner",
        "/main/m2u/api/core/getTickers",         "/main/m2u/api/core/getMessage",
        "/main/m2u/api/core/clearFeeds",         "/tracking/tracking/api/core/logEvent",
        "/tracking/tracking/api/core/getSellIdStatus",
    };
    return routes;
}

FakeServices::FakeServices(ServerCertificate certificate) : m_Server(WithCertificate(certificate))
{
    for (const std::string& route : Routes())
        Answer(route, 0);
    m_Server.Serve("/social/users", HttpsReply::Ok("<Resources></Resources>"));
    m_Server.Serve("/mgp/index.html", HttpsReply::Ok("<html><body>games</body></html>"));
    m_Server.Serve("/ad/conversion", HttpsReply::Ok(""));
    // The install conversion ping, at the root of its host.
    m_Server.Serve("/handleConversion", HttpsReply::Ok("OK"));
}

std::string FakeServices::Address(const std::string& prefix) const
{
    // The prefix is appended unchanged, so it brings its own leading slash; an empty one gives the
    // server's root without a closing slash.
    return "https://127.0.0.1:" + std::to_string(m_Server.Port()) + prefix;
}

void FakeServices::Answer(const std::string& path, int resultCode, const std::string& members)
{
    HttpsReply reply = HttpsReply::Ok(ResultBody(resultCode, members));
    reply.headers.emplace_back("Content-Type", "application/json");
    m_Server.Serve(path, reply);
}

void FakeServices::Make(const std::string& path, Hostile hostile)
{
    // The redirects and the 404 and 500 answers carry this success body too, so a client that
    // reads the body without looking at the status would take them for a good answer.
    const std::string json = ResultBody(0, std::string());
    HttpsReply reply;
    switch (hostile) {
    case Hostile::Silence: reply = HttpsReply::Hostile(HttpsReply::Mode::Silent); break;
    case Hostile::Trickle:
        // 16 bytes of JSON and 64 spaces make 80 bytes, about 16 s at 200 ms a byte. Spaces after
        // the object keep the body valid JSON.
        reply = HttpsReply::Hostile(HttpsReply::Mode::Trickle, json + std::string(64, ' '));
        reply.trickleMs = 200;
        break;
    case Hostile::Huge: reply = HttpsReply::Hostile(HttpsReply::Mode::LargeBody); break;
    case Hostile::LyingLength: reply = HttpsReply::Hostile(HttpsReply::Mode::HugeContentLength, json); break;
    case Hostile::Reset: reply = HttpsReply::Hostile(HttpsReply::Mode::ResetMidBody, json); break;
    case Hostile::RedirectToHttp:
        reply = HttpsReply::Status(302, json);
        reply.headers.emplace_back("Location", "http://127.0.0.1:" + std::to_string(m_Server.Port()) + path);
        break;
    case Hostile::RedirectOtherHost:
        reply = HttpsReply::Status(302, json);
        // The .invalid domain is reserved and does not resolve, so a client that follows the
        // redirect reaches no real host.
        reply.headers.emplace_back("Location", "https://other-host.example.invalid" + path);
        break;
    case Hostile::Status500: reply = HttpsReply::Status(500, json); break;
    case Hostile::Status404: reply = HttpsReply::Status(404, json); break;
    case Hostile::Portal:
        reply = HttpsReply::Ok("<html><head><title>Sign in to the network</title></head><body>Log in</body></html>");
        reply.headers.emplace_back("Content-Type", "text/html");
        break;
    case Hostile::Empty200: reply = HttpsReply::Ok(std::string()); break;
    }
    m_Server.Serve(path, reply);
}

bool FakeServices::AllAskedForJson() const
{
    // The value has to match exactly, so "application/json; charset=utf-8" gives false. With no
    // request logged the result is true, so a test has to check separately that requests came.
    for (const LoggedRequest& request : m_Server.Requests()) {
        if (request.Header("Content-Type") != "application/json")
            return false;
    }
    return true;
}

}  // namespace support
