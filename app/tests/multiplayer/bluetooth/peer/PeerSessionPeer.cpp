// One side of a two-player session over the local peer sessions, for the
// two-process test (scripts/tests/peer-session-two-process.sh): the host
// accepts the first client that asks, the client joins the first host it
// sees; then each sends the other --count reliable game datagrams (type
// 1004: the index and seeded bytes) and checks that the other's arrive
// whole, once each and in order. The client leaves once it has the host's
// and its own were acknowledged; the host ends when the client has left.
// Each side prints "sent <digest>" and "received <digest>" (FNV-1a over
// the payloads in order) for the script to compare.
//
//   peer-session-peer --role host|client --runtime DIR [--count N]
//                     [--impair TEXT] [--seed N] [--timeout-ms MS]
//
// Every loop is bounded: at most --timeout-ms (30000 by default) of turns
// of at most 5 ms each, and a count of turns besides.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ImpairedEndpoint.h"
#include "multiplayer/Peer.h"
#include "multiplayer/Settings.h"
#include "multiplayer/bluetooth/Interface.h"
#include "multiplayer/bluetooth/MainThreadPoster.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "platform/linux/qx/MainThreadQueue.h"

namespace {

// The same codes as in the usage text. They must not be negative, because ParseOptions and the
// loop in main use -1 for "no result yet".
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitSessionError = 3;
constexpr int kExitTimedOut = 4;
constexpr int kExitDisagreement = 5;

constexpr int32_t kGameType = 1004;
constexpr int kTickMs = 5;
// At 5 ms a turn this would be 10000 s, far beyond the longest timeout of 600 s. It bounds a run
// whose turns keep ending early.
constexpr uint64_t kMaxTurns = 2000000;

// The defaults here are repeated in the usage text and must be changed in both. A role and a
// runtime folder have no usable default, so ParseOptions insists on them.
struct Options {
    bool host = false;
    std::string runtime;
    int count = 200;
    std::string impair;
    uint64_t seed = 1;
    int timeoutMs = 30000;
};

void Usage(std::ostream& out)
{
    out << "usage: peer-session-peer --role host|client --runtime DIR [--count N] [--impair TEXT]\n"
           "                         [--seed N] [--timeout-ms MS]\n"
           "  --role        host: accept the first client; client: join the first host\n"
           "  --runtime     the runtime folder that holds the session folder\n"
           "  --count       reliable datagrams each side sends (1 to 100000, default 200)\n"
           "  --impair      impairment of this side's outgoing datagrams (loss:30,jitter:80,...)\n"
           "  --seed        seed of the payload bytes (default 1)\n"
           "  --timeout-ms  the longest the run may take (1 to 600000, default 30000)\n"
           "exit: 0 agreed, 2 bad arguments, 3 session error, 4 timed out, 5 disagreement\n";
}

// Accepts a whole decimal number within low and high, both included. The value is written even
// when the result is false, so callers use it only on true.
bool ReadNumber(const char* text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    value = std::strtoll(text, &end, 10);
    // end equal to text means no digits were read, and a character left at end rejects text such
    // as "12x".
    return errno == 0 && end && end != text && *end == '\0' && value >= low && value <= high;
}

// Returns -1 when the run should go on, otherwise the exit code to leave with, which is 0 for
// --help.
int ParseOptions(int argc, char** argv, Options& options)
{
    bool haveRole = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help") {
            Usage(std::cout);
            return kExitOk;
        }
        // Past --help each option takes a value, so a last word without one is refused here, known
        // or not.
        if (i + 1 >= argc) {
            std::cerr << "peer-session-peer: " << arg << " needs a value (or is unknown)\n";
            return kExitUsage;
        }
        const char* value = argv[++i];
        long long number = 0;
        // The value is tested together with the name, so a known option with a bad value, such as
        // --count 0, falls through to the "bad argument" branch.
        if (arg == "--role" && (std::strcmp(value, "host") == 0 || std::strcmp(value, "client") == 0)) {
            options.host = std::strcmp(value, "host") == 0;
            haveRole = true;
        } else if (arg == "--runtime") {
            options.runtime = value;
        } else if (arg == "--count" && ReadNumber(value, 1, 100000, number)) {
            options.count = static_cast<int>(number);
        } else if (arg == "--impair") {
            options.impair = value;
        } else if (arg == "--seed" && ReadNumber(value, 0, INT64_MAX, number)) {
            options.seed = static_cast<uint64_t>(number);
        } else if (arg == "--timeout-ms" && ReadNumber(value, 1, 600000, number)) {
            options.timeoutMs = static_cast<int>(number);
        } else {
            std::cerr << "peer-session-peer: bad argument " << arg << " " << value << "\n";
            return kExitUsage;
        }
    }
    if (!haveRole || options.runtime.empty() || options.runtime[0] != '/') {
        std::cerr << "peer-session-peer: --role and an absolute --runtime are needed\n";
        Usage(std::cerr);
        return kExitUsage;
    }
    return -1;
}

