// The in-race sender: which frames send the car state and (host only) the
// race state for a given frame step, what each packet carries (type,
// delivery, size, the race clock's stamp), the last states on Finish, the
// tuning read at each reload, and the flow making, running and finishing
// it with the race.

#include "zarn/multiplayer/InGameHelper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "RecordingRace.h"
#include "multiplayer/data/Packet.h"
#include "qx/Timestep.h"
#include "support/Captured.h"
#include "zarn/car/simulation/RaycastDriver.h"
#include "zarn/multiplayer/HostMonitor.h"
#include "zarn/multiplayer/ZARNMultiplayer.h"
#include "zarn/multiplayer/ZARNSessionData.h"
#include "zarn/multiplayer/car/RaycastDriverMonitor.h"
#include "zarn/multiplayer/records/Settings.h"

namespace zarn {
namespace multiplayer {
namespace {

using ::multiplayer::data::Packet;

// Reads the stamp from the first four payload bytes, low byte first: 40 E2 01 00 gives 0x0001E240,
// which is 123456. Each byte is widened to unsigned before the shift, since a top byte of 0x80 or
// more moved up by 24 would not fit an int.
int32_t Stamp(const Packet& packet)
{
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(packet.GetPayload()[i]) << (8 * i);
    return static_cast<int32_t>(word);
}

// A session whose local car and race are sampled, every packet sent
// recorded, and a race clock the test sets.
class InGameHelperTest : public ::testing::Test {
protected:
    InGameHelperTest()
    {
        m_Session.m_DriverMonitor = boost::make_shared<car::RaycastDriverMonitor>(
            boost::make_shared<car::RaycastDriver>(qx::String(L"local"), false));
        m_Session.m_HostMonitor = boost::make_shared<HostMonitor>(m_Race.race, true);
    }
    // The settings are one object for the whole process. The destructor resets them even when an
    // ASSERT leaves a test early, so changed intervals do not reach the next test.
    ~InGameHelperTest() override { Settings::GetInstance().Reset(); }

    InGameHelper::SendData Recorder()
    {
        return [this](const Packet& packet) { packets.push_back(packet); };
    }
    InGameHelper::RaceClock Clock()
    {
        // Gives the member's value at the time of the call, so a test can move the clock after the
        // helper is made.
        return [this] { return clock; };
    }
    // The frames (from 1) on which a packet of the type went out.
    std::vector<int> FramesOf(int32_t type, const std::vector<int>& frameOfPacket) const
    {
        // The two vectors run side by side: entry i of frameOfPacket is the frame on which
        // packets[i] went out.
        std::vector<int> frames;
        for (size_t i = 0; i < packets.size(); ++i) {
            if (packets[i].GetType() == type)
                frames.push_back(frameOfPacket[i]);
        }
        return frames;
    }

