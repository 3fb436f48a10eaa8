/*
 * Runs hosts and browsers against each other over real UDP sockets on the loopback interface,
 * while the time they see comes from m_Now and moves only when a test moves it. Arrived messages
 * take effect when m_Pump runs, so tests alternate between advancing the clock and pumping. What
 * the discovery code reports goes to a RecordingOwner, whose lists the tests then inspect. A host
 * first probes for its name, then announces itself and answers queries; a browser lists what it
 * hears and reports hosts found and lost.
 */
#include "multiplayer/wifi/LanDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FreePort.h"
#include "MainThreadPump.h"
#include "WifiRig.h"

using multiplayer::wifi::DiscoveryMessage;
using multiplayer::wifi::LanDiscovery;
using multiplayer::wifi::SocketAddress;

namespace lantest {

// The backend's side, recorded.
class RecordingOwner : public multiplayer::wifi::DiscoveryOwner {
public:
    // The session port is what a host advertises for joining, distinct from the discovery port;
    // browsers in these tests pass 0.
    explicit RecordingOwner(int sessionPort) : port(sessionPort) {}

    bool OpenSessionSocket() override
    {
        // Counted before the result is decided, so a refused opening shows up too.
        ++opened;
        return socketOpens;
    }
    int GetSessionPort() const override { return port; }
    void AddHostUnconfirmed(const SocketAddress& address, const qx::String& name) override
    {
        // The same event goes to both lists: found keeps the address, while log mixes found and
        // lost lines and can be cleared on its own.
        found.push_back({address, qx::StringToStdString(name)});
        log.push_back("found " + qx::StringToStdString(name));
    }
    void RemoveHostUnconfirmed(const qx::String& name) override
    {
        log.push_back("lost " + qx::StringToStdString(name));
    }
    bool IsAddressFound(const SocketAddress& address) const override
    {
        // Tests fill known by hand; being found does not add an address to it.
        for (const SocketAddress& a : known)
            if (a == address)
                return true;
        return false;
    }
    void OnDiscoveryError(const multiplayer::event::ErrorEvent& error) override
    {
        // Code first, then type, so "1/1" is code 1 of type 1.
        errors.push_back(std::to_string(error.GetCode()) + "/" + std::to_string(error.GetType()));
    }

    size_t Count(const std::string& line) const
    {
        size_t n = 0;
        for (const std::string& l : log)
            n += l == line;
        return n;
    }

    struct Found {
        SocketAddress address;
        std::string name;
    };
    int port;
    bool socketOpens = true;
    int opened = 0;
    std::vector<SocketAddress> known;
    std::vector<Found> found;
    std::vector<std::string> log;
    std::vector<std::string> errors;
};

}  // namespace lantest

using lantest::RecordingOwner;

// Ends of one test, on a discovery port of the test's own and one clock.
class LanDiscoveryTest : public ::testing::Test {
protected:
    LanDiscovery::Options Options(const std::string& name)
    {
        LanDiscovery::Options o;
        o.interfaceName = "lo";
        // Ends of one test must share this port to hear each other.
        o.discoveryPort = m_DiscoveryPort;
        o.instanceName = name;
        o.poster = m_Pump.Poster();
        // Reads m_Now through the fixture at every call, so an end follows later clock changes and
        // must not outlive the fixture.
        o.clock = [this] { return m_Now; };
        return o;
    }

    // The host keeps using the owner after this returns, so tests declare the owner first and it
    // is destroyed last.
    std::unique_ptr<LanDiscovery> Host(RecordingOwner& owner, const std::string& name, const wchar_t* game = L"QXGame")
    {
        std::unique_ptr<LanDiscovery> d(new LanDiscovery(owner, true, game, Options(name)));
        d->StartHost();
        return d;
    }

    std::unique_ptr<LanDiscovery> Browser(RecordingOwner& owner, const wchar_t* game = L"QXGame")
    {
        std::unique_ptr<LanDiscovery> d(new LanDiscovery(owner, false, game, Options("")));
        d->StartBrowser();
        return d;
    }

