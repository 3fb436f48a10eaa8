// The two-player screens' widgets: the join-list entry (its look while
// disabled, enabled, pressed and selected, its tap, its own copy of the
// highlight) and the player info line (its text filled in one pass, its
// colour by side, its status and connection lights by the player's peer).

#include "zarn/ui/MultiplayerButton.h"
#include "zarn/ui/OpponentInfoBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "UISoundRig.h"
#include "WidgetTestKit.h"
#include "multiplayer/Peer.h"
#include "multiplayer/data/Status.h"
#include "qx/componentsold/Actor.h"
#include "qx/layout/AbstractColoredEntity.h"
#include "qx/layout/FillRect.h"
#include "qx/layout/Layout.h"
#include "qx/layout/MutableText.h"
#include "qx/layout/SubLayout.h"
#include "support/LayoutBuilder.h"
#include "zarn/car/description/CarDescriptionComponent.h"
#include "zarn/multiplayer/Opponent.h"

namespace zarn {
namespace ui {
namespace mpwidgettest {

using support::At;
using support::LayoutBuilder;
namespace cs = qx::componentsold;

// Differs from white, the colour of a fresh fill and of a pressed row's text, so a colour check
// can tell the row's own look from either.
const qx::Color kRowColour(0, 168, 255, 255);

uint8_t AlphaOf(const qx::Color& colour)
{
    unsigned char a = 0, r = 0, g = 0, b = 0;
    colour.GetARGB(a, r, g, b);
    return a;
}

// Alpha is left out on purpose: a dimmed colour still counts as the same one, and the tests check
// its alpha separately with AlphaOf.
bool SameRGB(const qx::Color& x, const qx::Color& y)
{
    unsigned char a0 = 0, r0 = 0, g0 = 0, b0 = 0, a1 = 0, r1 = 0, g1 = 0, b1 = 0;
    x.GetARGB(a0, r0, g0, b0);
    y.GetARGB(a1, r1, g1, b1);
    return r0 == r1 && g0 == g1 && b0 == b1;
}

// A row: the highlight sub-layout (two fills) at (100, 100) to (500, 160)
// and the host's text over it, in a screen of 1024 x 768.
struct Row {
    // Declared before the screen because members are initialised in this order and the screen's
    // sub-layout takes this layout. The pointer is kept so that a test can see whether making an
    // entry altered it.
    boost::shared_ptr<qx::layout::Layout> shared = LayoutBuilder(L"HIGHLIGHT")
                                                       .Fill(L"FILL_A", At(0, 0), At(200, 60))
                                                       .Fill(L"FILL_B", At(200, 0), At(400, 60))
                                                       .Build();
    boost::shared_ptr<qx::layout::Layout> screen = LayoutBuilder(L"SCREEN")
                                                       .Sub(L"BTN_SELECTED_5", shared, At(100, 100), At(500, 160))
                                                       .Text(L"HOST_1", At(110, 100), At(490, 160), L"")
                                                       .Build();
    int taps = 0;
    boost::shared_ptr<MultiplayerButton> button;

