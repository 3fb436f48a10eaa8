#include "TwoPlayerSession.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/Peer.h"
#include "multiplayer/wifi/Interface.h"
#include "platform/linux/qx/MainThreadQueue.h"
#include "qx/Timestep.h"
#include "qx/log/LogBuffer.h"
#include "zarn/Application.h"
#include "zarn/event/description/RaceDescriptionComponent.h"
#include "zarn/gamedata/GameDescriptionComponent.h"
#include "zarn/gamedata/MultiplayerEventsDescriptionComponent.h"
#include "zarn/multiplayer/HostingHelper.h"
#include "zarn/multiplayer/JoiningHelper.h"
#include "zarn/multiplayer/LobbyDataHelper.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/ReadyState.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"

namespace racerunner {

extern qx::log::LogBuffer g_RunnerWarn;

namespace mp = ::multiplayer;
namespace zmp = ::zarn::multiplayer;

namespace {

constexpr int32_t kSessionFrameMs = 33;
// The host's delay between everybody ready and the go.
constexpr int32_t kProceedDelayMs = 500;
// Frames between the lobby's resends while its data is incomplete: three
// seconds, so that the resends never crowd the reliable channel.
constexpr int kLobbyResendFrames = 90;
// How long the client keeps the session after it received the result,
// while the host has not left, wall-clock milliseconds.
constexpr int64_t kResultLingerMs = 10000;

int64_t WallMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Function pointers, not empty lambdas: GCC takes an empty functor's
// storage for uninitialised when boost::function moves it.
bool IsWiFi(mp::ConnectionManager::ConnectionType type)
{
    return type == mp::ConnectionManager::ConnectionType::WiFi;
}

void LogPause()
{
    QX_LOG(g_RunnerWarn) << "race runner: the session would pause here (the link wavered)\n";
}

}  // namespace

FramePacer::FramePacer(double pace) : m_Pace(pace), m_StartUs(WallMicroseconds()) {}

void FramePacer::Wait(int32_t frameMilliseconds)
{
    m_VirtualMs += frameMilliseconds;
    if (m_Pace <= 0.0)
        return;
    const int64_t dueUs = m_StartUs + static_cast<int64_t>(m_VirtualMs * 1000.0 / m_Pace);
    const int64_t nowUs = WallMicroseconds();
    if (dueUs > nowUs)
        std::this_thread::sleep_for(std::chrono::microseconds(dueUs - nowUs));
}

struct TwoPlayerSession::Impl {
    // The set-up runs at real time whatever the race's pace: the session's
    // exchanges (the clock synchronisation's sample window above all) count
    // in frames of the game's rate against the link's real round trip.
    Impl(qx::app::Application& game, bool hosting, double pace)
        : application(game), host(hosting), racePace(pace), pacer(new FramePacer(pace > 0.0 ? 1.0 : 0.0))
    {
    }

    qx::app::Application& application;
    bool host;
    double racePace;
    std::unique_ptr<FramePacer> pacer;
    qx::MainThreadQueue mainThread;
    boost::shared_ptr<mp::ConnectionManager> manager;
    boost::shared_ptr<zmp::ZARNMultiplayer> flow;
    std::unique_ptr<zmp::LobbyDataHelper> lobby;
    int64_t startUs = WallMicroseconds();
    int64_t keptAliveUs = 0;

    bool TimeLeft() const { return WallMicroseconds() - startUs < kSetUpLimitMs * 1000; }

    void Frame(int32_t ms)
    {
        mainThread.RunPending();
        manager->OnUpdate(qx::Timestep(ms));
        if (flow)
            flow->OnUpdate(qx::Timestep(ms));
        manager->FlushOutgoingEvents();
        pacer->Wait(ms);
    }

    template <class Done>
    bool RunUntil(Done done)
    {
        while (TimeLeft()) {
            if (done())
                return true;
            Frame(kSessionFrameMs);
        }
        return done();
    }

