// The transport's backend core on the simulated network: game datagrams a
// second through two cores (the host's send, the client's verification and
// report), clean and through 30% loss, unreliable one a frame and reliable
// ones each waiting for its acknowledgement; and one Verify of a fresh
// unreliable datagram from a known peer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "multiplayer/BackendInterface.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/event/BackendEvents.h"
#include "support/multiplayer/EndpointBackend.h"
#include "support/multiplayer/EventRecorder.h"
#include "support/multiplayer/RecordingEndpoint.h"
#include "support/multiplayer/SimSession.h"

namespace {

namespace ev = multiplayer::event;
using mptest::SimSession;

std::unique_ptr<SimSession> MakeSession(int lossPercent)
{
    SimSession::Options options;
    options.latencyMs = 10;
    // Loss alone: a jitter would reorder a frame's datagrams, and the core
    // drops an unreliable one older than one it took.
    const std::string text = "loss:" + std::to_string(lossPercent) + ",seed:12345";
    multiplayer::ImpairmentSettings::Parse(text, options.hostSends);
    multiplayer::ImpairmentSettings::Parse(text, options.clientSends);
    auto session = std::make_unique<SimSession>(options);
    session->Join();
    session->Host().reports.SetKeeping(false);
    session->Client().reports.SetKeeping(false);
    return session;
}

void Delivered(benchmark::State& state, SimSession& session)
{
    const double delivered = static_cast<double>(session.Client().reports.Count(ev::kBackendPeerDataReceivedEventId));
    state.counters["datagrams"] = benchmark::Counter(delivered, benchmark::Counter::kIsRate);
}

// Eight unreliable game datagrams of 64 bytes a frame.
void BM_UnreliableThroughCore(benchmark::State& state)
{
    auto session = MakeSession(static_cast<int>(state.range(0)));
    uint8_t payload[64] = {};
    auto& host = *session->Host().backend;
    const qx::String key = session->Host().peerKey;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            multiplayer::data::Packet packet(0x00, 1001, 0, 0, payload, sizeof(payload));
            host.SendData(packet, key);
        }
        session->Frame();
    }
    Delivered(state, *session);
}
BENCHMARK(BM_UnreliableThroughCore)->Arg(0)->Arg(30)->ArgName("loss")->Unit(benchmark::kMicrosecond);

// One reliable game datagram, sent and run frame by frame until acknowledged.
void BM_ReliableThroughCore(benchmark::State& state)
{
    auto session = MakeSession(static_cast<int>(state.range(0)));
    uint8_t payload[64] = {};
    auto& host = *session->Host().backend;
    const qx::String key = session->Host().peerKey;
    for (auto _ : state) {
        multiplayer::data::Packet packet(0x02, 1004, 0, 0, payload, sizeof(payload));
        host.SendData(packet, key);
        for (int frame = 0; frame < 1000; ++frame) {
            const auto* peer = host.FindPeerData(key);
            if (!peer || (!peer->inFlight && peer->sendQueue.empty()))
                break;
            session->Frame();
        }
    }
    Delivered(state, *session);
}
BENCHMARK(BM_ReliableThroughCore)->Arg(0)->Arg(30)->ArgName("loss")->Unit(benchmark::kMicrosecond);

// Verify of an unreliable game datagram with a fresh sequence from a known peer.
void BM_Verify(benchmark::State& state)
{
    mptest::RecordingEndpoint wire;
    mptest::EventRecorder reports;
    reports.SetKeeping(false);
    multiplayer::Settings settings;
    mptest::EndpointBackend backend(wire, settings, reports,
                                    boost::make_shared<multiplayer::Peer>(qx::String(), multiplayer::Peer::kLocal));
    uint64_t now = 1000000;
    backend.SetClock([&now] { return now; });
    backend.OnEvent(ev::CommandHostEvent());
    const qx::String key = L"10.0.0.2:5002";
    backend.SetPeerKnownToFrontend(key, true);
    uint8_t payload[64] = {};
    multiplayer::data::Packet packet(0x00, 1001, 0, 0, payload, sizeof(payload));
    uint32_t sequence = 0;
    for (auto _ : state) {
        packet.GetHeader().sequence = sequence++;
        benchmark::DoNotOptimize(backend.Verify(packet, key));
    }
}
BENCHMARK(BM_Verify)->Unit(benchmark::kNanosecond);

}  // namespace
