#pragma once
// What the service library's tests share: a controller wired to the fake
// services over loopback HTTPS, trusting the tests' CA, with a fed clock,
// plenty of free space and the events it reports collected.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake-services/FakeServices.h"
#include "qx/pelio/OrvoMTX_Controller.h"
#include "support/TempDir.h"
#include "support/TestCertificates.h"

namespace qx {
namespace pelio {
namespace testing {

struct SeenEvent {
    int32_t event = 0;
    int32_t requestId = 0;
    bool hasPayload = false;
    std::string payload;
};

class ServiceRig {
public:
    explicit ServiceRig(support::ServerCertificate certificate = support::ServerCertificate::Localhost)
        : services(certificate)
    {
        support::TestCertificates::Get().WriteCaFile(dir.Path("ca.pem"));
        settings.caFile = dir.Path("ca.pem");
        settings.documentPath = dir.Path();
        settings.trackingAddress = services.Address("/tracking");
        settings.clock = [this] { return clock; };
        settings.freeSpaceMiB = [this] { return freeMiB; };
        settings.sendEvent = [this](int32_t event, int32_t requestId, const std::string* payload) {
            SeenEvent seen;
            seen.event = event;
            seen.requestId = requestId;
            seen.hasPayload = payload != nullptr;
            if (payload)
                seen.payload = *payload;
            events.push_back(seen);
        };
    }

    std::unique_ptr<OrvoMTX_Controller> MakeController()
    {
        std::unique_ptr<OrvoMTX_Controller> controller(new OrvoMTX_Controller(settings));
        controller->Start();
        controller->GetUserInfo().m_iHWID = 5;  // registered: no device registration in front
        controller->GetUserInfo().m_iAppSellId = 12;
        return controller;
    }

    // Ticks every 5 ms until `done` holds or `seconds` of real time passed.
    template <class Done>
    static bool RunUntil(OrvoMTX_Controller& controller, Done done, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            controller.Run();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // A GET of `path` of the fake services, queued with a reserved id.
    static QueuedRequest Get(OrvoMTX_Controller& controller, const std::string& url, int32_t type)
    {
        QueuedRequest request;
        request.fields["url"] = url;
        request.fields["currState"] = std::to_string(type);
        request.fields["requestId"] = std::to_string(controller.getNextRequestId());
        request.fields["moduleId"] = "0";
        request.fields["moduleState"] = "0";
        request.fields["requestType"] = "GET";
        request.headers["Content-Type"] = "application/json";
        return request;
    }

    size_t CountEvents(int32_t event) const
    {
        size_t count = 0;
        for (const SeenEvent& seen : events)
            count += seen.event == event ? 1 : 0;
        return count;
    }

    qx::testsupport::TempDir dir;
    support::FakeServices services;
    ControllerSettings settings;
    double clock = 1000.0;
    uint32_t freeMiB = 1024;
    std::vector<SeenEvent> events;
};

// One stored event of a session, type and priority.
inline Dictionary MakeEvent(const std::string& session, int type, int priority, const std::string& value = "v")
{
    Dictionary event;
    event["session"] = session;
    event["eventType"] = std::to_string(type);
    event["step"] = "1";
    event["priority"] = std::to_string(priority);
    event["eventKeyType01"] = "3";
    event["eventValue01"] = value;
    event["eventKeyType02"] = "0";
    event["eventValue02"] = "";
    event["timestamp"] = "2026-12-19 10:00:00";
    return event;
}

}  // namespace testing
}  // namespace pelio
}  // namespace qx
