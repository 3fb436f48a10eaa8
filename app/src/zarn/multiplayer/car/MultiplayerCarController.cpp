/*
 * Drives the local copy of the opponent's car from the records the peer sends. A peer-data event
 * is matched by peer and packet type, read into a record and checked by the simulator; the
 * record's age then decides whether it is applied, queued or dropped. Age is the race clock minus
 * the record's time stamp, so a positive age is the past and a negative one the future. The fixed
 * update moves the race clock on when records keep coming from ahead, then applies queued records
 * that have come due. The simulator exists between activation and deactivation, and without it
 * incoming records are ignored.
 */
#include "zarn/multiplayer/car/MultiplayerCarController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>

#include "multiplayer/IConnectionManager.h"
#include "multiplayer/event/PeerDataEvent.h"
#include "multiplayer/event/SyncEvent.h"
#include "qx/componentsold/Actor.h"
#include "qx/log/Guard.h"
#include "zarn/car/input/VehicleInputStateComponent.h"
#include "zarn/car/simulation/IMultiplayerRace.h"
#include "zarn/car/simulation/RaycastCarComponent.h"
#include "zarn/multiplayer/MultiplayerLog.h"
#include "zarn/multiplayer/car/RaycastCarSimulator.h"
#include "zarn/multiplayer/records/Settings.h"
#include "zarn/powerups/PowerUpManager.h"