// Also handed to the backend and the impaired endpoint as their clock, so their times and the
// loop's timeout can be compared. It does not jump when the wall clock is set.
uint64_t SteadyMs()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// The payload of datagram `index`: the index, then 12 bytes of a seeded
// sequence, so both sides can check what the other meant to send.
std::vector<uint8_t> Payload(uint64_t seed, uint32_t index)
{
    std::vector<uint8_t> bytes(16);
    // The index is copied in the machine's own byte order, which suits two processes on one
    // machine.
    std::memcpy(bytes.data(), &index, 4);
    // The + 1 keeps seed 0 with index 0 from starting at zero, where the shift and multiply below
    // would stay, giving twelve zero bytes.
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + index + 1;
    for (size_t i = 4; i < bytes.size(); ++i) {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        // Takes the top byte, because a multiplication carries changes upwards and the high bits
        // depend on the most input.
        bytes[i] = static_cast<uint8_t>(x >> 56);
    }
    return bytes;
}

// Carries on from the digest passed in, so one value covers a run of payloads, and the same
// payloads in another order give a different one.
void Digest(uint64_t& digest, const uint8_t* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        digest ^= bytes[i];
        digest *= 0x100000001B3ull;
    }
}

// The reports, kept as the connection manager's queue keeps them and
// handled after each turn, never inside the backend's calls.
struct Inbox : qx::IEventListener {
    bool OnEvent(const qx::Event& event) override
    {
        // The event is only lent for the call, so a clone is kept. One that cannot be cloned is
        // dropped, and true is returned either way.
        if (boost::shared_ptr<qx::Event> copy = event.Clone())
            events.push_back(copy);
        return true;
    }
    std::deque<boost::shared_ptr<qx::Event>> events;
};

}  // namespace

