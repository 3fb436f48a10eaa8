/*
 * Pins down how a Peer record starts, changes, merges news about itself, resets and copies. An
 * update brings in name, version and session info, while key, flags, link status and removal mark
 * stay the record's own. Session info is held by shared pointer, so merging and copying pass on
 * the same object, and the tests compare pointers rather than contents.
 */
#include "multiplayer/Peer.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "multiplayer/data/SessionInfo.h"

namespace multiplayer {
namespace {

using data::NetworkString;
using data::SessionInfo;

TEST(PeerTest, ANewRemotePeerIsUnnamedAndUnknown)
{
    const Peer peer(L"192.168.1.7:5000", 0);
    EXPECT_EQ(qx::String(L"192.168.1.7:5000"), peer.GetKey());
    EXPECT_EQ(0, peer.GetFlags());
    EXPECT_EQ(qx::String(L"UNNAMED"), peer.GetDisplayName().GetText());
    // The length counts the seven characters of UNNAMED, without a terminator.
    EXPECT_EQ(7u, peer.GetDisplayName().GetLength());
    EXPECT_EQ(0, peer.GetMultiplayerVersion());
    EXPECT_FALSE(peer.GetSessionInfo());
    EXPECT_EQ(0, peer.GetStatus().GetLevel());
    EXPECT_FALSE(peer.IsRemoved());
}

TEST(PeerTest, FlagsAreSetAndClearedBitByBit)
{
    Peer peer(L"k", Peer::kLocal);
    // Setting adds to the bits already there: kLocal stays, and the three flags together give 7.
    peer.SetFlags(Peer::kHost | Peer::kMember, true);
    EXPECT_EQ(7, peer.GetFlags());
    EXPECT_TRUE(peer.IsHost());
    peer.SetFlags(Peer::kHost, false);
    EXPECT_EQ(5, peer.GetFlags());
    // Clearing a flag that is already clear changes nothing; a toggle would bring the value back
    // to 7 here.
    peer.SetFlags(Peer::kHost, false);
    EXPECT_EQ(5, peer.GetFlags());
    EXPECT_FALSE(peer.IsHost());
}

// The update's name, version and session info as the case gives them, on a
// record named "Alice", version 3, holding its own session info.
TEST(PeerTest, ApplyUpdateTakesOnlyWhatIsNew)
{
    // Both objects are built from the same arguments, so just their addresses tell them apart in
    // the checks below.
    const boost::shared_ptr<SessionInfo> held = boost::make_shared<SessionInfo>(0, 2);
    const boost::shared_ptr<SessionInfo> other = boost::make_shared<SessionInfo>(0, 2);
    enum Info { kNone, kHeld, kOther };
    const struct {
        const char* name;
        const wchar_t* updateName;  // null: an empty name
        int32_t version;
        Info info;
        bool taken;
        const wchar_t* nameAfter;
        int32_t versionAfter;
    } cases[] = {
        {"nothing new", nullptr, 3, kNone, false, L"Alice", 3},
        {"lower version", nullptr, 2, kNone, false, L"Alice", 3},
        {"still unnamed", L"UNNAMED", 0, kNone, true, L"UNNAMED", 3},
        {"a name", L"Bob", 3, kNone, true, L"Bob", 3},
        {"greater version", nullptr, 4, kNone, true, L"Alice", 4},
        {"the same session info", nullptr, 0, kHeld, true, L"Alice", 3},
        {"another session info", nullptr, 0, kOther, true, L"Alice", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peer record(L"key", Peer::kHost);
        record.SetDisplayName(NetworkString(qx::String(L"Alice")));
        record.SetMultiplayerVersion(3);
        record.SetSessionInfo(held);
        record.GetStatus().Initialise(10);
        // 9000 is 8990 past the start at 10, well over the 2000 limit, so the record's link stands
        // at level 2. The update's fresh status must not overwrite it.
        record.GetStatus().OnTicked(9000, 2000);

        const boost::shared_ptr<Peer> update = boost::make_shared<Peer>(L"other key", Peer::kLocal);
        update->SetDisplayName(c.updateName ? NetworkString(qx::String(c.updateName)) : NetworkString());
        update->SetMultiplayerVersion(c.version);
        update->SetSessionInfo(c.info == kNone ? nullptr : c.info == kHeld ? held : other);
        // Key, flags and this mark differ from the record's on purpose, so that the checks below
        // would notice if any of them were carried over.
        update->SetRemoved(true);

        EXPECT_EQ(c.taken, record.ApplyUpdate(update));
        EXPECT_EQ(qx::String(c.nameAfter), record.GetDisplayName().GetText());
        EXPECT_EQ(c.versionAfter, record.GetMultiplayerVersion());
        EXPECT_EQ(c.info == kOther ? other : held, record.GetSessionInfo()) << "shared, not copied";
        EXPECT_EQ(qx::String(L"key"), record.GetKey());
        EXPECT_EQ(Peer::kHost, record.GetFlags());
        EXPECT_EQ(2, record.GetStatus().GetLevel());
        EXPECT_FALSE(record.IsRemoved());
    }
    Peer record(L"key", 0);
    // A null update is accepted as a call and reports that nothing was taken.
    EXPECT_FALSE(record.ApplyUpdate(nullptr));
}

TEST(PeerTest, ResetLocalReturnsTheLocalPeerToItsStart)
{
    Peer local(L"", Peer::kLocal | Peer::kMember);
    local.SetDisplayName(NetworkString(qx::String(L"Player")));
    local.SetMultiplayerVersion(1);
    // The host flag raises the flags from 5 to 7, and the reset has to bring them back to 5.
    local.SetFlags(Peer::kHost, true);
    local.SetSessionInfo(boost::make_shared<SessionInfo>(0, 2));
    local.GetStatus().SetReady(true);
    local.GetStatus().Initialise(5);
    // The status is made ready and lost first, so each value checked after the reset differs from
    // what was set up here. Name and version outlive the reset.
    local.GetStatus().OnTicked(9000, 2000);
    local.ResetLocal();
    EXPECT_EQ(5, local.GetFlags());
    EXPECT_FALSE(local.GetSessionInfo());
    EXPECT_FALSE(local.GetStatus().IsReady());
    EXPECT_EQ(0, local.GetStatus().GetLevel());
    EXPECT_EQ(0u, local.GetStatus().GetLastDataTime());
    EXPECT_EQ(qx::String(L"Player"), local.GetDisplayName().GetText());
    EXPECT_EQ(1, local.GetMultiplayerVersion());
}

TEST(PeerTest, ACopyIsIndependentButSharesTheSessionInfo)
{
    Peer source(L"key", Peer::kHost);
    source.SetDisplayName(NetworkString(qx::String(L"Host")));
    source.SetMultiplayerVersion(2);
    source.SetSessionInfo(boost::make_shared<SessionInfo>(0, 2));
    // Moves the status off its initial level 0, so that the level 2 found in the copy must have
    // come from the source.
    source.GetStatus().OnTicked(5000, 2000);
    Peer copy(source);
    EXPECT_EQ(source.GetKey(), copy.GetKey());
    EXPECT_EQ(Peer::kHost, copy.GetFlags());
    EXPECT_EQ(qx::String(L"Host"), copy.GetDisplayName().GetText());
    EXPECT_EQ(2, copy.GetMultiplayerVersion());
    EXPECT_EQ(2, copy.GetStatus().GetLevel());
    EXPECT_EQ(source.GetSessionInfo(), copy.GetSessionInfo());
    // Changing the copy after the comparison shows that name and flags are stored separately in
    // each peer.
    copy.SetDisplayName(NetworkString(qx::String(L"Changed")));
    copy.SetFlags(Peer::kMember, true);
    EXPECT_EQ(qx::String(L"Host"), source.GetDisplayName().GetText());
    EXPECT_EQ(Peer::kHost, source.GetFlags());
}

}  // namespace
}  // namespace multiplayer
