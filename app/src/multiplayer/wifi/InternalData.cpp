/*
 * Packs a host's details into a fixed byte record and reads the session info part of it back.
 * CreateHostDetailsStruct fills a whole answer and leaves its tail to CreateSessionInfoStruct,
 * whose offsets ParseSessionInfoStruct mirrors, so a change to one must be made in the other. No
 * state is kept between calls.
 */
#include "multiplayer/wifi/InternalData.h"

#include <cstring>

#include <boost/make_shared.hpp>

#include "multiplayer/data/NetworkString.h"
#include "multiplayer/wifi/WifiLog.h"

namespace multiplayer {
namespace wifi {

namespace {

void PutU32(uint8_t* out, uint32_t value)
{
    // Shifting makes the result independent of the machine's byte order: 0x01020304 is written as
    // 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* in)
{
    // Each byte is widened before its shift; a plain uint8_t would become a signed int, which 0x80
    // << 24 does not fit.
    return uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
}

void PutName(uint8_t* out, const data::NetworkStringStruct& name)
{
    PutU32(out, name.length);
    // All kMaxLength units are written whatever the length says, so the fields after a name keep
    // their offsets.
    for (uint32_t i = 0; i < data::NetworkStringStruct::kMaxLength; ++i)
        PutU32(out + 4 + 4 * i, name.units[i]);
}

data::NetworkStringStruct GetName(const uint8_t* in)
{
    data::NetworkStringStruct name;
    name.length = GetU32(in);
    for (uint32_t i = 0; i < data::NetworkStringStruct::kMaxLength; ++i)
        name.units[i] = GetU32(in + 4 + 4 * i);
    return name;
}

}  // namespace

void InternalData::CreateSessionInfoStruct(const data::SessionInfo* info, uint8_t* out)
{
    // Slots past the counts, and both counts for null info, keep the zeros set here.
    std::memset(out, 0, kSessionInfoSize);
    if (!info)
        return;
    uint32_t numbers = static_cast<uint32_t>(info->GetNumberFieldCount());
    uint32_t strings = static_cast<uint32_t>(info->GetStringFieldCount());
    if (numbers > kMaxNumbers || strings > kMaxStrings) {
        QX_LOG(g_LogWarn) << "InternalData: a session info of " << numbers << " numbers and " << strings
                          << " strings travels with its first " << kMaxNumbers << " and " << kMaxStrings << "\n";
        numbers = numbers > kMaxNumbers ? kMaxNumbers : numbers;
        strings = strings > kMaxStrings ? kMaxStrings : strings;
    }
    PutU32(out, numbers);
    for (uint32_t i = 0; i < numbers; ++i)
        PutU32(out + 4 + 4 * i, info->GetNumberField(i));
    PutU32(out + 20, strings);
    for (uint32_t i = 0; i < strings; ++i) {
        data::NetworkStringStruct wire;
        data::NetworkString::ToStruct(info->GetStringField(i), wire);
        // The second name starts at 24 + 132 = 156 and ends at 288, the record's size.
        PutName(out + 24 + data::NetworkString::kWireSize * i, wire);
    }
}

boost::shared_ptr<data::SessionInfo> InternalData::ParseSessionInfoStruct(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kSessionInfoSize) {
        QX_LOG(g_LogWarn) << "InternalData: a session info of " << size << " bytes (" << kSessionInfoSize
                          << " needed)\n";
        return boost::shared_ptr<data::SessionInfo>();
    }
    const uint32_t numbers = GetU32(bytes);
    const uint32_t strings = GetU32(bytes + 20);
    // Both counts are checked before they size or index anything. A count of 5 numbers refuses the
    // record here, whereas the writer cuts 5 down to 4.
    if (numbers > kMaxNumbers || strings > kMaxStrings) {
        QX_LOG(g_LogWarn) << "InternalData: a session info claiming " << numbers << " numbers and " << strings
                          << " strings (at most " << kMaxNumbers << " and " << kMaxStrings << "): none taken\n";
        return boost::shared_ptr<data::SessionInfo>();
    }
    boost::shared_ptr<data::SessionInfo> info =
        boost::make_shared<data::SessionInfo>(static_cast<int>(strings), static_cast<int>(numbers));
    for (uint32_t i = 0; i < numbers; ++i)
        info->SetNumberField(static_cast<int>(i), GetU32(bytes + 4 + 4 * i));
    for (uint32_t i = 0; i < strings; ++i)
        info->SetStringField(static_cast<int>(i),
                             data::NetworkString::ToString(GetName(bytes + 24 + data::NetworkString::kWireSize * i)));
    return info;
}

void InternalData::CreateHostDetailsStruct(const uint8_t* requestRecord, const SocketAddress& hostAddress,
                                           const Peer& localPeer, uint8_t* out)
{
    // The clear comes before the copy, so requestRecord must not lie inside `out`; it must hold
    // kRequestSize readable bytes.
    std::memset(out, 0, kHostDetailsSize);
    std::memcpy(out, requestRecord, kRequestSize);
    PutName(out + kNameOffset, localPeer.GetDisplayName().GetStruct());
    WriteAddressRecord(hostAddress, out + kHostAddressOffset);
    // A negative version travels as two's complement: -1 becomes FF FF FF FF.
    PutU32(out + kVersionOffset, static_cast<uint32_t>(localPeer.GetMultiplayerVersion()));
    CreateSessionInfoStruct(localPeer.GetSessionInfo().get(), out + kSessionInfoOffset);
}

}  // namespace wifi
}  // namespace multiplayer
