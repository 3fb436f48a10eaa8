// One end of a two-player Wi-Fi session in a process of its own, for the
// two-process test (scripts/tests/wifi-two-process.sh): it hosts or
// browses on the loopback, joins (join request, then accept) and then
// sends its count of reliable game datagrams while taking the other's,
// over the real UDP sockets made worse by the impairment shim. It prints
// one summary line and exits 0 when it received every datagram of the
// other end, whole and in order, and the other end acknowledged all of its
// own; 2 when its time ran out, 1 for bad arguments.
//
//   wifi_peer --role host|client --discovery-port N [--name TEXT]
//             [--impair "loss:30,jitter:80,dup:5,seed:7"] [--count 200]
//             [--timeout-ms 90000]
//
// Two more roles show the local service discovery alone, printing each
// step with the machine's monotonic clock in milliseconds ("at=MS"):
//   --role announce: publishes --name for --timeout-ms, then says goodbye
//                    (prints "published NAME" and "stopped");
//   --role watch:    browses for --timeout-ms, restarting once at
//                    --restart-at-ms (prints "found NAME ADDRESS",
//                    "lost NAME", "restart"). An address it was handed
//                    stays known until its host is lost, as the backend
//                    keeps it mapped.
//
// Traffic stays on the loopback: the interface is "lo", and a host found
// at an address outside 127.0.0.0/8 is never joined.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/Peer.h"
#include "multiplayer/Settings.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/wifi/Interface.h"
#include "multiplayer/wifi/LanDiscovery.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/IEventListener.h"
#include "qx/Platform.h"

namespace {

namespace ev = multiplayer::event;

constexpr int32_t kGameType = 1001;
constexpr uint32_t kFnvOffset = 2166136261u;

uint32_t Fnv(uint32_t hash, const uint8_t* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// The payload of datagram `index` from the end of this role: the index,
// the role's mark and a filler that depends on both.
std::vector<uint8_t> Payload(uint32_t index, char role)
{
    std::vector<uint8_t> bytes(4 + 1 + 27);
    std::memcpy(bytes.data(), &index, 4);
    bytes[4] = static_cast<uint8_t>(role);
    for (size_t i = 5; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(index * 31 + i * 7 + role);
    return bytes;
}

class Queue : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        events.push_back(event.Clone());
        return true;
    }
    std::deque<boost::shared_ptr<qx::Event>> events;
};

struct Arguments {
    std::string role;
    int discoveryPort = 0;
    std::string name;
    std::string impair;
    int count = 200;
    int timeoutMs = 90000;
    int restartAtMs = 0;
};

bool ParseArguments(int argc, char** argv, Arguments& a)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--role")
            a.role = value;
        else if (key == "--discovery-port")
            a.discoveryPort = std::atoi(value.c_str());
        else if (key == "--name")
            a.name = value;
        else if (key == "--impair")
            a.impair = value;
        else if (key == "--count")
            a.count = std::atoi(value.c_str());
        else if (key == "--timeout-ms")
            a.timeoutMs = std::atoi(value.c_str());
        else if (key == "--restart-at-ms")
            a.restartAtMs = std::atoi(value.c_str());
        else
            return false;
    }
    const bool role = a.role == "host" || a.role == "client" || a.role == "announce" || a.role == "watch";
    return role && a.discoveryPort > 0 && a.discoveryPort < 65536 &&
           a.count > 0 && a.count <= 100000 && a.timeoutMs > 0 && a.timeoutMs <= 600000;
}