    // The tap callback holds this object's address, so a Row must stay where it was built and must
    // not be copied or moved.
    explicit Row(const qx::String& sound = qx::String())
    {
        button = MultiplayerButton::Create(screen->GetSubLayout(L"BTN_SELECTED_5"), screen->GetTextEntity(L"HOST_1"),
                                           kRowColour, [this] { ++taps; }, sound);
        // Create may return no entry, so the rectangle is set only on one that exists. It gives
        // the entry the full view, in which the highlight covers (100, 100) to (500, 160).
        if (button)
            button->SetParentLayoutRect(qx::BaseRectangle<float>(0, 0, 1024, 768));
    }
    qx::layout::AbstractText& Text() const { return *screen->GetTextEntity(L"HOST_1"); }
    // Looked up through the screen each time, so it yields whatever layout the sub-layout refers
    // to now, which after Create is the entry's copy and not the shared one.
    qx::layout::Layout& Own() const { return *screen->GetSubLayout(L"BTN_SELECTED_5")->referencedLayout(); }
    // True only when each fill is visible; a half-shown highlight therefore reads as not shown.
    bool FillShown() const
    {
        for (const auto& entity : Own().GetEntities())
            if (!entity->visible)
                return false;
        return true;
    }
    // (300, 130) is the centre of the highlight's box, and the release follows at the same point,
    // which makes it a complete tap.
    void Tap()
    {
        button->OnEvent(zarntest::Press(300, 130));
        button->OnEvent(zarntest::Release(300, 130));
    }
};

// Checks both sides of the copying: the entry's own fills take the row's colour at the disabled
// alpha, while the shared highlight keeps its white fills. Without a copy, colouring one row would
// colour each row that uses the same highlight.
TEST(MultiplayerButtonTest, ANewEntryIsDisabledDimmedAndOnItsOwnCopy)
{
    Row row;
    ASSERT_TRUE(row.button);
    EXPECT_NE(row.shared.get(), &row.Own()) << "the shared highlight stays untouched";
    EXPECT_FALSE(row.button->IsEnabled());
    EXPECT_FALSE(row.Text().visible);
    EXPECT_EQ(qx::String(), row.button->GetText());
    for (const auto& entity : row.Own().GetEntities()) {
        const auto* fill = dynamic_cast<const qx::layout::AbstractColoredEntity*>(entity.get());
        // Stops the test before the pointer is used if an entity is not a coloured one.
        ASSERT_TRUE(fill);
        EXPECT_TRUE(SameRGB(kRowColour, fill->GetColor()));
        EXPECT_EQ(Button::kDisabledAlpha, AlphaOf(fill->GetColor()));
    }
    for (const auto& entity : row.shared->GetEntities())
        EXPECT_TRUE(SameRGB(qx::Color::WHITE, dynamic_cast<qx::layout::AbstractColoredEntity&>(*entity).GetColor()));
    // A sticky selection is what keeps the row lit after the finger has gone, as the look test's
    // "tapped" step shows.
    EXPECT_TRUE(row.button->GetButton().IsStickySelection());
    EXPECT_EQ(Button::kDisabledAlpha, AlphaOf(row.button->GetUpColour()));

    // A tap on a disabled entry does nothing.
    row.Tap();
    EXPECT_EQ(0, row.taps);
    EXPECT_FALSE(row.button->IsSelected());
}

// Each call leaves out one of the two required parts and hands over a valid other one, so each
// check covers its own missing part.
TEST(MultiplayerButtonTest, WithoutHighlightOrTextThereIsNoEntry)
{
    Row row;
    EXPECT_FALSE(MultiplayerButton::Create(boost::shared_ptr<qx::layout::SubLayout>(),
                                           row.screen->GetTextEntity(L"HOST_1"), kRowColour, [] {}, qx::String()));
    EXPECT_FALSE(MultiplayerButton::Create(row.screen->GetSubLayout(L"BTN_SELECTED_5"),
                                           boost::shared_ptr<qx::layout::AbstractText>(), kRowColour, [] {},
                                           qx::String()));
}

// Plays one sequence of touches on a single row, takes a snapshot after each stage and compares
// them all with a table at the end. The state carries over between stages, so their order matters:
// "enabled again" tests something only because the row was left selected by the tap before it.
TEST(MultiplayerButtonTest, LookFollowsEnabledPressedAndSelected)
{
    // Set up before the row and, being declared first, destroyed after it, so the sounds are there
    // for the whole life of the button that plays one.
    zarntest::UISoundRig sounds({"generic/select"});
    Row row(L"ui/generic/select");
    row.button->SetText(L"Ann - Sergeant / Rookie");
    row.button->SetEnabled(true);

    struct Step {
        const char* what;
        bool fill;
        bool white;
        bool selected;
        int taps;
    };
    std::vector<Step> seen;
    // Copies the values at the moment of the call; taps is a running total, so it stays at 1 in
    // the rows after the one tap.
    const auto Look = [&](const char* what) {
        seen.push_back({what, row.FillShown(), SameRGB(qx::Color::WHITE, row.Text().GetColor()),
                        row.button->IsSelected(), row.taps});
    };
    Look("enabled");
    row.button->OnEvent(zarntest::Press(300, 130));
    Look("finger down");
    row.button->OnEvent(zarntest::Release(300, 130));
    Look("tapped");
    // Enabling an entry that is already enabled and selected clears the selection and restores the
    // plain look, without counting a tap.
    row.button->SetEnabled(true);
    Look("enabled again");
    row.button->OnEvent(zarntest::Press(300, 130));
    // (900, 600) is far outside the box that ends at (500, 160), so the release there neither
    // selects the row nor counts as a tap, although the press began inside.
    row.button->OnEvent(zarntest::Move(900, 600));
    row.button->OnEvent(zarntest::Release(900, 600));
    Look("released outside");

    const Step expected[] = {
        {"enabled", false, false, false, 0},       {"finger down", true, true, false, 0},
        {"tapped", true, true, true, 1},           {"enabled again", false, false, false, 1},
        {"released outside", false, false, false, 1},
    };
    // Must stop the test on a mismatch, since the loop below indexes the expected table by the
    // number of snapshots.
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), seen.size());
    for (size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(expected[k].what);
        EXPECT_EQ(expected[k].fill, seen[k].fill);
        EXPECT_EQ(expected[k].white, seen[k].white);
        EXPECT_EQ(expected[k].selected, seen[k].selected);
        EXPECT_EQ(expected[k].taps, seen[k].taps);
    }
    EXPECT_TRUE(row.Text().visible);
    EXPECT_EQ(qx::String(L"Ann - Sergeant / Rookie"), row.button->GetText());
    // Two presses were made but just one ended as a tap, so a single instance shows that the sound
    // goes with the tap and not with the press.
    EXPECT_EQ(1, sounds.Instances("ui/generic/select"));
    EXPECT_TRUE(SameRGB(kRowColour, row.Text().GetColor()));
    EXPECT_EQ(255, AlphaOf(row.Text().GetColor()));

