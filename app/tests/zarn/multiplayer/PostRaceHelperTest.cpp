// The post-race choice over the loopback session and a scripted ready
// barrier: which dialog is pending after each step, what its buttons and
// update callback do, and what leaves the device.

#include "zarn/multiplayer/PostRaceHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "../../multiplayer/LoopbackConnection.h"
#include "../../multiplayer/TestPeers.h"
#include "multiplayer/data/Packet.h"
#include "qx/Timestep.h"
#include "support/Captured.h"
#include "zarn/ui/DialogOptions.h"

namespace zarn {
namespace multiplayer {
namespace {

using DialogPtr = boost::shared_ptr<ui::DialogOptions>;

// The peer number the rig treats as the opponent. Tests use other numbers, 7 and 9, for strangers.
constexpr int kOpponent = 2;

// The session, the ready barrier and the session listener as the flow
// gives them to the helper, with what the helper asked of them.
struct PostRaceRig {
    // What the helper sends goes out from this device; what it hears comes
    // from the opponent (the loopback's sender).
    mptest::LoopbackConnection link{mptest::PeerOf(kOpponent)};
    // The deleter does nothing because link is a member of the rig. The pointer only lends it out,
    // so no copy may be used after the rig is gone.
    boost::shared_ptr<mptest::LoopbackConnection> connection =
        boost::shared_ptr<mptest::LoopbackConnection>(&link, [](mptest::LoopbackConnection*) {});
    // The callback the helper last passed to m_ReadyUp. Tests call it with 2 and 3 to play the
    // later states of the barrier.
    PostRaceHelper::ReadyCallback ready;
    // Set by a ready-up and cleared by a withdrawal or by m_ReadyFinished. While it is set,
    // another ready-up is refused.
    bool exchangeUnderWay = false;
    int readyUps = 0;
    int unreadyUps = 0;
    int readyFinished = 0;
    // This and the next two are the callbacks the helper registers through m_ListenToSession.
    // Tests call them to play a lost session.
    PostRaceHelper::Callback disconnected;
    PostRaceHelper::Callback peerLost;
    PostRaceHelper::Callback error;
    int rematches = 0;
    int lobbies = 0;
    std::vector<int32_t> sent;
    // Declared last so that it is destroyed first. The helper takes its listener off the link when
    // it goes, and its services point into the rig, so both must still exist then.
    std::unique_ptr<PostRaceHelper> helper;

