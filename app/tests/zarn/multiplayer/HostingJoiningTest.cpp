// The host's and the joining device's sides of the join handshake, each on
// a real connection manager over the test backend: the reports a backend
// makes go in, the helpers' callbacks, texts and the manager's commands
// come out.

#include "zarn/multiplayer/HostingHelper.h"
#include "zarn/multiplayer/JoiningHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/ConnectionManager.h"
#include "multiplayer/data/NetworkString.h"
#include "multiplayer/data/SessionInfo.h"
#include "multiplayer/event/BackendEvents.h"
#include "support/Captured.h"
#include "support/multiplayer/ManagerRig.h"
#include "zarn/multiplayer/Opponent.h"

namespace zarn {
namespace multiplayer {
namespace {

namespace mpe = ::multiplayer::event;
using mptest::ManagerRig;
using mptest::RemotePeer;
using PeerPtr = boost::shared_ptr<::multiplayer::Peer>;

constexpr const wchar_t* kOtherHostKey = L"10.0.0.3:5003";
constexpr const wchar_t* kThirdKey = L"10.0.0.4:5004";

// Texts as "KEY[{0}|{1}|{2}]": which key and what went into it show.
qx::String TextOf(const qx::String& key)
{
    if (key.empty())
        return qx::String();
    if (key == L"MULTI_JOIN_INFO")
        return L"JOIN[{0}|{1}|{2}]";
    // The placeholder stays until something is put in, so "[{0}]" in an expected text means the
    // key was looked up and nothing inserted, while "[Ann]" means the name went in.
    return key + L"[{0}]";
}

PeerPtr NamedPeer(const qx::String& key, bool host, const qx::String& name, int32_t version = 1)
{
    PeerPtr peer = RemotePeer(key, host, version);
    peer->SetDisplayName(::multiplayer::data::NetworkString(name));
    return peer;
}

// --- Hosting ---

struct HostingFixture {
    ManagerRig rig;
    std::vector<PeerPtr> requests;
    std::vector<PeerPtr> cancels;
    // Keep this last: members are destroyed in reverse order, so the helper goes while the manager
    // it unregisters from and the vectors its callbacks fill still exist.
    std::unique_ptr<HostingHelper> helper;