    // Advances the clock in steps, ticking every end and running what
    // arrived between steps.
    void Advance(uint64_t milliseconds, const std::vector<LanDiscovery*>& ends, uint64_t step = 250)
    {
        // Time moves in whole steps: 250 is a single tick, and 600 would move the clock by 750.
        // The clock moves before the ticks, and pumping after them lets one end's messages reach
        // the others before the next step.
        for (uint64_t passed = 0; passed < milliseconds; passed += step) {
            m_Now += step;
            for (LanDiscovery* e : ends)
                e->Tick();
            m_Pump.For(5);
        }
    }

    int m_DiscoveryPort = wifitest::FreeUdpPort();
    uint64_t m_Now = 100000;
    wifitest::MainThreadPump m_Pump;
};

TEST_F(LanDiscoveryTest, TheServiceTypeCarriesTheGameId)
{
    RecordingOwner owner(40000);
    LanDiscovery a(owner, true, L"QXGame", Options("x"));
    EXPECT_EQ(a.GetServiceType(), "_QXGame-wifi._udp.");
    LanDiscovery b(owner, false, L"Other", Options("x"));
    EXPECT_EQ(b.GetServiceType(), "_Other-wifi._udp.");
}

TEST_F(LanDiscoveryTest, BothPortsStayOnTheInterfaceAndAQueryToAnotherAddressIsNotAnswered)
{
    RecordingOwner hostOwner(40011);
    std::unique_ptr<LanDiscovery> host = Host(hostOwner, "Attic");
    ASSERT_TRUE(host->IsPublishing());
    // Listening is bound to the loopback network's broadcast address, while direct traffic uses
    // the loopback address with a port of the host's own.
    EXPECT_EQ(host->GetListenAddress(), SocketAddress(0x7FFFFFFFu, static_cast<uint16_t>(m_DiscoveryPort)));
    EXPECT_EQ(host->GetDirectAddress(), SocketAddress(0x7F000001u, host->GetOwnPort()));
    Advance(500, {host.get()});
    ASSERT_TRUE(host->IsAnnounced());

    // A query from a port of its own, to the given address: whether the
    // host answers it there.
    multiplayer::wifi::DiscoveryMessage query;
    // The kind is left at its default, which the expected answer below requires to be a query.
    query.serviceType = host->GetServiceType();
    query.domain = LanDiscovery::kDomain;
    const std::vector<uint8_t> bytes = query.Write();
    ASSERT_FALSE(bytes.empty());
    const auto answered = [&](uint32_t address) {
        // A new peer for each call means a new port, so the limit on repeated answers to one
        // querier cannot hide an answer.
        wifitest::RawPeer asker;
        asker.SendTo(m_DiscoveryPort, bytes, address);
        return !asker.Collect(m_Pump, 200).empty();
    };
    EXPECT_FALSE(answered(0x7F000002u)) << "another address of the machine";
    EXPECT_TRUE(answered(0x7FFFFFFFu)) << "the interface's broadcast address";
}