uint64_t MonotonicMs()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Discovery's owner for the two discovery roles: prints what it is told.
class PrintingOwner : public multiplayer::wifi::DiscoveryOwner {
public:
    explicit PrintingOwner(int port) : m_Port(port) {}
    bool OpenSessionSocket() override { return true; }
    int GetSessionPort() const override { return m_Port; }
    void AddHostUnconfirmed(const multiplayer::wifi::SocketAddress& address, const qx::String& name) override
    {
        m_Known[qx::StringToStdString(name)] = address;
        std::printf("found %s %s at=%llu\n", qx::StringToStdString(name).c_str(),
                    multiplayer::wifi::ToText(address).c_str(), static_cast<unsigned long long>(MonotonicMs()));
        std::fflush(stdout);
    }
    void RemoveHostUnconfirmed(const qx::String& name) override
    {
        m_Known.erase(qx::StringToStdString(name));
        std::printf("lost %s at=%llu\n", qx::StringToStdString(name).c_str(),
                    static_cast<unsigned long long>(MonotonicMs()));
        std::fflush(stdout);
    }
    bool IsAddressFound(const multiplayer::wifi::SocketAddress& address) const override
    {
        for (const auto& known : m_Known)
            if (known.second == address)
                return true;
        return false;
    }
    void OnDiscoveryError(const multiplayer::event::ErrorEvent& error) override
    {
        std::printf("error %d/%d at=%llu\n", error.GetCode(), error.GetType(),
                    static_cast<unsigned long long>(MonotonicMs()));
        std::fflush(stdout);
    }

private:
    int m_Port;
    std::map<std::string, multiplayer::wifi::SocketAddress> m_Known;
};