    explicit HostingFixture(bool callbacks = true)
    {
        HostingHelper::Services services;
        services.m_Manager = rig.manager;
        // The two amounts differ so that a swap shows: police points come out in number field 0,
        // racer points in field 1.
        services.m_CareerPoints = [](uint32_t& police, uint32_t& racer) {
            police = 1200;
            racer = 5000;
        };
        HostingHelper::PeerCallback request;
        HostingHelper::PeerCallback cancel;
        if (callbacks) {
            request = [this](const PeerPtr& peer) { requests.push_back(peer); };
            cancel = [this](const PeerPtr& peer) { cancels.push_back(peer); };
        }
        helper.reset(new HostingHelper(request, cancel, services));
        // The constructor already asks the manager to host. Delivering here lets each test start
        // with that command sent and the helper listening.
        rig.Deliver();
    }
    void Ask(const qx::String& key)
    {
        // The request event names the device by its key alone, so the peer has to be added first
        // for the callback to have one to hand over.
        rig.Handle(mpe::BackendPeerAddEvent(key, NamedPeer(key, false, L"joiner")));
        rig.Handle(mpe::BackendPeerConnectRequestEvent(key));
    }
};

TEST(HostingHelperTest, PublishesTheStandingAndHosts)
{
    HostingFixture host;
    EXPECT_TRUE(host.helper->IsListening());
    EXPECT_FALSE(host.helper->IsPending());
    EXPECT_EQ(::multiplayer::ConnectionManager::Role::Host, host.rig.manager->GetRole());
    // Set before hosting starts: the backend publishes the local peer's.
    const ::multiplayer::data::SessionInfo* info = host.rig.manager->GetLocalPeer()->GetSessionInfo().get();
    ASSERT_TRUE(info);
    EXPECT_EQ(0u, info->GetStringFieldCount());
    EXPECT_EQ(1200u, info->GetNumberField(0));
    EXPECT_EQ(5000u, info->GetNumberField(1));
    EXPECT_EQ(1u, host.rig.Commands<mpe::CommandHostEvent>().size());
}

TEST(HostingHelperTest, RequestAcceptAddsThePlayerAndClosesTheSession)
{
    HostingFixture host;
    host.Ask(ManagerRig::kClientKey);
    ASSERT_EQ(1u, host.requests.size());
    EXPECT_EQ(qx::String(ManagerRig::kClientKey), host.requests[0]->GetKey());
    EXPECT_TRUE(host.helper->IsPending());

    // Accept just sends the answer. The player counts as connected once the backend reports the
    // member, which is why an Update and a second Deliver follow below.
    host.helper->Accept();
    host.rig.Deliver();
    EXPECT_EQ(1u, host.rig.Commands<mpe::BackendPeerConnectAcceptEvent>().size());
    EXPECT_TRUE(host.helper->IsPending()) << "the answer does not change pending";
    // The backend reports the member; the helper closes the session.
    host.rig.Update();
    host.rig.Deliver();
    EXPECT_EQ(1u, host.rig.manager->GetConnectedPeers().size());
    EXPECT_FALSE(host.helper->IsListening());
    EXPECT_EQ(::multiplayer::ConnectionManager::State::Connected, host.rig.manager->GetState());

    // A further device that asks is not reported to the screen.
    host.Ask(kThirdKey);
    EXPECT_EQ(1u, host.requests.size());
}

TEST(HostingHelperTest, RejectAndWithdrawalsAndDepartures)
{
    HostingFixture host;
    // With nobody asking, both answers are dropped: neither an accept nor a deny reaches the
    // backend.
    host.helper->Accept();
    host.helper->Reject();
    host.rig.Deliver();
    EXPECT_TRUE(host.rig.Commands<mpe::BackendPeerConnectAcceptEvent>().empty()) << "nothing pending";
    EXPECT_TRUE(host.rig.Commands<mpe::BackendPeerConnectDenyEvent>().empty());

    host.Ask(ManagerRig::kClientKey);
    host.helper->Reject();
    host.rig.Deliver();
    EXPECT_EQ(1u, host.rig.Commands<mpe::BackendPeerConnectDenyEvent>().size());

    EXPECT_TRUE(host.helper->IsPending()) << "the answer does not change pending";

    // A withdrawal calls the cancel callback, pending or not.
    host.Ask(kOtherHostKey);
    // The rejected device still counts as pending at this point, yet the second request comes
    // through: pending does not hold back a new one.
    ASSERT_EQ(2u, host.requests.size());
    host.rig.Handle(mpe::BackendPeerConnectCancelEvent(kOtherHostKey));
    ASSERT_EQ(1u, host.cancels.size());
    EXPECT_EQ(qx::String(kOtherHostKey), host.cancels[0]->GetKey());
    EXPECT_FALSE(host.helper->IsPending());
    // This event goes straight to the helper, past the manager, and names the device rejected
    // earlier. Nothing is pending by now, so the callback is made for the event alone and the
    // count goes from 1 to 2.
    EXPECT_TRUE(host.helper->OnEvent(mpe::PeerConnectCancelEvent(host.rig.Known(ManagerRig::kClientKey))));
    EXPECT_EQ(2u, host.cancels.size());

    // The asking device leaves: cancelled once; another leaving is not.
    host.Ask(kThirdKey);
    ASSERT_TRUE(host.helper->IsPending());
    // Unlike a withdrawal, a departure is matched with the pending device: the one that withdrew
    // leaves and the count stays at 2, then the asking one leaves and it becomes 3.
    host.rig.Handle(mpe::BackendPeerRemoveEvent(kOtherHostKey));
    EXPECT_EQ(2u, host.cancels.size());
    host.rig.Handle(mpe::BackendPeerRemoveEvent(kThirdKey));
    ASSERT_EQ(3u, host.cancels.size());
    EXPECT_EQ(qx::String(kThirdKey), host.cancels[2]->GetKey());
    EXPECT_FALSE(host.helper->IsPending());
}

TEST(HostingHelperTest, UnsetCallbacksAreSkippedWithALogLine)
{
    // Both callbacks are left empty here. Calling an empty function object would throw, so the
    // helper has to test each one before use.
    HostingFixture host(false);
    const std::string log = qx::testsupport::CapturedStderr([&] {
        host.Ask(ManagerRig::kClientKey);
        host.rig.Handle(mpe::BackendPeerConnectCancelEvent(ManagerRig::kClientKey));
    });
    EXPECT_NE(std::string::npos, log.find("no request callback")) << log;
    EXPECT_NE(std::string::npos, log.find("no cancel callback")) << log;
}

TEST(HostingHelperTest, UnregistersWhenDestroyed)
{
    HostingFixture host;
    // The destructor has to take the helper off the manager's listeners, or the request that
    // follows would reach an object that is gone.
    host.helper.reset();
    host.Ask(ManagerRig::kClientKey);
    EXPECT_TRUE(host.requests.empty());
}

// --- Joining ---

struct JoiningFixture {
    ManagerRig rig;
    int joined = 0;
    int failed = 0;
    // One entry for each call of the list callback, so back() is the list as last reported and an
    // empty outer vector means no call was made.
    std::vector<std::vector<qx::String>> lists;
    std::unique_ptr<JoiningHelper> helper;