TEST_F(LanDiscoveryTest, ABrowserFindsAHostAtItsAddressAndSessionPortAndLosesItAfterGoodbye)
{
    RecordingOwner hostOwner(40001), browserOwner(0);
    std::unique_ptr<LanDiscovery> host = Host(hostOwner, "Kitchen");
    ASSERT_TRUE(host->IsPublishing());
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    ASSERT_TRUE(browser->IsBrowsing());
    // While it probes for its name the host is not announced.
    m_Pump.For(100);
    // Pumping alone leaves m_Now still, so the probe cannot run out however long this takes.
    EXPECT_FALSE(host->IsAnnounced());
    EXPECT_TRUE(browserOwner.found.empty());
    // Found as soon as the probe ends.
    Advance(250, {host.get(), browser.get()});
    ASSERT_TRUE(m_Pump.Until([&] { return !browserOwner.found.empty(); }, 1000));
    // The port is the session port from the host's owner, not the one its messages were sent from.
    EXPECT_EQ(browserOwner.found[0].address, SocketAddress(0x7F000001u, 40001));
    EXPECT_EQ(browserOwner.found[0].name, "Kitchen");
    // Further announcements refresh it; it is handed over once.
    Advance(3000, {host.get(), browser.get()});
    EXPECT_EQ(browserOwner.found.size(), 1u);
    EXPECT_TRUE(browserOwner.errors.empty());
    EXPECT_EQ(hostOwner.opened, 1);
    EXPECT_EQ(browserOwner.opened, 1);

    host->StopHost();
    EXPECT_FALSE(host->IsPublishing());
    // The clock stands still here, so the loss comes from the goodbye and not from a timeout.
    ASSERT_TRUE(m_Pump.Until([&] { return browserOwner.Count("lost Kitchen") == 1; }, 1000));
    EXPECT_EQ(browser->GetListedCount(), 0u);
}

TEST_F(LanDiscoveryTest, AHostThatVanishesIsForgottenAfterThreeMissedAnnouncements)
{
    RecordingOwner hostOwner(40002), browserOwner(0);
    std::unique_ptr<LanDiscovery> host = Host(hostOwner, "Gone");
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    Advance(250, {host.get(), browser.get()});
    ASSERT_TRUE(m_Pump.Until([&] { return browserOwner.found.size() == 1; }, 1000));
    Advance(2000, {host.get(), browser.get()});
    host.reset();  // no goodbye: as when the process is killed
    // The host disappears with the clock at 102250. At 105250 it must still be listed, and by
    // 106250 it must have been dropped.
    Advance(3000, {browser.get()});
    EXPECT_EQ(browserOwner.Count("lost Gone"), 0u);
    Advance(1000, {browser.get()});
    EXPECT_EQ(browserOwner.Count("lost Gone"), 1u);
}

TEST_F(LanDiscoveryTest, ASecondHostOfTheSameNameTakesTheNameWithTwo)
{
    RecordingOwner firstOwner(40003), secondOwner(40004), browserOwner(0);
    std::unique_ptr<LanDiscovery> first = Host(firstOwner, "Player");
    // Gives the first host time to finish its probe and own the name before the second one asks
    // for it.
    Advance(1000, {first.get()});
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    std::unique_ptr<LanDiscovery> second = Host(secondOwner, "Player");
    // The first host answers the second's probe: the second renames before
    // it ever announces, so the browser never sees it under the taken name.
    ASSERT_TRUE(m_Pump.Until([&] { return second->GetPublishedName() == "Player (2)"; }, 1000));
    EXPECT_FALSE(second->IsAnnounced());
    EXPECT_EQ(first->GetPublishedName(), "Player");
    // The second host has to probe again under its new name before it announces, which takes
    // further clock time.
    Advance(1500, {first.get(), second.get(), browser.get()});
    EXPECT_EQ(browser->GetListedCount(), 2u);
    EXPECT_EQ(browserOwner.found.size(), 2u);
    // The rename must not look like a goodbye for the name the first host still holds.
    EXPECT_TRUE(browserOwner.Count("lost Player") == 0);
    EXPECT_EQ(first->GetPublishedName(), "Player");
    EXPECT_EQ(second->GetPublishedName(), "Player (2)");
}

