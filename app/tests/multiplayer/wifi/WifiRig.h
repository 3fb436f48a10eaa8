#pragma once
// What the Wi-Fi backend's tests share: a listener that keeps a copy of
// every report, a local peer as the game makes it, a plain system socket
// that plays a hand-written peer, and a rig of one main thread, one
// discovery port and backends on the loopback, ticked as the connection
// manager ticks them.

#include <poll.h>
#include <sys/socket.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "FreePort.h"
#include "MainThreadPump.h"
#include "multiplayer/event/BackendEvents.h"
#include "multiplayer/wifi/Interface.h"
#include "qx/IEventListener.h"
#include "qx/Platform.h"

namespace wifitest {

class RecordingListener : public qx::IEventListener {
public:
    bool OnEvent(const qx::Event& event) override
    {
        events.push_back(event.Clone());
        return true;
    }

    template <class E>
    std::vector<qx::String> Keys() const
    {
        std::vector<qx::String> keys;
        for (const auto& e : events)
            if (const E* typed = dynamic_cast<const E*>(e.get()))
                keys.push_back(typed->GetKey());
        return keys;
    }

    template <class E>
    std::vector<const E*> All() const
    {
        std::vector<const E*> all;
        for (const auto& e : events)
            if (const E* typed = dynamic_cast<const E*>(e.get()))
                all.push_back(typed);
        return all;
    }

    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto* e : All<multiplayer::event::ErrorEvent>())
            errors.push_back(std::to_string(e->GetCode()) + "/" + std::to_string(e->GetType()));
        return errors;
    }

    std::vector<boost::shared_ptr<qx::Event>> events;
};

// The game's local peer: its name, multiplayer version 1 and the game's
// session info (no strings, two numbers: the career points).
inline boost::shared_ptr<multiplayer::Peer> GamePeer(const wchar_t* name, unsigned police = 1200,
                                                     unsigned racer = 3400)
{
    boost::shared_ptr<multiplayer::Peer> peer =
        boost::make_shared<multiplayer::Peer>(qx::String(), multiplayer::Peer::kLocal | multiplayer::Peer::kMember);
    peer->SetDisplayName(multiplayer::data::NetworkString(name));
    peer->SetMultiplayerVersion(1);
    boost::shared_ptr<multiplayer::data::SessionInfo> info = boost::make_shared<multiplayer::data::SessionInfo>(0, 2);
    info->SetNumberField(0, police);
    info->SetNumberField(1, racer);
    peer->SetSessionInfo(info);
    return peer;
}

// A header as the wire has it, written byte by byte.
inline std::vector<uint8_t> Datagram(uint8_t flags, int32_t type, uint32_t sequence,
                                     const std::vector<uint8_t>& payload = {}, uint32_t magic = 0xECAFECAFu)
{
    std::vector<uint8_t> b = {flags, 0, 0, 0};
    for (uint32_t v : {static_cast<uint32_t>(type), sequence, magic})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    b.insert(b.end(), 8, 0);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline std::vector<uint8_t> AddressRecord(uint32_t address, uint16_t port)
{
    return {16, 2, uint8_t(port >> 8), uint8_t(port), uint8_t(address >> 24), uint8_t(address >> 16),
            uint8_t(address >> 8), uint8_t(address), 0, 0, 0, 0, 0, 0, 0, 0};
}

inline uint32_t U32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}