    explicit JoiningFixture(int32_t localVersion = 1, bool callbacks = true) : rig(localVersion)
    {
        JoiningHelper::Services services;
        services.m_Manager = rig.manager;
        services.m_GetText = &TextOf;
        // The career and the points are both written into the name, so a mix-up shows: police with
        // 1200 gives COP_RANK_1200.
        services.m_RankName = [](bool police, uint32_t points) {
            return qx::String(police ? L"COP_RANK_" : L"RACER_RANK_") + qx::String(std::to_wstring(points).c_str());
        };
        JoiningHelper::Callback onJoined;
        JoiningHelper::Callback onFailed;
        JoiningHelper::HostListCallback onList;
        if (callbacks) {
            onJoined = [this] { ++joined; };
            onFailed = [this] { ++failed; };
            onList = [this](const orvostl::vector<qx::String>& texts) {
                lists.push_back(std::vector<qx::String>(texts.begin(), texts.end()));
            };
        }
        helper.reset(new JoiningHelper(onJoined, onFailed, onList, services));
        rig.Deliver();
    }
    // A negative police value stands for a host that publishes no session info at all, which is a
    // different input from one that publishes 0 points.
    void Found(const qx::String& key, const qx::String& name, int32_t version = 1, int police = -1, int racer = 0)
    {
        PeerPtr host = NamedPeer(key, true, name, version);
        if (police >= 0) {
            boost::shared_ptr<::multiplayer::data::SessionInfo> info =
                boost::make_shared<::multiplayer::data::SessionInfo>(0, 2);
            // The same layout as the hosting side publishes: police points first, racer points
            // second.
            info->SetNumberField(0, static_cast<unsigned>(police));
            info->SetNumberField(1, static_cast<unsigned>(racer));
            host->SetSessionInfo(info);
        }
        rig.Handle(mpe::BackendPeerAddEvent(key, host));
    }
    size_t Requests() const { return rig.Commands<mpe::BackendPeerConnectRequestEvent>().size(); }
};

TEST(JoiningHelperTest, HostTextsShowNameAndRanksAndLeaveRemovedHostsOut)
{
    JoiningFixture client;
    EXPECT_EQ(::multiplayer::ConnectionManager::Role::Client, client.rig.manager->GetRole());
    client.Found(ManagerRig::kHostKey, L"Ann", 1, 1200, 5000);
    // This name looks like placeholders. If the helper put the name in first and then searched the
    // result for {1}, the rank texts would land inside the name.
    client.Found(kOtherHostKey, L"{1}{2}");
    ASSERT_FALSE(client.lists.empty());
    // Each rank name is itself looked up as a text key, which adds "[{0}]": 1200 points become
    // COP_RANK_1200, then COP_RANK_1200[{0}], then the second part of the JOIN text. Hosts stand
    // in the order they were found.
    const std::vector<qx::String> expected = {L"JOIN[Ann|COP_RANK_1200[{0}]|RACER_RANK_5000[{0}]]",
                                              L"JOIN[{1}{2}|COP_RANK_0[{0}]|RACER_RANK_0[{0}]]"};
    EXPECT_EQ(expected, client.lists.back()) << "no session info: the ranks of zero points; names as they are";

    // A host other than the asked one leaves: no failure, its text goes.
    client.rig.Handle(mpe::BackendPeerRemoveEvent(kOtherHostKey));
    EXPECT_EQ(0, client.failed);
    EXPECT_EQ(std::vector<qx::String>{expected[0]}, client.lists.back());
}

TEST(JoiningHelperTest, NamesAreTheSessionsCutAndCheckedNames)
{
    // A record made here keeps its whole text; the session carries the
    // wire's: cut, with unsafe units replaced, as every device sees it.
    const qx::String longName(80, L'x');
    const qx::String unsafe(L"A\x0001B");
    JoiningFixture client;
    client.Found(ManagerRig::kHostKey, longName);
    client.Found(kOtherHostKey, unsafe);
    ASSERT_FALSE(client.lists.empty());
    ASSERT_EQ(2u, client.lists.back().size());
    std::vector<qx::String> carried;
    // The expected name makes the same trip to the wire form and back as the session's, so the
    // test needs no cut length or replacement character of its own.
    for (const qx::String& sent : {longName, unsafe}) {
        carried.push_back(
            ::multiplayer::data::NetworkString::ToString(::multiplayer::data::NetworkString(sent).GetStruct()));
        // If the wire form left the text as it was, the next check would also pass for a name that
        // was never converted, so a real change is required first.
        EXPECT_NE(sent, carried.back());
        EXPECT_EQ(L"JOIN[" + carried.back() + L"|COP_RANK_0[{0}]|RACER_RANK_0[{0}]]",
                  client.lists.back()[carried.size() - 1]);
    }
    // The status texts name the host the same way.
    EXPECT_TRUE(client.helper->JoinHostAtIndex(0));
    EXPECT_EQ(L"MULTI_CLIENT_REQUEST[" + carried[0] + L"]", client.helper->GetStatusText());
}

TEST(JoiningHelperTest, WithoutARankSourceTheHostsRecordNamesTheRanks)
{
    // The careers as the running game answers them, and a host that
    // published 1200 and 5000 points.
    const Opponent::CareerFacts kept = Opponent::GetCareerFacts();
    Opponent::CareerFacts facts;
    facts.rankName = [](int32_t career, int32_t points) {
        return qx::String(career == Opponent::kCopCareer ? L"COP_" : L"RACER_") +
               qx::String(std::to_wstring(points).c_str());
    };
    // The services below leave m_RankName unset, so the ranks have to come through Opponent, which
    // asks these facts. They are shared by the whole process, so the former ones must be put back.
    Opponent::SetCareerFacts(facts);
    ManagerRig rig;
    JoiningHelper::Services services;
    services.m_Manager = rig.manager;
    services.m_GetText = &TextOf;
    std::vector<qx::String> texts;
    JoiningHelper helper([] {}, [] {},
                         [&](const orvostl::vector<qx::String>& list) { texts.assign(list.begin(), list.end()); },
                         services);
    PeerPtr host = NamedPeer(ManagerRig::kHostKey, true, L"Ann");
    boost::shared_ptr<::multiplayer::data::SessionInfo> info = boost::make_shared<::multiplayer::data::SessionInfo>(0, 2);
    info->SetNumberField(0, 1200);
    info->SetNumberField(1, 5000);
    host->SetSessionInfo(info);
    rig.Handle(mpe::BackendPeerAddEvent(ManagerRig::kHostKey, host));
    // The texts were built while the report was handled, so the facts can be restored before the
    // check.
    Opponent::SetCareerFacts(kept);
    EXPECT_EQ(std::vector<qx::String>{L"JOIN[Ann|COP_1200[{0}]|RACER_5000[{0}]]"}, texts);
}

struct JoinTextCase {
    const char* name;
    int32_t hostVersion;
    bool sent;
    const wchar_t* status;
};

TEST(JoiningHelperTest, JoinTextsByVersionAndAnswer)
{
    // The keys compare this device with the host: the fixture runs version 2, so a host at 3 gives
    // LESS and one at 1 gives MORE. Equal versions let the request go out.
    const JoinTextCase cases[] = {
        {"same version: the request goes out", 2, true, L"MULTI_CLIENT_REQUEST[{1}{2}]"},
        {"the host is newer", 3, false, L"MULTI_CLIENT_VERSION_LESS[{1}{2}]"},
        {"the host is older", 1, false, L"MULTI_CLINET_VERSION_MORE[{1}{2}]"},
    };
    for (const JoinTextCase& c : cases) {
        SCOPED_TRACE(c.name);
        JoiningFixture client(2);
        client.Found(ManagerRig::kHostKey, L"{1}{2}", c.hostVersion);
        EXPECT_EQ(c.sent, client.helper->JoinHostAtIndex(0));
        client.rig.Deliver();
        EXPECT_EQ(qx::String(c.status), client.helper->GetStatusText());
        EXPECT_EQ(c.sent ? 1u : 0u, client.Requests());
        // A refused join leaves the helper pending too, so IsPending does not tell whether a
        // request was sent; the return value of JoinHostAtIndex does.
        EXPECT_TRUE(client.helper->IsPending()) << "every attempt sets pending";
    }
}

struct AnswerCase {
    const char* name;
    int answer;  // 0 accept, 1 deny, 2 the host leaves, 3 time-out, 4 another error
    int joined;
    int failed;
    const wchar_t* status;
};

TEST(JoiningHelperTest, TheAnswerEndsTheAttempt)
{
    // Success leaves the request text in place, and each kind of failure has its own. The time-out
    // text keeps its {0}, since no name goes into it. An error with another code, here 3, changes
    // nothing: no callback, the same text, still pending.
    const AnswerCase cases[] = {
        {"accepted", 0, 1, 0, L"MULTI_CLIENT_REQUEST[Ann]"},
        {"denied", 1, 0, 1, L"MULTI_CLIENT_DENIED[Ann]"},
        {"the host left", 2, 0, 1, L"MULTI_CLIENT_FAILED[Ann]"},
        {"timed out", 3, 0, 1, L"MULTI_CLIENT_TIMEOUT[{0}]"},
        {"another transport error", 4, 0, 0, L"MULTI_CLIENT_REQUEST[Ann]"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        JoiningFixture client;
        client.Found(ManagerRig::kHostKey, L"Ann");
        ASSERT_TRUE(client.helper->JoinHostAtIndex(0));
        switch (c.answer) {
        case 0: client.rig.Handle(mpe::BackendPeerConnectAcceptEvent(ManagerRig::kHostKey)); break;
        case 1: client.rig.Handle(mpe::BackendPeerConnectDenyEvent(ManagerRig::kHostKey)); break;
        case 2: client.rig.Handle(mpe::BackendPeerRemoveEvent(ManagerRig::kHostKey)); break;
        case 3: client.rig.Handle(mpe::ErrorEvent(JoiningHelper::kTimeoutErrorCode, 0)); break;
        default: client.rig.Handle(mpe::ErrorEvent(3, 0)); break;
        }
        EXPECT_EQ(c.joined, client.joined);
        EXPECT_EQ(c.failed, client.failed);
        EXPECT_EQ(qx::String(c.status), client.helper->GetStatusText());
        EXPECT_EQ(c.answer == 4, client.helper->IsPending());
        // After the end a cancel sends nothing.
        client.rig.Deliver();
        // Counted after a Deliver, so a cancel sent by the ending itself would already be included
        // and just one from CancelJoin could change the number.
        const size_t before = client.rig.Commands<mpe::BackendPeerConnectCancelEvent>().size();
        // After the other error the attempt is still under way, where a cancel does withdraw the
        // request, so that case is left out.
        if (c.answer != 4) {
            client.helper->CancelJoin();
            client.rig.Deliver();
            EXPECT_EQ(before, client.rig.Commands<mpe::BackendPeerConnectCancelEvent>().size());
        }
    }
}

TEST(JoiningHelperTest, PositionsWithoutAHostAndCancelInEachState)
{
    JoiningFixture client;
    // Nothing pending: a cancel does nothing.
    client.helper->CancelJoin();
    client.rig.Deliver();
    EXPECT_TRUE(client.rig.Commands<mpe::BackendPeerConnectCancelEvent>().empty());

    // No host has been found yet, so 0 is as much out of range as 5.
    for (const int index : {-1, 0, 5}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(client.helper->JoinHostAtIndex(index));
        EXPECT_EQ(qx::String(L"MULTI_CLIENT_BUTTONFAIL[{0}]"), client.helper->GetStatusText());
    }
    EXPECT_EQ(0u, client.Requests());
    // Pending after a refusal: the cancel finds no asked host.
    EXPECT_TRUE(client.helper->IsPending());
    client.helper->CancelJoin();
    client.rig.Deliver();
    EXPECT_TRUE(client.rig.Commands<mpe::BackendPeerConnectCancelEvent>().empty());
    EXPECT_FALSE(client.helper->IsPending());

    // Under way: the cancel withdraws the request.
    client.Found(ManagerRig::kHostKey, L"Ann");
    client.Found(kOtherHostKey, L"Bob");
    ASSERT_TRUE(client.helper->JoinHostAtIndex(0));
    client.helper->CancelJoin();
    client.rig.Deliver();
    EXPECT_EQ(1u, client.rig.Commands<mpe::BackendPeerConnectCancelEvent>().size());
    EXPECT_FALSE(client.helper->IsPending());

    // A second join while one is under way cancels the first.
    ASSERT_TRUE(client.helper->JoinHostAtIndex(0));
    ASSERT_TRUE(client.helper->JoinHostAtIndex(1));
    client.rig.Deliver();
    const std::vector<const mpe::BackendPeerConnectCancelEvent*> cancels =
        client.rig.Commands<mpe::BackendPeerConnectCancelEvent>();
    // Commands holds what was sent since the fixture was made: the first cancel is the one called
    // for above, the second comes from the switch to Bob and names Ann's host.
    ASSERT_EQ(2u, cancels.size());
    EXPECT_EQ(qx::String(ManagerRig::kHostKey), cancels[1]->GetKey());
    const std::vector<const mpe::BackendPeerConnectRequestEvent*> requests =
        client.rig.Commands<mpe::BackendPeerConnectRequestEvent>();
    // Ann, Ann again, then Bob. The first counts although it was cancelled before delivery, and
    // the three refused positions added none.
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ(qx::String(kOtherHostKey), requests[2]->GetKey());
    EXPECT_EQ(qx::String(L"MULTI_CLIENT_REQUEST[Bob]"), client.helper->GetStatusText());
}

TEST(JoiningHelperTest, UnsetCallbacksAreSkippedWithALogLine)
{
    JoiningFixture client(1, false);
    // An ASSERT that fails inside the lambda leaves just the lambda, so the log checks below still
    // run on what was captured up to then.
    std::string log = qx::testsupport::CapturedStderr([&] {
        client.Found(ManagerRig::kHostKey, L"Ann");
        ASSERT_TRUE(client.helper->JoinHostAtIndex(0));
        client.rig.Handle(mpe::BackendPeerConnectDenyEvent(ManagerRig::kHostKey));
        // A denial ends the attempt but leaves the host on the list, so the same index works again
        // and leads on to the joined callback.
        ASSERT_TRUE(client.helper->JoinHostAtIndex(0));
        client.rig.Handle(mpe::BackendPeerConnectAcceptEvent(ManagerRig::kHostKey));
    });
    EXPECT_NE(std::string::npos, log.find("no host list callback")) << log;
    EXPECT_NE(std::string::npos, log.find("no failed callback")) << log;
    EXPECT_NE(std::string::npos, log.find("no joined callback")) << log;
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