// Sets up one backend, then turns a single loop: run posted work, tick the backend, handle its
// reports, send once joined, and test for the end. The client ends by its own decision; the host
// ends on seeing the client go.
int main(int argc, char** argv)
{
    using namespace multiplayer;
    Options options;
    const int parsed = ParseOptions(argc, argv, options);
    if (parsed >= 0)
        return parsed;
    ImpairmentSettings impairment;
    if (!ImpairmentSettings::Parse(options.impair, impairment)) {
        std::cerr << "peer-session-peer: bad --impair text \"" << options.impair << "\"\n";
        return kExitUsage;
    }
    const char* role = options.host ? "host" : "client";

    // Declared before the backend so that it outlives it, since the posters refer to it.
    qx::MainThreadQueue queue;
    const bluetooth::MainThreadPoster post = [&queue](const boost::function<void()>& work) {
        return queue.Post(work);
    };
    bluetooth::SetMainThreadPoster(post);

    Settings settings;
    // Resend sooner than the game does: the run is a throughput check, and
    // over a lossy link each datagram waits out its resends one at a time.
    settings.SetResendReliableInterval(20);
    const boost::shared_ptr<Peer> local = boost::make_shared<Peer>(qx::String(), Peer::kLocal | Peer::kMember);
    local->SetMultiplayerVersion(3);
    local->SetDisplayName(data::NetworkString(qx::StringFromStdString(std::string("peer ") + role)));
    if (options.host) {
        const boost::shared_ptr<data::SessionInfo> info = boost::make_shared<data::SessionInfo>(0, 2);
        info->SetNumberField(0, 120);
        info->SetNumberField(1, 45);
        local->SetSessionInfo(info);
    }
    Inbox inbox;
    bluetooth::Interface backend(settings, inbox, local);
    // The clock, poster and makers are all in place before the first command below starts the
    // session.
    backend.SetClock(&SteadyMs);
    backend.SetPoster(post);
    backend.SetSessionMaker(bluetooth::Interface::SocketSessionMaker(options.runtime, post));
    if (impairment.IsActive()) {
        // The impairment is captured by value, as the maker runs later. The second settings are
        // left at their defaults, because --impair is for this side's outgoing datagrams only.
        backend.SetEndpointMaker(
            [impairment](DatagramEndpoint& session) {
                return std::unique_ptr<DatagramEndpoint>(
                    new ImpairedEndpoint(session, impairment, ImpairmentSettings(), &SteadyMs));
            },
            [](DatagramEndpoint& endpoint, uint64_t now) {
                // The hook gets the general endpoint type; the cast gives null for another kind,
                // which is then left alone.
                if (auto* impaired = dynamic_cast<ImpairedEndpoint*>(&endpoint))
                    impaired->Pump(now);
            });
    }

    // The casts give both arms one type. The temporary event lives until the end of the full
    // statement, so it is valid throughout the call.
    backend.OnEvent(options.host ? static_cast<const qx::Event&>(event::CommandHostEvent())
                                 : static_cast<const qx::Event&>(event::CommandBrowseEvent()));

    // Stays empty until a partner is chosen. The branches below test this, so later hosts or
    // requests are passed over.
    qx::String other;
    bool joined = false, sent = false, left = false;
    int received = 0;
    // The standard 64-bit FNV offset basis, where both digests must start to be comparable between
    // the processes.
    uint64_t sentDigest = 0xCBF29CE484222325ull, receivedDigest = 0xCBF29CE484222325ull;
    // Seeds 6 and 7 fit: 6 ^ 1 is 7 and 7 ^ 1 is 6. Two sides given the same seed would each
    // reject the other's first datagram.
    const uint64_t otherSeed = options.seed ^ 1;  // the scripts give the two sides seeds differing in bit 0
    int result = -1;
    const uint64_t start = SteadyMs();
    uint64_t lastTick = start;
    for (uint64_t turn = 0; turn < kMaxTurns && result < 0; ++turn) {
        const uint64_t now = SteadyMs();
        if (now - start > static_cast<uint64_t>(options.timeoutMs)) {
            std::cerr << role << ": timed out (joined " << joined << ", received " << received << "/" << options.count
                      << ")\n";
            result = kExitTimedOut;
            break;
        }
        queue.RunNextFor(kTickMs);
        // Posted work may end a turn early, so ticks are spaced by the clock and not by turns. The
        // time is read again because the queue may have used up some of it.
        if (SteadyMs() - lastTick >= static_cast<uint64_t>(kTickMs)) {
            lastTick = SteadyMs();
            backend.OnEvent(event::CommandTickEvent());
        }
        // Reports that handling one event adds go to the back and are handled in this same pass. A
        // result stops the pass at once.
        while (!inbox.events.empty() && result < 0) {
            const boost::shared_ptr<qx::Event> e = inbox.events.front();
            inbox.events.pop_front();
            const int32_t id = e->GetEventId();
            if (id == event::kErrorEventId) {
                const auto& error = static_cast<const event::ErrorEvent&>(*e);
                std::cerr << role << ": session error " << error.GetCode() << "/" << error.GetType() << "\n";
                std::cout << "error " << error.GetCode() << "/" << error.GetType() << "\n";
                // Type 0 is reported and the run goes on; another type is fatal and ends it.
                if (error.GetType() != 0)
                    result = kExitSessionError;
            } else if (id == event::kBackendPeerAddEventId && !options.host && other.empty()) {
                const auto& add = static_cast<const event::BackendPeerAddEvent&>(*e);
                other = add.GetKey();
                std::cerr << role << ": sees " << add.GetPeer()->GetDisplayName().GetText() << " (version "
                          << add.GetPeer()->GetMultiplayerVersion() << ")\n";
                // Asking is not yet joining: the client sends nothing until the accept event
                // arrives.
                backend.OnEvent(event::BackendPeerConnectRequestEvent(other));
            } else if (id == event::kBackendPeerConnectRequestEventId && options.host && other.empty()) {
                other = static_cast<const event::BackendPeerConnectRequestEvent&>(*e).GetKey();
                backend.OnEvent(event::BackendPeerConnectAcceptEvent(other));
                // Stops the hosting once the first client is accepted. The host counts as joined
                // at once, since the decision was its own.
                backend.OnEvent(event::CommandStopEvent());
                joined = true;
            } else if (id == event::kBackendPeerConnectAcceptEventId && !options.host) {
                joined = true;
            } else if (id == event::kBackendPeerConnectDenyEventId) {
                std::cerr << role << ": denied\n";
                result = kExitSessionError;
            } else if (id == event::kBackendPeerRemoveEventId && joined &&
                       static_cast<const event::BackendPeerRemoveEvent&>(*e).GetKey() == other) {
                // Only noted here and judged after the inbox is empty, so datagrams reported in
                // the same pass are counted first.
                left = true;
            } else if (id == event::kBackendPeerDataReceivedEventId) {
                const auto& data = static_cast<const event::DataReceivedEvent&>(*e);
                const data::Packet& packet = *data.GetPacket();
                // Built from the number received so far, so loss, repetition and reordering all
                // show as a mismatch. If datagram 3 came twice, the second copy would be compared
                // with payload 4 and fail on its index.
                const std::vector<uint8_t> expected = Payload(otherSeed, static_cast<uint32_t>(received));
                if (packet.GetType() != kGameType || packet.GetPayloadLength() != expected.size() ||
                    std::memcmp(packet.GetPayload(), expected.data(), expected.size()) != 0 ||
                    received >= options.count) {
                    std::cerr << role << ": datagram " << received << " is not the one sent\n";
                    result = kExitDisagreement;
                    // Leaves the inbox loop only; the test of result after it leaves the outer
                    // one.
                    break;
                }
                Digest(receivedDigest, packet.GetPayload(), packet.GetPayloadLength());
                ++received;
            }
        }
        if (result >= 0)
            break;
        if (joined && !sent) {
            // All of them at once: the core sends them one at a time.
            for (int i = 0; i < options.count; ++i) {
                const std::vector<uint8_t> payload = Payload(options.seed, static_cast<uint32_t>(i));
                Digest(sentDigest, payload.data(), payload.size());
                backend.OnEvent(event::DataReceivedEvent(
                    other, boost::make_shared<data::Packet>(data::Header::kReliable, kGameType, 0, 0, payload.data(),
                                                            payload.size())));
            }
            sent = true;
        }
        // Looked up anew in each turn, and null before joining or when the backend has no such
        // peer, which then counts as not acknowledged.
        const BackendInterface::PeerData* peer = joined ? backend.FindPeerData(other) : nullptr;
        // An empty queue with nothing in flight means the last datagram was acknowledged. sent
        // must be tested too, as the queue looks the same before anything was sent.
        const bool acknowledged = sent && peer && !peer->inFlight && peer->sendQueue.empty();
        if (!options.host && acknowledged && received == options.count) {
            // Quitting is what lets the host see the client leave. Waiting for the
            // acknowledgements first means the host already has all the client's datagrams by
            // then.
            backend.OnEvent(event::CommandQuitEvent());
            result = kExitOk;
        } else if (options.host && left) {
            // The client leaves only when it is complete, so a host that is still short at this
            // point reports a disagreement instead of waiting on.
            result = received == options.count && sent ? kExitOk : kExitDisagreement;
        }
    }
    // Still negative only when the turns ran out before the clock did.
    if (result < 0)
        result = kExitTimedOut;
    // Printed after failures in the loop as well. These lines go to standard output for the
    // script, while the remarks for people go to standard error.
    std::cout << "sent " << std::hex << sentDigest << "\nreceived " << receivedDigest << std::dec << "\n";
    std::cerr << role << ": " << received << " received, exit " << result << "\n";
    // Ends the session on the paths that have not quit yet; a client that succeeded has already
    // sent this once.
    backend.OnEvent(event::CommandQuitEvent());
    queue.RunPending();
    // The global poster refers to the queue, a local of main, so it is replaced before the queue
    // is destroyed.
    bluetooth::SetMainThreadPoster(bluetooth::MainThreadPoster());
    return result;
}