    // Passing false leaves the helper without rematch and lobby callbacks, as it is straight after
    // construction.
    explicit PostRaceRig(bool setCallbacks = true)
    {
        PostRaceHelper::Services services;
        services.m_Connection = connection;
        services.m_ReadyUp = [this](const PostRaceHelper::ReadyCallback& callback, int32_t delay) {
            EXPECT_EQ(PostRaceHelper::kProceedDelayMs, delay);
            // A refused request changes nothing and reports no state; false is all the helper
            // learns.
            if (exchangeUnderWay)
                return false;
            ++readyUps;
            exchangeUnderWay = true;
            ready = callback;
            // State 1 is reported from inside the call, so the helper has to cope with its
            // callback running before m_ReadyUp has returned. The callback is stored first, which
            // lets tests go on with it later.
            ready(1);
            return true;
        };
        services.m_UnreadyUp = [this] {
            ++unreadyUps;
            // State 0 is reported only when an exchange was running. The flag is cleared before
            // the callback, so a ready-up made from inside it would be accepted.
            if (exchangeUnderWay) {
                exchangeUnderWay = false;
                ready(0);
            }
        };
        services.m_ReadyFinished = [this] {
            ++readyFinished;
            exchangeUnderWay = false;
        };
        // The name contains a placeholder on purpose: if the finished message were formatted a
        // second time, {1} would be replaced or lost.
        services.m_GetOpponentName = [] { return qx::String(L"{1}Ann"); };
        services.m_GetDisconnectMessageKey = [] { return qx::String(L"MULTI_YOU_DISCONNECTED"); };
        services.m_ListenToSession = [this](const PostRaceHelper::Callback& d, const PostRaceHelper::Callback& p,
                                            const PostRaceHelper::Callback& e) {
            disconnected = d;
            peerLost = p;
            error = e;
        };
        // The text is the key followed by a slot for the name, so a message shows both which text
        // was asked for and what was put in. MULTI_WAITING becomes MULTI_WAITING:{1}Ann.
        services.m_GetText = [](const qx::String& key) { return key + L":{0}"; };
        services.m_IsOpponent = [](const boost::shared_ptr<::multiplayer::Peer>& peer) {
            return peer == mptest::PeerOf(kOpponent);
        };
        helper.reset(new PostRaceHelper(services));
        if (setCallbacks)
            helper->SetCallbacks([this] { ++rematches; }, [this] { ++lobbies; });
    }
    // The opponent's return-to-lobby packet.
    void OpponentReturns(int from = kOpponent)
    {
        // The loopback delivers a sent packet to this device's listeners as coming from the set
        // sender. The sender is put back afterwards so that later sends come from the opponent
        // again.
        link.SetSender(mptest::PeerOf(from));
        link.Send(nullptr, PostRaceHelper::kReturnToLobbyPacketType, nullptr, 0, true);
        link.SetSender(mptest::PeerOf(kOpponent));
    }
    DialogPtr Take() { return helper->GetDialogOptions(); }
};

// A missing dialog gives "(none)", so a test fails with a readable mismatch instead of following a
// null pointer.
std::string TextOf(const DialogPtr& dialog)
{
    return dialog ? qx::StringToStdString(dialog->message) : std::string("(none)");
}

// Runs one update of the dialog; true means that it asks to be closed. The dialog must not be
// null.
bool Closes(const DialogPtr& dialog)
{
    return dialog->Update(qx::Timestep(16));
}

TEST(PostRaceHelperTest, TheRematchPromptOnceAndAFreshOneOnSetCallbacks)
{
    PostRaceRig rig(false);
    DialogPtr prompt = rig.Take();
    ASSERT_TRUE(prompt);
    EXPECT_EQ("MULTI_REMATCH:{1}Ann", TextOf(prompt)) << "the name goes in as it is";
    EXPECT_TRUE(prompt->holdsUpdates);
    EXPECT_EQ(ui::kConfirmationDialogScreen, prompt->GetLayoutScreen());
    // Taking the pending dialog also clears it, so null means that nothing new has come up since
    // the last call.
    EXPECT_FALSE(rig.Take()) << "handed over once";
    // The prompt stays open as long as no newer dialog is pending and its helper lives.
    EXPECT_FALSE(Closes(prompt));
    EXPECT_EQ(1u, rig.link.Listeners().size());
    EXPECT_EQ("PostRaceHelper", rig.link.Listeners()[0].second);

    // Setting the callbacks makes a new prompt pending even though the first was taken and never
    // answered.
    rig.helper->SetCallbacks([] {}, [] {});
    EXPECT_EQ("MULTI_REMATCH:{1}Ann", TextOf(rig.Take()));
}

// Follows the barrier through its states: 1 waiting for the opponent, 0 withdrawn, 2 both ready, 3
// start. Each step is checked by the dialog it leaves pending and by whether the one on screen
// closes.
TEST(PostRaceHelperTest, RematchThenCancelThenBothReady)
{
    PostRaceRig rig;
    DialogPtr prompt = rig.Take();
    prompt->Confirm();
    EXPECT_EQ(1, rig.readyUps);
    EXPECT_TRUE(Closes(prompt)) << "a newer dialog is pending";
    DialogPtr waiting = rig.Take();
    EXPECT_EQ("MULTI_WAITING:{1}Ann", TextOf(waiting));
    EXPECT_EQ(ui::kCancelNotificationScreen, waiting->GetLayoutScreen());

    // A second rematch while the exchange is under way changes nothing.
    rig.helper->DialogRestartPressed();
    // The rig's m_ReadyUp answered false, and on a refusal the helper puts up no dialog, so the
    // waiting one stays on screen.
    EXPECT_FALSE(rig.Take());

    // Cancelling goes through m_UnreadyUp, which reports state 0, and that state brings the prompt
    // back.
    waiting->Decline();
    EXPECT_EQ(1, rig.unreadyUps);
    EXPECT_TRUE(Closes(waiting));
    EXPECT_EQ("MULTI_REMATCH:{1}Ann", TextOf(rig.Take()));

    rig.helper->DialogRestartPressed();
    // Removes the waiting dialog of this second attempt, so that the next Take can return only
    // what state 2 puts up.
    rig.Take();
    // From state 2 on the player can no longer cancel: the text stays the same but the screen is
    // the one without buttons.
    rig.ready(2);
    DialogPtr starting = rig.Take();
    EXPECT_EQ("MULTI_WAITING:{1}Ann", TextOf(starting));
    EXPECT_EQ(ui::kWaitingNotificationScreen, starting->GetLayoutScreen()) << "no buttons";
    EXPECT_FALSE(Closes(starting));
    // Here the dialog closes although no other is pending, unlike in the steps before. The start
    // also runs the rematch callback and ends the exchange through m_ReadyFinished, once each.
    rig.ready(3);
    EXPECT_TRUE(Closes(starting)) << "the close mark";
    EXPECT_EQ(1, rig.rematches);
    EXPECT_EQ(1, rig.readyFinished);
    EXPECT_EQ(0, rig.lobbies);
    EXPECT_FALSE(rig.Take());
}

TEST(PostRaceHelperTest, TheLobbyButtonTellsTheOpponentOnce)
{
    PostRaceRig rig;
    std::vector<int32_t> heard;
    // A second listener that notes the type of each packet sent. It returns false so that it does
    // not consume the packet.
    struct Ear : qx::IEventListener {
        std::vector<int32_t>* types;
        bool OnEvent(const qx::Event& event) override
        {
            if (const auto* data = dynamic_cast<const ::multiplayer::event::PeerDataEvent*>(&event))
                types->push_back(data->GetPacket()->GetType());
            return false;
        }
    } ear;
    ear.types = &heard;
    rig.link.AddListener(&ear, "ear");
    DialogPtr prompt = rig.Take();
    // The loopback hands the packet to this device's listeners too: as
    // from another device than the opponent, the helper leaves it.
    rig.link.SetSender(mptest::PeerOf(9));
    // The helper hears its own packet as one from a stranger and logs that; the capture keeps the
    // line out of the test output.
    qx::testsupport::CapturedStderr([&] { prompt->Decline(); });
    EXPECT_TRUE(rig.helper->IsLobbyChosen());
    EXPECT_EQ(1, rig.lobbies);
    EXPECT_EQ(std::vector<int32_t>{PostRaceHelper::kReturnToLobbyPacketType}, heard);
    EXPECT_TRUE(Closes(prompt));
    // The withdrawal's state 0 brings no prompt; a second press sends nothing.
    rig.helper->ReadyStateChanged(0);
    EXPECT_FALSE(rig.Take());
    qx::testsupport::CapturedStderr([&] { rig.helper->DialogLobbyPressed(); });
    EXPECT_EQ(1, rig.lobbies);
    EXPECT_EQ(1u, heard.size());
    // The ear is declared after the rig and so destroyed before it; it has to leave the link while
    // it still exists.
    rig.link.RemoveListener(&ear);
}

struct OpponentCase {
    const char* name;
    // Where this player is when the opponent chooses the lobby: 0 the
    // prompt, 1 waiting, 2 both ready.
    int state;
};

// Whatever this player was doing, the opponent's packet ends the session, closes the dialog on
// screen and puts up a notice whose button leads to the lobby.
TEST(PostRaceHelperTest, TheOpponentChoosesTheLobby)
{
    const OpponentCase cases[] = {{"at the prompt", 0}, {"waiting", 1}, {"both ready", 2}};
    for (const OpponentCase& c : cases) {
        SCOPED_TRACE(c.name);
        PostRaceRig rig;
        DialogPtr shown = rig.Take();
        // The both-ready case passes through waiting first, as the barrier does, so it runs this
        // block as well as the next.
        if (c.state >= 1) {
            shown->Confirm();
            shown = rig.Take();
        }
        if (c.state == 2) {
            rig.ready(2);
            shown = rig.Take();
        }
        rig.OpponentReturns();
        EXPECT_TRUE(rig.link.LastAnswers().at(0)) << "consumed";
        EXPECT_TRUE(Closes(shown));
        EXPECT_TRUE(rig.helper->IsSessionOver());
        DialogPtr returned = rig.Take();
        EXPECT_EQ("MULTI_RETURNED_LOBBY:{1}Ann", TextOf(returned));
        EXPECT_EQ(ui::kOKNotificationScreen, returned->GetLayoutScreen());
        // The withdrawal of the other side brings no prompt back.
        rig.helper->ReadyStateChanged(0);
        EXPECT_FALSE(rig.Take());
        returned->Confirm();
        EXPECT_EQ(1, rig.lobbies);
        EXPECT_EQ(0, rig.rematches);
    }
}

TEST(PostRaceHelperTest, OtherPacketsAndStrangersAreNotConsumed)
{
    PostRaceRig rig;
    rig.Take();
    // This packet does come from the opponent, but its type is not the return to the lobby, so the
    // helper answers false and leaves it to other listeners.
    rig.link.Send(nullptr, 1004, nullptr, 0, true);
    EXPECT_FALSE(rig.link.LastAnswers().at(0));
    // Here the type is right and the sender is wrong. m_IsOpponent turns peer 7 down, and the
    // helper logs it and keeps the session.
    std::string log = qx::testsupport::CapturedStderr([&] { rig.OpponentReturns(7); });
    EXPECT_FALSE(rig.link.LastAnswers().at(0));
    EXPECT_NE(std::string::npos, log.find("not the opponent")) << log;
    EXPECT_FALSE(rig.helper->IsSessionOver());
    EXPECT_FALSE(rig.Take());
}

struct FailureCase {
    const char* name;
    int failure;  // 0 peer lost, 1 disconnected, 2 error
    const char* text;
    bool holds;
};

// The first failure replaces even the notice that the opponent went back, and after it no event
// opens another dialog. The lobby is still reached exactly once.
TEST(PostRaceHelperTest, ALostSessionOpensItsDialogOnce)
{
    const FailureCase cases[] = {
        {"opponent lost", 0, "MULTI_PEER_LOST_RETURN_LOBBY:{1}Ann", true},
        {"disconnected", 1, "MULTI_YOU_DISCONNECTED:{1}Ann", true},
        {"session error", 2, "MULTI_ERROR:{1}Ann", false},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        PostRaceRig rig;
        // The opponent went back first: its dialog is on screen.
        rig.Take();
        rig.OpponentReturns();
        DialogPtr returned = rig.Take();
        const PostRaceHelper::Callback& fail = c.failure == 0 ? rig.peerLost : c.failure == 1 ? rig.disconnected
                                                                                                : rig.error;
        ASSERT_TRUE(fail);
        fail();
        EXPECT_TRUE(Closes(returned));
        DialogPtr failure = rig.Take();
        EXPECT_EQ(c.text, TextOf(failure));
        // The session error is the one failure whose dialog does not hold updates.
        EXPECT_EQ(c.holds, failure->holdsUpdates);
        EXPECT_EQ(ui::kOKNotificationScreen, failure->GetLayoutScreen());
        EXPECT_FALSE(failure->updateCallback) << "stays until its button";
        // Again, or another failure, or the opponent again: no second dialog.
        qx::testsupport::CapturedStderr([&] {
            // All three are called, so each case covers both the same failure again and the two
            // others.
            rig.peerLost();
            rig.disconnected();
            rig.error();
        });
        rig.OpponentReturns();
        EXPECT_FALSE(rig.Take());
        rig.helper->ReadyStateChanged(0);
        EXPECT_FALSE(rig.Take());
        failure->Confirm();
        EXPECT_EQ(1, rig.lobbies);
    }
}

// Dialogs and registered callbacks can be held by others after the helper is destroyed. They must
// then do nothing, and an open dialog must ask to be closed.
TEST(PostRaceHelperTest, ADialogOutlivingTheHelperClosesAndDoesNothing)
{
    PostRaceRig rig;
    DialogPtr prompt = rig.Take();
    // A copy taken while the helper lives, standing for a session that still holds the callback
    // and reports a loss late.
    PostRaceHelper::Callback lost = rig.peerLost;
    rig.helper.reset();
    EXPECT_TRUE(rig.link.Listeners().empty());
    EXPECT_TRUE(Closes(prompt));
    prompt->Confirm();
    prompt->Decline();
    lost();
    EXPECT_EQ(0, rig.readyUps);
    EXPECT_EQ(0, rig.lobbies);
}

TEST(PostRaceHelperTest, UnsetCallbacksAreSkippedWithALogLine)
{
    PostRaceRig rig(false);
    DialogPtr prompt = rig.Take();
    std::string log = qx::testsupport::CapturedStderr([&] {
        prompt->Confirm();
        // Goes straight from state 1 to the start, the point at which the rematch callback would
        // run.
        rig.ready(3);
        rig.helper->DialogLobbyPressed();
    });
    EXPECT_NE(std::string::npos, log.find("no rematch callback")) << log;
    EXPECT_NE(std::string::npos, log.find("no lobby callback")) << log;
}

}  // namespace
}  // namespace multiplayer
}  // namespace zarn
