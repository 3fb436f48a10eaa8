// The host display name: what a host advertises about itself in its
// session's name, and how a client reads it back.
#include <vector>

#include <boost/make_shared.hpp>

#include "multiplayer/Peer.h"
#include "multiplayer/bluetooth/BluetoothLog.h"
#include "multiplayer/bluetooth/PeerSession.h"
#include "multiplayer/data/Device.h"
#include "multiplayer/data/SessionInfo.h"

namespace multiplayer {
namespace bluetooth {

namespace {

// The most fields a client takes from a host's name: the game publishes
// none and two, and a name is short; a claim beyond these is refused
// before anything is made from it.
constexpr int kMaxStringFields = 2;
constexpr int kMaxNumberFields = 4;

void AppendNumber(qx::String& text, int64_t value)
{
    text += qx::StringFromStdString(std::to_string(value));
    text += L',';
}

}  // namespace

qx::String PeerSession::ConstructHostNameFromInfo(const boost::shared_ptr<Peer>& peer)
{
    qx::String text;
    if (!peer)
        return text;
    const boost::shared_ptr<data::SessionInfo>& info = peer->GetSessionInfo();
    const size_t strings = info ? info->GetStringFieldCount() : 0;
    const size_t numbers = info ? info->GetNumberFieldCount() : 0;
    AppendNumber(text, peer->GetMultiplayerVersion());
    AppendNumber(text, static_cast<int64_t>(strings));
    AppendNumber(text, static_cast<int64_t>(numbers));
    for (size_t i = 0; i < strings; ++i) {
        text += info->GetStringField(static_cast<unsigned int>(i));
        text += L',';
    }
    // Signed: a value above the largest signed one is written negative and
    // read back to the same bits.
    for (size_t i = 0; i < numbers; ++i)
        AppendNumber(text, static_cast<int32_t>(info->GetNumberField(static_cast<unsigned int>(i))));
    text += peer->GetDisplayName().GetText();
    return text;
}

bool PeerSession::ExtractInfoFromName(const qx::String& name, const boost::shared_ptr<Peer>& peer)
{
    if (!peer)
        return false;
    // Where each component starts: one per comma, so no more than the
    // name's own length, whatever the counts claim.
    std::vector<size_t> starts(1, 0);
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == L',')
            starts.push_back(i + 1);
    }
    const size_t count = starts.size();
    auto component = [&](size_t index) {
        const size_t end = index + 1 < count ? starts[index + 1] - 1 : name.size();
        return name.substr(starts[index], end - starts[index]);
    };
    const int strings = count > 1 ? data::Device::ReadInteger(component(1)) : -1;
    const int numbers = count > 2 ? data::Device::ReadInteger(component(2)) : -1;
    if (strings < 0 || strings > kMaxStringFields || numbers < 0 || numbers > kMaxNumberFields ||
        count < static_cast<size_t>(4 + strings + numbers)) {
        QX_LOG(warn) << "PeerSession: the host name \"" << name << "\" does not carry a session (" << count
                     << " components, counts " << strings << " and " << numbers << "): no session info\n";
        peer->SetMultiplayerVersion(0);
        peer->SetSessionInfo(boost::shared_ptr<data::SessionInfo>());
        peer->SetDisplayName(data::NetworkString(name));
        return false;
    }
    peer->SetMultiplayerVersion(data::Device::ReadInteger(component(0)));
    const boost::shared_ptr<data::SessionInfo> info = boost::make_shared<data::SessionInfo>(strings, numbers);
    for (int i = 0; i < strings; ++i)
        info->SetStringField(i, component(3 + i));
    for (int i = 0; i < numbers; ++i)
        info->SetNumberField(i, static_cast<unsigned int>(data::Device::ReadInteger(component(3 + strings + i))));
    peer->SetSessionInfo(info);
    // The name is the rest of the text, its own commas included.
    peer->SetDisplayName(data::NetworkString(name.substr(starts[3 + strings + numbers])));
    return true;
}

}  // namespace bluetooth
}  // namespace multiplayer