namespace zarn {
namespace car {

using multiplayer::g_RaycastCarSyncWarn;
using multiplayer::RaycastCarUpdate;
using multiplayer::Settings;
namespace cs = qx::componentsold;

namespace {

// A NaN would pass through both calls unchanged; received records have had their inputs tested for
// that by IsAcceptable before they get here.
float Unit(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

}  // namespace

MultiplayerCarController::MultiplayerCarController(const multiplayer::Opponent& opponent,
                                                   const boost::shared_ptr<::multiplayer::IConnectionManager>& connection)
    : m_Peer(opponent.peer),
      m_Connection(connection),
      m_DesynchronisedCount(0),
      m_AverageAge(0.0f),
      m_TimeSkipTimer(0.0f),
      m_Listening(false)
{
}

MultiplayerCarController::~MultiplayerCarController()
{
    // A controller dropped while still active (a race torn down without
    // switching controllers) must not stay on the manager's list.
    if (m_Listening && m_Connection)
        m_Connection->RemoveListener(this);
}

void MultiplayerCarController::SetHealth(const boost::shared_ptr<IMultiplayerHealth>& health)
{
    // Kept as well as passed on, because each simulator made later by InternalMakeSimulator takes
    // its health from this member.
    m_Health = health;
    if (m_Simulator)
        m_Simulator->SetHealth(health);
}

void MultiplayerCarController::Reset()
{
    m_Queue.clear();
    m_DesynchronisedCount = 0;
    m_AverageAge = 0.0f;
    m_TimeSkipTimer = 0.0f;
}

void MultiplayerCarController::OnActivate()
{
    // The flag pairs each AddListener with one RemoveListener, whether that comes from
    // OnDeactivate or from the destructor.
    if (m_Connection && !m_Listening) {
        m_Connection->AddListener(this, kListenerName);
        m_Listening = true;
    }
    InternalMakeSimulator();
}

void MultiplayerCarController::InternalMakeSimulator()
{
    m_Simulator = boost::make_shared<RaycastCarSimulator>(m_Car);
    m_Simulator->SetHealth(m_Health);
    // The callback holds a bare this, so the simulator must not go on replaying after the
    // controller is gone.
    m_Simulator->SetPreStepCallback(
        boost::bind(&MultiplayerCarController::OnPreSimulateStep, this, boost::placeholders::_1, boost::placeholders::_2));
    // Replayed jumps would count as speed.
    if (m_Car)
        m_Car->EnableAverageSpeedSampling(false);
}

void MultiplayerCarController::OnDeactivate()
{
    // Sampling was switched off for the replay; the car gets it back before another controller
    // takes over.
    if (m_Car)
        m_Car->EnableAverageSpeedSampling(true);
    if (m_Listening && m_Connection)
        m_Connection->RemoveListener(this);
    m_Listening = false;
    Reset();
    m_Simulator.reset();
}

void MultiplayerCarController::OnSetVehicle()
{
    const boost::shared_ptr<cs::Actor> vehicle = GetVehicle();
    const cs::component_ptr<RaycastCarComponent> car =
        vehicle ? cs::component_ptr_cast<RaycastCarComponent>(vehicle->GetComponent(RaycastCarComponent::Type()))
                : cs::component_ptr<RaycastCarComponent>();
    if (car == m_Car)
        return;
    // The old car gets its speed sampling back while m_Car still points to it; after the
    // assignment below it could no longer be reached from here.
    if (m_Simulator && m_Car)
        m_Car->EnableAverageSpeedSampling(true);
    m_Car = car;
    // A car put in place while the controller is active (the race mode
    // swapping the session's car in) is the one replayed from now on: the
    // simulator holds its own car's body and transform.
    if (m_Simulator)
        InternalMakeSimulator();
}

bool MultiplayerCarController::OnEvent(const qx::Event& event)
{
    if (!IsActive())
        return false;
    switch (event.GetEventId()) {
    case ::multiplayer::event::PeerDataEvent::kEventId:
        // Selected by id, then the class confirmed.
        if (const auto* data = dynamic_cast<const ::multiplayer::event::PeerDataEvent*>(&event))
            return OnMultiplayerDataReceived(*data);
        return false;
    case ::multiplayer::event::SyncFailedEvent::kEventId:
        if (dynamic_cast<const ::multiplayer::event::SyncFailedEvent*>(&event))
            Reset();
        return false;
    default:
        return false;
    }
}

bool MultiplayerCarController::OnMultiplayerDataReceived(const ::multiplayer::event::PeerDataEvent& event)
{
    // Rejected events return false, which leaves them to other listeners. Without a peer nothing
    // matches.
    if (!m_Peer || event.GetPeer() != m_Peer || !event.GetPacket())
        return false;
    const ::multiplayer::data::Packet& packet = *event.GetPacket();
    if (packet.GetType() != RaycastCarUpdate::kPacketType)
        return false;
    RaycastCarUpdate record;
    // A payload that cannot be read changes nothing, but the packet still counts as handled, since
    // its type and sender were this controller's.
    if (ReadRaycastCarUpdate(packet.GetPayload(), packet.GetPayloadLength(), record))
        OnRaycastCarUpdateReceived(record);
    return true;
}

void MultiplayerCarController::OnPreSimulateStep(int32_t step, int32_t)
{
    if (step > 0 && m_PowerUpManager)
        m_PowerUpManager->Update(qx::Timestep(step));
}

void MultiplayerCarController::OnRaycastCarUpdateReceived(const RaycastCarUpdate& record)
{
    const boost::shared_ptr<IMultiplayerRace> race = m_Race.lock();
    if (!race) {
        Reset();
        return;
    }
    if (!m_Simulator || !m_Simulator->IsAcceptable(record))
        return;
    const Settings& settings = Settings::GetInstance();
    const int64_t age = InternalAge(record);
    // A running average: averageFraction is the weight of the past. With 0.9, an average of -100
    // ms and a new age of -200 ms give -110 ms. This comes before the desync test, so records
    // dropped there still count towards the average.
    m_AverageAge = m_AverageAge * settings.averageFraction + static_cast<float>(age) * (1.0f - settings.averageFraction);
    const float skipThreshold = settings.timeSkipThreshold;
    // The timer measures an unbroken run of early records, so one record that is not far enough
    // ahead restarts it. With a threshold of 100, an average of -120 and an age of -80 set it back
    // to 0.
    if (!(m_AverageAge <= -skipThreshold && static_cast<float>(age) <= -skipThreshold))
        m_TimeSkipTimer = 0.0f;
    if (!UpdateDesynchronised(age))
        return;

    // A record that is due now or overdue replaces whatever was waiting. The false does not
    // prevent a replay: ApplyRaycastCarUpdate runs an overdue record forward in any case.
    if (age >= 0) {
        m_Queue.clear();
        ApplyRaycastCarUpdate(record, false);
        return;
    }
    switch (settings.futurePacket) {
    case Settings::kApplyImmediately:
        ApplyRaycastCarUpdate(record, false);
        break;
    case Settings::kQueueForLater:
        // With 32 records waiting the new one is dropped and the older ones stay.
        QX_FAIL_COND(m_Queue.size() >= kMaxQueuedRecords, g_RaycastCarSyncWarn,
                     "queue full, record of " << record.timeStamp << " ms dropped");
        m_Queue.push_back(record);
        break;
    case Settings::kReverseSimulate:
        ApplyRaycastCarUpdate(record, true);
        break;
    case Settings::kSimulateAndQueue:
        // Applied before the queue is checked, so a full queue costs the record its second
        // application but not this one.
        ApplyRaycastCarUpdate(record, true);
        QX_FAIL_COND(m_Queue.size() >= kMaxQueuedRecords, g_RaycastCarSyncWarn,
                     "queue full, record of " << record.timeStamp << " ms dropped");
        m_Queue.push_back(record);
        break;
    default:
        break;
    }
}

bool MultiplayerCarController::UpdateDesynchronised(int64_t age)
{
    const Settings& settings = Settings::GetInstance();
    const int64_t threshold = static_cast<int64_t>(settings.desyncThreshold);
    // The threshold itself is still in step, and one record within it ends the run of bad ones.
    if ((age < 0 ? -age : age) <= threshold) {
        m_DesynchronisedCount = 0;
        return true;
    }
    const boost::shared_ptr<IMultiplayerRace> race = m_Race.lock();
    if (race && race->IsInRaceState()) {
        ++m_DesynchronisedCount;
        // The count must exceed desyncCount: with 5, the sixth bad record in a row fails the
        // synchronisation. The count is left standing here; Reset clears it when the
        // SyncFailedEvent arrives.
        if (m_DesynchronisedCount > static_cast<int32_t>(settings.desyncCount) && m_Connection)
            m_Connection->FailSynchronisation();
        return false;
    }
    // Outside the in-race state a large difference is not held against the peer: the record passes
    // and the count starts afresh.
    m_DesynchronisedCount = 0;
    return true;
}

void MultiplayerCarController::ApplyRaycastCarUpdate(const RaycastCarUpdate& record, bool simulate)
{
    if (!m_Simulator)
        return;
    InternalSetInputs(record.input);
    // Taken again here because a queued record is applied later than it was received. At clock
    // 5000 a stamp of 4900 gives 100 ms to run forwards; a stamp of 5100 gives -100, which is run
    // backwards if simulate is set.
    const int64_t age = InternalAge(record);
    // Beyond the desync threshold (only outside the in-race state) the
    // record is applied as it stands: a replay that long would stall the
    // frame, and a forged stamp would stall it for good.
    const bool withinReplay = (age < 0 ? -age : age) <= static_cast<int64_t>(Settings::GetInstance().desyncThreshold);
    if (age > 0) {
        // The gadget states go in before the replay, because the pre-step callback advances them
        // with each forward step.
        InternalApplyPowerUps(record);
        m_Simulator->Apply(record);
        if (withinReplay)
            m_Simulator->Simulate(static_cast<int32_t>(age));
    } else {
        m_Simulator->Apply(record);
        if (simulate && withinReplay)
            m_Simulator->Simulate(static_cast<int32_t>(age));
    }
    // Must follow Apply, which saves the pose the blend starts from.
    m_Simulator->Interpolate();
}

void MultiplayerCarController::OnUpdate(const qx::Timestep& step)
{
    const boost::shared_ptr<IMultiplayerRace> race = m_Race.lock();
    if (!IsActive() || !race)
        return;
    const Settings& settings = Settings::GetInstance();
    if (settings.timeSkipEnabled && m_AverageAge < -settings.timeSkipThreshold) {
        m_TimeSkipTimer += step.GetSeconds();
        if (m_TimeSkipTimer > settings.timeSkipTime) {
            // With a threshold of 100 and a value of 0.5 the skip is 50 ms: a clock of 5000
            // becomes 5050. The sum is made in double because a float no longer holds every whole
            // millisecond above 16,777,216.
            const float skip = settings.timeSkipValue * settings.timeSkipThreshold;
            const double clock = std::trunc(static_cast<double>(race->GetRaceClock()) + static_cast<double>(skip));
            race->SetRaceClock(static_cast<int32_t>(std::min<double>(
                std::max<double>(clock, std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::max())));
            m_TimeSkipTimer = 0.0f;
            // Later records will look older by the skip, so the average is shifted by the same
            // amount; otherwise the old average would soon ask for another skip.
            m_AverageAge += skip;
        }
    }

    if (settings.futurePacket != Settings::kQueueForLater && settings.futurePacket != Settings::kSimulateAndQueue)
        return;
    // Read after the skip, so the queue is measured against the clock as it now stands.
    const int32_t now = race->GetRaceClock();
    size_t due = 0;
    // Counts from the front and stops at the first record still in the future. With stamps 5000,
    // 5033 and 5066 and a clock of 5040, two are due: 5033 is applied and run 7 ms forwards, 5000
    // is discarded and 5066 waits.
    while (due < m_Queue.size() && m_Queue[due].timeStamp <= now)
        ++due;
    if (due == 0)
        return;
    // Only the newest of the records that have come due counts.
    const RaycastCarUpdate record = m_Queue[due - 1];
    // The record was copied out first, because erasing invalidates references into the vector.
    m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<std::ptrdiff_t>(due));
    ApplyRaycastCarUpdate(record, false);
}

int64_t MultiplayerCarController::InternalAge(const RaycastCarUpdate& record) const
{
    const boost::shared_ptr<IMultiplayerRace> race = m_Race.lock();
    // Without a race the clock counts as 0, and the age is then the negated time stamp.
    const int64_t now = race ? race->GetRaceClock() : 0;
    return now - static_cast<int64_t>(record.timeStamp);
}

void MultiplayerCarController::InternalSetInputs(const multiplayer::InputState& input)
{
    if (!m_InputState)
        return;
    // The peer's pedals and drift factor are kept within 0 to 1; the
    // steering, in degrees, goes on as it came.
    multiplayer::InputState inRange = input;
    inRange.throttle = Unit(input.throttle);
    inRange.brake = Unit(input.brake);
    inRange.handbrake = Unit(input.handbrake);
    inRange.reverse = Unit(input.reverse);
    inRange.driftFactor = Unit(input.driftFactor);
    m_InputState->SetInputs(inRange);
}

void MultiplayerCarController::InternalApplyPowerUps(const RaycastCarUpdate& record)
{
    if (!m_PowerUpManager)
        return;
    // One state outside 0 to 3 discards the gadget part as a whole; the body, gearbox and health
    // of the record are still applied.
    for (const multiplayer::PowerupStateUpdate& gadget : record.powerups.records)
        QX_FAIL_COND(gadget.state < 0 || gadget.state > 3, g_RaycastCarSyncWarn,
                     "gadget state " << gadget.state << ", gadget part ignored");
    m_PowerUpManager->ApplyUpdate(record.powerups);
}

}  // namespace car
}  // namespace zarn
