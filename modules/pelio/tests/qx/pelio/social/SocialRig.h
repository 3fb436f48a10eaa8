/*
 * Builds a social record and its backend over a given toolkit and puts its own members behind the
 * callbacks they use. Events, queued requests and cleared waits flow out into plain fields that
 * the tests read, and time flows in from the clock field. A queued request goes no further by
 * itself: a test answers it by calling the backend.
 */
#pragma once
// The social tests' rig: a social record over a toolkit, its queued
// backend requests and events collected, a fed clock and a temporary
// folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "qx/pelio/social/SocialBackend.h"
#include "qx/pelio/social/Social_Info.h"
#include "support/TempDir.h"

namespace qx {
namespace pelio {
namespace socialnet {
namespace testing {

struct SeenSocialEvent {
    int32_t event;
    int32_t requestId;
    // Tells a null payload from an empty one, which the copy below cannot show.
    bool hasPayload;
    SocialPayload payload;
};

struct QueuedSocialRequest {
    int32_t type;
    int32_t requestId;
    // The rig's clock when the request was queued, for checks of the spacing.
    double at;
};

class SocialRig {
public:
    explicit SocialRig(ISocialToolkit& toolkit)
    {
        SocialSettings settings;
        settings.tempFolder = dir.Path() + "/";
        // The callbacks hold this, so a rig must stay where it was built. The clock is read at
        // each call, so assigning the field moves time at once.
        settings.clock = [this] { return clock; };
        settings.sendEvent = [this](int32_t event, int32_t id, const SocialPayload* payload) {
            events.push_back(SeenSocialEvent{event, id, payload != nullptr, payload ? *payload : SocialPayload()});
        };
        settings.addState = [this](int32_t type, int32_t id) { queued.push_back(QueuedSocialRequest{type, id, clock}); };
        settings.clearResponsePending = [this] { ++pendingCleared; };
        settings.platform = "linux_pc";
        settings.gameVersion = "1.2";
        social.reset(new Social_Info(toolkit, settings));
        social->initSocial("1234567890");
        SocialBackendSettings backendSettings;
        backendSettings.serverAddress = "https://social.example";
        backendSettings.gameCode = "zarn";
        backendSettings.sellId = 12;
        backendSettings.installId = "install-1";
        backendSettings.userId = 99;
        backend.reset(new SocialBackend(*social, backendSettings));
    }

    std::vector<int32_t> QueuedTypes() const
    {
        std::vector<int32_t> types;
        for (const QueuedSocialRequest& request : queued)
            types.push_back(request.type);
        return types;
    }
    size_t CountEvents(int32_t event) const
    {
        size_t count = 0;
        for (const SeenSocialEvent& seen : events)
            count += seen.event == event ? 1 : 0;
        return count;
    }
    // The pointer goes into events and holds until that vector changes; it is null when no such
    // event was seen.
    const SeenSocialEvent* LastEvent(int32_t event) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->event == event)
                return &*it;
        }
        return nullptr;
    }

    qx::testsupport::TempDir dir;
    double clock = 1000.0;
    std::vector<SeenSocialEvent> events;
    std::vector<QueuedSocialRequest> queued;
    int pendingCleared = 0;
    // Declared after the lists its callbacks write to and before the backend built on it, so the
    // backend is destroyed first and the lists last.
    std::unique_ptr<Social_Info> social;
    std::unique_ptr<SocialBackend> backend;
};

}  // namespace testing
}  // namespace socialnet
}  // namespace pelio
}  // namespace qx
