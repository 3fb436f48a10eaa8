// A host's published session info as a joining device reads it into the
// host's record, and the ready exchange as the session's proceeds and
// withdrawals reach it, in any order and with any values. Whatever the
// bytes say: nothing crashes or trips a checker; a record takes bounties
// only from a session info of exactly two number fields and no others; the
// ready state, and every state reported, is one of the four; a proceed
// value that is no ready state changes nothing.
//
// The input: a session-info part, then a ready part.
//   session info: a string-field count and a number-field count (each byte
//     taken modulo 8), then four bytes (little-endian) for each number
//     field and, for each string field, a length byte (modulo 16) and that
//     many bytes of text;
//   ready: one set-up byte (bit 0: host, bit 1: the peer ready first, bits
//     2-7: the proceed delay in 10 ms steps), then operations, each a kind
//     byte (modulo 5) and its bytes: 0 proceed (action and value, signed),
//     1 the peer ready or not (a byte, bit 0), 2 time passing (a byte of
//     10 ms steps), 3 withdrawal, 4 the session's cancel of the countdown.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <boost/make_shared.hpp>

#include "../tests/multiplayer/LoopbackConnection.h"
#include "fuzz/support/FuzzTarget.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/SessionInfo.h"
#include "zarn/multiplayer/Opponent.h"
#include "zarn/multiplayer/ReadyHelper.h"

namespace {

using zarn::multiplayer::Opponent;
using zarn::multiplayer::ReadyHelper;
namespace ReadyState = zarn::multiplayer::ReadyState;

void Require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "session info: %s\n", what);
    std::abort();
}

struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    // 0 past the end.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= static_cast<uint32_t>(Byte()) << (8 * i);
        return word;
    }
};

void ReadSessionInfo(Cursor& in, const boost::shared_ptr<mptest::LoopbackConnection>& link)
{
    const int strings = in.Byte() % 8;
    const int numbers = in.Byte() % 8;
    const boost::shared_ptr<multiplayer::data::SessionInfo> info =
        boost::make_shared<multiplayer::data::SessionInfo>(strings, numbers);
    std::vector<uint32_t> values;
    for (int i = 0; i < numbers; ++i) {
        values.push_back(in.Word());
        info->SetNumberField(i, values.back());
    }
    for (int i = 0; i < strings; ++i) {
        const int length = in.Byte() % 16;
        qx::String text;
        for (int c = 0; c < length; ++c)
            text.push_back(static_cast<wchar_t>(in.Byte()));
        info->SetStringField(i, text);
    }
    const boost::shared_ptr<multiplayer::Peer> host = boost::make_shared<multiplayer::Peer>(qx::String(L"host"), 2);
    host->SetSessionInfo(info);
    const Opponent record(host, link);
    if (numbers == 2) {
        Require(record.m_CopBounty == static_cast<int32_t>(values[0]), "the police points are number field 0");
        Require(record.m_RacerBounty == static_cast<int32_t>(values[1]), "the racer points are number field 1");
    } else {
        Require(record.m_CopBounty == 0 && record.m_RacerBounty == 0, "bounties from a session info of another shape");
    }
}

void ReadReadyReports(Cursor& in, const boost::shared_ptr<mptest::LoopbackConnection>& link)
{
    const uint8_t setUp = in.Byte();
    link->role = (setUp & 1) ? multiplayer::IConnectionManager::Role::Host : multiplayer::IConnectionManager::Role::Client;
    link->SetPeerReady((setUp & 2) != 0);
    bool inRange = true;
    ReadyHelper ready(
        [&inRange](const ReadyState::ReadyState& state) {
            inRange = inRange && state >= ReadyState::NotReady && state <= ReadyState::Go;
        },
        (setUp >> 2) * 10, link);
    while (in.More()) {
        const ReadyState::ReadyState before = ready.GetReadyState();
        switch (in.Byte() % 5) {
        case 0: {
            const int32_t action = static_cast<int8_t>(in.Byte());
            const int32_t value = static_cast<int8_t>(in.Byte());
            link->ApplyProceed(multiplayer::data::Proceed{action, value});
            if (value < 0 || value >= ReadyState::kCount)
                Require(ready.GetReadyState() == before, "a proceed that is no ready state changed the state");
            break;
        }
        case 1:
            link->SetPeerReady((in.Byte() & 1) != 0);
            break;
        case 2:
            link->Advance(in.Byte() * 10);
            break;
        case 3:
            ready.Unready();
            break;
        default:
            link->Post(multiplayer::event::SignalProceedCancelledEvent());
            break;
        }
        const int32_t now = ready.GetReadyState();
        Require(now >= ReadyState::NotReady && now <= ReadyState::Go, "a ready state that is none");
        Require(inRange, "a state reported that is none");
    }
}

bool ReadInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return false;
    Cursor in{data, size};
    const boost::shared_ptr<mptest::LoopbackConnection> link = boost::make_shared<mptest::LoopbackConnection>();
    ReadSessionInfo(in, link);
    ReadReadyReports(in, link);
    return true;
}

void AppendWord(qx::fuzz::Seed& seed, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        seed.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

qx::fuzz::Seeds SessionInfoSeeds()
{
    // A host's record of 1200 and 5000 points, then a host's exchange to Go
    // with a withdrawal and a hostile proceed on the way.
    qx::fuzz::Seed published = {0, 2};
    AppendWord(published, 1200);
    AppendWord(published, 5000);
    const qx::fuzz::Seed hostExchange = {1 | 2 | (50 << 2), 2, 100, 3, 1, 1, 0, 0, 9, 2, 60, 4};
    published.insert(published.end(), hostExchange.begin(), hostExchange.end());

    // Three number fields and a string on a client that follows proceeds.
    qx::fuzz::Seed odd = {1, 3};
    AppendWord(odd, 7);
    AppendWord(odd, 8);
    AppendWord(odd, 9);
    odd.push_back(2);
    odd.push_back('a');
    odd.push_back('b');
    const qx::fuzz::Seed clientExchange = {0, 0, 0, 2, 0, 0, 3, 0, 1, 0xFF, 0, 5, 3};
    odd.insert(odd.end(), clientExchange.begin(), clientExchange.end());
    return {published, odd};
}

}  // namespace

QX_FUZZ_TARGET("sessioninfo", ReadInput, SessionInfoSeeds);
