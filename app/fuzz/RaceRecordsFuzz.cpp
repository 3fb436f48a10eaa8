// The host's race-state and result records as a two-player client takes
// them: the one-on-one chase and the Sirenrun chase apply them through
// their record readers, and a plain race's end takes the result record, each
// then running its rule checks. Whatever the host sends, the client's
// timers stay finite and every result it keeps is a known type and rating.
//
// The input is a run of frames of 21 bytes: a control byte, the record's
// age in milliseconds (int32, little-endian) and the 16-byte record.
// Control bits 0-1: the receiver (0 the chase, 1 Sirenrun, 2 the race end,
// 3 all three); bit 2: a result record rather than a race state; bits 3-5:
// rule checks of 100 ms after it. A last frame cut short goes out short.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/support/FuzzTarget.h"
#include "qx/Timestep.h"
#include "zarn/event/InterceptorRig.h"
#include "zarn/event/RaceEndRig.h"
#include "zarn/event/SirenrunRig.h"
#include "zarn/event/interceptor/InterceptorComponent.h"
#include "zarn/event/race/EventResult.h"
#include "zarn/event/race/TimerComponent.h"
#include "zarn/event/records/Rating.h"
#include "zarn/event/sirenrun/SirenrunComponent.h"
#include "zarn/multiplayer/HostResult.h"
#include "zarn/multiplayer/RaceRecordBytes.h"
#include "zarn/multiplayer/RaceUpdate.h"
#include "zarn/multiplayer/ZARNSessionData.h"

namespace {

namespace ev = zarn::event;
using mptest::HostResultBytes;
using mptest::RaceUpdateBytes;

constexpr size_t kHeader = 5;
constexpr size_t kRecordSize = zarn::multiplayer::RaceUpdate::kSize;
constexpr uint8_t kReceiverMask = 0x03;
constexpr uint8_t kResultRecord = 0x04;
constexpr int kStepsShift = 3;
constexpr uint8_t kStepsMask = 0x07;
constexpr int kRuleCheckMilliseconds = 100;

enum Receiver : uint8_t { kChase = 0, kSirenrun = 1, kRaceEnd = 2, kAll = 3 };

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "racerecords: %s\n", what);
    std::abort();
}

// A result the client keeps: none yet, or a known type with a known rating.
void RequireKnownResult(const boost::shared_ptr<ev::EventResult>& result)
{
    if (!result)
        return;
    Require(result->GetResultType() == ev::EventResultType::Completed ||
                result->GetResultType() == ev::EventResultType::NotCompleted,
            "a result of an unknown type was kept");
    if (const ev::RatedEventResult* rated = dynamic_cast<const ev::RatedEventResult*>(result.get()))
        Require(rated->GetRating() >= ev::Rating::Gold && rated->GetRating() <= ev::Rating::None,
                "a result of an unknown rating was kept");
}

template <class Chase>
void RequireSaneChase(const Chase& chase)
{
    Require(std::isfinite(chase.GetEscapeTimer().GetSeconds()), "the escape timer is not finite");
    Require(!chase.GetRaceTimer() || std::isfinite(chase.GetRaceTimer()->GetSeconds()),
            "the race timer is not finite");
    Require(std::isfinite(chase.GetRacePlayingTime()), "the playing time is not finite");
    RequireKnownResult(chase.GetEventResult(chase.GetRacer()));
    RequireKnownResult(chase.GetEventResult(chase.GetCop()));
}

// The one-on-one chase of the local racer against the remote cop, as the
// client of a two-player race.
struct ClientChase {
    ClientChase()
    {
        session.m_LocalPlayer.m_IsCop = false;
        session.m_LocalPlayer.m_CarDescription = rig.GameCar(L"racer_box");
        zarn::multiplayer::Opponent remote;
        remote.m_IsCop = true;
        remote.m_CarDescription = rig.GameCar(L"cop_box");
        session.m_RemotePlayers.push_back(remote);
        rig.Load(&session, false);
        rig.Start();
    }
    zarn::multiplayer::ZARNSessionData session;
    pursuittest::InterceptorRig rig;
};

// The Sirenrun chase turned into a two-player client.
struct ClientSirenrun {
    ClientSirenrun()
    {
        loaded = rig.Load();
        rig.recorder.host = false;
        if (loaded) {
            rig.chase->InitializeMultiplayer(*rig.task);
            rig.Start();
        }
    }
    pursuittest::SirenrunRig rig;
    bool loaded = false;
};

