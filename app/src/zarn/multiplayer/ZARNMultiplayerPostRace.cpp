// The flow's post-race choice: the helper it makes on entering Finished,
// given the flow's ready barrier, the opponent's name, the disconnection
// key, the session listener and the session. What the helper's services
// call reaches the flow only while it lives.

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "qx/log/Guard.h"
#include "zarn/multiplayer/Connection.h"
#include "zarn/multiplayer/LobbyPackets.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/PostRaceHelper.h"
#include "zarn/multiplayer/ReadyState.h"
#include "zarn/multiplayer/SessionHelper.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace zarn {
namespace multiplayer {

namespace {

// The flow while it lives, else null with a log line.
ZARNMultiplayer* LiveFlow(const boost::weak_ptr<bool>& alive, ZARNMultiplayer* flow)
{
    const boost::shared_ptr<bool> living = alive.lock();
    QX_FAIL_COND_V(!living || !*living, g_FlowWarn, nullptr, "the post-race choice's flow is gone");
    return flow;
}

}  // namespace

void ZARNMultiplayer::InternalMakePostRaceHelper()
{
    const boost::weak_ptr<bool> alive = m_Alive;
    ZARNMultiplayer* flow = this;
    PostRaceHelper::Services services;
    services.m_Connection = ConnectionOrSlot(m_Services.m_Connection);
    services.m_ReadyUp = [alive, flow](const PostRaceHelper::ReadyCallback& callback, int32_t delay) {
        ZARNMultiplayer* living = LiveFlow(alive, flow);
        return living && living->ReadyUp(
                             [callback](const ReadyState::ReadyState& state) {
                                 if (callback)
                                     callback(static_cast<int32_t>(state));
                             },
                             delay);
    };
    services.m_UnreadyUp = [alive, flow] {
        if (ZARNMultiplayer* living = LiveFlow(alive, flow))
            living->UnreadyUp();
    };
    services.m_ReadyFinished = [alive, flow] {
        if (ZARNMultiplayer* living = LiveFlow(alive, flow))
            living->ReadyFinished();
    };
    services.m_GetOpponentName = [alive, flow] {
        ZARNMultiplayer* living = LiveFlow(alive, flow);
        return living ? living->GetOpponentName() : qx::String();
    };
    services.m_GetDisconnectMessageKey = [alive, flow] {
        ZARNMultiplayer* living = LiveFlow(alive, flow);
        return living ? living->m_DisconnectMessageKey : qx::String();
    };
    services.m_IsOpponent = [alive, flow](const boost::shared_ptr<::multiplayer::Peer>& peer) {
        ZARNMultiplayer* living = LiveFlow(alive, flow);
        return living && IsFromRemotePlayer(living->m_SessionData, peer);
    };
    services.m_GetText = m_Services.m_GetText ? [get = m_Services.m_GetText](const qx::String& key) {
        return get(qx::StringToStdString(key).c_str());
    } : boost::function<qx::String(const qx::String&)>();
    // The session listener outlives the flow with the screens; it is held
    // here for the one call.
    if (!m_SessionHelper)
        m_SessionHelper = boost::make_shared<SessionHelper>(ConnectionOrSlot(m_Services.m_Connection));
    const boost::shared_ptr<SessionHelper> session = m_SessionHelper;
    services.m_ListenToSession = [session](const PostRaceHelper::Callback& disconnected,
                                           const PostRaceHelper::Callback& peerLost,
                                           const PostRaceHelper::Callback& error) {
        session->ClearCallbacks();
        session->SetDisconnectedCallback(disconnected);
        session->SetPeerLostCallback(peerLost);
        session->SetErrorCallback(error);
    };
    m_PostRaceHelper = boost::make_shared<PostRaceHelper>(services);
}

}  // namespace multiplayer
}  // namespace zarn
