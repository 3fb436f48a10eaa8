// The two-player screens over the real session on the loopback: two
// connection managers, each with the Wi-Fi backend on "lo" and one
// discovery port, in one process. The joiner's screens (the join list of
// zarn::ui::MultiplayerLayoutLayer) find the host that a hosting helper
// publishes, ask to join from the list's OK, and on the host's accept
// enter the lobby. The managers, the backends' callbacks and the screens
// run on the test's thread, frame by frame, until each step is seen or a
// wall-clock limit passes (the sockets' traffic takes what it takes).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../zarn/ui/MultiplayerScreenLayouts.h"
#include "../../zarn/ui/ScreenTestKit.h"
#include "FreePort.h"
#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/wifi/Interface.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/LayerStack.h"
#include "qx/Platform.h"
#include "qx/PointerEvent.h"
#include "qx/Timestep.h"
#include "zarn/multiplayer/HostingHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/ui/LayoutContainer.h"
#include "zarn/ui/LayoutLayerFactory.h"
#include "zarn/ui/LayoutTapPoint.h"
#include "zarn/ui/MultiplayerButton.h"
#include "zarn/ui/MultiplayerLayoutLayer.h"
#include "zarn/ui/ScreenState.h"

namespace {

namespace mp = ::multiplayer;
using zarn::ui::MultiplayerLayoutLayer;

// Every frame moves simulated time by this same step, for both managers and for the layer stack,
// however long the frame really took.
constexpr int32_t kWifiScreenFrameMs = 17;

// A manager whose backend is the Wi-Fi carrier on the loopback, its
// callbacks posted to the test's queue; the manager's own queue stands in
// for its main thread.
boost::shared_ptr<mp::ConnectionManager> LoopbackManager(qx::MainThreadQueue& queue, int discoveryPort,
                                                         const wchar_t* name)
{
    const boost::shared_ptr<mp::ConnectionManager> manager = boost::make_shared<mp::ConnectionManager>();
    mp::ConnectionManager::Links links;
    // The narrow copy is captured by value because the link maker is stored in the manager and can
    // run after this call has returned. The queue is captured by reference, so it must outlive the
    // manager and the backends made here.
    const std::string instance = qx::StringToStdString(name);
    links.make = [&queue, discoveryPort, instance](mp::ConnectionManager::ConnectionType, const mp::Settings& settings,
                                                   qx::IEventListener& incoming,
                                                   const boost::shared_ptr<mp::Peer>& local) {
        mp::wifi::Interface::Options options;
        options.poster = [&queue](const boost::function<void()>& work) { return queue.Post(work); };
        options.interfaceName = "lo";
        // Both managers of a test are given the same port here; the instance name and the display
        // name tell the two ends apart.
        options.discovery.discoveryPort = discoveryPort;
        options.discovery.instanceName = instance;
        options.discovery.clock = [] { return qx::Platform::GetPlatform().GetTime(); };
        return std::unique_ptr<mp::BackendInterface>(new mp::wifi::Interface(settings, incoming, local, options));
    };
    // Answers true for WiFi alone, so no other connection type passes as available in this test.
    links.test = [](mp::ConnectionManager::ConnectionType type) {
        return type == mp::ConnectionManager::ConnectionType::WiFi;
    };
    // The links go in before the type is chosen, so the loopback maker and the test are in place
    // by the time the manager deals with WiFi.
    manager->SetLinks(links);
    manager->SetConnectionType(mp::ConnectionManager::ConnectionType::WiFi);
    manager->GetLocalPeer()->SetDisplayName(mp::data::NetworkString(name));
    manager->GetLocalPeer()->SetMultiplayerVersion(1);
    return manager;
}

// Holds both ends of one session in a single process: m_Host is driven through a hosting helper,
// m_Joiner through the real screens. All of it advances only when a test calls Frame or Until.
class ScreensJoinOverWifiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Factory = zarntest::ResetScreenFactory();
        ASSERT_NE(nullptr, m_Factory);
        m_Factory->SetDialogCreator(zarn::ui::LayoutLayerFactory::DialogCreator());
        ASSERT_TRUE(zarntest::LoadMultiplayerLayouts());
        // One port for both ends, picked anew for each test, so that the two discoveries meet.
        const int port = wifitest::FreeUdpPort();
        m_Host = LoopbackManager(m_Queue, port, L"Hostess");
        m_Joiner = LoopbackManager(m_Queue, port, L"Joiner");
        MultiplayerLayoutLayer::Services services;
        services.m_Manager = m_Joiner;
        // The get, create and clear services share m_Flow, so the flow that the screens create is
        // the one they later get. It is null before the first create and after a clear.
        services.m_GetMultiplayer = [this] { return m_Flow; };
        services.m_CreateMultiplayer = [this] {
            zarn::multiplayer::ZARNMultiplayer::Services flow;
            flow.m_Connection = m_Joiner;
            m_Flow = boost::make_shared<zarn::multiplayer::ZARNMultiplayer>(flow);
            return m_Flow;
        };
        services.m_ClearMultiplayer = [this] { m_Flow.reset(); };
        // Layout texts are replaced by patterns: an id X gives "X {0}", while MULTI_JOIN_INFO
        // gives a bare "{0}". That leaves a list row with the host's name alone, which the test
        // can compare with "Hostess".
        services.m_GetText = [](const qx::String& id) {
            return id == L"MULTI_JOIN_INFO" ? qx::String(L"{0}") : id + L" {0}";
        };
        services.m_Joining.m_RankName = [](bool, uint32_t) { return qx::String(L"RANK"); };
        // The same 1024 by 768 rectangle that TapOn uses; the two must agree or taps would land
        // beside the buttons.
        services.m_GetViewRect = [] { return qx::BaseRectangle<float>(0, 0, 1024, 768); };
        MultiplayerLayoutLayer::Register(*m_Factory, services);
        m_Stack = boost::make_shared<qx::LayerStack>();
    }
    // Takes things down from the users to the used: the screens first, then the hosting helper and
    // the flow, and the managers they work with last.
    void TearDown() override
    {
        m_Stack.reset();
        m_Layer.reset();
        m_Hosting.reset();
        m_Flow.reset();
        for (const boost::shared_ptr<mp::ConnectionManager>& manager : {m_Joiner, m_Host}) {
            // A failed assertion in SetUp can end it before the managers are made, and TearDown
            // still runs then.
            if (manager)
                manager->Destroy();
        }
        m_Joiner.reset();
        m_Host.reset();
        // The registered services hold lambdas that capture this fixture. Empty creators for the
        // three screens keep the factory from calling into it once the test is over.
        for (int id : {38, 39, 40})
            m_Factory->RegisterLayoutLayerCreator(id, zarn::ui::LayoutLayerFactory::LayoutLayerCreator());
        m_Factory->ClearEventListeners();
        m_Factory->ClearScreenStack();
    }

    // Advances the whole setup by one step. The managers go first, then the backend callbacks
    // posted to m_Queue, and the screens last, so that they see in this frame what the queue has
    // just delivered. The stack must exist.
    void Frame()
    {
        for (const boost::shared_ptr<mp::ConnectionManager>& manager : {m_Host, m_Joiner}) {
            manager->OnUpdate(qx::Timestep(kWifiScreenFrameMs));
            manager->FlushOutgoingEvents();
            manager->RunOwnQueue();
        }
        m_Queue.RunPending();
        m_Stack->OnUpdate(qx::Timestep(kWifiScreenFrameMs));
    }
    // Frames until the condition holds; false after the wall-clock limit.
    bool Until(const std::function<bool()>& done, int milliseconds = 15000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        // The condition is tested before the clock, so one that the last frame made true still
        // counts even if the limit has passed meanwhile.
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            Frame();
            m_Queue.RunNextFor(5);
        }
        return true;
    }
    // A screen counts only once it is active; one that is current but still in transition does
    // not, so a tap that follows is not sent too early. Without a layer the answer is false.
    bool Shown(int screen) const
    {
        return m_Layer && m_Layer->GetCurrentScreen() == screen &&
               m_Layer->GetCurrentScreenState() == zarn::ui::kScreenActive;
    }
    // Finds the entity's centre in the current layout and sends a press and a release at that same
    // point through the stack, as a real pointer would. A path that is not found fails the test,
    // but the assertion leaves only this helper, not the caller.
    void TapOn(const qx::String& path)
    {
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(zarn::ui::FindEntityCentre(*m_Layer->GetCurrentLayout(), path,
                                               qx::BaseRectangle<float>(0, 0, 1024, 768), x, y));
        m_Stack->OnEvent(qx::PointerPressEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
        m_Stack->OnEvent(qx::PointerReleaseEvent(static_cast<int32_t>(x), static_cast<int32_t>(y), 0));
    }

    // Declared first and so destroyed last: the link makers in both managers keep a reference to
    // it.
    qx::MainThreadQueue m_Queue;
    zarn::ui::LayoutLayerFactory* m_Factory = nullptr;
    boost::shared_ptr<mp::ConnectionManager> m_Host;
    boost::shared_ptr<mp::ConnectionManager> m_Joiner;
    boost::shared_ptr<zarn::multiplayer::ZARNMultiplayer> m_Flow;
    std::unique_ptr<zarn::multiplayer::HostingHelper> m_Hosting;
    boost::shared_ptr<qx::LayerStack> m_Stack;
    boost::shared_ptr<MultiplayerLayoutLayer> m_Layer;
};

