#pragma once
// What the more-games tests share: the fake services with the more-games
// routes, a bundle and a temporary folder, a fed clock, and what the page
// records, opens and tells its host.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "fake-services/FakeServices.h"
#include "fake-services/MoreGamesRoutes.h"
#include "qx/pelio/mgp/MGPController.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace qx {
namespace pelio {
namespace mgptesting {

struct LoggedMgpEvent {
    int32_t event;
    int32_t key1;
    std::string value1;
    int32_t key2;
    std::string value2;
};

// UTF-16LE with its byte-order mark.
inline std::string Utf16(const std::string& ascii)
{
    std::string out("\xFF\xFE", 2);
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class MgpRig {
public:
    MgpRig() : routes(services)
    {
        support::TestCertificates::Get().WriteCaFile(dir.Path("ca.pem"));
        dir.MakeDirectory("bundle");
        dir.MakeDirectory("tmp");
        settings.caFile = dir.Path("ca.pem");
        settings.bundleFolder = dir.Path("bundle");
        settings.tempFolder = dir.Path("tmp") + "/";
        settings.serverAddress = services.Address("/mgp");
        settings.installId = "install-7f3a";
        settings.clock = [this] { return clock; };
        settings.networkType = [this] { return network; };
        settings.logEvent = [this](int32_t e, int32_t k1, const std::string& v1, int32_t k2, const std::string& v2) {
            logged.push_back(LoggedMgpEvent{e, k1, v1, k2, v2});
        };
        settings.postEvents = [this] { ++posts; };
        settings.openLink = [this](const std::string& link) { opened.push_back(link); };
    }

    void WriteBundle()
    {
        dir.WriteFile("bundle/mgpconfig.plist",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>StringsFile</key><string>mgpstrings.json</string></dict></plist>\n");
        dir.WriteFile("bundle/mgpstrings.json",
                      Utf16("{\"strings\":[{\"fr\":[{\"AlertButStr\":\"OK\",\"MoreStr\":\"Plus de\"}]},"
                            "{\"en\":[{\"AlertButStr\":\"OK\",\"AlertMsgStr\":\"No network\","
                            "\"ServerErrMsg\":\"Server error\",\"StaticPage\":\"mgpstatic.html\","
                            "\"MoreStr\":\"More\",\"GamesStr\":\"Games\"}]}]}"));
        dir.WriteFile("bundle/mgpstatic.html", "<html><body>static games</body></html>");
    }

    void Attach(MGPModule& module)
    {
        module.MTXMGP_RegisterHandler([this](int32_t event, int32_t requestId, void* payload) {
            hostEvents.push_back(event);
            EXPECT_EQ(0, requestId);
            EXPECT_EQ(nullptr, payload);
        });
    }

    // Ticks the module (the clock moving 50 ms a tick) until `done` or
    // `seconds` of real time.
    template <class Done>
    bool Pump(MGPModule& module, Done done, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            clock += 0.05;
            module.Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    size_t CountLogged(int32_t event) const
    {
        size_t count = 0;
        for (const LoggedMgpEvent& e : logged)
            count += e.event == event ? 1 : 0;
        return count;
    }

    qx::testsupport::TempDir dir;
    support::FakeServices services;
    support::MoreGamesRoutes routes;
    MgpSettings settings;
    double clock = 100.0;
    std::string network = "W";
    std::vector<LoggedMgpEvent> logged;
    std::vector<std::string> opened;
    std::vector<int32_t> hostEvents;
    int posts = 0;
};

}  // namespace mgptesting
}  // namespace pelio
}  // namespace qx
