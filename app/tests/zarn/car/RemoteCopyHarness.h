#pragma once
// The drive harness's two-car mode: a second sample box car on the oval is
// the remote copy of the first, as the other device of a two-player race
// would show it. Every "Update frequency" of race clock the first car is
// sampled, and the record reaches the copy's MultiplayerCarController
// through the loopback session after a fixed latency, so each record is
// that much old when it is replayed. The copy's body collides with nothing
// (it would otherwise push the car it copies).
//
//   DriveHarness drive;                      // loaded
//   RemoteCopyHarness copy(drive, 100);      // ASSERT_TRUE(copy.Start())
//   copy.Run({{3.0f, Inputs().Throttle(1)}});

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "DriveHarness.h"
#include "RemoteCarRig.h"

namespace cartest {

// Both cars after one step.
struct TwoCarSample {
    Vectormath::Aos::Vector3 local;
    Vectormath::Aos::Vector3 remote;
};

class RemoteCopyHarness {
public:
    static constexpr int kOpponentPeer = 7;
    static const boost::shared_ptr<multiplayer::Peer>& OpponentPeer() { return mptest::PeerOf(kOpponentPeer); }

    RemoteCopyHarness(DriveHarness& drive, int32_t latencyMilliseconds)
        : m_Drive(drive),
          m_Latency(latencyMilliseconds),
          m_Link(boost::make_shared<mptest::LoopbackConnection>(OpponentPeer())),
          m_Race(boost::make_shared<FakeMultiplayerRace>())
    {
        zarn::multiplayer::Settings::GetInstance().Reset();
    }
    ~RemoteCopyHarness()
    {
        if (m_Controller)
            m_Controller->SetActive(false);
    }

    // The copy starts 5 m to the side of the first car.
    ::testing::AssertionResult Start()
    {
        Vectormath::Aos::Matrix4 pose = m_Drive.Body().GetWorldTransform();
        pose.setTranslation(pose.getTranslation() + Vectormath::Aos::Vector3(0.0f, 0.0f, 5.0f));
        m_Remote = m_Drive.AddCar(pose);
        if (!m_Remote)
            return ::testing::AssertionFailure() << "the second box car does not load";
        On<zarn::physics::RigidBodyComponent>(m_Remote)->SetCollisionMask(0);
        m_Local = boost::make_shared<zarn::car::RaycastDriver>(m_Drive.CarActor());
        m_Controller = boost::make_shared<zarn::car::MultiplayerCarController>(
            zarn::multiplayer::Opponent{OpponentPeer()}, m_Link);
        m_Controller->SetRace(m_Race);
        m_Controller->SetVehicle(m_Remote);
        m_Controller->SetTrackComponent(m_Drive.Track());
        m_Controller->SetActive(true);
        zarn::car::MultiplayerCarController* controller = m_Controller.get();
        m_Drive.World().AddPostTransformUpdateCallback([controller](const qx::Timestep& step) { controller->Update(step); },
                                                       0);
        return ::testing::AssertionSuccess();
    }

    // One sample per fixed step, taken before it; records are sampled,
    // sent and delivered between steps, as the race flow and the session's
    // event replay do.
    std::vector<TwoCarSample> Run(const std::vector<DriveCommand>& script)
    {
        std::vector<TwoCarSample> samples;
        for (const DriveCommand& command : script) {
            const int steps = static_cast<int>(std::lround(command.seconds / kStepSeconds));
            m_Drive.StepWith(
                [&] {
                    InternalExchange();
                    for (int i = 0; i < zarn::car::VehicleInputStateComponent::kInputCount; ++i)
                        m_Drive.InputState().SetInput(static_cast<zarn::car::VehicleInputStateComponent::InputType>(i),
                                                      command.inputs.values[i]);
                    samples.push_back(InternalSample());
                    m_Race->clock += static_cast<int32_t>(std::lround(kStepSeconds * 1000.0f));
                },
                steps);
        }
        return samples;
    }

    const ActorPtr& RemoteActor() const { return m_Remote; }
    const boost::shared_ptr<zarn::car::MultiplayerCarController>& Controller() const { return m_Controller; }
    const boost::shared_ptr<mptest::LoopbackConnection>& Link() const { return m_Link; }
    int RecordsDelivered() const { return m_Delivered; }

private:
    void InternalExchange()
    {
        const int32_t now = m_Race->clock;
        if (now - m_LastSent >= zarn::multiplayer::Settings::GetInstance().updateFrequency) {
            m_LastSent = now;
            std::vector<uint8_t> bytes(zarn::multiplayer::RaycastCarUpdate::kSize);
            zarn::multiplayer::WriteRaycastCarUpdate(zarn::car::RaycastDriverMonitor(m_Local).PrepareUpdate(now),
                                                     bytes.data());
            m_InFlight.emplace_back(now + m_Latency, std::move(bytes));
        }
        while (!m_InFlight.empty() && m_InFlight.front().first <= now) {
            const std::vector<uint8_t>& bytes = m_InFlight.front().second;
            m_Link->Send(nullptr, zarn::multiplayer::RaycastCarUpdate::kPacketType, bytes.data(), bytes.size(), false);
            m_InFlight.pop_front();
            ++m_Delivered;
        }
    }
    TwoCarSample InternalSample() const
    {
        return {On<zarn::physics::RigidBodyComponent>(m_Drive.CarActor())->GetWorldTransform().getTranslation(),
                On<zarn::physics::RigidBodyComponent>(m_Remote)->GetWorldTransform().getTranslation()};
    }

    DriveHarness& m_Drive;
    int32_t m_Latency;
    boost::shared_ptr<mptest::LoopbackConnection> m_Link;
    boost::shared_ptr<FakeMultiplayerRace> m_Race;
    boost::shared_ptr<zarn::car::RaycastDriver> m_Local;
    boost::shared_ptr<zarn::car::MultiplayerCarController> m_Controller;
    ActorPtr m_Remote;
    std::deque<std::pair<int32_t, std::vector<uint8_t>>> m_InFlight;
    int32_t m_LastSent = -1000000;
    int m_Delivered = 0;
};

}  // namespace cartest