    // The manager in the process's slot, its Wi-Fi backend posting to this
    // thread's queue.
    void MakeManager()
    {
        qx::MainThreadQueue* queue = &mainThread;
        mp::ConnectionManager::Links links;
        links.make = [queue](mp::ConnectionManager::ConnectionType, const mp::Settings& settings,
                             qx::IEventListener& incoming, const boost::shared_ptr<mp::Peer>& local) {
            return std::unique_ptr<mp::BackendInterface>(new mp::wifi::Interface(
                settings, incoming, local,
                mp::wifi::Interface::DefaultOptions(
                    [queue](const boost::function<void()>& work) { return queue->Post(work); })));
        };
        links.test = &IsWiFi;
        mp::ConnectionManager::MainThread main;
        main.post = [queue](const boost::function<void()>& work) { return queue->Post(work); };
        main.performAndWait = [queue](const boost::function<void()>& work) { return queue->PerformAndWait(work); };
        main.isMainThread = [queue] { return queue->IsMainThread(); };
        manager = mp::ConnectionManager::GetSharedConnectionManager();
        manager->SetLinks(links);
        manager->SetMainThread(main);
        manager->SetConnectionType(mp::ConnectionManager::ConnectionType::WiFi);
    }

    // The reliable channel sends one datagram at a time: what the lobby
    // queued goes out before the steps that count time (the ready barrier,
    // the synchronisation's sample window), or a lossy link delays their
    // signals past their deadlines.
    bool Drained() const
    {
        const mp::BackendInterface* backend = manager->GetBackend();
        if (!backend || backend->IsResendPending())
            return !backend;
        for (const auto& peer : backend->GetPeerTable())
            if (peer.second.inFlight || !peer.second.sendQueue.empty())
                return false;
        return true;
    }
    // The other device is still in the session.
    bool PeerPresent() const
    {
        const mp::BackendInterface* backend = manager->GetBackend();
        return manager->GetRole() != mp::ConnectionManager::Role::None && !manager->GetConnectedPeers().empty() &&
               backend && !backend->GetPeerTable().empty();
    }
    // The packets of the type this device queued or has in flight.
    bool HasReliableOfType(int32_t type) const
    {
        const mp::BackendInterface* backend = manager->GetBackend();
        if (!backend)
            return false;
        for (const auto& peer : backend->GetPeerTable()) {
            if (peer.second.inFlight && peer.second.inFlight->GetType() == type)
                return true;
            for (const auto& queued : peer.second.sendQueue)
                if (queued && queued->GetType() == type)
                    return true;
        }
        return false;
    }
    void Drain()
    {
        if (!RunUntil([this] { return Drained(); }))
            QX_LOG(g_RunnerWarn) << "race runner: the session's reliable queue did not drain\n";
    }

    bool Join(std::string& failure)
    {
        bool joined = false, failed = false, asked = false;
        std::vector<boost::shared_ptr<mp::Peer>> requests;
        std::vector<qx::String> hosts;
        std::unique_ptr<zmp::HostingHelper> hosting;
        std::unique_ptr<zmp::JoiningHelper> joining;
        if (host) {
            hosting.reset(new zmp::HostingHelper(
                [&requests](const boost::shared_ptr<mp::Peer>& peer) { requests.push_back(peer); },
                [](const boost::shared_ptr<mp::Peer>&) {}));
        } else {
            joining.reset(new zmp::JoiningHelper(
                [&joined] { joined = true; }, [&failed] { failed = true; },
                [&hosts](const orvostl::vector<qx::String>& texts) { hosts.assign(texts.begin(), texts.end()); }));
        }
        bool accepted = false;
        const bool done = RunUntil([&] {
            if (joining && !asked && !hosts.empty())
                asked = joining->JoinHostAtIndex(0);
            if (joining && failed) {
                // A refused or lost attempt: the first host again.
                failed = false;
                asked = false;
            }
            if (hosting && !accepted && !requests.empty()) {
                accepted = true;
                hosting->Accept();
            }
            const bool mine = host ? accepted : joined;
            return mine && manager->GetState() == mp::ConnectionManager::State::Connected &&
                   !manager->GetConnectedPeers().empty();
        });
        if (!done)
            failure = host ? "no device joined in time" : "no host was joined in time";
        return done;
    }