// A peer written by hand over a plain system socket on the loopback.
class RawPeer {
public:
    // Bound to a port of its own on a loopback address (127.0.0.1 unless
    // another of 127.0.0.0/8 is given, in host order).
    explicit RawPeer(uint32_t address = INADDR_LOOPBACK) : m_Address(address)
    {
        m_Fd = socket(AF_INET, SOCK_DGRAM, 0);
        const int on = 1;
        setsockopt(m_Fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        bind(m_Fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t size = sizeof(a);
        getsockname(m_Fd, reinterpret_cast<sockaddr*>(&a), &size);
        m_Port = ntohs(a.sin_port);
    }
    ~RawPeer() { close(m_Fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    int Port() const { return m_Port; }
    qx::String Key() const
    {
        return qx::StringFromStdString(std::to_string(m_Address >> 24) + "." + std::to_string((m_Address >> 16) & 255) +
                                       "." + std::to_string((m_Address >> 8) & 255) + "." +
                                       std::to_string(m_Address & 255) + ":" + std::to_string(m_Port));
    }

    // To the address (127.0.0.1 unless given) and port.
    void SendTo(int port, const std::vector<uint8_t>& bytes, uint32_t address = INADDR_LOOPBACK)
    {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(port));
        to.sin_addr.s_addr = htonl(address);
        sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }

    // Every datagram that arrives within the time, the pump running.
    std::vector<std::vector<uint8_t>> Collect(MainThreadPump& pump, int milliseconds,
                                              const std::function<void()>& each = std::function<void()>())
    {
        std::vector<std::vector<uint8_t>> got;
        pump.For(milliseconds, [&] {
            if (each)
                each();
            Drain(got);
        });
        Drain(got);
        return got;
    }

    // What arrives until `count` datagrams are in or `milliseconds` pass:
    // for an answer that must come, however slow a loaded machine is.
    std::vector<std::vector<uint8_t>> CollectAtLeast(MainThreadPump& pump, size_t count, int milliseconds = 5000)
    {
        std::vector<std::vector<uint8_t>> got;
        pump.Until([&] {
            Drain(got);
            return got.size() >= count;
        }, milliseconds);
        return got;
    }

private:
    void Drain(std::vector<std::vector<uint8_t>>& got)
    {
        for (int i = 0; i < 1000; ++i) {
            pollfd p = {m_Fd, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0)
                return;
            std::vector<uint8_t> buffer(4096);
            const ssize_t n = recv(m_Fd, buffer.data(), buffer.size(), 0);
            if (n < 0)
                return;
            buffer.resize(static_cast<size_t>(n));
            got.push_back(buffer);
        }
    }

    uint32_t m_Address = INADDR_LOOPBACK;
    int m_Fd = -1;
    int m_Port = 0;
};

// One main thread, one discovery port, backends on the loopback.
class WifiRig {
public:
    struct End {
        RecordingListener listener;
        std::unique_ptr<multiplayer::wifi::Interface> backend;

        void Command(const qx::Event& event) { backend->OnEvent(event); }
        void Tick() { backend->OnEvent(multiplayer::event::CommandTickEvent()); }
        int Port() const { return backend->GetSocket() ? backend->GetSocket()->GetPort() : 0; }
        qx::String Key() const { return qx::StringFromStdString("127.0.0.1:" + std::to_string(Port())); }
    };

    multiplayer::wifi::Interface::Options Options(const std::string& name)
    {
        multiplayer::wifi::Interface::Options o;
        o.poster = pump.Poster();
        o.interfaceName = "lo";
        o.discovery.discoveryPort = discoveryPort;
        o.discovery.instanceName = name;
        o.discovery.clock = [] { return qx::Platform::GetPlatform().GetTime(); };
        return o;
    }

    std::unique_ptr<End> Make(const wchar_t* name, const multiplayer::wifi::Interface::Options* options = nullptr)
    {
        std::unique_ptr<End> end(new End);
        const std::string narrow = qx::StringToStdString(name);
        end->backend.reset(new multiplayer::wifi::Interface(multiplayer::Settings(), end->listener, GamePeer(name),
                                                            options ? *options : Options(narrow)));
        return end;
    }

    std::unique_ptr<End> Host(const wchar_t* name)
    {
        std::unique_ptr<End> end = Make(name);
        end->Command(multiplayer::event::CommandHostEvent());
        return end;
    }

    std::unique_ptr<End> Browser(const wchar_t* name)
    {
        std::unique_ptr<End> end = Make(name);
        end->Command(multiplayer::event::CommandBrowseEvent());
        return end;
    }

    // Runs the main thread, ticking the ends about every 20 ms, until done.
    // A bound only, for what must come: under the thread checker beside
    // other tests a host once took over 3 s to be found.
    bool Until(const std::vector<End*>& ends, const std::function<bool()>& done, int milliseconds = 10000)
    {
        return pump.Until(done, milliseconds, [&] {
            for (End* e : ends)
                if (e->backend)
                    e->Tick();
        });
    }

    MainThreadPump pump;
    int discoveryPort = FreeUdpPort();
};

}  // namespace wifitest