TEST_F(ScreensJoinOverWifiTest, TheJoinListFindsTheHostAsksAndEntersTheLobbyOnItsAccept)
{
    std::vector<qx::String> asked;
    zarn::multiplayer::HostingHelper::Services hosting;
    hosting.m_Manager = m_Host;
    // The first callback notes the name of each peer that asks, or an empty string for a null
    // peer. The test answers later through Accept, outside the callback.
    m_Hosting.reset(new zarn::multiplayer::HostingHelper(
        [&asked](const boost::shared_ptr<mp::Peer>& peer) {
            asked.push_back(peer ? peer->GetDisplayName().GetText() : qx::String());
        },
        [](const boost::shared_ptr<mp::Peer>&) {}, hosting));

    m_Factory->ClearScreenStack();
    m_Factory->ChangedToScreen(MultiplayerLayoutLayer::kMainMenuScreen);
    m_Layer = boost::dynamic_pointer_cast<MultiplayerLayoutLayer>(m_Factory->CreateLayoutLayer(38));
    ASSERT_TRUE(m_Layer);
    m_Stack->Push(m_Layer);
    ASSERT_TRUE(Until([this] { return Shown(38); }));
    ASSERT_TRUE(m_Layer->GetJoinButton()->IsEnabled());
    TapOn(L"BTN_JOIN");
    // The test walks through three screens: 38 has the join button, 39 is the list of hosts, 40 is
    // the lobby.
    ASSERT_TRUE(Until([this] { return Shown(39); }));

    // The host turns up in the first row.
    ASSERT_TRUE(Until([this] { return m_Layer->GetHostListButtons()[0]->GetText() == L"Hostess"; }));
    // The tap is aimed at the row's highlight, whose id serves as the path in the layout.
    TapOn(m_Layer->GetHostListButtons()[0]->GetHighlight()->GetId());
    ASSERT_TRUE(Until([this] { return m_Layer->GetOKButtonState() == MultiplayerLayoutLayer::kOKShown; }));
    ASSERT_TRUE(m_Layer->OnOKPressed());
    // No frame has run since OK was pressed, so the request cannot have been answered yet.
    EXPECT_TRUE(m_Layer->GetJoiningHelper()->IsPending());

    // The request has to cross the sockets and both queues, so frames must run before the host
    // hears of it.
    ASSERT_TRUE(Until([&asked] { return !asked.empty(); }));
    EXPECT_EQ(qx::String(L"Joiner"), asked[0]);
    m_Hosting->Accept();
    ASSERT_TRUE(Until([this] { return Shown(40); }));
    // Entering the lobby ends the joining helper. The joiner is now a client with one connected
    // peer, the host.
    EXPECT_FALSE(m_Layer->GetJoiningHelper());
    EXPECT_EQ(mp::ConnectionManager::Role::Client, m_Joiner->GetRole());
    EXPECT_EQ(1u, m_Joiner->GetConnectedPeers().size());
}

}  // namespace