TEST_F(LanDiscoveryTest, RestartReportsEveryListedHostLostAndFindsThemAgain)
{
    RecordingOwner a(40005), b(40006), c(40007), browserOwner(0);
    std::unique_ptr<LanDiscovery> ha = Host(a, "A"), hb = Host(b, "B"), hc = Host(c, "C");
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    Advance(250, {ha.get(), hb.get(), hc.get(), browser.get()});
    ASSERT_TRUE(m_Pump.Until([&] { return browserOwner.found.size() == 3; }, 1000));
    // Only log is cleared; found keeps its three entries, which is why six are awaited after the
    // restart.
    browserOwner.log.clear();
    browser->RestartBrowser();
    // Checked without pumping, so the three losses have to be reported inside RestartBrowser
    // itself.
    EXPECT_EQ(browserOwner.log.size(), 3u);
    for (const char* name : {"lost A", "lost B", "lost C"})
        EXPECT_EQ(browserOwner.Count(name), 1u) << name;
    // No end is ticked and the clock is still, so the hosts are found again without waiting for a
    // timed announcement.
    ASSERT_TRUE(m_Pump.Until([&] { return browserOwner.found.size() == 6; }, 1000));
    // Stopping reports them lost once more; a second stop reports nothing.
    browser->StopBrowser();
    browser->StopBrowser();
    // One loss from the restart and one from the first stop; a third would mean the second stop
    // reported again.
    EXPECT_EQ(browserOwner.Count("lost A"), 2u);
}

TEST_F(LanDiscoveryTest, AHostWhoseAddressIsKnownIsNotHandedOverAgain)
{
    RecordingOwner hostOwner(40008), browserOwner(0);
    // Must match both the address and the session port the host will advertise.
    browserOwner.known.push_back(SocketAddress(0x7F000001u, 40008));
    std::unique_ptr<LanDiscovery> host = Host(hostOwner, "Known");
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    Advance(250, {host.get(), browser.get()});
    // The browser still lists the host; being known holds back only the report to the owner.
    ASSERT_TRUE(m_Pump.Until([&] { return browser->GetListedCount() == 1; }, 1000));
    Advance(2000, {host.get(), browser.get()});
    EXPECT_TRUE(browserOwner.found.empty());
}

TEST_F(LanDiscoveryTest, DifferentGamesNeverSeeEachOther)
{
    RecordingOwner hostOwner(40009), browserOwner(0);
    std::unique_ptr<LanDiscovery> host = Host(hostOwner, "Elsewhere", L"OtherGame");
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    // Both ends share the discovery port and the time is ample for probing and announcing, so it
    // is the differing service type that keeps them apart.
    Advance(1500, {host.get(), browser.get()});
    EXPECT_TRUE(browserOwner.found.empty());
    EXPECT_EQ(browser->GetListedCount(), 0u);
}

TEST_F(LanDiscoveryTest, StartsThatCannotOpenReportTheirErrorInsideTheCall)
{
    // A refused session socket and a missing interface give the same error; the code differs by
    // kind, 0 for a host and 1 for a browser.
    const struct {
        bool host;
        bool socketOpens;
        const char* interfaceName;
        const char* error;
    } cases[] = {
        {true, false, "lo", "0/1"},
        {true, true, "qx-none0", "0/1"},
        {false, false, "lo", "1/1"},
        {false, true, "qx-none0", "1/1"},
    };
    for (const auto& c : cases) {
        RecordingOwner owner(40010);
        owner.socketOpens = c.socketOpens;
        LanDiscovery::Options o = Options("x");
        o.interfaceName = c.interfaceName;
        LanDiscovery d(owner, c.host, L"QXGame", o);
        c.host ? d.StartHost() : d.StartBrowser();
        // Compared without pumping, which proves the error was not posted for later. The whole
        // list is compared, so a second report would fail as well.
        EXPECT_EQ(owner.errors, std::vector<std::string>{c.error}) << c.host << c.interfaceName;
        EXPECT_FALSE(d.IsPublishing() || d.IsBrowsing());
    }
    // The wrong start for the object's kind does nothing, not even opening the socket.
    RecordingOwner owner(40011);
    LanDiscovery host(owner, true, L"QXGame", Options("x")), browser(owner, false, L"QXGame", Options("x"));
    host.StartBrowser();
    browser.StartHost();
    EXPECT_EQ(owner.opened, 0);
    EXPECT_TRUE(owner.errors.empty());
}