    // The lobby on the session's copy, the first car offered to the side
    // chosen, the race too on the host.
    bool MakeLobby(const zmp::ZARNSessionData& session, const zmp::LobbyDataHelper::Services& services,
                   std::string& failure)
    {
        lobby.reset();
        lobby.reset(new zmp::LobbyDataHelper(session, services));
        const auto nothing = [] {};
        lobby->m_CareerDataChanged = nothing;
        lobby->m_TrackDataChanged = nothing;
        lobby->m_CarDataChanged = nothing;
        lobby->m_OpponentDataChanged = nothing;
        lobby->LoadCars();
        if (lobby->m_OfferedCars.empty() || !lobby->SetCarDescription(lobby->m_OfferedCars.front())) {
            failure = "no car is offered to the local side";
            return false;
        }
        if (!host)
            return true;
        zmp::LobbyDataHelper::RacePtr chosen;
        for (const zmp::LobbyDataHelper::RacePtr& race : services.m_Races)
            if (race && race->GetEventID() == qx::StringFromStdString(kRaceId))
                chosen = race;
        if (!chosen || !lobby->SetRaceDescription(chosen)) {
            failure = "the two-player list has no race " + std::string(kRaceId);
            return false;
        }
        return true;
    }

    bool ExchangeLobby(std::string& failure)
    {
        zmp::ZARNSessionData session(manager);
        session.m_IsHost = host;
        // The sides differ: the host races, the joiner takes the other
        // side, as the joiner's lobby would set it on the host's first car.
        session.m_LocalPlayer.m_IsCop = !host;
        for (const boost::shared_ptr<mp::Peer>& peer : manager->GetConnectedPeers()) {
            session.m_RemotePlayers.push_back(zmp::Opponent(peer));
            session.m_RemotePlayers.back().m_IsCop = host;
        }
        if (!application.GetMultiplayerEventsDescription())
            application.LoadMultiplayerEventsDescription();
        zmp::LobbyDataHelper::Services services;
        services.m_Connection = manager;
        if (application.GetMultiplayerEventsDescription())
            services.m_Races = application.GetMultiplayerEventsDescription()->m_RaceDescriptions;
        qx::app::Application* game = &application;
        services.m_GetCars = [game](int careerType) {
            zmp::LobbyDataHelper::CarList cars;
            if (game->GetGameDescription())
                for (const auto& car : game->GetGameDescription()->GetCarDescriptions(careerType))
                    cars.push_back(car);
            return cars;
        };
        services.m_IsCarUnlocked = [](const qx::String&) { return true; };
        if (!MakeLobby(session, services, failure))
            return false;
        int frames = 0;
        const bool done = RunUntil([&] {
            // A request or an answer lost (or sent before the other's lobby
            // listened) is asked and sent again each second: the joiner's
            // lobby anew, which asks for the host's data as it starts.
            if (++frames % kLobbyResendFrames == 0) {
                if (!host && !MakeLobby(session, services, failure))
                    return false;
                lobby->ForceDataToSend();
            }
            // A side change clears the car: the first offered one again.
            if (!lobby->m_SessionData.m_LocalPlayer.m_CarDescription && !lobby->m_OfferedCars.empty())
                lobby->SetCarDescription(lobby->m_OfferedCars.front());
            const zmp::Opponent* remote = lobby->m_SessionData.GetFirstRemotePlayer();
            return lobby->m_SessionData.m_Race && remote && remote->m_CarDescription &&
                   lobby->m_SessionData.m_LocalPlayer.m_CarDescription;
        });
        if (!done) {
            const zmp::Opponent* remote = lobby->m_SessionData.GetFirstRemotePlayer();
            failure = std::string("the lobby's data was not exchanged in time (") +
                      (lobby->m_SessionData.m_Race ? "" : "no race, ") + (remote ? "" : "no remote player, ") +
                      (remote && !remote->m_CarDescription ? "no remote car, " : "") +
                      (lobby->m_SessionData.m_LocalPlayer.m_CarDescription ? "" : "no local car, ") + "missing)";
        }
        return done;
    }
};

TwoPlayerSession::TwoPlayerSession(qx::app::Application& application, bool host, double pace)
    : m_Impl(new Impl(application, host, pace))
{
}

TwoPlayerSession::~TwoPlayerSession()
{
    End();
}

bool TwoPlayerSession::SetUp()
{
    Impl& s = *m_Impl;
    s.MakeManager();
    // The flow is made before the session runs, as the menus make it.
    zmp::ZARNMultiplayer::Services services = zmp::ZARNMultiplayer::GetConnectionServices();
    // No screen to pause on: the link's trouble is a log line, and the race
    // goes on (a lost session still ends it).
    services.m_PushPauseScreen = &LogPause;
    s.flow = zmp::ZARNMultiplayer::Create(s.application, services);
    if (!s.flow) {
        m_Failure = "no two-player flow";
        QX_LOG(g_RunnerWarn) << "race runner: " << m_Failure.c_str() << "\n";
        return false;
    }
    if (!s.Join(m_Failure) || !s.flow->SetState(zmp::ZARNState::Lobby)) {
        if (m_Failure.empty())
            m_Failure = "the two-player flow did not open the lobby";
        QX_LOG(g_RunnerWarn) << "race runner: " << m_Failure.c_str() << "\n";
        return false;
    }
    if (!s.ExchangeLobby(m_Failure)) {
        QX_LOG(g_RunnerWarn) << "race runner: " << m_Failure.c_str() << "\n";
        return false;
    }
    s.flow->m_SessionData = s.lobby->m_SessionData;
    s.Drain();
    bool go = false;
    s.flow->ReadyUp([&go](const zmp::ReadyState::ReadyState& state) { go = go || state == zmp::ReadyState::Go; },
                    kProceedDelayMs);
    if (!s.RunUntil([&go] { return go; })) {
        m_Failure = "the ready exchange did not end in time";
        QX_LOG(g_RunnerWarn) << "race runner: " << m_Failure.c_str() << "\n";
        return false;
    }
    s.flow->ReadyFinished();
    s.Drain();
    bool synchronised = false, syncFailed = false;
    for (int attempt = 0; attempt < 3 && !synchronised; ++attempt) {
        syncFailed = false;
        s.flow->Synchronise([&synchronised] { synchronised = true; }, [&syncFailed] { syncFailed = true; });
        s.RunUntil([&] {
            s.flow->SynchroniseUpdate(qx::Timestep(kSessionFrameMs));
            return synchronised || syncFailed;
        });
    }
    if (!synchronised) {
        m_Failure = "the clocks were not synchronised";
        QX_LOG(g_RunnerWarn) << "race runner: " << m_Failure.c_str() << "\n";
        return false;
    }
    // The host's synchronisation can succeed where the joiner's fails (its
    // last signal lost): both race only once both are synchronised, so a
    // device never races alone. A device that failed leaves, which ends the
    // other's wait.
    bool started = false;
    s.flow->ReadyUp(
        [&started](const zmp::ReadyState::ReadyState& state) { started = started || state == zmp::ReadyState::Go; },
        kProceedDelayMs);
    if (!s.RunUntil([&] { return started || !s.PeerPresent(); }) || !started) {
        m_Failure = "the other device did not start the race";
        QX_LOG(g_RunnerWarn) << "race runner: " << m_Failure.c_str() << "\n";
        return false;
    }
    s.flow->ReadyFinished();
    s.lobby.reset();
    return s.flow->SetState(zmp::ZARNState::Loading);
}

void TwoPlayerSession::Frame(int32_t frameMilliseconds)
{
    m_Impl->Frame(frameMilliseconds);
}

qx::componentsold::component_ptr<zarn::event::description::RaceDescriptionComponent> TwoPlayerSession::GetRace() const
{
    return m_Impl->flow ? m_Impl->flow->m_SessionData.m_Race
                        : qx::componentsold::component_ptr<zarn::event::description::RaceDescriptionComponent>();
}

void TwoPlayerSession::KeepAlive()
{
    Impl& s = *m_Impl;
    const int64_t now = WallMicroseconds();
    if (now - s.keptAliveUs < kSessionFrameMs * 1000)
        return;
    const int32_t gone = s.keptAliveUs ? static_cast<int32_t>(std::min<int64_t>((now - s.keptAliveUs) / 1000, 1000))
                                       : kSessionFrameMs;
    s.keptAliveUs = now;
    s.mainThread.RunPending();
    s.manager->OnUpdate(qx::Timestep(gone));
    s.manager->FlushOutgoingEvents();
}

void TwoPlayerSession::OnRaceStarted()
{
    Impl& s = *m_Impl;
    // The race's frames from now on at the race's pace.
    s.pacer.reset(new FramePacer(s.racePace));
    if (s.flow && s.flow->GetState() == zmp::ZARNState::Loading)
        s.flow->SetState(zmp::ZARNState::Starting);
    if (s.flow && !s.flow->SetState(zmp::ZARNState::Racing))
        QX_LOG(g_RunnerWarn) << "race runner: the two-player flow did not start the race\n";
}

bool TwoPlayerSession::WaitForResult(int64_t limitMs)
{
    Impl& s = *m_Impl;
    const int64_t until = WallMicroseconds() + limitMs * 1000;
    if (s.host) {
        // Sent is not exchanged: the host counts the result exchanged once
        // the client has acknowledged it. A few frames first take it from
        // the manager's queue into the backend, where it stays queued or in
        // flight until the acknowledgement.
        for (int i = 0; i < 3; ++i)
            s.Frame(kSessionFrameMs);
        while (WallMicroseconds() < until && s.flow && s.flow->m_ResultExchanged && s.PeerPresent()) {
            if (!s.HasReliableOfType(zmp::ZARNMultiplayer::kResultPacketType))
                return true;
            s.Frame(kSessionFrameMs);
        }
        return false;
    }
    while (WallMicroseconds() < until && !(s.flow && s.flow->m_ResultExchanged) && s.PeerPresent())
        s.Frame(kSessionFrameMs);
    if (!(s.flow && s.flow->m_ResultExchanged))
        return false;
    // Received: the session stays until the host leaves (or a bounded
    // while), so that a lost acknowledgement is answered again when the
    // host resends.
    const int64_t lingerUntil = std::min(until, WallMicroseconds() + kResultLingerMs * 1000);
    while (WallMicroseconds() < lingerUntil && s.PeerPresent())
        s.Frame(kSessionFrameMs);
    return true;
}

int32_t TwoPlayerSession::GetHostResultType() const
{
    const zmp::ZARNMultiplayer* flow = m_Impl->flow.get();
    const zmp::Opponent* record = flow ? const_cast<zmp::ZARNMultiplayer*>(flow)->m_SessionData.GetHostOpponentData()
                                       : nullptr;
    return record ? record->m_LastResult : zmp::Opponent::kNoResult;
}

int32_t TwoPlayerSession::GetClientResultType() const
{
    const zmp::ZARNMultiplayer* flow = m_Impl->flow.get();
    const zmp::Opponent* record =
        flow ? const_cast<zmp::ZARNMultiplayer*>(flow)->m_SessionData.GetClientOpponentData() : nullptr;
    return record ? record->m_LastResult : zmp::Opponent::kNoResult;
}

bool TwoPlayerSession::IsResultExchanged() const
{
    return m_Impl->flow && m_Impl->flow->m_ResultExchanged;
}

void TwoPlayerSession::End()
{
    Impl& s = *m_Impl;
    s.lobby.reset();
    if (s.manager && s.manager->GetRole() != mp::ConnectionManager::Role::None) {
        s.manager->Shutdown();
        s.manager->FlushOutgoingEvents();
        // The quit out before the socket closes.
        for (int i = 0; i < 10; ++i)
            s.Frame(kSessionFrameMs);
    }
    if (s.flow) {
        s.application.SetMultiplayer(boost::shared_ptr<zmp::ZARNMultiplayer>());
        s.flow.reset();
    }
    // The manager and its backend go while the queue they post to lives:
    // out of the process's slot, which builds a fresh one when asked again.
    if (s.manager) {
        s.manager.reset();
        mp::ConnectionManager::SetConnectionManager(boost::shared_ptr<mp::ConnectionManager>());
        s.mainThread.RunPending();
    }
}

}  // namespace racerunner
