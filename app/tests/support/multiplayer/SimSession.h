#pragma once
// Two backend cores joined over a SimNetwork, each device behind its own
// impairment shim (what it sends suffers its settings) and reading its own
// clock (the network's virtual clock plus an offset). Frame advances the
// network by one frame, delivering what falls due, then ticks both
// backends, as the connection managers' CommandTick does every frame; each
// backend pumps its shim from its tick.
//
// One thread (the test's).

#include <cstdint>
#include <memory>
#include <string>

#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/Settings.h"
#include "support/multiplayer/EndpointBackend.h"
#include "support/multiplayer/EventRecorder.h"
#include "support/multiplayer/SimNetwork.h"

namespace qx {
class MainThreadQueue;
}

namespace mptest {

class SimSession {
public:
    static constexpr const char* kHostAddress = "10.0.0.1:5001";
    static constexpr const char* kClientAddress = "10.0.0.2:5002";
    static constexpr uint32_t kFrameMs = 33;

    struct Options {
        multiplayer::ImpairmentSettings hostSends;
        multiplayer::ImpairmentSettings clientSends;
        // What each device receives suffers these too.
        multiplayer::ImpairmentSettings hostReceives;
        multiplayer::ImpairmentSettings clientReceives;
        uint32_t latencyMs = 0;
        int64_t hostClockOffsetMs = 0;
        int64_t clientClockOffsetMs = 0;
        // The client's datagrams go through this queue when given.
        qx::MainThreadQueue* clientQueue = nullptr;
        multiplayer::Settings settings;
    };

    struct Device {
        std::unique_ptr<multiplayer::ImpairedEndpoint> endpoint;
        EventRecorder reports;
        std::unique_ptr<EndpointBackend> backend;
        // The other device's key in this one's table.
        qx::String peerKey;
    };

    explicit SimSession(const Options& options);
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;
    ~SimSession();

    // The host hosts, the client browses, each reports the other to its
    // frontend, and both stop (the session proper).
    void Join();
    void Frame(uint32_t ms = kFrameMs);

    SimNetwork& Network() { return m_Network; }
    Device& Host() { return m_Host; }
    Device& Client() { return m_Client; }

private:
    void InternalMake(Device& device, const std::string& address, const std::string& peer,
                      const multiplayer::ImpairmentSettings& sends, const multiplayer::ImpairmentSettings& receives,
                      int64_t offset, qx::MainThreadQueue* queue, const multiplayer::Settings& settings);

    SimNetwork m_Network;
    Device m_Host;
    Device m_Client;
};

}  // namespace mptest