TEST_F(LanDiscoveryTest, ABrowserListsAtMost32AndDropsMalformedMessages)
{
    RecordingOwner browserOwner(0);
    std::unique_ptr<LanDiscovery> browser = Browser(browserOwner);
    // Forty distinct instances and session ports, eight more than the browser may list. The clock
    // does not move, so no entry expires to make room.
    for (int i = 0; i < 40; ++i) {
        DiscoveryMessage m;
        m.kind = DiscoveryMessage::kAnnounce;
        m.serviceType = browser->GetServiceType();
        m.domain = "local";
        m.instance = "host " + std::to_string(i);
        m.port = static_cast<uint16_t>(41000 + i);
        m.ttl = 1000;
        ASSERT_GT(wifitest::SendFromNewPort(m_DiscoveryPort, m.Write(), wifitest::kLoopbackBroadcast), 0);
    }
    // Lengths run from 0 to 39 and repeat. Odd rounds with at least four bytes get a fixed
    // beginning: round 5 is QXSD followed by one filler byte, while round 41 has a single byte and
    // stays as it is.
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> junk(static_cast<size_t>(i % 40));
        for (size_t j = 0; j < junk.size(); ++j)
            junk[j] = static_cast<uint8_t>(i * 31 + j * 17);
        if (i % 2 && junk.size() >= 4)
            junk[0] = 'Q', junk[1] = 'X', junk[2] = 'S', junk[3] = 'D';
        wifitest::SendFromNewPort(m_DiscoveryPort, junk, wifitest::kLoopbackBroadcast);
    }
    ASSERT_TRUE(m_Pump.Until([&] { return browserOwner.found.size() == 32; }, 2000));
    // Reaching 32 is not enough: messages still waiting are delivered here and must not add a
    // 33rd.
    m_Pump.For(100);
    EXPECT_EQ(browserOwner.found.size(), 32u);
    EXPECT_EQ(browser->GetListedCount(), 32u);
    for (const auto& f : browserOwner.found)
        EXPECT_TRUE(f.address.IsLoopback());
}

TEST_F(LanDiscoveryTest, AQuerierIsAnsweredAtMostOnceInAShortTime)
{
    RecordingOwner hostOwner(40012);
    std::unique_ptr<LanDiscovery> host = Host(hostOwner, "Asked");
    Advance(250, {host.get()});
    ASSERT_TRUE(host->IsAnnounced());
    DiscoveryMessage query;
    query.kind = DiscoveryMessage::kQuery;
    query.serviceType = host->GetServiceType();
    query.domain = "local";
    wifitest::RawPeer asker, other;
    // All five leave from one port while the clock stands still, so they fall within a single
    // answer interval.
    for (int i = 0; i < 5; ++i)
        asker.SendTo(m_DiscoveryPort, query.Write(), wifitest::kLoopbackBroadcast);
    other.SendTo(m_DiscoveryPort, query.Write(), wifitest::kLoopbackBroadcast);
    const auto toAsker = asker.Collect(m_Pump, 100);
    // A short wait is enough, since this query was sent before the longer pumping above.
    const auto toOther = other.Collect(m_Pump, 10);
    ASSERT_EQ(toAsker.size(), 1u);
    // The limit is kept per querier: both peers send from the same machine, yet the second port
    // gets its own answer.
    EXPECT_EQ(toOther.size(), 1u);
    DiscoveryMessage answer;
    ASSERT_TRUE(DiscoveryMessage::Parse(toAsker[0].data(), toAsker[0].size(), answer));
    EXPECT_EQ(answer.kind, DiscoveryMessage::kAnnounce);
    EXPECT_EQ(answer.instance, "Asked");
    EXPECT_EQ(answer.port, 40012);
    // Later on (the clock moved on), the querier is answered again.
    m_Now += LanDiscovery::kQueryAnswerInterval;
    asker.SendTo(m_DiscoveryPort, query.Write(), wifitest::kLoopbackBroadcast);
    EXPECT_EQ(asker.Collect(m_Pump, 100).size(), 1u);
}
