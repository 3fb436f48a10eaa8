// The simulated network the transport's tests run on: delivery in order of
// arrival time and then of sending, the clock at each arrival, the
// receiver's main-thread queue, and the carriers' errors.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/linux/qx/MainThreadQueue.h"
#include "support/multiplayer/SimNetwork.h"

namespace {

using mptest::SimNetwork;

TEST(SimNetworkTest, DeliversByArrivalTimeThenBySending)
{
    // The clock starts at 1000, and the times in the expected strings count from there.
    SimNetwork net(1000);
    auto& a = net.AddNode("a");
    auto& b = net.AddNode("b");
    auto& c = net.AddNode("c");
    net.SetLatency("a", "c", 30);
    net.SetLatency("b", "c", 10);
    std::vector<std::string> arrivals;
    c.SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string& from) {
        arrivals.push_back(from + ":" + std::string(reinterpret_cast<const char*>(d), n) + "@" +
                           std::to_string(net.Now()));
    });
    // Returns the carrier's result, where 0 means the datagram was accepted and another value is
    // an errno code.
    const auto send = [](multiplayer::DatagramEndpoint& e, const std::string& text) {
        return e.SendDatagram(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "c");
    };
    EXPECT_EQ(0, send(a, "1"));
    net.Advance(20);
    EXPECT_EQ(0, send(b, "2"));  // due at 1030 with a's
    EXPECT_EQ(0, send(b, "3"));
    // Takes the clock to 1025, five short of the common arrival time, so all three are still in
    // flight.
    net.Advance(5);
    EXPECT_TRUE(arrivals.empty()) << "nothing before its time";
    EXPECT_EQ(3u, net.GetInFlightCount());
    // Runs on to 1125, yet the handler must see 1030: the clock stops at each arrival on the way
    // and only then goes on to the end.
    net.Advance(100);
    EXPECT_EQ((std::vector<std::string>{"a:1@1030", "b:2@1030", "b:3@1030"}), arrivals);
    EXPECT_EQ(1125u, net.Now());
    EXPECT_EQ(3u, net.GetDeliveredCount());
}

TEST(SimNetworkTest, AnswersSentOnArrivalJoinTheSameRun)
{
    SimNetwork net;
    net.SetDefaultLatency(7);
    auto& a = net.AddNode("a");
    auto& b = net.AddNode("b");
    std::vector<uint64_t> heardAt;
    // Sends from inside a delivery, so the network has to accept a new datagram while it is still
    // working through a run.
    b.SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string& from) { b.SendDatagram(d, n, from); });
    a.SetReceiveHandler([&](const uint8_t*, size_t, const std::string&) { heardAt.push_back(net.Now()); });
    const uint8_t ping[1] = {1};
    a.SendDatagram(ping, 1, "b");
    // The ping arrives at 1007 and its echo is due 7 later, at 1014. This advance ends at 1013,
    // one short.
    net.Advance(13);
    EXPECT_TRUE(heardAt.empty());
    net.Advance(1);
    EXPECT_EQ(std::vector<uint64_t>{1014}, heardAt);
}

TEST(SimNetworkTest, PostsThroughTheReceiversQueue)
{
    qx::MainThreadQueue queue;
    SimNetwork net;
    auto& a = net.AddNode("a");
    auto& b = net.AddNode("b", &queue);
    int received = 0;
    // With a queue given to the node, the handler runs as a task of that queue, and Advance has to
    // run it before returning.
    b.SetReceiveHandler([&](const uint8_t* d, size_t n, const std::string&) {
        EXPECT_TRUE(queue.IsMainThread());
        // Counts the datagram only if both its length and its last byte came through intact.
        received += n == 2 && d[1] == 9 ? 1 : 0;
    });
    const uint8_t bytes[2] = {4, 9};
    a.SendDatagram(bytes, 2, "b");
    net.Advance(1);
    EXPECT_EQ(1, received);
    EXPECT_EQ(0, queue.RunPending()) << "run as it arrived";
}

TEST(SimNetworkTest, CarrierErrors)
{
    SimNetwork net;
    auto& a = net.AddNode("a");
    net.AddNode("b");
    const std::vector<uint8_t> one(1, 0);
    // One byte over the limit, the smallest size that has to be refused.
    const std::vector<uint8_t> huge(SimNetwork::kMaxDatagramSize + 1, 0);
    EXPECT_EQ(EHOSTUNREACH, a.SendDatagram(one.data(), 1, "nobody"));
    EXPECT_EQ(EMSGSIZE, a.SendDatagram(huge.data(), huge.size(), "b"));
    // A null pointer is refused here together with a size that is not zero.
    EXPECT_EQ(EINVAL, a.SendDatagram(nullptr, 5, "b"));
    // The sender itself is down, not the receiver. The same send succeeds once the node is up
    // again, so the state is not permanent.
    net.SetNodeDown("a", true);
    EXPECT_EQ(EHOSTDOWN, a.SendDatagram(one.data(), 1, "b"));
    net.SetNodeDown("a", false);
    EXPECT_EQ(0, a.SendDatagram(one.data(), 1, "b"));
    EXPECT_EQ(&a, &net.AddNode("a")) << "one node an address";
}

}  // namespace
