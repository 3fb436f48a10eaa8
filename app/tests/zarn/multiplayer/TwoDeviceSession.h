#pragma once
// Two devices' sessions over a simulated network, each a real connection
// manager on the test core with the join handshake, driven one frame at a
// time on one thread, and the host's and the joiner's helpers that make
// them meet. Header only: the session's tests and the two-player screens'
// share it.
//
//     twodevice::JoinedPair pair;
//     ASSERT_TRUE(pair.Join());           // both managers connected
//     pair.session.RunUntil([&] { ... }); // 33 ms frames of both

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/ImpairedEndpoint.h"
#include "support/multiplayer/ManagerRig.h"
#include "support/multiplayer/SimManager.h"
#include "support/multiplayer/SimNetwork.h"
#include "zarn/multiplayer/HostingHelper.h"
#include "zarn/multiplayer/JoiningHelper.h"

namespace twodevice {

namespace mp = ::multiplayer;
using Role = mp::ConnectionManager::Role;
using State = mp::ConnectionManager::State;
using zarn::multiplayer::HostingHelper;
using zarn::multiplayer::JoiningHelper;

constexpr int32_t kTwoDeviceFrameMs = 33;
const char* const kTwoDeviceHost = "10.0.0.1:5001";
const char* const kTwoDeviceJoiner = "10.0.0.2:5002";

struct TwoDevice {
    std::unique_ptr<mp::ImpairedEndpoint> endpoint;
    boost::shared_ptr<mp::ConnectionManager> manager;
    mptest::GameListener game;
    // The heard events' ids with the network's time.
    std::vector<std::pair<int32_t, uint64_t>> heard;
    ~TwoDevice()
    {
        if (manager)
            manager->RemoveListener(&game);
        manager.reset();  // the backend before the shim it sends through
    }
};

class TwoDeviceSession {
    // Made first and gone last: the devices' backends send through it as
    // they go.
    mptest::SimNetwork m_Network;

public:
    explicit TwoDeviceSession(const std::string& impairment = std::string())
    {
        m_Network.SetDefaultLatency(20);
        mp::ImpairmentSettings settings;
        if (!impairment.empty())
            EXPECT_TRUE(mp::ImpairmentSettings::Parse(impairment, settings));
        Make(host, kTwoDeviceHost, true, settings, qx::String());
        Make(joiner, kTwoDeviceJoiner, false, settings, qx::StringFromStdString(kTwoDeviceHost));
    }

    void Frame()
    {
        m_Network.Advance(kTwoDeviceFrameMs);
        if (m_HostRunning)
            host.manager->OnUpdate(qx::Timestep(kTwoDeviceFrameMs));
        joiner.manager->OnUpdate(qx::Timestep(kTwoDeviceFrameMs));
    }
    // Frames until the condition holds; false at the limit.
    template <class Done>
    bool RunUntil(Done done, int frames = 600)
    {
        for (int i = 0; i < frames; ++i) {
            if (done())
                return true;
            Frame();
        }
        return done();
    }
    // The host's device is gone: it neither sends nor hears.
    void KillHost()
    {
        m_HostRunning = false;
        m_Network.SetNodeDown(kTwoDeviceHost, true);
    }
    uint64_t Now() const { return m_Clock(); }

    TwoDevice host;
    TwoDevice joiner;

private:
    void Make(TwoDevice& device, const char* address, bool hosting, const mp::ImpairmentSettings& impairment,
              const qx::String& lookFor)
    {
        mp::ImpairmentSettings mine = impairment;
        mine.seed = impairment.seed * 2 + (hosting ? 0 : 1);
        device.endpoint.reset(new mp::ImpairedEndpoint(m_Network.AddNode(address), mine, mp::ImpairmentSettings(),
                                                       m_Network.Clock(0)));
        device.manager.reset(new mp::ConnectionManager);
        mptest::WireSimManager(*device.manager, *device.endpoint, m_Network.Clock(0), lookFor);
        device.manager->AddListener(&device.game, "TestListener");
        TwoDevice* self = &device;
        const boost::function<uint64_t()> clock = m_Network.Clock(0);
        device.game.SetHook([self, clock](const qx::Event& event) {
            self->heard.push_back(std::make_pair(event.GetEventId(), clock()));
        });
    }

    boost::function<uint64_t()> m_Clock = m_Network.Clock(0);
    bool m_HostRunning = true;
};

// The two helpers of the join: the host accepts the first request, the
// joiner asks the first host it is shown.
struct JoinedPair {
    TwoDeviceSession session;
    std::vector<boost::shared_ptr<mp::Peer>> requests;
    bool accepted = false;
    int joined = 0;
    int failed = 0;
    std::vector<qx::String> hostTexts;
    std::unique_ptr<HostingHelper> hosting;
    std::unique_ptr<JoiningHelper> joining;

    explicit JoinedPair(const std::string& impairment = std::string()) : session(impairment)
    {
        HostingHelper::Services hostServices;
        hostServices.m_Manager = session.host.manager;
        hosting.reset(new HostingHelper([this](const boost::shared_ptr<mp::Peer>& peer) { requests.push_back(peer); },
                                        [](const boost::shared_ptr<mp::Peer>&) {}, hostServices));
        JoiningHelper::Services joinServices;
        joinServices.m_Manager = session.joiner.manager;
        joinServices.m_GetText = [](const qx::String& key) { return key + L"[{0}]"; };
        joining.reset(new JoiningHelper([this] { ++joined; }, [this] { ++failed; },
                                        [this](const orvostl::vector<qx::String>& texts) {
                                            hostTexts.assign(texts.begin(), texts.end());
                                        },
                                        joinServices));
    }
    bool Join()
    {
        bool asked = false;
        return session.RunUntil([&] {
            if (!asked && !hostTexts.empty()) {
                asked = true;
                EXPECT_TRUE(joining->JoinHostAtIndex(0));
                EXPECT_EQ(0u, joining->GetStatusText().find(L"MULTI_CLIENT_REQUEST["));
            }
            if (!requests.empty() && !accepted) {
                accepted = true;
                hosting->Accept();
            }
            return joined > 0 && session.host.manager->GetState() == State::Connected &&
                   session.joiner.manager->GetState() == State::Connected;
        });
    }
};

}  // namespace twodevice