// The discovery roles: announce or watch for the time given.
int RunDiscovery(const Arguments& args)
{
    qx::MainThreadQueue mainThread;
    multiplayer::wifi::LanDiscovery::Options options = multiplayer::wifi::LanDiscovery::DefaultOptions(
        [&mainThread](const boost::function<void()>& work) { return mainThread.Post(work); });
    options.interfaceName = "lo";
    options.discoveryPort = args.discoveryPort;
    options.instanceName = args.name.empty() ? "Player" : args.name;
    options.clock = &MonotonicMs;
    const bool announce = args.role == "announce";
    // A session port of the process's own: its id, in the dynamic range.
    PrintingOwner owner(40000 + static_cast<int>(getpid() % 20000));
    multiplayer::wifi::LanDiscovery discovery(owner, announce, multiplayer::Settings::kDefaultGameID, options);
    if (announce) {
        discovery.StartHost();
        std::printf("published %s at=%llu\n", discovery.GetPublishedName().c_str(),
                    static_cast<unsigned long long>(MonotonicMs()));
    } else {
        discovery.StartBrowser();
    }
    std::fflush(stdout);
    const uint64_t start = MonotonicMs();
    std::string published = discovery.GetPublishedName();
    bool restarted = false;
    for (uint64_t loops = 0; loops < 10000000 && MonotonicMs() - start < static_cast<uint64_t>(args.timeoutMs);
         ++loops) {
        mainThread.RunNextFor(10);
        mainThread.RunPending();
        discovery.Tick();
        if (announce && discovery.GetPublishedName() != published) {
            published = discovery.GetPublishedName();
            std::printf("published %s at=%llu\n", published.c_str(), static_cast<unsigned long long>(MonotonicMs()));
            std::fflush(stdout);
        }
        if (!announce && !restarted && args.restartAtMs > 0 &&
            MonotonicMs() - start >= static_cast<uint64_t>(args.restartAtMs)) {
            restarted = true;
            std::printf("restart at=%llu\n", static_cast<unsigned long long>(MonotonicMs()));
            discovery.RestartBrowser();
        }
    }
    if (announce)
        discovery.StopHost();
    else
        discovery.StopBrowser();
    std::printf("stopped at=%llu\n", static_cast<unsigned long long>(MonotonicMs()));
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Arguments args;
    if ((argc - 1) % 2 != 0 || !ParseArguments(argc, argv, args)) {
        std::fprintf(stderr,
                     "usage: wifi_peer --role host|client --discovery-port N [--name TEXT] [--impair TEXT] "
                     "[--count N] [--timeout-ms N]\n");
        return 1;
    }
    if (args.role == "announce" || args.role == "watch")
        return RunDiscovery(args);
    const bool host = args.role == "host";
    const char mark = host ? 'H' : 'C';
    multiplayer::ImpairmentSettings impairment;
    if (!multiplayer::ImpairmentSettings::Parse(args.impair, impairment)) {
        std::fprintf(stderr, "wifi_peer: bad impairment \"%s\"\n", args.impair.c_str());
        return 1;
    }

    qx::MainThreadQueue mainThread;
    qx::Platform& platform = qx::Platform::GetPlatform();
    auto now = [&platform] { return platform.GetTime(); };

    multiplayer::Settings settings;
    // Quicker than the game's: many resends a round trip, and a lost
    // details answer asked again within a second.
    settings.SetResendReliableInterval(20);
    settings.SetRenewBrowseInterval(1000);
    boost::shared_ptr<multiplayer::Peer> local =
        boost::make_shared<multiplayer::Peer>(qx::String(), multiplayer::Peer::kLocal | multiplayer::Peer::kMember);
    const std::string shownName = args.name.empty() ? args.role : args.name;
    local->SetDisplayName(multiplayer::data::NetworkString(qx::StringFromStdString(shownName)));
    local->SetMultiplayerVersion(1);
    boost::shared_ptr<multiplayer::data::SessionInfo> info = boost::make_shared<multiplayer::data::SessionInfo>(0, 2);
    info->SetNumberField(0, host ? 1200u : 0u);
    info->SetNumberField(1, host ? 3400u : 0u);
    local->SetSessionInfo(info);

    multiplayer::wifi::Interface::Options options = multiplayer::wifi::Interface::DefaultOptions(
        [&mainThread](const boost::function<void()>& work) { return mainThread.Post(work); });
    options.interfaceName = "lo";
    options.discovery.interfaceName = "lo";
    options.discovery.discoveryPort = args.discoveryPort;
    options.discovery.instanceName = args.name.empty() ? args.role : args.name;
    options.discovery.clock = now;
    multiplayer::ImpairedEndpoint* impaired = nullptr;
    options.wrap = [&impaired, impairment](multiplayer::DatagramEndpoint& socket) {
        std::unique_ptr<multiplayer::ImpairedEndpoint> shim(
            new multiplayer::ImpairedEndpoint(socket, impairment, multiplayer::ImpairmentSettings()));
        impaired = shim.get();
        return std::unique_ptr<multiplayer::DatagramEndpoint>(shim.release());
    };

    Queue reports;
    multiplayer::wifi::Interface backend(settings, reports, local, options);
    backend.SetPump([&impaired](uint64_t at) {
        if (impaired)
            impaired->Pump(at);
    });
    backend.OnEvent(host ? static_cast<const qx::Event&>(ev::CommandHostEvent())
                         : static_cast<const qx::Event&>(ev::CommandBrowseEvent()));

    qx::String peerKey;
    bool connected = false, asked = false;
    int sent = 0, received = 0;
    uint32_t sentHash = kFnvOffset, receivedHash = kFnvOffset;
    bool inOrder = true;
    const uint64_t start = now();
    uint64_t lastTick = start, doneAt = 0;
    int result = 2;
    for (uint64_t loops = 0; loops < 10000000; ++loops) {
        const uint64_t t = now();
        if (t - start > static_cast<uint64_t>(args.timeoutMs))
            break;
        mainThread.RunNextFor(5);
        mainThread.RunPending();
        if (t - lastTick >= 10) {
            lastTick = t;
            backend.OnEvent(ev::CommandTickEvent());
        }
        while (!reports.events.empty()) {
            boost::shared_ptr<qx::Event> e = reports.events.front();
            reports.events.pop_front();
            if (const auto* add = dynamic_cast<const ev::BackendPeerAddEvent*>(e.get())) {
                multiplayer::wifi::SocketAddress address;
                if (!host && !asked && multiplayer::wifi::ParseAddressText(add->GetKey(), address) &&
                    address.IsLoopback()) {
                    asked = true;
                    peerKey = add->GetKey();
                    backend.OnEvent(ev::BackendPeerConnectRequestEvent(peerKey));
                }
            } else if (const auto* request = dynamic_cast<const ev::BackendPeerConnectRequestEvent*>(e.get())) {
                if (host && !connected) {
                    connected = true;
                    peerKey = request->GetKey();
                    backend.OnEvent(ev::BackendPeerConnectAcceptEvent(peerKey));
                    backend.OnEvent(ev::CommandStopEvent());
                }
            } else if (const auto* accept = dynamic_cast<const ev::BackendPeerConnectAcceptEvent*>(e.get())) {
                if (!host && accept->GetKey() == peerKey)
                    connected = true;
            } else if (const auto* data = dynamic_cast<const ev::DataReceivedEvent*>(e.get())) {
                const multiplayer::data::Packet& packet = *data->GetPacket();
                if (data->GetKey() != peerKey || packet.GetType() != kGameType)
                    continue;
                const std::vector<uint8_t> expected = Payload(static_cast<uint32_t>(received), host ? 'C' : 'H');
                if (packet.GetPayloadLength() != expected.size() ||
                    std::memcmp(packet.GetPayload(), expected.data(), expected.size()) != 0)
                    inOrder = false;
                receivedHash = Fnv(receivedHash, packet.GetPayload(), packet.GetPayloadLength());
                ++received;
            } else if (const auto* error = dynamic_cast<const ev::ErrorEvent*>(e.get())) {
                std::fprintf(stderr, "wifi_peer %s: error %d (type %d)\n", args.role.c_str(), error->GetCode(),
                             error->GetType());
            }
        }
        // One game datagram queued at a time: the next when the last is
        // acknowledged.
        if (connected && sent < args.count && !backend.IsResendPending()) {
            const std::vector<uint8_t> payload = Payload(static_cast<uint32_t>(sent), mark);
            boost::shared_ptr<multiplayer::data::Packet> packet = boost::make_shared<multiplayer::data::Packet>(
                multiplayer::data::Header::kReliable, kGameType, 0, 0, payload.data(), payload.size());
            backend.OnEvent(ev::DataReceivedEvent(peerKey, packet));
            sentHash = Fnv(sentHash, payload.data(), payload.size());
            ++sent;
        }
        const multiplayer::BackendInterface::PeerData* peer = backend.FindPeerData(peerKey);
        const bool allAcknowledged =
            sent == args.count && peer && !peer->inFlight && peer->sendQueue.empty();
        if (!doneAt && received >= args.count && allAcknowledged)
            doneAt = t;
        // Lingers, answering the other end's resends, then quits.
        if (doneAt && t - doneAt > 2000) {
            result = inOrder && received == args.count ? 0 : 3;
            break;
        }
    }
    if (result != 0) {
        // What was still outstanding, for the log of a failed run.
        for (const auto& entry : backend.GetPeerTable())
            std::fprintf(stderr, "wifi_peer %s: peer %s in flight %d, %zu queued, known %d, level %d\n",
                         args.role.c_str(), qx::StringToStdString(entry.first).c_str(),
                         entry.second.inFlight ? entry.second.inFlight->GetType() : 0, entry.second.sendQueue.size(),
                         entry.second.knownToFrontend ? 1 : 0, entry.second.status.GetLevel());
        std::fprintf(stderr, "wifi_peer %s: state %d, resend pending %d\n", args.role.c_str(), backend.GetState(),
                     backend.IsResendPending() ? 1 : 0);
    }
    backend.OnEvent(ev::CommandQuitEvent());
    std::printf("WIFIPEER role=%s connected=%d sent=%d received=%d in_order=%d sent_hash=%08x received_hash=%08x "
                "key=%s result=%d\n",
                args.role.c_str(), connected ? 1 : 0, sent, received, inOrder ? 1 : 0, sentHash, receivedHash,
                qx::StringToStdString(peerKey).c_str(), result);
    std::fflush(stdout);
    return result;
}