    mptest::OwnedRace m_Race;
    ZARNSessionData m_Session;
    std::vector<Packet> packets;
    int32_t clock = 0;
};

TEST_F(InGameHelperTest, EachCountdownSendsOnTheFramesItsIntervalRoundsUpTo)
{
    // The intervals here are 50 ms for the car and 100 ms for the race. Each frame takes off its
    // step, sends at 0 or below and starts again from the full interval, without carrying the
    // overshoot. With 33 ms frames the car goes 50, 17, -16 and sends on frame 3; the race goes
    // 100, 67, 34, 1, -32 and sends on frame 5.
    const struct {
        const char* name;
        bool host;
        int32_t step;
        std::vector<int> carFrames;
        std::vector<int> hostFrames;
    } cases[] = {
        {"host, 50 ms frames", true, 50, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 3, 5, 7}},
        // 0 -> send, 50 -> 34 -> 18 -> 2 -> -14 -> send.
        {"host, 16 ms frames", true, 16, {1, 5}, {1, 8}},
        {"host, 33 ms frames", true, 33, {1, 3, 5, 7}, {1, 5}},
        {"client, 33 ms frames", false, 33, {1, 3, 5, 7}, {}},
        {"host, a frame longer than both intervals", true, 250, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        packets.clear();
        m_Session.m_IsHost = c.host;
        // A new helper for each case starts with both countdowns at 0, which is why frame 1 sends
        // in each.
        InGameHelper helper(m_Session, Recorder(), Clock());
        EXPECT_EQ(0, helper.GetCarUpdateCountdown());
        EXPECT_EQ(0, helper.GetHostUpdateCountdown());
        std::vector<int> frameOfPacket;
        for (int frame = 1; frame <= 8; ++frame) {
            clock = frame * c.step;
            helper.Update(qx::Timestep(c.step));
            // Resizing fills just the new entries, so packets from this frame get its number and
            // older ones keep theirs. For the host with 16 ms frames the vector grows from 1,1 to
            // 1,1,5 and ends as 1,1,5,8.
            frameOfPacket.resize(packets.size(), frame);
        }
        EXPECT_EQ(c.carFrames, FramesOf(1001, frameOfPacket));
        EXPECT_EQ(c.hostFrames, FramesOf(1002, frameOfPacket));
    }
}

TEST_F(InGameHelperTest, ThePacketsAreUnreliableStampedWithTheRaceClockAndOfTheirSizes)
{
    m_Session.m_IsHost = true;
    m_Race.race->prepared.m_RaceTimerSeconds = 7.5f;
    InGameHelper helper(m_Session, Recorder(), Clock());
    clock = 123456;
    helper.Update(qx::Timestep(33));
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ(1001, packets[0].GetType());
    EXPECT_EQ(220u, packets[0].GetPayloadLength());
    EXPECT_EQ(1002, packets[1].GetType());
    // Four bytes of stamp, then the 16 of a RaceUpdate, which is why the read below starts at
    // offset 4.
    EXPECT_EQ(20u, packets[1].GetPayloadLength());
    for (const Packet& packet : packets) {
        SCOPED_TRACE(packet.GetType());
        EXPECT_EQ(0x00, packet.GetFlags()) << "sent reliably";
        EXPECT_EQ(0u, packet.GetSequence());
        EXPECT_EQ(0u, packet.GetTimeStamp());
        EXPECT_EQ(123456, Stamp(packet));
    }
    // The race state's bytes are the race mode's (race timer at offset 8).
    EXPECT_EQ(1, m_Race.race->prepares);
    RaceUpdate sent;
    ASSERT_TRUE(RaceUpdate::Read(packets[1].GetPayload() + 4, 16, sent));
    EXPECT_FLOAT_EQ(7.5f, sent.m_RaceTimerSeconds);
}

TEST_F(InGameHelperTest, FinishSendsTheLastStatesWhateverTheCountdownsSay)
{
    for (bool host : {true, false}) {
        SCOPED_TRACE(host ? "host" : "client");
        packets.clear();
        m_Session.m_IsHost = host;
        InGameHelper helper(m_Session, Recorder(), Clock());
        // This first frame sends and reloads the countdowns, so nothing is due when Finish is
        // called 0 ms later.
        helper.Update(qx::Timestep(16));
        packets.clear();
        helper.Finish();
        std::vector<int32_t> types;
        for (const Packet& packet : packets)
            types.push_back(packet.GetType());
        const std::vector<int32_t> expected = host ? std::vector<int32_t>{1001, 1002} : std::vector<int32_t>{1001};
        EXPECT_EQ(expected, types);
    }
}

TEST_F(InGameHelperTest, TheTuningIsReadAtEachReload)
{
    m_Session.m_IsHost = true;
    Settings& settings = Settings::GetInstance();
    settings.updateFrequency = 20;
    settings.hostUpdateFrequency = 30;
    InGameHelper helper(m_Session, Recorder(), Clock());
    // Both countdowns fall from 0 to -10, so both states are sent and the values just set, 20 and
    // 30, are loaded in full.
    helper.Update(qx::Timestep(10));
    EXPECT_EQ(20, helper.GetCarUpdateCountdown());
    EXPECT_EQ(30, helper.GetHostUpdateCountdown());
    settings.updateFrequency = 70;
    // The car falls from 20 to -5 and reloads with the new 70; until then the change had not
    // touched the running countdown. The race goes from 30 to 5 and is not reloaded.
    helper.Update(qx::Timestep(25));
    EXPECT_EQ(70, helper.GetCarUpdateCountdown());
    EXPECT_EQ(5, helper.GetHostUpdateCountdown());
}

TEST_F(InGameHelperTest, WithoutAConnectionThePacketsAreDroppedWithOneLogLine)
{
    m_Session.m_IsHost = true;
    InGameHelper helper(m_Session, InGameHelper::SendData(), Clock());
    const std::string log = qx::testsupport::CapturedStderr([&] {
        // Ten frames of 50 ms make fifteen sends due, ten for the car and five for the race, all
        // covered by a single log line.
        for (int frame = 0; frame < 10; ++frame)
            helper.Update(qx::Timestep(50));
    });
    EXPECT_NE(std::string::npos, log.find("no connection")) << log;
    // Equal first and last positions mean one occurrence, but also none at all, so this check
    // needs the one above it.
    EXPECT_EQ(log.find("no connection"), log.rfind("no connection")) << log;
}

TEST_F(InGameHelperTest, ASessionWithoutItsMonitorsSendsNothingAndSaysSo)
{
    m_Session.m_IsHost = true;
    m_Session.m_DriverMonitor.reset();
    m_Session.m_HostMonitor.reset();
    InGameHelper helper(m_Session, Recorder(), Clock());
    const std::string log = qx::testsupport::CapturedStderr([&] { helper.Update(qx::Timestep(50)); });
    EXPECT_TRUE(packets.empty());
    EXPECT_NE(std::string::npos, log.find("no local car")) << log;
    EXPECT_NE(std::string::npos, log.find("no race state")) << log;
}

TEST_F(InGameHelperTest, TheFlowRunsTheSenderOnlyWhileRacingAndFinishesIt)
{
    ZARNMultiplayer::Services services;
    services.m_SendData = Recorder();
    services.m_GetRaceClock = Clock();
    ZARNMultiplayer flow(services);
    flow.m_SessionData = m_Session;
    // The flow works on its own copy of the session data, so the host flag is set there and not on
    // the fixture's.
    flow.m_SessionData.m_IsHost = true;
    qx::testsupport::CapturedStderr([&] {
        for (ZARNState::ZARNState state : {ZARNState::Lobby, ZARNState::Loading, ZARNState::Starting})
            ASSERT_TRUE(flow.SetState(state));
    });
    flow.OnUpdate(qx::Timestep(50));
    EXPECT_FALSE(flow.GetInGameHelper());
    EXPECT_TRUE(packets.empty()) << "sent before the race ran";

    ASSERT_TRUE(flow.SetState(ZARNState::Racing));
    ASSERT_TRUE(flow.GetInGameHelper());
    clock = 4000;
    flow.OnUpdate(qx::Timestep(50));
    ASSERT_EQ(2u, packets.size());
    EXPECT_EQ(4000, Stamp(packets[0]));

    packets.clear();
    // The clock moves on by 10 ms with no update in between. The stamp 4010 then shows that the
    // last states are built when the race finishes, not kept from the send at 4000.
    clock = 4010;
    ASSERT_TRUE(flow.SetState(ZARNState::Finished));
    EXPECT_FALSE(flow.GetInGameHelper());
    ASSERT_EQ(2u, packets.size()) << "the last states did not go out";
    EXPECT_EQ(1001, packets[0].GetType());
    EXPECT_EQ(1002, packets[1].GetType());
    EXPECT_EQ(4010, Stamp(packets[1]));
    packets.clear();
    flow.OnUpdate(qx::Timestep(50));
    EXPECT_TRUE(packets.empty()) << "sent after the race finished";
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