    // Disabled again: text hidden, the shown text reads empty.
    row.button->SetEnabled(false);
    // GetText follows what is shown: the text set earlier reads empty once the entry is disabled,
    // as on a new entry.
    EXPECT_FALSE(row.Text().visible);
    EXPECT_EQ(qx::String(), row.button->GetText());
}

// --- OpponentInfoBox ---

// The box's entities in a layout of their own; texts as "<id>" so that
// which id filled which place shows.
struct Box {
    // The good and the bad light of each pair lie in the same box, as on the real line, so the
    // tests go by visibility and not by place.
    boost::shared_ptr<qx::layout::Layout> layout = LayoutBuilder(L"PLAYER")
                                                       .Text(L"HOST", At(0, 0), At(600, 40), L"")
                                                       .Fill(L"HOST_STATUS", At(620, 0), At(650, 30))
                                                       .Fill(L"HOST_STATUS_BAD", At(620, 0), At(650, 30))
                                                       .Fill(L"HOST_CONNECTION", At(660, 0), At(690, 30))
                                                       .Fill(L"HOST_CONNECTION_BAD", At(660, 0), At(690, 30))
                                                       .Build();
    boost::shared_ptr<OpponentInfoBox> box;

    Box()
    {
        OpponentInfoBox::Services services;
        // The format id gives a pattern with four places parted by bars, and other ids come back
        // in angle brackets. For a cop without a car the line thus reads "MULTI_INFO
        // Ann|<TEXT_COP>|<RANK_COP_02>|", which shows the order of the places and that the fourth
        // is empty.
        services.m_GetText = [](const qx::String& id) {
            if (id == L"MULTI_INFO")
                return qx::String(L"MULTI_INFO {0}|{1}|{2}|{3}");
            return L"<" + id + L">";
        };
        // The same values as COP_BLUE and RACER_ORANGE in the screens' layout database: 47, 111,
        // 224 is 2F6FE0 and 240, 128, 16 is F08010.
        services.m_CopColour = [] { return qx::Color(47, 111, 224, 255); };
        services.m_RacerColour = [] { return qx::Color(240, 128, 16, 255); };
        box = OpponentInfoBox::Create(layout->GetTextEntity(L"HOST"), Coloured(L"HOST_STATUS"),
                                      Coloured(L"HOST_STATUS_BAD"), Coloured(L"HOST_CONNECTION"),
                                      Coloured(L"HOST_CONNECTION_BAD"), services);
    }
    boost::shared_ptr<qx::layout::AbstractColoredEntity> Coloured(const wchar_t* name) const
    {
        return layout->GetColoredEntity(name);
    }
    // What the lights show: "good", "bad", "dimmed" or "?" (as the table
    // of states).
    std::string Lights(const wchar_t* good, const wchar_t* bad) const
    {
        // Exactly one light of the pair must be visible; both or neither reads "?", so a pair that
        // was never set up cannot pass for a state. The good light stands for two states and its
        // alpha decides: 255 is good, 76 is dimmed. The bad light's alpha is not looked at.
        const auto g = Coloured(good);
        const auto b = Coloured(bad);
        if (g->visible && !b->visible)
            return AlphaOf(g->GetColor()) == 255 ? "good" : AlphaOf(g->GetColor()) == 76 ? "dimmed" : "?";
        if (!g->visible && b->visible)
            return "bad";
        return "?";
    }
    std::string Status() const { return Lights(L"HOST_STATUS", L"HOST_STATUS_BAD"); }
    std::string Connection() const { return Lights(L"HOST_CONNECTION", L"HOST_CONNECTION_BAD"); }
    qx::String Line() const { return layout->GetTextEntity(L"HOST")->GetString(); }
};

// A car of the side, kept alive by its actor.
struct Cars {
    // Holds the actors for as long as the Cars object lives; it must be declared before the
    // opponent that uses a car, so that it is destroyed after it.
    std::vector<boost::shared_ptr<cs::Actor>> actors;
    cs::component_ptr<car::CarDescriptionComponent> Car(bool cop)
    {
        const boost::shared_ptr<cs::Actor> actor = boost::make_shared<cs::Actor>(cop ? L"cop" : L"racer");
        // The actor is given the component, and the pointer returned below names the same
        // component together with that actor.
        car::CarDescriptionComponent* description = new car::CarDescriptionComponent();
        description->m_IsCop = cop;
        description->m_Manufacturer = L"MAKER";
        description->m_Model = L"MODEL";
        actor->AddComponent(cs::component_ptr<cs::Component>(description));
        actors.push_back(actor);
        return cs::component_ptr<car::CarDescriptionComponent>(description, actor);
    }
};

// The peer's link aged to the level (0 sound, 1 quiet, 2 lost).
boost::shared_ptr<::multiplayer::Peer> PeerAt(int level, bool ready, bool removed)
{
    // The peer starts at level 0, so a level of 0 needs no ageing and the loop below does not run.
    const auto peer = boost::make_shared<::multiplayer::Peer>(qx::String(L"10.0.0.9:5009"), 0);
    ::multiplayer::data::Status& status = peer->GetStatus();
    status.Initialise(0);
    uint64_t now = 1000;
    // Levels 1 and 2 both tick the link in steps of 1000 until it is lost. The bound ends the loop
    // after at most 99 ticks if the level never gets to 2; the caller then notices, because it
    // compares the level reached with the one it asked for.
    for (; level > 0 && status.GetLevel() < 2 && now < 100000; now += 1000)
        status.OnTicked(now, 500);
    // An acknowledgement brings a lost link back to quiet.
    if (level == 1)
        status.OnDataReceived(true, now);
    // Readiness and removal are set last and apart from the link's level, so a case can have a
    // removed peer whose link is still sound.
    status.SetReady(ready);
    peer->SetRemoved(removed);
    return peer;
}

// Nothing has been passed to Update yet, so this is the look that Create itself gives.
TEST(OpponentInfoBoxTest, ANewBoxHidesItsTextAndDimsBothLights)
{
    Box box;
    EXPECT_FALSE(box.layout->GetTextEntity(L"HOST")->visible);
    EXPECT_EQ("dimmed", box.Status());
    EXPECT_EQ("dimmed", box.Connection());
    EXPECT_EQ(OpponentInfoBox::IconSet::kDimmed, box.box->GetStatusIcons().m_State);
}

// Runs one Update for each combination and reads the whole line back. The status light is good
// when the peer is ready and the car is of the player's own side; the connection light is good
// when there is a peer, its link is at level 0 and it has not been removed. The two are
// independent: "ready without a car" gives bad and good, "quiet link" gives good and bad.
TEST(OpponentInfoBoxTest, TextColourAndLightsFollowSidePeerAndCar)
{
    enum CarKind { kNoCar, kOwnSide, kOtherSide };
    enum PeerKind { kNoPeer, kPeer };
    const struct Case {
        const char* what;
        bool cop;
        CarKind car;
        PeerKind peer;
        int level;
        bool ready;
        bool removed;
        const char* line;
        bool copColour;
        const char* status;
        const char* connection;
    } cases[] = {
        {"cop, ready, sound link", true, kOwnSide, kPeer, 0, true, false,
         "MULTI_INFO Ann|<TEXT_COP>|<RANK_COP_02>|<MAKER> <MODEL>", true, "good", "good"},
        {"racer, ready, sound link", false, kOwnSide, kPeer, 0, true, false,
         "MULTI_INFO Ann|<TEXT_RACER>|<RANK_RACER_01>|<MAKER> <MODEL>", false, "good", "good"},
        {"ready without a car", true, kNoCar, kPeer, 0, true, false, "MULTI_INFO Ann|<TEXT_COP>|<RANK_COP_02>|", true,
         "bad", "good"},
        {"ready with a car of the other side", true, kOtherSide, kPeer, 0, true, false,
         "MULTI_INFO Ann|<TEXT_COP>|<RANK_COP_02>|<MAKER> <MODEL>", true, "bad", "good"},
        {"not ready", false, kOwnSide, kPeer, 0, false, false,
         "MULTI_INFO Ann|<TEXT_RACER>|<RANK_RACER_01>|<MAKER> <MODEL>", false, "bad", "good"},
        {"no peer", false, kOwnSide, kNoPeer, 0, false, false,
         "MULTI_INFO Ann|<TEXT_RACER>|<RANK_RACER_01>|<MAKER> <MODEL>", false, "bad", "bad"},
        {"quiet link", false, kOwnSide, kPeer, 1, true, false,
         "MULTI_INFO Ann|<TEXT_RACER>|<RANK_RACER_01>|<MAKER> <MODEL>", false, "good", "bad"},
        {"lost link", false, kOwnSide, kPeer, 2, true, false,
         "MULTI_INFO Ann|<TEXT_RACER>|<RANK_RACER_01>|<MAKER> <MODEL>", false, "good", "bad"},
        {"peer removed", false, kOwnSide, kPeer, 0, true, true,
         "MULTI_INFO Ann|<TEXT_RACER>|<RANK_RACER_01>|<MAKER> <MODEL>", false, "good", "bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new box for each case, so that no text or light from the case before can make a check
        // pass.
        Box box;
        Cars cars;
        multiplayer::Opponent opponent;
        opponent.m_Name = L"Ann";
        opponent.m_IsCop = c.cop;
        opponent.m_CopRank = L"RANK_COP_02";
        opponent.m_RacerRank = L"RANK_RACER_01";
        if (c.car != kNoCar)
            opponent.m_CarDescription = cars.Car(c.car == kOwnSide ? c.cop : !c.cop);
        if (c.peer == kPeer)
            opponent.peer = PeerAt(c.level, c.ready, c.removed);
        // Confirms that PeerAt reached the level wanted, without which a wrong light would be
        // blamed on the box; a case without a peer counts as 0.
        ASSERT_EQ(c.level, opponent.peer ? opponent.peer->GetStatus().GetLevel() : 0);
        box.box->Update(opponent);
        EXPECT_EQ(qx::StringFromStdString(c.line), box.Line());
        EXPECT_TRUE(box.layout->GetTextEntity(L"HOST")->visible);
        EXPECT_TRUE(SameRGB(c.copColour ? qx::Color(47, 111, 224, 255) : qx::Color(240, 128, 16, 255),
                            box.layout->GetTextEntity(L"HOST")->GetColor()));
        EXPECT_EQ(c.status, box.Status());
        EXPECT_EQ(c.connection, box.Connection());
    }
}

// Guards the filling of the pattern in one pass. Filling place after place would scan the name as
// well: "{1}{2}" put into {0} would then be replaced by the side and the rank. The expected line
// keeps it as typed, "MULTI_INFO {1}{2}|<TEXT_COP>|<RANK>|".
TEST(OpponentInfoBoxTest, ANameHoldingPlaceholdersShowsLiterally)
{
    const char* const names[] = {"{1}{2}", "{0}", "{3}|{9}", "Ann {1:n}"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Box box;
        multiplayer::Opponent opponent;
        opponent.m_Name = qx::StringFromStdString(name);
        opponent.m_IsCop = true;
        opponent.m_CopRank = L"RANK";
        box.box->Update(opponent);
        EXPECT_EQ(qx::StringFromStdString(std::string("MULTI_INFO ") + name + "|<TEXT_COP>|<RANK>|"), box.Line());
    }
}

TEST(OpponentInfoBoxTest, DisableDimsLitLightsAndHidesTheText)
{
    Box box;
    multiplayer::Opponent opponent;
    opponent.m_Name = L"Ann";
    // A sound link with a peer that is not ready gives one bad and one good light, so Disable is
    // tried on both kinds in one go.
    opponent.peer = PeerAt(0, false, false);
    box.box->Update(opponent);
    ASSERT_EQ("bad", box.Status());
    ASSERT_EQ("good", box.Connection());
    box.box->Disable();
    EXPECT_FALSE(box.layout->GetTextEntity(L"HOST")->visible);
    EXPECT_EQ("dimmed", box.Status());
    EXPECT_EQ("dimmed", box.Connection());
    // A dimmed pair stays dimmed.
    box.box->Disable();
    // Shows that a repeated Disable neither lights the pair again nor dims it further.
    EXPECT_EQ("dimmed", box.Status());
}

// A set that has its icons but no initial state ignores SetState: it stays at kNotSetUp, and both
// icons keep the visibility they were made with.
TEST(OpponentInfoBoxTest, LightsNeverSetUpAreLeftAlone)
{
    const auto good = boost::make_shared<qx::layout::FillRect>();
    const auto bad = boost::make_shared<qx::layout::FillRect>();
    OpponentInfoBox::IconSet set;
    set.m_GoodIcon = good;
    set.m_BadIcon = bad;
    for (int32_t state : {OpponentInfoBox::IconSet::kGood, OpponentInfoBox::IconSet::kBad}) {
        set.SetState(state);
        EXPECT_EQ(OpponentInfoBox::IconSet::kNotSetUp, set.m_State);
        EXPECT_TRUE(good->visible);
        EXPECT_TRUE(bad->visible);
    }
}

// Leaves out the text and also the services. The opponent has no peer, so both lights must turn
// bad even though there is no line to fill.
TEST(OpponentInfoBoxTest, WithoutATextTheLightsStillChange)
{
    Box box;
    auto info = OpponentInfoBox::Create(boost::shared_ptr<qx::layout::AbstractText>(), box.Coloured(L"HOST_STATUS"),
                                        box.Coloured(L"HOST_STATUS_BAD"), box.Coloured(L"HOST_CONNECTION"),
                                        box.Coloured(L"HOST_CONNECTION_BAD"));
    multiplayer::Opponent opponent;
    info->Update(opponent);
    EXPECT_EQ("bad", box.Status());
    EXPECT_EQ("bad", box.Connection());
    // There is nothing to compare here; the test passes if the call copes with having no text.
    info->ResetTextScroll();
}

}  // namespace mpwidgettest
}  // namespace ui
}  // namespace zarn