bool ReadInput(const uint8_t* data, size_t size)
{
    ClientChase chase;
    ClientSirenrun sirenrun;
    raceendtest::RaceEndRig end(raceendtest::Kind::TwoPlayerClient);
    Require(!chase.rig.chase->IsHost() && sirenrun.loaded && !end.race->IsHost(), "the clients do not load");

    bool taken = false;
    size_t at = 0;
    while (at < size) {
        const uint8_t control = data[at];
        int32_t age = 0;
        for (size_t i = 1; i < kHeader && at + i < size; ++i)
            age = static_cast<int32_t>(static_cast<uint32_t>(age) | (static_cast<uint32_t>(data[at + i]) << (8 * (i - 1))));
        at = std::min(size, at + kHeader);
        const size_t length = std::min(kRecordSize, size - at);
        const std::vector<uint8_t> record(data + at, data + at + length);
        at += length;
        const uint8_t receiver = control & kReceiverMask;
        const bool result = (control & kResultRecord) != 0;
        const qx::Timestep sinceSent(age);

        if (receiver == kChase || receiver == kAll) {
            ev::InterceptorComponent& client = *chase.rig.chase;
            taken = (result ? client.ApplyResultsRecord(record.data(), record.size())
                            : client.ApplyMultiplayerUpdateRecord(record.data(), record.size(), sinceSent)) ||
                    taken;
        }
        if (receiver == kSirenrun || receiver == kAll) {
            ev::SirenrunComponent& client = *sirenrun.rig.chase;
            taken = (result ? client.ApplyResultsRecord(record.data(), record.size())
                            : client.ApplyMultiplayerUpdateRecord(record.data(), record.size(), sinceSent)) ||
                    taken;
        }
        if ((receiver == kRaceEnd || receiver == kAll) && result) {
            zarn::multiplayer::HostResult hostResult;
            if (zarn::multiplayer::HostResult::Read(record.data(), record.size(), hostResult)) {
                end.race->ApplyResults(hostResult);
                taken = true;
            }
        }

        const int steps = (control >> kStepsShift) & kStepsMask;
        chase.rig.Step(kRuleCheckMilliseconds, steps);
        sirenrun.rig.Step(kRuleCheckMilliseconds, steps);
        if (steps)
            end.race->CheckRaceEndConditions();
        RequireSaneChase(*chase.rig.chase);
        RequireSaneChase(*sirenrun.rig.chase);
        RequireKnownResult(end.race->GetEventResult(end.Local()));
    }
    return taken;
}

void AddFrame(qx::fuzz::Seed& bytes, uint8_t control, int32_t age, const std::vector<uint8_t>& record)
{
    bytes.push_back(control);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(age) >> (8 * i)));
    bytes.insert(bytes.end(), record.begin(), record.end());
}

qx::fuzz::Seeds RaceRecordSeeds()
{
    const uint8_t steps2 = 2 << kStepsShift;
    qx::fuzz::Seed escaping;
    AddFrame(escaping, kAll | steps2, 500, RaceUpdateBytes().Escape(20.0f, true).Race(90.0f).Outside(true).Bytes());
    AddFrame(escaping, kChase | (1 << kStepsShift), -4000, RaceUpdateBytes().Escape(1.0e9f, true).Race(-5.0f).Bytes());
    AddFrame(escaping, kSirenrun, 0, RaceUpdateBytes().Escape(3.0f, false).Race(60.0f).FinalCountdown(true).Bytes());
    AddFrame(escaping, kAll | kResultRecord | steps2, 0, HostResultBytes().Host(0, 1).Client(1, 3).Bytes());

    // Words past the known result types and ratings, flags of other values
    // than 1 and padding that is not zero.
    qx::fuzz::Seed odd;
    AddFrame(odd, kAll, 0, RaceUpdateBytes().Escape(5.0f, true).Byte(4, 0xFF).Byte(15, 0x7F).Race(30.0f).Bytes());
    AddFrame(odd, kRaceEnd | kResultRecord | steps2, 0, HostResultBytes().Host(5, 7).Client(-3, -1).Bytes());
    AddFrame(odd, kAll | kResultRecord | (7 << kStepsShift), 0,
             HostResultBytes().Host(0x7FFFFFFF, 0).Client(static_cast<int32_t>(0x80000000u), 9).Bytes());
    return {escaping, odd};
}

}  // namespace

QX_FUZZ_TARGET("racerecords", ReadInput, RaceRecordSeeds);
